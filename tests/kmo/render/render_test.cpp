// Rendering data objects to XML and JSON, read back by independent parsers.
#include "kmo/render/render.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kmo/core/kmo.h"
#include "kmo/render/json.h"
#include "kmo/render/json_text.h"
#include "kmo/render/kinds.h"
#include "kmo/render/table.h"
#include "mervo/manager.h"
#include "objects.h"
#include "parsers.h"
#include "support/manager.h"

namespace {

using testing_kmo::node;
using testing_kmo::read_json;
using testing_kmo::read_xml;
using testing_kmo::wrap;
namespace flag = sdkmgr::render::flag;

constexpr uint32_t compact = flag::compact;

struct Rendering : support::Manager {
    ~Rendering() override {
        for (mervo_kmo_handle kmo : made) mervo_manager_kmo_release(kmo);
    }

    mervo_kmo_handle object(std::shared_ptr<testing_kmo::Node> of, uint32_t flags = 0) {
        made.push_back(wrap(std::move(of), flags));
        return made.back();
    }

    // Through the export; "failed 0x..." when it fails.
    static std::string render(mervo_kmo_handle kmo, uint32_t flags) {
        const char* text = nullptr;
        const mervo_result result = mervo_manager_kmo_render(kmo, flags, &text);
        if (result != 0) {
            char code[32];
            snprintf(code, sizeof code, "failed 0x%08X", result);
            return code;
        }
        std::string copy = text;
        EXPECT_OK(mervo_manager_string_free(text));
        return copy;
    }

    // Through the interface's render, which keeps every bit: one line of XML, read back by expat.
    static std::string read_compact(mervo_kmo_handle kmo, uint32_t flags) {
        const char* text = nullptr;
        const vorn_result result = _sdkmgr_kmo_render(kmo, flags | flag::compact, nullptr, &text);
        if (result != 0) return "failed";
        std::string copy = text;
        EXPECT_OK(_sdkmgr_kmo_render_free(text));
        EXPECT_EQ(copy.find(">\n"), std::string::npos) << copy;
        return read_xml(copy);
    }

    static std::string render_entry(const sdkmgr_kmo_render_entry& entry, mervo_kmo_handle kmo, uint32_t flags,
                                    bool json = false) {
        char* text = nullptr;
        const vorn_result result = json ? _sdkmgr_kmo_render_json_entry(&entry, kmo, flags, 1, &text)
                                        : _sdkmgr_kmo_render_xml_entry(&entry, kmo, flags, 1, &text);
        if (result != 0) {
            EXPECT_EQ(text, nullptr);
            char code[32];
            snprintf(code, sizeof code, "failed 0x%08X", result);
            return code;
        }
        return support::take_text(text);
    }

    // An album with two tracks, a title, an artist and an empty title that leaves nothing behind.
    static std::shared_ptr<testing_kmo::Node> album() {
        auto title = node("mervo_ctx_title");
        title->value("mervo_val_display", {"Blue \"Train\""});
        auto album = node("mervo_ctx_album");
        album->value("mervo_val_displaylang", {"eng"})
            .value("mervo_val_displayscript", {"Latn"})
            .value("mervo_val_year", {"1957"})
            .child("mervo_ctx_title!off", title)
            .child("mervo_ctx_title!orv", node("mervo_ctx_title"));
        for (const char* number : {"1", "2"}) {
            auto track = node("mervo_ctx_track");
            track->value("mervo_val_tracknumber", {number});
            album->child("mervo_ctx_track!", track);
        }
        return album;
    }

    std::vector<mervo_kmo_handle> made;
};

TEST_F(Rendering, AnAlbumRendersItsStandardFieldsAsIndentedXml) {
    EXPECT_EQ(render(object(album()), 1),
              "<ALBUM LANG=\"eng\" SCRIPT=\"Latn\">\n"
              "  <TITLE_OFFICIAL>\n"
              "    <DISPLAY>Blue &quot;Train&quot;</DISPLAY>\n"
              "  </TITLE_OFFICIAL>\n"
              "  <YEAR>1957</YEAR>\n"
              "  <TRACK ORD=\"1\">\n"
              "    <TRACK_NUM>1</TRACK_NUM>\n"
              "  </TRACK>\n"
              "  <TRACK ORD=\"2\">\n"
              "    <TRACK_NUM>2</TRACK_NUM>\n"
              "  </TRACK>\n"
              "</ALBUM>\n");
}

TEST_F(Rendering, SerializationFlagsAndTheTopBitMakeOneLine) {
    const mervo_kmo_handle kmo = object(album());
    for (const uint32_t flags : {1u | compact, 1u | flag::serialization}) {
        char* text = nullptr;
        ASSERT_OK(_sdkmgr_kmo_render_xml("mervo_ctx_album", kmo, flags, 1, &text));
        const std::string rendered = support::take_text(text);
        EXPECT_EQ(rendered.find('\n'), std::string::npos) << rendered;
        EXPECT_EQ(rendered.find("  "), std::string::npos) << rendered;
    }
    EXPECT_EQ(read_compact(kmo, 1),
              "(ALBUM LANG=eng SCRIPT=Latn:(TITLE_OFFICIAL:(DISPLAY:Blue \"Train\"))(YEAR:1957)"
              "(TRACK ORD=1:(TRACK_NUM:1))(TRACK ORD=2:(TRACK_NUM:2)))");
}

TEST_F(Rendering, AnAlbumRendersToJsonWithTabsAndCommas) {
    EXPECT_EQ(render(object(album()), 1 | flag::json),
              "{\n"
              "\t\"ALBUM\": {\n"
              "\t\t\"LANG\" : \"eng\",\n"
              "\t\t\"SCRIPT\" : \"Latn\",\n"
              "\t\t\"TITLE_OFFICIAL\": {\n"
              "\t\t\t\"DISPLAY\": \"Blue \\\"Train\\\"\"\n"
              "\t\t},\n"
              "\t\t\"TITLE_REGIONAL\": [\n"
              "\t\t\t{\n"
              "\t\t\t}\n"
              "\t\t],\n"
              "\t\t\"YEAR\": \"1957\",\n"
              "\t\t\"TRACK\": [\n"
              "\t\t\t{\n"
              "\t\t\t\t\"TRACK_NUM\": \"1\"\n"
              "\t\t\t},\n"
              "\t\t\t{\n"
              "\t\t\t\t\"TRACK_NUM\": \"2\"\n"
              "\t\t\t}\n"
              "\t\t]\n"
              "\t}\n"
              "}\n");
}

// A value as both writers give it back.
struct Passage {
    const char* value;
    const char* json;  // as written in JSON, between the quotes
};

TEST_F(Rendering, QuotesLineBreaksControlBytesAndEmojiComeThroughWhole) {
    const Passage passages[] = {
        {"say \"hi\" / \\ ok", "say \\\"hi\\\" \\/ \\\\ ok"},
        {"two\nlines\r\nand\ttab", "two\\nlines\\r\\nand\\ttab"},
        {"\xF0\x9F\x8E\xB7 first", "\xF0\x9F\x8E\xB7 first"},
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"bell\x01"
         "end\x1F",
         "bell\\u0001end\\u001F"},
    };
    for (const Passage& passage : passages) {
        auto title = node("mervo_ctx_title");
        title->value("mervo_val_display", {passage.value});
        const mervo_kmo_handle kmo = object(title);

        const std::string json = render(kmo, 1 | flag::json);
        EXPECT_NE(json.find(std::string("\"DISPLAY\": \"") + passage.json + "\""), std::string::npos) << json;
        const auto parsed = read_json(json);
        ASSERT_FALSE(parsed.is_discarded()) << json;
        EXPECT_EQ(parsed["TITLE"]["DISPLAY"], passage.value);

        // XML has no way to write most control bytes: each comes back as U+FFFD.
        std::string expected = passage.value;
        for (const char control : {'\x01', '\x1F'}) {
            for (size_t at; (at = expected.find(control)) != std::string::npos;)
                expected.replace(at, 1, "\xEF\xBF\xBD");
        }
        EXPECT_EQ(read_compact(kmo, 1), "(TITLE:(DISPLAY:" + expected + "))");
    }
}

// Each ill-formed part becomes one U+FFFD, and the text goes on behind it.
TEST_F(Rendering, AJsonStringReplacesEachSequenceThatIsNoCharacter) {
    const Passage cases[] = {
        {"ab\xC0\x80"
         "cd",
         "ab\xEF\xBF\xBD\xEF\xBF\xBD"
         "cd"},  // overlong
        {"ab\xED\xA0\x80"
         "cd",
         "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "cd"},  // surrogate
        {"ab\xF4\x90\x80\x80"
         "cd",
         "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "cd"},                                                    // beyond U+10FFFF
        {"ab\xF0\x9F\x98", "ab\xEF\xBF\xBD"},                      // cut short at the end
        {"ab\xF0\x9F\x98/", "ab\xEF\xBF\xBD\\/"},                  // and before a byte that is marked
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // characters that XML refuses
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"\x80"
         "ab",
         "\xEF\xBF\xBD"
         "ab"},
        {"", ""},
    };
    for (const Passage& passage : cases) {
        vorn_string_buffer buffer{};
        EXPECT_OK(_sdkmgr_kmo_render_json_string(&buffer, passage.value));
        EXPECT_EQ(std::string(buffer.text ? buffer.text : ""), std::string("\"") + passage.json + "\"");
        vorn_strbuf_free(&buffer);
    }
}

TEST_F(Rendering, ARepeatedValueStopsAtItsFirstAbsentOrdinal) {
    auto album = node("mervo_ctx_album");
    album->value("mervo_val_track_matched", {"3"});
    const std::string json = render(object(album), 1 | flag::json);
    EXPECT_EQ(read_json(json)["ALBUM"]["TRACK_MATCHED"], nlohmann::json::parse(R"([{"VALUE": "3"}])")) << json;
}

TEST_F(Rendering, AValueOrChildThatCannotBeReadEndsOnlyItsRowTheLastOneToo) {
    auto album = node("mervo_ctx_album");
    album->value("mervo_val_year", {"1957"});
    album->failing["mervo_val_displaylang"] = 0x9080000B;
    album->failing["mervo_ctx_track!"] = 0x908002D4;
    album->failing["mervo_ctx_audio_work!"] = 0x9080000B;  // the template's last row
    const mervo_kmo_handle kmo = object(album);
    const uint32_t flags = 1 | flag::classical;
    EXPECT_EQ(read_compact(kmo, flags), "(ALBUM:(YEAR:1957))");
    EXPECT_EQ(read_json(render(kmo, flags | flag::json))["ALBUM"], nlohmann::json::parse(R"({"YEAR": "1957"})"));
}

TEST_F(Rendering, AValueWhoseListOrLocaleIsMissingIsLeftOutWithAWarning) {
    auto album = node("mervo_ctx_album");
    album->value("mervo_val_year", {"1957"});
    album->failing["mervo_val_list_l1genre"] = 0x108002D3;
    album->failing["mervo_val_albumlabel"] = 0x908002D1;
    const mervo_kmo_handle kmo = object(album);
    support::CallbackLines lines(0x80, 2);
    EXPECT_EQ(read_compact(kmo, 1), "(ALBUM:(YEAR:1957))");
    const auto texts = lines.texts();
    for (const char* key : {"mervo_val_list_l1genre", "mervo_val_albumlabel"}) {
        const std::string warning = std::string("Due to missing locale, rendering failed to include: ") + key;
        EXPECT_NE(std::find(texts.begin(), texts.end(), warning), texts.end()) << testing::PrintToString(texts);
    }
}

TEST_F(Rendering, MemoryRunningOutInAnyRowFailsTheWholeRendering) {
    auto album = Rendering::album();
    album->children["mervo_ctx_track!"][1]->failing["mervo_val_tracknumber"] = 0x90110002;
    const mervo_kmo_handle kmo = object(album);
    const sdkmgr_kmo_render_entry& entry = *sdkmgr::render::find_entry("mervo_ctx_album");
    EXPECT_EQ(render_entry(entry, kmo, 1), "failed 0x90110002");
    EXPECT_EQ(render_entry(entry, kmo, 1, true), "failed 0x90110002");
}

TEST_F(Rendering, ARenderingIsWholeOrNoneWhereverMemoryRunsOut) {
    const mervo_kmo_handle kmo = object(album());
    const sdkmgr_kmo_render_entry& entry = *sdkmgr::render::find_entry("mervo_ctx_album");
    for (const bool json : {false, true}) {
        const std::string whole = render_entry(entry, kmo, 1, json);
        support::refuse_each_allocation([&](const auto&) {
            const std::string text = render_entry(entry, kmo, 1, json);
            if (text.rfind("failed", 0) == 0) {
                EXPECT_EQ(text.substr(text.size() - 4), "0002") << text;
            } else {
                EXPECT_EQ(text, whole);
            }
        });
    }
}

TEST_F(Rendering, AContextWithoutEntryRendersWhatItsProviderEnumerates) {
    auto own = node("app_ctx_Playlist");
    own->enumerates = true;
    own->enumerated = {
        {"NAME", "Road \"trip\""}, {"", "dropped"}, {"a b", "1"}, {"<<x>>", "2"}, {"7", "3"}, {"COUNT", "12"}};
    const mervo_kmo_handle kmo = object(own);
    // A key that is no XML name is left out of the XML alone.
    EXPECT_EQ(read_compact(kmo, 0), "(app_ctx_Playlist:(NAME:Road \"trip\")(COUNT:12))");
    EXPECT_EQ(read_json(render(kmo, flag::json))["app_ctx_Playlist"],
              nlohmann::json::parse(R"({"NAME": "Road \"trip\"", "a b": "1", "<<x>>": "2", "7": "3", "COUNT": "12"})"));
    EXPECT_EQ(read_compact(kmo, flag::no_enumerated), "(app_ctx_Playlist:)");

    EXPECT_EQ(render(object(node("app_ctx_Playlist")), 1), "failed 0x9080000B");
}

TEST_F(Rendering, MatchResponsesWriteEachChildByTheTemplateOfItsContext) {
    auto response = node("mervo_ctx_response_match");
    auto album = node("mervo_ctx_album");
    album->value("mervo_val_year", {"1959"});
    auto contributor = node("mervo_ctx_contributor");
    contributor->value("mervo_val_birth_place", {"Hamlet"});
    auto other = node("mervo_ctx_lyric");
    other->value("mervo_val_lyricist", {"nobody"});
    response->child("mervo_ctx_response_match!", album)
        .child("mervo_ctx_response_match!", other)
        .child("mervo_ctx_response_match!", contributor);
    const mervo_kmo_handle kmo = object(response);
    EXPECT_EQ(read_compact(kmo, 1),
              "(MATCH_RESPONSE:(ALBUM ORD=1:(YEAR:1959))(CONTRIBUTOR ORD=3:(BIRTH_PLACE:Hamlet)))");
    const std::string json = render(kmo, 1 | flag::json);
    EXPECT_EQ(read_json(json), nlohmann::json::parse(R"({"MATCH_RESPONSE": {
        "ALBUM": {"YEAR": "1959"}, "CONTRIBUTOR": {"BIRTH_PLACE": "Hamlet"}}})"))
        << json;
}

TEST_F(Rendering, AnEmptyChildLeavesAGapInTheOrdinals) {
    auto album = node("mervo_ctx_album");
    for (const char* number : {"1", "", "3"}) {
        auto track = node("mervo_ctx_track");
        if (*number) track->value("mervo_val_tracknumber", {number});
        album->child("mervo_ctx_track!", track);
    }
    EXPECT_EQ(read_compact(object(album), 1), "(ALBUM:(TRACK ORD=1:(TRACK_NUM:1))(TRACK ORD=3:(TRACK_NUM:3)))");
}

TEST_F(Rendering, AChildThatIsADataObjectAlreadyIsRenderedAndGivenBack) {
    auto artist = node("mervo_ctx_artist");
    artist->value("_sdkmgr_val_name_id", {"7"});
    const mervo_kmo_handle existing = wrap(artist);
    auto album = node("mervo_ctx_album");
    album->handed["mervo_ctx_artist!"] = existing;
    EXPECT_EQ(read_compact(object(album), flag::internal), "(ALBUM:(ARTIST NAME_ID=7:))");
    EXPECT_OK(mervo_manager_kmo_release(existing));
    EXPECT_RESULT(mervo_manager_kmo_release(existing), 0x90800320);
}

TEST_F(Rendering, TemplatesOfTheirOwnReachEveryKind) {
    namespace kind = sdkmgr::render::kind;
    using sdkmgr::render::multiplicity::numbered;
    static constexpr sdkmgr_kmo_render_field per_child[] = {
        {"mervo_val_n", "N", kind::value, 0, 1, nullptr, 0},
        {nullptr, "FIRST", kind::first_flag, 0, 1, nullptr, 0},
    };
    static constexpr sdkmgr_kmo_render_field attributes[] = {
        {"fixed", "LIT", kind::literal, 0, 1, nullptr, 0},
        {"mervo_val_flag", "ON", kind::boolean, 0, 1, nullptr, 0},
        {"mervo_val_flag", "OFF", kind::negated, 0, 1, nullptr, 0},
        {"mervo_val_n", "SKIPPED", kind::attribute, 0x40, 1, nullptr, 0},
    };
    static constexpr sdkmgr_kmo_render_field rows[] = {
        {"mervo_val_flag", "FLAG", kind::boolean_value, 1, 1, attributes, 4},
        {"mervo_val_n", "NEVER", kind::value, 1 | flag::never, 1, nullptr, 0},
        {"mervo_ctx_x!", "EACH", kind::group_per_child, 1, numbered, per_child, 2},
        {"mervo_val_n", "PER", kind::group_per_value, 1, 1, per_child, 2},
        {nullptr, "EMPTY", kind::group, 1, 1, attributes + 3, 1},
        {"mervo_val_n", "IGNORED", 99, 1, 1, nullptr, 0},
    };
    static constexpr sdkmgr_kmo_render_entry entry{"mervo_ctx_own", "OWN", rows, 6};

    auto own = node("mervo_ctx_own");
    own->value("mervo_val_flag", {"yes"}).value("mervo_val_n", {"1", "2"});
    own->child("mervo_ctx_x!", node("mervo_ctx_x")).child("mervo_ctx_x!", node("mervo_ctx_x"));
    EXPECT_EQ(read_xml(render_entry(entry, object(own), 1 | compact)),
              "(OWN:(FLAG LIT=fixed ON=Y OFF=N:Y)(EACH FIRST=Y ORD=1:(N:1))(EACH FIRST=N ORD=2:(N:2))"
              "(PER FIRST=Y:(N:1)))");
}

// A template's name that a parser would not read as a name would break the document: the XML rendering refuses it.
TEST_F(Rendering, AnOwnTemplateNeedsXmlNamesForItsXml) {
    namespace kind = sdkmgr::render::kind;
    auto own = node("mervo_ctx_own");
    own->value("mervo_val_n", {"1"});
    const mervo_kmo_handle kmo = object(own);
    for (const char* name : {"a b", "<x>", "1st", "-x", "\xC3\xA9", "x\""}) {
        const sdkmgr_kmo_render_field attribute[] = {{"fixed", name, kind::literal, 0, 1, nullptr, 0}};
        const sdkmgr_kmo_render_field as_element[] = {{"mervo_val_n", name, kind::value, 0, 1, nullptr, 0}};
        const sdkmgr_kmo_render_field as_attribute[] = {{"mervo_val_n", "N", kind::value, 0, 1, attribute, 1}};
        for (const sdkmgr_kmo_render_entry& entry : {sdkmgr_kmo_render_entry{"mervo_ctx_own", "OWN", as_element, 1},
                                                     sdkmgr_kmo_render_entry{"mervo_ctx_own", "OWN", as_attribute, 1},
                                                     sdkmgr_kmo_render_entry{"mervo_ctx_own", name, nullptr, 0}}) {
            EXPECT_EQ(render_entry(entry, kmo, 1), "failed 0x90800209") << name;
            EXPECT_FALSE(read_json(render_entry(entry, kmo, 1, true)).is_discarded()) << name;
        }
    }
    const sdkmgr_kmo_render_field named[] = {{"mervo_val_n", "x-1.b_", kind::value, 0, 1, nullptr, 0}};
    EXPECT_EQ(read_xml(render_entry({"mervo_ctx_own", "_OWN", named, 1}, kmo, 1 | compact)), "(_OWN:(x-1.b_:1))");
}

TEST_F(Rendering, JsonIndentsTwentyTabsAtMost) {
    std::vector<sdkmgr_kmo_render_field> nested(30);
    nested[29] = {"mervo_val_n", "N", sdkmgr::render::kind::value, 0, 1, nullptr, 0};
    for (int i = 28; i >= 0; --i) nested[i] = {nullptr, "G", sdkmgr::render::kind::group, 0, 1, &nested[i + 1], 1};
    const sdkmgr_kmo_render_entry entry{"mervo_ctx_own", "OWN", nested.data(), 1};
    auto own = node("mervo_ctx_own");
    own->value("mervo_val_n", {"deep"});
    const std::string json = render_entry(entry, object(own), 1, true);
    EXPECT_NE(json.find(std::string(20, '\t') + "\"N\": \"deep\""), std::string::npos) << json;
    EXPECT_EQ(json.find(std::string(21, '\t')), std::string::npos);
    EXPECT_FALSE(read_json(json).is_discarded());
}

}  // namespace
