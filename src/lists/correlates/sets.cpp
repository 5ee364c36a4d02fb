#include "lists/correlates/correlates.h"
#include "lists/package.h"
#include "lists/registry/registry.h"

VORN_SOURCE(lists, "vorn_correlates");

namespace {

vorn_result check(const vorn_lists_correlate_set* set) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!set) return VORN_FAIL(invalid_argument);
    if (set->magic != vorn::lists::correlates::magic::set) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

// Asks the owner's store about a checked set.
template <class Slot, class... Arguments>
vorn_result ask(vorn_lists_correlate_set* set, Slot slot, Arguments... arguments) {
    VORN_TRY(check(set));
    const vorn_correlates* owner = set->owner;
    if (!owner || !owner->store_table || !(owner->store_table->*slot)) return VORN_STATUS(not_found);
    return (owner->store_table->*slot)(owner->store, set, arguments...);
}

}  // namespace

vorn_result vorn_lists_correlates_get_set(vorn_correlates_handle* handle, uint32_t item,
                                          vorn_lists_correlate_set** set) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!handle || !set) return VORN_FAIL(invalid_argument);
    if (handle->magic != vorn_correlates_handle::type_value) return VORN_FAIL(wrong_handle_type);
    vorn_correlates* owner = handle->object;
    if (!owner || !owner->store_table) return VORN_FAIL(invalid_argument);
    vorn_lists_correlate_set* made = nullptr;
    VORN_TRY(owner->store_table->store_set_get(owner->store, handle->context, item, &made));
    made->magic = vorn::lists::correlates::magic::set;
    made->owner = owner;
    // The handle holds the owner meanwhile, so the count cannot meet a destruction.
    owner->element_count.fetch_add(1);
    *set = made;
    return vorn::ok;
}

vorn_result vorn_lists_correlates_set_release(vorn_lists_correlate_set* set) {
    if (!set) return vorn::ok;
    VORN_TRY(check(set));
    vorn_correlates* owner = set->owner;
    if (!owner) return vorn::ok;
    set->magic = 0;
    set->owner = nullptr;
    if (owner->store_table) owner->store_table->store_set_release(owner->store, set);
    // Whether the object ends is decided under the registry's lock, where no opener can take a holder and let it go
    // meanwhile, and end the object first.
    const vorn::lists::RegistryLock registry;
    if (owner->element_count.fetch_sub(1) == 1 && owner->registry_count.load() == 0) {
        vorn_lists_manager_release_unused(owner);
    }
    return vorn::ok;
}

vorn_result vorn_lists_correlates_set_get_weight(vorn_lists_correlate_set* set, uint32_t id, uint32_t* weight) {
    if (!weight) return VORN_FAIL(invalid_argument);
    return ask(set, &vorn_lists_correlates_intf::store_set_weight_get, id, weight);
}

vorn_result vorn_lists_correlates_set_get_count(vorn_lists_correlate_set* set, uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    return ask(set, &vorn_lists_correlates_intf::store_set_count_get, count);
}

vorn_result vorn_lists_correlates_set_get_entry(vorn_lists_correlate_set* set, uint32_t position, uint32_t* id,
                                                uint32_t* weight) {
    if (!id) return VORN_FAIL(invalid_argument);
    uint32_t ignored = 0;
    return ask(set, &vorn_lists_correlates_intf::store_set_entry_get, position, id, weight ? weight : &ignored);
}
