/*
 * Forwards the engine's calls to the function slots of a source or sink table, a NULL table or an
 * empty slot counting as success. Plain calls go straight through call; the gets go through fetch,
 * which empties the Fetched it is given and then lets the slot fill its fields. What a get hands
 * over stays in that Fetched until the next get into it, an explicit give_back or its destructor.
 * Listing group keys stands apart, since its caller must learn whether the slot exists.
 */
#include "lists/sources/calls.h"

#include <algorithm>
#include <utility>

#include "runtime/core/guards.h"

namespace vorn::lists {

namespace {

template <class Slot, class... Arguments>
vorn_result call(const auto* table, Slot slot, Arguments... arguments) {
    if (!table || !(table->*slot)) return ok;
    return (table->*slot)(arguments...);
}

// A failing get may have set some out-parameters: what it set is given back too.
template <class Slot, class... Arguments>
vorn_result fetch(const sdkmgr_lists_source* source, Slot slot, Fetched& fetched, Arguments... arguments) {
    // The get overwrites these fields, so an earlier result still held here would lose its free
    // function and never be freed.
    fetched.give_back();
    return call(source, slot, arguments..., &fetched.data, &fetched.size, &fetched.stream, &fetched.free_context,
                &fetched.free_function, &fetched.format);
}

}  // namespace

void Fetched::give_back() {
    // The free function is taken out before it runs, so a second give_back, such as the
    // destructor's after an explicit one, finds none. It runs before the fields below are cleared,
    // because they are its arguments.
    if (const auto free = std::exchange(free_function, nullptr)) free(free_context, data, stream);
    data = nullptr;
    size = 0;
    stream = nullptr;
    format = 0;
    free_context = nullptr;
}

vorn_result source_open(const sdkmgr_lists_source* source, void* source_data, const char* name, const char* language,
                        uint32_t revision) {
    return call(source, &sdkmgr_lists_source::open, source_data, name, language, revision);
}

vorn_result source_header_get(const sdkmgr_lists_source* source, void* source_data, const char* name,
                              Fetched& fetched) {
    return fetch(source, &sdkmgr_lists_source::init_data_get, fetched, source_data, name);
}

vorn_result source_whole_get(const sdkmgr_lists_source* source, void* source_data, const char* name, Fetched& fetched) {
    return fetch(source, &sdkmgr_lists_source::whole_data_get, fetched, source_data, name);
}

vorn_result source_group_get(const sdkmgr_lists_source* source, void* source_data, const char* name, uint32_t group_key,
                             Fetched& fetched) {
    return fetch(source, &sdkmgr_lists_source::group_data_get, fetched, source_data, name, group_key);
}

vorn_result source_group_keys(const sdkmgr_lists_source* source, void* source_data, const char* name,
                              Array<uint32_t>& keys, bool* listed) {
    keys.clear();
    *listed = source && source->group_keys_get;
    if (!*listed) return ok;
    const auto each = [](void* walk_data, uint32_t key) { return static_cast<Array<uint32_t>*>(walk_data)->add(key); };
    // A failure, including one from each when the array cannot grow, is answered at once and may
    // leave keys partly filled and unsorted.
    if (const vorn_result result = source->group_keys_get(source_data, name, each, &keys)) return result;
    if (const vorn_result result = keys.sort()) return result;
    // A source may name a key twice; each is fetched once.
    const auto all = keys.span();
    // unique drops only neighbours, hence the sort above. Keys 9, 5, 5 sort to 5, 5, 9 and become
    // 5, 9 and a leftover; kept is 2, and the loop cuts one key off the end.
    const auto kept = static_cast<uint32_t>(std::unique(all.begin(), all.end()) - all.begin());
    while (keys.size() > kept) {
        if (const vorn_result result = keys.remove_at(keys.size() - 1)) return result;
    }
    return ok;
}

vorn_result sink_begin(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, uint32_t list_id,
                       const char* language, uint32_t revision) {
    return call(sink, &sdkmgr_lists_sink::begin, sink_data, name, list_id, language, revision);
}

vorn_result sink_commit(const sdkmgr_lists_sink* sink, void* sink_data, const char* name) {
    return call(sink, &sdkmgr_lists_sink::commit, sink_data, name);
}

vorn_result sink_header_write(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, const void* data,
                              uint64_t size) {
    return call(sink, &sdkmgr_lists_sink::init_data_write, sink_data, name, data, size);
}

vorn_result sink_group_write(const sdkmgr_lists_sink* sink, void* sink_data, const char* name, uint32_t group_key,
                             void* data, uint64_t size) {
    return call(sink, &sdkmgr_lists_sink::group_write, sink_data, name, group_key, data, size);
}

}  // namespace vorn::lists
