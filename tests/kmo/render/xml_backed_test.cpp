// Rendering objects made from XML, the kind that applications hand in and that serialized texts become.
#include <string>

#include "kmo/render/table.h"
#include "mervo/manager.h"
#include "parsers.h"
#include "support/manager.h"

namespace {

using testing_kmo::read_json;
using testing_kmo::read_xml;

struct XmlBacked : support::Manager {
    // This body runs before the destructor of support::Manager, so the objects are released while
    // the base fixture still exists.
    ~XmlBacked() override {
        for (mervo_kmo_handle kmo : made) mervo_manager_kmo_release(kmo);
    }

    // The fixture keeps the handle and releases it at the end, so a test must not release it too.
    // A failure is recorded without stopping the test, because gtest's fatal assertions need a
    // function that returns void.
    mervo_kmo_handle from_xml(const std::string& document) {
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(mervo_manager_kmo_create_from_xml(document.c_str(), &kmo)) << document;
        made.push_back(kmo);
        return kmo;
    }

    // A failed rendering comes back as a text such as "failed 5", which the caller's checks then
    // reject and print. On success the text is copied before the library's own is freed.
    static std::string render(mervo_kmo_handle kmo, uint32_t flags) {
        const char* text = nullptr;
        const mervo_result result = mervo_manager_kmo_render(kmo, flags, &text);
        if (result != 0) return "failed " + std::to_string(result);
        std::string copy = text;
        EXPECT_OK(mervo_manager_string_free(text));
        return copy;
    }

    // Objects obtained in other ways, such as by deserializing, are pushed here as well to be
    // released with the rest.
    std::vector<mervo_kmo_handle> made;
};

// The texts hold what a writer can break: four-byte characters, an ampersand, quotes and a raw
// line feed. Two TRACK elements make JSON need an array.
constexpr const char* album_document =
    "<ALBUM LANG=\"eng\"><TUI TAG=\"ABCDEF\">12345</TUI><YEAR>1959</YEAR>"
    "<TITLE_OFFICIAL><DISPLAY>Kind of \xF0\x9F\x92\x99 &amp; \"Blue\"</DISPLAY></TITLE_OFFICIAL>"
    "<ARTIST><NAME_OFFICIAL><DISPLAY>Miles</DISPLAY></NAME_OFFICIAL></ARTIST>"
    "<TRACK><TRACK_NUM>1</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>So What</DISPLAY></TITLE_OFFICIAL></TRACK>"
    "<TRACK><TRACK_NUM>2</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>\xF0\x9F\x8E\xBA\nFreddie</DISPLAY></TITLE_OFFICIAL>"
    "</TRACK></ALBUM>";

TEST_F(XmlBacked, AnAlbumRendersItsValuesAndChildrenWhole) {
    const mervo_kmo_handle album = from_xml(album_document);
    const std::string xml = render(album, 1);
    const std::string read = read_xml(xml);
    EXPECT_NE(read.find("(DISPLAY:Kind of \xF0\x9F\x92\x99 & \"Blue\")"), std::string::npos) << xml;
    // The document has no ORD attribute; the rendering adds it to the track.
    EXPECT_NE(read.find("(TRACK ORD=2:"), std::string::npos) << xml;
    EXPECT_NE(read.find("(DISPLAY:\xF0\x9F\x8E\xBA\nFreddie)"), std::string::npos) << xml;

    // 0x10001 is the 0x1 of the XML rendering plus 0x10000 for JSON, so both forms are made from
    // the same selection.
    const std::string json = render(album, 0x10001);
    const auto parsed = read_json(json);
    ASSERT_FALSE(parsed.is_discarded()) << json;
    EXPECT_EQ(parsed["ALBUM"]["LANG"], "eng");
    EXPECT_EQ(parsed["ALBUM"]["YEAR"], "1959");
    EXPECT_EQ(parsed["ALBUM"]["TITLE_OFFICIAL"]["DISPLAY"], "Kind of \xF0\x9F\x92\x99 & \"Blue\"");
    EXPECT_EQ(parsed["ALBUM"]["ARTIST"]["NAME_OFFICIAL"]["DISPLAY"], "Miles");
    // This must stop the test on failure, since index 1 below is the second track and would lie
    // outside a shorter array.
    ASSERT_EQ(parsed["ALBUM"]["TRACK"].size(), 2u) << json;
    EXPECT_EQ(parsed["ALBUM"]["TRACK"][1]["TITLE_OFFICIAL"]["DISPLAY"], "\xF0\x9F\x8E\xBA\nFreddie");
}

// A reference to a surrogate reads as one; the renderings write a replacement for each of its bytes instead.
TEST_F(XmlBacked, ASurrogateFromAReferenceRendersAsReplacements) {
    // 55296 is 0xD800, a surrogate that takes the three bytes ED A0 80, hence three replacements
    // after the "a". U+FFFE is one character that XML refuses and gives a single one after the
    // "b".
    const mervo_kmo_handle album =
        from_xml("<ALBUM><TITLE_OFFICIAL><DISPLAY>a&#55296;b&#xFFFE;</DISPLAY></TITLE_OFFICIAL></ALBUM>");
    // The literal is split before the "b" because b is a hexadecimal digit: written together, the
    // escape would go on and read BDb as one number.
    const std::string replaced =
        "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
        "b\xEF\xBF\xBD";
    const std::string xml = render(album, 1);
    EXPECT_NE(read_xml(xml).find("(DISPLAY:" + replaced + ")"), std::string::npos) << xml;
    const auto parsed = read_json(render(album, 0x10001));
    ASSERT_FALSE(parsed.is_discarded());
    EXPECT_EQ(parsed["ALBUM"]["TITLE_OFFICIAL"]["DISPLAY"], replaced);
}

TEST_F(XmlBacked, TheSerializedFormRendersAsKmoAndEnds) {
    // A track number of "*" matches every ordinal of the matched tracks' path.
    const mervo_kmo_handle album = from_xml(
        "<ALBUM><TUI TAG=\"ABCDEF\">1</TUI><TRACK_MATCHED>1</TRACK_MATCHED>"
        "<TRACK><TRACK_NUM>*</TRACK_NUM><TUI TAG=\"ABCDEF\">2</TUI></TRACK></ALBUM>");
    // 0x10010 is JSON with bit 0x10, which puts the serialized text under KMO. A writer that asked
    // for matched tracks until none was found would never return here, so coming back at all is
    // part of the test.
    const auto parsed = read_json(render(album, 0x10010));
    ASSERT_TRUE(parsed["ALBUM"].contains("KMO"));
    mervo_kmo_handle back = nullptr;
    ASSERT_OK(mervo_manager_kmo_deserialize(parsed["ALBUM"]["KMO"].get<std::string>().c_str(), &back));
    made.push_back(back);
    // The identifier has a TAG attribute, so in JSON its text sits under VALUE beside the tag
    // instead of being the value of TUI itself.
    EXPECT_EQ(read_json(render(back, 0x10080))["ALBUM"]["TUI"]["VALUE"], "1");
}

// Every context of the render table, as an object made from XML that holds an identifier.
TEST_F(XmlBacked, EveryContextRendersWhateverItsKeyMapAnswers) {
    for (const sdkmgr_kmo_render_entry& entry : sdkmgr::render::table()) {
        const std::string context = entry.context;
        // The root is named after the context while the rendering must open with the entry's
        // element, so the check cannot pass by echoing the input's root.
        const mervo_kmo_handle kmo = from_xml(support::joined(
            "<", context, "><TUI TAG=\"ABCDEF\">12345</TUI><FULL_RESULT>1</FULL_RESULT></", context, ">"));
        // Again none of the sets holds 0x10000, so each is rendered once as XML and once more as
        // JSON with that bit added.
        for (const uint32_t flags : {1u, 0x1u | 0x80u, 0xEFFFFu}) {
            const std::string xml = render(kmo, flags);
            EXPECT_EQ(read_xml(xml).rfind(std::string("(") + entry.element, 0), 0u) << context << " " << flags << "\n"
                                                                                    << xml;
            const std::string json = render(kmo, flags | 0x10000);
            EXPECT_FALSE(read_json(json).is_discarded()) << context << "\n" << json;
        }
    }
}

}  // namespace
