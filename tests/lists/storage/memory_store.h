// A store of list records in memory: the sink writes into it, the source reads it back. The tests and the fuzz target
// of stored lists share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "lists/sources/tables.h"

namespace storage_test {

// The bytes live in the map's strings, and the source hands out pointers into them. The store must
// therefore outlive its readers, and a group must not be written again while one of them uses it.
struct Store {
    std::string header;
    std::map<uint32_t, std::string> groups;
    std::map<uint32_t, uint32_t> formats;  // by key, where not records
    int commits = 0;
    std::map<uint32_t, int> fetches;  // of groups, by key
    // Compared with the number of different keys fetched, not with the number of calls. With a
    // limit of 2, keys 5, 5 and 7 pass and the next call fails, even for key 5.
    size_t fetch_limit = SIZE_MAX;    // fetches past it fail, so that a walk that runs away ends
    std::mutex mutex;
};

// The context given to the sink and the source must point to a Store, as nothing here can check
// it.
inline Store& store_of(void* data) { return *static_cast<Store*>(data); }

inline constexpr sdkmgr_lists_sink sink{
    .begin = [](void*, const char*, uint32_t, const char*, uint32_t) -> vorn_result { return 0; },
    .commit = [](void* data, const char*) -> vorn_result {
        ++store_of(data).commits;
        return 0;
    },
    .init_data_write = [](void* data, const char*, const void* bytes, uint64_t size) -> vorn_result {
        store_of(data).header.assign(static_cast<const char*>(bytes), size);
        return 0;
    },
    .group_write = [](void* data, const char*, uint32_t key, void* bytes, uint64_t size) -> vorn_result {
        // Writing a key a second time replaces its bytes.
        store_of(data).groups[key].assign(static_cast<const char*>(bytes), size);
        return 0;
    },
};

inline constexpr sdkmgr_lists_source source{
    .init_data_get = [](void* data, const char*, void** bytes, uint64_t* size, vorn_stream_record** stream,
                        void** free_context, sdkmgr_lists_free_function* free_function,
                        uint32_t* format) -> vorn_result {
        // The free function stays null because the store keeps the bytes.
        Store& store = store_of(data);
        *bytes = store.header.data();
        *size = store.header.size();
        *stream = nullptr;
        *free_context = nullptr;
        *free_function = nullptr;
        *format = 2;
        return 0;
    },
    .group_data_get = [](void* data, const char*, uint32_t key, void** bytes, uint64_t* size,
                         vorn_stream_record** stream, void** free_context, sdkmgr_lists_free_function* free_function,
                         uint32_t* format) -> vorn_result {
        Store& store = store_of(data);
        // Guards the counts that several reading threads may change at once. The sink's writes
        // take no lock, so they must be over before such reading starts.
        const std::lock_guard<std::mutex> held(store.mutex);
        if (store.fetches.size() >= store.fetch_limit) return 0x90170002;
        // Counted before the look-up, so a fetch of a key that the store lacks counts too.
        ++store.fetches[key];
        *bytes = nullptr;
        *size = 0;
        *stream = nullptr;
        *free_context = nullptr;
        *free_function = nullptr;
        *format = 2;
        const auto found = store.groups.find(key);
        // A missing group is a success with null bytes and size 0, not a failure.
        if (found == store.groups.end()) return 0;
        // Looked up by count first, since indexing alone would insert a format of 0 for a key that
        // has none.
        if (store.formats.count(key)) *format = store.formats[key];
        *bytes = found->second.data();
        *size = found->second.size();
        return 0;
    },
    .group_keys_get = [](void* data, const char*, vorn_result (*each)(void*, uint32_t),
                         void* walk_data) -> vorn_result {
        // Goes through the keys in rising order and stops at the first failure, which it returns.
        for (const auto& [key, group] : store_of(data).groups) {
            if (const vorn_result result = each(walk_data, key)) return result;
        }
        return 0;
    },
};

}  // namespace storage_test
