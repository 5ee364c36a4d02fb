#include "runtime/core/thread.h"

#include <atomic>
#include <utility>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

VORN_SILENT_SOURCE(threads);

namespace os = vorn::os;

// A thread that the library did not start gets a record on demand, with only its values.
struct vorn_thread_record {
    static constexpr uint32_t started_type = 0x33442255;

    uint32_t type = 0;
    bool detached = false;
    void (*entry)(void*) = nullptr;
    void* argument = nullptr;
    vorn::Ref<vorn_tls_table> values{};
    os::Thread thread{};

    bool started_here() const { return type == started_type; }
};

uint32_t vorn_thread_tls_index = os::no_slot;

namespace {

constinit std::atomic<uint32_t> next_key = 0;

vorn_thread_record* current_record() { return static_cast<vorn_thread_record*>(os::slot_get(vorn_thread_tls_index)); }

void free_record_made_on_demand(void* value) {
    auto* record = static_cast<vorn_thread_record*>(value);
    if (!record || record->started_here()) return;
    os::slot_set(vorn_thread_tls_index, nullptr);
    vorn::destroy(record);
}

vorn_result allocate_slot() {
    vorn_thread_tls_index = os::slot_allocate(free_record_made_on_demand);
    return vorn_thread_tls_index != os::no_slot ? vorn::ok : VORN_FAIL(no_thread_resources);
}

vorn_result free_slot() {
    vorn_thread_detach_current();
    os::slot_free(std::exchange(vorn_thread_tls_index, os::no_slot));
    return vorn::ok;
}

constexpr vorn::Step steps[] = {vorn::steps::memory, {.start = allocate_slot, .stop = free_slot}};
constinit vorn::CountedStart package{steps};

constexpr int32_t top_priority = 5;

// Eleven priorities share the system's seven levels, alike on both sides of normal.
os::Priority level_of(int32_t priority) {
    const int32_t levels_from_normal = (priority + (priority < 0 ? -1 : 1)) / 2;
    return static_cast<os::Priority>(static_cast<int32_t>(os::Priority::normal) + levels_from_normal);
}

void run_thread(void* argument) {
    auto* record = static_cast<vorn_thread_record*>(argument);
    os::slot_set(vorn_thread_tls_index, record);
    record->entry(record->argument);
    if (current_record() == record) os::slot_set(vorn_thread_tls_index, nullptr);
    if (record->detached) vorn::destroy(record);
}

vorn_result current_record_on_demand(vorn_thread_record** record) {
    *record = current_record();
    if (*record) return vorn::ok;
    if (vorn_thread_tls_index == os::no_slot) return VORN_FAIL(not_initialized);

    auto created = vorn::create<vorn_thread_record>();
    if (!created || !os::slot_set(vorn_thread_tls_index, created.get())) return VORN_FAIL(out_of_memory);
    *record = created.take();
    return vorn::ok;
}

}  // namespace

vorn_result vorn_thread_initialize() { return package.initialize(); }
vorn_result vorn_thread_shutdown() { return package.shutdown(); }

vorn_result vorn_thread_create(void (*entry)(void*), uint32_t stack_size, void* argument, vorn_thread_record** thread) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!entry) return VORN_FAIL(invalid_argument);

    const bool detached = !thread;
    auto record = vorn::create<vorn_thread_record>(vorn_thread_record::started_type, detached, entry, argument);
    if (!record) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn::thread_result(record->thread.start(run_thread, record.get(), stack_size, detached)));
    vorn::set_if_wanted(thread, record.take());
    return vorn::ok;
}

vorn_result vorn_thread_join(vorn_thread_record* thread, uint32_t timeout_ms) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!thread) return VORN_FAIL(invalid_argument);

    VORN_TRY(vorn::thread_result(thread->thread.join(timeout_ms)));
    vorn::destroy(thread);
    return vorn::ok;
}

vorn_result vorn_thread_set_priority(vorn_thread_record* thread, int32_t priority) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!thread || priority < -top_priority || priority > top_priority) return VORN_FAIL(invalid_argument);
    return vorn::thread_result(thread->thread.set_priority(level_of(priority)));
}

vorn_result vorn_thread_get_id(vorn_thread_record* thread, uint32_t* id) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!id) return VORN_FAIL(invalid_argument);
    if (thread && !thread->started_here()) return VORN_FAIL(wrong_handle_type);

    *id = thread ? thread->thread.id() : os::thread_id();
    return vorn::ok;
}

vorn_result vorn_thread_detach_current() {
    free_record_made_on_demand(current_record());
    return vorn::ok;
}

vorn_result vorn_tls_key_create(uint32_t* key) {
    if (!key) return VORN_FAIL(invalid_argument);
    *key = next_key++;
    return vorn::ok;
}

vorn_result vorn_tls_key_next(uint32_t* key) { return vorn_tls_key_create(key); }

vorn_result vorn_tls_get(vorn_thread_record* thread, uint32_t key, void** value) {
    if (thread && !thread->started_here()) return VORN_FAIL(wrong_handle_type);

    const vorn_thread_record* record = thread ? thread : current_record();
    if (!record || !record->values) return VORN_FAIL(not_found);
    return vorn_tls_table_get(record->values.get(), static_cast<int32_t>(key), value);
}

vorn_result vorn_tls_set(vorn_thread_record* thread, uint32_t key, void* value, vorn_tls_destructor destructor) {
    if (thread && !thread->started_here()) return VORN_FAIL(wrong_handle_type);

    {
        // A warning callback that calls into the library stores a value too, and must not meet half a record.
        const vorn::PostponeMemoryWarning postponed;
        if (!thread) VORN_TRY(current_record_on_demand(&thread));
        if (!thread->values) VORN_TRY(vorn_tls_table_create(thread->values.out()));
    }
    return vorn_tls_table_set(thread->values.get(), static_cast<int32_t>(key), value, destructor);
}
