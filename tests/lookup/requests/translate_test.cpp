// Translating the caller's look-up keys, data and options into the query protocol's.
#include "lookup/requests/translate.h"

#include <string>
#include <utility>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "lists/catalog/front.h"
#include "lists/package.h"
#include "service/query/query.h"
#include "service/query/request_types.h"
#include "support/fixture.h"

namespace {

using namespace vorn::lookup;

// Feeds caller keys and values into the translation functions and compares the codes, protocol
// names and XML they give. A request type key first yields a code; data items are then folded into
// that code one after another, and options either write elements into the REQUEST or set bits for
// the type and for follow-up requests. Most tests walk a table of cases, with a fresh request or
// shape for each case where state would carry over. The fixture starts the yelt and lists steps
// before the translations run.
struct Translation : support::Fixture {
    Translation() : Fixture({vorn::steps::yelt, vorn::steps::lists}) {}

    // The REQUEST that one option makes, rendered, or the code that refused it.
    static std::string written(uint32_t kind, const char* key, const char* value) {
        // A key without a row gives "unknown", which keeps it apart from a known key whose value
        // was refused and comes back as a hex code.
        const OptionRow* row = option_row(key);
        if (!row) return "unknown";
        vorn_hdo_node* request = nullptr;
        EXPECT_OK(vorn_hdo_create(&request));
        const vorn_result result = option_write(request, kind, *row, value);
        std::string text;
        if (result != 0) {
            // Ten characters and the closing null need 11 bytes, so the code fits.
            char code[16];
            snprintf(code, sizeof code, "0x%08X", result);
            text = code;
        } else {
            char* xml = nullptr;
            EXPECT_OK(vorn_hdo_render_xml(request, "R", 0, 0, &xml));
            text = xml;
            vorn_hdo_free(xml);
        }
        // Reached on both paths, so a refused option does not leak the request.
        vorn_hdo_release(request);
        return text;
    }
};

TEST_F(Translation, TypeKeysGiveTheirCodesAndAnUnknownKeyLeavesTheCode) {
    // The mapping is not one to one: the album and the text match keys both give 0x3, so a code
    // cannot be turned back into its key.
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {"mervo_lookup_type_album", 0x3},
        {"mervo_lookup_type_text_match", 0x3},
        {"mervo_lookup_type_albumid", 0x66},
        {"mervo_lookup_type_video_contrib_suggest", 0x100040},
        {"mervo_lookup_type_video_season_link", 0x100000D},
        {"mervo_lookup_type_tvgrid", 0x65},
        {"mervo_lookup_type_test_connection", 0x12},
    };
    for (const auto& [key, code] : cases) {
        uint32_t got = 0;
        EXPECT_OK(_sdkmgr_lookup_yelt_type_code_get(key, &got)) << key;
        EXPECT_EQ(got, code) << key;
    }
    uint32_t kept = 0x1234;
    // Keys are compared with case, so the capital A makes this one unknown. The output is left as
    // it was, which is why a caller has to look at the result and not at the value.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_type_code_get("mervo_lookup_type_Album", &kept), 0x100D0003);
    EXPECT_EQ(kept, 0x1234u);
    // An empty key counts as a bad argument and not as an unknown key, hence the other code.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_type_code_get("", &kept), 0x90800001);
}

TEST_F(Translation, DataFoldsIntoTheTypeCodeThatTheServiceTakes) {
    // A starting code, the data items in the order they are given, and the code after the last
    // one.
    struct Case {
        uint32_t start;
        std::vector<std::pair<const char*, const char*>> items;
        uint32_t code;
    };
    const char* bd = "mervo_lookup_data_value_vid_toc_bd";
    // A TOC turns 0x03 into 0x203. Together with wbx_querydata the result is 0x903 in either
    // order, without the 0x200 of the TOC. Some data changes the low byte too: 0x60 becomes 0x162
    // with a provider's TUI and 0x63 with the onid and tsid pair. 0x66 keeps its code whatever is
    // folded in here, and an unknown key changes nothing.
    const std::vector<Case> cases = {
        {0x03, {{"mervo_lookup_data_toc", "150 300"}}, 0x203},
        {0x03, {{"mervo_lookup_data_toc", "150"}, {"mervo_lookup_data_wbx_querydata", "x"}}, 0x903},
        {0x03, {{"mervo_lookup_data_wbx_querydata", "x"}, {"mervo_lookup_data_toc", "150"}}, 0x903},
        {0x03, {{"mervo_lookup_data_tui", "1"}, {"mervo_lookup_data_tui_tag", "t"}}, 0x103},
        {0x03, {{"mervo_lookup_data_vxuid", "v"}}, 0x1003},
        {0x03, {{"mervo_lookup_data_mui", "m"}, {"mervo_lookup_data_media_id", "x"}}, 0x603},
        {0x03, {{"mervo_lookup_data_album_title", "a"}, {"mervo_lookup_data_album_artist", "b"}}, 0x303},
        {0x13, {{"mervo_lookup_data_fpx_querydata", "f"}, {"mervo_lookup_data_fpx_algname", "n"}}, 0x713},
        {0x60, {{"mervo_lookup_data_tvprovider_tui", "1"}}, 0x162},
        {0x60, {{"mervo_lookup_data_tvprovider_vxuid", "1"}}, 0x1062},
        {0x60, {{"mervo_lookup_data_epg_onid", "1"}, {"mervo_lookup_data_epg_tsid", "2"}}, 0x63},
        {0x61, {{"mervo_lookup_data_epg_postal_code", "1"}, {"mervo_lookup_data_epg_country", "x"}}, 0x64},
        {0x66, {{"mervo_lookup_data_toc", "1"}, {"mervo_lookup_data_album_title", "a"}}, 0x66},
        {0x0A, {{"mervo_lookup_data_vid_toc_type", bd}}, 0x1000020A},
        {0x0A, {{"mervo_lookup_data_vid_toc_type", bd}, {"mervo_lookup_data_id", "1"}}, 0x10000D0A},
        // The Blu-ray bit survives a TOC type given after the external id.
        {0x0A, {{"mervo_lookup_data_id", "1"}, {"mervo_lookup_data_vid_toc_type", bd}}, 0x10000D0A},
        {0x09, {{"mervo_lookup_data_lfs", "1"}}, 0x4000009},
        {0x65, {{"mervo_lookup_data_tvchannel_tui", "1"}, {"mervo_lookup_data_start_date", "d"}}, 0x65},
        {0x03, {{"mervo_lookup_data_not_a_key", "1"}}, 0x03},
    };
    for (const Case& c : cases) {
        RequestShape shape{c.start};
        // The shape carries the code from one item to the next, so the order of items is part of
        // the case.
        for (const auto& [key, value] : c.items) data_fold(shape, key, value);
        EXPECT_EQ(shape.code, c.code) << std::hex << c.start << " " << c.items.front().first;
        // A code that the data changed is one that the request builder takes.
        if (shape.code != c.start && shape.code != 0x4000009) {
            EXPECT_TRUE(vorn::yelt::command_of(shape.code).has_value()) << std::hex << shape.code;
        }
    }
}

TEST_F(Translation, FamiliesJoinInEitherOrderAndOnRepeat) {
    // These joins are not plain ORs. 0x703 with 0x100 would stay 0x703, yet the result is 0xF03;
    // 0x70B with 0xC00 would give 0xF0B, yet it is 0xE0B. Folding the same class again leaves a
    // joined code as it is. The last two rows show pairs without such a rule, where OR does apply:
    // 0x903 with 0x200 gives 0xB03.
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> cases = {
        // request family, data class, result
        {0x703, 0x100, 0xF03},         {0x103, 0x700, 0xF03}, {0xF03, 0x100, 0xF03}, {0xF03, 0x700, 0xF03},
        {0x70B, 0xC00, 0xE0B},         {0xC0B, 0x700, 0xE0B}, {0xE0B, 0xC00, 0xE0B}, {0xD0A, 0xC00, 0xD0A},
        {0xD0A, 0x200, 0xD0A | 0x200}, {0x903, 0x200, 0xB03},
    };
    for (const auto& [code, data_class, result] : cases) {
        EXPECT_EQ(class_fold(code, "k", data_class), result) << std::hex << code << " " << data_class;
    }
}

TEST_F(Translation, ARangeIsKeptAndTheBlurayValueSetsItsBit) {
    RequestShape shape{0x03};
    // Range items are parsed into numbers on the shape and leave the type code alone.
    data_fold(shape, "mervo_lookup_data_result_range_start", "3");
    data_fold(shape, "mervo_lookup_data_result_range_end", "12");
    EXPECT_EQ(shape.code, 0x03u);
    EXPECT_EQ(shape.range_start, 3u);
    EXPECT_EQ(shape.range_end, 12u);

    // Starts at 7 to show that a known key overwrites the old class: no bit of the 7 is left in
    // 0x10000200, which is the TOC class 0x200 plus the Blu-ray bit 0x10000000.
    uint32_t data_class = 7;
    EXPECT_OK(_sdkmgr_lookup_yelt_data_class_get("mervo_lookup_data_vid_toc_type", "mervo_lookup_data_value_vid_toc_bd",
                                                 &data_class));
    EXPECT_EQ(data_class, 0x10000200u);
    // With an unknown key the value alone still adds the Blu-ray bit.
    data_class = 0;
    EXPECT_OK(_sdkmgr_lookup_yelt_data_class_get("mervo_lookup_data_nothing", "mervo_lookup_data_value_vid_toc_bd",
                                                 &data_class));
    EXPECT_EQ(data_class, 0x10000000u);
    // When neither key nor value is known the call succeeds and leaves the class unchanged, so the
    // caller has to set it beforehand.
    data_class = 5;
    EXPECT_OK(_sdkmgr_lookup_yelt_data_class_get("mervo_lookup_data_nothing", "x", &data_class));
    EXPECT_EQ(data_class, 5u);
}

TEST_F(Translation, DataKeysAndValuesBecomeTheProtocolsOwn) {
    // The names do not follow from swapping a prefix: tag_id becomes media_id, id_type becomes
    // vid_xid_type, and some keep a vorn prefix. A new key therefore needs an entry of its own.
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"mervo_lookup_data_toc", "yelt_lookup_data_toc"},
        {"mervo_lookup_data_vid_vx_region", "yelt_lookup_data_vid_vx_region"},
        {"mervo_lookup_data_fpx_matchstate_ch_tui", "yelt_lookup_data_fpx_matchstate_afp_ch_tui"},
        {"mervo_lookup_data_tag_id", "yelt_lookup_data_media_id"},
        {"mervo_lookup_data_album", "yelt_data_album"},
        {"mervo_lookup_data_vid_toc_type", "vorn_yelt_lookup_data_vid_toc_type"},
        {"mervo_lookup_data_epg_sid", "vorn_lookup_data_epg_sid"},
        {"mervo_lookup_data_epg_ident", "yelt_lookup_data_none"},
        {"mervo_lookup_data_id_type", "yelt_lookup_data_vid_xid_type"},
    };
    for (const auto& [key, protocol] : keys) EXPECT_STREQ(protocol_key(key), protocol) << key;
    // Null marks a key that is not known; case counts here as well.
    EXPECT_EQ(protocol_key("mervo_lookup_data_TOC"), nullptr);

    EXPECT_STREQ(protocol_value("mervo_lookup_data_value_obj_album"), "yelt_data_value_object_type_album");
    // The disc type values are known but have no text in the protocol. They come back as a marker
    // that is_unused() recognises, so check for it before writing the value.
    EXPECT_TRUE(is_unused(protocol_value("mervo_lookup_data_value_vid_toc_dvd")));
    EXPECT_TRUE(is_unused(protocol_value("mervo_lookup_data_value_vid_toc_bd")));
    const char* plain = "150 300";
    // Compares pointers, not text: a value without translation is handed back as it came, so it
    // lives no longer than the caller's string.
    EXPECT_EQ(protocol_value(plain), plain);
    EXPECT_FALSE(is_unused(plain));
}

TEST_F(Translation, LocalesAreDescribedByLanguageAndRegion) {
    // Without a region the language picks a default: North America for eng, and Europe for srp
    // with an empty region.
    EXPECT_STREQ(locale_description("eng", nullptr), "North America/English");
    EXPECT_STREQ(locale_description("eng", "mervo_region_europe"), "Europe/English");
    EXPECT_STREQ(locale_description("qtd", "mervo_region_taiwan"), "Taiwan/Chinese/Han (Traditional)");
    EXPECT_STREQ(locale_description("srp", ""), "Europe/Serbian/Latin");
    // Null means that there is no description for the pair, even where the region is known;
    // callers must expect it.
    EXPECT_EQ(locale_description("ger", "mervo_region_europe"), nullptr);
    EXPECT_EQ(locale_description("xxx", ""), nullptr);
}

TEST_F(Translation, LanguagesBecomeServiceIds) {
    const char* id = nullptr;
    const char* number = "2";
    EXPECT_OK(_sdkmgr_lookup_yelt_language_map(number, &id));
    // Compares pointers: a number is taken as an id already and is returned without a copy.
    EXPECT_EQ(id, number);
    const char* listed = nullptr;
    // Asserted, because the comparison below needs the list's own answer to be there.
    ASSERT_OK(vorn_lists_language_get("ger", &listed));
    EXPECT_OK(_sdkmgr_lookup_yelt_language_map("ger", &id));
    EXPECT_EQ(id, listed);
    // "0" is a number but not an accepted id, and is refused with the same code as an unknown
    // language.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_language_map("0", &id), 0x90170003);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_language_map("zzq", &id), 0x90170003);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_language_map("", &id), 0x90800001);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_language_map("eng", nullptr), 0x90800001);
}

TEST_F(Translation, OptionsWriteTheirOptionElements) {
    // The request kind matters to the result_single option, which works the other way round for
    // the two kinds.
    constexpr uint32_t album = 0x03, album_id = 0x66;
    const auto option = [](const char* parameter, const char* value) {
        return std::string("<R><OPTION><PARAMETER>") + parameter + "</PARAMETER><VALUE>" + value +
               "</VALUE></OPTION></R>";
    };
    // For an album, result_single writes an element when true; for an album id it writes
    // RETURN_MULTIPLE when false, and the opposite value writes nothing. The limits are tested at
    // their edges: nolowpop takes 99 and refuses 100, queryresultlimit takes 100 and refuses 101.
    // A bare <R/> means that the option is known but adds nothing to this request, unlike
    // "unknown".
    const std::vector<std::tuple<uint32_t, const char*, const char*, std::string>> cases = {
        {album, "mervo_lookup_option_incl_all_tracks", "true", option("RETURN_ALL_TRACKS", "1")},
        {album, "mervo_lookup_option_incl_all_tracks", "false", "<R/>"},
        {album, "mervo_lookup_option_result_single", "true", option("MATCH_SELECT", "SINGLE_BEST")},
        {album, "mervo_lookup_option_result_single", "false", "<R/>"},
        {album_id, "mervo_lookup_option_result_single", "false", option("RETURN_MULTIPLE", "1")},
        {album_id, "mervo_lookup_option_result_single", "true", "<R/>"},
        {album, "mervo_lookup_option_result_preferxid", "amg", option("PREFER_XID", "amg")},
        {album, "mervo_lookup_option_test_mode", "2", option("SUBMIT_MODE", "2")},
        {album, "mervo_lookup_option_nolowpop", "99", option("IGNORE_LOW_POPULARITY", "99")},
        {album, "mervo_lookup_option_nolowpop", "100", "0x90800001"},
        {album, "mervo_lookup_option_aborttoomany", "0", "0x90800001"},
        {album, "mervo_lookup_option_queryresultlimit", "100", option("LIMIT", "100")},
        {album, "mervo_lookup_option_queryresultlimit", "101", "0x90800001"},
        {album, "mervo_lookup_option_preset", "p1", "<R><PRESET>p1</PRESET></R>"},
        {album, "mervo_lookup_option_output", "CMI", R"(<R OUTPUT="CMI"/>)"},
        {album, "mervo_lookup_option_stream", "yes", option("STREAM", "1")},
        {album, "mervo_lookup_option_XIDS", "true", "<R/>"},
        {album, "mervo_lookup_option_classifier", "1", "<R/>"},
        {album, "mervo_lookup_option_language", "eng", "<R/>"},
        {album, "mervo_lookup_option_stream", "", "0x90800001"},
        {album, "mervo_lookup_option_LANGUAGE", "eng", "unknown"},
        {album, "mervo_lookup_option_unheard_of", "1", "unknown"},
    };
    for (const auto& [kind, key, value, expected] : cases) {
        EXPECT_EQ(written(kind, key, value), expected) << key << "=" << value;
    }
}

TEST_F(Translation, OptionsSetTypeAndFollowUpBits) {
    // Dereferences without a check, so the keys used in this test must have a row.
    const auto row = [](const char* key) { return *option_row(key); };
    // True sets the option's bit 0x20000000 and false takes it away again, leaving the rest of the
    // code as it was.
    EXPECT_EQ(option_type_flags(0x03, row("mervo_lookup_option_anch"), "true"), 0x20000003u);
    EXPECT_EQ(option_type_flags(0x20000003, row("mervo_lookup_option_anch"), "false"), 0x03u);
    EXPECT_EQ(option_type_flags(0x03, row("mervo_lookup_option_additionalcredits"), "1"), 0x80000003u);
    // A preset is a name and not a switch, so even the text "false" sets its bit 0x8000000.
    EXPECT_EQ(option_type_flags(0x303, row("mervo_lookup_option_preset"), "false"), 0x8000303u);
    EXPECT_EQ(option_type_flags(0x03, row("mervo_lookup_option_aim"), "true"), 0x03u);

    EXPECT_EQ(option_followup_bits(0, row("mervo_lookup_option_Content"), "true"), 0x400000u);
    // Clears the option's own bit only: 0x600000 without 0x200000 leaves 0x400000, the bit that
    // the content option set above.
    EXPECT_EQ(option_followup_bits(0x600000, row("mervo_lookup_option_xids"), "false"), 0x400000u);
    EXPECT_EQ(option_followup_bits(0, row("mervo_lookup_option_class"), "true"), 0x4000000u);
    EXPECT_EQ(option_followup_bits(0, row("mervo_lookup_option_dsp"), "true"), 0u);
    // "on" counts as true, like "true", "1" and "yes" in the other checks.
    EXPECT_EQ(option_followup_bits(0, row("mervo_lookup_option_aim"), "on"), 0x8000000u);

    EXPECT_TRUE(extra_wanted(row("mervo_lookup_option_SONIC"), "true"));
    EXPECT_FALSE(extra_wanted(row("mervo_lookup_option_sonic"), "false"));
    // The xids option sets a follow-up bit but does not ask for an extra, so the two questions
    // have to be put separately.
    EXPECT_FALSE(extra_wanted(row("mervo_lookup_option_xids"), "true"));
}

TEST_F(Translation, LinkOptionsChainALinkOrAskTheAlbumIdRequestForLinks) {
    // The input of link_plan() followed by the plan it should give; a null return_link or url
    // means that this element is not to be written.
    struct Case {
        uint32_t kind;
        const char* key;
        const char* value;
        bool has_slot;
        bool chained;
        const char* return_link;
        const char* url;
    };
    // An album request chains a link when xids is true. An album id request asks for links within
    // itself instead, with "1" for both return_link and url. If a slot is already there, globalids
    // adds nothing, while aim still chains a link and sets return_link to "0". False never plans
    // anything here, and sonic is no link option.
    const std::vector<Case> cases = {
        {0x03, "mervo_lookup_option_xids", "true", false, true, nullptr, nullptr},
        {0x03, "mervo_lookup_option_aim", "false", false, false, nullptr, nullptr},
        {0x66, "mervo_lookup_option_content", "true", false, false, "1", "1"},
        {0x66, "mervo_lookup_option_globalids", "true", true, false, nullptr, nullptr},
        {0x66, "mervo_lookup_option_xids", "false", false, false, nullptr, nullptr},
        {0x66, "mervo_lookup_option_aim", "true", true, true, "0", nullptr},
        {0x66, "mervo_lookup_option_aim", "false", false, false, nullptr, nullptr},
        {0x03, "mervo_lookup_option_sonic", "true", false, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const LinkPlan plan = link_plan(c.kind, *option_row(c.key), c.value, c.has_slot);
        EXPECT_EQ(plan.chained_link, c.chained) << c.key << " " << c.kind;
        // EXPECT_STREQ treats two nulls as equal and null as different from an empty string, so
        // the null columns are really checked.
        EXPECT_STREQ(plan.return_link, c.return_link) << c.key << " " << c.kind;
        EXPECT_STREQ(plan.url, c.url) << c.key << " " << c.kind;
    }
}

}  // namespace
