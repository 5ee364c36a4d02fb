/*
 * Runs the genre correlates through retrieve, read, update and release, with an in-process fetcher
 * in place of the service. A retrieve asks the store or that fetcher for the three lists, merges
 * them and, depending on the user's lookup mode, writes the result to the store. The tests tell
 * the source of an answer from the fetch count, the stored flag of the object and the revision
 * read straight from the store. The fixture installs the fetcher and publishes the lists before a
 * test body runs, and a mutex guards both lists and count because callers may fetch on several
 * threads.
 */
#include "listmgr/correlates/correlates.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "correlates_data.h"
#include "lists.h"
#include "support/logs.h"
#include "support/no_owner.h"

namespace {

namespace genre = support::genre_correlates;
using genre::Pairs;

constexpr const char* genre_key = "mervo_correlates_genre";

// The correlates reader takes a LIST only at the root of its document, so this service answers each list bare, where
// the list query wraps it in RESPONSES.
struct BareService {
    std::mutex mutex;
    // By list name: the revision that a request is compared with, and the document to send. The
    // revision has to match the REV inside the document.
    std::map<std::string, std::pair<uint32_t, std::string>> lists;
    // Counts every request, also one that gets an empty answer or is aborted afterwards.
    int fetches = 0;

    // The fetcher is a plain function pointer without room for an object, so it finds its service
    // here. It has to be set before the first fetch.
    static BareService* current;

    // Looks up one list by name and hands its text back as a stream. An unknown list, or one that
    // is no newer than the caller's revision, still succeeds, with a stream of empty text.
    static vorn_result fetch(const char* names, const char* revision, const char*, sdkmgr_list_status_record* status,
                             mervo_iostream_handle* stream) {
        BareService& self = *current;
        std::string answer;
        {
            // The answer is copied while the lock is held, and the lock ends before the status
            // callback runs, so a callback may take its time without holding up other fetches.
            const std::lock_guard held(self.mutex);
            ++self.fetches;
            const auto found = self.lists.find(names);
            // Strictly newer: with the micro list at 3, a request that names revision 3 gets
            // nothing, and after serve(4, 33) the same request gets the document. The revision
            // text must be a number, since std::stoul throws otherwise.
            if (found != self.lists.end() && found->second.first > std::stoul(revision)) answer = found->second.second;
        }
        // Reports before the stream is made, so an abort has nothing to free. The caller of a
        // retrieve sees this code with its highest bit set, 0x908001A0.
        if (status && status->callback) {
            uint8_t abort = 0;
            status->callback(status->data, MERVO_LIST_STATUS_CONNECTING, 0, 0, 0, &abort);
            if (abort) return 0x108001A0;
        }
        // The text belongs to the stream once that is made; after a failure no stream refers to it
        // and it is deleted here.
        auto* text = new support::TextStream{answer};
        const vorn_result made =
            _sdkmgr_iostream_create(support::no_owner(), text, &support::text_stream_callbacks, stream);
        if (made != 0) delete text;
        return made;
    }
};

BareService* BareService::current = nullptr;

// Gives each test a service of its own with all three lists published. The member is built before
// the constructor body runs, so its address can be handed out there.
struct Correlates : support::Lists {
    Correlates() {
        BareService::current = &bare;
        _sdkmgr_lists_fetcher_set(BareService::fetch);
        serve();
    }
    ~Correlates() override { BareService::current = nullptr; }

    // Publishes all three lists in one step under the lock, which also puts back a list that a
    // test has erased. Only the micro list varies; 5 and 8 are the default revisions of the other
    // two documents.
    void serve(uint32_t micro_revision = 3, uint32_t weight_of_3 = 90) {
        const std::lock_guard held(bare.mutex);
        bare.lists[genre::maps] = {5, genre::maps_list()};
        bare.lists[genre::macro] = {8, genre::macro_list()};
        bare.lists[genre::micro] = {micro_revision, genre::micro_list(micro_revision, weight_of_3)};
    }

    int fetches() {
        const std::lock_guard held(bare.mutex);
        return bare.fetches;
    }

    BareService bare;

    // Returns NULL when the call leaves no record. The caller releases what it gets.
    void* retrieve_correlates(mervo_user_handle for_user, vorn_result expected = 0) {
        void* correlates = nullptr;
        EXPECT_RESULT(table->correlates_retrieve(genre_key, for_user, nullptr, nullptr, &correlates), expected);
        return correlates;
    }

    // The set of an item through the table.
    Pairs set_of(void* correlates, uint32_t item) {
        // Pairs are collected in the order of their index, so comparing with an expected list
        // checks the order as well as the contents. A set that does not open fails the test and
        // reads as empty.
        void* set = nullptr;
        Pairs pairs;
        EXPECT_OK(table->correlate_set_open(correlates, item, &set));
        if (!set) return pairs;
        uint32_t size = 0;
        EXPECT_OK(table->correlate_set_size_get(set, &size));
        for (uint32_t index = 0; index < size; ++index) {
            uint32_t id = 0, weight = 0;
            EXPECT_OK(table->correlate_set_pair_get(set, index, &id, &weight));
            pairs.emplace_back(id, weight);
        }
        EXPECT_OK(table->correlate_set_release(set));
        return pairs;
    }

    // Looks behind the opaque record at the flags of the object it refers to, so the pointer must
    // be a real correlates record.
    static bool stored(void* correlates) {
        return (static_cast<sdkmgr_correlates*>(correlates)->handle->object->flags &
                vorn::lists::correlates::object_flags::stored) != 0;
    }

    // The combined revision that the correlates store holds of the genre correlates, 0 for none.
    uint32_t stored_revision() {
        // Asks the store directly, without a retrieve, so that checking it neither fetches nor
        // writes. A store that cannot be opened counts as holding nothing.
        sdkmgr_lists_store* store = nullptr;
        if (_sdkmgr_lists_store_correlates_get(&store, 0, nullptr) != 0) return 0;
        sdkmgr_lists_store_reader* reader = nullptr;
        uint32_t revision = 0;
        // The merged correlates are filed under the micro list's name and without a language,
        // though their revision covers all three lists. The reader is released before the store it
        // was opened on.
        if (_sdkmgr_lists_reader_open(store, genre::micro, sdkmgr::lists_store::no_language, &reader) == 0) {
            EXPECT_OK(_sdkmgr_lists_reader_property_get(reader, sdkmgr::lists_store::property_revision, &revision));
            _sdkmgr_lists_reader_release(reader, 0);
        }
        _sdkmgr_lists_store_release(store);
        return revision;
    }
};

// One number packs three revisions: maps in the low ten bits, macro from bit 10, micro from bit
// 20. Here that is 5 + 8192 + 3145728 = 3153925, so a newer micro list alone changes the result.
constexpr uint32_t revision_5_8_3 = 5u | 8u << 10 | 3u << 20;

TEST_F(Correlates, ServiceCorrelatesAreWrittenBackAndReadFromTheStoreAfterwards) {
    const mervo_user_handle online = user();
    void* first = retrieve_correlates(online);
    ASSERT_NE(first, nullptr);
    // Kept for the second retrieve, which must leave the count where it is.
    const int fetched = fetches();
    EXPECT_GT(fetched, 0);
    EXPECT_TRUE(stored(first)) << "the caller gets the store-backed copy";
    EXPECT_EQ(stored_revision(), revision_5_8_3);
    uint32_t revision = 0;
    EXPECT_OK(table->correlates_revision_get(first, &revision));
    EXPECT_EQ(revision, revision_5_8_3);
    EXPECT_EQ(set_of(first, 1), genre::item_1());
    EXPECT_OK(table->correlates_release(first));

    // Nothing holds them now: they come from the store, and the service is not asked.
    void* again = retrieve_correlates(online);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fetches(), fetched);
    EXPECT_TRUE(stored(again));
    EXPECT_EQ(set_of(again, 1), genre::item_1());
    // Shows the merge: 1 has the macro weight 40 as a child of Rock, 2 has its micro weight 70
    // instead of 40, and 9 is known from the micro list alone.
    EXPECT_EQ(set_of(again, 200), (Pairs{{1, 40}, {2, 70}, {9, 1}}));
    void* text = nullptr;
    ASSERT_OK(table->correlates_item_render(again, 1, &text));
    EXPECT_NE(std::string(static_cast<char*>(text)).find("<CORR WEIGHT=\"90\">3</CORR>"), std::string::npos);
    EXPECT_OK(mervo_manager_string_free(static_cast<char*>(text)));
    EXPECT_OK(table->correlates_release(again));
}

TEST_F(Correlates, AnyOneOfTheThreeListsMayBeMissingFromTheService) {
    struct Case {
        const char* missing;
        Pairs item_1;
        Pairs item_200;
    };
    // Without the macro list, 200 keeps its micro pairs. Without the maps list the result is the
    // same, as nothing leads from group 100 to its children. Without the micro list, item 1 has no
    // pairs and 200 gets both of Rock's children at 40.
    const Case cases[] = {
        {genre::macro, genre::item_1(), {{2, 70}, {9, 1}}},
        {genre::maps, genre::item_1(), {{2, 70}, {9, 1}}},
        {genre::micro, {}, {{1, 40}, {2, 40}}},
    };
    int row = 0;
    for (const Case& each : cases) {
        // Each row has an empty store of its own; otherwise the correlates stored by the row
        // before would answer and the missing list would make no difference.
        const std::string own = folder.path("missing" + std::to_string(row++));
        std::filesystem::create_directories(own);
        ASSERT_OK(_sdkmgr_lists_store_location_set(own.c_str()));
        serve();
        {
            // The lock has to end before the retrieve, because the fetcher takes the same mutex.
            const std::lock_guard held(bare.mutex);
            bare.lists.erase(each.missing);
        }
        void* correlates = retrieve_correlates(user());
        ASSERT_NE(correlates, nullptr) << each.missing;
        EXPECT_EQ(set_of(correlates, 1), each.item_1) << each.missing;
        EXPECT_EQ(set_of(correlates, 200), each.item_200) << each.missing;
        EXPECT_OK(table->correlates_release(correlates));
    }
}

TEST_F(Correlates, ASecondCallerOfStoredCorrelatesReadsThroughTheFirstLoadAfterItIsReleased) {
    const mervo_user_handle online = user();
    ASSERT_OK(table->correlates_release(retrieve_correlates(online)));  // now in the store only

    void* first = retrieve_correlates(online);
    void* second = retrieve_correlates(online);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each caller has a record to release, but both records lead to one object.
    EXPECT_EQ(static_cast<sdkmgr_correlates*>(first)->handle->object,
              static_cast<sdkmgr_correlates*>(second)->handle->object)
        << "the second caller shares the stored correlates";
    EXPECT_OK(table->correlates_release(first));
    // Item records that nobody read yet come through the reader of the first load.
    EXPECT_EQ(set_of(second, 200), (Pairs{{1, 40}, {2, 70}, {9, 1}}));
    EXPECT_EQ(set_of(second, 1), genre::item_1());
    // The whole document walks the items that the store holds, through the same reader.
    char* text = nullptr;
    // This text is freed with vorn_memory_free, unlike the rendered item of the table, which goes
    // to mervo_manager_string_free. It is copied first.
    ASSERT_OK(_sdkmgr_lists_correlates_render_text(second, 0, &text));
    const std::string document = text;
    vorn_memory_free(text);
    EXPECT_NE(document.find("<ELEMENT ID=\"1\">"), std::string::npos) << document;
    EXPECT_NE(document.find("<ELEMENT ID=\"200\">"), std::string::npos) << document;
    EXPECT_OK(table->correlates_release(second));
}

TEST_F(Correlates, CallersAtOnceWaitForTheFirstAndShareWhatItStored) {
    const mervo_user_handle online = user();
    constexpr int callers = 6;
    // Sized before the threads start, so each one writes to its own slot and no lock is needed.
    std::vector<void*> got(callers, nullptr);
    support::run_on_threads(callers, [&](int index) { got[static_cast<size_t>(index)] = retrieve_correlates(online); });
    const int fetched = fetches();
    for (void* correlates : got) {
        ASSERT_NE(correlates, nullptr);
        EXPECT_TRUE(stored(correlates));
        EXPECT_EQ(set_of(correlates, 1), genre::item_1());
    }
    for (void* correlates : got) EXPECT_OK(table->correlates_release(correlates));
    // One caller fetched the three lists; the others found its stored copy.
    EXPECT_LE(fetched, 3);
}

TEST_F(Correlates, TheLookupModeChoosesTheSourceAndWhetherTheStoreIsWritten) {
    struct Case {
        const char* mode;
        vorn_result answer;
        bool fetched;
        bool written;
        bool from_store;
    };
    // The first mode writes to the store and yet hands out the service's own copy, whereas the
    // default user of the first test gets the stored one. The last column has no effect in the
    // local row, which yields no record.
    const Case cases[] = {
        {mervo_lookupmode_online_norcache, 0, true, true, false},
        {mervo_lookupmode_online_nocache, 0, true, false, false},
        // A local-only user whose store lacks them gets "not found" and the service is not asked.
        {mervo_lookupmode_local, 0x10800003, false, false, false},
    };
    int row = 0;
    for (const Case& each : cases) {
        // A fresh store per row, since what the first row writes would otherwise satisfy the local
        // user of the last.
        const std::string own = folder.path("row" + std::to_string(row++));
        std::filesystem::create_directories(own);
        ASSERT_OK(_sdkmgr_lists_store_location_set(own.c_str()));
        // The count runs on across rows, so a row is judged by whether it grew.
        const int before = fetches();
        void* correlates = nullptr;
        EXPECT_RESULT(table->correlates_retrieve(genre_key, user(each.mode), nullptr, nullptr, &correlates),
                      each.answer)
            << each.mode;
        EXPECT_EQ(fetches() > before, each.fetched) << each.mode;
        EXPECT_EQ(stored_revision() != 0, each.written) << each.mode;
        if (correlates) {
            EXPECT_EQ(stored(correlates), each.from_store) << each.mode;
            EXPECT_EQ(set_of(correlates, 1), genre::item_1()) << each.mode;
            EXPECT_OK(table->correlates_release(correlates));
        }
    }
}

TEST_F(Correlates, AnAbortIsAFailureAndNothingIsStored) {
    // Sets the flag at the first status report, which the fetcher makes before it creates a
    // stream, so no list text arrives.
    const auto abort_at_once = [](void*, uint32_t, uint32_t, uint64_t, uint64_t, uint8_t* abort) { *abort = 1; };
    void* correlates = nullptr;
    EXPECT_RESULT(table->correlates_retrieve(genre_key, user(), abort_at_once, nullptr, &correlates), 0x908001A0);
    EXPECT_EQ(correlates, nullptr);
    EXPECT_EQ(stored_revision(), 0u);
}

TEST_F(Correlates, SetsAndRecordsAreCheckedAndAbsentIdsWeighNothing) {
    void* correlates = retrieve_correlates(user());
    ASSERT_NE(correlates, nullptr);
    void* set = nullptr;
    ASSERT_OK(table->correlate_set_open(correlates, 1, &set));
    // The record goes; the set keeps what it reads.
    EXPECT_OK(table->correlates_release(correlates));
    uint32_t weight = 7;
    EXPECT_OK(table->correlate_set_weight_get(set, 3, &weight));
    EXPECT_EQ(weight, 90u);
    // The variable still holds 90 from the call before, so reading 0 proves that an absent id is
    // written as zero and not left alone.
    EXPECT_OK(table->correlate_set_weight_get(set, 4242, &weight));
    EXPECT_EQ(weight, 0u);
    uint32_t id = 0;
    // The weight may be left out by passing NULL. Index 0 is id 2, the lowest of the set, although
    // the document lists 3 first.
    EXPECT_OK(table->correlate_set_pair_get(set, 0, &id, nullptr));
    EXPECT_EQ(id, 2u);
    EXPECT_OK(table->correlate_set_release(set));
    EXPECT_OK(table->correlate_set_release(nullptr));

    // A list record is not a correlates record.
    sdkmgr_list list;
    uint32_t revision = 0;
    // The kind is read from the record itself, so a wrong one is refused with its own code,
    // distinct from the one for a NULL record or an empty key. The refused release leaves this
    // local variable alone.
    EXPECT_RESULT(table->correlates_revision_get(&list, &revision), 0x90800321);
    EXPECT_RESULT(table->correlates_release(&list), 0x90800321);
    // The kind is checked before the out.
    EXPECT_RESULT(_sdkmgr_lists_correlates_update(&list, user(), nullptr, nullptr, nullptr), 0x90800321);
    EXPECT_RESULT(_sdkmgr_lists_correlates_update(nullptr, user(), nullptr, nullptr, &correlates), 0x90800001);
    EXPECT_RESULT(table->correlates_retrieve("", user(), nullptr, nullptr, &correlates), 0x90800001);
    EXPECT_OK(table->correlates_release(nullptr));
}

// Whichever allocation fails, a retrieve of stored correlates and the loading of a locale text leave nothing behind.
TEST_F(Correlates, RunningOutOfMemoryLeavesNothingBehind) {
    const mervo_user_handle online = user();
    ASSERT_OK(table->correlates_release(retrieve_correlates(online)));  // the store is open and holds them
    // Either outcome is accepted, since a refused allocation may or may not be vital. A record
    // that was made all the same has to be released, or it would count as left behind.
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        void* correlates = nullptr;
        if (table->correlates_retrieve(genre_key, online, nullptr, nullptr, &correlates) == 0) {
            EXPECT_OK(table->correlates_release(correlates));
        }
    });

    const std::string text = genre::micro_list() + "\n" + genre::macro_list();
    // The vector holds bare pointers, so the handles are freed one by one, and also after a
    // failure, when some pieces may have been loaded already.
    const auto load = [&] {
        vorn::Vector<vorn_correlates_handle> handles;
        const vorn_result loaded = _sdkmgr_lists_correlates_text_load(text.c_str(), &handles);
        for (vorn_correlates_handle* handle : handles) _sdkmgr_lists_correlates_handle_free(handle);
        return loaded;
    };
    ASSERT_OK(load());  // what the engine makes once and keeps
    support::refuse_each_allocation([&](const support::allocator::Refusal&) { load(); });
}

TEST_F(Correlates, UpdateWritesNewerCorrelatesOrRefusesALocalUser) {
    const mervo_user_handle online = user();
    void* held = retrieve_correlates(online);
    ASSERT_NE(held, nullptr);

    void* updated = nullptr;
    // Success with a NULL result means that the service has nothing newer than the held revision.
    ASSERT_OK(_sdkmgr_lists_correlates_update(held, online, nullptr, nullptr, &updated));
    EXPECT_EQ(updated, nullptr) << "nothing newer";

    // Micro revision 4 with weight 33 in place of 90: the revision makes it newer, the weight
    // shows which version a set was read from.
    serve(4, 33);
    ASSERT_OK(_sdkmgr_lists_correlates_update(held, online, nullptr, nullptr, &updated));
    ASSERT_NE(updated, nullptr);
    EXPECT_TRUE(stored(updated));
    EXPECT_EQ(stored_revision(), 5u | 8u << 10 | 4u << 20);
    EXPECT_EQ(set_of(updated, 1), genre::item_1(33));
    EXPECT_EQ(set_of(held, 1), genre::item_1()) << "the held correlates stay as they were";
    // An update leaves the old record readable and marks it, so its holder can learn that newer
    // correlates exist.
    uint8_t marked = 0;
    EXPECT_OK(_sdkmgr_lists_correlates_updated_get(held, &marked));
    EXPECT_EQ(marked, 1);
    EXPECT_OK(table->correlates_release(updated));

    // Set up before the refused call, so that its message is caught.
    support::CallbackLines lines(0x80, 0xFF);
    void* refused = nullptr;
    EXPECT_RESULT(_sdkmgr_lists_correlates_update(held, user(mervo_lookupmode_local), nullptr, nullptr, &refused),
                  0x908002D1);
    EXPECT_EQ(refused, nullptr);
    bool logged = false;
    // Other lines may be heard too, so one that matches in both level and text is enough.
    for (const auto& line : lines.take()) {
        logged |= line.level == 2 &&
                  line.text == "Attempt to update correlates vorn_correlates_genre failed. Online lookups not allowed.";
    }
    EXPECT_TRUE(logged);
    EXPECT_OK(table->correlates_release(held));
}

TEST_F(Correlates, AnUpdateThatTheStoreHoldsAlreadyHandsOutTheStoredCopy) {
    const mervo_user_handle online = user();
    // This mode leaves the store empty, so the held correlates come from the service and the first
    // update is what fills the store.
    void* held = retrieve_correlates(user(mervo_lookupmode_online_nocache));
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(stored(held));
    serve(4, 33);
    void* first = nullptr;
    ASSERT_OK(_sdkmgr_lists_correlates_update(held, online, nullptr, nullptr, &first));
    ASSERT_NE(first, nullptr);

    // The service's newer correlates are the ones stored already.
    void* again = nullptr;
    // The held record is still at micro revision 3, so the service's 4 counts as newer once more,
    // though the store has it by now. The caller gets a record and not the NULL of "nothing
    // newer".
    ASSERT_OK(_sdkmgr_lists_correlates_update(held, online, nullptr, nullptr, &again));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(stored(again));
    uint32_t revision = 0;
    EXPECT_OK(table->correlates_revision_get(again, &revision));
    EXPECT_EQ(revision, 5u | 8u << 10 | 4u << 20);
    EXPECT_EQ(set_of(again, 1), genre::item_1(33));
    // Three records were handed out, and each needs its own release, even where two of them show
    // the same correlates.
    for (void* correlates : {held, first, again}) EXPECT_OK(table->correlates_release(correlates));
}

TEST_F(Correlates, ALocaleTextGivesOneHandlePerListPiece) {
    // Declared outside the block so that the handles are used after the vector that delivered them
    // is gone; destroying that vector does not free them.
    std::vector<vorn_correlates_handle*> found;
    {
        vorn::Vector<vorn_correlates_handle> handles;
        const std::string text = genre::micro_list() + "\n" + genre::macro_list();
        ASSERT_OK(_sdkmgr_lists_correlates_text_load(text.c_str(), &handles));
        for (vorn_correlates_handle* handle : handles) found.push_back(handle);
        vorn::Vector<vorn_correlates_handle> none;
        // Text without a list is no error; it gives no handles.
        EXPECT_OK(_sdkmgr_lists_correlates_text_load("no lists here", &none));
        EXPECT_EQ(none.size(), 0u);
    }
    ASSERT_EQ(found.size(), 2u);
    const char* name = nullptr;
    // The micro list comes first in the text, so the first handle is the one asked for a micro
    // name.
    EXPECT_OK(vorn_lists_correlates_get_list_name(found[0], vorn::lists::correlates::list_kind::micro, &name));
    for (vorn_correlates_handle* handle : found) _sdkmgr_lists_correlates_handle_free(handle);
}

}  // namespace
