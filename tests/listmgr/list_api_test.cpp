#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lists.h"
#include "mervo/lists.h"

namespace {

struct ListApi : support::Lists {
    ListApi() {
        service.serve("MOODS-VX-DEFAULT", 3, support::moods(3));
        EXPECT_OK(mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user(), nullptr,
                                              nullptr, &list));
    }
    ~ListApi() override { EXPECT_OK(mervo_manager_list_release(list)); }

    mervo_list_handle list = nullptr;
};

TEST_F(ListApi, EveryExportChecksItsArgumentsAndHandles) {
    mervo_list_element_handle element = nullptr;
    ASSERT_OK(mervo_manager_list_get_element_by_id(list, 10, &element));
    mervo_locale_handle locale = nullptr;
    const char* text = nullptr;
    uint32_t number = 0;
    uint8_t flag = 0;
    mervo_list_handle other = nullptr;
    mervo_list_element_handle found = nullptr;
    // A handle of another kind, and an address that is not entered.
    auto* wrong = reinterpret_cast<mervo_list_handle>(element);
    auto* stranger = reinterpret_cast<mervo_list_handle>(&number);
    auto* wrong_element = reinterpret_cast<mervo_list_element_handle>(list);

    const struct {
        const char* call;
        std::function<mervo_result()> run;
        mervo_result answer;
    } cases[] = {
        {"retrieve without type",
         [&] { return mervo_manager_list_retrieve("", "eng", nullptr, nullptr, nullptr, nullptr, nullptr, &other); },
         0x90800001},
        {"retrieve without out",
         [&] {
             return mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
         },
         0x90800001},
        {"update without out", [&] { return mervo_manager_list_update(list, nullptr, nullptr, nullptr, nullptr); },
         0x90800001},
        {"update check of an element",
         [&] { return mervo_manager_list_update_check(wrong, nullptr, nullptr, nullptr, &flag); }, 0x90800321},
        {"serialize without out", [&] { return mervo_manager_list_serialize(list, nullptr); }, 0x90800001},
        {"deserialize of nothing", [&] { return mervo_manager_list_deserialize("", &other); }, 0x90800001},
        {"render of no level", [&] { return mervo_manager_list_render_to_xml(list, 0, 0, &text); }, 0x90800001},
        {"release of NULL", [&] { return mervo_manager_list_release(nullptr); }, 0},
        {"release of what is not a handle", [&] { return mervo_manager_list_release(stranger); }, 0x90800320},
        {"type of an element", [&] { return mervo_manager_list_get_type(wrong, &text); }, 0x90800321},
        {"language without out", [&] { return mervo_manager_list_get_language(list, nullptr); }, 0x90800001},
        {"region of NULL", [&] { return mervo_manager_list_get_region(nullptr, &text); }, 0x90800001},
        {"level count without out", [&] { return mervo_manager_list_get_level_count(list, nullptr); }, 0x90800001},
        {"element by string of empty text", [&] { return mervo_manager_list_get_element_by_string(list, "", &found); },
         0x90800001},
        {"element by data object of NULL",
         [&] { return mervo_manager_list_get_element_by_kmo(list, nullptr, 1, 0, &found); }, 0x90800001},
        {"element by id without out", [&] { return mervo_manager_list_get_element_by_id(list, 10, nullptr); },
         0x90800001},
        {"child of a list", [&] { return mervo_manager_list_element_get_child(wrong_element, 0, &found); }, 0x90800321},
        {"value of empty key", [&] { return mervo_manager_list_element_get_value(element, "", &text); }, 0x90800001},
        {"element release of NULL", [&] { return mervo_manager_list_element_release(nullptr); }, 0},
        {"locale load without user",
         [&] {
             return mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, nullptr, nullptr, nullptr,
                                              &locale);
         },
         0x90800001},
        {"locale load of another group",
         [&] {
             return mervo_manager_locale_load("mervo_locale_radio", "eng", nullptr, nullptr, users.front(), nullptr,
                                              nullptr, &locale);
         },
         0x90800001},
        {"locale release of NULL", [&] { return mervo_manager_locale_release(nullptr); }, 0},
        {"locale info of a list",
         [&] {
             return mervo_manager_locale_info(reinterpret_cast<mervo_locale_handle>(list), nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
         },
         0x90800321},
        {"locale serialize of NULL", [&] { return mervo_manager_locale_serialize(nullptr, &text); }, 0x90800001},
        {"locale deserialize without out", [&] { return mervo_manager_locale_deserialize("x", nullptr); }, 0x90800001},
        {"set default of NULL", [&] { return mervo_manager_locale_set_group_default(nullptr); }, 0x90800001},
        {"locale update without user",
         [&] {
             return mervo_manager_locale_update(reinterpret_cast<mervo_locale_handle>(list), nullptr, nullptr, nullptr,
                                                &flag);
         },
         0x90800001},
        {"locale update check without out",
         [&] {
             return mervo_manager_locale_update_check(reinterpret_cast<mervo_locale_handle>(list), users.front(),
                                                      nullptr, nullptr, nullptr);
         },
         0x90800001},
        {"available count without out", [&] { return mervo_manager_locale_available_count(nullptr); }, 0x90800001},
    };
    for (const auto& each : cases) EXPECT_RESULT(each.run(), each.answer) << each.call;
    EXPECT_OK(mervo_manager_list_element_release(element));
}

TEST_F(ListApi, ARefusedArgumentOfARetrieveLeavesTheErrorInformation) {
    const char* text = nullptr;
    EXPECT_RESULT(mervo_manager_list_get_type(nullptr, &text), 0x90800001);
    ASSERT_EQ(mervo_manager_error_info()->error_code, 0x90800001u);
    ASSERT_OK(mervo_manager_list_get_type(list, &text));
    mervo_list_handle other = nullptr;
    EXPECT_RESULT(mervo_manager_list_retrieve("", "eng", nullptr, nullptr, nullptr, nullptr, nullptr, &other),
                  0x90800001);
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0u);
    EXPECT_STREQ(mervo_manager_error_info()->api_name, "mervo_manager_list_get_type");

    // A list that nobody has is unavailable, and says so.
    EXPECT_RESULT(mervo_manager_list_retrieve("mervo_list_type_tempos", "eng", nullptr, nullptr, users.front(), nullptr,
                                              nullptr, &other),
                  0x108002D1);
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0x108002D1u);

    // A locale of a group that is none of the four says why it was refused.
    mervo_locale_handle locale = nullptr;
    EXPECT_RESULT(mervo_manager_locale_load("mervo_locale_radio", "eng", nullptr, nullptr, users.front(), nullptr,
                                            nullptr, &locale),
                  0x90800001);
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0x90800001u);
    EXPECT_STREQ(mervo_manager_error_info()->description, "Unsupported group specified");
}

TEST_F(ListApi, ARetrieveTellsBeginAndCompleteAndStopsWhenTheCallerAsks) {
    service.serve("TEMPO-DEFAULT", 2,
                  R"(<LIST ID="88" NAME="TEMPO-DEFAULT" LANG="1" REV="2"><ITEM ID="5" ORD="1"><DISPLAY>Slow</DISPLAY>)"
                  R"(</ITEM></LIST>)");
    struct Statuses {
        std::vector<std::pair<uint32_t, uint32_t>> seen;  // status, percent
        uint32_t abort_at = 0;
    };
    const auto callback = [](void* data, uint32_t status, uint32_t percent, uint64_t, uint64_t, uint8_t* abort) {
        auto& self = *static_cast<Statuses*>(data);
        self.seen.emplace_back(status, percent);
        if (status == self.abort_at) *abort = 1;
    };
    // In this order: an abort at the begin asks nobody; one at the complete has fetched, and hands out nothing.
    const struct {
        uint32_t abort_at;
        mervo_result answer;
        int fetches;
    } cases[] = {
        {MERVO_LIST_STATUS_BEGIN, 0x108001A0, 0},
        {MERVO_LIST_STATUS_COMPLETE, 0x108001A0, 1},
        {0, 0, 0},
    };
    for (const auto& each : cases) {
        Statuses statuses{.abort_at = each.abort_at};
        const int before = service.fetches();
        mervo_list_handle got = nullptr;
        EXPECT_RESULT(mervo_manager_list_retrieve("mervo_list_type_tempos", "eng", nullptr, nullptr, users.front(),
                                                  callback, &statuses, &got),
                      each.answer)
            << each.abort_at;
        EXPECT_EQ(service.fetches() - before, each.fetches) << each.abort_at;
        EXPECT_EQ(got != nullptr, each.answer == 0) << each.abort_at;
        ASSERT_FALSE(statuses.seen.empty());
        EXPECT_EQ(statuses.seen.front(), std::make_pair(MERVO_LIST_STATUS_BEGIN, 0u));
        if (each.abort_at != MERVO_LIST_STATUS_BEGIN) {
            EXPECT_EQ(statuses.seen.back(), std::make_pair(MERVO_LIST_STATUS_COMPLETE, 100u)) << each.abort_at;
        }
        EXPECT_OK(mervo_manager_list_release(got));
    }
}

TEST_F(ListApi, ElementsAreHandlesThatLeadToTheirRelatives) {
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_list_get_type(list, &text));
    EXPECT_STREQ(text, "mervo_list_type_moods");
    ASSERT_OK(mervo_manager_list_get_revision(list, &text));
    EXPECT_STREQ(text, "3");
    ASSERT_OK(mervo_manager_list_get_descriptor(list, &text));
    EXPECT_EQ(text, nullptr);

    mervo_list_element_handle calm = nullptr;
    ASSERT_OK(mervo_manager_list_get_element_by_string(list, "Calm", &calm));
    uint32_t count = 0;
    ASSERT_OK(mervo_manager_list_element_get_child_count(calm, &count));
    EXPECT_EQ(count, 1u);
    mervo_list_element_handle child = nullptr;
    ASSERT_OK(mervo_manager_list_element_get_child(calm, 0, &child));
    ASSERT_OK(mervo_manager_list_element_get_display_string(child, &text));
    EXPECT_STREQ(text, "Peaceful");
    mervo_list_element_handle parent = nullptr;
    ASSERT_OK(mervo_manager_list_element_get_parent(child, &parent));
    uint32_t id = 0;
    ASSERT_OK(mervo_manager_list_element_get_id(parent, &id));
    EXPECT_EQ(id, 10u);
    ASSERT_OK(mervo_manager_list_element_get_value(parent, "mervo_list_key_desc", &text));
    EXPECT_STREQ(text, "quiet");
    for (mervo_list_element_handle each : {calm, child, parent}) EXPECT_OK(mervo_manager_list_element_release(each));
}

TEST_F(ListApi, ASerializedListReadsBackAndRendersAsBefore) {
    const char* serialized = nullptr;
    ASSERT_OK(mervo_manager_list_serialize(list, &serialized));
    const char* rendered = nullptr;
    ASSERT_OK(mervo_manager_list_render_to_xml(list, 2, 0, &rendered));
    const std::string before = rendered;
    EXPECT_OK(mervo_manager_string_free(rendered));
    EXPECT_EQ(before.find("SUBMIT_ID"), std::string::npos);
    // Flag bit 0 adds each element's submit id.
    ASSERT_OK(mervo_manager_list_render_to_xml(list, 2, 1, &rendered));
    EXPECT_NE(std::string(rendered).find(R"(SUBMIT_ID="10")"), std::string::npos) << rendered;
    EXPECT_OK(mervo_manager_string_free(rendered));

    mervo_list_handle read = nullptr;
    ASSERT_OK(mervo_manager_list_deserialize(serialized, &read));
    EXPECT_OK(mervo_manager_string_free(serialized));
    ASSERT_OK(mervo_manager_list_render_to_xml(read, 2, 0, &rendered));
    EXPECT_EQ(rendered, before);
    EXPECT_OK(mervo_manager_string_free(rendered));
    EXPECT_OK(mervo_manager_list_release(read));

    // Of two lists the first is handed out.
    char* two = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode_string(
        (R"(<LIST ID="88" NAME="TEMPO-DEFAULT" LANG="1" REV="2"><ITEM ID="5" ORD="1"><DISPLAY>Slow</DISPLAY></ITEM>)"
         R"(</LIST>)" +
         support::moods(3))
            .c_str(),
        &two));
    ASSERT_OK(mervo_manager_list_deserialize(two, &read));
    vorn_memory_free(two);
    const char* type = nullptr;
    EXPECT_OK(mervo_manager_list_get_type(read, &type));
    EXPECT_STREQ(type, "mervo_list_type_tempos");
    EXPECT_OK(mervo_manager_list_release(read));

    char* empty = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode_string("<NOTHING/>", &empty));
    EXPECT_RESULT(mervo_manager_list_deserialize(empty, &read), 0x90800003);
    vorn_memory_free(empty);
}

}  // namespace
