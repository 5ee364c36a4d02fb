/*
 * Opens correlates objects, registers them and hands out handles on them, and answers questions
 * about them by passing each call to the store that holds the data. An open by name first asks the
 * registry; otherwise a new object is made, the stores are tried in order until one can read the
 * source, and the object is registered before a handle takes over its holder. Until registration a
 * guard owns the object, so an early return destroys it together with its store. Getters check the
 * handle first or leave that to a helper, then go through the object's store table.
 */
#include "lists/correlates/correlates.h"

#include "lists/catalog/codes.h"
#include "lists/correlates/stores.h"
#include "lists/package.h"
#include "lists/registry/registry.h"
#include "runtime/containers/view.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_correlates");

namespace {

using namespace vorn::lists::correlates;
using Store = vorn_lists_correlates_store;
// An object that is not registered yet: its end destroys its store too.
using Made = vorn::Guarded<vorn_correlates, vorn_correlates_destroy>;

// The one answer that lets the trial of stores go on; a store that gives it for another reason
// would hide its failure behind the next store's answer.
constexpr vorn_result cannot_read = vorn::status(vorn::Package::lists, vorn::Message::unsupported);

// The order matters: the package state comes first, so a handle is not read while the package is
// down, and the magic is read only after the NULL test.
vorn_result check(const vorn_correlates_handle* handle) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!handle) return VORN_FAIL(invalid_argument);
    if (handle->magic != vorn_correlates_handle::type_value) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

// The object of a checked handle, with a store to ask.
vorn_result store_of(const vorn_correlates_handle* handle, const vorn_correlates** object) {
    VORN_TRY(check(handle));
    // Ends the call before a NULL table is used. Callers can then use the table without a test of
    // their own.
    if (!handle->object || !handle->object->store_table) return VORN_STATUS(not_found);
    *object = handle->object;
    return vorn::ok;
}

// The registry knows just the common head, so this turns the pointer back into the full type. The
// cast holds because the callback is registered only with correlates objects.
void destroy_cb(vorn_lists_registered* object) { vorn_correlates_destroy(static_cast<vorn_correlates*>(object)); }

// A fresh object with what every store's object has; the store is the caller's to fill.
vorn_result make_object(const char* name, const sdkmgr_lists_source* source, Made& object) {
    object.reset(vorn::create<vorn_correlates>().take());
    if (!object) return VORN_FAIL(out_of_memory);
    object->source = source;
    object->name.reset(vorn_string_dup(name));
    if (!object->name) return VORN_FAIL(out_of_memory);
    return vorn::ok;
}

// Registers an object that holds its store. After a failure it is destroyed.
vorn_result enter(Made& made, vorn_correlates** object) {
    // The guard gives up the object only after registration succeeded; taking it earlier would
    // leak the object on failure.
    VORN_TRY(vorn_lists_manager_register(made.get(), nullptr, destroy_cb));
    *object = made.take();
    return vorn::ok;
}

// Tries the stores in order with `load` (table, cache, instance); the trial goes on to the next only while a store
// cannot read what the source offers. The cache is given back at the end.
template <class Load>
vorn_result try_stores(vorn_correlates& object, Load load) {
    // One cache serves the whole trial, so data that one store fetched but could not read is there
    // for the next, without a second fetch.
    vorn_lists_correlates_store_cache cache;
    vorn_result result = VORN_STATUS(not_found);
    for (const vorn_lists_correlates_intf* table : stores_in_order) {
        Store* instance = nullptr;
        result = table->store_create(&instance);
        // The address of the instance is passed because a load may put another one in its place;
        // the pointer must be read again afterwards.
        if (result == vorn::ok) result = load(*table, cache, &instance);
        if (result == vorn::ok) {
            // Store and table are set together, since destruction needs both and must use the
            // table that made the instance.
            object.store = instance;
            object.store_table = table;
            if (table == vorn_lists_correlates_storage_store()) object.flags |= object_flags::stored;
            return vorn::ok;
        }
        // The object does not own this instance yet, so nothing else would destroy it.
        if (instance) table->store_destroy(instance);
        // If the first store answers unsupported, the second is tried; if it answers not found,
        // the loop ends and that answer is returned. When no store can read the data, the caller
        // gets the last one's unsupported.
        if (result != cannot_read) break;
    }
    return VORN_REPORT(result);
}

// A registered object wins over the source, which is then not read at all. Without a source, only
// an object that is already registered can be opened.
vorn_result open(const char* name, void* source_data, const sdkmgr_lists_source* source, vorn_correlates** object) {
    vorn_lists_registered* found = nullptr;
    if (vorn_lists_manager_find_newest(name, nullptr, vorn_correlates::type_value, &found) == vorn::ok) {
        *object = static_cast<vorn_correlates*>(found);
        return vorn::ok;
    }
    if (!source) return VORN_STATUS(not_found);
    Made made;
    VORN_TRY(make_object(name, source, made));
    VORN_TRY(try_stores(*made, [&](const vorn_lists_correlates_intf& table, vorn_lists_correlates_store_cache& cache,
                                   Store** instance) {
        uint8_t loaded = 0;
        return table.store_load_by_name(name, source_data, source, &cache, &loaded, instance);
    }));
    return enter(made, object);
}

// The name is known only after the load, so the registry is not searched first and each call loads
// a new object.
vorn_result open_source(void* source_data, const sdkmgr_lists_source* source, vorn_correlates** object) {
    Made made(vorn::create<vorn_correlates>().take());
    if (!made) return VORN_FAIL(out_of_memory);
    made->source = source;
    const char* name = nullptr;
    VORN_TRY(try_stores(*made, [&](const vorn_lists_correlates_intf& table, vorn_lists_correlates_store_cache& cache,
                                   Store** instance) {
        return table.store_load_from_source(source_data, source, &cache, instance, &name);
    }));
    // Objects are registered under their name, so a source that yields none cannot be entered; the
    // guard destroys what was loaded.
    if (vorn_string_is_empty(name)) return VORN_STATUS(not_found);
    made->name.reset(vorn_string_dup(name));
    if (!made->name) return VORN_FAIL(out_of_memory);
    return enter(made, object);
}

}  // namespace

vorn_result vorn_correlates_create_stored(const char* name, const correlatess_local_storage_init_data* header,
                                          void* source_data, const sdkmgr_lists_source* source,
                                          vorn_correlates** object) {
    Made made;
    VORN_TRY(make_object(name, source, made));
    const vorn_lists_correlates_intf* table = vorn_lists_correlates_storage_store();
    VORN_TRY(table->store_create_from_header(header, source_data, source, &made->store));
    // Set only after the store was made, so that a failed creation does not lead to a destroy call
    // on it.
    made->store_table = table;
    made->flags = object_flags::stored;
    return enter(made, object);
}

vorn_result vorn_correlates_handle_make(vorn_correlates* object, void* context, vorn_correlates_handle** handle) {
    // Takes over the caller's holder before anything can fail, so the early return below gives it
    // back. The caller must not release the object itself after a failure.
    vorn::Ref<vorn_correlates> held(object);
    vorn::Owned<vorn_correlates_handle> made = vorn::create<vorn_correlates_handle>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->object = held.take();
    // Only the pointer is kept, so the source data must outlive the handle if its calls still need
    // it.
    made->context = context;
    *handle = made.take();
    return vorn::ok;
}

void vorn_correlates_release(vorn_correlates* object) {
    // Whatever the registry cannot release it does not hold.
    if (object && vorn_lists_manager_release(object) != vorn::ok) vorn_correlates_destroy(object);
}

void vorn_correlates_destroy(vorn_correlates* object) {
    if (!object || object->magic != vorn_correlates::type_value) return;
    // The store goes first, while the object still holds the table that can destroy it.
    if (object->store_table && object->store) object->store_table->store_destroy(object->store);
    object->magic = 0;
    vorn::destroy(object);
}

vorn_result vorn_lists_correlates_open_handle(const char* name, void* source_data, const sdkmgr_lists_source* source,
                                              vorn_correlates_handle** handle) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(name) || !handle) return VORN_FAIL(invalid_argument);
    vorn_correlates* object = nullptr;
    VORN_TRY(open(name, source_data, source, &object));
    return vorn_correlates_handle_make(object, source_data, handle);
}

vorn_result vorn_lists_correlates_open_source_handle(void* source_data, const sdkmgr_lists_source* source, uint32_t,
                                                     vorn_correlates_handle** handle) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!source || !handle) return VORN_FAIL(invalid_argument);
    vorn_correlates* object = nullptr;
    VORN_TRY(open_source(source_data, source, &object));
    return vorn_correlates_handle_make(object, source_data, handle);
}

vorn_result vorn_lists_correlates_handle_release(vorn_correlates_handle* handle) {
    if (!handle) return vorn::ok;
    VORN_TRY(check(handle));
    // The handle's holder is dropped before the handle is freed; other handles on the same object
    // keep theirs.
    vorn_correlates_release(handle->object);
    handle->magic = 0;
    vorn::destroy(handle);
    return vorn::ok;
}

vorn_result vorn_lists_correlates_get_list_name(vorn_correlates_handle* handle, uint32_t kind, const char** name) {
    VORN_TRY(check(handle));
    if (!name) return VORN_FAIL(invalid_argument);
    // The order must match list_kind: 0 is maps, 1 is micro, 2 is macro.
    static constexpr const char* descriptors[] = {"vorn_list_desc_maps", "vorn_list_desc_micro",
                                                  "vorn_list_desc_macro"};
    if (kind >= std::size(descriptors)) return VORN_FAIL(invalid_argument);
    if (!handle->object) return VORN_FAIL(not_found);
    return vorn_lists_maps_catalog_find(handle->object->name.get(), nullptr, descriptors[kind], name);
}

vorn_result vorn_lists_correlates_get_revision_part(vorn_correlates_handle* handle, uint32_t part, uint32_t* revision) {
    // Parts do not follow bit order: part 1 is the micro list in bits 20-29, part 2 the macro list
    // in bits 10-19. With maps 5, macro 3 and micro 2 the combined value is 2100229; part 1 gives
    // 2 and part 2 gives 3.
    static constexpr uint32_t shifts[] = {maps_shift, micro_shift, macro_shift};
    if (!revision) return VORN_FAIL(invalid_argument);
    if (part >= std::size(shifts)) return VORN_FAIL(invalid_argument);
    uint32_t combined = 0;
    VORN_TRY(vorn_lists_correlates_get_revision(handle, &combined));
    *revision = revision_part(combined, shifts[part]);
    return vorn::ok;
}

vorn_result vorn_lists_correlates_get_id(vorn_correlates_handle* handle, uint32_t* id) {
    if (!id) return VORN_FAIL(invalid_argument);
    const vorn_correlates* object = nullptr;
    VORN_TRY(store_of(handle, &object));
    return object->store_table->store_id_get(object->store, id);
}

vorn_result vorn_lists_correlates_get_revision(vorn_correlates_handle* handle, uint32_t* revision) {
    if (!revision) return VORN_FAIL(invalid_argument);
    const vorn_correlates* object = nullptr;
    VORN_TRY(store_of(handle, &object));
    return object->store_table->store_revision_get(object->store, revision);
}

vorn_result vorn_lists_correlates_get_name(vorn_correlates_handle* handle, const char** name) {
    VORN_TRY(check(handle));
    if (!name) return VORN_FAIL(invalid_argument);
    if (!handle->object || !handle->object->name) return VORN_STATUS(not_found);
    *name = handle->object->name.get();
    return vorn::ok;
}

vorn_result vorn_lists_correlates_get_updated(vorn_correlates_handle* handle, uint8_t* updated) {
    VORN_TRY(check(handle));
    if (!updated || !handle->object) return VORN_FAIL(invalid_argument);
    *updated = handle->object->updated.load() ? 1 : 0;
    return vorn::ok;
}

vorn_result vorn_lists_correlates_render_item(vorn_correlates_handle* handle, uint32_t item, char** text) {
    if (!text) return VORN_FAIL(invalid_argument);
    const vorn_correlates* object = nullptr;
    VORN_TRY(store_of(handle, &object));
    // Passes the context given when the handle was made, as the storage store reads the item's
    // record at this point.
    return object->store_table->store_item_render(object->store, handle->context, item, text);
}

vorn_result vorn_lists_correlates_update_from_xml(vorn_correlates_handle* handle, void* source_data,
                                                  const sdkmgr_lists_source* source, vorn_correlates_handle** made) {
    const vorn_correlates* object = nullptr;
    VORN_TRY(store_of(handle, &object));
    if (!made) return VORN_FAIL(invalid_argument);
    uint32_t revision = 0;
    const vorn_result read = object->store_table->store_revision_get(object->store, &revision);
    // Without a revision there is nothing to compare with, so this counts as success. Here and
    // when nothing is newer, `made` is left unwritten; a caller should set it to NULL beforehand
    // to tell the cases apart.
    if (vorn_not_found(read)) return vorn::ok;
    VORN_TRY(read);

    Made newer;
    VORN_TRY(make_object(object->name.get(), source, newer));
    const vorn_lists_correlates_intf* table = vorn_lists_correlates_xml_store();
    VORN_TRY(table->store_create(&newer->store));
    // Set before the load, so that the guard also destroys the store if the load fails or finds
    // nothing newer.
    newer->store_table = table;
    const vorn_result loaded =
        table->store_load_update(object->name.get(), revision, source_data, source, table, &newer->store);
    // Nothing newer.
    if (vorn_not_found(loaded)) return vorn::ok;
    VORN_TRY(loaded);
    vorn_correlates* entered = nullptr;
    VORN_TRY(enter(newer, &entered));
    // Marks the shared old object, so every handle on it sees the change. It comes after
    // registration, and stays set even if making the new handle fails.
    handle->object->updated.store(true);
    return vorn_correlates_handle_make(entered, source_data, made);
}
