// The key map of the XML-backed data objects: for each context, the keys it knows and the path that answers each; and
// the three small maps beside it (element and type names to contexts, contexts to locale groups, keys counted over a
// path of their own). All four are constant tables: nothing is built, counted or locked to read them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sdkmgr::kmo_xml {

// How a row answers.
enum class Handler : uint8_t {
    path,  // the path on the object's tree
    zero,  // the text "0" whatever the tree holds; counting or taking a child is an invalid argument
    // The tracks whose number is the matched track's at the ordinal: the path, for ordinals up to the key's count
    // alone, answered through the album's index of track numbers where that gives what the path does. A track number
    // "*" equals every matched track, so without the bound a reader that goes on until the first absent ordinal would
    // never stop.
    matched_tracks,
};

// One key of a context. A row without path marks a key that the context knows but never answers.
struct KeyRow {
    std::string_view key;
    const char* path = nullptr;
    Handler handler = Handler::path;
};

struct KeyTable {
    std::string_view context;
    std::span<const KeyRow> rows;
};

// A name and what it maps to; the value may be NULL.
struct NameEntry {
    std::string_view name;
    const char* value = nullptr;
};

// The variable that "%ORD" in a path reads: the ordinal that the caller asked for.
inline constexpr std::string_view ordinal_variable = "%ORD";

constexpr bool has_ordinal_variable(const char* path) {
    return path && std::string_view(path).find(ordinal_variable) != std::string_view::npos;
}

// The key table of a context, whose name is compared ignoring ASCII case; NULL when it has none.
const KeyTable* key_table_find(std::string_view context);

// The row of a key, compared exactly; NULL when the table has none.
const KeyRow* key_row_find(const KeyTable& table, std::string_view key);

// The context of a root element name, context name or identifier type, compared exactly; NULL when absent.
const char* context_of_type(std::string_view name);

// Whether the locale-group map holds the context (exactly), and its group, which may be NULL.
bool locale_group_entry(std::string_view context, const char** group);

// The path that counts a key in every context; NULL when the key has none.
const char* count_path_find(std::string_view key);

// The whole tables, for tests.
std::span<const KeyTable> key_tables();
std::span<const NameEntry> count_path_entries();

}  // namespace sdkmgr::kmo_xml
