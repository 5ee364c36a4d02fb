// The tables of the statistics store, vx_stats.vxdb, field by field. Stored stores rely on it: a table of another
// layout is dropped and made anew, with every row it held.
#pragma once

#include <cstdint>

#include "mervo/storage.h"

namespace sdkmgr::stats {

struct FieldLayout {
    const char* name;
    uint32_t type;
    uint32_t flags;
};

struct TableLayout {
    const char* name;
    uint32_t count;
    FieldLayout fields[3];
};

enum TableIndex { scenario_table, event_table, occurrence_table, table_count };

inline constexpr const char* store_name = "vx_stats.vxdb";

namespace layout {
inline constexpr uint32_t text = MERVO_STORAGE_FIELD_TEXT;
inline constexpr uint32_t binary = MERVO_STORAGE_FIELD_BINARY;
inline constexpr uint32_t key = MERVO_STORAGE_FLAG_KEY;
inline constexpr uint32_t unique = MERVO_STORAGE_FLAG_KEY | MERVO_STORAGE_FLAG_UNIQUE;

inline constexpr TableLayout table_layouts[table_count] = {
    {"vx_stats_scenario", 3, {{"client_id", text, 0}, {"scenario_id", text, 0}, {"scenario_blob", text, 0}}},
    {"vx_stats_event", 3, {{"client_id", text, 0}, {"event_blob", binary, 0}, {"event_hash", text, unique}}},
    {"vx_stats_occurrence", 2, {{"event_hash", text, key}, {"occurrence_blob", text, 0}}},
};
}  // namespace layout

using layout::table_layouts;

}  // namespace sdkmgr::stats
