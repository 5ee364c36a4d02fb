/*
 * Checks the tables that map keys to paths in the XML tree, along with the lookups on them. Each
 * path is compiled and its steps are inspected without running it on a tree. The other tests fix
 * where upper and lower case matter, which root elements name a context, and how a contributor's
 * locale group is chosen.
 */
#include "kmo/xml/key_map.h"

#include <string>

#include "datatree/hdo/vxpath.h"
#include "datatree/path/step.h"
#include "kmo/xml/provider.h"
#include "support/fixture.h"

namespace {

using namespace sdkmgr::kmo_xml;

struct KeyMap : support::Fixture {
    KeyMap() : Fixture({vorn::steps::hdo}) {}
};

// A step that does not read fails only when a run reaches it, so the compiled steps are looked at one by one.
bool well_formed(const vorn::path::Program& program, uint32_t index) {
    // An absent link counts as well formed, and this is what ends the recursion. Visited steps are
    // not recorded, so the links of a program must not form a circle.
    if (index == vorn::path::Program::none) return true;
    const vorn::path::Step& step = program.step(index);
    return step.kind != vorn::path::Kind::invalid && well_formed(program, step.next) &&
           well_formed(program, step.sub) && well_formed(program, step.right) && well_formed(program, step.operand);
}

TEST_F(KeyMap, EveryPathIsWellFormed) {
    // A failed ASSERT_OK leaves only this lambda, so the loops go on and one run reports every bad
    // path.
    const auto check = [](std::string_view key, const char* path) {
        vorn::path::Program program;
        ASSERT_OK(program.compile(path, vorn::hdo::PathTree::dialect));
        EXPECT_NE(program.first(), vorn::path::Program::none) << key;
        EXPECT_TRUE(well_formed(program, program.first())) << key << " " << path;
    };
    size_t rows = 0;
    for (const KeyTable& table : key_tables()) {
        for (const KeyRow& row : table.rows) {
            // Rows without a path are counted too, but not compiled. The total of 409 changes with
            // every key added or removed, while the count paths are checked outside it.
            ++rows;
            if (row.path) check(row.key, row.path);
        }
    }
    EXPECT_EQ(rows, 409u);
    for (const NameEntry& entry : count_path_entries()) check(entry.name, entry.value);
}

TEST_F(KeyMap, ContextsIgnoreCaseWhereTypesAndGroupsCompareExactly) {
    ASSERT_NE(key_table_find("MERVO_CTX_Album"), nullptr);
    EXPECT_EQ(key_table_find("MERVO_CTX_Album")->context, "mervo_ctx_album");
    EXPECT_EQ(key_table_find("mervo_ctx_response_lyric"), nullptr);
    EXPECT_NE(key_row_find(*key_table_find("mervo_ctx_album"), "mervo_val_tui"), nullptr);
    EXPECT_EQ(key_row_find(*key_table_find("mervo_ctx_album"), "MERVO_VAL_TUI"), nullptr);

    const char* context = nullptr;
    // This lookup starts from a root element and not from a context name, and it does respect
    // case: ALBUM is found, album is not.
    EXPECT_OK(_sdkmgr_kmo_impl_type_get("ALBUM", &context));
    EXPECT_STREQ(context, "mervo_ctx_album");
    EXPECT_RESULT(_sdkmgr_kmo_impl_type_get("album", &context), 0x100D0003);
    EXPECT_RESULT(_sdkmgr_kmo_impl_type_get("TITLE", &context), 0x100D0003);
    // The roots that rendering writes read back.
    for (const char* root : {"VIDEO_PRODUCT", "VIDEO_DISC", "VIDEOCLIP", "TVAIRING", "VIDEO_ADVERT"}) {
        EXPECT_OK(_sdkmgr_kmo_impl_type_get(root, &context)) << root;
    }
}

// Album and tvchannel have fixed groups whatever is set, whereas a contributor takes its group
// from the defaults. Music wins over playlist, and video over epg, but music with video, or
// playlist with epg, gives none. With no default set there is no group either.
TEST_F(KeyMap, AContributorsGroupFollowsTheDefaultsThatAreSet) {
    const struct {
        const char* context;
        uint32_t set;
        const char* group;
    } cases[] = {
        {"mervo_ctx_album", 0, "mervo_locale_music"},
        {"mervo_ctx_tvchannel", music_default, "mervo_locale_epg"},
        {"mervo_ctx_xid", music_default, nullptr},
        {"mervo_ctx_tvairing", video_default, nullptr},
        {"MERVO_CTX_ALBUM", 0, nullptr},
        {"mervo_ctx_contributor", 0, nullptr},
        {"mervo_ctx_contributor", music_default, "mervo_locale_music"},
        {"mervo_ctx_contributor", music_default | playlist_default, "mervo_locale_music"},
        {"mervo_ctx_contributor", playlist_default, "mervo_locale_playlist"},
        {"mervo_ctx_contributor", music_default | video_default, nullptr},
        {"mervo_ctx_contributor", playlist_default | epg_default, nullptr},
        {"mervo_ctx_contributor", video_default | epg_default, "mervo_locale_video"},
        {"mervo_ctx_contributor", epg_default, "mervo_locale_epg"},
    };
    for (const auto& row : cases) {
        // EXPECT_STREQ takes null pointers: two nulls are equal and null differs from any text, so
        // rows without a group need no branch of their own.
        EXPECT_STREQ(locale_group_of(row.context, row.set), row.group) << row.context << " " << row.set;
    }
}

}  // namespace
