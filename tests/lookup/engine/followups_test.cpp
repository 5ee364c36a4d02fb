// Which follow-up requests each kind of answer makes, under which names and type codes, and the range that the engine
// applies to a multiple-match answer itself.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "followup_answers.h"

namespace {

using namespace engine::followup_answers;
using engine::Node;

struct Asked {
    std::string ident;
    uint32_t type;
    std::string tui;  // the TUI/ID of the protocol request

    bool operator==(const Asked&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Asked& asked) {
    return out << asked.ident << " 0x" << std::hex << asked.type << std::dec << " " << asked.tui;
}

struct Case {
    const char* name;
    const char* type_key;
    Items data;
    Items options;
    Answered answers;          // answers of the first send, by ident
    Slots slots;               // chained requests of the first send
    std::vector<Asked> asked;  // follow-ups in the order they were made
};

struct FollowUps : engine::FollowUpAnswers {
    // What the follow-up context was asked, with the TUI that each protocol request carries.
    static std::vector<Asked> asked(sdkmgr_lookup_yelt_context* followup) {
        std::vector<Asked> found;
        for (const auto [ident, slot] : followup->slots) {
            Node request;
            EXPECT_OK(vorn_yelt_transaction_get_request(followup->transaction.get(), ident, request.out()));
            const char* tui = nullptr;
            vorn_hdo_vxpath_get_string(request.get(), "TUI/$ID", nullptr, 0, &tui);
            found.push_back({ident, slot->type_code, tui ? tui : ""});
        }
        EXPECT_EQ(followup->pending, found.size());
        return found;
    }
};

TEST_F(FollowUps, EachKindOfAnswerAsksForWhatItLacks) {
    const std::string works_extra = "<RESPONSE CODE=\"10000\">" + album("a1", {"w1", "", "w1", "w2"}) + "</RESPONSE>";
    const std::string single = "<RESPONSE CODE=\"10001\">" + album("a1") + "</RESPONSE>";
    const char* xid = "mervo_lookup_data_vid_xid_id";
    const std::string relations =
        R"(<RESPONSE CODE="10002">)"
        R"(<IDRELATION><OBJECT_TYPE>DVDCASE</OBJECT_TYPE><TUI><ID>d</ID><TAG>dt</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>POSTER</OBJECT_TYPE><TUI><ID>p</ID><TAG>pt</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>SERIES</OBJECT_TYPE><TUI><ID>s</ID><TAG>st</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>MEDIA_OBJECT</OBJECT_TYPE><TUI><ID>m</ID><TAG>mt</TAG></TUI></IDRELATION>)"
        R"(</RESPONSE>)";
    const Case cases[] = {
        {"several albums without links or extras", "mervo_lookup_type_album", {}, {}, {{"q", albums(3)}}, {}, {}},
        {"one album match", "mervo_lookup_type_album", {}, {}, {{"q", albums(1)}}, {}, {{"ALBUM_q_0", 0x103, "a1"}}},
        {"one track match", "mervo_lookup_type_track", {}, {}, {{"q", albums(1)}}, {}, {}},
        {"no match", "mervo_lookup_type_album", {}, {}, {{"q", albums(1, "10004")}}, {}, {}},
        {"several albums whose chained link covered them",
         "mervo_lookup_type_album",
         {},
         {},
         {{"q", albums(2)}, {"LINK_q", coded("10000")}},
         {{"LINK_q", 0x1000503}},
         {}},
        {"several albums with links and extras",
         "mervo_lookup_type_album",
         {},
         {},
         {{"q", albums(2, "10003")}, {"LINK_q", coded("10002")}},
         {{"LINK_q", 0x1000503}, {"EXTRA_q", 0x2000503}},
         {{"LINK_q_0", 0x1000103, "a1"},
          {"EXTRA_q_0", 0x2000103, "a1"},
          {"LINK_q_1", 0x1000103, "a2"},
          {"EXTRA_q_1", 0x2000103, "a2"}}},
        {"a range of two over five albums",
         "mervo_lookup_type_album",
         {{"mervo_lookup_data_result_range_start", "2"}, {"mervo_lookup_data_result_range_end", "3"}},
         {},
         {{"q", albums(5)}, {"LINK_q", coded("10002")}},
         {{"LINK_q", 0x1000503}},
         {{"LINK_q_0", 0x1000103, "a2"}, {"LINK_q_1", 0x1000103, "a3"}}},
        {"a range of the third album alone",
         "mervo_lookup_type_album",
         {{"mervo_lookup_data_result_range_start", "3"}, {"mervo_lookup_data_result_range_end", "3"}},
         {},
         {{"q", albums(5)}},
         {},
         {{"ALBUM_q_0", 0x103, "a3"}}},
        {"works without the class option",
         "mervo_lookup_type_album",
         {},
         {},
         {{"q", single}, {"EXTRA_q", works_extra}},
         {{"EXTRA_q", 0x2000503}},
         {}},
        {"works of a single album, one per work",
         "mervo_lookup_type_album",
         {},
         {{"mervo_lookup_option_class", "1"}, {"mervo_lookup_option_alternates", "1"}},
         {{"q", single}, {"EXTRA_q", works_extra}},
         {{"EXTRA_q", 0x2000503}},
         {{"WORK_q_0", 0x108, "w1"},
          {"EXTRA_q_0", 0x2000508, ""},
          {"WORK_q_1", 0x108, "w2"},
          {"EXTRA_q_1", 0x2000508, ""}}},
        {"works of an album id match",
         "mervo_lookup_type_albumid",
         {},
         {{"mervo_lookup_option_class", "1"}, {"mervo_lookup_option_globalids", "1"}},
         {{"q", "<RESPONSE CODE=\"10000\">" + album("a1") + "</RESPONSE>"}, {"EXTRA_q", works_extra}},
         {{"EXTRA_q", 0x2000503}},
         {{"WORK_q_0", 0x108, "w1"},
          {"LINK_q_0", 0x1000508, ""},
          {"WORK_q_1", 0x108, "w2"},
          {"LINK_q_1", 0x1000508, ""}}},
        {"works when the extra answer lists none",
         "mervo_lookup_type_album",
         {},
         {{"mervo_lookup_option_class", "1"}},
         {{"q", single}, {"EXTRA_q", coded("10000")}},
         {},
         {}},
        {"several series",
         "mervo_lookup_type_video_series",
         {},
         {},
         {{"q", objects("10002", "SERIES", 2)}, {"LINK_q", coded("10002")}},
         {{"LINK_q", 0x100050C}},
         {}},
        {"several seasons, one of them alone",
         "mervo_lookup_type_video_season",
         {},
         {},
         {{"q", objects("10003", "SEASON", 1)}},
         {},
         {}},
        {"several products, one of them alone",
         "mervo_lookup_type_video_product",
         {},
         {},
         {{"q", objects("10002", "DVD_SET", 1)}},
         {},
         {{"DVD_SET_0", 0x10A, "o1"}}},
        {"several contributors whose chained link could not cover them",
         "mervo_lookup_type_video_contrib",
         {},
         {},
         {{"q", objects("10006", "CONTRIBUTOR", 2)}, {"LINK_q", coded("10002")}, {"EXTRA_q", coded("10002")}},
         {},
         {{"LINK_q_0", 0x100010E, "o1"},
          {"EXTRA_q_0", 0x200010E, "o1"},
          {"LINK_q_1", 0x100010E, "o2"},
          {"EXTRA_q_1", 0x200010E, "o2"}}},
        {"a TV program look-up",
         "mervo_lookup_type_tvprogram",
         {},
         {},
         {{"q", objects("10002", "TVPROGRAM", 2)}, {"LINK_q", coded("10002")}},
         {},
         {}},
        {"acoustic matches of one program",
         "mervo_lookup_type_acr",
         {},
         {},
         {{"q", objects("10001", "TVPROGRAM", 1)}, {"LINK_q", coded("10002")}, {"EXTRA_q", coded("10002")}},
         {},
         {{"TVPROGRAM_0", 0x111, "o1"}, {"LINK_q_0", 0x1000111, "o1"}}},
        {"acoustic matches of two programs",
         "mervo_lookup_type_acr_video",
         {},
         {},
         {{"q", objects("10000", "TVPROGRAM", 2)}, {"EXTRA_q", coded("10003")}},
         {},
         {}},
        {"acoustic matches of two programs with links",
         "mervo_lookup_type_acr",
         {},
         {},
         {{"q", objects("10000", "TVPROGRAM", 2)}, {"LINK_q", coded("10003")}},
         {},
         {{"LINK_q_0", 0x1000111, "o1"}, {"LINK_q_1", 0x1000111, "o2"}}},
        {"related objects of an external id",
         "mervo_lookup_type_video_obj",
         {{xid, "x"}},
         {{"mervo_lookup_option_content", "1"}},
         {{"q", relations}},
         {},
         {{"OBJECT_q_0", 0x10A, "d"},
          {"LINK_q_0", 0x100010A, "d"},
          {"OBJECT_q_2", 0x10C, "s"},
          {"LINK_q_2", 0x100010C, "s"},
          {"OBJECT_q_3", 0x10B, "m"},
          {"LINK_q_3", 0x100010B, "m"}}},
        {"related objects of a single external-id product",
         "mervo_lookup_type_video_product",
         {{xid, "x"}},
         {},
         {{"q", relations}},
         {},
         {{"OBJECT_q_0", 0x10A, "d"}, {"OBJECT_q_2", 0x10C, "s"}, {"OBJECT_q_3", 0x10B, "m"}}},
        {"a single external-id product",
         "mervo_lookup_type_video_product",
         {{xid, "x"}},
         {{"mervo_lookup_option_exp", "1"}},
         {{"q", objects("10001", "DVD_SET", 1)}},
         {},
         {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Made made;
        ASSERT_NO_FATAL_FAILURE(make({row.type_key, row.data, row.options, row.answers, row.slots}, made));
        EXPECT_EQ(_sdkmgr_lookup_yelt_followups_add(made.context.get(), made.request, made.followup) & 0x80000000, 0u);
        EXPECT_EQ(asked(made.followup), row.asked);
    }
}

TEST_F(FollowUps, RequestsCarryTheObjectTheCallersServiceAndLinkUrls) {
    const Case row{
        "", "mervo_lookup_type_album", {}, {}, {{"q", albums(1)}, {"LINK_q", coded("10002")}}, {{"LINK_q", 0x1000503}},
        {}};
    Made made;
    ASSERT_NO_FATAL_FAILURE(make({row.type_key, row.data, row.options, row.answers, row.slots}, made));
    ASSERT_OK(_sdkmgr_lookup_yelt_followups_add(made.context.get(), made.request, made.followup));
    Node full, link;
    ASSERT_OK(vorn_yelt_transaction_get_request(made.followup->transaction.get(), "ALBUM_q_0", full.out()));
    ASSERT_OK(vorn_yelt_transaction_get_request(made.followup->transaction.get(), "LINK_q_0", link.out()));
    EXPECT_EQ(xml(full.get(), "REQUEST"),
              R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/CMI" IDENT="ALBUM_q_0">)"
              R"(<TUI><ID>a1</ID><TAG>ta1</TAG></TUI></REQUEST>)");
    EXPECT_EQ(
        xml(link.get(), "REQUEST"),
        R"(<REQUEST CMD="LINK" TYPE="ALBUMCONTENT" INPUT="TUI_ID" IDENT="LINK_q_0"><TUI><ID>a1</ID><TAG>ta1</TAG>)"
        R"(</TUI><OPTION><PARAMETER>URL</PARAMETER><VALUE>1</VALUE></OPTION></REQUEST>)");
    // The follow-ups are filed under a request of the caller's ident, type and service.
    const sdkmgr_lookup_yelt_request* record = made.followup->requests.find("q");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->service.get(), "svc");
    EXPECT_STREQ(record->type_key.get(), "mervo_lookup_type_album");
}

TEST_F(FollowUps, ARangeKeepsTheLocatorsInItAndSaysThatTheEngineAppliedIt) {
    struct Row {
        const char* start;
        const char* end;
        const char* range;  // the RANGE given by the service, if any
        std::vector<std::string> ranks;
        const char* applied;
        bool search = false;  // the matches of a search, listed as MATCH_LOCATORs
    };
    const Row rows[] = {
        {"2", "3", nullptr, {"2", "3"}, R"(<RANGE faked="1"><START>2</START><END>3</END><COUNT>5</COUNT></RANGE>)"},
        {"1",
         "9",
         nullptr,
         {"1", "2", "3", "4", "5"},
         R"(<RANGE faked="1"><START>1</START><END>5</END><COUNT>5</COUNT></RANGE>)"},
        {"4", "4", nullptr, {"4"}, R"(<RANGE faked="1"><START>4</START><END>4</END><COUNT>5</COUNT></RANGE>)"},
        {"2",
         "3",
         nullptr,
         {"2", "3"},
         R"(<RANGE faked="1"><START>2</START><END>3</END><COUNT>5</COUNT></RANGE>)",
         true},
        // A range that the service applied stays as it is, and the locators count from its start.
        {"2",
         "4",
         "<RANGE><START>1</START><END>5</END><COUNT>9</COUNT></RANGE>",
         {"2", "3", "4"},
         "<RANGE><START>1</START><END>5</END><COUNT>9</COUNT></RANGE>"},
        {"7",
         "8",
         "<RANGE><START>6</START><END>10</END><COUNT>20</COUNT></RANGE>",
         {"2", "3"},
         "<RANGE><START>6</START><END>10</END><COUNT>20</COUNT></RANGE>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + ".." + row.end + (row.search ? " of a search" : ""));
        std::string answer = albums(5);
        if (row.range) answer.insert(answer.find("<ALBUM_MATCH>"), row.range);
        const std::string list = row.search ? "SEARCH_MATCH/MATCH_LOCATOR/@RANK" : "ALBUM_MATCH/ALBUM_LOCATOR/@RANK";
        if (row.search) {
            for (const auto& [from, to] :
                 {std::pair{"ALBUM_MATCH", "SEARCH_MATCH"}, {"ALBUM_LOCATOR", "MATCH_LOCATOR"}}) {
                const std::string_view was = from, now = to;
                for (size_t at = answer.find(was); at != std::string::npos; at = answer.find(was, at + now.size())) {
                    answer.replace(at, was.size(), now);
                }
            }
        }
        Node primary = tree(answer);
        Made made;
        ASSERT_OK(_sdkmgr_lookup_yelt_request_create(made.context.get(), "mervo_lookup_type_album", "q", "svc", 0,
                                                     nullptr, &made.request));
        ASSERT_OK(_sdkmgr_lookup_yelt_data_add(made.request, "mervo_lookup_data_result_range_start", row.start, 0));
        ASSERT_OK(_sdkmgr_lookup_yelt_data_add(made.request, "mervo_lookup_data_result_range_end", row.end, 0));
        ASSERT_OK(_sdkmgr_lookup_yelt_result_range_apply(made.request, primary.get()));

        std::vector<std::string> ranks;
        uint32_t count = 0;
        ASSERT_OK(vorn_hdo_vxpath_count(primary.get(), list.c_str(), nullptr, &count));
        for (uint32_t i = 0; i < count; ++i) {
            const char* rank = nullptr;
            ASSERT_OK(vorn_hdo_vxpath_get_string(primary.get(), list.c_str(), nullptr, i, &rank));
            ranks.emplace_back(rank);
        }
        EXPECT_EQ(ranks, row.ranks);
        Node range;
        ASSERT_OK(vorn_hdo_child_get(primary.get(), "RANGE", 0, range.out()));
        EXPECT_EQ(xml(range.get(), "RANGE"), row.applied);
    }
    // Without both ends there is nothing to apply.
    Node primary = tree(albums(3));
    Made made;
    ASSERT_OK(_sdkmgr_lookup_yelt_request_create(made.context.get(), "mervo_lookup_type_album", "q", "svc", 0, nullptr,
                                                 &made.request));
    ASSERT_OK(_sdkmgr_lookup_yelt_data_add(made.request, "mervo_lookup_data_result_range_start", "2", 0));
    ASSERT_OK(_sdkmgr_lookup_yelt_result_range_apply(made.request, primary.get()));
    EXPECT_EQ(xml(primary.get()), albums(3));
}

TEST_F(FollowUps, ElementNamesOfVideoKinds) {
    const std::pair<uint32_t, const char*> rows[] = {
        {0x0A, "DVD_SET"},   {0x0B, "MEDIA_OBJECT"}, {0x0C, "SERIES"}, {0x0D, "SEASON"}, {0x0E, "CONTRIBUTOR"},
        {0x62, "TVCHANNEL"}, {0x13, nullptr},        {0x11, nullptr},  {0x60, nullptr},  {0x03, nullptr},
    };
    for (const auto& [kind, name] : rows) {
        const char* got = _sdkmgr_lookup_yelt_video_element_name(kind);
        EXPECT_EQ(got ? std::string(got) : "none", name ? std::string(name) : "none") << kind;
    }
}

}  // namespace
