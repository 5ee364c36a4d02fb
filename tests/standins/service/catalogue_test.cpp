// The stand-in service's look-up answers from its made-up catalogue, asked over HTTP with the library's own requests.
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "runtime/io/stream.h"
#include "service.h"
#include "service/query/query.h"
#include "support/fixture.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

struct Request {
    const char* ident;
    uint32_t type;
    Items data;
    Items options = {};
};

struct Fixture : support::Fixture {
    Fixture() : support::Fixture({vorn::steps::yelt}) { EXPECT_TRUE(service.start()); }
    ~Fixture() override { service.stop(); }

    // Sends the requests in one transaction; answers the CODE and the RESPONSE of the last one.
    std::pair<uint32_t, std::string> ask(const std::vector<Request>& requests) {
        vorn::Ref<vorn_yelt_transaction> transaction;
        EXPECT_OK(vorn_yelt_transaction_create(transaction.out(), "1234", nullptr, nullptr));
        const std::string url = service.url() + "/yelt/2.0";
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction.get(), yelt_option_override_url, url.c_str()));
        for (const Request& request : requests) {
            vorn::Ref<vorn_hdo_node> node;
            EXPECT_OK(vorn_yelt_request_create(request.type, node.out()));
            for (const auto& [key, value] : request.data) {
                EXPECT_OK(vorn_yelt_request_set_data(node.get(), key.c_str(), value.c_str(), 0));
            }
            for (const auto& [key, value] : request.options) {
                EXPECT_OK(vorn_yelt_request_set_option(node.get(), key.c_str(), value.c_str()));
            }
            EXPECT_OK(vorn_yelt_transaction_add_request(transaction.get(), node.get(), request.ident, "svc", 0));
        }
        EXPECT_OK(vorn_yelt_transaction_send(transaction.get()));

        vorn_stream_record* stream = nullptr;
        uint32_t code = 0;
        if (vorn_yelt_transaction_get_response(transaction.get(), requests.back().ident, &stream, &code) != 0) {
            return {0, {}};
        }
        std::string text;
        char buffer[4096];
        uint64_t read = 0;
        while (vorn_stream_read(stream, buffer, sizeof buffer, &read) == 0 && read != 0) text.append(buffer, read);
        vorn_stream_release(stream);
        // What may follow the RESPONSE in the document is not part of it.
        text = text.substr(0, std::min(text.find("<RESPONSE", 1), text.find("</RESPONSES>")));
        return {code, text};
    }

    mervo::standin::Service service{MERVO_STANDIN_CATALOGUE};
};

const Items harbour_toc = {{"yelt_lookup_data_toc", "150 14212 29803 44017 60250"}};
const Items northern_toc = {{"yelt_lookup_data_toc", "150  20000 41000\t62000"}};
const Items unknown_toc = {{"yelt_lookup_data_toc", "150 999 1999"}};
const Items chained_on_album = {{"yelt_lookup_data_chained_input_ident", "album"}};
const Items allow_multiple = {{"ALLOW_MULTIPLE", "1"}};
const Items tui(const char* id) { return {{"yelt_lookup_data_tui", id}}; }
Items searched(const char* key, const char* text) { return {{key, text}}; }

struct Case {
    const char* what;
    std::vector<Request> requests;
    uint32_t code;
    // XPath expressions over the last RESPONSE and their string values.
    std::vector<std::pair<const char*, const char*>> values;
};

const Case cases[] = {
    {"an album by its toc",
     {{"album", 0x203, harbour_toc}},
     10001,
     {{"ALBUM_MATCH/ALBUM_LOCATOR[@RANK=1]/XPATH", "/ALBUM(1)"},
      {"ALBUM_MATCH/ALBUM_LOCATOR/TUI/ID", "204817"},
      {"ALBUM/TITLE/DISPLAY", "Harbour Lights"},
      {"ALBUM/ARTIST/NAME/DISPLAY", "The Quiet Tides"},
      {"count(ALBUM/TRACK)", "4"},
      {"ALBUM/TRACK[2]/ORD", "2"},
      {"translate(substring(ALBUM/TUI/TAG, 1, 6), '0123456789abcdef', '')", ""}}},
    {"two pressings of one toc, whatever the blanks",
     {{"album", 0x203, northern_toc}},
     10002,
     {{"count(ALBUM)", "2"},
      {"ALBUM_MATCH/ALBUM_LOCATOR[@RANK=2]/XPATH", "/ALBUM(2)"},
      {"ALBUM_MATCH/ALBUM_LOCATOR[@RANK=2]/TUI/ID", "310101"}}},
    {"a toc that nothing has", {{"album", 0x203, unknown_toc}}, 10004, {{"count(*)", "0"}}},
    {"an album by its TUI",
     {{"album", 0x103, tui("420055")}},
     10001,
     {{"ALBUM_MATCH/ALBUM_LOCATOR/XPATH", "/ALBUM(1)"}, {"ALBUM/TITLE/DISPLAY", "Lantern Songs"}}},
    {"the album of a track's TUI",
     {{"track", 0x104, tui("204819")}},
     10001,
     {{"ALBUM_MATCH/ALBUM_LOCATOR/XPATH", "/ALBUM(1)/TRACK(2)"}, {"ALBUM/TUI/ID", "204817"}}},
    {"an unknown TUI", {{"album", 0x103, tui("1")}}, 10004, {}},
    {"the stored revision of the album",
     {{"album",
       0x103,
       {{"yelt_lookup_data_tui", "204817"}, {"yelt_lookup_data_rev", "3"}, {"yelt_lookup_data_rev_tag", "r3-204817"}}}},
     10005,
     {{"count(*)", "0"}}},
    {"an older revision of the album",
     {{"album",
       0x103,
       {{"yelt_lookup_data_tui", "204817"}, {"yelt_lookup_data_rev", "2"}, {"yelt_lookup_data_rev_tag", "r2-204817"}}}},
     10001,
     {{"ALBUM/REV/LEVEL", "3"}}},
    {"an album title, without regard to case",
     {{"search", 0x303, searched("yelt_lookup_data_album_title", "harbour LIGHTS")}},
     10001,
     {{"SEARCH_MATCH/MATCH_LOCATOR/XPATH", "/ALBUM(1)"}, {"SEARCH_MATCH/MATCH_LOCATOR/TUI/ID", "204817"}}},
    {"a track title on two albums",
     {{"search", 0x304, searched("yelt_lookup_data_track_title", "low water")}},
     10003,
     {{"SEARCH_MATCH/MATCH_LOCATOR[@RANK=1]/XPATH", "/ALBUM(1)/TRACK(1)"},
      {"SEARCH_MATCH/MATCH_LOCATOR[@RANK=2]/XPATH", "/ALBUM(2)/TRACK(2)"},
      {"count(ALBUM)", "2"}}},
    {"every term must hold",
     {{"search", 0x303, {{"yelt_lookup_data_album_title", "Northern"}, {"yelt_lookup_data_album_artist", "Ivo"}}}},
     10004,
     {}},
    {"a lyric by its title",
     {{"lyric", 0x305, searched("yelt_lookup_data_lyric_title", "quay")}},
     10001,
     {{"SEARCH_MATCH/MATCH_LOCATOR/XPATH", "/LYRIC(1)"}, {"LYRIC/CREDIT/NAME/DISPLAY", "Tove Halden"}}},
    {"suggestions for a contributor",
     {{"suggest", 0x100340, searched("yelt_lookup_data_vid_contributor_name", "edda")}},
     10001,
     {{"SEARCH_MATCH/MATCH_LOCATOR/OBJECT_TYPE", "CONTRIBUTOR"},
      {"SEARCH_MATCH/MATCH_LOCATOR/MATCH_CONTEXT[@ELEMENT='TITLE']/TEXT", "Edda Vorn"},
      {"count(CONTRIBUTOR)", "0"}}},
    {"a video product by its toc",
     {{"dvd", 0x20A, {{"yelt_lookup_data_vid_toc_offsets", "0 5400 11210 16800"}}}},
     10001,
     {{"DVD_MATCH/DVD_LOCATOR/XPATH", "/DVD_SET(1)"}, {"DVD_SET/TITLE/DISPLAY", "The Long Crossing"}}},
    {"a video work by its TUI",
     {{"work", 0x10B, tui("600201")}},
     10001,
     {{"MATCH/MATCH_LOCATOR/XPATH", "/MEDIA_OBJECT(1)"}, {"MEDIA_OBJECT/AV_WORK/CREDIT/NAME/DISPLAY", "Edda Vorn"}}},
    {"a series", {{"series", 0x10C, tui("600301")}}, 10001, {{"SERIES/TITLE/DISPLAY", "Harbour Watch"}}},
    {"a season", {{"season", 0x10D, tui("600401")}}, 10001, {{"SEASON/SEASON_NUM", "1"}}},
    {"a contributor", {{"person", 0x10E, tui("600501")}}, 10001, {{"CONTRIBUTOR/NAME/DISPLAY", "Edda Vorn"}}},
    {"a TV program", {{"program", 0x111, tui("700101")}}, 10001, {{"TVPROGRAM/TITLE/DISPLAY", "Evening Tides"}}},
    {"a TV channel", {{"channel", 0x160, tui("700201")}}, 10001, {{"TVCHANNEL/NAME/DISPLAY", "Channel Nine"}}},
    {"the grid of a channel",
     {{"grid", 0x65, {{"yelt_lookup_data_tvchannel_tui", "700201"}, {"yelt_lookup_data_start_date", "2026-01-01"}}}},
     10000,
     {{"TVGRID/TVGRIDITEM/TVCHANNEL/TUI/ID", "700201"}, {"TVGRID/TVPROGRAM/TITLE/DISPLAY", "Evening Tides"}}},
    {"the grid of a channel without one", {{"grid", 0x65, {{"yelt_lookup_data_tvchannel_tui", "700101"}}}}, 10004, {}},
    {"an acoustic match",
     {{"acr", 0x713, {{"yelt_lookup_data_fpx_querydata", "fp-evening-tides"}}}},
     10001,
     {{"ACR_MATCH/ACR_LOCATOR/@TYPE", "AV_WORK"}, {"MEDIA_OBJECT/AV_WORK/TUI/ID", "600201"}}},
    {"an unknown fingerprint", {{"acr", 0x713, {{"yelt_lookup_data_fpx_querydata", "fp-other"}}}}, 10004, {}},

    // Chained requests take their input from an earlier answer of the same document.
    {"the links of the album found by toc",
     {{"album", 0x203, harbour_toc}, {"LINK_album", 0x1000503, chained_on_album, {{"URL", "1"}}}},
     10000,
     {{"XID/@DATASOURCE", "vx-content"},
      {"XID/@DATATYPE", "cover"},
      {"XID/IDSTR", "cover-204817"},
      {"XID/TOKEN", "tk-5a1e93"}}},
    {"the extra data of the album found by toc",
     {{"album", 0x203, harbour_toc}, {"EXTRA_album", 0x2000503, chained_on_album}},
     10000,
     {{"ALBUM/TUI/ID", "204817"}, {"ALBUM/TRACK/MEDIA_OBJECT[@TYPE='AUDIO_WORK']/TUI/ID", "304819"}}},
    {"links of an input without match",
     {{"album", 0x203, unknown_toc}, {"LINK_album", 0x1000503, chained_on_album}},
     50002,
     {{"ERROR/MESSAGE", "YELT: Chained input not found"}, {"ERROR/CODE", "50002"}}},
    {"links of an input with several matches",
     {{"album", 0x203, northern_toc}, {"LINK_album", 0x1000503, chained_on_album}},
     50002,
     {}},
    {"links of several inputs that are allowed",
     {{"album", 0x203, northern_toc}, {"LINK_album", 0x1000503, chained_on_album, allow_multiple}},
     10002,
     {{"count(ALBUM)", "2"}, {"ALBUM[TUI/ID='310001']/XID/IDSTR", "cover-310001"}, {"count(ALBUM[2]/XID)", "0"}}},
    {"links of an input that the document does not hold", {{"LINK_album", 0x1000503, chained_on_album}}, 50002, {}},
    {"the links of an album by its TUI",
     {{"LINK_album", 0x1000103, tui("204817")}},
     10000,
     {{"XID/IDSTR", "cover-204817"}}},
};

class Catalogue : public Fixture, public testing::WithParamInterface<Case> {};

TEST_P(Catalogue, Answers) {
    const Case& row = GetParam();
    const auto [code, text] = ask(row.requests);
    EXPECT_EQ(code, row.code) << text;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str())) << text;
    const pugi::xml_node response = document.child("RESPONSE");
    EXPECT_EQ(response.attribute("CODE").as_uint(), row.code);
    for (const auto& [path, expected] : row.values) {
        EXPECT_EQ(pugi::xpath_query(path).evaluate_string(response), expected) << path << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Catalogue, testing::ValuesIn(cases), [](const auto& row) {
    std::string name;
    for (const char* c = row.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

using StandInCatalogue = Fixture;

TEST_F(StandInCatalogue, ScriptedAnswersWinOverTheCatalogue) {
    service.script_query("album", {.code = 10004, .children = "<NOTE>scripted</NOTE>"});
    const auto [code, text] = ask({{"album", 0x203, harbour_toc}});
    EXPECT_EQ(code, 10004u);
    EXPECT_NE(text.find("<NOTE>scripted</NOTE>"), std::string::npos);
}

Request chunk_of(const std::string& data, int ord, int count, const char* id = "c1_1767000000.000001") {
    return {"SBMT",
            0xA07,
            {{"yelt_lookup_data_opaque_data", data},
             {"yelt_lookup_data_type", "CLIENTSTATS"},
             {"yelt_lookup_data_encoding", "PREDEF-ENTITY"},
             {"yelt_lookup_data_chunk_id", id},
             {"yelt_lookup_data_chunk_ord", std::to_string(ord)},
             {"yelt_lookup_data_chunk_count", std::to_string(count)}}};
}

TEST_F(StandInCatalogue, ChunksWaitUntilTheirSetIsWholeAndJoinInOrder) {
    constexpr size_t chunk = 0x100000;
    const std::string last(chunk, 'z');
    const std::string middle(chunk, 'm');
    // The first chunk may pass the size by a character for each later chunk.
    const std::string first = "<stats>&amp;" + std::string(chunk + 6 - 12, 'a');
    EXPECT_EQ(ask({chunk_of(last, 3, 3)}).first, 10000u);
    EXPECT_EQ(ask({chunk_of(middle, 2, 3)}).first, 10000u);
    EXPECT_TRUE(service.submissions().empty());
    EXPECT_EQ(ask({chunk_of(first, 1, 3)}).first, 10000u);

    const auto submissions = service.submissions();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].type, "CLIENTSTATS");
    EXPECT_EQ(submissions[0].encoding, "PREDEF-ENTITY");
    const std::string& whole = submissions[0].data;
    ASSERT_EQ(whole.size(), first.size() + 2 * chunk);
    EXPECT_EQ(whole.substr(0, 12), "<stats>&amp;");
    EXPECT_EQ(whole.substr(first.size(), chunk), middle);
    EXPECT_EQ(whole.substr(first.size() + chunk), last);
}

TEST_F(StandInCatalogue, RefusesChunksOutOfSizeOrSet) {
    constexpr size_t chunk = 0x100000;
    const std::pair<Request, const char*> refused[] = {
        {chunk_of(std::string(chunk + 1, 'x'), 2, 2), "a later chunk over the size"},
        {chunk_of(std::string(chunk + 4, 'x'), 1, 2), "a first chunk more than a character over"},
        {chunk_of("x", 3, 2), "an ord beyond the count"},
        {{"SBMT", 0xA07, {{"yelt_lookup_data_opaque_data", std::string(chunk + 1, 'x')}}}, "whole data over the size"},
    };
    for (const auto& [request, what] : refused) {
        const auto [code, text] = ask({request});
        EXPECT_EQ(code, 50004u) << what;
        EXPECT_NE(text.find("<ERROR><MESSAGE>"), std::string::npos) << what;
    }
    EXPECT_TRUE(service.submissions().empty());

    // A submit that fits travels whole.
    EXPECT_EQ(ask({{"SBMT", 0xA07, {{"yelt_lookup_data_opaque_data", std::string(chunk, 'x')}}}}).first, 10000u);
    EXPECT_EQ(service.submissions().size(), 1u);
}

}  // namespace
