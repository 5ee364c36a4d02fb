#include "lookup/responses/response.h"

#include <string_view>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "lists/catalog/front.h"
#include "lookup/engine/engine.h"
#include "lookup/responses/handlers.h"
#include "lookup/responses/map.h"
#include "lookup/responses/tree_values.h"
#include "manager/handles/table.h"
#include "runtime/containers/container.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_responses");

using sdkmgr::lookup::Handler;
using sdkmgr::lookup::MapRow;
using sdkmgr::lookup::MapTable;

namespace {

constexpr sdkmgr_kmo_provider response_provider{
    .context_name_get = _sdkmgr_lookup_yelt_map_context_name_get,
    .child_count = _sdkmgr_lookup_yelt_map_count,
    .child_get = _sdkmgr_lookup_yelt_map_child_get,
    .value_count = _sdkmgr_lookup_yelt_map_count,
    .value_get = _sdkmgr_lookup_yelt_map_value_get,
    .locale_set = _sdkmgr_lookup_yelt_map_locale_set,
    .default_locale_get = _sdkmgr_lookup_yelt_map_default_locale_get,
    .object_release = _sdkmgr_lookup_yelt_response_release,
};

// A child key names its children's context before its first "!"; only so much of a key is read for it.
constexpr size_t child_key_room = 300;

sdkmgr_yelt_response* response_of(void* object) { return static_cast<sdkmgr_yelt_response*>(object); }

vorn_result call_row(const MapRow& row, const sdkmgr_yelt_map_request& request, const char** text,
                     sdkmgr_yelt_response** child, uint32_t* count) {
    return sdkmgr::lookup::handler_of(row.handler)(&request, text, child, count);
}

// The text that a path's last step names is the variables node's own when that step is a variable: it does not
// outlive the query.
bool ends_in_variable(std::string_view path) {
    uint32_t depth = 0;
    size_t step = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '[' || c == '(') ++depth;
        if ((c == ']' || c == ')') && depth > 0) --depth;
        if (c == '/' && depth == 0) step = i + 1;
    }
    return step < path.size() && path[step] == '%';
}

vorn_result release_locale(mervo_locale_handle locale) { return locale ? _sdkmgr_handle_release(locale) : vorn::ok; }

// Swaps the object's locale for `locale` (which carries a reference for the object) and drops the old one.
void locale_replace(sdkmgr_yelt_response* object, mervo_locale_handle locale) {
    mervo_locale_handle previous = nullptr;
    {
        const vorn::Lock lock(object->lock);
        previous = object->locale;
        object->locale = locale;
    }
    release_locale(previous);
}

}  // namespace

const sdkmgr_kmo_provider* _sdkmgr_lookup_yelt_response_provider() { return &response_provider; }

vorn_result _sdkmgr_lookup_yelt_response_create(sdkmgr_yelt_response** object, const char* context,
                                                const char* locale_group, vorn_hdo_node* primary,
                                                vorn_hdo_node* secondary, const sdkmgr_yelt_response* parent) {
    if (!object || !context) return VORN_FAIL(invalid_argument);
    const std::string_view name(context);
    auto made = vorn::create_with_tail<sdkmgr_yelt_response>(name.size() + 1);
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_critsec_create(&made->lock));
    made->context = vorn::copy_terminated(vorn::tail(made.get()), name);

    if (parent) made->locale = sdkmgr::lookup::locale_take(parent);
    // A group without a default locale leaves the object without one.
    if (!made->locale && locale_group) sdkmgr::kmo::group_default_locale(locale_group, &made->locale);

    if (primary) vorn_hdo_addref(primary);
    made->primary = primary;
    if (secondary) vorn_hdo_addref(secondary);
    made->secondary = secondary;
    *object = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_response_release(void* object) {
    sdkmgr_yelt_response* response = response_of(object);
    if (!response) return vorn::ok;
    vorn_critsec_delete(response->lock);
    vorn_stringmap_destroy(response->pool);
    release_locale(response->locale);
    vorn_hdo_release(response->primary);
    vorn_hdo_release(response->secondary);
    vorn::destroy(response);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_context_name_get(void* object, const char** name) {
    if (!object || !name) return VORN_FAIL(invalid_argument);
    *name = response_of(object)->context;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_count(void* object, const char* key, uint32_t* count) {
    if (!object || vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
    sdkmgr_yelt_response* response = response_of(object);
    uint32_t counted = 0;
    if (const char* path = sdkmgr::lookup::map_count_path(key)) {
        const sdkmgr_yelt_map_request request{.object = response, .key = key, .path = path};
        VORN_TRY(_sdkmgr_lookup_yelt_map_get(&request, nullptr, nullptr, &counted));
        *count = counted;
        return vorn::ok;
    }
    const MapTable* table = sdkmgr::lookup::map_table_find(response->context);
    if (!table) return VORN_FAIL(unsupported);
    const MapRow* row = sdkmgr::lookup::map_row_find(*table, key);
    if (!row) return VORN_FAIL(unsupported);
    const sdkmgr_yelt_map_request request{
        .object = response, .key = key, .path = row->path, .parameter = row->parameter};
    VORN_TRY(call_row(*row, request, nullptr, nullptr, &counted));
    *count = counted;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_child_get(void* object, const char* key, uint32_t ordinal, uint8_t flags,
                                              void** child, const sdkmgr_kmo_provider** child_table) {
    if (!object || vorn_string_is_empty(key) || !child || !child_table) return VORN_FAIL(invalid_argument);
    sdkmgr_yelt_response* response = response_of(object);
    const MapTable* table = sdkmgr::lookup::map_table_find(response->context);
    if (!table) return vorn::container::absent;
    const MapRow* row = sdkmgr::lookup::map_row_find(*table, key);
    if (!row) return VORN_FAIL(unsupported);

    const sdkmgr_yelt_map_request request{.object = response,
                                          .key = key,
                                          .ordinal = ordinal,
                                          .path = row->path,
                                          .parameter = row->parameter,
                                          .flags = flags};
    sdkmgr_yelt_response* made = nullptr;
    VORN_TRY(call_row(*row, request, nullptr, &made, nullptr));
    if (!made) return VORN_FAIL(unexpected_call);
    // A child always ends with its parent's locale.
    locale_replace(made, sdkmgr::lookup::locale_take(response));
    *child = made;
    *child_table = &response_provider;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_value_get(void* object, const char* key, uint32_t ordinal, const char** value) {
    if (!object || vorn_string_is_empty(key) || !value) return VORN_FAIL(invalid_argument);
    sdkmgr_yelt_response* response = response_of(object);
    const MapTable* table = sdkmgr::lookup::map_table_find(response->context);
    const MapRow* row = table ? sdkmgr::lookup::map_row_find(*table, key) : nullptr;
    if (row) {
        const sdkmgr_yelt_map_request request{
            .object = response, .key = key, .ordinal = ordinal, .path = row->path, .parameter = row->parameter};
        return call_row(*row, request, value, nullptr, nullptr);
    }
    // Any other key is tried as a path.
    const sdkmgr_yelt_map_request request{.object = response, .key = key, .ordinal = ordinal, .path = key};
    return _sdkmgr_lookup_yelt_map_get(&request, value, nullptr, nullptr);
}

vorn_result _sdkmgr_lookup_yelt_map_locale_set(void* object, mervo_locale_handle locale) {
    if (!object) return VORN_FAIL(invalid_argument);
    if (locale) VORN_TRY(_sdkmgr_handle_addref(locale));
    locale_replace(response_of(object), locale);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_default_locale_get(void* object, mervo_locale_handle* locale) {
    if (!object || !locale) return VORN_FAIL(invalid_argument);
    mervo_locale_handle held = sdkmgr::lookup::locale_take(response_of(object));
    if (!held) return VORN_STATUS(not_found);
    *locale = held;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_get(const sdkmgr_yelt_map_request* request, const char** text,
                                        sdkmgr_yelt_response** child, uint32_t* count) {
    if (!request || !request->object || (!text && !child && !count)) return VORN_FAIL(invalid_argument);
    const sdkmgr_yelt_response* object = request->object;
    const char* path = request->path;

    uint32_t ordinal = request->ordinal;
    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(_sdkmgr_lookup_yelt_map_bind(path, count ? nullptr : &ordinal, object, variables.out()));
    const uint32_t index = ordinal > 0 ? ordinal - 1 : 0;

    if (count) {
        *count = 0;
        if (!path) return vorn::ok;
        uint32_t counted = 0;
        vorn_result result = object->primary ? vorn_hdo_vxpath_count(object->primary, path, variables.get(), &counted)
                                             : VORN_STATUS(not_found);
        if ((vorn_failed(result) || counted == 0) && object->secondary) {
            result = vorn_hdo_vxpath_count(object->secondary, path, variables.get(), &counted);
        }
        if (vorn_failed(result)) return result;
        *count = counted;
        return vorn::ok;
    }

    if (text) {
        if (!path) return VORN_STATUS(not_found);
        if (ends_in_variable(path)) return VORN_STATUS(unsupported);
        const char* found = nullptr;
        vorn_result result = sdkmgr::lookup::path_text(object, path, variables.get(), index, &found);
        if (result == vorn::ok) {
            *text = found ? found : "";
            return vorn::ok;
        }
        return path == request->key ? VORN_STATUS(unsupported) : result;
    }

    // A child: the context is what the key names before its "!". A value key is refused before its path is looked at.
    char context[child_key_room];
    vorn_string_copy(context, sizeof context, request->key);
    char* mark = const_cast<char*>(vorn_string_find_char(context, '!'));
    if (!mark) return VORN_FAIL(invalid_argument);
    *mark = '\0';
    if (!path) return VORN_STATUS(not_found);

    vorn::Ref<vorn_hdo_node> node;
    VORN_TRY(sdkmgr::lookup::path_node(object, path, variables.get(), index, node.out()));
    sdkmgr_yelt_response* made = nullptr;
    VORN_TRY(sdkmgr::lookup::child_make(object, context, node.get(), nullptr, &made));
    vorn::Ref<sdkmgr_yelt_response> owned(made);
    if (std::string_view(request->key) == "mervo_ctx_artist!") {
        VORN_TRY(sdkmgr::lookup::vxuid_copy(object, made));
    }
    *child = owned.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_map_bind(const char* path, uint32_t* ordinal, const sdkmgr_yelt_response* object,
                                         vorn_hdo_node** variables) {
    if (variables) *variables = nullptr;
    if (!path) return vorn::ok;
    vorn::Ref<vorn_hdo_node> bound;
    vorn_result last = vorn::ok;
    const std::string_view whole(path);
    for (size_t at = whole.find('%'); at != std::string_view::npos; at = whole.find('%', at + 1)) {
        const std::string_view word = whole.substr(at + 1);
        vorn_result result = vorn::ok;
        if (word.starts_with("ORD")) {
            if (!ordinal || *ordinal == 0) {
                result = VORN_FAIL(unsupported);
            } else {
                char digits[16];
                vorn_string_from_uint(*ordinal, digits, sizeof digits);
                if (!bound) result = vorn_hdo_create(bound.out());
                if (result == vorn::ok) {
                    result = vorn_hdo_value_add_string(bound.get(), "ORD", digits, vorn::hdo::replace, nullptr);
                }
                if (result == vorn::ok) *ordinal = 1;
            }
        } else if (word.starts_with("LANG")) {
            if (!bound) result = vorn_hdo_create(bound.out());
            const char* language = nullptr;
            if (result == vorn::ok) result = sdkmgr::lookup::locale_language(object, &language);
            const char* mapped = "*";
            if (result == vorn::ok && language) result = vorn_lists_language_get(language, &mapped);
            if (result == vorn::ok) {
                result = vorn_hdo_value_add_string(bound.get(), "LANG", mapped, vorn::hdo::replace, nullptr);
            }
        }
        if (vorn_failed(result)) last = result;
    }
    if (vorn_failed(last)) return last;
    if (variables) *variables = bound.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_response_pool(sdkmgr_yelt_response* object, const char* text, const char** stored) {
    if (!object || !text || !stored) return VORN_FAIL(invalid_argument);
    const vorn::Lock lock(object->lock);
    if (!object->pool) {
        VORN_TRY(vorn_stringmap_create(&object->pool, vorn::container::case_sensitive));
    }
    // Computed texts recur at every read: each is kept once, under its exact text.
    if (vorn_stringmap_lookup(object->pool, text, 0, stored) == vorn::ok) return vorn::ok;
    VORN_TRY(vorn_stringmap_insert(object->pool, text, text));
    return vorn_stringmap_lookup(object->pool, text, 0, stored);
}

namespace sdkmgr::lookup {

mervo_locale_handle locale_take(const sdkmgr_yelt_response* object) {
    const vorn::Lock lock(object->lock);
    if (!object->locale || _sdkmgr_handle_addref(object->locale) != vorn::ok) return nullptr;
    return object->locale;
}

vorn_result locale_language(const sdkmgr_yelt_response* object, const char** language) {
    *language = nullptr;
    mervo_locale_handle locale = locale_take(object);
    if (!locale) return vorn::ok;
    const mervo_listmanager_interface* lists = interfaces().lists;
    // The text lives with the locale, which the object holds beyond this reference.
    const vorn_result result = lists && lists->locale_info_get
                                   ? lists->locale_info_get(locale, nullptr, language, nullptr, nullptr, nullptr)
                                   : VORN_STATUS(locale_not_set);
    release_locale(locale);
    return result;
}

vorn_result child_make(const sdkmgr_yelt_response* parent, const char* context, vorn_hdo_node* primary,
                       vorn_hdo_node* secondary, sdkmgr_yelt_response** child) {
    return _sdkmgr_lookup_yelt_response_create(child, context, nullptr, primary, secondary, parent);
}

}  // namespace sdkmgr::lookup
