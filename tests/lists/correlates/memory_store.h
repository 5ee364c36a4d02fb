// A store of list data in memory, as the local list store keeps it: a header and records under keys, read through a
// source table and written through a sink table.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lists/sources/tables.h"
#include "runtime/core/memory.h"

namespace correlates_test {

// Serves as both ends of the list store interface: `source` reads from `headers`, `records` and
// the wholes, and `sink` writes into the same `headers` and `records`, so a rendered store can be
// opened again. The counters let a test see which calls reached it.
struct MemoryStore {
    std::map<std::string, std::string> headers;
    // Ordered by name and then by key, so the keys of one name are walked in ascending order.
    std::map<std::pair<std::string, uint32_t>, std::string> records;
    // What a whole get hands over, in what format; none when empty.
    std::string whole;
    std::map<std::string, std::string> wholes;  // by name, before `whole`
    uint32_t whole_format = 1;

    // `gets` counts header, whole and group reads, found or not; `given` counts just those that
    // handed over data, to be matched by `freed`. Walks over the keys are not counted.
    int opens = 0, gets = 0, given = 0, freed = 0;
    std::map<std::string, uint32_t> opened;  // the revision that each name was last opened with
    std::vector<std::string> calls;          // of the sink
    // A value other than 0 is what `begin` returns, after it has recorded its call.
    vorn_result begin_answer = 0;
    std::map<uint32_t, std::string> texts;  // group writes of key 0 that the sink keeps

    // The data pointer passed beside a source or sink has to be the store itself.
    static MemoryStore& of(void* data) { return *static_cast<MemoryStore*>(data); }

    // Hands over a copy whose free function checks that it gets this store as its context.
    void hand_over(const std::string& bytes, void** data, uint64_t* size, void** context,
                   sdkmgr_lists_free_function* free) {
        // One byte more than `size` tells, for a closing zero, so even an empty string is handed
        // over as a block that is not null.
        char* copy = new char[bytes.size() + 1];
        std::memcpy(copy, bytes.data(), bytes.size());
        copy[bytes.size()] = 0;
        *data = copy;
        *size = bytes.size();
        *context = this;
        *free = [](void* owner, void* block, vorn_stream_record*) {
            // The lambda captures nothing, as it must become a plain function pointer, so the
            // store is reached through the context.
            ++of(owner).freed;
            delete[] static_cast<char*>(block);
        };
        ++given;
    }

    // Sets each output before the lookup, so that a get without data leaves no stale pointer.
    // `hand_over` then fills in the rest, but the stream stays null.
    static void nothing(void** data, uint64_t* size, vorn_stream_record** stream, void** context,
                        sdkmgr_lists_free_function* free) {
        *data = nullptr;
        *size = 0;
        *stream = nullptr;
        *context = nullptr;
        *free = nullptr;
    }
};

// An absent key is success, format 2 and no data.
inline constexpr sdkmgr_lists_source source{
    .open = [](void* data, const char* name, const char*, uint32_t revision) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        ++store.opens;
        // A null name is kept as the empty one, since a string cannot be made from null.
        store.opened[name ? name : ""] = revision;
        return 0;
    },
    .init_data_get = [](void* data, const char* name, void** out, uint64_t* size, vorn_stream_record** stream,
                        void** context, sdkmgr_lists_free_function* free, uint32_t* format) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        ++store.gets;
        MemoryStore::nothing(out, size, stream, context, free);
        *format = 2;
        // Without a header the format tells two cases apart: 0 when the store has whole data under
        // whatever name, 2 when it has none. The XML fixture fills just `wholes`, so its header
        // get answers 0.
        const auto found = store.headers.find(name ? name : "");
        if (found != store.headers.end()) {
            store.hand_over(found->second, out, size, context, free);
        } else if (!store.whole.empty() || !store.wholes.empty()) {
            *format = 0;
        }
        return 0;
    },
    .whole_data_get = [](void* data, const char* name, void** out, uint64_t* size, vorn_stream_record** stream,
                         void** context, sdkmgr_lists_free_function* free, uint32_t* format) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        ++store.gets;
        MemoryStore::nothing(out, size, stream, context, free);
        *format = store.whole_format;
        // An entry under the name wins even when it is empty; then nothing is handed over and
        // `whole` is not tried.
        const auto named = store.wholes.find(name ? name : "");
        const std::string& whole = named != store.wholes.end() ? named->second : store.whole;
        if (!whole.empty()) store.hand_over(whole, out, size, context, free);
        return 0;
    },
    .group_data_get = [](void* data, const char* name, uint32_t key, void** out, uint64_t* size,
                         vorn_stream_record** stream, void** context, sdkmgr_lists_free_function* free,
                         uint32_t* format) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        ++store.gets;
        MemoryStore::nothing(out, size, stream, context, free);
        *format = 2;
        const auto found = store.records.find({name, key});
        if (found != store.records.end()) store.hand_over(found->second, out, size, context, free);
        return 0;
    },
    .group_keys_get = [](void* data, const char* name, vorn_result (*each)(void*, uint32_t),
                         void* walk_data) -> vorn_result {
        // Records of other lists share the map and are skipped. The first result that is not 0
        // ends the walk and is passed on.
        for (const auto& [at, record] : MemoryStore::of(data).records) {
            if (at.first != name) continue;
            if (const vorn_result result = each(walk_data, at.second)) return result;
        }
        return 0;
    },
};

// Copies the bytes it is given and leaves the block to the caller, unlike `text_sink`.
inline constexpr sdkmgr_lists_sink sink{
    .begin = [](void* data, const char* name, uint32_t id, const char*, uint32_t revision) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        store.calls.push_back("begin " + std::string(name) + " " + std::to_string(id) + " " + std::to_string(revision));
        return store.begin_answer;
    },
    .commit = [](void* data, const char* name) -> vorn_result {
        MemoryStore::of(data).calls.push_back("commit " + std::string(name));
        return 0;
    },
    .init_data_write = [](void* data, const char* name, const void* bytes, uint64_t size) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        store.calls.push_back("header");
        // Built from pointer and size, because packed bytes may contain zeros.
        store.headers[name] = std::string(static_cast<const char*>(bytes), size);
        return 0;
    },
    .group_write = [](void* data, const char* name, uint32_t key, void* bytes, uint64_t size) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        store.calls.push_back("group " + std::to_string(key));
        store.records[{name, key}] = std::string(static_cast<const char*>(bytes), size);
        return 0;
    },
};

// A sink that takes the text of a correlates document, which is then its own.
inline constexpr sdkmgr_lists_sink text_sink{
    .begin = sink.begin,
    .commit = sink.commit,
    .group_write = [](void* data, const char*, uint32_t key, void* bytes, uint64_t size) -> vorn_result {
        MemoryStore& store = MemoryStore::of(data);
        store.calls.push_back("text " + std::to_string(key));
        // The last byte closes the text and is dropped, so `size` must be at least 1. The copy has
        // to be made before the block is freed.
        store.texts[key] = std::string(static_cast<const char*>(bytes), size - 1);
        vorn_memory_free(bytes);
        return 0;
    },
};

}  // namespace correlates_test
