// The engine's side of the source and sink tables: calls that skip an empty slot, and what a get handed over, which
// goes back to its source at the end of the scope.
#pragma once

#include <cstdint>

#include "lists/sources/tables.h"
#include "runtime/containers/vector2.h"

namespace vorn::lists {

class Fetched {
public:
    Fetched() = default;
    Fetched(const Fetched&) = delete;
    Fetched& operator=(const Fetched&) = delete;
    ~Fetched() { give_back(); }

    // Calls the free function, once.
    void give_back();

    bool empty() const { return size == 0 && !stream; }

    void* data = nullptr;
    uint64_t size = 0;
    vorn_stream_record* stream = nullptr;
    uint32_t format = 0;
    void* free_context = nullptr;
    sdkmgr_lists_free_function free_function = nullptr;
};

// Each answers 0 for a NULL table or slot, having handed over nothing. A get first gives back what `fetched` held.
vorn_result source_open(const sdkmgr_lists_source* source, void* source_data, const char* name, const char* language,
                        uint32_t revision);
vorn_result source_header_get(const sdkmgr_lists_source* source, void* source_data, const char* name, Fetched& fetched);
vorn_result source_whole_get(const sdkmgr_lists_source* source, void* source_data, const char* name, Fetched& fetched);
vorn_result source_group_get(const sdkmgr_lists_source* source, void* source_data, const char* name, uint32_t group_key,
                             Fetched& fetched);
// The keys of the list's stored groups, ascending and each once. `listed` says whether the source could list them;
// when it could not, `keys` stays empty.
vorn_result source_group_keys(const sdkmgr_lists_source* source, void* source_data, const char* name,
                              Array<uint32_t>& keys, bool* listed);

vorn_result sink_begin(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, uint32_t list_id,
                       const char* language, uint32_t revision);
vorn_result sink_commit(const sdkmgr_lists_sink* sink, void* sink_data, const char* name);
vorn_result sink_header_write(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, const void* data,
                              uint64_t size);
vorn_result sink_group_write(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, uint32_t group_key,
                             void* data, uint64_t size);

}  // namespace vorn::lists
