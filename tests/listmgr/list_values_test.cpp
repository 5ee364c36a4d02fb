#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kmo/core/kmo.h"
#include "lists.h"
#include "mervo/lists.h"

namespace {

// An album whose values are given by the test; each key holds one value.
struct Album {
    std::map<std::string, std::string> values;
};

constexpr sdkmgr_kmo_provider album_table{
    .context_name_get = [](void*, const char** name) -> mervo_result {
        *name = "mervo_ctx_album";
        return 0;
    },
    .value_count = [](void* object, const char* key, uint32_t* count) -> mervo_result {
        *count = static_cast<uint32_t>(static_cast<Album*>(object)->values.count(key));
        return 0;
    },
    .value_get = [](void* object, const char* key, uint32_t ordinal, const char** value) -> mervo_result {
        auto& values = static_cast<Album*>(object)->values;
        const auto found = values.find(key);
        if (found == values.end() || ordinal != 1) return 0x10800003;
        *value = found->second.c_str();
        return 0;
    },
    .object_release = [](void* object) -> mervo_result {
        delete static_cast<Album*>(object);
        return 0;
    },
};

struct ListValues : support::Lists {
    ListValues() {
        service.serve("MOODS-VX-DEFAULT", 3, support::moods(3));
        EXPECT_OK(
            mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, user(), nullptr, nullptr, &locale));
    }
    ~ListValues() override {
        for (mervo_kmo_handle kmo : objects) EXPECT_OK(mervo_manager_kmo_release(kmo));
        EXPECT_OK(mervo_manager_list_update_notify(nullptr, nullptr));
        EXPECT_OK(mervo_manager_list_release(updated));
        EXPECT_OK(mervo_manager_locale_release(locale));
    }

    // An album with a mood id, in the music locale unless told otherwise.
    mervo_kmo_handle album(const std::string& mood, bool with_locale = true) {
        auto* object = new Album{{{"_sdkmgr_val_list_mood_id", mood}}};
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(_sdkmgr_kmo_create(nullptr, object, &album_table, nullptr, nullptr, 0, &kmo));
        if (with_locale) {
            EXPECT_OK(mervo_manager_kmo_set_locale(kmo, locale));
        }
        objects.push_back(kmo);
        return kmo;
    }

    static vorn_result value(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, std::string* text) {
        const char* got = nullptr;
        const vorn_result result = mervo_manager_kmo_value_get(kmo, key, ordinal, &got);
        if (text) *text = got ? got : "";
        return result;
    }

    mervo_locale_handle locale = nullptr;
    std::vector<mervo_kmo_handle> objects;
    mervo_list_handle updated = nullptr;
};

TEST_F(ListValues, AnIdIsAnsweredByItsItemInTheLocalesList) {
    const struct {
        const char* mood;
        const char* key;
        uint32_t ordinal;
        vorn_result answer;
        const char* text;
    } cases[] = {
        {"10", "mervo_val_l1mood", 1, 0, "Calm"},
        {"11", "mervo_val_l2mood", 1, 0, "Peaceful"},
        {"11", "mervo_val_l1mood", 1, 0, "Calm"},  // a finer mood answers with its level-1 parent
        {"20", "mervo_val_l1mood", 2, 0x10800003, ""},
        {"99", "mervo_val_l1mood", 1, 0x908002D4, ""},
        // The music locale holds no tempos: the locale answers for the missing list, before the missing id.
        {"10", "mervo_val_l1tempo", 1, 0x108002D3, ""},
        // Video moods have rows for video contexts alone.
        {"10", "mervo_val_list_vidmood", 1, 0x90800003, ""},
    };
    for (const auto& each : cases) {
        std::string text;
        EXPECT_RESULT(value(album(each.mood), each.key, each.ordinal, &text), each.answer) << each.key << each.mood;
        EXPECT_EQ(text, each.text) << each.key << " " << each.mood;
    }
    uint32_t count = 0;
    EXPECT_OK(mervo_manager_kmo_value_count(album("10"), "mervo_val_l2mood", &count));
    EXPECT_EQ(count, 1u);
    // The count comes from the object alone, yet it needs the list as the value does.
    EXPECT_RESULT(mervo_manager_kmo_value_count(album("10"), "mervo_val_l1tempo", &count), 0x108002D3);
}

TEST_F(ListValues, AnObjectOfAGroupTakesTheGroupsDefaultLocale) {
    ASSERT_OK(mervo_manager_locale_set_group_default(locale));
    auto* object = new Album{{{"_sdkmgr_val_list_mood_id", "11"}}};
    mervo_kmo_handle kmo = nullptr;
    ASSERT_OK(_sdkmgr_kmo_create(nullptr, object, &album_table, nullptr, mervo_locale_music, 0, &kmo));
    objects.push_back(kmo);
    mervo_locale_handle held = nullptr;
    ASSERT_OK(_sdkmgr_kmo_locale_get(kmo, &held));
    EXPECT_EQ(held, locale);
    EXPECT_OK(mervo_manager_locale_release(held));
    std::string text;
    EXPECT_OK(value(kmo, "mervo_val_l2mood", 1, &text));
    EXPECT_EQ(text, "Peaceful");
    EXPECT_OK(mervo_manager_locale_unset_group_default(mervo_locale_music));
}

TEST_F(ListValues, AValueNeverLoadsAList) {
    // Without a locale the value reads the English moods that the engine holds.
    std::string text;
    EXPECT_OK(value(album("10", false), "mervo_val_l1mood", 1, &text));
    EXPECT_EQ(text, "Calm");

    // Once nothing holds them, neither the store nor the service is asked.
    EXPECT_OK(mervo_manager_locale_release(locale));
    locale = nullptr;
    const int before = service.fetches();
    EXPECT_RESULT(value(album("20", false), "mervo_val_l1mood", 1, nullptr), 0x108002D3);
    EXPECT_EQ(service.fetches(), before);
}

TEST_F(ListValues, AListFindsTheElementWhoseIdADataObjectHolds) {
    mervo_list_handle list = nullptr;
    ASSERT_OK(
        mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user(), nullptr, nullptr, &list));
    // The moods' value key holds a level-2 id: at level 1 its parent answers.
    for (const auto& [level, id] : {std::pair{1u, 10u}, std::pair{2u, 11u}}) {
        mervo_list_element_handle element = nullptr;
        ASSERT_OK(mervo_manager_list_get_element_by_kmo(list, album("11", false), 1, level, &element));
        uint32_t found = 0;
        EXPECT_OK(mervo_manager_list_element_get_id(element, &found));
        EXPECT_EQ(found, id) << level;
        EXPECT_OK(mervo_manager_list_element_release(element));
    }
    mervo_list_element_handle none = nullptr;
    EXPECT_RESULT(mervo_manager_list_get_element_by_kmo(list, album("99", false), 1, 1, &none), 0x10800003);
    EXPECT_OK(mervo_manager_list_release(list));
}

TEST_F(ListValues, ARoleThatTheRolesListLacksIsReadFromTheContributors) {
    service.serve("ROLES", 1,
                  R"(<LIST ID="60" NAME="ROLES" LANG="1" REV="1"><ITEM ID="1" ORD="1"><DISPLAY>Vocals</DISPLAY></ITEM>)"
                  R"(<ITEM ID="2" ORD="1"><PARENT_ID>1</PARENT_ID><DISPLAY>Lead</DISPLAY></ITEM></LIST>)");
    service.serve("CONTRIBUTORS", 1,
                  R"(<LIST ID="61" NAME="CONTRIBUTORS" LANG="1" REV="1"><ITEM ID="7" ORD="1"><DISPLAY>Crew</DISPLAY>)"
                  R"(</ITEM><ITEM ID="8" ORD="1"><PARENT_ID>7</PARENT_ID><DISPLAY>Director</DISPLAY></ITEM></LIST>)");
    mervo_locale_handle with_roles = nullptr;
    ASSERT_OK(
        mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, user(), nullptr, nullptr, &with_roles));
    mervo_list_handle contributors = nullptr;
    ASSERT_OK(mervo_manager_list_retrieve("mervo_list_type_contributors", "eng", nullptr, nullptr, user(), nullptr,
                                          nullptr, &contributors));
    const struct {
        const char* role;
        vorn_result answer;
        const char* text;
    } cases[] = {
        {"2", 0, "Lead"},
        {"8", 0, "Director"},
        {"99", 0x908002D4, ""},
    };
    for (const auto& each : cases) {
        mervo_kmo_handle kmo = nullptr;
        ASSERT_OK(_sdkmgr_kmo_create(nullptr, new Album{{{"mervo_val_list_role_id", each.role}}}, &album_table, nullptr,
                                     nullptr, 0, &kmo));
        objects.push_back(kmo);
        ASSERT_OK(mervo_manager_kmo_set_locale(kmo, with_roles));
        std::string text;
        EXPECT_RESULT(value(kmo, "mervo_val_role", 1, &text), each.answer) << each.role;
        EXPECT_EQ(text, each.text) << each.role;
    }
    EXPECT_OK(mervo_manager_list_release(contributors));
    EXPECT_OK(mervo_manager_locale_release(with_roles));
}

TEST_F(ListValues, AMissingIdRefreshesTheListOnceThroughTheNotification) {
    service.serve("MOODS-VX-DEFAULT", 4, support::moods(4, R"(<ITEM ID="30" ORD="3"><DISPLAY>Dark</DISPLAY></ITEM>)"));
    struct Seen {
        ListValues* test;
        mervo_user_handle user;
        int calls = 0;
    } seen{this, user()};
    ASSERT_OK(mervo_manager_list_update_notify(
        [](void* data, mervo_list_handle list) {
            auto& self = *static_cast<Seen*>(data);
            ++self.calls;
            EXPECT_OK(mervo_manager_list_update(list, self.user, nullptr, nullptr, &self.test->updated));
        },
        &seen));
    std::string text;
    EXPECT_OK(value(album("30"), "mervo_val_l1mood", 1, &text));
    EXPECT_EQ(text, "Dark");
    EXPECT_EQ(seen.calls, 1);

    // An id that the newest list lacks as well is asked about once more, and then given up.
    EXPECT_RESULT(value(album("99"), "mervo_val_l1mood", 1, nullptr), 0x908002D4);
    EXPECT_EQ(seen.calls, 2);
}

// The moods at a revision in which the finer mood reads "Serene".
std::string serene_moods(uint32_t revision) {
    return R"(<LIST ID="77" NAME="MOODS-VX-DEFAULT" LANG="1" REV=")" + std::to_string(revision) + R"(">)" +
           R"(<ITEM ID="10" ORD="1"><DISPLAY>Calm</DISPLAY></ITEM>)" +
           R"(<ITEM ID="11" ORD="1"><PARENT_ID>10</PARENT_ID><DISPLAY>Serene</DISPLAY></ITEM></LIST>)";
}

TEST_F(ListValues, AValueReadsTheNewestListThatTheEngineHoldsAtEachRead) {
    // Without a locale of its own, the object reads the English moods that the engine holds: the locale's at first.
    mervo_kmo_handle kmo = album("11", false);
    std::string text;
    ASSERT_OK(value(kmo, "mervo_val_l2mood", 1, &text));
    EXPECT_EQ(text, "Peaceful");

    // A newer list comes in beside it, and goes again.
    service.serve("MOODS-VX-DEFAULT", 4, serene_moods(4));
    mervo_list_handle list = nullptr;
    ASSERT_OK(
        mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user(), nullptr, nullptr, &list));
    ASSERT_OK(mervo_manager_list_update(list, user(), nullptr, nullptr, &updated));
    ASSERT_NE(updated, nullptr);
    EXPECT_OK(value(kmo, "mervo_val_l2mood", 1, &text));
    EXPECT_EQ(text, "Serene");
    EXPECT_OK(mervo_manager_list_release(updated));
    updated = nullptr;
    EXPECT_OK(value(kmo, "mervo_val_l2mood", 1, &text));
    EXPECT_EQ(text, "Peaceful");
    EXPECT_OK(mervo_manager_list_release(list));

    // Once the locale lets its list go too, none is left.
    EXPECT_OK(mervo_manager_locale_release(locale));
    locale = nullptr;
    EXPECT_RESULT(value(kmo, "mervo_val_l2mood", 1, nullptr), 0x108002D3);
}

TEST_F(ListValues, ValuesAreReadWhileOtherThreadsReplaceTheList) {
    constexpr int reader_count = 4;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    readers.reserve(reader_count);
    for (int at = 0; at < reader_count; ++at) {
        mervo_kmo_handle kmo = album("11");
        readers.emplace_back([&, kmo] {
            do {
                std::string text;
                if (value(kmo, "mervo_val_l2mood", 1, &text) != 0 || (text != "Peaceful" && text != "Serene")) ++wrong;
            } while (!done.load());
        });
    }
    mervo_list_handle list = nullptr;
    EXPECT_OK(
        mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user(), nullptr, nullptr, &list));
    for (uint32_t revision = 4; revision < 10; ++revision) {
        service.serve("MOODS-VX-DEFAULT", revision, serene_moods(revision));
        mervo_list_handle newer = nullptr;
        EXPECT_OK(mervo_manager_list_update(list, user(mervo_lookupmode_online_nocache), nullptr, nullptr, &newer));
        EXPECT_OK(mervo_manager_list_release(list));
        list = newer;
    }
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_OK(mervo_manager_list_release(list));
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
