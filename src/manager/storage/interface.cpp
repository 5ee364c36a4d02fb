// The storage interface: forwards each call to the provider and hands out its tables, cursors, records, schemas and
// transactions as handles owned by the provider's client. Tables carry options of their own beside.
#include "manager/storage/interface.h"

#include "manager/forward.h"
#include "manager/handles/table.h"
#include "manager/wrappers/instance.h"
#include "runtime/containers/stringmap.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_storage");

namespace {

using Provider = mervo_storage_provider_interface;
using Slots = mervo_storage_interface;
using sdkmgr::wrapper::Held;

// What each handle is. A table also keeps its options.
struct Object {
    sdkmgr_handle_type type;
    Held held;
};

struct Table : Object {
    vorn::container::BasicStringMap options{vorn::container::locked};
};

using Ending = mervo_result (*Provider::*)(void*);

// The provider slot that ends each kind of object.
template <sdkmgr_handle_type type>
constexpr Ending ending = nullptr;
template <>
constexpr Ending ending<sdkmgr_handle_type::storage_table> = &Provider::table_close;
template <>
constexpr Ending ending<sdkmgr_handle_type::storage_cursor> = &Provider::cursor_free;
template <>
constexpr Ending ending<sdkmgr_handle_type::storage_record> = &Provider::record_free;
template <>
constexpr Ending ending<sdkmgr_handle_type::storage_schema> = &Provider::schema_free;
template <>
constexpr Ending ending<sdkmgr_handle_type::storage_transaction> = &Provider::transaction_end;

template <sdkmgr_handle_type type>
using ObjectOf = std::conditional_t<type == sdkmgr_handle_type::storage_table, Table, Object>;

// What the provider answered when the last reference of a transaction ended it on this thread.
constinit thread_local vorn_result transaction_ended = vorn::ok;

template <sdkmgr_handle_type type>
void destroy(void* handle) {
    const vorn::Owned<ObjectOf<type>> object(static_cast<ObjectOf<type>*>(handle));
    if constexpr (type == sdkmgr_handle_type::storage_table) object->options.reset();
    const Held& held = object->held;
    const vorn_result ended = held.object ? sdkmgr::forward_slot(*held.record, ending<type>, held.object) : vorn::ok;
    if constexpr (type == sdkmgr_handle_type::storage_transaction) transaction_ended = ended;
    _sdkmgr_interfaces_record_release(held.record);
}

// The provider's object behind a handle of that kind, validated first.
template <sdkmgr_handle_type type, class Handle>
vorn_result object_of(Handle handle, const Held** held) {
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(handle, type)));
    *held = &reinterpret_cast<const Object*>(handle)->held;
    return vorn::ok;
}

// The same for an optional handle: NULL passes as NULL.
template <sdkmgr_handle_type type, class Handle>
vorn_result optional_object(Handle handle, void** object) {
    *object = nullptr;
    if (!handle) return vorn::ok;
    const Held* held = nullptr;
    VORN_TRY(object_of<type>(handle, &held));
    *object = held->object;
    return vorn::ok;
}

// A new handle of that kind over the object that `create(&object)` makes through the registration.
template <sdkmgr_handle_type type, class Handle>
vorn_result wrap(sdkmgr_interface_record& record, auto create, Handle* out) {
    auto made = vorn::create<ObjectOf<type>>();
    if (made) made->type = type, made->held = {&record};
    return VORN_REPORT(
        sdkmgr::wrapper::enter(std::move(made), type, destroy<type>, create, reinterpret_cast<ObjectOf<type>**>(out)));
}

template <class Function, class... Arguments>
vorn_result call(const sdkmgr_interface_record& record, Function* Provider::*slot, Arguments... arguments) {
    return VORN_REPORT(sdkmgr::forward_slot(record, slot, arguments...));
}

// The slots that act on one handle: its object in place of the handle.
template <sdkmgr_handle_type type, class Handle, class Function, class... Arguments>
vorn_result on(Handle handle, Function* Provider::*slot, Arguments... arguments) {
    const Held* held = nullptr;
    VORN_TRY(object_of<type>(handle, &held));
    return call(*held->record, slot, held->object, arguments...);
}

template <sdkmgr_handle_type type, class Handle>
vorn_result release(Handle handle) {
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(handle, type)));
    return VORN_REPORT(_sdkmgr_handle_release(handle));
}

sdkmgr_interface_record& record_of(const Slots* instance) { return sdkmgr::wrapper::record_of(instance); }

constexpr auto table = sdkmgr_handle_type::storage_table;
constexpr auto cursor = sdkmgr_handle_type::storage_cursor;
constexpr auto record = sdkmgr_handle_type::storage_record;
constexpr auto schema = sdkmgr_handle_type::storage_schema;
constexpr auto transaction = sdkmgr_handle_type::storage_transaction;

bool all_named(auto... names) { return (!vorn_string_is_empty(names) && ...); }

vorn_result capabilities(const Slots* instance, uint32_t* bits) {
    if (!instance || !bits) return VORN_FAIL(invalid_argument);
    uint32_t word = 0;
    // A provider that is gone, or cannot say, has none.
    *bits = sdkmgr::forward_slot(record_of(instance), &Provider::capabilities, &word) == vorn::ok ? word : 0;
    return vorn::ok;
}

vorn_result validate(const Slots* instance, const char* store, const char* location,
                     mervo_storage_validation* validation) {
    if (!instance || !all_named(store) || !validation) return VORN_FAIL(invalid_argument);
    mervo_storage_validation found{};
    VORN_TRY(call(record_of(instance), &Provider::validate, store, location, &found));
    *validation = found;
    return vorn::ok;
}

vorn_result compact(const Slots* instance, const char* store, const char* location) {
    if (!instance || !all_named(store)) return VORN_FAIL(invalid_argument);
    return call(record_of(instance), &Provider::compact, store, location);
}

vorn_result table_drop(const Slots* instance, const char* store, const char* name, const char* location) {
    if (!instance || !all_named(store, name)) return VORN_FAIL(invalid_argument);
    return call(record_of(instance), &Provider::table_drop, store, name, location);
}

vorn_result table_open(const Slots* instance, const char* store, const char* name, const char* location, uint32_t mode,
                       mervo_storage_table_handle* out) {
    if (!instance || !all_named(store, name) || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& registration = record_of(instance);
    return wrap<table>(
        registration,
        [&](void** opened) {
            return sdkmgr::forward_slot(registration, &Provider::table_open, store, name, location, mode, opened);
        },
        out);
}

vorn_result table_create(const Slots* instance, const char* store, const char* name, const char* location,
                         mervo_storage_schema_handle fields, mervo_storage_table_handle* out) {
    if (!instance || !all_named(store, name) || !out) return VORN_FAIL(invalid_argument);
    const Held* held = nullptr;
    VORN_TRY(object_of<schema>(fields, &held));
    sdkmgr_interface_record& registration = record_of(instance);
    return wrap<table>(
        registration,
        [&](void** created) {
            return sdkmgr::forward_slot(registration, &Provider::table_create, store, name, location, held->object,
                                        created);
        },
        out);
}

vorn_result table_schema_get(mervo_storage_table_handle handle, mervo_storage_schema_handle* out) {
    if (!out) return VORN_FAIL(invalid_argument);
    const Held* held = nullptr;
    VORN_TRY(object_of<table>(handle, &held));
    return wrap<schema>(
        *held->record,
        [&](void** got) { return sdkmgr::forward_slot(*held->record, &Provider::schema_get, held->object, got); }, out);
}

vorn_result table_flush(mervo_storage_table_handle handle) { return on<table>(handle, &Provider::table_flush); }

vorn_result table_close(mervo_storage_table_handle handle) { return release<table>(handle); }

// Options never reach the provider.
constexpr vorn_result option_absent = vorn::status(vorn::Package::manager, vorn::Message::not_found);

vorn_result table_option_get(mervo_storage_table_handle handle, const char* key, const char** value) {
    if (!all_named(key) || !value) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(handle, table)));
    const Table& opened = *reinterpret_cast<const Table*>(handle);
    const sdkmgr::SharedHold<Provider> provider(*opened.held.record);
    if (!provider) return VORN_REPORT(sdkmgr::interface_deregistered);
    return opened.options.lookup(key, value) == vorn::ok ? vorn::ok : option_absent;
}

vorn_result table_option_set(mervo_storage_table_handle handle, const char* key, const char* value) {
    if (!all_named(key) || !value) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(handle, table)));
    Table& opened = *reinterpret_cast<Table*>(handle);
    const sdkmgr::SharedHold<Provider> provider(*opened.held.record);
    if (!provider) return VORN_REPORT(sdkmgr::interface_deregistered);
    return VORN_REPORT(opened.options.insert(key, value));
}

vorn_result table_query(mervo_storage_table_handle handle, mervo_storage_record_handle key,
                        mervo_storage_cursor_handle* out) {
    if (!out) return VORN_FAIL(invalid_argument);
    const Held* held = nullptr;
    VORN_TRY(object_of<table>(handle, &held));
    void* key_object = nullptr;
    VORN_TRY(optional_object<record>(key, &key_object));
    return wrap<cursor>(
        *held->record,
        [&](void** walk) {
            return sdkmgr::forward_slot(*held->record, &Provider::query, held->object, key_object, walk);
        },
        out);
}

// Write and delete: a record, and a transaction when one is given.
vorn_result change(mervo_storage_table_handle handle, mervo_storage_record_handle values,
                   mervo_storage_transaction_handle group, mervo_result (*Provider::*slot)(void*, void*, void*)) {
    const Held* held = nullptr;
    VORN_TRY(object_of<table>(handle, &held));
    const Held* fields = nullptr;
    VORN_TRY(object_of<record>(values, &fields));
    void* group_object = nullptr;
    VORN_TRY(optional_object<transaction>(group, &group_object));
    return call(*held->record, slot, held->object, fields->object, group_object);
}

vorn_result record_write(mervo_storage_table_handle handle, mervo_storage_record_handle values,
                         mervo_storage_transaction_handle group) {
    return change(handle, values, group, &Provider::record_write);
}

vorn_result record_delete(mervo_storage_table_handle handle, mervo_storage_record_handle key,
                          mervo_storage_transaction_handle group) {
    return change(handle, key, group, &Provider::record_delete);
}

vorn_result transaction_begin(const Slots* instance, mervo_storage_transaction_handle* out) {
    if (!instance || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& registration = record_of(instance);
    return wrap<transaction>(
        registration,
        [&](void** begun) { return sdkmgr::forward_slot(registration, &Provider::transaction_begin, begun); }, out);
}

// The handle goes whatever the provider answers, so nobody may end it again.
vorn_result transaction_end(mervo_storage_transaction_handle handle) {
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(handle, transaction)));
    transaction_ended = vorn::ok;
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_release(handle)));
    return VORN_REPORT(std::exchange(transaction_ended, vorn::ok));
}

vorn_result schema_create(const Slots* instance, mervo_storage_schema_handle* out) {
    if (!instance || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& registration = record_of(instance);
    return wrap<schema>(
        registration, [&](void** made) { return sdkmgr::forward_slot(registration, &Provider::schema_create, made); },
        out);
}

vorn_result field_count(mervo_storage_schema_handle handle, uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    return on<schema>(handle, &Provider::field_count, count);
}

vorn_result field_get(mervo_storage_schema_handle handle, uint32_t index, const char** name, uint32_t* type,
                      uint32_t* flags) {
    if (!name && !type && !flags) return VORN_FAIL(invalid_argument);
    return on<schema>(handle, &Provider::field_get, index, name, type, flags);
}

// The flag bits that a field may carry: key, unique and a third that the interface passes on to the provider as it is.
constexpr uint32_t field_flag_bits = 0x7;

vorn_result field_add(mervo_storage_schema_handle handle, const char* name, uint32_t type, uint32_t flags) {
    // A unique field must also be a key.
    if (!all_named(name) || type == 0 || (flags & ~field_flag_bits) != 0 || flags == MERVO_STORAGE_FLAG_UNIQUE) {
        return VORN_FAIL(invalid_argument);
    }
    return on<schema>(handle, &Provider::field_add, name, type, flags);
}

vorn_result schema_release(mervo_storage_schema_handle handle) { return release<schema>(handle); }

vorn_result record_create(const Slots* instance, mervo_storage_record_handle* out) {
    if (!instance || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& registration = record_of(instance);
    return wrap<record>(
        registration, [&](void** made) { return sdkmgr::forward_slot(registration, &Provider::record_create, made); },
        out);
}

vorn_result set_binary(mervo_storage_record_handle handle, const char* field, const void* data, uint64_t size) {
    if (!all_named(field)) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::set_binary, field, data, size);
}

vorn_result set_text(mervo_storage_record_handle handle, const char* field, const char* text) {
    if (!all_named(field)) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::set_text, field, text);
}

vorn_result set_u64(mervo_storage_record_handle handle, const char* field, uint64_t value) {
    if (!all_named(field)) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::set_integer, field, value);
}

vorn_result set_u32(mervo_storage_record_handle handle, const char* field, uint32_t value) {
    return set_u64(handle, field, value);
}

vorn_result get_binary(mervo_storage_record_handle handle, const char* field, const void** data, uint64_t* size) {
    if (!all_named(field) || !data || !size) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::get_binary, field, data, size);
}

vorn_result get_text(mervo_storage_record_handle handle, const char* field, const char** text) {
    if (!all_named(field) || !text) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::get_text, field, text);
}

vorn_result get_u64(mervo_storage_record_handle handle, const char* field, uint64_t* value) {
    if (!all_named(field) || !value) return VORN_FAIL(invalid_argument);
    return on<record>(handle, &Provider::get_integer, field, value);
}

vorn_result get_u32(mervo_storage_record_handle handle, const char* field, uint32_t* value) {
    if (!value) return VORN_FAIL(invalid_argument);
    uint64_t wide = 0;
    VORN_TRY(get_u64(handle, field, &wide));
    *value = static_cast<uint32_t>(wide);
    return vorn::ok;
}

vorn_result record_release(mervo_storage_record_handle handle) { return release<record>(handle); }

vorn_result cursor_next(mervo_storage_cursor_handle handle, mervo_storage_record_handle* out) {
    const Held* held = nullptr;
    VORN_TRY(object_of<cursor>(handle, &held));
    if (!out) return call(*held->record, &Provider::cursor_next, held->object, static_cast<void**>(nullptr));
    return wrap<record>(
        *held->record,
        [&](void** next) { return sdkmgr::forward_slot(*held->record, &Provider::cursor_next, held->object, next); },
        out);
}

vorn_result cursor_release(mervo_storage_cursor_handle handle) { return release<cursor>(handle); }

constexpr Slots slots{
    .release = sdkmgr::wrapper::release<Slots>,
    .capabilities = capabilities,
    .validate = validate,
    .compact = compact,
    .table_drop = table_drop,
    .table_open = table_open,
    .table_create = table_create,
    .table_schema_get = table_schema_get,
    .table_flush = table_flush,
    .table_close = table_close,
    .table_option_get = table_option_get,
    .table_option_set = table_option_set,
    .table_query = table_query,
    .record_write = record_write,
    .record_delete = record_delete,
    .transaction_begin = transaction_begin,
    .transaction_end = transaction_end,
    .schema_create = schema_create,
    .field_count = field_count,
    .field_get = field_get,
    .field_add = field_add,
    .schema_release = schema_release,
    .record_create = record_create,
    .set_binary = set_binary,
    .set_text = set_text,
    .set_u32 = set_u32,
    .set_u64 = set_u64,
    .get_binary = get_binary,
    .get_text = get_text,
    .get_u32 = get_u32,
    .get_u64 = get_u64,
    .record_release = record_release,
    .cursor_next = cursor_next,
    .cursor_release = cursor_release,
};

}  // namespace

vorn_result _sdkmgr_storage_interface_get(sdkmgr_interface_record* registration, void** out) {
    return sdkmgr::wrapper::make(registration, slots, out);
}

vorn_result sdkmgr::storage::fetch(Interface* storage) {
    void* got = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_STORAGE_INTERFACE, 0, 0, &got));
    storage->reset(static_cast<const mervo_storage_interface*>(got));
    return vorn::ok;
}
