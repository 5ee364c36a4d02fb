/*
 * Holds the list manager's table for the exported list functions and enters their new records as
 * handles. lists_fetch must have succeeded before lists() is used, and lists_give_back ends that.
 * The two destroy functions go through lists() as well, so records have to be destroyed while the
 * table is still held.
 */
#include "listmgr/api/frame.h"

#include <atomic>

#include "manager/registry/registry.h"

VORN_SOURCE(manager, "sdkmgr_api_list_frame");

namespace {

constinit std::atomic<const mervo_listmanager_interface*> table{nullptr};

void list_destroy(void* list) { sdkmgr::list_api::lists().list_release(list); }
void element_destroy(void* element) { sdkmgr::list_api::lists().element_release(element); }

}  // namespace

namespace sdkmgr::list_api {

const mervo_listmanager_interface& lists() { return *table.load(std::memory_order_acquire); }

vorn_result lists_fetch() {
    void* got = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_LISTMANAGER_INTERFACE, 0, 0, &got));
    table.store(static_cast<const mervo_listmanager_interface*>(got), std::memory_order_release);
    return vorn::ok;
}

void lists_give_back() {
    // The exchange empties the pointer before the release, so a second call finds null and does
    // nothing.
    if (const auto* given = table.exchange(nullptr, std::memory_order_acq_rel)) given->release(given);
}

vorn_result enter(void* record, sdkmgr_handle_type type, sdkmgr_handle_destructor destroy) {
    if (const vorn_result entered = _sdkmgr_handle_add(sdkmgr_no_owner(), record, type, destroy)) {
        // The record is consumed either way: a caller must not release it after a failure.
        destroy(record);
        return VORN_REPORT(entered);
    }
    return vorn::ok;
}

vorn_result enter_list(void* list, mervo_list_handle* out) {
    VORN_TRY(enter(list, sdkmgr_handle_type::list, list_destroy));
    *out = static_cast<mervo_list_handle>(list);
    return vorn::ok;
}

vorn_result enter_element(void* element, mervo_list_element_handle* out) {
    VORN_TRY(enter(element, sdkmgr_handle_type::list_element, element_destroy));
    *out = static_cast<mervo_list_element_handle>(element);
    return vorn::ok;
}

}  // namespace sdkmgr::list_api
