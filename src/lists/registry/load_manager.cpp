#include "lists/registry/load_manager.h"

#include "lists/records/list.h"
#include "runtime/containers/hashtable.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_load_manager");

namespace {

using vorn::lists::GroupLoad;

struct Waiter {
    const vorn_lists_load_callbacks* callbacks;
    void* request;
};

struct Load {
    uint32_t uses = 1;
    vorn::Array<Waiter> waiters;
    vorn::Ref<vorn_event> done;
    vorn_result result = vorn::ok;
};

constexpr uint32_t table_flags = vorn::container::locked | vorn::container::case_sensitive | vorn::container::unique;
// Loads in flight. An entry leaves the table when its load has ended, and is freed at its last use.
constinit vorn::Global<vorn::Table<Load>> loads{table_flags};
constinit vorn_critsec* loads_lock = nullptr;

struct Key {
    Key(const char* name, const char* language_id, uint32_t revision, const sdkmgr_lists_source* source) {
        vorn_string_snprintf(text, sizeof text, "%s_%s_%d_%p", name, language_id ? language_id : "", revision,
                             static_cast<const void*>(source));
    }
    char text[200];
};

// Under the lock.
void release_load(Load* load) {
    if (--load->uses == 0) vorn::destroy(load);
}

vorn_result wait_for(Load* load) {
    const vorn_result waited = vorn_event_wait(load->done.get(), UINT32_MAX);
    const vorn::Lock locked(loads_lock);
    const vorn_result result = waited != vorn::ok ? waited : load->result;
    release_load(load);
    return result;
}

// Every caller that waited registers the result, the loader first; the first that fails ends the walk.
vorn_result register_waiters(Load& load, void* result_data) {
    for (const Waiter& waiter : load.waiters) {
        if (waiter.callbacks->register_result) {
            VORN_TRY(waiter.callbacks->register_result(waiter.request, result_data));
        }
    }
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_load_manager_initialize() { return vorn_critsec_create(&loads_lock); }

vorn_result vorn_lists_load_manager_shutdown() {
    loads.reset();
    vorn_critsec_delete(loads_lock);
    loads_lock = nullptr;
    return vorn::ok;
}

vorn_result vorn_lists_load_manager_load(const char* name, const char* language_id, uint32_t revision,
                                         const sdkmgr_lists_source* source, const vorn_lists_load_callbacks* callbacks,
                                         void* request, uint8_t* loaded_here) {
    if (vorn_string_is_empty(name) || !callbacks || !callbacks->load) return VORN_FAIL(invalid_argument);
    if (!loads_lock) return VORN_FAIL(not_initialized);
    const Key key(name, language_id, revision, source);
    Load* load = nullptr;
    bool waiting = false;
    {
        const vorn::Lock locked(loads_lock);
        if (callbacks->check) {
            uint8_t done = 0;
            const vorn_result checked = callbacks->check(request, name, language_id, revision, &done);
            if (checked != vorn::ok && !vorn_not_found(checked)) return checked;
            if (checked == vorn::ok && done) {
                vorn::set_if_wanted(loaded_here, 0);
                return vorn::ok;
            }
        }
        if ((load = loads.find(key.text))) {
            VORN_TRY(load->waiters.add({callbacks, request}));
            ++load->uses;
            waiting = true;
        } else {
            vorn::Owned<Load> made = vorn::create<Load>();
            if (!made) return VORN_FAIL(out_of_memory);
            VORN_TRY(made->waiters.add({callbacks, request}));
            VORN_TRY(vorn_event_create(made->done.out(), false, true));
            VORN_TRY(loads.insert(key.text, made.get()));
            load = made.take();
        }
    }
    if (waiting) {
        VORN_TRY(wait_for(load));
        vorn::set_if_wanted(loaded_here, 0);
        return vorn::ok;
    }

    void* result_data = nullptr;
    void (*free_result)(void*) = nullptr;
    vorn_result result = callbacks->load(request, name, language_id, revision, &result_data, &free_result);

    const vorn::Lock locked(loads_lock);
    if (result == vorn::ok) result = register_waiters(*load, result_data);
    if (free_result) free_result(result_data);
    load->result = result;
    loads.remove(key.text);
    vorn_event_signal(load->done.get());
    release_load(load);
    VORN_TRY(result);
    vorn::set_if_wanted(loaded_here, 1);
    return vorn::ok;
}

vorn_result vorn_lists_load_manager_group_state_init(vorn_lists_group_loads* state) {
    return vorn_critsec_create(state->lock.out());
}

void vorn_lists_load_manager_group_state_free(vorn_lists_group_loads* state) {
    state->loads.reset();
    state->lock.reset();
}

namespace {

// Under the group lock: the last use ends the entry.
void release_group(vorn_lists_group_loads& state, GroupLoad* load) {
    if (--load->uses == 0) state.loads.remove(load);
}

}  // namespace

vorn_result vorn_lists_load_manager_group_load(vorn_list* list, uint32_t group_kind, uint32_t group_key, uint8_t flag,
                                               void* source_data, vorn_lists_group_loader loader,
                                               vorn_lists_element_callback on_element, void* callback_data) {
    if (!list || !loader) return VORN_FAIL(invalid_argument);
    vorn_lists_group_loads& state = list->group_loads;
    const uint64_t order = uint64_t{group_kind} << 32 | group_key;
    GroupLoad* load = nullptr;
    bool waiting = false;
    {
        const vorn::Lock locked(state.lock.get());
        if ((load = state.loads.find(order))) {
            ++load->uses;
            waiting = true;
        } else {
            vorn::Owned<GroupLoad> made = vorn::create<GroupLoad>();
            if (!made) return VORN_FAIL(out_of_memory);
            made->key = group_key;
            made->kind = group_kind;
            VORN_TRY(vorn_event_create(made->done.out(), false, true));
            load = made.get();
            VORN_TRY(state.loads.add(std::move(made)));
        }
    }
    if (waiting) {
        const vorn_result waited = vorn_event_wait(load->done.get(), UINT32_MAX);
        const vorn::Lock locked(state.lock.get());
        const vorn_result result = waited != vorn::ok ? waited : load->result;
        release_group(state, load);
        return VORN_REPORT(result);
    }

    const vorn_result result = loader(list, group_kind, group_key, flag, on_element, callback_data, source_data);
    const vorn::Lock locked(state.lock.get());
    load->result = result;
    vorn_event_signal(load->done.get());
    release_group(state, load);
    return result;
}
