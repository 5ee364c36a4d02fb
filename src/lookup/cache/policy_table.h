// What the query cache does with each request type: whether it stores the answers, how long they live, which text of
// the REQUEST names the request, and where a stored answer keeps its revision. Sorted by type code. A type without a
// row is not cached.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sdkmgr::lookup::cache_policy {

enum class Use : uint8_t { cached, not_cached };

struct Row {
    uint32_t type_code;
    Use use;
    uint32_t lifetime_seconds;
    const char* ident_path;     // into the REQUEST; NULL: the whole REQUEST names it
    const char* revision_path;  // into the stored RESPONSE, to the node with LEVEL and TAG; NULL: none
};

inline constexpr Use cached = Use::cached;
inline constexpr Use not_cached = Use::not_cached;
inline constexpr uint32_t week = 604800;
inline constexpr uint32_t four_days = 345600;
inline constexpr uint32_t two_days = 172800;
inline constexpr uint32_t two_hours = 7200;

inline constexpr Row rows[] = {
    {0x00000009, not_cached, week, nullptr, nullptr},      {0x00000063, cached, two_hours, nullptr, nullptr},
    {0x00000064, cached, two_hours, nullptr, nullptr},     {0x00000065, not_cached, week, nullptr, nullptr},
    {0x00000066, not_cached, week, nullptr, nullptr},      {0x00000103, cached, week, "TUI/$ID", "ALBUM/REV"},
    {0x00000104, cached, week, "TUI/$ID", "ALBUM/REV"},    {0x00000106, not_cached, week, nullptr, nullptr},
    {0x00000108, cached, week, "TUI/$ID", nullptr},        {0x0000010A, cached, week, "TUI/$ID", "DVD_SET/REV"},
    {0x0000010B, cached, week, "TUI/$ID", nullptr},        {0x0000010C, cached, week, "TUI/$ID", nullptr},
    {0x0000010D, cached, week, "TUI/$ID", nullptr},        {0x0000010E, cached, week, "TUI/$ID", nullptr},
    {0x00000111, cached, two_hours, "TUI/$ID", nullptr},   {0x00000160, cached, two_hours, nullptr, nullptr},
    {0x00000162, not_cached, two_hours, nullptr, nullptr}, {0x00000165, not_cached, week, nullptr, nullptr},
    {0x00000203, cached, week, nullptr, nullptr},          {0x0000020A, cached, week, nullptr, nullptr},
    {0x00000303, cached, two_days, nullptr, nullptr},      {0x00000304, cached, two_days, nullptr, nullptr},
    {0x00000305, cached, two_days, nullptr, nullptr},      {0x0000030A, cached, two_days, nullptr, nullptr},
    {0x0000030B, cached, two_days, nullptr, nullptr},      {0x0000030C, cached, two_days, nullptr, nullptr},
    {0x0000030E, cached, two_days, nullptr, nullptr},      {0x00000365, not_cached, week, nullptr, nullptr},
    {0x00000407, not_cached, week, nullptr, nullptr},      {0x00000603, cached, week, "$MUI_ID", "ALBUM/REV"},
    {0x00000703, not_cached, four_days, nullptr, nullptr}, {0x00000704, not_cached, four_days, nullptr, nullptr},
    {0x0000070F, not_cached, four_days, nullptr, nullptr}, {0x00000713, not_cached, week, nullptr, nullptr},
    {0x00000714, not_cached, week, nullptr, nullptr},      {0x00000720, not_cached, four_days, nullptr, nullptr},
    {0x00000803, cached, four_days, nullptr, nullptr},     {0x00000804, cached, four_days, nullptr, nullptr},
    {0x00000903, cached, week, nullptr, nullptr},          {0x00000A07, not_cached, week, nullptr, nullptr},
    {0x00000C10, cached, week, nullptr, nullptr},          {0x00001003, cached, week, "$VXUID", "ALBUM/REV"},
    {0x00001004, cached, week, "$VXUID", "ALBUM/REV"},     {0x00001006, not_cached, week, nullptr, nullptr},
    {0x00001008, cached, week, "$VXUID", nullptr},         {0x00001062, not_cached, two_hours, nullptr, nullptr},
    {0x00100340, cached, two_days, nullptr, nullptr},      {0x00200340, cached, two_days, nullptr, nullptr},
    {0x00400340, cached, two_days, nullptr, nullptr},      {0x00800340, cached, two_days, nullptr, nullptr},
    {0x01000103, cached, week, "TUI/$ID", nullptr},        {0x01000104, cached, week, "TUI/$ID", nullptr},
    {0x01000105, cached, week, "TUI/$ID", nullptr},        {0x01000108, not_cached, week, nullptr, nullptr},
    {0x0100010A, cached, week, "TUI/$ID", nullptr},        {0x0100010B, cached, week, nullptr, nullptr},
    {0x0100010C, cached, week, "TUI/$ID", nullptr},        {0x0100010D, cached, week, "TUI/$ID", nullptr},
    {0x0100010E, cached, week, nullptr, nullptr},          {0x01000111, cached, two_hours, "TUI/$ID", nullptr},
    {0x01000160, cached, two_hours, nullptr, nullptr},     {0x01000162, not_cached, two_hours, nullptr, nullptr},
    {0x01000511, cached, two_hours, "TUI/$ID", nullptr},   {0x01000560, cached, two_hours, nullptr, nullptr},
    {0x01000562, not_cached, two_hours, nullptr, nullptr}, {0x01000B30, cached, week, "$GENRE_ID", nullptr},
    {0x01001003, cached, week, "$VXUID", nullptr},         {0x01001004, cached, week, "$VXUID", nullptr},
    {0x01001062, not_cached, two_hours, nullptr, nullptr}, {0x02000103, cached, week, "TUI/$ID", nullptr},
    {0x02000104, cached, week, "TUI/$ID", nullptr},        {0x02000108, cached, week, nullptr, nullptr},
    {0x0200010A, cached, week, nullptr, nullptr},          {0x0200010B, cached, week, nullptr, nullptr},
    {0x0200010C, cached, week, nullptr, nullptr},          {0x0200010D, cached, week, nullptr, nullptr},
    {0x0200010E, cached, week, nullptr, nullptr},          {0x02001003, cached, week, "$VXUID", nullptr},
    {0x02001004, cached, week, "$VXUID", nullptr},         {0x02001008, cached, week, nullptr, nullptr},
    {0x04000009, not_cached, week, nullptr, nullptr},      {0x08000303, cached, two_days, nullptr, nullptr},
    {0x08000304, cached, two_days, nullptr, nullptr},      {0x08000305, cached, two_days, nullptr, nullptr},
    {0x1000020A, cached, week, nullptr, nullptr},          {0x2000030A, cached, two_days, nullptr, nullptr},
    {0x80000103, cached, week, "TUI/$ID", "ALBUM/REV"},    {0x80000203, cached, week, nullptr, nullptr},
    {0x80000303, cached, two_days, nullptr, nullptr},      {0x80000603, cached, week, "$MUI_ID", "ALBUM/REV"},
    {0x80000703, not_cached, four_days, nullptr, nullptr}, {0x80000803, cached, four_days, nullptr, nullptr},
    {0x80000903, cached, week, nullptr, nullptr},          {0x80001003, cached, week, "$VXUID", "ALBUM/REV"},
    {0x88000303, cached, two_days, nullptr, nullptr},
};

static_assert(std::size(rows) == 95);
static_assert(std::ranges::adjacent_find(rows, std::ranges::greater_equal{}, &Row::type_code) == std::end(rows));

// The row of a type code, or NULL.
constexpr const Row* find(uint32_t type_code) {
    const Row* row = std::ranges::lower_bound(rows, type_code, {}, &Row::type_code);
    return row != std::end(rows) && row->type_code == type_code ? row : nullptr;
}

}  // namespace sdkmgr::lookup::cache_policy
