/*
 * Checks how list names are mapped between their public and engine spellings, first by walking the
 * tables row by row and then with chosen names. The translate call works in both directions and
 * passes unknown names through, while the one-way getters refuse a name that is not a key on their
 * side. The last test shuts the manager down to show that the maps go with it.
 */
#include "listmgr/names.h"

#include <set>
#include <string>

#include "listmgr/name_rows.h"
#include "support/manager.h"

namespace {

namespace names = sdkmgr::lists::names;

// Adds nothing to the base; the maps answer only while the manager is up.
struct NameMaps : support::Manager {};

// A null answer becomes a visible marker, since a std::string must not be built from a null
// pointer.
std::string translated(const char* name) {
    const char* answer = _sdkmgr_lists_name_translate(name);
    return answer ? answer : "<NULL>";
}

TEST_F(NameMaps, EveryRowTranslatesBothWaysAndShortNamesOneWay) {
    // As many rows as the maps are specified with.
    EXPECT_EQ(names::list_row_count, 41u);
    EXPECT_EQ(names::other_pair_count, 5u + 10u + 7u);
    uint32_t value_keys = 0;
    for (const names::ListRow& row : names::list_rows) {
        EXPECT_EQ(translated(row.public_name), row.engine_key);
        EXPECT_EQ(translated(row.engine_key), row.public_name);
        // A short name leads to the engine key, but the line above shows that this key leads back
        // to the public name.
        EXPECT_EQ(translated(row.short_name), row.engine_key);
        const char* key = nullptr;
        // A row may have no value key, and the getter then fails instead of giving null. With 20
        // of 41 rows having one, 21 take the other branch.
        if (row.value_key) {
            ++value_keys;
            EXPECT_OK(_sdkmgr_lists_value_key_get(row.public_name, &key));
            EXPECT_STREQ(key, row.value_key);
        } else {
            EXPECT_RESULT(_sdkmgr_lists_value_key_get(row.public_name, &key), 0x100D0003) << row.public_name;
        }
    }
    EXPECT_EQ(value_keys, 20u);
    for (const names::Pair& pair : names::other_pairs) {
        EXPECT_EQ(translated(pair.public_name), pair.engine_key);
        EXPECT_EQ(translated(pair.engine_key), pair.public_name);
    }
}

TEST_F(NameMaps, KnownNamesAndTheOddSpellings) {
    struct Case {
        const char* name;
        const char* translated;
    };
    // Empty and null names give null, unlike an unknown name, which comes back as it was.
    const Case cases[] = {
        {"mervo_region_us", "vorn_list_region_us"},
        {"vorn_list_region_us", "mervo_region_us"},
        {"MERVO_Region_US", "vorn_list_region_us"},  // names match regardless of case
        {"mervo_desc_cds_map", "vorn_list_desc_cdsid_map"},
        {"list_type_videocolortypes", "vorn_list_videocolortypes"},
        {"mervo_list_type_epgproductionyypes", "vorn_list_epgproductiontypes"},
        // The correct spellings are not in the map, and pass unchanged.
        {"mervo_list_type_videocolortypes", "mervo_list_type_videocolortypes"},
        {"mervo_list_type_epgproductiontypes", "mervo_list_type_epgproductiontypes"},
        {"no_such_name", "no_such_name"},
        {"", "<NULL>"},
        {nullptr, "<NULL>"},
    };
    for (const Case& each : cases) EXPECT_EQ(translated(each.name), each.translated) << each.translated;
}

TEST_F(NameMaps, OneWayLookupsAnswerOnlyKeysOfTheirSide) {
    const char* key = nullptr;
    EXPECT_OK(_sdkmgr_lists_engine_key_get("mervo_region_us", &key));
    EXPECT_STREQ(key, "vorn_list_region_us");
    EXPECT_OK(_sdkmgr_lists_public_key_get("vorn_list_desc_maps", &key));
    EXPECT_STREQ(key, "mervo_desc_map");
    // The translate call would accept this engine name and turn it round; the getter for one
    // direction does not.
    EXPECT_RESULT(_sdkmgr_lists_engine_key_get("vorn_list_region_us", &key), 0x10800003);
    EXPECT_RESULT(_sdkmgr_lists_public_key_get("mervo_region_us", &key), 0x10800003);
    EXPECT_RESULT(_sdkmgr_lists_public_key_get("genres", &key), 0x10800003) << "short names go one way";
}

TEST_F(NameMaps, TheMapsGoWithTheListManager) {
    mervo_manager_shutdown();
    // A name that was translated before the shutdown now passes unchanged, just as an unknown one
    // does, so the answer alone does not tell that the maps are gone.
    EXPECT_EQ(translated("mervo_region_us"), "mervo_region_us");
    const char* key = nullptr;
    EXPECT_RESULT(_sdkmgr_lists_value_key_get("mervo_list_type_genres", &key), 0x100D0003);
}

}  // namespace
