// Folding follow-up answers into primary responses.
#include "lookup/merge/merge.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "lookup/merge/rule_tables.h"
#include "support/fixture.h"

namespace {

using namespace vorn::lookup::merge;
using Node = vorn::Ref<vorn_hdo_node>;

// Merges small XML trees and compares the rendered result with the expected text. Merges turns XML
// into nodes and back and can run a rule table over a fresh pair of trees, while the other tests
// call the ready-made merges for links, extras and works. Merging changes the target tree in
// place, so a test renders the target after the call. Listening redirects the log for the one test
// that expects warnings and works together with listen() through the global heard.
struct Merges : support::Fixture {
    Merges() : Fixture({vorn::steps::hdo}) {}

    static Node tree(const std::string& xml) {
        Node node;
        // The parser returns the name of the root element as a separate allocation, which has to
        // be freed here. The name is not kept, which is why text() needs one.
        char* root = nullptr;
        EXPECT_OK(vorn_hdo_from_xml(xml.c_str(), node.out(), &root));
        vorn_hdo_free(root);
        return node;
    }

    // Renders a node under a root name of the caller's choice. With the default, an ALBUM or
    // RESPONSE tree comes out as <R>, so expected texts start with <R> whatever was parsed.
    static std::string text(vorn_hdo_node* node, const char* root = "R") {
        char* xml = nullptr;
        EXPECT_OK(vorn_hdo_render_xml(node, root, 0, 0, &xml));
        // Copied before the buffer is freed; a null buffer becomes an empty string.
        std::string copy = xml ? xml : "";
        vorn_hdo_free(xml);
        return copy;
    }

    static std::string merged(const std::string& source, const std::string& target, Rules rules) {
        // Both trees are parsed anew on every call, so two rule tables can be run on equal input
        // without one seeing the other's changes.
        Node from = tree(source), into = tree(target);
        EXPECT_OK(
            _sdkmgr_lookup_yelt_merge_apply(from.get(), into.get(), rules.data(), static_cast<uint32_t>(rules.size())));
        return text(into.get());
    }
};

// Warnings of the manager's package, as the log would get them.
std::vector<std::string>* heard = nullptr;

// The log callback gets no user data in its arguments, so the lines go to the list that heard
// points to.
void listen(uint32_t, const char*, uint32_t level, uint32_t, const char* format, ...) {
    // Drops everything but level 2, and does nothing while no Listening object is alive.
    if (!heard || !format || level != 2) return;
    va_list arguments;
    va_start(arguments, format);
    char line[256];
    // vsnprintf cuts a longer line to 255 characters and always ends it with a null.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    heard->push_back(line);
}

// Swaps the log callback for the length of a scope. Two at once would share the single heard
// pointer, so keep one at a time.
struct Listening {
    std::vector<std::string> lines;
    // The old callback and the old enable entry are saved by the member initialisers, which run
    // before the constructor body overwrites them.
    vorn_log_callback slot = vorn_log_callback_slot;
    uint32_t enabled = vorn_log_enable_table[0x80];
    Listening() {
        heard = &lines;
        vorn_log_callback_slot = listen;
        // Opens entry 0x80 for level 2, the level that listen() keeps; without it the warnings
        // might never reach the callback.
        vorn_log_enable_table[0x80] = 2;
    }
    ~Listening() {
        heard = nullptr;
        vorn_log_callback_slot = slot;
        vorn_log_enable_table[0x80] = enabled;
    }
};

TEST_F(Merges, AnAlbumLinkAddsItsPartsAndFindsTracksByOrdinal) {
    Node album = tree(
        "<ALBUM><TITLE><DISPLAY>A</DISPLAY></TITLE><ARTIST><NAME><DISPLAY>N</DISPLAY></NAME></ARTIST>"
        "<TRACK><ORD>1</ORD></TRACK><TRACK><ORD>2</ORD><CREDIT><ROLE ID=\"5\"/></CREDIT>"
        "<CREDIT><ROLE ID=\"7\"/></CREDIT></TRACK></ALBUM>");
    // Track 2 exists in the album and track 3 does not. Within track 2, role 7 is already credited
    // and role 9 is new, so the link covers both found and added parts on two levels.
    Node link = tree(
        "<RESPONSE CODE=\"10000\"><XID DATASOURCE=\"s\"><IDSTR>x</IDSTR></XID>"
        "<CONTENT DATATYPE=\"image-artist\"><URL>i</URL></CONTENT><CONTENT DATATYPE=\"cover\"><URL>c</URL></CONTENT>"
        "<TRACK><ORD>2</ORD><XID><IDSTR>t2</IDSTR></XID><CREDIT><ROLE ID=\"7\"/><XID><IDSTR>c7</IDSTR></XID></CREDIT>"
        "<CREDIT><ROLE ID=\"9\"/></CREDIT></TRACK><TRACK><ORD>3</ORD></TRACK></RESPONSE>");
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_album_link(album.get(), link.get()));

    // Track 2 gains the XID t2 and the credit with role 9, while the present credit with role 7
    // stays as it was and does not take c7. Track 3 is added after the others. The image-artist
    // content also lands in ARTIST, once as XID and once as CONTENT; the cover stays with the
    // album.
    EXPECT_EQ(
        text(album.get()),
        "<R><TITLE><DISPLAY>A</DISPLAY></TITLE>"
        "<ARTIST><NAME><DISPLAY>N</DISPLAY></NAME>"
        "<XID DATATYPE=\"image-artist\"><URL>i</URL></XID><CONTENT DATATYPE=\"image-artist\"><URL>i</URL></CONTENT>"
        "</ARTIST>"
        "<TRACK><ORD>1</ORD></TRACK>"
        "<TRACK><ORD>2</ORD><CREDIT><ROLE ID=\"5\"/></CREDIT>"
        "<CREDIT><ROLE ID=\"7\"/></CREDIT><CREDIT><ROLE ID=\"9\"/></CREDIT>"
        "<XID><IDSTR>t2</IDSTR></XID></TRACK>"
        "<TRACK><ORD>3</ORD></TRACK>"
        "<XID DATASOURCE=\"s\"><IDSTR>x</IDSTR></XID>"
        "<CONTENT DATATYPE=\"image-artist\"><URL>i</URL></CONTENT><CONTENT DATATYPE=\"cover\"><URL>c</URL></CONTENT>"
        "</R>");
}

TEST_F(Merges, TheIndexOfCandidatesFindsWhatTheTargetPathFinds) {
    // Keys repeat in source and target, differ in case, go missing, and join the target as the merge goes.
    const std::string target =
        "<R><ITEM><K>a</K><V>1</V></ITEM><ITEM><K>B</K><V>2</V></ITEM><ITEM><K>b</K><V>3</V></ITEM>"
        "<ITEM><V>4</V></ITEM><ITEM><K>c</K><K>d</K><V>5</V></ITEM></R>";
    const std::string source =
        "<R><ITEM><K>b</K><W>x</W></ITEM><ITEM><K>d</K><W>y</W></ITEM><ITEM><K>e</K><W>z</W></ITEM>"
        "<ITEM><K>E</K><W>w</W></ITEM><ITEM><W>v</W></ITEM><ITEM><K>A</K><W>u</W></ITEM><ITEM><K>*</K><W>s</W></ITEM></"
        "R>";
    static constexpr Rule parts[] = {value("W", "$W")};
    // Looks for the target item by a path in which %X is replaced with the source item's key.
    static constexpr Rule by_path[] = {node("ITEM", "ITEM", "$K", "ITEM[$K=%X]", parts)};
    // Same rule with the candidate path and key given as well, so that targets can be found
    // through an index. It has to choose the same items as the path does, including ones added
    // during the merge.
    static constexpr Rule by_index[] = {keyed("ITEM", "ITEM", "$K", "ITEM[$K=%X]", "ITEM", "$K", parts)};
    // Key b ignores case and stops at the first hit, so x goes to the item with B and not to the
    // later b. Key d is found as the second K of an item. Key e finds nothing and adds an item,
    // which E then finds, leaving z and w together. The "*" settles on the first item.
    const std::string expected = merged(source, target, by_path);
    EXPECT_EQ(merged(source, target, by_index), expected);
    // A key "*" takes any candidate; an item without key is skipped.
    EXPECT_EQ(expected,
              "<R><ITEM><K>a</K><V>1</V><W>u</W><W>s</W></ITEM><ITEM><K>B</K><V>2</V><W>x</W></ITEM>"
              "<ITEM><K>b</K><V>3</V></ITEM><ITEM><V>4</V></ITEM><ITEM><K>c</K><K>d</K><V>5</V><W>y</W></ITEM>"
              "<ITEM><K>e</K><W>z</W><W>w</W></ITEM></R>");
}

TEST_F(Merges, ARuleWithoutSubRulesReplacesWhatItFinds) {
    static constexpr Rule replace[] = {node("PART", "PART", "@ID", "PART[@ID=%X]")};
    static constexpr Rule replace_keyed[] = {keyed("PART", "PART", "@ID", "PART[@ID=%X]", "PART", "@ID")};
    const std::string target = "<R><PART ID=\"1\"><OLD>o</OLD></PART><PART ID=\"2\"><OLD>p</OLD></PART></R>";
    // Both source parts have ID 2. The first replaces the target's part, the second replaces that
    // replacement, so n is gone and m remains; the part with ID 1 is not touched.
    const std::string source = "<R><PART ID=\"2\"><NEW>n</NEW></PART><PART ID=\"2\"><NEW>m</NEW></PART></R>";
    const std::string expected = "<R><PART ID=\"1\"><OLD>o</OLD></PART><PART ID=\"2\"><NEW>m</NEW></PART></R>";
    EXPECT_EQ(merged(source, target, replace), expected);
    EXPECT_EQ(merged(source, target, replace_keyed), expected);
}

TEST_F(Merges, AnAlbumExtraKeepsTheBlankOfTranscriptionValues) {
    Node album = tree("<ALBUM><ARTIST><NAME><DISPLAY>N</DISPLAY></NAME></ARTIST></ALBUM>");
    Node extra = tree(
        "<RESPONSE CODE=\"10000\"><ALBUM><ARTIST><NAME><TRANSCRIPTION>t</TRANSCRIPTION></NAME></ARTIST>"
        "<DESCRIPTOR ID=\"1\"/></ALBUM></RESPONSE>");
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_album_extra(album.get(), extra.get()));
    Node name;
    ASSERT_OK(vorn_hdo_vxpath_get_node(album.get(), "ARTIST/NAME", nullptr, 0, name.out()));
    uint32_t count = 0;
    // The blank at the end of "TRANSCRIPTION " belongs to the value's name. Code that looks the
    // value up without it finds nothing, as the second count shows, so trimming the name in the
    // rule table would change the result.
    EXPECT_OK(vorn_hdo_value_count(name.get(), "TRANSCRIPTION ", &count));
    EXPECT_EQ(count, 1u);
    EXPECT_OK(vorn_hdo_value_count(name.get(), "TRANSCRIPTION", &count));
    EXPECT_EQ(count, 0u);
    EXPECT_NE(text(album.get()).find("<DESCRIPTOR ID=\"1\"/>"), std::string::npos);
}

TEST_F(Merges, ALinkByTuiGoesToTheAlbumOfThatTuiAndAnUnfitAnswerToNone) {
    const std::string primary =
        "<RESPONSE><ALBUM><TUI><ID>1</ID></TUI></ALBUM><ALBUM><TUI><ID>2</ID></TUI></ALBUM></RESPONSE>";
    Node response = tree(primary);
    // The TUI 2 selects the second album, so the XID must appear there and the first album must
    // stay unchanged.
    Node link =
        tree("<RESPONSE CODE=\"10002\"><ALBUM><TUI><ID>2</ID></TUI><XID><IDSTR>x</IDSTR></XID></ALBUM></RESPONSE>");
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_link_single(response.get(), link.get()));
    EXPECT_EQ(
        text(response.get()),
        "<R><ALBUM><TUI><ID>1</ID></TUI></ALBUM><ALBUM><TUI><ID>2</ID></TUI><XID><IDSTR>x</IDSTR></XID></ALBUM></R>");

    Node untouched = tree(primary);
    Node refused = tree("<RESPONSE CODE=\"50002\"><XID><IDSTR>x</IDSTR></XID></RESPONSE>");
    // An answer with code 50002 is no error for the merge: it returns success and leaves the tree
    // alone. A caller cannot tell from the result that nothing was merged.
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_link_single(untouched.get(), refused.get()));
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_object_link(0x0A, untouched.get(), refused.get()));
    // Rendered with RESPONSE as root, so the text can be compared directly with the XML it was
    // parsed from.
    EXPECT_EQ(text(untouched.get(), "RESPONSE"), primary);
}

TEST_F(Merges, AKindWithoutRulesIsWarnedOfAndRefused) {
    // Must exist before the calls below, as it catches their warnings.
    Listening log;
    Node response = tree("<RESPONSE><X/></RESPONSE>");
    Node answer = tree("<RESPONSE CODE=\"10000\"><X/></RESPONSE>");
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_object_link(0x42, response.get(), answer.get()), 0x9080000B);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_object_extra(0x11, response.get(), answer.get()), 0x9080000B);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_element_extra(0x0C, response.get(), answer.get()), 0x9080000B);
    // A null source is refused with the argument code and without a warning; ElementsAre below
    // would fail on a fourth line.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_apply(nullptr, response.get(), nullptr, 0), 0x90800001);
    EXPECT_THAT(log.lines, testing::ElementsAre("Don't know how to merge link with this type (0x00000042).",
                                                "Don't know how to merge extra with this type (0x00000011).",
                                                "Don't know how to merge extra response with this type (0x0000000c)."));
}

TEST_F(Merges, AValueRuleWithATargetPathFails) {
    // Written out field by field to give a value rule the target path "T", which value() as used
    // above does not pass.
    static constexpr Rule rules[] = {{value_rule, "V", "$V", nullptr, "T", nullptr, 0, nullptr, nullptr}};
    Node from = tree("<R><V>1</V></R>"), into = tree("<R><T/></R>");
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_apply(from.get(), into.get(), rules, 1), 0x9080000B);
}

TEST_F(Merges, AContributorTakesTheExtraDataAndKeepsItsMatches) {
    Node primary = tree(
        "<RESPONSE><MATCH><SCORE>9</SCORE></MATCH><RANGE><COUNT>1</COUNT></RANGE>"
        "<CONTRIBUTOR><NAME><DISPLAY>n</DISPLAY></NAME><CREDIT><ID>1</ID></CREDIT><PLACE>p</PLACE></CONTRIBUTOR>"
        "<CREDIT><ID>2</ID></CREDIT></RESPONSE>");
    Node extra = tree(
        "<RESPONSE CODE=\"10000\"><CONTRIBUTOR><BIOGRAPHY>b</BIOGRAPHY><CREDIT><ID>3</ID></CREDIT></CONTRIBUTOR>"
        "</RESPONSE>");
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_object_extra(0x0E, primary.get(), extra.get()));
    // The contributor gains BIOGRAPHY, keeps PLACE and NAME, and has its credit 1 replaced by the
    // extra's credit 3. The credit 2 beside it disappears, while MATCH and RANGE are kept and now
    // follow the contributor.
    EXPECT_EQ(text(primary.get()),
              "<R><CONTRIBUTOR><BIOGRAPHY>b</BIOGRAPHY><PLACE>p</PLACE><CREDIT><ID>3</ID></CREDIT>"
              "<NAME><DISPLAY>n</DISPLAY></NAME></CONTRIBUTOR>"
              "<MATCH><SCORE>9</SCORE></MATCH><RANGE><COUNT>1</COUNT></RANGE></R>");
}

TEST_F(Merges, AWorkGoesToTheTrackThatNamesIt) {
    Node primary = tree(
        "<RESPONSE><ALBUM><TRACK><ORD>1</ORD><MEDIA_OBJECT TYPE=\"AUDIO_WORK\"><TUI><ID>w1</ID></TUI></MEDIA_OBJECT>"
        "</TRACK></ALBUM></RESPONSE>");
    // The work names itself by the TUI w1 inside AUDIO_WORK, and the track refers to the same TUI
    // in its MEDIA_OBJECT; that pair decides where the work goes.
    Node work = tree(
        "<RESPONSE CODE=\"10000\"><MEDIA_OBJECT TYPE=\"AUDIO_WORK\"><REV>3</REV><AUDIO_WORK><TUI><ID>w1</ID></TUI>"
        "</AUDIO_WORK></MEDIA_OBJECT></RESPONSE>");
    EXPECT_OK(_sdkmgr_lookup_yelt_merge_work(primary.get(), work.get(), nullptr));
    const std::string result = text(primary.get());
    // The fragment spans the whole track, so it also shows that AUDIO_WORK is taken over while the
    // answer's REV is not.
    EXPECT_NE(result.find("<TRACK><ORD>1</ORD><MEDIA_OBJECT TYPE=\"AUDIO_WORK\"><TUI><ID>w1</ID></TUI>"
                          "<AUDIO_WORK><TUI><ID>w1</ID></TUI></AUDIO_WORK></MEDIA_OBJECT></TRACK>"),
              std::string::npos)
        << result;
    EXPECT_RESULT(_sdkmgr_lookup_yelt_merge_work(nullptr, work.get(), nullptr), 0x90800001);
}

}  // namespace
