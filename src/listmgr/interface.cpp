// _mervo_listmanager_interface: lists, their elements and language codes for the library's own parts and for sibling
// libraries. List records are trusted as they come; element records are checked.
#include <new>
#include <string_view>

#include "listmgr/context.h"
#include "listmgr/correlates/correlates.h"
#include "listmgr/listmgr.h"
#include "listmgr/locales/locale.h"
#include "listmgr/locks.h"
#include "listmgr/names.h"
#include "listmgr/sources.h"
#include "listmgr/store/store.h"
#include "lists/catalog/front.h"
#include "lists/elements/element.h"
#include "lists/lists.h"
#include "manager/registry/registry.h"
#include "mervo/listmanager.h"
#include "runtime/core/package.h"
#include "runtime/text/format.h"

// Supplies the function table through which other parts use lists and their elements, and starts
// and stops the parts behind it. Most entries are thin adapters: they check the arguments, call
// the engine on the handle or element inside a record, and translate keys where the two sides name
// them differently. Elements found by the engine are either wrapped in counted records, which
// element_release ends, or lent into room that the caller provides and later gives back.
// Initialization registers the table and then starts names, store and locales in that order;
// shutdown stops them in reverse.
VORN_SOURCE(manager, "sdkmgr_intf_lists");

namespace {

// A bare cast that cannot tell a list from another record, so callers must pass nothing but list
// records or NULL, which stays NULL.
sdkmgr_list* list_of(void* list) { return static_cast<sdkmgr_list*>(list); }

// ---- Lists ----

// The public partner of a key that the engine answers.
vorn_result public_key(void* list, const char** out, vorn_result (*get)(vorn_list_handle*, const char**)) {
    if (!list || !out) return VORN_FAIL(invalid_argument);
    const char* key = nullptr;
    // The engine answers with its own key, which goes into a local; the caller's out is left to
    // the translation and stays untouched when the engine fails.
    VORN_TRY(get(list_of(list)->handle, &key));
    return _sdkmgr_lists_public_key_get(key, out);
}

vorn_result type_get(void* list, const char** out) { return public_key(list, out, vorn_lists_get_type); }
vorn_result region_get(void* list, const char** out) { return public_key(list, out, vorn_lists_get_region); }
vorn_result descriptor_get(void* list, const char** out) { return public_key(list, out, vorn_lists_get_descriptor); }

// The language goes out as the engine gives it, without the key translation that type, region and
// descriptor pass through.
vorn_result language_get(void* list, const char** out) {
    if (!list || !out) return VORN_FAIL(invalid_argument);
    return vorn_lists_get_language(list_of(list)->handle, out);
}

// Counts the engine cannot give answer 0 and leave the out as it was.
vorn_result level_count_get(void* list, uint32_t* count) {
    if (!list || !count) return VORN_FAIL(invalid_argument);
    // The engine writes to a local, so a failure cannot disturb the caller's value. Since ok is
    // returned either way, a caller must set the count beforehand to have a defined value after a
    // failure.
    uint32_t counted = 0;
    if (vorn_lists_get_level_count(list_of(list)->handle, &counted) == vorn::ok) *count = counted;
    return vorn::ok;
}

vorn_result element_count_get(void* list, uint32_t level, uint32_t* count) {
    if (!list || !count) return VORN_FAIL(invalid_argument);
    uint32_t counted = 0;
    if (vorn_lists_get_level_element_count(list_of(list)->handle, level, &counted) == vorn::ok) *count = counted;
    return vorn::ok;
}

vorn_result render(void* list, uint32_t levels, uint32_t flags, char** text) {
    if (!list || !text) return VORN_FAIL(invalid_argument);
    *text = nullptr;
    vorn_list_handle* handle = list_of(list)->handle;
    // A record without a handle gives ok and a NULL text, so callers must expect NULL after a
    // success.
    if (!handle) return vorn::ok;
    char* captured = nullptr;
    const vorn_result result = vorn_lists_render(handle, vorn::lists::render_kind::list_xml, levels, flags, &captured,
                                                 &sdkmgr_lists_capture_sink, nullptr, nullptr);
    // Not found counts as success, with whatever was captured, possibly nothing. After any other
    // error the sink may have left part of a text; it is freed here because the caller sees only
    // NULL.
    if (result != vorn::ok && !vorn_not_found(result)) {
        vorn_memory_free_if_set(captured);
        return result;
    }
    *text = captured;
    return vorn::ok;
}

// ---- Elements ----

sdkmgr_list_element* element_of(void* element) { return static_cast<sdkmgr_list_element*>(element); }

// The gate in front of the element functions: NULL gives invalid_argument and a record with
// another magic gives wrong_handle_type. It has to read the record to tell, so the pointer must
// still refer to live memory.
vorn_result checked(void* element) {
    if (!element) return VORN_FAIL(invalid_argument);
    return element_of(element)->magic == sdkmgr_list_element::type_value ? vorn::ok : VORN_FAIL(wrong_handle_type);
}

// A record over an engine element that comes with a reference; the reference goes back when no record can be made.
vorn_result wrap_element(vorn_lists_element* found, void** element) {
    vorn::Owned<sdkmgr_list_element> made = vorn::create<sdkmgr_list_element>();
    if (!made) {
        vorn_lists_element_release(found);
        return VORN_FAIL(out_of_memory);
    }
    // From here on the record holds the engine's reference, and element_release gives it back with
    // the last count.
    made->element = found;
    *element = made.take();
    return vorn::ok;
}

// The shared path of lookups whose engine function takes key, level and out in that order. Key is
// deduced from both the value and the function pointer, so the two must agree exactly: uint32_t
// for ids and ranges, const char* for text.
template <class Key>
vorn_result find(void* list, Key key, uint32_t level, void** element,
                 vorn_result (*look_up)(vorn_list_handle*, Key, uint32_t, vorn_lists_element**)) {
    if (!list || !element) return VORN_FAIL(invalid_argument);
    vorn_lists_element* found = nullptr;
    // A failed lookup returns before anything is wrapped, so the caller's out keeps its old value
    // and there is nothing to release.
    VORN_TRY(look_up(list_of(list)->handle, key, level, &found));
    return wrap_element(found, element);
}

vorn_result by_id(void* list, uint32_t id, uint32_t level, void** element) {
    return find(list, id, level, element, vorn_lists_get_element_by_id);
}
}  // namespace

namespace {

// A lent element, with the list that its borrower holds meanwhile.
struct LentElement {
    sdkmgr_list_element record;  // first: the record is the lent element
    // Noted when the element is lent, so that giving it back needs neither the handle nor another
    // lookup.
    const vorn_list* held = nullptr;
};
// The record is built inside the caller's room and must fit it in size and alignment. A new field
// that makes it too large stops the build here instead of writing past the room.
static_assert(sizeof(LentElement) <= sizeof(sdkmgr_kmo_lent_element) &&
              alignof(LentElement) <= alignof(sdkmgr_kmo_lent_element));

}  // namespace

// Looks an element up without creating a counted record: the record is constructed in the caller's
// room, which must stay in place while the element is used. The element must end in
// _sdkmgr_lists_element_give_back and not in element_release, which would destroy the record as if
// it had been created on its own.
vorn_result _sdkmgr_lists_element_lend(void* list, uint32_t id, uint32_t level, sdkmgr_kmo_lent_element* lent,
                                       void** element) {
    if (!list || !lent || !element) return VORN_FAIL(invalid_argument);
    vorn_list_handle* handle = list_of(list)->handle;
    vorn_lists_element* found = nullptr;
    VORN_TRY(vorn_lists_get_element_by_id(handle, id, level, &found));
    // Built only after the lookup has worked, so a failed call leaves nothing to give back.
    auto* made = new (lent->room) LentElement{};
    made->record.element = found;
    made->held = handle->list;
    *element = &made->record;
    return vorn::ok;
}

void _sdkmgr_lists_element_give_back(void* element) {
    if (!element) return;
    // Only lent elements may come here. A record from wrap_element has no held list behind it, so
    // this cast would read past its end.
    auto* lent = static_cast<LentElement*>(element);
    vorn_lists_element_release_held(lent->record.element, lent->held);
    lent->record.magic = 0;
    lent->~LentElement();
}

namespace {

vorn_result by_range(void* list, uint32_t value, uint32_t level, void** element) {
    return find(list, value, level, element, vorn_lists_get_element_by_range);
}
vorn_result by_string(void* list, const char* text, uint32_t level, void** element) {
    return find(list, text, level, element, vorn_lists_get_element_by_string);
}
// The index comes before the level here, after it in the engine.
vorn_result by_index(void* list, uint32_t index, uint32_t level, void** element) {
    // Element 3 of level 1 arrives as 3, 1 and goes on as 1, 3. Both are uint32_t, so a swap would
    // compile unnoticed; the engine's order is also why the shared find does not fit.
    if (!list || !element) return VORN_FAIL(invalid_argument);
    vorn_lists_element* found = nullptr;
    VORN_TRY(vorn_lists_get_element_by_level_index(list_of(list)->handle, level, index, &found));
    return wrap_element(found, element);
}

vorn_result element_release(void* element) {
    // Releasing NULL is fine, whereas element_addref reports it as an invalid argument.
    if (!element) return vorn::ok;
    VORN_TRY(checked(element));
    sdkmgr_list_element* record = element_of(element);
    // fetch_sub answers the count before the subtraction: with two holders, the first release sees
    // 2 and leaves, the second sees 1 and frees. The acquire-release order makes what other
    // holders did to the record visible before it is destroyed.
    if (record->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return vorn::ok;
    vorn_lists_element_release(record->element);
    record->magic = 0;
    vorn::destroy(record);
    return vorn::ok;
}

vorn_result element_addref(void* element) {
    VORN_TRY(checked(element));
    // Relaxed order is enough because the caller already holds a reference, so the count cannot
    // reach zero meanwhile.
    element_of(element)->references.fetch_add(1, std::memory_order_relaxed);
    return vorn::ok;
}

// An engine getter of the checked element.
template <class Out>
vorn_result ask(void* element, Out* out, vorn_result (*get)(vorn_lists_element*, Out*)) {
    // The element is checked before the out, so a wrong handle is reported as such even when the
    // out is NULL too. The engine's own result is returned as it is.
    VORN_TRY(checked(element));
    if (!out) return VORN_FAIL(invalid_argument);
    return get(element_of(element)->element, out);
}

vorn_result element_id_get(void* element, uint32_t* id) { return ask(element, id, vorn_lists_element_get_id); }
vorn_result element_submit_id_get(void* element, uint32_t* id) { return ask(element, id, vorn_lists_element_get_mc); }
vorn_result element_display_get(void* element, const char** display) {
    return ask(element, display, vorn_lists_element_get_display);
}
vorn_result element_level_get(void* element, uint32_t* level) {
    return ask(element, level, vorn_lists_element_get_level);
}
vorn_result element_child_count_get(void* element, uint32_t* count) {
    return ask(element, count, vorn_lists_element_get_child_count);
}

// Does not go through ask, because the engine's key must be translated before it reaches the
// caller.
vorn_result element_list_type_get(void* element, const char** list_type) {
    const char* key = nullptr;
    VORN_TRY(checked(element));
    if (!list_type) return VORN_FAIL(invalid_argument);
    VORN_TRY(vorn_lists_element_get_list_type(element_of(element)->element, &key));
    return _sdkmgr_lists_public_key_get(key, list_type);
}

vorn_result element_range_get(void* element, uint32_t* low, uint32_t* high) {
    VORN_TRY(checked(element));
    // Both ends are read into locals, so a failure writes neither out. Either out may be NULL when
    // the caller wants just one end.
    uint32_t from = 0, to = 0;
    VORN_TRY(vorn_lists_element_get_range(element_of(element)->element, &from, &to));
    vorn::set_if_wanted(low, from);
    vorn::set_if_wanted(high, to);
    return vorn::ok;
}

struct ValueName {
    std::string_view public_key;
    const char* name;
};

// Public keys that go to the engine under another name.
constexpr ValueName value_names[] = {
    {"mervo_list_key_desc", "DESC"},
    {"mervo_list_key_ratingtype_id", "RATING_TYPE_ID"},
    {"mervo_list_key_cds_id", "CDS_ID"},
};

vorn_result element_value_get(void* element, const char* key, const char** value) {
    VORN_TRY(checked(element));
    if (!value || vorn_string_is_empty(key)) return VORN_FAIL(invalid_argument);
    const char* name = key;
    for (const ValueName& row : value_names) {
        // Compares the text, not the address: "mervo_list_key_cds_id" is asked for as "CDS_ID". A
        // key without a row, such as "CDS_ID" itself, goes to the engine unchanged.
        if (row.public_key == key) name = row.name;
    }
    return vorn_lists_element_get_value(element_of(element)->element, name, value);
}

// The child comes in a record of its own, so the caller releases it separately from the element
// that it was asked of.
vorn_result element_child_get(void* element, uint32_t index, void** child) {
    VORN_TRY(checked(element));
    if (!child) return VORN_FAIL(invalid_argument);
    vorn_lists_element* found = nullptr;
    VORN_TRY(vorn_lists_element_get_child(element_of(element)->element, index, &found));
    return wrap_element(found, child);
}

vorn_result element_parent_get(void* element, void** parent) {
    VORN_TRY(checked(element));
    if (!parent) return VORN_FAIL(invalid_argument);
    vorn_lists_element* found = nullptr;
    VORN_TRY(vorn_lists_element_get_parent(element_of(element)->element, &found));
    return wrap_element(found, parent);
}

// ---- Language codes ----

vorn_result language_code_find(const char* language, const char** code) {
    if (vorn_string_is_empty(language) || !code) return VORN_FAIL(invalid_argument);
    return vorn_lists_language_find(language, code);
}

vorn_result language_code_get(const char* language, const char** code) {
    if (vorn_string_is_empty(language) || !code) return VORN_FAIL(invalid_argument);
    return vorn_lists_language_get(language, code);
}

// Locales come with their own part; until then their slots are empty, which callers take as done.
constexpr mervo_listmanager_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .list_retrieve = _sdkmgr_lists_retrieve,
    .list_release = _sdkmgr_lists_list_release,
    .list_update = _sdkmgr_lists_update,
    .list_type_get = type_get,
    .list_language_get = language_get,
    .list_region_get = region_get,
    .list_descriptor_get = descriptor_get,
    .reserved8 = nullptr,
    .list_level_count_get = level_count_get,
    .list_element_count_get = element_count_get,
    .list_render = render,
    .element_get_by_id = by_id,
    .element_get_by_range = by_range,
    .element_get_by_string = by_string,
    .element_get = by_index,
    .element_release = element_release,
    .element_list_type_get = element_list_type_get,
    .element_id_get = element_id_get,
    .element_submit_id_get = element_submit_id_get,
    .element_display_get = element_display_get,
    .element_level_get = element_level_get,
    .element_range_get = element_range_get,
    .element_value_get = element_value_get,
    .element_child_count_get = element_child_count_get,
    .element_child_get = element_child_get,
    .element_parent_get = element_parent_get,
    .element_list_type_get_again = element_list_type_get,
    .element_addref = element_addref,
    .language_code_find = language_code_find,
    .language_code_get = language_code_get,
    .correlates_retrieve = _sdkmgr_lists_correlates_retrieve,
    .correlates_release = _sdkmgr_lists_correlates_release,
    .correlates_revision_get = _sdkmgr_lists_correlates_revision_get,
    .correlates_item_render = _sdkmgr_lists_correlates_item_render,
    .correlate_set_open = _sdkmgr_lists_correlate_set_open,
    .correlate_set_weight_get = _sdkmgr_lists_correlate_set_weight_get,
    .correlate_set_size_get = _sdkmgr_lists_correlate_set_size_get,
    .correlate_set_pair_get = _sdkmgr_lists_correlate_set_pair_get,
    .correlate_set_release = _sdkmgr_lists_correlate_set_release,
    .locale_group_default_get = _sdkmgr_lists_locale_group_default_get,
    .locale_info_get = _sdkmgr_lists_locale_info_get,
    .locale_addref = _sdkmgr_lists_locale_addref,
    .locale_release = _sdkmgr_lists_locale_release,
};

// Names as the store answers them to its callers.
constexpr sdkmgr::lists_store::Names store_names{.to_public = _sdkmgr_lists_public_key_get,
                                                 .to_engine = _sdkmgr_lists_engine_key_get};

vorn_result names_start() {
    if (const vorn_result result = _sdkmgr_lists_names_build()) {
        // A build that failed midway may have left some names, so they are destroyed before the
        // error is returned.
        _sdkmgr_lists_names_destroy();
        return VORN_REPORT(result);
    }
    return vorn::ok;
}

vorn_result names_stop() {
    _sdkmgr_lists_names_destroy();
    return vorn::ok;
}

// The locks are made before the storage and destroyed again if it cannot start. The name functions
// are in place before the store is marked as running, so a running store finds them set.
vorn_result store_start() {
    VORN_TRY(_sdkmgr_lists_locks_create());
    if (const vorn_result result = _sdkmgr_lists_storage_init()) {
        _sdkmgr_lists_locks_destroy();
        return VORN_REPORT(result);
    }
    _sdkmgr_lists_store_names_set(&store_names);
    _sdkmgr_lists_store_running_set(true);
    _sdkmgr_lists_sources_keep_contexts();
    return vorn::ok;
}

vorn_result store_stop() {
    // Lists that outlive the stop must not touch their readers, which the store's stop frees.
    _sdkmgr_lists_store_running_set(false);
    // Name functions and locks stay in place until the storage has shut down; the locks, made
    // first, go last.
    _sdkmgr_lists_storage_shutdown();
    _sdkmgr_lists_store_names_set(nullptr);
    _sdkmgr_lists_locks_destroy();
    return vorn::ok;
}

// The list manager's parts in the order of their start; the stop undoes them from the last. Correlates and locales
// take their places behind the store.
constexpr vorn::Step parts[] = {
    {names_start, names_stop},
    {store_start, store_stop},
    {_sdkmgr_locales_init, _sdkmgr_locales_shutdown},
};

}  // namespace

vorn_result _sdkmgr_lists_interface_init() {
    // Registration comes first, so when it fails no part has been started.
    VORN_TRY(sdkmgr::register_own(MERVO_LISTMANAGER_INTERFACE, table));
    // Names have to start before the store, since store_start hands the store the two functions
    // that look keys up in them.
    return vorn::start_steps(parts);
}

vorn_result _sdkmgr_lists_interface_shutdown() {
    vorn::stop_steps(parts);
    return vorn::ok;
}

// Makes the text of the revision on first use and keeps it in the list record. The string belongs
// to the record, so callers must not free it.
vorn_result _sdkmgr_lists_revision_text_get(void* list_data, const char** text) {
    sdkmgr_list* list = list_of(list_data);
    if (!list || !text) return VORN_FAIL(invalid_argument);
    // The acquire load pairs with the exchange below: a thread that sees the pointer also sees the
    // finished text.
    if (char* made = list->revision_text.load(std::memory_order_acquire)) {
        *text = made;
        return vorn::ok;
    }
    uint32_t revision = 0;
    VORN_TRY(vorn_lists_get_revision(list->handle, &revision));
    // Twelve bytes hold the longest result, "-2147483648", and its terminator. The revision is
    // printed as a signed number, so 4294967295 comes out as "-1".
    char formatted[12];
    vorn_string_snprintf(formatted, sizeof formatted, "%d", static_cast<int32_t>(revision));
    vorn::Block<char> made(vorn_string_dup(formatted));
    if (!made) return VORN_FAIL(out_of_memory);
    // Two threads may make it at once: the first kept is the one every caller sees.
    char* none = nullptr;
    // On success the record takes the string over. After a lost race, the exchange has put the
    // winner's pointer into none, and the spare copy is freed when its block goes out of scope.
    if (list->revision_text.compare_exchange_strong(none, made.get())) {
        *text = made.take();
    } else {
        *text = none;
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lists_list_updated_get(void* list, uint8_t* updated) {
    if (!list || !updated) return VORN_FAIL(invalid_argument);
    return vorn_lists_get_updated(list_of(list)->handle, updated);
}

// Makes a list record over an engine handle, as data_install needs for the lists it loads. When
// this fails the handle is still the caller's to release.
vorn_result _sdkmgr_lists_list_wrap(vorn_list_handle* handle, void** list) {
    if (!handle || !list) return VORN_FAIL(invalid_argument);
    sdkmgr_list* made = nullptr;
    VORN_TRY(_sdkmgr_lists_list_create(handle, nullptr, &made));
    *list = made;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_text_load(const char* text, vorn::Vector<vorn_list_handle>* handles) {
    if (!text || !handles) return VORN_FAIL(invalid_argument);
    // The text is only borrowed and must stay valid during the call. Fuzzy matching is always
    // asked for here, while data_install takes it from the entry.
    sdkmgr_list_text_source_data data{.text = text};
    // The handles may hold lists even when the load fails, so the caller has to release what it
    // finds there after an error as well.
    return vorn_lists_load(&data, &sdkmgr_lists_text_source, sdkmgr::lists::load::fuzzy, handles);
}
