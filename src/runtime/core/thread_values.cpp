// The table of one thread's keyed values.
#include <algorithm>
#include <span>
#include <utility>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/core/thread.h"

VORN_SILENT_SOURCE(threads);

namespace {

constexpr uint64_t growth_step = 16;

struct Entry {
    bool used = false;
    void* value = nullptr;
    vorn_tls_destructor destructor = nullptr;

    void end() const {
        if (value && destructor) destructor(value);
    }
};

}  // namespace

struct vorn_tls_table {
    vorn::Block<Entry> block;
    uint64_t capacity = 0;

    std::span<Entry> entries() const { return {block.get(), capacity}; }
};

namespace {

vorn_result make_room_for(vorn_tls_table& table, uint64_t index) {
    if (index < table.capacity) return vorn::ok;

    // A warning callback that calls into the library reads this table, and must not meet it while it moves.
    const vorn::PostponeMemoryWarning postponed;
    const uint64_t capacity = (index / growth_step + 1) * growth_step;
    if (!vorn::resize(table.block, capacity)) return VORN_FAIL(out_of_memory);
    const uint64_t filled = std::exchange(table.capacity, capacity);
    std::ranges::fill(table.entries().subspan(filled), Entry{});
    return vorn::ok;
}

}  // namespace

vorn_result vorn_tls_table_create(vorn_tls_table** table) {
    if (!table) return VORN_FAIL(invalid_argument);

    auto created = vorn::create<vorn_tls_table>();
    if (!created) return VORN_FAIL(out_of_memory);
    *table = created.take();
    return vorn::ok;
}

vorn_result vorn_tls_table_get(const vorn_tls_table* table, int32_t key, void** value) {
    if (!table || key < 0 || !value) return VORN_FAIL(invalid_argument);

    const auto index = static_cast<uint64_t>(key);
    if (index >= table->capacity || !table->entries()[index].used) return VORN_FAIL(not_found);
    *value = table->entries()[index].value;
    return vorn::ok;
}

vorn_result vorn_tls_table_set(vorn_tls_table* table, int32_t key, void* value, vorn_tls_destructor destructor) {
    if (!table || key < 0) return VORN_FAIL(invalid_argument);

    const auto index = static_cast<uint64_t>(key);
    VORN_TRY(make_room_for(*table, index));
    // The destructor may use the table, so the old value has left it by then.
    std::exchange(table->entries()[index], Entry{true, value, destructor}).end();
    return vorn::ok;
}

void vorn_tls_table_free(vorn_tls_table* table) {
    if (!table) return;
    for (const Entry& entry : table->entries()) entry.end();
    vorn::destroy(table);
}
