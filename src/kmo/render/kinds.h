// The names of the numbers in render templates: what a row stands for, how often it repeats, and the render flags that
// select it. Templates handed in through the data-object interface use the same numbers.
#pragma once

#include <cstdint>

namespace sdkmgr::render {

namespace kind {
inline constexpr uint32_t value = 1;            // an element (member) per value, with attributes from the sub-template
inline constexpr uint32_t child = 2;            // an element per child, filled from it with the sub-template
inline constexpr uint32_t typed_child = 3;      // as child, with the sub-template row named by the child's context
inline constexpr uint32_t attribute = 4;        // the value as an attribute of the element being filled
inline constexpr uint32_t group = 5;            // an element filled from the same object and ordinal
inline constexpr uint32_t group_per_value = 6;  // a group for each value of the key, at that value's ordinal
inline constexpr uint32_t group_per_child = 7;  // a group for each child of the key, at that child's ordinal
inline constexpr uint32_t literal = 8;          // the key itself as the attribute's text
inline constexpr uint32_t first_flag = 9;       // "Y" at ordinal 1, else "N"
inline constexpr uint32_t boolean = 10;         // the value read as a boolean, "Y" or "N"
inline constexpr uint32_t negated = 11;         // the same, turned round
inline constexpr uint32_t boolean_value = 12;   // as value, with the text read as a boolean
}  // namespace kind

namespace multiplicity {
inline constexpr uint32_t once = 1;      // only the start ordinal
inline constexpr uint32_t numbered = 2;  // every ordinal up to the first absent one, each XML element with ORD
inline constexpr uint32_t repeated = 3;  // the same without ORD; so is any value but 1 and 2
}  // namespace multiplicity

// Render flags. In a row's level flags they select it; 0 is a row that is always rendered.
namespace flag {
inline constexpr uint32_t always = 0;
inline constexpr uint32_t standard = 0x1;
inline constexpr uint32_t credits = 0x2;
inline constexpr uint32_t name_parts = 0x4;  // FAMILY, GIVEN, PREFIX, SORTABLE of a name
inline constexpr uint32_t embedded = 0x10;   // the serialized form as element KMO
inline constexpr uint32_t product_id = 0x20;
inline constexpr uint32_t discover_seed = 0x40;
inline constexpr uint32_t tui = 0x80;
inline constexpr uint32_t vxid = 0x100;
inline constexpr uint32_t vxuid = 0x200;
inline constexpr uint32_t genre_level1 = 0x1000;
inline constexpr uint32_t genre_level2 = 0x2000;
inline constexpr uint32_t genre_level3 = 0x4000;
inline constexpr uint32_t json = 0x10000;      // read only by the exported render
inline constexpr uint32_t internal = 0x80000;  // internal identifiers and raw data
inline constexpr uint32_t external_ids = 0x200000;
inline constexpr uint32_t content = 0x400000;
inline constexpr uint32_t global_id = 0x800000;
inline constexpr uint32_t mood_tempo = 0x1000000;
inline constexpr uint32_t alternates = 0x2000000;
inline constexpr uint32_t classical = 0x4000000;
inline constexpr uint32_t raw_sort = 0x8000000;
// Regional names and titles, the credits of seasons and series, match details. In render flags it also leaves out the
// values that the provider enumerates.
inline constexpr uint32_t regional = 0x10000000;
inline constexpr uint32_t no_enumerated = regional;
// The rows of the serialized form; in render flags it also makes XML compact, as the top bit does.
inline constexpr uint32_t serialization = 0x20000000;
inline constexpr uint32_t never = 0x40000000;  // in level flags only: the row is never rendered
inline constexpr uint32_t compact = 0x80000000;
inline constexpr uint32_t from_xml_text = 0x0FF00000;  // the flags of objects made from XML text
}  // namespace flag

}  // namespace sdkmgr::render
