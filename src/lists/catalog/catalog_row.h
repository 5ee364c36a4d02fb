// The shapes of the catalog's rows, and of the companion tables that the catalog hands out.
#pragma once

#include <cstdint>

// A list that comes with another and is linked to it as related.
struct vorn_lists_companion {
    const char* name;  // the service list name
    uint32_t reserved;
    uint32_t flags;  // vorn::lists::companion_flags
};

struct vorn_lists_companion_table {
    const vorn_lists_companion* rows;
    uint32_t count;
};

// Turns a caller's region or descriptor key into the catalog's own.
using vorn_lists_key_translator = const char* (*)(const char* key);

namespace vorn::lists {

namespace catalog_flags {
inline constexpr uint32_t match_values = 0x1;  // the custom values of elements take part in text matching
inline constexpr uint32_t per_language = 0x2;  // the list exists once per language and is retrieved with one
inline constexpr uint32_t cds_id_map = 0x4;    // marks the content id map; the engine does not read it
}  // namespace catalog_flags

namespace companion_flags {
// The companion is related of the second kind (the one that text searches go on into), else of the first.
inline constexpr uint32_t second_kind = 0x1;
}  // namespace companion_flags

namespace catalog {

struct Row {
    const char* list_key;
    const char* name;        // the service list name
    const char* region;      // NULL: any region
    const char* descriptor;  // NULL: any descriptor
    const char* storage;     // the storage name, or NULL
    uint32_t flags;          // catalog_flags
    bool companions;         // the genre companions come with it
};

}  // namespace catalog

}  // namespace vorn::lists
