/*
 * Runs the public list calls from end to end: XML texts from an in-memory source are loaded into
 * registered lists, reached through handles and elements, and rendered into sinks that record what
 * they get. The source and sinks are plain structs passed as a data pointer beside a table of
 * callbacks. Counters in the source show whether a list came from the registry or was fetched
 * again. Handles and elements both keep a list alive, so the tests release each one they take
 * before checking that a list has left the registry.
 */
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "lists/elements/element.h"
#include "lists/lists.h"
#include "lists/package.h"
#include "lists/registry/registry.h"
#include "runtime/core/memory.h"
#include "support/fixture.h"

namespace {

// Hands out a list XML text for each name it knows, and counts what it is asked.
struct Source {
    // Tests change this map between calls to make a list vanish or appear in a newer revision.
    std::map<std::string, std::string> texts;
    // The counters are atomic and gets_of is guarded by the mutex, because several threads may
    // retrieve at once. Tests read gets_of without the lock, after the threads have finished.
    std::atomic<int> opens{0}, gets{0};
    std::map<std::string, int> gets_of;  // by name
    std::mutex mutex;
};

Source& source_of(void* data) { return *static_cast<Source*>(data); }

constexpr sdkmgr_lists_source table{
    .open = [](void* data, const char*, const char*, uint32_t) -> vorn_result {
        ++source_of(data).opens;
        return 0;
    },
    .whole_data_get = [](void* data, const char* name, void** text, uint64_t* size, vorn_stream_record** stream,
                         void** free_context, sdkmgr_lists_free_function* free_function,
                         uint32_t* format) -> vorn_result {
        Source& source = source_of(data);
        // Counted before the look-up, so a request for a name the source does not have counts too.
        ++source.gets;
        {
            const std::lock_guard<std::mutex> held(source.mutex);
            ++source.gets_of[name];
        }
        *text = nullptr;
        *size = 0;
        *stream = nullptr;
        *free_context = nullptr;
        *free_function = nullptr;
        *format = 1;
        // An unknown name is answered with success, a null text and size 0, which a retrieve turns
        // into 0x10170003. A known text is lent without a free function: it stays in the map,
        // which must not change while it is being read.
        const auto found = source.texts.find(name);
        if (found == source.texts.end()) return 0;
        *text = found->second.data();
        *size = found->second.size();
        return 0;
    },
};

// The revision is fixed at 1, so a test that needs a newer copy writes its own XML. The items are
// pasted in unescaped.
std::string genres(const char* name, const std::string& items) {
    return std::string("<LIST NAME=\"") + name + "\" REV=\"1\">" + items + "</LIST>";
}

struct Front : support::Fixture {
    Front() : Fixture({vorn::steps::lists}) {}
    ~Front() override { stop_packages(); }

    // The defaults resolve to the list named GENRES-US-DETAILED, the name under which most tests
    // store their text.
    vorn_list_handle* retrieve(const char* key = "vorn_list_genres", const char* language = nullptr,
                               const char* region = "vorn_list_region_us",
                               const char* descriptor = "vorn_list_desc_detailed", uint32_t flags = 1) {
        vorn_list_handle* handle = nullptr;
        // A failure is reported but does not stop the test, and the handle comes back null, so
        // callers check it before use.
        EXPECT_OK(vorn_lists_retrieve(key, language, region, descriptor, &source, &table, flags, &handle));
        return handle;
    }

    // Takes over the caller's reference: the element is released here and must not be used
    // afterwards.
    static uint32_t id_of(vorn_lists_element* element) {
        uint32_t id = 0;
        EXPECT_OK(vorn_lists_element_get_id(element, &id));
        EXPECT_OK(vorn_lists_element_release(element));
        return id;
    }

    // A successful look-up takes a reference. It is given back before returning, otherwise the
    // check itself would keep the list registered.
    static bool registered(const char* name) {
        vorn_lists_registered* found = nullptr;
        if (vorn_lists_manager_find_newest(name, nullptr, vorn::lists::magic::list, &found) != 0) return false;
        vorn_lists_manager_release(found);
        return true;
    }

    // Destroyed after the destructor's body has run, so the texts are still there while the
    // packages stop.
    Source source;
};

TEST_F(Front, ARetrievedListIsLoadedOnceAndSharedByLaterCallers) {
    // Pop names Rock as its parent, so the list has two levels: Rock on level 1 and Pop on level
    // 2.
    source.texts["GENRES-US-DETAILED"] =
        genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM><ITEM ID="2"><DISPLAY>Pop</DISPLAY>
<PARENT_ID>1</PARENT_ID></ITEM>)");
    vorn_list_handle* first = retrieve();
    ASSERT_NE(first, nullptr);
    vorn_list_handle* second = retrieve();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->list, first->list);
    EXPECT_EQ(source.gets_of["GENRES-US-DETAILED"], 1) << "the registry answered";

    const char* text = nullptr;
    EXPECT_OK(vorn_lists_get_name(first, &text));
    EXPECT_STREQ(text, "GENRES-US-DETAILED");
    EXPECT_OK(vorn_lists_get_type(first, &text));
    EXPECT_STREQ(text, "vorn_list_genres");
    EXPECT_RESULT(vorn_lists_get_language(first, &text), 0x10170003);
    uint32_t number = 0;
    EXPECT_OK(vorn_lists_get_revision(first, &number));
    EXPECT_EQ(number, 1u);
    EXPECT_OK(vorn_lists_get_level_count(first, &number));
    EXPECT_EQ(number, 2u);
    EXPECT_OK(vorn_lists_get_level_element_count(first, 2, &number));
    EXPECT_EQ(number, 1u);
    // Levels count from 1 here, so 0 is refused rather than read as the whole list.
    EXPECT_RESULT(vorn_lists_get_level_element_count(first, 0, &number), 0x90170001);

    vorn_lists_element* element = nullptr;
    // Asks for element 2 at level 1. Pop sits on level 2, so the answer is its ancestor on level
    // 1, Rock with id 1.
    ASSERT_OK(vorn_lists_get_element_by_id(first, 2, 1, &element));
    EXPECT_EQ(id_of(element), 1u);
    // The index within a level counts from 0, unlike the level itself: index 0 on level 2 is Pop.
    ASSERT_OK(vorn_lists_get_element_by_level_index(first, 2, 0, &element));
    EXPECT_EQ(id_of(element), 2u);
    // The text search ignores case, as "pop" finds "Pop".
    ASSERT_OK(vorn_lists_get_element_by_string(first, "pop", 0, &element));
    EXPECT_EQ(id_of(element), 2u);

    // An element that is held keeps its list after the last handle.
    ASSERT_OK(vorn_lists_get_element_by_id(first, 1, 0, &element));
    EXPECT_OK(vorn_lists_handle_release(first));
    EXPECT_OK(vorn_lists_handle_release(second));
    const char* display = nullptr;
    EXPECT_OK(vorn_lists_element_get_display(element, &display));
    EXPECT_STREQ(display, "Rock");
    EXPECT_OK(vorn_lists_element_release(element));
    EXPECT_FALSE(registered("GENRES-US-DETAILED"));
}

TEST_F(Front, RetrievesThatFindNothingAnswerNotFound) {
    // The text is stored under the name that is asked for but holds a list of another name, so
    // loading it does not satisfy the retrieve.
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-SIMPLIFIED", "");
    vorn_list_handle* handle = nullptr;
    // The column gets tells how far a call went: 0 means it was answered without asking the
    // source, 1 that the source was asked once. The third case loads a list named
    // GENRES-US-SIMPLIFIED by accident, and the fourth asks for that very name; its one get shows
    // that the stray list did not stay in the registry.
    const struct {
        const char *key, *language, *region, *descriptor;
        vorn_result answer;
        int gets;
    } cases[] = {
        {"no_such_key", nullptr, nullptr, nullptr, 0x90170001, 0},
        {"vorn_list_genres", "xxx", "vorn_list_region_us", "vorn_list_desc_detailed", 0x10170003, 0},
        {"vorn_list_genres", nullptr, "vorn_list_region_us", "vorn_list_desc_detailed", 0x10170003, 1},
        {"vorn_list_genres", nullptr, "vorn_list_region_us", "vorn_list_desc_simplified", 0x10170003, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.key);
        source.gets = 0;
        EXPECT_RESULT(
            vorn_lists_retrieve(each.key, each.language, each.region, each.descriptor, &source, &table, 1, &handle),
            each.answer);
        EXPECT_EQ(source.gets, each.gets);
    }
    EXPECT_FALSE(registered("GENRES-US-SIMPLIFIED")) << "a list of another name that nothing holds is gone";
}

TEST_F(Front, ThreadsThatRetrieveOneListAtOnceShareOneLoad) {
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM>)");
    // Sized before the threads start, so each one writes to a slot of its own and the vector needs
    // no lock.
    std::vector<vorn_list_handle*> handles(8);
    support::run_on_threads(8, [&](int index) { handles[index] = retrieve(); });
    EXPECT_EQ(source.gets_of["GENRES-US-DETAILED"], 1);
    for (vorn_list_handle* handle : handles) {
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->list, handles[0]->list);
    }
    for (vorn_list_handle* handle : handles) EXPECT_OK(vorn_lists_handle_release(handle));
}

TEST_F(Front, CompanionsComeWithAListAndTextSearchesGoOnIntoTheMaps) {
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM>)");
    // MC holds the id of the element in the main list that this item belongs to: item 50 points to
    // Rock, id 1.
    source.texts["GENREMAPS"] = genres("GENREMAPS", R"(<ITEM ID="50" MC="1"><DISPLAY>Hard Rock</DISPLAY></ITEM>)");
    vorn_list_handle* handle = retrieve();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(registered("GENREMAPS"));
    vorn_lists_element* element = nullptr;
    // No display in the main list matches, so the search goes on into GENREMAPS, finds item 50 and
    // returns the main list's element 1 through its MC.
    ASSERT_OK(vorn_lists_get_element_by_string(handle, "hard rock", 0, &element));
    EXPECT_EQ(id_of(element), 1u) << "the related element is carried back by its mc";
    EXPECT_OK(vorn_lists_handle_release(handle));
}

TEST_F(Front, InTheLanguagesListATextMayBeALanguageCode) {
    source.texts["LANGUAGES"] = genres("LANGUAGES", R"(<ITEM ID="26"><DISPLAY>French</DISPLAY></ITEM>)");
    vorn_list_handle* handle = retrieve("vorn_list_languages", nullptr, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    vorn_lists_element* element = nullptr;
    // "fre" is not a display text in this list; it is taken as a language code and leads to
    // French, id 26.
    ASSERT_OK(vorn_lists_get_element_by_string(handle, "fre", 0, &element));
    EXPECT_EQ(id_of(element), 26u);
    // A valid code is not enough when its language is missing from the list, and the next call
    // shows that an id written as text does not match either.
    EXPECT_RESULT(vorn_lists_get_element_by_string(handle, "eng", 0, &element), 0x10170003);
    EXPECT_RESULT(vorn_lists_get_element_by_string(handle, "26", 0, &element), 0x10170003);
    EXPECT_OK(vorn_lists_handle_release(handle));
}

TEST_F(Front, AReloadWithNothingNewerLeavesTheHandleAndAReloadWithANewerCopyGivesIt) {
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM>)");
    vorn_list_handle* handle = retrieve();
    ASSERT_NE(handle, nullptr);
    // The source now answers with success and no text, which a reload takes as nothing newer: it
    // succeeds and gives no handle.
    source.texts.clear();
    vorn_list_handle* fresh = nullptr;
    EXPECT_OK(vorn_lists_reload(handle, &source, &table, 1, &fresh));
    EXPECT_EQ(fresh, nullptr);
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint8_t updated = 1;
    EXPECT_OK(vorn_lists_get_updated(handle, &updated));
    EXPECT_EQ(updated, 0);

    source.texts["GENRES-US-DETAILED"] = R"(<LIST NAME="GENRES-US-DETAILED" REV="2"/>)";
    EXPECT_OK(vorn_lists_reload(handle, &source, &table, 1, &fresh));
    ASSERT_NE(fresh, nullptr);
    // The old handle stays on its own list, revision 1. A reload does not swap the list beneath
    // it, so both handles are valid and each needs its own release.
    EXPECT_NE(fresh->list, handle->list);
    EXPECT_EQ(fresh->list->revision, 2u);
    EXPECT_OK(vorn_lists_get_updated(handle, &updated));
    EXPECT_EQ(updated, 1);
    EXPECT_OK(vorn_lists_handle_release(fresh));
    EXPECT_OK(vorn_lists_handle_release(handle));
}

struct Sink {
    std::string name, text;
    int commits = 0;
    // What the sink answers to begin; a test sets it to make the sink turn a list down.
    vorn_result begin = 0;
};

constexpr sdkmgr_lists_sink sink_table{
    .begin = [](void* data, const char* name, uint32_t, const char*, uint32_t) -> vorn_result {
        static_cast<Sink*>(data)->name = name;
        return static_cast<Sink*>(data)->begin;
    },
    .commit = [](void* data, const char*) -> vorn_result {
        ++static_cast<Sink*>(data)->commits;
        return 0;
    },
    .group_write = [](void* data, const char*, uint32_t key, void* text, uint64_t size) -> vorn_result {
        EXPECT_EQ(key, 0u);
        // The text is copied before it is freed, as the sink owns what it is given. assign
        // replaces earlier text, so the test finds both lists in sink.text because they arrive in
        // one write.
        static_cast<Sink*>(data)->text.assign(static_cast<const char*>(text), size);
        vorn_memory_free(text);
        return 0;
    },
};

TEST_F(Front, RenderWritesListXmlThroughTheSink) {
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM>)");
    source.texts["GENREMAPS"] = genres("GENREMAPS", R"(<ITEM ID="50" MC="1"><DISPLAY>Hard Rock</DISPLAY></ITEM>)");
    vorn_list_handle* handle = retrieve();
    ASSERT_NE(handle, nullptr);
    Sink sink;
    ASSERT_OK(vorn_lists_render(handle, 1, 0, 0x100, &sink, &sink_table, nullptr, nullptr));
    EXPECT_EQ(sink.name, "GENRES-US-DETAILED");
    EXPECT_EQ(sink.commits, 1);
    EXPECT_NE(sink.text.find("<ELEMENT ID=\"1\" MC=\"1\" ORD=\"0\">Rock</ELEMENT>"), std::string::npos) << sink.text;
    EXPECT_NE(sink.text.find("<LIST NAME=\"GENREMAPS\""), std::string::npos) << "the related lists follow";

    // A result other than 0 from begin ends the render and is returned as it is. No commit
    // follows, so the count stays at 1.
    sink.begin = 416;
    EXPECT_EQ(vorn_lists_render(handle, 1, 0, 0, &sink, &sink_table, nullptr, nullptr), 416u);
    EXPECT_EQ(sink.commits, 1);
    EXPECT_RESULT(vorn_lists_render(handle, 3, 0, 0, &sink, &sink_table, nullptr, nullptr), 0x90170001);
    EXPECT_RESULT(vorn_lists_render(handle, 2, 0, 0x10, &sink, &sink_table, nullptr, nullptr), 0x9017000B);
    EXPECT_OK(vorn_lists_handle_release(handle));
}

// Takes storage records, and tells what each list's begin answers.
struct RecordsSink {
    std::map<std::string, vorn_result> begins;  // answers by name; 0 for the others
    std::vector<std::string> calls;
};

constexpr sdkmgr_lists_sink records_sink{
    .begin = [](void* data, const char* name, uint32_t, const char*, uint32_t) -> vorn_result {
        auto& sink = *static_cast<RecordsSink*>(data);
        sink.calls.push_back(std::string("begin ") + name);
        // A name without an entry is added with the value 0 and so accepted. The call was recorded
        // before this, so a list that is turned down still shows its begin.
        return sink.begins[name];
    },
    .commit = [](void* data, const char* name) -> vorn_result {
        static_cast<RecordsSink*>(data)->calls.push_back(std::string("commit ") + name);
        return 0;
    },
    .init_data_write = [](void*, const char*, const void*, uint64_t) -> vorn_result { return 0; },
    .group_write = [](void*, const char*, uint32_t, void*, uint64_t) -> vorn_result { return 0; },
};

TEST_F(Front, StorageRenderWritesEachRelatedListAfterTheList) {
    source.texts["GENRES-US-DETAILED"] = genres("GENRES-US-DETAILED", R"(<ITEM ID="1"><DISPLAY>Rock</DISPLAY></ITEM>)");
    source.texts["GENREMAPS"] = genres("GENREMAPS", R"(<ITEM ID="50" MC="1"><DISPLAY>Hard Rock</DISPLAY></ITEM>)");
    vorn_list_handle* handle = retrieve();
    ASSERT_NE(handle, nullptr);
    // The main list is committed before the related one begins; the shorter sequences in the cases
    // are this one with steps left out.
    const std::vector<std::string> both = {"begin GENRES-US-DETAILED", "commit GENRES-US-DETAILED", "begin GENREMAPS",
                                           "commit GENREMAPS"};
    // The sink's 416 says that it already has the list. From the main list it becomes the answer
    // of the render, yet the related list is still written; from the related list it is passed
    // over and the answer stays 0. Another failure of the related list, such as 0x90800001, is
    // returned although the main list is already committed. In the last case the missing source is
    // noticed after the commit of the main list and before the related list begins.
    const struct {
        const char* what;
        vorn_result list_begin, related_begin;
        bool wants_copy;
        vorn_result answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"both written", 0, 0, false, 0, both},
        {"a current list still lets a newer related list be stored",
         416,
         0,
         false,
         416,
         {"begin GENRES-US-DETAILED", "begin GENREMAPS", "commit GENREMAPS"}},
        {"a current related list is passed over",
         0,
         416,
         false,
         0,
         {"begin GENRES-US-DETAILED", "commit GENRES-US-DETAILED", "begin GENREMAPS"}},
        {"a related list that fails fails the render",
         0,
         0x90800001,
         false,
         0x90800001,
         {"begin GENRES-US-DETAILED", "commit GENRES-US-DETAILED", "begin GENREMAPS"}},
        {"a copy asked for without a source to read it",
         0,
         0,
         true,
         0x90170001,
         {"begin GENRES-US-DETAILED", "commit GENRES-US-DETAILED"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        RecordsSink sink;
        sink.begins["GENRES-US-DETAILED"] = each.list_begin;
        sink.begins["GENREMAPS"] = each.related_begin;
        // Starts as a real handle, so the null expected after a failed copy must have been written
        // by the render.
        vorn_list_handle* stored = handle;
        EXPECT_EQ(
            vorn_lists_render(handle, 2, 0, 0x100, &sink, &records_sink, nullptr, each.wants_copy ? &stored : nullptr),
            each.answer);
        EXPECT_EQ(sink.calls, each.calls);
        if (each.wants_copy) {
            EXPECT_EQ(stored, nullptr);
        }
    }
    EXPECT_OK(vorn_lists_handle_release(handle));
}

TEST_F(Front, LoadGivesAHandleForEveryListOfTheSource) {
    // One text with three lists in a row. NO-SUCH-LIST gets no handle but does not fail the load,
    // which is why two handles are expected.
    source.texts[""] = genres("GENRES-US-DETAILED", "") + genres("LANGUAGES", "") + genres("NO-SUCH-LIST", "");
    constexpr sdkmgr_lists_source everything{
        .whole_data_get = [](void* data, const char*, void** text, uint64_t* size, vorn_stream_record** stream,
                             void** free_context, sdkmgr_lists_free_function* free_function,
                             uint32_t* format) -> vorn_result {
            // The requested name is ignored: the whole text is handed out for whatever is asked.
            // This table has no open callback, and the load works without one.
            std::string& all = source_of(data).texts[""];
            *text = all.data();
            *size = all.size();
            *stream = nullptr;
            *free_context = nullptr;
            *free_function = nullptr;
            *format = 1;
            return 0;
        },
    };
    vorn::Vector<vorn_list_handle> handles;
    ASSERT_OK(vorn_lists_load(&source, &everything, 0, &handles));
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(registered("LANGUAGES"));
    while (!handles.empty()) EXPECT_OK(vorn_lists_handle_release(handles.take_at(0)));
    // The handles were the last holders, so releasing them also took the lists out of the
    // registry.
    EXPECT_FALSE(registered("LANGUAGES"));
}

TEST_F(Front, CallsAreRefusedBeforeTheStartAndForWrongHandles) {
    vorn_list_handle bogus;
    bogus.magic = 0;
    const char* text = nullptr;
    EXPECT_RESULT(vorn_lists_get_name(&bogus, &text), 0x90170321);
    EXPECT_RESULT(vorn_lists_get_name(nullptr, &text), 0x90170001);
    EXPECT_OK(vorn_lists_handle_release(nullptr));
    // The destructor stops the packages once more after this, so stop_packages has to bear a
    // second call.
    stop_packages();
    vorn_list_handle* handle = nullptr;
    EXPECT_RESULT(vorn_lists_retrieve("vorn_list_genres", nullptr, nullptr, nullptr, &source, &table, 0, &handle),
                  0x90170007);
}

}  // namespace
