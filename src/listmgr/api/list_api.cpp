// The exported list functions: their checks, the list manager's operation, the handles they hand out. Also the
// update notification through which data objects ask whether a list they read has been replaced.
#include "listmgr/api/frame.h"
#include "listmgr/listmgr.h"
#include "listmgr/locales/locale.h"
#include "listmgr/names.h"
#include "listmgr/query.h"
#include "lists/lists.h"
#include "manager/exports/texts.h"
#include "manager/interfaces/serialization.h"
#include "manager/registry/registry.h"
#include "manager/state.h"
#include "mervo/kmo.h"
#include "mervo/lists.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_list");

namespace {

using sdkmgr::list_api::checked_call;
using sdkmgr::list_api::enter_element;
using sdkmgr::list_api::enter_list;
using sdkmgr::list_api::list_of;
using sdkmgr::list_api::lists;

vorn_result valid_list(mervo_list_handle list) { return _sdkmgr_handle_validate(list, sdkmgr_handle_type::list); }
// The exports act for a user: the list manager's retrieve without one is for the library's own rereads.
vorn_result valid_user(mervo_user_handle user) { return _sdkmgr_handle_validate(user, sdkmgr_handle_type::user); }
vorn_result valid_element(mervo_list_element_handle element) {
    return _sdkmgr_handle_validate(element, sdkmgr_handle_type::list_element);
}

// The answer when the application's callback sets its abort flag, at the begin or at the complete.
constexpr vorn_result aborted = vorn::status(vorn::Package::manager, vorn::Message::aborted);

// The frame of retrieve and update: begin, the operation with the progress adapter, complete. A list obtained when
// the caller aborts at the complete is released.
template <class Operation>
vorn_result with_status(mervo_list_status_callback callback, void* data, Operation operation, void** list) {
    // The record carries the application's callback and data to the adapter, and brings the byte
    // counts back for the complete call.
    sdkmgr_list_status_record record{.callback = callback, .data = data};
    if (callback) {
        // Starts at 0, so a callback that leaves the flag alone lets the operation go on.
        uint8_t abort = 0;
        callback(data, MERVO_LIST_STATUS_BEGIN, 0, 0, 0, &abort);
        if (abort) return aborted;
    }
    void* got = nullptr;
    // The operation gets the adapter even when there is no callback. When it fails, its code is
    // answered at once and the application hears no complete.
    VORN_TRY(operation(_sdkmgr_lists_progress_status, &record, &got));
    if (callback) {
        record.percent = 100;
        uint8_t abort = 0;
        callback(data, MERVO_LIST_STATUS_COMPLETE, 100, record.bytes_sent, record.bytes_received, &abort);
        if (abort) {
            // The list has no handle yet, so it is released directly and not through the handle
            // table. An update may succeed without a list, hence the check.
            if (got) _sdkmgr_lists_list_release(got);
            return aborted;
        }
    }
    *list = got;
    return vorn::ok;
}

// A text of the list, borrowed from it, through one of the table's getters.
template <auto get>
vorn_result list_text(const char* api_name, mervo_list_handle list, const char** out) {
    // The getter is a template argument, so each export binds its table entry at compile time. Its
    // failure is the export's answer, unlike in list_optional_text.
    return sdkmgr::api_call(api_name, [&] {
        if (!out) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        return (lists().*get)(list_of(list), out);
    });
}

// A getter that never fails once the handle is valid: the out is written, NULL when the list has no such key.
template <auto get>
vorn_result list_optional_text(const char* api_name, mervo_list_handle list, const char** out) {
    return sdkmgr::api_call(api_name, [&] {
        if (!out) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        *out = nullptr;
        // The getter writes to a local, so whatever it leaves there on failure does not reach the
        // caller, who sees NULL and success.
        const char* found = nullptr;
        if ((lists().*get)(list_of(list), &found) == vorn::ok) *out = found;
        return vorn::ok;
    });
}

// An element found in the list, entered as a handle.
template <class Find>
vorn_result element_found(const char* api_name, mervo_list_handle list, mervo_list_element_handle* element, Find find,
                          bool arguments_ok = true) {
    return sdkmgr::api_call(api_name, [&] {
        // `arguments_ok` lets an export add a check of its own to this frame, as the look-up by
        // string does for its text. It is tested before the list handle.
        if (!element || !arguments_ok) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        void* found = nullptr;
        VORN_TRY(find(list_of(list), &found));
        // The found record is owned from here on: it becomes the caller's handle, or enter_element
        // releases it when the entry fails.
        return enter_element(found, element);
    });
}

// `Out` is deduced from the out pointer and from the getter, so the two must agree: uint32_t for
// the id, level and child count, const char* for the display text. The element handle is passed to
// the getter as the record itself.
template <class Out>
vorn_result element_read(const char* api_name, mervo_list_element_handle element, Out* out,
                         mervo_result (*const mervo_listmanager_interface::*get)(void*, Out*)) {
    return sdkmgr::api_call(api_name, [&] {
        if (!out) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_element(element));
        return (lists().*get)(element, out);
    });
}

// For finds that start at an element instead of a list. The child or parent comes out as a handle
// of its own, which the caller releases apart from the one it started from.
template <class Find>
vorn_result element_related(const char* api_name, mervo_list_element_handle element, mervo_list_element_handle* out,
                            Find find) {
    return sdkmgr::api_call(api_name, [&] {
        if (!out) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_element(element));
        void* found = nullptr;
        VORN_TRY(find(element, &found));
        return enter_element(found, out);
    });
}

// Releasing NULL succeeds and does nothing. The type is validated first, so an element handle
// given to the list release is refused and stays valid.
vorn_result release_of(const void* handle, sdkmgr_handle_type type) {
    if (!handle) return vorn::ok;
    VORN_TRY(_sdkmgr_handle_validate(handle, type));
    return _sdkmgr_handle_release(handle);
}

// One notification serves the whole process: a later registration replaces the earlier one. Being
// constinit, it is ready before any dynamic initialiser runs.
constinit sdkmgr::list_api::Notification<mervo_list_handle> notify;

// The value of a data object through the data objects' table, which stands above the lists.
vorn_result kmo_value(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, vorn::Block<char>* value) {
    // The table is queried for each call and given back before the result is looked at, so a
    // failing read does not keep it.
    void* got = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_KMO_INTERFACE, 0, 0, &got));
    const auto* table = static_cast<const mervo_kmo_interface*>(got);
    const char* text = nullptr;
    const vorn_result result = table->value_get(kmo, key, ordinal, &text);
    // The text is copied while the table is still held. A value that is NULL becomes an empty
    // text, so an empty block afterwards can only mean that the copy failed.
    if (result == vorn::ok) value->reset(vorn_string_dup(text ? text : ""));
    table->release(table);
    VORN_TRY(result);
    return *value ? vorn::ok : VORN_FAIL(out_of_memory);
}

}  // namespace

mervo_result mervo_manager_list_retrieve(const char* list_type, const char* language, const char* region,
                                         const char* descriptor, mervo_user_handle user,
                                         mervo_list_status_callback status, void* data, mervo_list_handle* list) {
    // A missing list type or out pointer is refused without touching the thread's error
    // information; a bad user handle, checked inside the body, is recorded as usual.
    return checked_call(__func__, !vorn_string_is_empty(list_type) && list, [&] {
        VORN_TRY(valid_user(user));
        void* got = nullptr;
        const vorn_result result = with_status(
            status, data,
            [&](mervo_list_status_callback adapter, void* record, void** out) {
                return _sdkmgr_lists_retrieve(list_type, language, region, descriptor, user, adapter, record, out);
            },
            &got);
        // Only the message is compared, so a not-found from whichever package ends as the
        // manager's list_unavailable. Other failures, an abort among them, keep their own code.
        const vorn::Message message = vorn::message_of(result);
        if (vorn_failed(result) && (message == vorn::Message::not_found || message == vorn::Message::store_not_found)) {
            return vorn::status(vorn::Package::manager, vorn::Message::list_unavailable);
        }
        VORN_TRY(result);
        // Should the entry fail, enter_list has already released the list, so nothing is left to
        // free here.
        return enter_list(got, list);
    });
}

mervo_result mervo_manager_list_update(mervo_list_handle list, mervo_user_handle user,
                                       mervo_list_status_callback status, void* data, mervo_list_handle* updated) {
    // Works on the list's type and origin through the list manager and hands out a second handle;
    // the handle passed in stays the caller's to release.
    return checked_call(__func__, updated != nullptr, [&] {
        VORN_TRY(valid_list(list));
        VORN_TRY(valid_user(user));
        void* got = nullptr;
        VORN_TRY(with_status(
            status, data,
            [&](mervo_list_status_callback adapter, void* record, void** out) {
                return _sdkmgr_lists_update(list_of(list), user, adapter, record, out);
            },
            &got));
        // Success without a list means there is nothing to hand out. `updated` is then left as it
        // was, so a caller has to set it to NULL beforehand to tell the two outcomes apart.
        return got ? enter_list(got, updated) : vorn::ok;
    });
}

mervo_result mervo_manager_list_update_check(mervo_list_handle list, mervo_user_handle user,
                                             mervo_list_status_callback status, void* data, uint8_t* available) {
    // with_status does not fit here, as there is no list to hand out or release, so the begin and
    // complete calls are written out.
    return checked_call(__func__, available != nullptr, [&] {
        VORN_TRY(valid_list(list));
        VORN_TRY(valid_user(user));
        if (status) {
            uint8_t abort = 0;
            status(data, MERVO_LIST_STATUS_BEGIN, 0, 0, 0, &abort);
            if (abort) return aborted;
        }
        // Kept local until the complete call has passed: an abort there leaves `available`
        // unwritten, even though the check itself succeeded.
        uint8_t newer = 0;
        // The application's callback goes in directly, without the adapter and its record, so no
        // byte counts are collected and the complete call below reports 0 for both.
        VORN_TRY(_sdkmgr_lists_update_check(static_cast<sdkmgr_list*>(list_of(list)), user, status, data, &newer));
        if (status) {
            uint8_t abort = 0;
            status(data, MERVO_LIST_STATUS_COMPLETE, 100, 0, 0, &abort);
            if (abort) return aborted;
        }
        *available = newer;
        return vorn::ok;
    });
}

mervo_result mervo_manager_list_update_notify(void (*callback)(void*, mervo_list_handle), void* data) {
    return sdkmgr::api_call(__func__, [&] {
        // A NULL callback ends the notification, and its data is dropped with it. A dispatch that
        // has already read the old pair still calls the old callback.
        notify.set(callback, data);
        return vorn::ok;
    });
}

mervo_result mervo_manager_list_serialize(mervo_list_handle list, const char** text) {
    return sdkmgr::api_call(__func__, [&] {
        if (!text) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        vorn::Block<char> rendered;
        // Renders with 0 levels, a number that render_to_xml refuses from its callers, and with
        // the related flag. The block frees this text on every way out, as only the encoded form
        // is handed on.
        VORN_TRY(lists().list_render(list_of(list), 0, sdkmgr::lists::render_related, rendered.out()));
        char* encoded = nullptr;
        // A rendering that yields no text is encoded as an empty one.
        VORN_TRY(_sdkmgr_serialization_encode_string(rendered ? rendered.get() : "", &encoded));
        return sdkmgr::texts::hand_out(encoded, text);
    });
}

mervo_result mervo_manager_list_deserialize(const char* text, mervo_list_handle* list) {
    // Undoes the encoding, loads the lists in the text and hands out the first; the others are
    // released.
    return checked_call(__func__, !vorn_string_is_empty(text) && list, [&] {
        vorn::Block<char> decoded;
        VORN_TRY(_sdkmgr_serialization_decode_string(text, decoded.out()));
        vorn::Vector<vorn_list_handle> handles;
        const vorn_result loaded = _sdkmgr_lists_text_load(decoded.get(), &handles);
        // Set up before `loaded` is checked, so handles gathered by a load that then failed are
        // released too.
        const vorn::Finally release_rest([&] {
            while (!handles.empty()) vorn_lists_handle_release(handles.take_at(0));
        });
        VORN_TRY(loaded);
        if (handles.empty()) return vorn::failure(vorn::Package::lists, vorn::Message::not_found);
        // Taking the first handle out of the vector keeps it from release_rest. Until the wrap
        // succeeds it belongs to this function, hence the release by hand when the wrap fails.
        vorn_list_handle* first = handles.take_at(0);
        void* record = nullptr;
        if (const vorn_result wrapped = _sdkmgr_lists_list_wrap(first, &record)) {
            vorn_lists_handle_release(first);
            return wrapped;
        }
        // From the wrap on the record stands for the list, and a failed entry releases that
        // record, not `first`.
        return enter_list(record, list);
    });
}

mervo_result mervo_manager_list_render_to_xml(mervo_list_handle list, uint32_t levels, uint32_t flags,
                                              const char** text) {
    return sdkmgr::api_call(__func__, [&] {
        // At least one level has to be asked for; 0 is refused before the handle is looked at.
        if (!text || levels == 0) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        // Bits of `flags` other than bit 0 are ignored: 3 renders with submit ids just as 1 does,
        // and 2 renders without them.
        char* rendered = nullptr;
        // Flag bit 0 asks for each element's submit id.
        const uint32_t render_flags = (flags & 1) ? vorn::lists::render_flags::submit_id : 0;
        VORN_TRY(lists().list_render(list_of(list), levels, render_flags, &rendered));
        // A text that cannot be entered is freed, and the entry's code answered.
        return sdkmgr::texts::hand_out(rendered ? rendered : vorn_string_dup(""), text);
    });
}

mervo_result mervo_manager_list_release(mervo_list_handle list) {
    return sdkmgr::api_call(__func__, [&] { return release_of(list, sdkmgr_handle_type::list); });
}

mervo_result mervo_manager_list_get_type(mervo_list_handle list, const char** list_type) {
    return list_text<&mervo_listmanager_interface::list_type_get>(__func__, list, list_type);
}

mervo_result mervo_manager_list_get_language(mervo_list_handle list, const char** language) {
    // Between the two text helpers: the out is set to NULL first, as for an optional text, but a
    // getter's failure is still answered.
    return sdkmgr::api_call(__func__, [&] {
        if (!language) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        *language = nullptr;
        return lists().list_language_get(list_of(list), language);
    });
}

mervo_result mervo_manager_list_get_region(mervo_list_handle list, const char** region) {
    return list_optional_text<&mervo_listmanager_interface::list_region_get>(__func__, list, region);
}

mervo_result mervo_manager_list_get_descriptor(mervo_list_handle list, const char** descriptor) {
    return list_optional_text<&mervo_listmanager_interface::list_descriptor_get>(__func__, list, descriptor);
}

mervo_result mervo_manager_list_get_revision(mervo_list_handle list, const char** revision) {
    return sdkmgr::api_call(__func__, [&] {
        if (!revision) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        *revision = nullptr;
        const char* made = nullptr;
        // The revision text comes from the library's own function and not from the table. When it
        // cannot be had, the caller gets NULL and success, as for the region and descriptor.
        if (_sdkmgr_lists_revision_text_get(list_of(list), &made) == vorn::ok) *revision = made;
        return vorn::ok;
    });
}

mervo_result mervo_manager_list_get_level_count(mervo_list_handle list, uint32_t* count) {
    // The count is zeroed once the checks have passed, so a failing getter normally leaves 0,
    // while a refused handle leaves the caller's variable untouched. The element count below does
    // the same.
    return sdkmgr::api_call(__func__, [&] {
        if (!count) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        *count = 0;
        return lists().list_level_count_get(list_of(list), count);
    });
}

mervo_result mervo_manager_list_get_element_count(mervo_list_handle list, uint32_t level, uint32_t* count) {
    return sdkmgr::api_call(__func__, [&] {
        if (!count) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        *count = 0;
        return lists().list_element_count_get(list_of(list), level, count);
    });
}

mervo_result mervo_manager_list_get_element(mervo_list_handle list, uint32_t level, uint32_t index,
                                            mervo_list_element_handle* element) {
    // The export takes level then index, but the table takes index then level. Both are uint32_t,
    // so the compiler would not notice a swap.
    return element_found(__func__, list, element,
                         [&](void* record, void** found) { return lists().element_get(record, index, level, found); });
}

mervo_result mervo_manager_list_get_element_by_id(mervo_list_handle list, uint32_t id,
                                                  mervo_list_element_handle* element) {
    // The 0 is the level argument, which the look-up by data object leaves to its caller.
    return element_found(__func__, list, element,
                         [&](void* record, void** found) { return lists().element_get_by_id(record, id, 0, found); });
}

mervo_result mervo_manager_list_get_element_by_range(mervo_list_handle list, uint32_t value,
                                                     mervo_list_element_handle* element) {
    return element_found(__func__, list, element, [&](void* record, void** found) {
        return lists().element_get_by_range(record, value, 0, found);
    });
}

mervo_result mervo_manager_list_get_element_by_string(mervo_list_handle list, const char* text,
                                                      mervo_list_element_handle* element) {
    // The text check goes in as `arguments_ok`, so the lambda never runs with a NULL or empty
    // text.
    return element_found(
        __func__, list, element,
        [&](void* record, void** found) { return lists().element_get_by_string(record, text, 0, found); },
        !vorn_string_is_empty(text));
}

mervo_result mervo_manager_list_get_element_by_kmo(mervo_list_handle list, mervo_kmo_handle kmo, uint32_t ordinal,
                                                   uint32_t level, mervo_list_element_handle* element) {
    // Goes from the list's type to the key that holds its value in a data object, reads that key
    // at `ordinal`, and looks the number up as an element id. A value of "21" finds the element
    // with id 21 at the given level.
    return sdkmgr::api_call(__func__, [&] {
        if (!element || !kmo) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_list(list));
        // The data object's handle is validated here because kmo_value passes it straight to the
        // table.
        VORN_TRY(_sdkmgr_handle_validate(kmo, sdkmgr_handle_type::kmo));
        const char* list_type = nullptr;
        VORN_TRY(lists().list_type_get(list_of(list), &list_type));
        const char* value_key = nullptr;
        VORN_TRY(_sdkmgr_lists_value_key_get(list_type, &value_key));
        vorn::Block<char> value;
        // The block owns the copied text until the id has been read from it.
        VORN_TRY(kmo_value(kmo, value_key, ordinal, &value));
        void* found = nullptr;
        VORN_TRY(lists().element_get_by_id(list_of(list), vorn_string_to_uint(value.get()), level, &found));
        return enter_element(found, element);
    });
}

mervo_result mervo_manager_list_element_get_child(mervo_list_element_handle element, uint32_t index,
                                                  mervo_list_element_handle* child) {
    // The index is not checked here; when the table refuses it, its code is answered and no handle
    // is made.
    return element_related(__func__, element, child,
                           [&](void* record, void** found) { return lists().element_child_get(record, index, found); });
}

mervo_result mervo_manager_list_element_get_child_count(mervo_list_element_handle element, uint32_t* count) {
    return element_read(__func__, element, count, &mervo_listmanager_interface::element_child_count_get);
}

mervo_result mervo_manager_list_element_get_parent(mervo_list_element_handle element,
                                                   mervo_list_element_handle* parent) {
    // Likewise for an element whose parent cannot be had: the table's code is the answer, and
    // `parent` stays unwritten.
    return element_related(__func__, element, parent,
                           [&](void* record, void** found) { return lists().element_parent_get(record, found); });
}

mervo_result mervo_manager_list_element_get_display_string(mervo_list_element_handle element, const char** display) {
    return element_read(__func__, element, display, &mervo_listmanager_interface::element_display_get);
}

mervo_result mervo_manager_list_element_get_id(mervo_list_element_handle element, uint32_t* id) {
    return element_read(__func__, element, id, &mervo_listmanager_interface::element_id_get);
}

mervo_result mervo_manager_list_element_get_id_for_submit(mervo_list_element_handle element, uint32_t* id) {
    return element_read(__func__, element, id, &mervo_listmanager_interface::element_submit_id_get);
}

mervo_result mervo_manager_list_element_get_level(mervo_list_element_handle element, uint32_t* level) {
    return element_read(__func__, element, level, &mervo_listmanager_interface::element_level_get);
}

mervo_result mervo_manager_list_element_get_value(mervo_list_element_handle element, const char* key,
                                                  const char** value) {
    // Needs a frame of its own because of the key, which element_read has no place for. A NULL or
    // empty key is refused before the element is validated.
    return sdkmgr::api_call(__func__, [&] {
        if (!value || vorn_string_is_empty(key)) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_element(element));
        return lists().element_value_get(element, key, value);
    });
}

mervo_result mervo_manager_list_element_release(mervo_list_element_handle element) {
    return sdkmgr::api_call(__func__, [&] { return release_of(element, sdkmgr_handle_type::list_element); });
}

// Retrieves the list anew by its type, language, region and descriptor, shows that list to the
// application, and then reads from it whether it was updated.
vorn_result _sdkmgr_lists_update_notify_dispatch(void* list, uint8_t* changed) {
    if (!list || !changed) return VORN_FAIL(invalid_argument);
    *changed = 0;
    // A copy of the pair, so the callback can run without the lock. With no callback set, the
    // answer is success and no change.
    const auto pair = notify.get();
    if (!pair.callback) return vorn::ok;
    const char* list_type = nullptr;
    const char* region = nullptr;
    const char* language = nullptr;
    const char* descriptor = nullptr;
    // A list without a type cannot be retrieved again, so this failure ends the call. The other
    // three may be missing: their results are not looked at and the pointers stay NULL.
    VORN_TRY(lists().list_type_get(list, &list_type));
    lists().list_region_get(list, &region);
    lists().list_language_get(list, &language);
    lists().list_descriptor_get(list, &descriptor);
    void* again = nullptr;
    // No user, callback or record: this is one of the library's own rereads, and no application
    // sees its progress.
    VORN_TRY(_sdkmgr_lists_retrieve(list_type, language, region, descriptor, nullptr, nullptr, nullptr, &again));
    mervo_list_handle handle = nullptr;
    VORN_TRY(enter_list(again, &handle));
    // The handle is lent for the length of the callback and released below, so the application
    // must not keep it.
    pair.callback(pair.data, handle);
    // The result is kept instead of returned at once, so that the handle is released on failure as
    // well.
    const vorn_result read = _sdkmgr_lists_list_updated_get(again, changed);
    _sdkmgr_handle_release(handle);
    return read;
}

vorn_result _sdkmgr_lists_list_refresh(mervo_locale_handle locale, void* list, uint8_t* changed) {
    // The dispatch refuses a NULL `changed`, so a local takes the answer and the caller's pointer
    // may be NULL.
    uint8_t answer = 0;
    VORN_TRY(_sdkmgr_lists_update_notify_dispatch(list, &answer));
    // The locale is asked only when the list answered 0 and a locale was given; a list that
    // answers 1 settles it. A failure of either leaves `changed` unwritten.
    if (!answer && locale) VORN_TRY(_sdkmgr_locale_update_notify_dispatch(locale, &answer));
    vorn::set_if_wanted(changed, answer);
    return vorn::ok;
}
