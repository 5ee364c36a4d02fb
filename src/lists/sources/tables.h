// The two tables through which the list engine reads and writes list data: a source (the service, the local list store,
// a text, an installer's database) and a sink (the local list store). The engine never reads or writes anything else.
//
// Whoever hands the engine a table hands it an opaque data pointer with it, which comes first in every call. That data
// lives at least until the engine returns, and as long as a partial list loaded through it lives: its element groups
// are read on demand. Any slot may be NULL; the engine then skips that step.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

struct vorn_stream_record;

// Frees what a get handed over. The engine calls it once, when it has read the data, with the get's free context.
using sdkmgr_lists_free_function = void (*)(void* free_context, void* data, vorn_stream_record* stream);

// A get hands over either bytes with their size or a data stream, never both, and sets every out-parameter: a get that
// has nothing answers no data, size 0 and no stream. `format` is one of vorn::lists::data_format.
using sdkmgr_lists_get = vorn_result (*)(void* source_data, const char* name, void** data, uint64_t* size,
                                         vorn_stream_record** stream, void** free_context,
                                         sdkmgr_lists_free_function* free_function, uint32_t* format);

struct sdkmgr_lists_source {
    // Readies the source for a list. `revision` is 0 for a first load, and a reload's present revision.
    vorn_result (*open)(void* source_data, const char* name, const char* language, uint32_t revision);
    // The header record of a stored list.
    sdkmgr_lists_get init_data_get;
    // A whole list: the service's list XML.
    sdkmgr_lists_get whole_data_get;
    // One element group of a stored list.
    vorn_result (*group_data_get)(void* source_data, const char* name, uint32_t group_key, void** data, uint64_t* size,
                                  vorn_stream_record** stream, void** free_context,
                                  sdkmgr_lists_free_function* free_function, uint32_t* format);
    // The keys under which element groups of a stored list are kept: `each` is called once for every key, in any
    // order, and a failure that it answers ends the walk with that failure. A source that has this slot serves no
    // group under any other key, so a reader that needs every group fetches these alone; without it, a reader walks
    // the keys that the header's values span.
    vorn_result (*group_keys_get)(void* source_data, const char* name,
                                  vorn_result (*each)(void* walk_data, uint32_t key), void* walk_data);
};
static_assert(sizeof(sdkmgr_lists_source) == 5 * sizeof(void*));

struct sdkmgr_lists_sink {
    // 0 to go on, or vorn::lists::sink_holds_revision when the sink has this revision or a newer one already.
    vorn_result (*begin)(void* sink_data, const char* name, uint32_t list_id, const char* language, uint32_t revision);
    vorn_result (*commit)(void* sink_data, const char* name);
    // The header record of a stored list.
    vorn_result (*init_data_write)(void* sink_data, const char* name, const void* data, uint64_t size);
    // One element group under its key; or, under key 0, a whole list XML text, which then belongs to the sink.
    vorn_result (*group_write)(void* sink_data, const char* name, uint32_t group_key, void* data, uint64_t size);
};
static_assert(sizeof(sdkmgr_lists_sink) == 4 * sizeof(void*));

namespace vorn::lists {

namespace data_format {
inline constexpr uint32_t list_xml = 1;
inline constexpr uint32_t records = 2;
}  // namespace data_format

// The bare answer of a sink's begin, and of a render that it stopped.
inline constexpr vorn_result sink_holds_revision = 416;

}  // namespace vorn::lists

// Who answers for the source data of stored lists. A partial list fetches its groups through the source data that it
// was read with, for as long as it lives, whoever loaded it and whoever holds it later; so the data's owner is told
// when a list takes the data and when that list ends. `keep` says whether the list now holds the data: only then is
// `release` called, once, as the list is destroyed, with whether a reload found the list outdated.
struct vorn_lists_source_keeper {
    bool (*keep)(const sdkmgr_lists_source* source, void* source_data);
    void (*release)(const sdkmgr_lists_source* source, void* source_data, uint8_t updated);
};

// The keeper of every stored list from now on; NULL for none. The table must outlive every list.
void vorn_lists_source_keeper_set(const vorn_lists_source_keeper* keeper);
