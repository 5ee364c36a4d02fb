/*
 * Checks the lists catalog and its code maps through the public C calls, comparing names, numbers
 * and exact result codes. Two helpers fold a call's result and its output string into one
 * std::string, so that tables of cases can hold successes and failures side by side. The tests
 * share a fixture built with the lists step, and those about a stopped package call
 * stop_packages() before anything else. Expected values are literals from the catalog's data, so a
 * change to that data has to be matched here.
 */
#include <string>

#include "lists/catalog/codes.h"
#include "lists/catalog/front.h"
#include "lists/package.h"
#include "support/fixture.h"

namespace {

struct Catalog : support::Fixture {
    Catalog() : Fixture({vorn::steps::lists}) {}
};

// Building a std::string from a null pointer is undefined, so null becomes a visible marker that
// an EXPECT_EQ can print and compare.
std::string text(const char* value) { return value ? value : "<NULL>"; }

// Only a result of 0 yields the name. Any other code, including a status such as 0x10170003, comes
// back as "result " plus its decimal value, so a failed lookup can't be mistaken for a list name.
std::string find(const char* key, const char* region, const char* descriptor) {
    const char* name = nullptr;
    const vorn_result result = vorn_lists_catalog_find(key, region, descriptor, &name);
    return result == 0 ? text(name) : "result " + std::to_string(result);
}

// A null descriptor is not the same as asking for the detailed one: Korea with
// vorn_list_desc_detailed gives GENRES-KOREA-DETAILED, while Korea with null gives
// GENRES-GLOBAL-DETAILED. The upper-case row shows that key and region match regardless of case.
TEST_F(Catalog, FindsTheFirstRowThatFitsRegionAndDescriptor) {
    const struct {
        const char *key, *region, *descriptor, *name;
    } cases[] = {
        {"vorn_list_genres", "vorn_list_region_north_america", "vorn_list_desc_simplified", "GENRES-US-SIMPLIFIED"},
        {"vorn_list_genres", nullptr, nullptr, "GENRES-GLOBAL-DETAILED"},
        {"vorn_list_genres", "vorn_list_region_us", nullptr, "GENRES-US-DETAILED"},
        {"VORN_LIST_GENRES", "VORN_LIST_REGION_KOREA", "vorn_list_desc_detailed", "GENRES-KOREA-DETAILED"},
        {"vorn_list_genres", "vorn_list_region_korea", nullptr, "GENRES-GLOBAL-DETAILED"},
        {"vorn_list_genres", nullptr, "vorn_list_desc_v2_v1", "GENRES-V2-TO-V1"},
        {"vorn_list_artist_types", "vorn_list_region_us", "list_desc_legacy", "ARTISTTYPES"},
        {"vorn_list_artist_types", "vorn_list_region_us", nullptr, "ARTISTTYPES-DEFAULT"},
        {"vorn_list_genres_video", "vorn_list_region_us", nullptr, "GENRES-VIDEO-US-DETAILED"},
        {"vorn_correlates_genre", nullptr, "vorn_list_desc_maps", "GENRES-DEFAULT-MACRO"},
        {"vorn_list_tiluma", "vorn_list_region_japan", "vorn_list_desc_demo", "TILUMA-DEFAULT"},
        // A service list name leads to its key's entry too.
        {"GENREMAPS", nullptr, "vorn_list_desc_maps", "GENREMAPS"},
    };
    for (const auto& row : cases) EXPECT_EQ(find(row.key, row.region, row.descriptor), row.name) << row.key;
}

// A key the catalog doesn't know gives 0x90170001, the same code as an empty key or a null output
// pointer. A known key for which no row fits gives 0x10170003.
TEST_F(Catalog, TellsAnUnknownKeyFromAKeyWithoutFittingRow) {
    const char* name = nullptr;
    EXPECT_RESULT(vorn_lists_catalog_find("vorn_list_nonesuch", nullptr, nullptr, &name), 0x90170001);
    EXPECT_RESULT(vorn_lists_catalog_find("vorn_correlates_mood", nullptr, nullptr, &name), 0x10170003);
    EXPECT_RESULT(vorn_lists_catalog_find("", nullptr, nullptr, &name), 0x90170001);
    EXPECT_RESULT(vorn_lists_catalog_find("vorn_list_genres", nullptr, nullptr, nullptr), 0x90170001);
}

TEST_F(Catalog, InfoAnswersTheFirstRowOfAName) {
    const char *key = nullptr, *region = nullptr, *descriptor = nullptr, *storage = nullptr;
    uint32_t flags = 0;
    const vorn_lists_companion_table* companions = nullptr;
    // The name is passed in lower case, although the catalog's other lookups return it as
    // GENRES-US-DETAILED, so this also covers matching regardless of case.
    ASSERT_OK(
        vorn_lists_maps_catalog_info("genres-us-detailed", &key, &region, &descriptor, &storage, &flags, &companions));
    EXPECT_EQ(text(key), "vorn_list_genres");
    EXPECT_EQ(text(region), "vorn_list_region_us");
    EXPECT_EQ(text(descriptor), "vorn_list_desc_detailed");
    EXPECT_EQ(text(storage), "Genres_Music_Detailed");
    EXPECT_EQ(flags, 2u);
    // These two have to be ASSERTs: the lines below dereference the table and index rows 0 to 2,
    // which needs a non-null pointer and a count of 3.
    ASSERT_NE(companions, nullptr);
    ASSERT_EQ(companions->count, 3u);
    EXPECT_EQ(text(companions->rows[0].name), "GENRES-V1-TO-V2");
    EXPECT_EQ(companions->rows[0].flags, 0u);
    EXPECT_EQ(text(companions->rows[1].name), "GENREMAPS");
    EXPECT_EQ(companions->rows[1].flags, 1u);
    EXPECT_EQ(text(companions->rows[2].name), "GENRE_CDS_MAP");
}

TEST_F(Catalog, ANameUnderTwoKeysBelongsToTheLater) {
    // Region and storage start as "unset" because null is the expected answer for both. Starting
    // from nullptr, the checks would also pass if the call never wrote to them.
    const char *key = nullptr, *region = "unset", *descriptor = nullptr, *storage = "unset";
    uint32_t flags = 0;
    const vorn_lists_companion_table* companions = nullptr;
    ASSERT_OK(vorn_lists_maps_catalog_info("GENRES-DEFAULT-MACRO", &key, &region, &descriptor, &storage, &flags,
                                           &companions));
    EXPECT_EQ(text(key), "vorn_correlates_genre");
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(text(descriptor), "vorn_list_desc_maps");
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(companions, nullptr);

    // Outputs the caller doesn't want may be null. The flags still hold 2 from the call above, so
    // reading 1 shows that this call wrote them.
    ASSERT_OK(vorn_lists_catalog_info("GENREMAPS", nullptr, nullptr, nullptr, nullptr, &flags));
    EXPECT_EQ(flags, 1u);
    EXPECT_RESULT(vorn_lists_catalog_info("NO-SUCH-LIST", nullptr, nullptr, nullptr, nullptr, nullptr), 0x10170003);
    // The key of an entry is no row's name.
    EXPECT_RESULT(vorn_lists_catalog_info("vorn_list_genres", nullptr, nullptr, nullptr, nullptr, nullptr), 0x10170003);
    EXPECT_RESULT(vorn_lists_catalog_info("", nullptr, nullptr, nullptr, nullptr, nullptr), 0x90170001);
}

using Lookup = vorn_result (*)(const char*, const char**);

// Takes the lookup as a function pointer, so one table can mix the language, legacy, script and
// type name maps. Results are formatted as in find().
std::string look_up(Lookup function, const char* code) {
    const char* mapped = nullptr;
    const vorn_result result = function(code, &mapped);
    return result == 0 ? text(mapped) : "result " + std::to_string(result);
}

TEST_F(Catalog, MapsLanguagesScriptsAndTypeNames) {
    // The cases keep c_str() pointers into this string, so it must outlive the loop and stay
    // unmodified. It spells the code in decimal, "result 269942787", just as look_up() does.
    const std::string missing = "result " + std::to_string(0x10170003);
    // The maps work in both directions but don't always round-trip: "fre", "fra" and "FR" all give
    // 26, while 26 gives back only "fra". Portuguese is 23 in the language map and 61 in the
    // legacy map, yet the language map also accepts 61 as input.
    const struct {
        Lookup function;
        const char *code, *mapped;
    } cases[] = {
        {vorn_lists_language_find, "fre", "26"},
        {vorn_lists_language_find, "fra", "26"},
        {vorn_lists_language_find, "FR", "26"},
        {vorn_lists_language_find, "26", "fra"},
        {vorn_lists_language_find, "sq", "3"},
        {vorn_lists_language_find, "3", "sqi"},
        {vorn_lists_language_find, "zh", "13"},
        {vorn_lists_language_find, "55", "zho"},
        {vorn_lists_language_find, "por", "23"},
        {vorn_lists_language_find, "61", "por"},
        {vorn_lists_language_find, "74508", "fra"},
        {vorn_lists_language_find, "qtc", "36"},
        {vorn_lists_language_find, "86", "und"},
        {vorn_lists_language_find, "ger", "30"},
        {vorn_lists_language_find, "qtb", "13"},
        {vorn_lists_language_find, "qtd", "55"},
        {vorn_lists_language_get, "eng", "1"},
        {vorn_lists_legacy_language_get, "por", "61"},
        {vorn_lists_legacy_language_get, "61", "por"},
        {vorn_lists_legacy_language_find, "GER", "30"},
        {vorn_lists_legacy_language_find, "fra", missing.c_str()},
        {vorn_lists_script_find, "latn", "74989"},
        {vorn_lists_script_find, "74989", "latn"},
        {vorn_lists_script_find, "yiii", "75133"},
        {vorn_lists_script_find, "Arab", "74976"},
        {vorn_lists_script_find, "klingon", missing.c_str()},
        {vorn_lists_maps_type_name_find, "vorn_list_region_north_america", "NORTH_AMERICA"},
        {vorn_lists_maps_type_name_find, "vorn_list_desc_cdsid_map", "CDSID"},
        {vorn_lists_maps_type_name_find, "vorn_list_objects", missing.c_str()},
    };
    for (const auto& row : cases) EXPECT_EQ(look_up(row.function, row.code), row.mapped) << row.code;
}

// Every legacy language has the same number in the language map, but for the one that lists number differently.
TEST_F(Catalog, LegacyLanguagesKeepTheirNumbersInTheLanguageMap) {
    // "por" is left out because its numbers differ, 23 against 61. French is listed as "fre",
    // since the legacy map doesn't know "fra".
    for (const char* code :
         {"eng", "ara", "ind", "bul", "dan", "dut", "qtb", "qtd", "hrv", "cze", "per", "fre", "fin", "ger", "gre",
          "hun", "ita", "jpn", "kor", "nor", "pol", "rum", "rus", "srp", "slo", "spa", "swe", "tha", "tur", "vie"}) {
        EXPECT_EQ(look_up(vorn_lists_language_find, code), look_up(vorn_lists_legacy_language_find, code)) << code;
    }
}

TEST_F(Catalog, TellsAMissingLanguageAsFailureOrStatus) {
    const char* mapped = nullptr;
    // For the same missing code, get and find differ only in the top bit: 0x90170003 is the
    // failure, 0x10170003 the milder status.
    EXPECT_RESULT(vorn_lists_language_get("xxx", &mapped), 0x90170003);
    EXPECT_RESULT(vorn_lists_language_find("xxx", &mapped), 0x10170003);
    // A language row without legacy number maps no code to nothing.
    EXPECT_RESULT(vorn_lists_language_find("fij", &mapped), 0x10170003);
    // The row for "fij" does exist and is reachable by its other number, so the status above comes
    // from the absent legacy number and not from an absent row.
    EXPECT_EQ(look_up(vorn_lists_language_find, "74703"), "fij");
    EXPECT_RESULT(vorn_lists_language_find("", &mapped), 0x90170001);
    EXPECT_RESULT(vorn_lists_script_find("latn", nullptr), 0x90170001);
}

TEST_F(Catalog, EnumeratesTheRegionsWithoutAStart) {
    // The region calls must keep working after this, unlike the lookups that answer 0x90170007
    // once the package is stopped.
    stop_packages();
    uint32_t count = 0;
    ASSERT_OK(vorn_lists_maps_region_count(&count));
    EXPECT_EQ(count, 10u);
    const char* region = nullptr;
    ASSERT_OK(vorn_lists_maps_region_get(0, &region));
    EXPECT_EQ(text(region), "vorn_list_region_global");
    // Indexes start at 0, so with a count of 10 the last valid one is 9, and 10 already gives the
    // end status 0x10170361.
    ASSERT_OK(vorn_lists_maps_region_get(9, &region));
    EXPECT_EQ(text(region), "vorn_list_region_india");
    EXPECT_RESULT(vorn_lists_maps_region_get(10, &region), 0x10170361);
    EXPECT_RESULT(vorn_lists_maps_region_get(0, nullptr), 0x90170001);
}

TEST_F(Catalog, FrontRefusesCallsWhileThePackageIsStopped) {
    stop_packages();
    const char* mapped = nullptr;
    // The arguments here are ones that succeed while the package runs ("eng" maps to 1), so the
    // code can only stem from the stopped state.
    EXPECT_RESULT(vorn_lists_language_find("eng", &mapped), 0x90170007);
    EXPECT_RESULT(vorn_lists_catalog_find("vorn_list_genres", nullptr, nullptr, &mapped), 0x90170007);
    EXPECT_RESULT(vorn_lists_catalog_info("GENREMAPS", nullptr, nullptr, nullptr, nullptr, nullptr), 0x90170007);
}

TEST_F(Catalog, AStartThatRunsOutOfMemoryLeavesNothingBehind) {
    // The package has to be down first, so that the initialize call in the callback performs a
    // real start with allocations to refuse.
    stop_packages();
    support::refuse_each_allocation([](const support::allocator::Refusal&) {
        // After a failed start the callback returns without a shutdown, so initialize must release
        // whatever it had acquired by itself. After a successful one the map must answer, and the
        // shutdown balances the start so that a further run begins from a stopped package.
        if (vorn_lists_initialize() != 0) return;
        const char* mapped = nullptr;
        EXPECT_OK(vorn_lists_language_find("eng", &mapped));
        EXPECT_OK(vorn_lists_shutdown());
    });
}

}  // namespace
