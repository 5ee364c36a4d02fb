// The genre correlates as the service sends them: the macro and micro correlation lists and the maps list, with the
// sets that they give.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support::genre_correlates {

inline constexpr const char* maps = "GENRES-DEFAULT-MACRO";
inline constexpr const char* macro = "GENRECORRELATES-DEFAULT-MACRO";
inline constexpr const char* micro = "GENRECORRELATES-DEFAULT-MICRO";

inline std::string correlate(uint32_t id, uint32_t weight) {
    return "<CORRELATE><ID>" + std::to_string(id) + "</ID><WEIGHT>" + std::to_string(weight) + "</WEIGHT></CORRELATE>";
}

// The items go in unescaped, so a caller passes finished ITEM elements. No LANG attribute is
// written here, unlike in the maps list below.
inline std::string correlations(const char* name, uint32_t id, uint32_t revision, const std::string& items) {
    return "<LIST NAME=\"" + std::string(name) + "\" ID=\"" + std::to_string(id) + "\" REV=\"" +
           std::to_string(revision) + "\">" + items + "</LIST>";
}

inline std::string maps_list(uint32_t revision = 5) {
    return std::string("<LIST NAME=\"") + maps + "\" ID=\"300\" LANG=\"1\" REV=\"" + std::to_string(revision) +
           "\"><ITEM ID=\"100\"><DISPLAY>Rock</DISPLAY></ITEM><ITEM ID=\"200\"><DISPLAY>Jazz</DISPLAY></ITEM>"
           "<ITEM ID=\"1\"><DISPLAY>Punk</DISPLAY><PARENT_ID>100</PARENT_ID></ITEM>"
           "<ITEM ID=\"2\"><DISPLAY>Metal</DISPLAY><PARENT_ID>100</PARENT_ID></ITEM>"
           "<ITEM ID=\"3\"><DISPLAY>Bebop</DISPLAY><PARENT_ID>200</PARENT_ID></ITEM></LIST>";
}

// Relates group to group: Rock (100) to Jazz (200) at weight 40. Through the maps list, which
// names 1 and 2 as Rock's children, the tests expect both in the set of 200, at 40 each unless the
// micro list has its own weight.
inline std::string macro_list(uint32_t revision = 8) {
    return correlations(macro, 301, revision, "<ITEM ID=\"100\">" + correlate(200, 40) + "</ITEM>");
}

// Item 1 lists 3 before 2, while item_1 below expects its pairs by id. For item 200 the weight 70
// of 2 stands over the 40 that the macro list brings. Passing 4 and 33 makes a newer list whose
// change shows in item 1's set.
inline std::string micro_list(uint32_t revision = 3, uint32_t weight_of_3 = 90) {
    return correlations(micro, 302, revision,
                        "<ITEM ID=\"1\">" + correlate(3, weight_of_3) + correlate(2, 5) + "</ITEM><ITEM ID=\"200\">" +
                            correlate(2, 70) + correlate(9, 1) + "</ITEM>");
}

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Item 1's set: its micro pairs, by id.
inline Pairs item_1(uint32_t weight_of_3 = 90) { return {{2, 5}, {3, weight_of_3}}; }

}  // namespace support::genre_correlates
