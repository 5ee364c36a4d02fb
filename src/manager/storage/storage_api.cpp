// The exported storage family: tasks on a store by its name, its folder, and its validation.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "manager/api.h"
#include "manager/storage/maintenance.h"
#include "mervo/storage.h"
#include "runtime/core/guards.h"
#include "runtime/log/log.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_storage");

namespace {

using sdkmgr::storage::StoreHooks;
using sdkmgr::storage::StoreId;

struct StoreName {
    std::string_view name;
    StoreId id;
};

constexpr StoreName store_names[] = {
    {MERVO_STORAGE_QUERYCACHE, StoreId::query_cache},
    {MERVO_STORAGE_CONTENTCACHE, StoreId::content_cache},
    {MERVO_STORAGE_LISTSCACHE, StoreId::list_store},
};

// The store of that exact name, and what its owner lends. A store whose owner is not in the library is unsupported.
vorn_result store_of(const char* name, StoreId* id, const StoreHooks** hooks) {
    if (!name) return VORN_FAIL(invalid_argument);
    const auto row = std::ranges::find(store_names, std::string_view(name), &StoreName::name);
    if (row == std::end(store_names)) return VORN_FAIL(invalid_argument);
    *id = row->id;
    *hooks = sdkmgr::storage::hooks_get(row->id);
    return *hooks ? vorn::ok : VORN_FAIL(unsupported);
}

bool is_cache(StoreId id) { return id != StoreId::list_store; }

// The export's own module reference, beside the one that the manager keeps.
struct ModuleHold {
    ModuleHold() {
        _sdkmgr_storage_maintenance_keep();
        _sdkmgr_storage_maintenance_init();
    }
    ~ModuleHold() { _sdkmgr_storage_maintenance_shutdown(); }
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;
};

constexpr uint64_t task_name_size = 64;

// Opens a cache and hands the store's current folder; `opened` is the cache's answer.
vorn_result prepare(const char* store, const char* suffix, StoreId* id, vorn::Block<char>* location, char* task,
                    vorn_result* opened) {
    const StoreHooks* hooks = nullptr;
    VORN_TRY(store_of(store, id, &hooks));
    vorn_string_snprintf(task, task_name_size, "%s%s", store, suffix);
    *opened = is_cache(*id) && hooks->open ? hooks->open() : vorn::ok;
    if (hooks->location_copy) VORN_TRY(hooks->location_copy(location->out()));
    return vorn::ok;
}

template <class Start>
vorn_result run_task(const char* store, const char* suffix, Start start) {
    const ModuleHold held;
    StoreId id{};
    vorn::Block<char> location;
    char task[task_name_size];
    vorn_result opened = vorn::ok;
    VORN_TRY(prepare(store, suffix, &id, &location, task, &opened));
    VORN_TRY(opened);
    return start(static_cast<uint32_t>(id), location.get(), task);
}

}  // namespace

mervo_result mervo_manager_storage_cleanup(const char* store, uint8_t async) {
    return sdkmgr::api_call(__func__, [&] {
        return run_task(store, "_cleanup", [&](uint32_t id, const char* location, const char* task) {
            return _sdkmgr_storage_cleanup_start(id, location, task, async, 0);
        });
    });
}

mervo_result mervo_manager_storage_compact(const char* store, uint8_t async) {
    return sdkmgr::api_call(__func__, [&] {
        return run_task(store, "_compact", [&](uint32_t id, const char* location, const char* task) {
            return _sdkmgr_storage_compact_start(id, location, task, async);
        });
    });
}

mervo_result mervo_manager_storage_flush(const char* store, uint8_t async) {
    return sdkmgr::api_call(__func__, [&] {
        return run_task(store, "_flush", [&](uint32_t id, const char* location, const char* task) {
            return _sdkmgr_storage_flush_start(id, location, task, async);
        });
    });
}

mervo_result mervo_manager_storage_location_set(const char* store, const char* folder) {
    return sdkmgr::api_call(__func__, [&] {
        const ModuleHold held;
        StoreId id{};
        const StoreHooks* hooks = nullptr;
        VORN_TRY(store_of(store, &id, &hooks));
        char task[task_name_size];
        vorn_string_snprintf(task, sizeof task, "%s_location_set", store);
        return _sdkmgr_storage_location_set(hooks->location_set, task, folder);
    });
}

mervo_result mervo_manager_storage_validate(const char* store, mervo_storage_validation* validation) {
    return sdkmgr::api_call(__func__, [&] {
        if (!validation) return VORN_FAIL(invalid_argument);
        *validation = {};
        const ModuleHold held;
        StoreId id{};
        vorn::Block<char> location;
        char task[task_name_size];
        vorn_result opened = vorn::ok;
        VORN_TRY(prepare(store, "_validate", &id, &location, task, &opened));
        mervo_storage_validation found{};
        if (opened != vorn::ok) {
            // A cache that cannot be opened is what validation found.
            found.code = opened;
            found.description = vorn_error_description(static_cast<uint16_t>(vorn::message_of(opened)));
        } else {
            VORN_TRY(_sdkmgr_storage_validate_task(static_cast<uint32_t>(id), location.get(), task, &found));
        }
        *validation = found;
        return vorn::ok;
    });
}
