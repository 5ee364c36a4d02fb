/*
 * Checks how mervo_manager_kmo_create_from_id tells the written forms of an identifier apart and
 * which object each one gives. The id, an optional tag and a source go in; the context and the
 * values of the new object, or a code and a description, come out. Two helpers build the encoded
 * forms, so the tables need no encoded literals.
 */
#include <string>

#include "../objects.h"
#include "mervo/manager.h"
#include "runtime/codec/identifiers.h"

namespace {

using support::Kmo;

struct FromId : support::Objects {
    // The type ends up inside the text and later decides the context; the tag is the same for all.
    // Returning the local buffer copies it into a string.
    static std::string vxuid(uint32_t value, uint32_t type) {
        char text[vorn::vxuid_size];
        EXPECT_OK(vorn_vxuid_render(value, "ABCDEF", type, text, sizeof text));
        return text;
    }

    static std::string lettered(const char* tui, const char* tag) {
        char* text = nullptr;
        EXPECT_OK(vorn_tagid_encode(tui, tag, &text));
        return support::take_text(text);
    }
};

// A number may come with a separate tag or joined to it by a hyphen, and blanks around either part
// are dropped while the tag's case is kept. In the plain tag id "1+ABCDEF+12345" the tag stands
// before the identifier. For a vxuid, types 4 and 12 give a video work and 10 a track, even where
// the source says album.
TEST_F(FromId, EachFormNamesItsObject) {
    const struct {
        std::string id;
        const char* tag;
        const char* source;
        const char* context;
        const char* key;
        const char* expected;
    } cases[] = {
        {"12345", " ABCDEF ", MERVO_ID_SOURCE_ALBUM, "mervo_ctx_album", "mervo_val_tui_tag", "ABCDEF"},
        {" 12345 - abcdef ", nullptr, MERVO_ID_SOURCE_TRACK, "mervo_ctx_track", "mervo_val_tui", "12345"},
        {" 12345 - abcdef ", nullptr, MERVO_ID_SOURCE_TRACK, "mervo_ctx_track", "mervo_val_tui_tag", "abcdef"},
        {lettered("777", "0A1B"), nullptr, MERVO_ID_SOURCE_LYRIC, "mervo_ctx_lyric", "mervo_val_tui", "777"},
        {lettered("777", "0A1B"), "", MERVO_ID_SOURCE_LYRIC, "mervo_ctx_lyric", "mervo_val_tui_tag", "0A1B"},
        // A vxuid's type decides the context, whatever the source says, also a source outside the table.
        {vxuid(99, 4), nullptr, MERVO_ID_SOURCE_TRACK, "mervo_ctx_video_work", "mervo_val_vxuid", ""},
        {vxuid(99, 12), nullptr, "another source", "mervo_ctx_video_work", "mervo_val_vxuid", ""},
        {vxuid(99, 10), nullptr, MERVO_ID_SOURCE_ALBUM, "mervo_ctx_track", "mervo_val_vxuid", ""},
        // The plain tag id: number, TAG, TUI.
        {"1+ABCDEF+12345", nullptr, "MERVO_ID_SOURCE_ROVUID", "mervo_ctx_album", "_sdkmgr_val_mui", "12345"},
        {"1+ABCDEF+12345", nullptr, MERVO_ID_SOURCE_ROVUID, "mervo_ctx_album", "_sdkmgr_val_muitag", "ABCDEF"},
        {" 55 ", "AB", MERVO_ID_SOURCE_ROVUID, "mervo_ctx_album", "_sdkmgr_val_mui", "55"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id + " " + row.key);
        Kmo kmo;
        ASSERT_OK(mervo_manager_kmo_create_from_id(row.id.c_str(), row.tag, row.source, kmo.out()));
        EXPECT_EQ(type(kmo), row.context);
        // A row without an expected text wants the id itself back, which saves repeating the
        // generated vxuid.
        EXPECT_EQ(value(kmo, row.key), *row.expected ? std::string(row.expected) : row.id);
    }
}

TEST_F(FromId, WhatDoesNotReadIsRefusedWithItsReason) {
    // Tags fail for length (33 digits), for a letter that is not hexadecimal, and for a blank in
    // the middle, although blanks at the ends are accepted. An id without a tag must have one of
    // the known forms, so a bare 12345 is refused as well. Rows with a null description leave it
    // unchecked.
    const struct {
        const char* id;
        const char* tag;
        const char* source;
        vorn_result code;
        const char* description;
    } cases[] = {
        {"12", "0123456789ABCDEF0123456789ABCDEF0", MERVO_ID_SOURCE_ALBUM, 0x90800009, "Invalid tag value provided"},
        {"12", "ABCG", MERVO_ID_SOURCE_ALBUM, 0x90800009, "Invalid tag value provided"},
        {"12", "AB CD", MERVO_ID_SOURCE_ALBUM, 0x90800009, "Invalid tag value provided"},
        {"no such form", nullptr, MERVO_ID_SOURCE_ALBUM, 0x90800009, "Invalid id value provided"},
        {"12345", nullptr, MERVO_ID_SOURCE_ROVUID, 0x90800009, "Invalid id value provided"},
        {"12", "AB", "another source", 0x90800001, nullptr},
        {"12-", nullptr, MERVO_ID_SOURCE_ALBUM, 0x90800001, nullptr},
        {"", "AB", MERVO_ID_SOURCE_ALBUM, 0x90800001, nullptr},
        {"12", "AB", "", 0x90800001, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.id) + " " + (row.tag ? row.tag : "-"));
        Kmo kmo;
        EXPECT_RESULT(mervo_manager_kmo_create_from_id(row.id, row.tag, row.source, kmo.out()), row.code);
        EXPECT_FALSE(kmo);
        if (row.description) {
            // The error information is fetched without naming a call, so it is read before another
            // manager call could replace it.
            EXPECT_STREQ(mervo_manager_error_info()->description, row.description);
        }
    }
}

// The id and the tag are texts of the object, never markup.
TEST_F(FromId, MarkupInAnIdStaysText) {
    // With a tag given, the id is taken as it stands. Pasted into markup it would make two
    // identifiers, 12 and 3, and a year of 1999; instead there must be one identifier and no year.
    const std::string id = "12</TUI><YEAR>1999</YEAR><TUI TAG=\"0\">3";
    Kmo kmo;
    ASSERT_OK(mervo_manager_kmo_create_from_id(id.c_str(), "AB", MERVO_ID_SOURCE_ALBUM, kmo.out()));
    EXPECT_EQ(value(kmo, "mervo_val_tui"), id);
    EXPECT_EQ(value_count(kmo, "mervo_val_tui"), "1");
    EXPECT_EQ(value(kmo, "mervo_val_year").substr(6), "0003");
}

}  // namespace
