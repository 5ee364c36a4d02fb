// The list manager against the stand-in service over HTTP on 127.0.0.1: every member of every locale group fetched,
// stored and read back from the store once the service is gone; updates; correlates.
#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "listmgr/list.h"
#include "listmgr/query.h"
#include "listmgr/store/locale_tables.h"
#include "listmgr/store/store.h"
#include "lists/lists.h"
#include "mervo/listmanager.h"
#include "mervo/lists.h"
#include "mervo/manager.h"
#include "service.h"
#include "support/storage/stores.h"

namespace {

using sdkmgr::locales::Group;
using sdkmgr::locales::MemberKind;

// Runs a service of its own for each test, with a user and a place for the store, so that a test
// can stop the service and see what the store alone gives.
class ListService : public support::Stores {
protected:
    ListService() {
        // The service has to be up first, because its address goes into the manager's option; the
        // address and the store's place are both set before the user is made.
        EXPECT_TRUE(service.start());
        EXPECT_OK(
            mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, (service.url() + "/yelt/2.0").c_str()));
        EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, where()));
        user = support::registered_user(mervo_userregmode_online);
        table = fetch<mervo_listmanager_interface>(MERVO_LISTMANAGER_INTERFACE);
    }
    // Gives things back in reverse order. Some tests have stopped the service already, so stop()
    // must bear being called again.
    ~ListService() override {
        give_back(table);
        mervo_manager_user_release(user);
        service.stop();
    }

    // After a failure the list is null and the result says why; a list that is set belongs to the
    // caller, who has to release it.
    struct Fetched {
        sdkmgr_list* list = nullptr;
        mervo_result result = 0;
    };

    Fetched retrieve(const char* key, const char* language = "eng") {
        void* list = nullptr;
        const mervo_result result =
            table->list_retrieve(key, language, nullptr, nullptr, user, nullptr, nullptr, &list);
        return {static_cast<sdkmgr_list*>(list), result};
    }

    static uint32_t revision_of(const sdkmgr_list* list) {
        uint32_t revision = 0;
        EXPECT_OK(vorn_lists_get_revision(list->handle, &revision));
        return revision;
    }

    static bool from_store(const sdkmgr_list* list) {
        uint8_t answer = 0;
        EXPECT_OK(_sdkmgr_lists_list_from_store(list, &answer));
        return answer != 0;
    }

    // The displays of the list's elements at level 1, in order.
    std::vector<std::string> displays(sdkmgr_list* list, uint32_t level = 1) const {
        std::vector<std::string> found;
        uint32_t count = 0;
        EXPECT_OK(table->list_element_count_get(list, level, &count));
        // The index counts from 0 within the level. A null display goes in as an empty string, so
        // the vector keeps one entry per element.
        for (uint32_t i = 0; i < count; ++i) {
            void* element = nullptr;
            EXPECT_OK(table->element_get(list, i, level, &element));
            const char* display = nullptr;
            EXPECT_OK(table->element_display_get(element, &display));
            found.emplace_back(display ? display : "");
            EXPECT_OK(table->element_release(element));
        }
        return found;
    }

    // The weight of `id` in the set of `item` of the correlates.
    uint32_t weight(void* correlates, uint32_t item, uint32_t id) const {
        void* set = nullptr;
        uint32_t found = 0;
        EXPECT_OK(table->correlate_set_open(correlates, item, &set));
        EXPECT_OK(table->correlate_set_weight_get(set, id, &found));
        EXPECT_OK(table->correlate_set_release(set));
        return found;
    }

    mervo::standin::Service service{MERVO_STANDIN_CATALOGUE};
    mervo_user_handle user = nullptr;
    const mervo_listmanager_interface* table = nullptr;
};

// Repeats its tests for each locale group of the library's own table, so a group added there is
// tested without a change here.
class EveryGroup : public ListService, public testing::WithParamInterface<Group> {};

TEST_P(EveryGroup, EachMemberIsServedStoredAndReadBackWithoutTheService) {
    const Group group = GetParam();
    // Holds copies, not handles: the lists are released before the service stops, so the second
    // pass cannot be answered by an instance that is still held.
    struct Seen {
        std::string key;
        uint32_t revision = 0;
        std::vector<std::string> displays;
    };
    std::vector<Seen> online;
    for (uint32_t n = 0; n < group.count; ++n) {
        const auto& member = group.members[n];
        SCOPED_TRACE(member.key);
        // Correlates have a retrieve function of their own and no displays, so they are noted with
        // an empty vector; the second pass tells them from lists by this.
        if (member.kind == MemberKind::correlates) {
            void* correlates = nullptr;
            ASSERT_OK(table->correlates_retrieve(member.key, user, nullptr, nullptr, &correlates));
            uint32_t revision = 0;
            EXPECT_OK(table->correlates_revision_get(correlates, &revision));
            EXPECT_GT(revision, 0u);
            online.push_back({member.key, revision, {}});
            EXPECT_OK(table->correlates_release(correlates));
            continue;
        }
        const Fetched fetched = retrieve(member.key);
        ASSERT_OK(fetched.result);
        online.push_back({member.key, revision_of(fetched.list), displays(fetched.list)});
        // Needed beyond the check itself: a list without displays would be taken for correlates in
        // the second pass.
        EXPECT_FALSE(online.back().displays.empty());
        EXPECT_OK(table->list_release(fetched.list));
    }

    // From here on the store is the one source left; the revisions and displays noted above must
    // come back unchanged.
    service.stop();
    for (const Seen& seen : online) {
        SCOPED_TRACE(seen.key);
        if (seen.displays.empty()) {
            void* correlates = nullptr;
            ASSERT_OK(table->correlates_retrieve(seen.key.c_str(), user, nullptr, nullptr, &correlates));
            uint32_t revision = 0;
            EXPECT_OK(table->correlates_revision_get(correlates, &revision));
            EXPECT_EQ(revision, seen.revision);
            EXPECT_OK(table->correlates_release(correlates));
            continue;
        }
        const Fetched stored = retrieve(seen.key.c_str());
        ASSERT_OK(stored.result);
        EXPECT_TRUE(from_store(stored.list));
        EXPECT_EQ(revision_of(stored.list), seen.revision);
        EXPECT_EQ(displays(stored.list), seen.displays);
        EXPECT_OK(table->list_release(stored.list));
    }
}

TEST_P(EveryGroup, ALocaleLoadedFromTheServiceLoadsFromTheStoreWithoutIt) {
    const Group group = GetParam();
    std::string revisions[2];
    // The first pass loads with the service up and stops it at its end, the second loads from the
    // store. The stop at the end of the second pass finds the service already stopped.
    for (std::string& revision : revisions) {
        mervo_locale_handle locale = nullptr;
        ASSERT_OK(mervo_manager_locale_load(group.key, "eng", nullptr, nullptr, user, nullptr, nullptr, &locale));
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_locale_info(locale, nullptr, nullptr, nullptr, nullptr, &text));
        // Copied into the string before the locale is released, since the pointer comes from the
        // locale's information.
        revision = text;
        EXPECT_OK(mervo_manager_locale_release(locale));
        service.stop();
    }
    EXPECT_EQ(revisions[1], revisions[0]);
    // One id and revision for each member, after the language.
    EXPECT_EQ(std::count(revisions[0].begin(), revisions[0].end(), ':'), group.count) << revisions[0];

    bool available = false;
    uint32_t count = 0;
    EXPECT_OK(mervo_manager_locale_available_count(&count));
    // Locales are numbered from 1 to the count inclusive, unlike list elements, which start at 0.
    for (uint32_t index = 1; index <= count; ++index) {
        const char* found = nullptr;
        EXPECT_OK(mervo_manager_locale_available_get(index, &found, nullptr, nullptr, nullptr));
        available |= std::string_view(found) == group.key;
    }
    EXPECT_TRUE(available);
}

INSTANTIATE_TEST_SUITE_P(Lists, EveryGroup, testing::ValuesIn(sdkmgr::locales::groups),
                         [](const testing::TestParamInfo<Group>& each) {
                             // The suffix of the test's name is the key without its first 13
                             // characters, the length of "mervo_locale_". What is left has to be
                             // unique among the groups and fit for a GoogleTest name, that is
                             // letters, digits and underscores.
                             return std::string(each.param.key + std::string_view("mervo_locale_").size());
                         });

TEST_F(ListService, GenresComeInThreeLevelsInEachLanguage) {
    const Fetched english = retrieve("mervo_list_type_genres");
    const Fetched german = retrieve("mervo_list_type_genres", "ger");
    ASSERT_OK(english.result);
    ASSERT_OK(german.result);
    uint32_t levels = 0;
    EXPECT_OK(table->list_level_count_get(english.list, &levels));
    EXPECT_EQ(levels, 3u);
    // Level 1 gives two genres and level 2 three; 25555 is then found at level 3, so all three
    // levels are read.
    EXPECT_EQ(displays(english.list), (std::vector<std::string>{"Rock", "Jazz"}));
    EXPECT_EQ(displays(german.list, 2), (std::vector<std::string>{"Alternativ", "Hardrock", "Moderner Jazz"}));
    void* element = nullptr;
    ASSERT_OK(table->element_get_by_id(english.list, 25555, 3, &element));
    const char* display = nullptr;
    EXPECT_OK(table->element_display_get(element, &display));
    EXPECT_STREQ(display, "Indie Rock");
    EXPECT_OK(table->element_release(element));
    EXPECT_OK(table->list_release(english.list));
    EXPECT_OK(table->list_release(german.list));
}

TEST_F(ListService, AListTheServiceDoesNotHaveIsNotFound) {
    const Fetched missing = retrieve("mervo_list_type_instrumentation");
    EXPECT_EQ(missing.result, 0x108002D1u) << "the list is unavailable";
    EXPECT_EQ(missing.list, nullptr);
    bool asked = false;
    // The not-found result alone could also mean that nobody was asked, so the received documents
    // are searched for the list's name.
    for (const auto& seen : service.requests())
        asked |= seen.document.find("INSTRUMENT-VX-DEFAULT") != std::string::npos;
    EXPECT_TRUE(asked);
}

TEST_F(ListService, AnUpdateAndItsCheckSeeOnlyANewerRevisionWhichIsStored) {
    // Caps what the service offers at revision 1, although it can serve revision 2; raising the
    // cap later plays the part of a new publication.
    service.publish_lists_up_to(1);
    const Fetched held = retrieve("mervo_list_type_moods");
    ASSERT_OK(held.result);
    EXPECT_EQ(revision_of(held.list), 1u);

    // Starts at the opposite of the expected answer, so the check has to write it.
    uint8_t available = 1;
    EXPECT_OK(_sdkmgr_lists_update_check(held.list, user, nullptr, nullptr, &available));
    EXPECT_EQ(available, 0);
    void* updated = nullptr;
    EXPECT_OK(table->list_update(held.list, user, nullptr, nullptr, &updated));
    EXPECT_EQ(updated, nullptr) << "nothing newer leaves the out untouched";

    service.publish_lists_up_to(2);
    EXPECT_OK(_sdkmgr_lists_update_check(held.list, user, nullptr, nullptr, &available));
    EXPECT_EQ(available, 1);
    ASSERT_OK(table->list_update(held.list, user, nullptr, nullptr, &updated));
    ASSERT_NE(updated, nullptr);
    auto* newer = static_cast<sdkmgr_list*>(updated);
    EXPECT_EQ(revision_of(newer), 2u);
    EXPECT_EQ(displays(newer), (std::vector<std::string>{"Calm", "Energetic", "Dark"}));
    EXPECT_OK(table->list_release(newer));
    EXPECT_OK(table->list_release(held.list));

    // Both records are released by now, so the revision 2 found next can come from nowhere but the
    // store.
    service.stop();
    const Fetched stored = retrieve("mervo_list_type_moods");
    ASSERT_OK(stored.result);
    EXPECT_TRUE(from_store(stored.list));
    EXPECT_EQ(revision_of(stored.list), 2u);
    EXPECT_OK(table->list_release(stored.list));
}

TEST_F(ListService, TwoLanguagesUpdatedAtOnceKeepTheirOwnTexts) {
    service.publish_lists_up_to(1);
    const char* languages[] = {"eng", "ger"};
    const std::vector<std::string> expected[] = {{"Calm", "Energetic", "Dark"}, {"Ruhig", "Energisch", "Düster"}};
    Fetched held[2];
    // Both languages are held at revision 1 before the service goes to 2, so both updates have
    // something to fetch.
    for (int n = 0; n < 2; ++n) {
        held[n] = retrieve("mervo_list_type_moods", languages[n]);
        ASSERT_OK(held[n].result);
    }
    service.publish_lists_up_to(2);
    void* updated[2] = {};
    mervo_result results[2] = {};
    {
        // A std::jthread joins when it is destroyed, so at the closing brace both updates are done
        // and the slots can be read. Each thread writes to its own slot, with n captured by value.
        std::vector<std::jthread> updaters;
        updaters.reserve(2);
        for (int n = 0; n < 2; ++n) {
            updaters.emplace_back(
                [&, n] { results[n] = table->list_update(held[n].list, user, nullptr, nullptr, &updated[n]); });
        }
    }
    for (int n = 0; n < 2; ++n) {
        ASSERT_OK(results[n]);
        ASSERT_NE(updated[n], nullptr);
        EXPECT_EQ(displays(static_cast<sdkmgr_list*>(updated[n])), expected[n]);
        EXPECT_OK(table->list_release(updated[n]));
        EXPECT_OK(table->list_release(held[n].list));
    }

    // Read back one after the other with the service gone: texts that one update had written under
    // the other's language would show here.
    service.stop();
    for (int n = 0; n < 2; ++n) {
        const Fetched stored = retrieve("mervo_list_type_moods", languages[n]);
        ASSERT_OK(stored.result);
        EXPECT_TRUE(from_store(stored.list));
        EXPECT_EQ(revision_of(stored.list), 2u);
        EXPECT_EQ(displays(stored.list), expected[n]) << languages[n];
        EXPECT_OK(table->list_release(stored.list));
    }
}

TEST_F(ListService, CorrelatesAreReadFromTheServiceAndThenFromTheStore) {
    void* correlates = nullptr;
    ASSERT_OK(table->correlates_retrieve("mervo_correlates_genre", user, nullptr, nullptr, &correlates));
    // Asked in both directions: item 2 in the set of 1 and item 1 in the set of 2 weigh the same.
    EXPECT_EQ(weight(correlates, 1, 2), 60u);
    EXPECT_EQ(weight(correlates, 2, 1), 60u);
    EXPECT_OK(table->correlates_release(correlates));

    service.stop();
    ASSERT_OK(table->correlates_retrieve("mervo_correlates_genre", user, nullptr, nullptr, &correlates));
    // A pair not asked before, so the weight is read from the reloaded correlates and not
    // remembered from above.
    EXPECT_EQ(weight(correlates, 3, 1), 10u);
    EXPECT_OK(table->correlates_release(correlates));
}

}  // namespace
