// Building REQUEST elements: the command of each type, and where each item of data goes.
#include <string>
#include <vector>

#include "common.h"

namespace {

using Requests = query::Fixture;

std::string made(uint32_t type) {
    vorn_hdo_node* request = nullptr;
    const vorn_result result = vorn_yelt_request_create(type, &request);
    if (result != 0) return "refused";
    std::string text = query::rendered(request);
    vorn_hdo_release(request);
    return text;
}

TEST_F(Requests, EachTypeGivesItsCommandOrIsRefused) {
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0x01, R"(<REQUEST CMD="REGISTER" OUTPUT="USER_ID"/>)"},
        {0x80001001, R"(<REQUEST CMD="REGISTER" OUTPUT="USER_ID"/>)"},
        {0x09, R"(<REQUEST CMD="LIST"/>)"},
        {0x04000009, R"(<REQUEST CMD="LIST" TYPE="LISTFILESET"/>)"},
        {0x66,
         R"(<REQUEST CMD="ALBUMID" INPUT="FILEINFO" OUTPUT="ALBUM/CMI"><OPTION><PARAMETER>SELECTION_MODE</PARAMETER><VALUE>SCORED</VALUE></OPTION></REQUEST>)"},
        {0x80000103, R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/LONG"/>)"},
        {0x80001003, R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="VXUID" OUTPUT="ALBUM/LONG/TUIDS"/>)"},
        {0x204, "refused"},
        {0x2001003, R"(<REQUEST CMD="EXTRA" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/TUIDS"/>)"},
        {0x2001008, R"(<REQUEST CMD="EXTRA" TYPE="MEDIA" INPUT="VXUID" OUTPUT="MEDIA_OBJECT/TUIDS"/>)"},
        {0x1001003, R"(<REQUEST CMD="LINK" TYPE="ALBUMCONTENT" INPUT="VXUID" OUTPUT="LINKS/TUIDS"/>)"},
        {0x1000513, R"(<REQUEST CMD="LINK" TYPE="MEDIA_OBJECTCONTENT" INPUT="CHAINED"/>)"},
        {0x1000113, "refused"},
        {0x850, R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="FINGERPRINT" OUTPUT="MATCH_INFO"/>)"},
        {0xE50, R"(<REQUEST CMD="COMPARE" TYPE="ALBUM" INPUT="FINGERPRINT" OUTPUT="MATCH_INFO"/>)"},
        {0x800340, R"(<REQUEST CMD="SEARCH"/>)"},
        {0x600340, "refused"},
        {0x300340, "refused"},
        {0x20000303, "refused"},
        {0x80000305, "refused"},
        {0x80000303, R"(<REQUEST CMD="SEARCH" OUTPUT="ALBUM/LONG"/>)"},
    };
    for (const auto& [type, expected] : cases) EXPECT_EQ(made(type), expected) << std::hex << type;
}

struct Item {
    const char* key;
    const char* value;
    uint32_t index;
    vorn_result result;
};

// The REQUEST of the type after the items, each with its answer.
std::string filled(uint32_t type, const std::vector<Item>& items) {
    vorn_hdo_node* request = nullptr;
    EXPECT_OK(vorn_yelt_request_create(type, &request));
    for (const Item& item : items) {
        EXPECT_RESULT(vorn_yelt_request_set_data(request, item.key, item.value, item.index), item.result) << item.key;
    }
    std::string text = query::rendered(request);
    vorn_hdo_release(request);
    return text;
}

TEST_F(Requests, DataGoesWhereTheTypeWantsIt) {
    EXPECT_EQ(
        filled(0x103, {{"yelt_lookup_data_tui_tag", "T", 0, 0}, {"yelt_lookup_data_tui", "7", 0, 0}}),
        R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/CMI"><TUI><TAG>T</TAG><ID>7</ID></TUI></REQUEST>)");
    EXPECT_EQ(filled(0x303, {{"yelt_lookup_data_artist", "a", 0, 0}, {"yelt_lookup_data_track_title", "t", 0, 0}}),
              R"(<REQUEST CMD="SEARCH" OUTPUT="ALBUM/CMI"><SEARCHTERM><FRAGMENT>a</FRAGMENT><SEARCHTARGET>)"
              R"(<OBJECTNAME>ALBUM</OBJECTNAME><FIELDNAME>ARTIST</FIELDNAME></SEARCHTARGET></SEARCHTERM><SEARCHTERM>)"
              R"(<FRAGMENT>t</FRAGMENT><SEARCHTARGET><OBJECTNAME>TRACK</OBJECTNAME><FIELDNAME>TRACK</FIELDNAME>)"
              R"(</SEARCHTARGET></SEARCHTERM></REQUEST>)");
    EXPECT_EQ(
        filled(0x66, {{"yelt_lookup_data_track_title", "a", 0, 0},
                      {"yelt_lookup_data_track_title", "b", 1, 0},
                      {"yelt_lookup_data_track_num", "1", 0, 0},
                      {"yelt_lookup_data_track_num", "9", 3, 0x90160209}}),
        R"(<REQUEST CMD="ALBUMID" INPUT="FILEINFO" OUTPUT="ALBUM/CMI"><OPTION><PARAMETER>SELECTION_MODE</PARAMETER>)"
        R"(<VALUE>SCORED</VALUE></OPTION><FILEINFO><TRACK_NAME>a</TRACK_NAME><TRACK_NUM>1</TRACK_NUM></FILEINFO>)"
        R"(<FILEINFO><TRACK_NAME>b</TRACK_NAME></FILEINFO></REQUEST>)");
    EXPECT_EQ(filled(0x407, {{"yelt_lookup_data_tui", "7", 0, 0x10110003}}),
              R"(<REQUEST CMD="SUBMIT" TYPE="ALBUM" INPUT="ALBUM"/>)");
    EXPECT_EQ(filled(0x103, {{"yelt_lookup_data_nothing", "7", 0, 0x90160001}, {"yelt_lookup_data_none", "x", 0, 0}}),
              R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/CMI"/>)");
}

TEST_F(Requests, VideoTocsAndOpaqueDataKeepTheirPartsTogether) {
    EXPECT_EQ(filled(0x20A, {{"yelt_lookup_data_vid_toc_offsets_fps", "25", 1, 0},
                             {"yelt_lookup_data_vid_toc_offsets", "1 2 3", 1, 0},
                             {"yelt_lookup_data_vid_vol_label", "DISC", 0, 0},
                             {"yelt_lookup_data_vid_xid_id", "x", 0, 0x90160001}}),
              R"(<REQUEST CMD="LOOKUP" TYPE="DVD" INPUT="TOC" OUTPUT="DVD_SET"><VOL_LABEL>DISC</VOL_LABEL><TOC>)"
              R"(<OFFSETS ORD="2" FPS="25">1 2 3</OFFSETS></TOC></REQUEST>)");
    EXPECT_EQ(filled(0xA07, {{"yelt_lookup_data_type", "T", 0, 0},
                             {"yelt_lookup_data_opaque_data", "bytes", 0, 0},
                             {"yelt_lookup_data_chunk_ord", "2", 0, 0}}),
              R"(<REQUEST CMD="SUBMIT" TYPE="OPAQUE" INPUT="DATA"><DATA TYPE="T">bytes</DATA><MULTIPART><ORD>2</ORD>)"
              R"(</MULTIPART></REQUEST>)");
}

TEST_F(Requests, ALocationIsAnAddressOnlyWhenDottedAndNumeric) {
    for (const auto& [location, key] : std::vector<std::pair<const char*, const char*>>{
             {"192.168.0.1", "USER_IP_ADDRESS"}, {"de", "COUNTRY"}, {"49", "COUNTRY"}}) {
        EXPECT_EQ(filled(0x02, {{"yelt_request_data_userlocation", location, 0, 0}}),
                  std::string(R"(<REQUEST CMD="HELLO"><FIELD><KEY>)") + key + "</KEY><VALUE>" + location +
                      "</VALUE></FIELD></REQUEST>");
    }
    EXPECT_EQ(
        filled(0x01, {{"yelt_request_data_userid", "u", 0, 0x90160001}, {"yelt_request_data_clientid", "c", 0, 0}}),
        R"(<REQUEST CMD="REGISTER" OUTPUT="USER_ID"><CLIENT><IDENT>c</IDENT></CLIENT></REQUEST>)");
}

TEST_F(Requests, AnOptionOfOneParameterIsReplacedAndAFalseSingleBestSetsNothing) {
    vorn_hdo_node* request = nullptr;
    ASSERT_OK(vorn_yelt_request_create(0x103, &request));
    EXPECT_OK(vorn_yelt_request_set_option(request, "SINGLE_BEST", "no"));
    EXPECT_OK(vorn_yelt_request_set_option(request, "MODE", "a"));
    EXPECT_OK(vorn_yelt_request_set_option(request, "MODE", "b"));
    EXPECT_OK(vorn_yelt_request_set_option(request, "SINGLE_BEST", "yes"));
    EXPECT_EQ(
        query::rendered(request),
        R"(<REQUEST CMD="LOOKUP" TYPE="ALBUM" INPUT="TUI_ID" OUTPUT="ALBUM/CMI"><OPTION><PARAMETER>MODE</PARAMETER>)"
        R"(<VALUE>b</VALUE></OPTION><OPTION><PARAMETER>MATCH_SELECT</PARAMETER><VALUE>SINGLE_BEST</VALUE></OPTION></REQUEST>)");
    vorn_hdo_release(request);
}

TEST_F(Requests, AnInputLocatorTakesTheTuiOfAnEarlierResponse) {
    vorn_hdo_node* request = nullptr;
    ASSERT_OK(vorn_yelt_request_create(0x50B, &request));
    EXPECT_OK(vorn_yelt_request_set_data(request, "yelt_lookup_data_chained_input_ident", "1", 0));
    vorn_hdo_node* response = nullptr;
    ASSERT_OK(
        vorn_hdo_from_xml("<RESPONSE><MATCH><MATCH_LOCATOR><TUI><ID>5</ID></TUI></MATCH_LOCATOR></MATCH></RESPONSE>",
                          &response, nullptr));
    EXPECT_OK(vorn_yelt_request_set_input_locator(request, response));
    EXPECT_EQ(
        query::rendered(request),
        R"(<REQUEST CMD="LOOKUP" TYPE="MEDIA" INPUT="TUI_ID" OUTPUT="MEDIA_OBJECT"><TUI><ID>5</ID></TUI></REQUEST>)");
    vorn_hdo_release(response);
    vorn_hdo_release(request);
}

}  // namespace
