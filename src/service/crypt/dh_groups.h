// The Diffie-Hellman groups. Both ends of a key exchange hold the same table: changing a row breaks every key made in
// its group. Each prime p is safe ((p - 1) / 2 is prime too), written in radix 64 with the digits 0-9, A-Z, a-z, + and
// /. A row's size in bytes is not that of its prime: it is what key texts are made for.
#pragma once

#include <array>
#include <cstdint>

struct vorn_dh_group {
    uint32_t size;
    const char* name;
    const char* base;
    const char* prime;
};

inline constexpr std::array<vorn_dh_group, 5> vorn_dh_groups{{
    // 2^56 - 2249
    {8, "DH-56", "2", "3///////St"},
    // 2^84 - 5297
    {16, "DH-84", "2", "///////////+jF"},
    // 2^512 - 38117
    {48, "DH-140", "4", "3//////////////////////////////////////////////////////////////////////////////////siR"},
    // 2^784 - 1204157
    {96, "DH-768", "4",
     "F//////////////////////////////////////////////////////////////////////////////////////////////////////////////"
     "////////////////xQ13"},
    // 2^1036 - 380957
    {128, "DH-1024", "4",
     "F//////////////////////////////////////////////////////////////////////////////////////////////////////////////"
     "//////////////////////////////////////////////////////////+Y/Z"},
}};

// The first group of at least `size` bytes; -1 when there is none.
constexpr int32_t vorn_dh_group_find(uint32_t size) {
    for (size_t index = 0; index < vorn_dh_groups.size(); ++index) {
        if (vorn_dh_groups[index].size >= size) return static_cast<int32_t>(index);
    }
    return -1;
}
