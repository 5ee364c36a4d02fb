// The render table and its templates, as a whole.
#include "kmo/render/table.h"

#include <set>
#include <string>

#include "kmo/render/kinds.h"
#include "mervo/manager.h"
#include "objects.h"
#include "parsers.h"
#include "support/manager.h"

namespace {

namespace kind = sdkmgr::render::kind;

// Calls `visit(row)` for each row of the template and of the templates below it, once per template.
template <class Visit>
void walk(const sdkmgr_kmo_render_field* rows, uint32_t count, std::set<const void*>& seen, Visit visit) {
    // The address of the first row stands for the whole template, and it is marked before the
    // loop, so a template that leads back to itself ends here instead of recursing forever. The
    // caller owns the set and keeps it across entries, so the template that lyric and lyricsample
    // share has its rows visited once.
    if (!seen.insert(rows).second) return;
    for (uint32_t i = 0; i < count; ++i) {
        visit(rows[i]);
        if (rows[i].sub_template) walk(rows[i].sub_template, rows[i].sub_template_count, seen, visit);
    }
}

TEST(RenderTable, HasFortyEightContextsFoundIgnoringCase) {
    const auto table = sdkmgr::render::table();
    EXPECT_EQ(table.size(), 48u);
    // Addresses are compared, not contents: the entry found must be the one at index 17, so adding
    // or moving a context ahead of it breaks this line.
    EXPECT_EQ(sdkmgr::render::find_entry("MERVO_CTX_ALBUM"), &table[17]);
    EXPECT_STREQ(sdkmgr::render::find_entry("mervo_ctx_lyricsample")->element, "LYRIC_SAMPLE");
    EXPECT_EQ(sdkmgr::render::find_entry("mervo_ctx_lyricsample")->fields,
              sdkmgr::render::find_entry("mervo_ctx_lyric")->fields);
    EXPECT_EQ(sdkmgr::render::find_entry("mervo_ctx_album_x"), nullptr);
}

TEST(RenderTable, ChildRowsNameChildKeysAndValueRowsValueKeys) {
    std::set<const void*> seen;
    int templates = 0;
    for (const sdkmgr_kmo_render_entry& entry : sdkmgr::render::table()) {
        ASSERT_TRUE(entry.fields && entry.field_count > 0) << entry.context;
        walk(entry.fields, entry.field_count, seen, [&](const sdkmgr_kmo_render_field& row) {
            EXPECT_TRUE(row.kind >= kind::value && row.kind <= kind::group_per_value) << row.element;
            // A null key is read as an empty one, so rows without a key go through the same checks
            // below.
            const std::string key = row.key ? row.key : "";
            if (row.kind == kind::child || row.kind == kind::typed_child) {
                EXPECT_NE(key.find('!'), std::string::npos) << row.element;
            }
            if (row.kind == kind::value || row.kind == kind::attribute || row.kind == kind::group_per_value) {
                EXPECT_EQ(key.find('!'), std::string::npos) << row.element << " " << key;
            }
            if (row.kind == kind::typed_child) {
                // The visit runs before walk goes down the row. With the first address already in
                // the set, walk returns at once for a typed child, and each row of its
                // sub_template counts by its own address.
                for (uint32_t i = 0; i < row.sub_template_count; ++i) seen.insert(row.sub_template + i);
            }
            // This holds in both directions: a group row has no key, and a row of another kind
            // must have one.
            EXPECT_EQ(row.kind == kind::group, key.empty()) << row.element;
        });
    }
    for (const void* rows : seen) templates += sdkmgr::render::table().data() != rows;
    EXPECT_GE(templates, 100);
}

TEST(RenderTable, CreditsReadTheSecondLevelOfTheArtistType) {
    const sdkmgr_kmo_render_entry& credit = *sdkmgr::render::find_entry("mervo_ctx_credit");
    std::set<std::string> keys;
    // Only the top rows of the credit template are collected; keys in nested templates would not
    // satisfy the check.
    for (uint32_t i = 0; i < credit.field_count; ++i) keys.insert(credit.fields[i].key ? credit.fields[i].key : "");
    EXPECT_TRUE(keys.count("mervo_val_list_l2arttype"));
}

// Every context, with every key answered by a text that XML and JSON must carry whole, and by one that neither can
// carry as it stands: each sequence that is no UTF-8 and each character that XML refuses comes back as U+FFFD, in both.
struct EveryContext : support::Manager {};

TEST_F(EveryContext, RendersToXmlThatExpatAcceptsAndJsonThatAParserAccepts) {
    const std::string u_fffd = "\xEF\xBF\xBD";
    // The first value must survive whole, including the carriage return, which an XML parser turns
    // into a line feed unless it was written as a reference. In the second, the cut-off F0 9F 98
    // gives one U+FFFD, but the surrogate ED A0 80 gives three and F4 90 80 80 gives four. U+FFFE
    // and U+FFFF are sound UTF-8 that XML refuses, so they give one each.
    const struct {
        std::string value, read;
    } cases[] = {
        {"\xF0\x9F\x8E\xB8 \"Q\" <&> a/b\\c\nline\r\tend", "\xF0\x9F\x8E\xB8 \"Q\" <&> a/b\\c\nline\r\tend"},
        {"Caf\xE9 \xFF|\xC0\xAF|\xF0\x9F\x98|\xED\xA0\x80|\xF4\x90\x80\x80|\xEF\xBF\xBE\xEF\xBF\xBF|end",
         support::joined("Caf", u_fffd, " ", u_fffd, "|", u_fffd, u_fffd, "|", u_fffd, "|", u_fffd, u_fffd, u_fffd, "|",
                         u_fffd, u_fffd, u_fffd, u_fffd, "|", u_fffd, u_fffd, "|end")},
    };
    for (const auto& [value, expected] : cases) {
        for (const sdkmgr_kmo_render_entry& entry : sdkmgr::render::table()) {
            auto top = testing_kmo::node(entry.context);
            top->answers_everything = 3;
            top->every_value = value;
            const mervo_kmo_handle kmo = testing_kmo::wrap(top);

            // None of these flag sets holds bit 0x10000, which selects JSON, so the first
            // rendering is XML and the second adds the bit: 0x000EFFFF becomes 0x000FFFFF.
            for (const uint32_t flags : {0x1u, 0x000EFFFFu, 0x0FFEFFFFu, 0x7FFEFFFFu, 0x20000000u}) {
                const char* text = nullptr;
                ASSERT_OK(mervo_manager_kmo_render(kmo, flags, &text)) << entry.context;
                const std::string xml = text;
                mervo_manager_string_free(text);
                const std::string read = testing_kmo::read_xml(xml);
                // Searching backwards from position 0 can match only at the start, so this asks
                // whether the root is the entry's element.
                EXPECT_EQ(read.rfind(std::string("(") + entry.element, 0), 0u) << entry.context << "\n" << xml;
                // The serialized form of most contexts holds identity alone, which these objects lack.
                if (flags != 0x20000000u) {
                    EXPECT_NE(read.find(expected), std::string::npos) << entry.context << " " << flags;
                }

                ASSERT_OK(mervo_manager_kmo_render(kmo, flags | 0x10000, &text)) << entry.context;
                const std::string json = text;
                mervo_manager_string_free(text);
                const auto parsed = testing_kmo::read_json(json);
                ASSERT_FALSE(parsed.is_discarded()) << entry.context << "\n" << json;
                EXPECT_TRUE(parsed.contains(entry.element)) << entry.context;
                if (flags != 0x20000000u) {
                    // Both sides are dumped, so their escapes agree, and the quotes around the
                    // expected text make it match a complete JSON string, not a part of a longer
                    // one.
                    EXPECT_NE(parsed.dump().find(nlohmann::json(expected).dump()), std::string::npos)
                        << entry.context << " " << flags;
                }
            }
            mervo_manager_kmo_release(kmo);
        }
    }
}

}  // namespace
