// The type codes of follow-up requests: by the object type of a relation, and by the kind of a video or TV request.
// Restructured video answers take the elements of related objects from here too.
#pragma once

#include <cstdint>
#include <iterator>

namespace sdkmgr::lookup::followup::tables {

// The three requests about one object; 0 where none is made.
struct Codes {
    uint32_t object = 0;
    uint32_t link = 0;
    uint32_t extra = 0;
};

inline constexpr Codes album_codes{0x103, 0x1000103, 0x2000103};
inline constexpr uint32_t work_code = 0x108;

// By "IDRELATION/$OBJECT_TYPE": the element that holds an object of that type, and the requests made for it. Another
// type is skipped.
struct RelationRow {
    const char* object_type;
    const char* element;
    Codes codes;
};

// clang-format off
inline constexpr RelationRow relation_rows[] = {
    {"DVDCASE", "DVD_SET", {0x10A, 0x100010A, 0x200010A}},
    {"MEDIA_OBJECT", "MEDIA_OBJECT", {0x10B, 0x100010B, 0x200010B}},
    {"CONTRIBUTOR", "CONTRIBUTOR", {0x10E, 0x100010E, 0x200010E}},
    {"SERIES", "SERIES", {0x10C, 0x100010C, 0x200010C}},
    {"SEASON", "SEASON", {0x10D, 0x100010D, 0x200010D}},
};
// clang-format on
static_assert(std::size(relation_rows) == 5);

// By request kind: the element that holds the objects, and the requests made for each. The name is also the one that
// the merges read objects of that kind under, except for acoustic matches, which have none of their own.
struct KindRow {
    uint32_t kind;
    const char* element;
    bool named;  // the element is the kind's own name
    Codes codes;
};

// clang-format off
inline constexpr KindRow kind_rows[] = {
    {0x0A, "DVD_SET", true, {0x10A, 0x100010A, 0x200010A}},
    {0x0B, "MEDIA_OBJECT", true, {0x10B, 0x100010B, 0x200010B}},
    {0x0C, "SERIES", true, {}},
    {0x0D, "SEASON", true, {}},
    {0x0E, "CONTRIBUTOR", true, {0x10E, 0x100010E, 0x200010E}},
    {0x13, "TVPROGRAM", false, {0x111, 0x1000111, 0}},
    {0x14, "TVPROGRAM", false, {0x111, 0x1000111, 0}},
    {0x62, "TVCHANNEL", true, {0x160, 0x1000160, 0}},
};
// clang-format on
static_assert(std::size(kind_rows) == 8);

}  // namespace sdkmgr::lookup::followup::tables
