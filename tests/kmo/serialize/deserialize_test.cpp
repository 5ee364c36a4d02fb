/*
 * Checks how serialized texts turn back into objects, mostly by encoding handwritten XML and
 * passing it to _sdkmgr_kmo_map_deserialize. The root element decides the context, except for a
 * mervo_ctx_extdata root, where the TYPE of its TUI does. Results are read through value keys, and
 * through the tree itself where keys do not show enough. One test reads a fixed stored text
 * instead, and the last covers serialized texts nested in the XML of a larger object.
 */
#include <string>

#include "../objects.h"
#include "datatree/hdo/hdo.h"
#include "kmo/serialize/serialize.h"
#include "kmo/xml/object.h"
#include "manager/interfaces/serialization.h"

namespace {

using support::Kmo;

struct Deserialize : support::Objects {
    // Encodes the XML as it stands, without building an object first, so tests can feed in roots
    // and broken markup that no rendering would write.
    static std::string serialized(const std::string& xml) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_serialization_encode_string(xml.c_str(), &text));
        return support::take_text(text);
    }

    // Returns the code instead of checking it, so that each test can assert on it and stop. The
    // encoded temporary lives until the call has returned.
    static vorn_result read(const std::string& xml, Kmo& kmo) {
        return _sdkmgr_kmo_map_deserialize(serialized(xml).c_str(), kmo.out());
    }

    // The tree behind an XML-backed object.
    static vorn_hdo_node* tree_of(const Kmo& kmo) {
        // The provider's object comes as a void pointer and the cast is unchecked, so this may be
        // used only on objects whose provider is the XML one.
        void* object = nullptr;
        EXPECT_OK(_sdkmgr_kmo_provider_object_get(kmo.get(), &object));
        return static_cast<sdkmgr_kmo_xml*>(object)->tree;
    }
};

TEST_F(Deserialize, ADocumentBecomesAnObjectOfItsRootsContext) {
    Kmo album;
    ASSERT_OK(read("<ALBUM><TUI TAG=\"ABCDEF\">12345</TUI><QX><GE>25</GE></QX></ALBUM>", album));
    EXPECT_EQ(type(album), "mervo_ctx_album");
    EXPECT_EQ(value(album, "mervo_val_tui"), "12345");
    EXPECT_EQ(value(album, "_sdkmgr_val_list_genre_id"), "25");
    // Starting at 1 shows that the call really writes the 0, which an untouched variable would
    // otherwise hide.
    uint32_t flags = 1;
    EXPECT_OK(_sdkmgr_kmo_flags_get(album.get(), &flags));
    EXPECT_EQ(flags, 0u);

    Kmo airing;
    ASSERT_OK(read("<TVAIRING><TUI TAG=\"1\">2</TUI></TVAIRING>", airing));
    EXPECT_EQ(type(airing), "mervo_ctx_tvairing");
}

// The cases are a root that names no type, a reference to a type that makes no object, a reference
// without a TYPE, XML that does not close, and a text that is not encoded at all. A code of 0 in a
// row means that any failure will do.
TEST_F(Deserialize, WhatDoesNotNameAKnownObjectMakesNone) {
    const struct {
        std::string text;
        vorn_result code;
    } cases[] = {
        // A title is rendered under TITLE, which names no type.
        {serialized("<TITLE><DISPLAY>Blue</DISPLAY></TITLE>"), 0x100D0003},
        {serialized("<mervo_ctx_extdata><TUI TYPE=\"mervo_tui_type_title\"><ID>1</ID></TUI></mervo_ctx_extdata>"),
         0x100D0003},
        {serialized("<mervo_ctx_extdata><TUI><ID>1</ID></TUI></mervo_ctx_extdata>"), 0x100D0003},
        {serialized("<ALBUM><TUI>1</TUI>"), 0x900C0120},
        {"not a serialized text", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        Kmo kmo;
        const vorn_result result = _sdkmgr_kmo_map_deserialize(row.text.c_str(), kmo.out());
        if (row.code) {
            EXPECT_RESULT(result, row.code);
        } else {
            EXPECT_TRUE(vorn_failed(result));
        }
        // Whatever the reason for the failure, the caller's handle must stay empty.
        EXPECT_FALSE(kmo);
    }
}

TEST_F(Deserialize, AReferenceBecomesTheObjectItNames) {
    Kmo album;
    ASSERT_OK(
        read("<MERVO_CTX_EXTDATA><TUI TYPE=\"mervo_tui_type_album\" ORD=\"3\" REV=\"9\"><ID>42</ID><TAG>AB</TAG></TUI>"
             "<QX><GE>7</GE></QX></MERVO_CTX_EXTDATA>",
             album));
    EXPECT_EQ(type(album), "mervo_ctx_album");
    EXPECT_EQ(value(album, "mervo_val_tui"), "42");
    EXPECT_EQ(value(album, "mervo_val_tui_tag"), "AB");
    // ORD lands in different places by type: for an album 3 becomes the matched track, while for
    // the track below it becomes the ORD attribute of the root. What stands beside the TUI, here
    // QX, moves over to the new object.
    EXPECT_EQ(value(album, "mervo_val_track_matched"), "3");
    EXPECT_EQ(value(album, "_sdkmgr_val_list_genre_id"), "7");

    Kmo track;
    ASSERT_OK(
        read("<mervo_ctx_extdata><TUI TYPE=\"_sdkmgr_tui_type_track\" ORD=\"3\"><ID>5</ID><TAG>CD</TAG></TUI>"
             "</mervo_ctx_extdata>",
             track));
    EXPECT_EQ(type(track), "mervo_ctx_track");
    const char* ordinal = nullptr;
    // "$ORD" addresses the attribute on the root node; the ordinal is read from the tree and not
    // through a key.
    EXPECT_OK(vorn_hdo_vxpath_get_string(tree_of(track), "$ORD", nullptr, 0, &ordinal));
    EXPECT_STREQ(ordinal, "3");
    EXPECT_EQ(value(track, "mervo_val_tui"), "5");
}

// The reference's texts are values of the new object: markup in them stays text, and a missing one is absent.
TEST_F(Deserialize, AReferencesTextsStayTexts) {
    Kmo injected;
    ASSERT_OK(
        read("<mervo_ctx_extdata><TUI TYPE=\"mervo_tui_type_album\"><ID>1&lt;/TUI&gt;&lt;YEAR&gt;2000&lt;/YEAR"
             "&gt;&lt;TUI&gt;2</ID><TAG>A\"B</TAG></TUI></mervo_ctx_extdata>",
             injected));
    // Parsing the reference already turned the entities into angle brackets. Had the id then been
    // pasted into new markup, it would have closed TUI early and added a YEAR of 2000; it must
    // come back as one value.
    EXPECT_EQ(value(injected, "mervo_val_tui"), "1</TUI><YEAR>2000</YEAR><TUI>2");
    EXPECT_EQ(value(injected, "mervo_val_tui_tag"), "A\"B");
    // Only the end of the answer is compared: dropping six characters from a code such as
    // 0x100D0003 leaves 0003. So the year was not found.
    EXPECT_EQ(value(injected, "mervo_val_year").substr(6), "0003");

    // The type alone is enough to make the object; the absent ID shows as a value that is not
    // found, not as an empty text.
    Kmo without_id;
    ASSERT_OK(read("<mervo_ctx_extdata><TUI TYPE=\"mervo_tui_type_lyric\"><TAG>AB</TAG></TUI></mervo_ctx_extdata>",
                   without_id));
    EXPECT_EQ(type(without_id), "mervo_ctx_lyric");
    EXPECT_EQ(value(without_id, "mervo_val_tui").substr(6), "0003");
}

// Written by an earlier build: stored texts must keep reading.
TEST_F(Deserialize, AStoredTextReadsBack) {
    // An album of the serialized form: identity, QX, the artist's contributor, the matched track.
    constexpr const char* stored =
        "WFYxA+jv9YNzQxrboUWihiUHsF3LpXwgGy/Ml8bjJwK6ZRTR2l6yMeRi8UPyiNlLkFu6DwVgyLgVSyaO1+FDGZHZOfuXt1gsMpaL"
        "EJfvVy4gZi9EwW70GSXf5RnmzHHihM6hPoOGBMMEYdEG00v/5p4OS44mYuV75c9fWChlD6FXIvQPLy2tUfAwAYxe2wtToq7Qg2Zy"
        "Wg/JEQCYnDVXQeCnu+TVHz7PtqwWZ0uu3ADHhPKRu/djNO7XrZHO";
    // Do not replace the stored text with a freshly encoded one when this fails, as that would
    // only prove that today's reader and writer agree.
    Kmo album;
    ASSERT_OK(_sdkmgr_kmo_map_deserialize(stored, album.out()));
    EXPECT_EQ(type(album), "mervo_ctx_album");
    EXPECT_EQ(value(album, "mervo_val_tui"), "12345");
    EXPECT_EQ(value(album, "mervo_val_tui_tag"), "ABCDEF");
    // The identity two levels down is read too: 678 belongs to the contributor and must not be
    // mixed up with the album's 12345.
    const Kmo contributor = child(child(album, "mervo_ctx_artist!"), "mervo_ctx_contributor!");
    EXPECT_EQ(value(contributor, "mervo_val_tui"), "678");
}

TEST_F(Deserialize, NestedObjectsGiveTheirIdentityToTheirNode) {
    // YEAR is in the nested text to show that only identity and QX are taken over from it; the
    // track's year stays absent below.
    const std::string inner = serialized("<TRACK><TUI TAG=\"AB\">9</TUI><QX><GE>3</GE></QX><YEAR>1</YEAR></TRACK>");
    const Kmo album = from_xml("<ALBUM><TRACK><TRACK_NUM>1</TRACK_NUM><KMO>" + inner + "</KMO><KMO>" + inner +
                               "</KMO></TRACK><KMO>not serialized</KMO></ALBUM>");
    const Kmo track = child(album, "mervo_ctx_track!");
    EXPECT_EQ(value(track, "mervo_val_tui"), "9");
    EXPECT_EQ(value(track, "mervo_val_tui_tag"), "AB");
    EXPECT_EQ(value(track, "_sdkmgr_val_list_genre_id"), "3");
    EXPECT_EQ(value(track, "mervo_val_year").substr(6), "0003");

    uint32_t count = 0;
    vorn::Ref<vorn_hdo_node> node;
    // The counts come from the tree, where leftover KMO values can be seen. The track had two: the
    // first was consumed and one remains.
    ASSERT_OK(vorn_hdo_child_get(tree_of(album), "TRACK", 0, node.out()));
    EXPECT_OK(vorn_hdo_value_count(node.get(), "KMO", &count));
    EXPECT_EQ(count, 1u) << "the second stays an ordinary value";
    EXPECT_OK(vorn_hdo_value_count(tree_of(album), "KMO", &count));
    EXPECT_EQ(count, 0u) << "a value that does not decode is dropped";
}

}  // namespace
