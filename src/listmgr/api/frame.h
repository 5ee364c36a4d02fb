// What the exported list and locale functions share: the frame of those that refuse bad arguments without a record,
// the list manager's table, and the entry of new lists and elements in the handle table.
#pragma once

#include "manager/api.h"
#include "manager/handles/table.h"
#include "manager/state.h"
#include "mervo/listmanager.h"
#include "mervo/lists.h"
#include "runtime/core/sync.h"

namespace sdkmgr::list_api {

// As api_call, but arguments that `arguments_ok` refuses answer 0x90800001 and leave the thread's error information
// as it was.
template <class Body>
vorn_result checked_call(const char* api_name, bool arguments_ok, Body body) {
    return sdkmgr::api_call(
        api_name,
        [&] {
            if (!arguments_ok) return vorn::failure(vorn::Package::manager, vorn::Message::invalid_argument);
            const vorn_result result = body();
            return result;
        },
        Frame{.record_failure = arguments_ok});
}

// The list manager's table, fetched when the locales start and given back when they stop.
const mervo_listmanager_interface& lists();
vorn_result lists_fetch();
void lists_give_back();

inline void* list_of(mervo_list_handle list) { return list; }

// Enters a new record in the handle table with no owner; when the entry fails the record is destroyed and the entry's
// code answered.
vorn_result enter(void* record, sdkmgr_handle_type type, sdkmgr_handle_destructor destroy);

// An application's notification: a callback with its data, replaced and read as a whole under the manager lock, so
// that a dispatch never calls one callback with another's data. The callback runs outside the lock.
template <class Handle>
class Notification {
public:
    struct Pair {
        void (*callback)(void*, Handle) = nullptr;
        void* data = nullptr;
    };

    void set(void (*callback)(void*, Handle), void* data) {
        const vorn::Lock held(sdkmgr::state::manager_lock.load(std::memory_order_acquire));
        pair_ = Pair{callback, callback ? data : nullptr};
    }

    Pair get() const {
        const vorn::Lock held(sdkmgr::state::manager_lock.load(std::memory_order_acquire));
        return pair_;
    }

private:
    Pair pair_{};
};

// Enter a new list or element record and hand it out; when the entry fails the record is released and the entry's
// code answered.
vorn_result enter_list(void* list, mervo_list_handle* out);
vorn_result enter_element(void* element, mervo_list_element_handle* out);

}  // namespace sdkmgr::list_api

// Asks the application, through its list notification, to look at the list again: `changed` tells whether the list
// was replaced since.
vorn_result _sdkmgr_lists_update_notify_dispatch(void* list, uint8_t* changed);
// The list notification, then the locale's when the list says no change; `changed` may be NULL. What data objects
// call when a list lacks an item.
vorn_result _sdkmgr_lists_list_refresh(mervo_locale_handle locale, void* list, uint8_t* changed);
