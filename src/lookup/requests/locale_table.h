// The service's descriptions of the locales that a request's FORMAT names, by language and, where it matters, region.
#pragma once

#include <iterator>

namespace vorn::lookup {

// Maps a language, alone or paired with a region key, to the service's text for it, in one
// constant table that `locale_description` scans from the top. A row answers for exactly its own
// pair, so a language with regional rows still needs a row without a region to be found by itself.
// The order of rows has no effect on an answer as long as no pair occurs twice, and the asserted
// size must change together with the rows.
struct LocaleRow {
    // Compared as exact text, so "ENG" does not find the "eng" rows.
    const char* language;
    // NULL counts as equal to an empty region. "spa" has one row with NULL and one for Latin
    // America, and both give the same description.
    const char* region;  // NULL: the language alone
    // Handed out as a borrowed literal that lives as long as the program.
    const char* description;
};

// clang-format off
inline constexpr LocaleRow locale_rows[] = {
    {"eng", nullptr, "North America/English"},
    {"por", nullptr, "Latin America/Portuguese"},
    {"eng", "mervo_region_europe", "Europe/English"},
    {"por", "mervo_region_europe", "Europe/Portuguese"},
    {"eng", "mervo_region_north_america", "North America/English"},
    {"por", "mervo_region_latin_america", "Latin America/Portuguese"},
    {"eng", "mervo_region_latin_america", "Latin America/English"},
    {"rus", nullptr, "Europe/Russian"},
    {"qtb", nullptr, "China/Chinese/Han (Simplified)"},
    {"spa", nullptr, "Latin America/Spanish"},
    {"qtb", "mervo_region_china", "China/Chinese/Han (Simplified)"},
    {"spa", "mervo_region_europe", "Europe/Spanish"},
    {"qtd", nullptr, "Taiwan/Chinese/Han (Traditional)"},
    {"spa", "mervo_region_north_america", "North America/Spanish"},
    {"qtd", "mervo_region_china", "China/Chinese/Han (Traditional)"},
    {"spa", "mervo_region_latin_america", "Latin America/Spanish"},
    {"qtd", "mervo_region_taiwan", "Taiwan/Chinese/Han (Traditional)"},
    {"swe", nullptr, "Europe/Swedish"},
    {"dut", nullptr, "Europe/Dutch"},
    {"tha", nullptr, "Global/Thai"},
    {"dan", nullptr, "Europe/Danish"},
    {"tur", nullptr, "Europe/Turkish"},
    {"fre", nullptr, "Europe/French"},
    {"pol", nullptr, "Europe/Polish"},
    {"fre", "mervo_region_europe", "Europe/French"},
    {"per", nullptr, "Global/Farsi"},
    {"fre", "mervo_region_north_america", "North America/French"},
    {"vie", nullptr, "Global/Vietnamese"},
    {"ger", nullptr, "Europe/German"},
    {"hun", nullptr, "Europe/Hungarian"},
    {"ita", nullptr, "Europe/Italian"},
    {"cze", nullptr, "Europe/Czech"},
    {"jpn", nullptr, "Japan/Japanese"},
    {"slo", nullptr, "Europe/Slovak"},
    {"kor", nullptr, "Korea/Korean"},
    {"rum", nullptr, "Europe/Romanian"},
    {"gre", nullptr, "Europe/Greek"},
    {"ara", nullptr, "Global/Arabic"},
    {"ind", nullptr, "Global/Indonesian"},
    {"fin", nullptr, "Europe/Finnish"},
    {"nor", nullptr, "Europe/Norwegian"},
    {"hrv", nullptr, "Europe/Croatian"},
    {"bul", nullptr, "Europe/Bulgarian"},
    {"srp", nullptr, "Europe/Serbian/Latin"},
};
// clang-format on
static_assert(std::size(locale_rows) == 44);

}  // namespace vorn::lookup
