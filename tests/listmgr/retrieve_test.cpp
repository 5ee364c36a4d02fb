/*
 * Checks how a retrieve chooses between an instance that the list engine holds, the local store
 * and the service, and what updates and direct writes do to the store. With a plain online user a
 * list is fetched once, written to the store and handed out as the stored copy; while a caller
 * still holds it, later callers share that instance. The tests tell the sources apart by the count
 * of fetches, the stored revision, the from-store answer and the identity of the inner list. The
 * last tests follow a genre list that finds texts through a second list.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "lists.h"

namespace {

struct Retrieve : support::Lists {
    // Revision 1 is served before a test starts, so a test that needs something newer serves
    // revision 2 itself.
    Retrieve() { service.serve("MOODS-VX-DEFAULT", 1, support::moods(1)); }
};

TEST_F(Retrieve, AServiceListIsWrittenBackAndHandedOutAsTheStoredCopy) {
    const mervo_user_handle online = user();
    sdkmgr_list* first = retrieve(online);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(service.fetches(), 1);
    EXPECT_TRUE(from_store(first)) << "the caller gets the store-backed copy";
    EXPECT_EQ(stored_revision(), 1u);
    release(first);

    // Nothing holds the list now: it comes from the store, and the service is not asked.
    sdkmgr_list* again = retrieve(online);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(service.fetches(), 1);
    EXPECT_TRUE(from_store(again));
    void* element = nullptr;
    // Element 11 lies below element 10, so a look-up with level 0 also finds elements under the
    // top level. The text read here comes out of the store.
    ASSERT_OK(table->element_get_by_id(again, 11, 0, &element));
    const char* display = nullptr;
    EXPECT_OK(table->element_display_get(element, &display));
    EXPECT_STREQ(display, "Peaceful");
    EXPECT_OK(table->element_release(element));
    release(again);
}

TEST_F(Retrieve, TheLookupModeChoosesTheSourceAndWhetherTheStoreIsWritten) {
    struct Case {
        const char* mode;
        vorn_result answer;
        int fetches;
        bool stored;
        bool from_store;
    };
    // The store of a row is empty at first. The plain online mode writes and hands out the stored
    // copy, norcache writes but hands out what the service gave, and nocache writes nothing. Local
    // and cacheonly ask no service, so the empty store leaves them with 0x108002D1.
    const Case cases[] = {
        {mervo_lookupmode_online, 0, 1, true, true},
        {mervo_lookupmode_online_norcache, 0, 1, true, false},
        {mervo_lookupmode_online_nocache, 0, 1, false, false},
        {mervo_lookupmode_local, 0x108002D1, 0, false, false},
        {mervo_lookupmode_online_cacheonly, 0x108002D1, 0, false, false},
    };
    int row = 0;
    for (const Case& each : cases) {
        // Each row has a store of its own.
        const std::string own = folder.path("row" + std::to_string(row++));
        std::filesystem::create_directories(own);
        ASSERT_OK(_sdkmgr_lists_store_location_set(own.c_str()));
        // The counter runs on through all rows, so a row's own fetches are the difference.
        const int before = service.fetches();
        vorn_result answer = 0;
        sdkmgr_list* list = retrieve(user(each.mode), &answer);
        EXPECT_RESULT(answer, each.answer) << each.mode;
        EXPECT_EQ(service.fetches() - before, each.fetches) << each.mode;
        EXPECT_EQ(stored_revision() != 0, each.stored) << each.mode;
        if (list) {
            EXPECT_EQ(from_store(list), each.from_store) << each.mode;
            release(list);
        }
    }
}

TEST_F(Retrieve, AStoreOfAnotherSchemaIsDeletedWhenTheServiceMayAnswerAndRefusedWhenNot) {
    // Creates the manifest table with the columns key and other and closes it at once, so the
    // store meets a file of the right name with a layout that is not its own.
    const auto plant_other_schema = [&] {
        storage->table_close(create("vx_lists.vxdb", "mervo_list_manifests_table",
                                    {{"key", MERVO_STORAGE_FIELD_INTEGER}, {"other", MERVO_STORAGE_FIELD_BINARY}}));
    };
    plant_other_schema();
    vorn_result answer = 0;
    // The local attempt has to come first: it leaves the planted store in place, while the online
    // retrieve below deletes it.
    EXPECT_EQ(retrieve(user(mervo_lookupmode_local), &answer), nullptr);
    EXPECT_RESULT(answer, 0x90800502);
    EXPECT_EQ(service.fetches(), 0);

    sdkmgr_list* list = retrieve(user());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(service.fetches(), 1);
    EXPECT_FALSE(from_store(list)) << "nothing is written back that time";
    EXPECT_EQ(stored_revision(), 0u);
    release(list);

    // The store was deleted: the next retrieve writes it anew.
    list = retrieve(user());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(from_store(list));
    EXPECT_EQ(stored_revision(), 1u);
    release(list);
}

TEST_F(Retrieve, WithoutUserOnlyAListThatTheEngineHoldsIsFound) {
    // The first call finds nothing because no one holds the list; the same call succeeds once
    // `held` keeps an instance, without a second fetch.
    void* list = nullptr;
    EXPECT_RESULT(
        table->list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, nullptr, nullptr, nullptr, &list),
        0x108002D1);
    EXPECT_EQ(service.fetches(), 0);
    EXPECT_EQ(stored_revision(), 0u) << "nothing was written";

    sdkmgr_list* held = retrieve(user());
    ASSERT_OK(table->list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, nullptr, nullptr, nullptr, &list));
    // Callers get records of their own; the sharing shows in the inner list, so both records have
    // to be released.
    EXPECT_EQ(static_cast<sdkmgr_list*>(list)->handle->list, held->handle->list);
    EXPECT_EQ(service.fetches(), 1);
    release(static_cast<sdkmgr_list*>(list));
    release(held);
}

TEST_F(Retrieve, AStatusCallbackThatAbortsEndsTheRetrieveAsAborted) {
    // The flag is set at the first status report, so the retrieve ends before it can write: the
    // out stays null and the store empty.
    const auto abort_at_once = [](void*, uint32_t, uint32_t, uint64_t, uint64_t, uint8_t* abort) { *abort = 1; };
    void* list = nullptr;
    EXPECT_RESULT(
        table->list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user(), abort_at_once, nullptr, &list),
        0x108001A0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(stored_revision(), 0u);
}

// Enough elements that the store holds them in several groups, which a stored list fetches as look-ups need them.
std::string many_items() {
    // Ids run from 100 to 3099, clear of the small ids 10 and 11 that the tests use. That makes
    // 3000 displays of 67 or 68 bytes, some 203,000 bytes of text.
    std::string items;
    for (uint32_t id = 100; id < 3100; ++id) {
        items += "<ITEM ID=\"" + std::to_string(id) + "\" ORD=\"" + std::to_string(id) + "\"><DISPLAY>mood" +
                 std::to_string(id) + std::string(60, 'x') + "</DISPLAY></ITEM>";
    }
    return items;
}

TEST_F(Retrieve, TwoCallersOfAStoredListShareOneInstanceThatOutlivesTheFirstRecord) {
    service.serve("MOODS-VX-DEFAULT", 1, support::moods(1, many_items()));
    const mervo_user_handle online = user();
    release(retrieve(online));  // now in the store only

    sdkmgr_list* first = retrieve(online);
    sdkmgr_list* second = retrieve(online);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->handle->list, second->handle->list) << "the second caller opens no other instance";
    EXPECT_TRUE(from_store(second)) << "and counts as loaded from the store";

    // An element of the first caller outlives its record, and reads its parent through the list's own reader.
    void* child = nullptr;
    ASSERT_OK(table->element_get_by_id(first, 11, 0, &child));
    // The order matters: with its record gone, the element is what the first caller still has on
    // the list, and the parent is read through it.
    release(first);
    void* parent = nullptr;
    ASSERT_OK(table->element_parent_get(child, &parent));
    uint32_t id = 0;
    EXPECT_OK(table->element_id_get(parent, &id));
    EXPECT_EQ(id, 10u);
    // The second caller's look-ups fetch groups that nobody read yet.
    void* other = nullptr;
    ASSERT_OK(table->element_get_by_id(second, 3099, 0, &other));
    const char* display = nullptr;
    EXPECT_OK(table->element_display_get(other, &display));
    EXPECT_EQ(std::string(display), "mood3099" + std::string(60, 'x'));
    for (void* element : {child, parent, other}) EXPECT_OK(table->element_release(element));
    release(second);
}

TEST_F(Retrieve, WithoutUserAStoredListStillReadsItsGroupsWhenItsLoaderHasLetGo) {
    service.serve("MOODS-VX-DEFAULT", 1, support::moods(1, many_items()));
    const mervo_user_handle online = user();
    release(retrieve(online));
    sdkmgr_list* loaded = retrieve(online);
    void* list = nullptr;
    ASSERT_OK(table->list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, nullptr, nullptr, nullptr, &list));
    // Releasing the opener first leaves a holder that came without a user; the look-up of 3099
    // then still has to read a group from the store.
    release(loaded);

    void* element = nullptr;
    ASSERT_OK(table->element_get_by_id(list, 3099, 0, &element));
    const char* display = nullptr;
    EXPECT_OK(table->element_display_get(element, &display));
    EXPECT_EQ(std::string(display), "mood3099" + std::string(60, 'x'));
    EXPECT_OK(table->element_release(element));
    release(static_cast<sdkmgr_list*>(list));
}

TEST_F(Retrieve, CallersAtOnceWaitForTheFirstAndShareWhatItLoaded) {
    const mervo_user_handle online = user();
    constexpr int callers = 8;
    // Sized before the threads start, so each writes its own slot and no lock is needed.
    std::vector<sdkmgr_list*> got(callers, nullptr);
    support::run_on_threads(callers, [&](int index) { got[static_cast<size_t>(index)] = retrieve(online); });
    EXPECT_EQ(service.fetches(), 1) << "one caller fetched and wrote back; the others found its stored copy";
    for (sdkmgr_list* list : got) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->handle->list, got[0]->handle->list);
    }
    for (sdkmgr_list* list : got) release(list);
    EXPECT_EQ(stored_revision(), 1u);
}

TEST_F(Retrieve, AStoredListLeftOverAtTheStopEndsWithoutTouchingTheStore) {
    sdkmgr_list* left = retrieve(user());
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(from_store(left));
    vorn_list_handle* handle = left->handle;
    // The interfaces and the users go back before the shutdown, while the list record stays out.
    // Clearing the pointers and the users leaves the fixture nothing to give back a second time.
    give_back(storage);
    storage = nullptr;
    give_back(table);
    table = nullptr;
    for (mervo_user_handle each : users) EXPECT_OK(mervo_manager_user_release(each));
    users.clear();
    // The store stops before the list engine, which then ends the list: its hold on the load context goes without the
    // store's readers, which went with the store.
    mervo_manager_shutdown();
    // The caller's record gives back the last hold, again without the store; the engine's handle to the ended list
    // can only be freed.
    EXPECT_OK(_sdkmgr_lists_list_release(left));
    vorn_memory_free(handle);
}

TEST_F(Retrieve, WritingTheSameRevisionAgainAnswers416AndWritesNothing) {
    // The nocache mode keeps the retrieve from writing, so the first write below is the one that
    // stores revision 1 and the second meets it there.
    sdkmgr_list* list = retrieve(user(mervo_lookupmode_online_nocache));
    ASSERT_NE(list, nullptr);
    ASSERT_OK(_sdkmgr_lists_render_to_storage(list, 0, nullptr));
    EXPECT_EQ(stored_revision(), 1u);
    // Counting begun transactions shows that the second write turns back before it opens one,
    // which the unchanged revision alone would not tell.
    const uint64_t begins = provider.calls("transaction_begin");
    EXPECT_EQ(_sdkmgr_lists_render_to_storage(list, 0, nullptr), 416u);
    EXPECT_EQ(provider.calls("transaction_begin"), begins) << "the store is left as it was";
    release(list);
}

// ---- Update ----

TEST_F(Retrieve, UpdateWithANewerRevisionWritesItAndHandsOutTheStoredCopy) {
    const mervo_user_handle online = user();
    sdkmgr_list* held = retrieve(online);
    ASSERT_NE(held, nullptr);
    // Item 30 comes as an extra with revision 2, so finding it later proves that the new content
    // was handed out and not just a new number.
    service.serve("MOODS-VX-DEFAULT", 2, support::moods(2, R"(<ITEM ID="30" ORD="3"><DISPLAY>Dark</DISPLAY></ITEM>)"));

    void* updated = nullptr;
    ASSERT_OK(table->list_update(held, online, nullptr, nullptr, &updated));
    ASSERT_NE(updated, nullptr);
    auto* newer = static_cast<sdkmgr_list*>(updated);
    EXPECT_EQ(revision_of(newer), 2u);
    EXPECT_TRUE(from_store(newer));
    EXPECT_EQ(stored_revision(), 2u);
    void* element = nullptr;
    ASSERT_OK(table->element_get_by_id(newer, 30, 0, &element));
    EXPECT_OK(table->element_release(element));
    EXPECT_EQ(revision_of(held), 1u) << "the held list stays valid";
    release(newer);
    release(held);
}

TEST_F(Retrieve, UpdateWithNothingNewerSucceedsAndLeavesTheOutAlone) {
    const mervo_user_handle online = user();
    sdkmgr_list* held = retrieve(online);
    ASSERT_NE(held, nullptr);
    // A marker that is not dereferenced: if the update wrote anything to the out, even null, the
    // comparison would show it.
    void* updated = reinterpret_cast<void*>(0x1);
    EXPECT_OK(table->list_update(held, online, nullptr, nullptr, &updated));
    EXPECT_EQ(updated, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(service.fetches(), 2) << "the service was asked";
    EXPECT_EQ(stored_revision(), 1u);

    // A failed update answers 0x908002D1 and 0x908001A0 where a retrieve answers 0x108002D1 and
    // 0x108001A0: the low digits agree, the leading one does not.
    EXPECT_RESULT(table->list_update(held, user(mervo_lookupmode_local), nullptr, nullptr, &updated), 0x908002D1);
    const auto abort_at_once = [](void*, uint32_t, uint32_t, uint64_t, uint64_t, uint8_t* abort) { *abort = 1; };
    EXPECT_RESULT(table->list_update(held, online, abort_at_once, nullptr, &updated), 0x908001A0);
    release(held);
}

TEST_F(Retrieve, UpdateWritesTheNewRevisionWithTheLevelsOfTheStoredOne) {
    sdkmgr_list* held = retrieve(user(mervo_lookupmode_online_nocache));
    ASSERT_NE(held, nullptr);
    // The second argument sets the number of levels written: 1 here, and the property read next
    // gives it back. The list comes from a nocache retrieve, so no earlier copy with other levels
    // is in the store.
    ASSERT_OK(_sdkmgr_lists_render_to_storage(held, 1, nullptr));
    ASSERT_EQ(stored_property(sdkmgr::lists_store::property_levels), 1u);
    service.serve("MOODS-VX-DEFAULT", 2, support::moods(2));

    void* updated = nullptr;
    // The update has to take the level count from the store, since nothing passed here names it.
    ASSERT_OK(table->list_update(held, user(), nullptr, nullptr, &updated));
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(stored_revision(), 2u);
    EXPECT_EQ(stored_property(sdkmgr::lists_store::property_levels), 1u);
    uint32_t levels = 0;
    EXPECT_OK(table->list_level_count_get(updated, &levels));
    EXPECT_EQ(levels, 1u) << "the new revision is written with the stored level count";
    release(static_cast<sdkmgr_list*>(updated));
    release(held);
}

}  // namespace

namespace {

// A genre list and its language-free companion of mapping texts, which the service tags with a language anyway.
struct Companions : support::Lists {
    // The mapping item carries MC 26501, the id of Bebop, and this ties its text to the genre.
    Companions() {
        service.serve("GENRES-GLOBAL-DETAILED", 1,
                      R"(<LIST ID="1001" NAME="GENRES-GLOBAL-DETAILED" LANG="1" REV="1">)"
                      R"(<ITEM ID="26000" ORD="1"><DISPLAY>Jazz</DISPLAY></ITEM>)"
                      R"(<ITEM ID="26501" ORD="2"><PARENT_ID>26000</PARENT_ID><DISPLAY>Bebop</DISPLAY></ITEM></LIST>)");
        service.serve("GENREMAPS", 1,
                      R"(<LIST ID="1006" NAME="GENREMAPS" LANG="1" REV="1">)"
                      R"(<ITEM ID="90001" MC="26501" ORD="1"><DISPLAY>Cool Bop Mapping</DISPLAY></ITEM></LIST>)");
    }

    // The id of the element that a text finds in the genres, or the answer when it finds none.
    std::string found_by_text(mervo_user_handle for_user, const char* text) {
        void* list = nullptr;
        const vorn_result got =
            table->list_retrieve("mervo_list_type_genres", "eng", nullptr, nullptr, for_user, nullptr, nullptr, &list);
        // A failed retrieve gives its code as text, so a comparison with an expected id shows the
        // reason in the test's message.
        if (got != 0) return support::in_hex(got);
        void* element = nullptr;
        // "Cool Bop Mapping" is no display of the genres: the text matches item 90001 of the
        // companion, whose MC leads to 26501. The result is thus the genre's id, not 90001.
        const vorn_result found = table->element_get_by_string(list, text, 0, &element);
        std::string answer = support::in_hex(found);
        if (found == 0) {
            uint32_t id = 0;
            EXPECT_OK(table->element_id_get(element, &id));
            answer = std::to_string(id);
            EXPECT_OK(table->element_release(element));
        }
        EXPECT_OK(table->list_release(list));
        return answer;
    }
};

TEST_F(Companions, ALanguageFreeCompanionTaggedWithALanguageIsStoredWithoutOneAndReadOffline) {
    EXPECT_EQ(found_by_text(user(), "Cool Bop Mapping"), "26501");
    const int fetched = service.fetches();
    EXPECT_EQ(found_by_text(user(mervo_lookupmode_local), "Cool Bop Mapping"), "26501");
    EXPECT_EQ(service.fetches(), fetched) << "offline, everything comes from the store";
    sdkmgr_lists_store* store = nullptr;
    ASSERT_OK(_sdkmgr_lists_store_lists_get(&store, 0, nullptr));
    sdkmgr_lists_store_reader* reader = nullptr;
    // Opening the reader without a language succeeds although the service tagged the list with
    // LANG 1, so the tag was dropped on storing.
    EXPECT_OK(_sdkmgr_lists_reader_open(store, "GENREMAPS", sdkmgr::lists_store::no_language, &reader));
    if (reader) _sdkmgr_lists_reader_release(reader, 0);
    _sdkmgr_lists_store_release(store);
}

// Asked for by its own descriptor, in a language, the companion is the one that the genres brought in and stored.
TEST_F(Companions, ALanguageFreeCompanionAskedForInALanguageIsTheOneHeldWithout) {
    // Brings the companion into the store as a side effect of the text look-up; both modes below
    // depend on it.
    EXPECT_EQ(found_by_text(user(), "Cool Bop Mapping"), "26501");
    const int fetched = service.fetches();
    for (const char* mode : {mervo_lookupmode_online, mervo_lookupmode_local}) {
        void* list = nullptr;
        EXPECT_OK(table->list_retrieve("mervo_list_type_genres", "eng", nullptr, "mervo_desc_map", user(mode), nullptr,
                                       nullptr, &list))
            << mode;
        if (list) {
            EXPECT_OK(table->list_release(list));
        }
    }
    EXPECT_EQ(service.fetches(), fetched) << "the registry and then the store answer";
}

}  // namespace
