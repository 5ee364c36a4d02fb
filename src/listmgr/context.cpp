#include "listmgr/context.h"

#include "listmgr/store/store.h"
#include "runtime/core/sync.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lists_storage");

namespace {

constinit std::atomic<bool> store_running{false};

void entry_release(sdkmgr_list_load_entry* entry, uint8_t prune) {
    if (store_running.load(std::memory_order_acquire)) {
        _sdkmgr_lists_view_release(entry->init);
        _sdkmgr_lists_reader_release(entry->reader, prune);
    }
    entry->init = nullptr;
    entry->reader = nullptr;
    vorn::destroy(entry);
}

}  // namespace

void _sdkmgr_lists_store_running_set(bool running) { store_running.store(running, std::memory_order_release); }

vorn_result _sdkmgr_lists_load_ctx_create(sdkmgr_list_load_ctx** context) {
    if (!context) return VORN_FAIL(invalid_argument);
    vorn::Owned<sdkmgr_list_load_ctx> made = vorn::create<sdkmgr_list_load_ctx>();
    if (!made) return VORN_FAIL(out_of_memory);
    if (made->entries.create() != vorn::ok) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_critsec_create(made->entry_lock.out()));
    *context = made.take();
    return vorn::ok;
}

void _sdkmgr_lists_load_ctx_addref(sdkmgr_list_load_ctx* context) {
    if (context) context->references.fetch_add(1, std::memory_order_relaxed);
}

vorn_result _sdkmgr_lists_load_ctx_release(sdkmgr_list_load_ctx* context, uint8_t updated) {
    if (!context) return vorn::ok;
    if (updated) context->updated.store(true, std::memory_order_relaxed);
    if (context->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return vorn::ok;
    const uint8_t prune = context->updated.load(std::memory_order_relaxed) ? 1 : 0;
    while (!context->entries.empty()) entry_release(context->entries.take_at(0).take(), prune);
    const bool running = store_running.load(std::memory_order_acquire);
    if (running) _sdkmgr_lists_writer_release(context->writer);
    context->writer = nullptr;
    context->held_lock.reset();
    if (sdkmgr_lists_store* store = context->store.exchange(nullptr); store && running) {
        _sdkmgr_lists_store_release(store);
    }
    context->magic = 0;
    vorn::destroy(context);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_load_entry_get(sdkmgr_list_load_ctx* context, const char* name,
                                         sdkmgr_list_load_entry** entry) {
    if (!context || vorn_string_is_empty(name) || !entry) return VORN_FAIL(invalid_argument);
    // Held across the search and the append, so that a name has one entry.
    const vorn::Lock held(context->entry_lock.get());
    for (sdkmgr_list_load_entry* each : context->entries) {
        if (vorn::view_of(each->name.get()) == name) {
            *entry = each;
            return vorn::ok;
        }
    }
    vorn::Owned<sdkmgr_list_load_entry> made = vorn::create<sdkmgr_list_load_entry>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->name.reset(vorn_string_dup(name));
    if (!made->name) return VORN_FAIL(out_of_memory);
    sdkmgr_list_load_entry* kept = made.get();
    VORN_TRY(context->entries.add(std::move(made)));
    *entry = kept;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_load_ctx_store_open(sdkmgr_list_load_ctx* context, uint8_t create) {
    if (context->store.load(std::memory_order_acquire)) return vorn::ok;
    sdkmgr_lists_store* store = nullptr;
    const uint8_t kind = context->correlates ? sdkmgr::lists_store::kind_correlates : sdkmgr::lists_store::kind_lists;
    VORN_TRY(_sdkmgr_lists_store_get(kind, create, &store, nullptr));
    sdkmgr_lists_store* none = nullptr;
    if (!context->store.compare_exchange_strong(none, store)) _sdkmgr_lists_store_release(store);
    return vorn::ok;
}
