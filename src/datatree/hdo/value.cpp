/*
 * Keeps the values of a node in reference-counted records that tables and handles hold together.
 * The adding functions build a record and pass it to value_insert, which gives its first reference
 * to the node's table; lookups wrap the found record in a handle that also holds the node. The
 * tree's lock guards the tables and a spin lock chosen by address guards a record's data and
 * attributes; where both are held, the tree's is taken first. Before a write through a handle,
 * is_shared tells whether others would see it; set_string then writes to a copy.
 */
#include <cstring>
#include <new>
#include <optional>

#include "datatree/hdo/records.h"
#include "runtime/core/atomic.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo_value");

namespace vorn::hdo {

namespace {

// Spin locks for the value records, chosen by address: a record needs no lock of its own.
constinit uint32_t value_locks[64] = {};

// Address 0x12340 gives 0x48D from the shift by 6 and 0x12 from the shift by 12; their xor, 0x49F,
// leaves 31 as the remainder by 64. Different records can land on the same lock, so a thread that
// holds one value's lock must not take another's.
uint32_t& lock_of(const vorn_hdo_value* value) {
    const auto address = reinterpret_cast<uintptr_t>(value);
    return value_locks[(address >> 6 ^ address >> 12) % std::size(value_locks)];
}

void clear_data(vorn_hdo_value* value) {
    // Data of an external value goes back through its own callback, and a separate block through
    // vorn_memory_free. Data in the record's own tail has neither mark and is just forgotten,
    // since its memory goes with the record.
    if (value->type == Type::external && value->free_data) {
        value->free_data(value->data, value->size);
    } else if (value->own_data) {
        vorn_memory_free(value->data);
    }
    value->data = nullptr;
    value->size = 0;
    value->type = Type::empty;
    value->free_data = nullptr;
    value->own_data = false;
}

bool replaces(uint32_t flags) { return flags & (replace | unique_names); }

// Takes over `made`; NULL stands for a failed allocation and is reported here. On failure the
// guard releases the record. On success its first reference belongs to the table, and a handle
// gets a second one along with a reference to the node.
vorn_result add(vorn_hdo_node* node, const char* name, vorn_hdo_value* made, uint32_t flags,
                vorn_hdo_value_handle** handle) {
    vorn::Guarded<vorn_hdo_value, value_release> value(made);
    // The handle first, so that a value is added only with the handle that was asked for.
    Owned<vorn_hdo_value_handle> made_handle;
    if (handle) made_handle = create<vorn_hdo_value_handle>();
    if (!value || (handle && !made_handle)) return VORN_FAIL(out_of_memory);
    VORN_TRY(value_insert(node, name, value.get(), flags));
    vorn_hdo_value* added = value.take();
    if (!handle) return ok;
    vorn_hdo_addref(node);
    added->count.fetch_add(1, std::memory_order_relaxed);
    made_handle->node = node;
    made_handle->value = added;
    *handle = made_handle.take();
    return ok;
}

vorn_result add_ready(const vorn_hdo_node* node, const char* name) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    VORN_TRY(VORN_REPORT(check(node)));
    return vorn_string_is_empty(name) ? VORN_FAIL(invalid_argument) : ok;
}

vorn_result read_ready(const vorn_hdo_value_handle* handle) { return VORN_REPORT(check(handle)); }

// Other holders would see a change: the record is held by more than its table and this handle, by another table than
// the handle's node's, or by a table while the handle has no node (a value removed from a copy is still the source's).
bool is_shared(const vorn_hdo_value_handle* handle) {
    const vorn_hdo_value* record = handle->value;
    const uint32_t tables = record->tables.load(std::memory_order_relaxed);
    // A value just added with a handle has count 2 and tables 1 and is not shared. A second handle
    // makes the count 3, and attaching the value to another node makes tables 2. After a plain
    // removal the handle holds count 1 with tables 0, so the record may be written in place.
    return record->count.load(std::memory_order_relaxed) >= 3 || tables >= 2 || (tables == 1 && !handle->node);
}

}  // namespace

ValueLock::ValueLock(const vorn_hdo_value* value) : lock_(lock_of(value)) {}

// One block holds the record, its name with the NUL and then `extra` bytes for the caller to fill.
// The caller owns the first reference.
vorn_hdo_value* value_allocate(std::string_view name, uint64_t extra) {
    auto block = create_with_tail<vorn_hdo_value>(name.size() + 1 + extra);
    if (!block) return nullptr;
    copy_terminated(tail(block.get()), name);
    block->name_length = static_cast<uint32_t>(name.size());
    return block.take();
}

void value_release(vorn_hdo_value* value) {
    // The holder that takes the count from 1 to 0 goes on. Acquire-release order lets it see the
    // writes of the earlier holders before it tears the record down.
    if (!value || value->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    clear_data(value);
    value->attributes.clear();
    retired_free(value->retired);
    value->magic = 0;
    destroy(value);
}

// On success the table takes over the caller's reference to `value`; on failure the caller still
// has it and must release it.
vorn_result value_insert(vorn_hdo_node* node, std::string_view name, vorn_hdo_value* value, uint32_t flags) {
    const TreeLock lock(node);
    if (node->flags & read_only) return VORN_FAIL(read_only);
    Table*& values = node->values;
    const uint32_t group = names::find_group(values, name);
    if (group != none && replaces(flags)) {
        if (node->flags & unique_names) return VORN_FAIL(read_only);
        // The first value of the name is replaced, in its place; further ones of that name stay.
        void*& slot = values->groups()[group].entries()[0];
        vorn_hdo_value* old = value_of(slot);
        // A text that was lent stays until the node goes, and with it the record.
        const bool lent = old->lent.load(std::memory_order_relaxed);
        // Retiring can fail, so it comes before the slot is overwritten: an error leaves the table
        // as it was.
        if (lent) VORN_TRY(retire(&node->retired, nullptr, old));
        slot = value;
        // Counted before value_leave, which may free the old record.
        if (is_hidden(old)) --values->hidden;
        if (lent) {
            // The retired list now has the table's reference, so `count` stays and just the number
            // of tables drops.
            old->tables.fetch_sub(1, std::memory_order_relaxed);
        } else {
            value_leave(old);
        }
    } else if (!names::insert(values, name, value)) {
        return VORN_FAIL(out_of_memory);
    }
    value->flags = flags;
    if (is_hidden(value)) ++values->hidden;
    value->tables.fetch_add(1, std::memory_order_relaxed);
    return ok;
}

// The lookups call this under the tree's lock, so the record cannot leave its table between being
// found and being counted. Nothing is counted until the handle exists, so a failure has nothing to
// undo.
vorn_result handle_make(vorn_hdo_node* node, vorn_hdo_value* value, vorn_hdo_value_handle** handle) {
    auto made = create<vorn_hdo_value_handle>();
    if (!made) return VORN_FAIL(out_of_memory);
    if (node) vorn_hdo_addref(node);
    value->count.fetch_add(1, std::memory_order_relaxed);
    made->node = node;
    made->value = value;
    *handle = made.take();
    return ok;
}

}  // namespace vorn::hdo

using namespace vorn::hdo;

vorn_result vorn_hdo_value_new(vorn_hdo_node* node, const char* name, uint32_t flags, vorn_hdo_value_handle** value) {
    VORN_TRY(add_ready(node, name));
    return add(node, name, value_allocate(name, 0), flags, value);
}

vorn_result vorn_hdo_value_add_string(vorn_hdo_node* node, const char* name, const char* text, uint32_t flags,
                                      vorn_hdo_value_handle** value) {
    VORN_TRY(add_ready(node, name));
    // The size counts the NUL: "abc" gives 4 and an empty text 1, while a NULL text gives 0 and a
    // string value without data.
    const uint64_t size = text ? std::strlen(text) + 1 : 0;
    vorn_hdo_value* made = value_allocate(name, size);
    if (made) {
        made->type = Type::string;
        if (text) {
            made->data = std::memcpy(value_tail(made), text, size);
            made->size = size;
        }
    }
    return add(node, name, made, flags, value);
}

vorn_result vorn_hdo_value_add_binary(vorn_hdo_node* node, const char* name, const void* data, uint64_t size,
                                      uint32_t flags, vorn_hdo_value_handle** value) {
    VORN_TRY(add_ready(node, name));
    const bool copied = data && size > 0;
    vorn_hdo_value* made = value_allocate(name, copied ? size : 0);
    if (made) {
        made->type = Type::binary;
        // The size is stored even when `data` is NULL, so a reader must look at the data before
        // using the size.
        made->size = size;
        if (copied) made->data = std::memcpy(value_tail(made), data, size);
    }
    return add(node, name, made, flags, value);
}

vorn_result vorn_hdo_value_get(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_value_handle** value) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    VORN_TRY(VORN_REPORT(check(node)));
    const TreeLock lock(node);
    Table* values = node->values;
    if (!values) return no_entry;
    vorn_hdo_value* found = nullptr;
    // With a name, `ordinal` counts among the values of that name. Without one it is a position
    // among all entries, hidden ones included, and the error for a bad one is past_last_position.
    if (!vorn_string_is_empty(name)) {
        found = value_of(names::entry_at(values, name, ordinal));
        if (!found) return no_such_name;
    } else {
        if (ordinal >= values->size) return past_last_position;
        names::settle(values);
        found = value_of(names::at(values, ordinal));
    }
    return value ? handle_make(node, found, value) : vorn::ok;
}

vorn_result vorn_hdo_value_get_by_index(vorn_hdo_node* node, uint32_t index, const char** name,
                                        vorn_hdo_value_handle** value) {
    VORN_TRY(VORN_REPORT(check(node)));
    const TreeLock lock(node);
    Table* values = node->values;
    // The index runs over visible values: of 5 entries with 2 hidden, 0 to 2 are valid and 3 gives
    // no_entry.
    if (!values || index >= values->size - values->hidden) return no_entry;
    vorn_hdo_value* found = value_of(entry_by_index(values, index, [](void* e) { return is_hidden(value_of(e)); }));
    vorn::set_if_wanted(name, found->name());
    return value ? handle_make(node, found, value) : vorn::ok;
}

vorn_result vorn_hdo_value_count(vorn_hdo_node* node, const char* name, uint32_t* count) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (!count) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    const Table* values = node->values;
    *count = !vorn_string_is_empty(name) ? names::entry_count(values, name)
             : values                    ? values->size - values->hidden
                                         : 0;
    return vorn::ok;
}

vorn_result vorn_hdo_value_remove(vorn_hdo_node* node, const char* name, uint32_t ordinal,
                                  vorn_hdo_value_handle** value) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    VORN_TRY(VORN_REPORT(check(node)));
    if (!name) return VORN_FAIL(invalid_argument);
    // Declared outside the block, so that a value nobody asked for is released, with any free
    // callback it carries, after the tree's lock is gone.
    vorn::Guarded<vorn_hdo_value, value_release> taken;
    {
        const TreeLock lock(node);
        Table* values = node->values;
        if (!values) return no_entry;
        const uint32_t group = names::find_group(values, name);
        if (group == none || ordinal >= values->groups()[group].count) return no_such_name;
        taken.reset(value_of(names::take(values, group, ordinal)));
        if (is_hidden(taken.get())) --values->hidden;
        taken->tables.fetch_sub(1, std::memory_order_relaxed);
    }
    if (!value) return vorn::ok;
    // The handle takes over the table's reference.
    auto handle = vorn::create<vorn_hdo_value_handle>();
    if (!handle) return VORN_FAIL(out_of_memory);
    // The handle is left without a node. From that, is_shared sees that a record still in some
    // table belongs to others.
    handle->value = taken.take();
    *value = handle.take();
    return vorn::ok;
}

vorn_result vorn_hdo_value_attach(vorn_hdo_node* node, const char* name, vorn_hdo_value_handle* value) {
    VORN_TRY(VORN_REPORT(check(node)));
    VORN_TRY(read_ready(value));
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    vorn_hdo_value* record = value->value;
    // The new table's reference is counted in advance, since value_insert takes one over, and is
    // given back if the insert fails. A record that was in one table is then in two, so a later
    // set_string makes a copy.
    record->count.fetch_add(1, std::memory_order_relaxed);
    const vorn_result result = value_insert(node, name, record, record->flags);
    if (result != vorn::ok) value_release(record);
    return result;
}

vorn_result vorn_hdo_value_get_type(vorn_hdo_value_handle* value, uint32_t* type) {
    VORN_TRY(read_ready(value));
    if (!type) return VORN_FAIL(invalid_argument);
    const ValueLock lock(value->value);
    *type = static_cast<uint32_t>(value->value->type);
    return vorn::ok;
}

vorn_result vorn_hdo_value_get_string(vorn_hdo_value_handle* value, const char** text) {
    VORN_TRY(read_ready(value));
    if (!text) return VORN_FAIL(invalid_argument);
    const ValueLock lock(value->value);
    if (value->value->type != Type::string) return VORN_FAIL(wrong_value_type);
    // The caller may keep the pointer from here on, so value_insert retires this record with the
    // node, rather than releasing it, when another value takes its place.
    value->value->lent.store(true, std::memory_order_relaxed);
    *text = static_cast<const char*>(value->value->data);
    return vorn::ok;
}

vorn_result vorn_hdo_value_get_data(vorn_hdo_value_handle* value, const void** data, uint64_t* size) {
    VORN_TRY(read_ready(value));
    const ValueLock lock(value->value);
    if (value->value->type != Type::binary) return VORN_FAIL(wrong_value_type);
    value->value->lent.store(true, std::memory_order_relaxed);
    vorn::set_if_wanted(data, value->value->data);
    vorn::set_if_wanted(size, value->value->size);
    return vorn::ok;
}

namespace {

vorn_result copy_text(const char* text, vorn::Block<char>& copy, uint64_t* size) {
    *size = 0;
    if (!text) return vorn::ok;
    *size = std::strlen(text) + 1;
    copy = vorn::allocate<char>(*size);
    if (!copy) return VORN_FAIL(out_of_memory);
    std::memcpy(copy.get(), text, *size);
    return vorn::ok;
}

void set_text(vorn_hdo_value* value, vorn::Block<char>& copy, uint64_t size) {
    // Declared before the lock and so ended after it: a postponed warning is not given while the
    // spin lock is held.
    const vorn::PostponeMemoryWarning no_warning;
    const ValueLock lock(value);
    clear_data(value);
    value->type = Type::string;
    value->own_data = copy.get() != nullptr;
    value->data = copy.take();
    value->size = size;
}

// A record that other holders see is replaced, in the handle's node, by a copy of its own.
vorn_result replace_shared(vorn_hdo_value_handle* handle) {
    vorn_hdo_value* old = handle->value;
    VORN_LOG(debug, "HDO value refcount=%d. Creating new ref value.", old->count.load());
    vorn_hdo_node* node = handle->node;
    if (!node || !node->values) return VORN_FAIL(late_update);
    Table* values = node->values;
    // Relies on the tree's lock, which set_string holds for a handle with a node: the position
    // found here must stay valid until the slot is written.
    const uint32_t group = names::find_group(values, old->name_view());
    const uint32_t ordinal = names::ordinal_of(values, group, old);
    if (ordinal == none) return VORN_FAIL(late_update);

    // The old data is not copied, as set_text fills the new record next.
    vorn::Guarded<vorn_hdo_value, value_release> made(value_allocate(old->name_view(), 0));
    if (!made) return VORN_FAIL(out_of_memory);
    made->flags = old->flags;
    {
        const vorn::PostponeMemoryWarning no_warning;
        // Another holder may be setting an attribute, which takes this lock but not the tree's.
        const ValueLock lock(old);
        VORN_TRY(attributes_copy(made->attributes, old->attributes));
    }
    // The table's reference and the handle's.
    made->count.store(2, std::memory_order_relaxed);
    made->tables.store(1, std::memory_order_relaxed);
    // Nothing can fail from here on. The copy has the flags of the old record, so the table's
    // hidden count still holds.
    values->groups()[group].entries()[ordinal] = made.get();
    handle->value = made.take();
    value_leave(old);
    value_release(old);
    return vorn::ok;
}

}  // namespace

vorn_result vorn_hdo_value_set_string(vorn_hdo_value_handle* value, const char* text) {
    VORN_TRY(read_ready(value));
    vorn_hdo_node* node = value->node;
    // Optional because a removed value has no node to lock. It lasts to the end of the call, over
    // both the swap and the write.
    std::optional<TreeLock> lock;
    if (node) {
        VORN_TRY(VORN_REPORT(check(node)));
        lock.emplace(node);
        if (node->flags & read_only) return VORN_FAIL(read_only);
    }
    vorn::Block<char> copy;
    uint64_t size = 0;
    // Copied before anything changes, so that lack of memory leaves the value as it was.
    VORN_TRY(copy_text(text, copy, &size));

    if (is_shared(value)) VORN_TRY(replace_shared(value));
    set_text(value->value, copy, size);
    return vorn::ok;
}

vorn_result vorn_hdo_value_attr_get(vorn_hdo_value_handle* value, const char* name, const char** text) {
    VORN_TRY(read_ready(value));
    if (!name) return VORN_FAIL(invalid_argument);
    const ValueLock lock(value->value);
    const Attributes& attributes = value->value->attributes;
    if (attributes.count == 0) return no_entry;
    Attribute* found = attributes.find(name);
    if (!found) return no_such_name;
    // Marks the text as handed out. For such texts attr_set passes along the record's retired
    // list, which is freed with the record.
    found->lent = true;
    vorn::set_if_wanted(text, found->value);
    return vorn::ok;
}

vorn_result vorn_hdo_value_attr_set(vorn_hdo_value_handle* value, const char* name, const char* text) {
    VORN_TRY(read_ready(value));
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    vorn_hdo_value* record = value->value;
    vorn_result result = vorn::ok;
    {
        // Failures are reported once the lock is gone.
        const vorn::PostponeMemoryWarning no_warning;
        const ValueLock lock(record);
        // A shared record may gain a new name, which its other holders then see as well, but an
        // attribute it already has is not changed under them.
        result = is_shared(value) && record->attributes.find(name)
                     ? refused_read_only
                     : record->attributes.set(name, text, &record->retired);
    }
    return VORN_REPORT(result);
}

vorn_result vorn_hdo_value_release(vorn_hdo_value_handle* value) {
    if (!value) return vorn::ok;
    VORN_TRY(read_ready(value));
    // The record goes first and the node last, since the handle's reference may be what keeps the
    // node alive.
    value_release(value->value);
    vorn_hdo_node* node = value->node;
    value->magic = 0;
    vorn::destroy(value);
    return vorn_hdo_release(node);
}
