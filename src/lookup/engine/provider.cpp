// The look-up context and what a caller puts into it: requests, their data items and options, the context's own
// options; the status forwarding of its transactions and the error reports to the caller's callback.
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/album_template.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "lookup/requests/translate.h"
#include "mervo/kmo.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;
using Request = sdkmgr_lookup_yelt_request;

constexpr std::string_view key_cache_usage = "mervo_lookup_option_cache_usage";
constexpr std::string_view key_album = "mervo_lookup_data_album";

// The data keys that are kept beside the data items: they steer processing and are never sent.
constexpr std::string_view side_keys[] = {
    "mervo_lookup_data_vid_match_locator",
    "mervo_lookup_data_vid_aspect_ratio",
    "mervo_lookup_data_track_matched",
};

struct CacheUsage {
    std::string_view value;
    uint32_t mode;
};

constexpr CacheUsage cache_usages[] = {
    {"mervo_lookup_option_value_cache_default", 0},
    {"mervo_lookup_option_value_nocache", lookup::mode::no_cache},
    {"mervo_lookup_option_value_cache_skip_read", lookup::mode::no_cache_read},
    {"mervo_lookup_option_value_cache_skip_write", lookup::mode::no_cache_write},
    {"mervo_lookup_option_value_cache_only", lookup::mode::cache_only | lookup::mode::cache_only_given},
};

constexpr vorn_result ident_taken = vorn::failure(vorn::Package::manager, vorn::Message::incorrect_usage);

bool is_side_key(std::string_view key) {
    for (const std::string_view side : side_keys) {
        if (side == key) return true;
    }
    return false;
}

// An empty ident names no request.
vorn_result request_of(Context* context, const char* ident, Request** request) {
    if (!context) return VORN_FAIL(invalid_argument);
    *request = vorn_string_is_empty(ident) ? nullptr : context->requests.find(ident);
    return *request ? vorn::ok : VORN_FAIL(incorrect_usage);
}

vorn_result copy_text(const char* text, vorn::Block<char>* copy) {
    copy->reset(vorn_string_dup(text));
    return copy->get() ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result data_item_add(Request* request, vorn::Owned<sdkmgr_lookup_yelt_data> item) {
    if (!item) return VORN_FAIL(out_of_memory);
    return VORN_REPORT(request->data.add(std::move(item)));
}

}  // namespace

namespace sdkmgr::lookup {

const sdkmgr_kmo_render_entry* album_template() { return &album_rendering::entry; }

void error_report(const sdkmgr_lookup_yelt_context* context, vorn_result result, const char* message) {
    if (!context || !context->status) return;
    const mervo_lookup_status_error record{
        .size = sizeof(mervo_lookup_status_error),
        .status = status::error,
        .code = result,
        .message = message ? message : "",
    };
    uint8_t abort = 0;
    context->status(context->status_data, &record, &abort);
}

const char* transport_message(vorn_result result) {
    using vorn::Message;
    switch (vorn::message_of(result)) {
        case Message::invalid_address:
            return "The Tessivane Service hostname could not be connected to or is invalid. If the application is "
                   "providing the Tessivane Service hostname, ensure it is correct.";
        case Message::timed_out:
        case Message::disconnected:
            return "The client timed out or was disconnected waiting for a response from the Server - often this "
                   "indicates there is something keeping the SDK from reaching Tessivane's servers - like proxy or "
                   "firewall settings.";
        case Message::invalid_http_header:
        case Message::bad_xml:
        case Message::syntax_error:
        case Message::illegal_character:
            return "The client received an unusual response from the Server - often this indicates there is something "
                   "keeping the SDK from reaching Tessivane's servers - like proxy or firewall settings.";
        default: return "";
    }
}

}  // namespace sdkmgr::lookup

vorn_result _sdkmgr_lookup_yelt_context_create(sdkmgr_lookup_status_callback status, void* data, Context** context) {
    if (!context) return VORN_FAIL(invalid_argument);
    auto made = vorn::create<Context>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->status = status;
    made->status_data = data;
    *context = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_context_release(Context* context) {
    if (context) vorn::destroy(context);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_request_add(Context* context, const char* type_key, const char* ident,
                                            const char* service, uint8_t replace) {
    if (!context || vorn_string_is_empty(type_key) || vorn_string_is_empty(ident) || vorn_string_is_empty(service)) {
        return VORN_FAIL(invalid_argument);
    }
    if (context->requests.find(ident)) return VORN_REPORT(ident_taken);
    return _sdkmgr_lookup_yelt_request_create(context, type_key, ident, service, replace, nullptr, nullptr);
}

vorn_result _sdkmgr_lookup_yelt_request_create(Context* context, const char* type_key, const char* ident,
                                               const char* service, uint8_t replace, const vorn::StringMap* options,
                                               Request** out) {
    if (!context || vorn_string_is_empty(type_key) || vorn_string_is_empty(ident) || vorn_string_is_empty(service)) {
        return VORN_FAIL(invalid_argument);
    }
    auto request = vorn::create<Request>();
    if (!request) return VORN_FAIL(out_of_memory);
    VORN_TRY(VORN_REPORT(_sdkmgr_lookup_yelt_type_code_get(type_key, &request->type_code)));
    VORN_TRY(copy_text(type_key, &request->type_key));
    VORN_TRY(copy_text(ident, &request->ident));
    VORN_TRY(copy_text(service, &request->service));
    request->replace = replace;
    if (options) VORN_TRY(VORN_REPORT(request->options.copy_from(*options)));
    VORN_TRY(VORN_REPORT(request->options.create()));
    Request* kept = request.get();
    VORN_TRY(VORN_REPORT(context->requests.insert(kept->ident.get(), std::move(request))));
    vorn::set_if_wanted(out, kept);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_data_add(Request* request, const char* key, const char* value, uint32_t ordinal) {
    if (!request || vorn_string_is_empty(key) || !value || !*value) return VORN_FAIL(invalid_argument);
    auto item = vorn::create<sdkmgr_lookup_yelt_data>();
    if (!item) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(key, &item->key));
    VORN_TRY(copy_text(value, &item->value));
    item->ordinal = ordinal;
    vorn::lookup::RequestShape shape{request->type_code, request->range_start, request->range_end};
    vorn::lookup::data_fold(shape, key, value);
    VORN_TRY(data_item_add(request, std::move(item)));
    request->type_code = shape.code;
    request->range_start = shape.range_start;
    request->range_end = shape.range_end;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_data_add_node(Request* request, const char* key, vorn_hdo_node* node,
                                              uint32_t ordinal) {
    if (!request || vorn_string_is_empty(key) || !node) return VORN_FAIL(invalid_argument);
    auto item = vorn::create<sdkmgr_lookup_yelt_data>();
    if (!item) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(key, &item->key));
    VORN_TRY(VORN_REPORT(vorn_hdo_addref(node)));
    item->node.reset(node);
    item->ordinal = ordinal;
    uint32_t data_class = 0;
    _sdkmgr_lookup_yelt_data_class_get(key, nullptr, &data_class);
    VORN_TRY(data_item_add(request, std::move(item)));
    request->type_code |= data_class;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_request_data_set(Context* context, const char* ident, const char* key,
                                                 const char* value, uint32_t ordinal) {
    if (!context || ordinal == 0) return VORN_FAIL(invalid_argument);
    Request* request = nullptr;
    VORN_TRY(request_of(context, ident, &request));
    if (vorn_string_is_empty(key)) return VORN_FAIL(invalid_argument);
    if (is_side_key(key)) {
        if (!value) return VORN_FAIL(invalid_argument);
        return VORN_REPORT(request->side_values.insert(key, value));
    }
    return VORN_REPORT(_sdkmgr_lookup_yelt_data_add(request, key, value, ordinal - 1));
}

vorn_result _sdkmgr_lookup_yelt_request_data_render_set(Context* context, const char* ident, const char* key,
                                                        const mervo_kmo_interface* kmo_interface, mervo_kmo_handle kmo,
                                                        uint32_t flags, const char* render_template, uint32_t ordinal) {
    if (ordinal == 0 || !kmo_interface || !kmo_interface->render) return VORN_FAIL(invalid_argument);
    Request* request = nullptr;
    VORN_TRY(request_of(context, ident, &request));
    const char* text = nullptr;
    VORN_TRY(VORN_REPORT(
        kmo_interface->render(kmo, flags, reinterpret_cast<const sdkmgr_kmo_render_entry*>(render_template), &text)));
    const vorn_result added = _sdkmgr_lookup_yelt_data_add(request, key, text, ordinal - 1);
    if (kmo_interface->render_free) kmo_interface->render_free(text);
    return VORN_REPORT(added);
}

vorn_result _sdkmgr_lookup_yelt_request_data_kmo_set(Context* context, const char* ident, const char* key,
                                                     mervo_kmo_handle kmo, uint32_t ordinal) {
    if (ordinal == 0) return VORN_FAIL(invalid_argument);
    const lookup::Interfaces& tables = lookup::interfaces();
    if (!tables.kmo || !tables.handles) return VORN_FAIL(not_initialized);
    VORN_TRY(VORN_REPORT(tables.handles->validate_kmo(kmo)));
    Request* request = nullptr;
    VORN_TRY(request_of(context, ident, &request));
    if (vorn_string_is_empty(key) || key_album != key) return VORN_FAIL(unsupported);
    const char* type = nullptr;
    if (tables.kmo->type_get(kmo, &type) != vorn::ok || !type ||
        std::string_view(type) != lookup::album_rendering::context) {
        return VORN_FAIL(unsupported);
    }
    if (vorn::yelt::kind_of(request->type_code) == vorn::yelt::kind::submit) {
        VORN_TRY(VORN_REPORT(tables.kmo->kmo_addref(kmo)));
        if (request->submitted) tables.kmo->kmo_release(request->submitted);
        request->submitted = kmo;
    }
    const char* text = nullptr;
    VORN_TRY(VORN_REPORT(tables.kmo->render(kmo, lookup::album_render_flags, lookup::album_template(), &text)));
    const vorn::Finally free_text([&] { tables.kmo->render_free(text); });
    vorn::Ref<vorn_hdo_node> tree;
    vorn::Block<char> root;
    VORN_TRY(VORN_REPORT(vorn_hdo_from_xml(text, tree.out(), root.out())));
    return VORN_REPORT(_sdkmgr_lookup_yelt_data_add_node(request, key, tree.get(), ordinal - 1));
}

vorn_result _sdkmgr_lookup_yelt_request_option_set(Context* context, const char* ident, const char* key,
                                                   const char* value) {
    if (!context || vorn_string_is_empty(key) || vorn_string_is_empty(ident)) return VORN_FAIL(invalid_argument);
    Request* request = nullptr;
    VORN_TRY(request_of(context, ident, &request));
    if (key_cache_usage == key) {
        // The cache usage of one request is that of the whole context.
        uint32_t mode = 0;
        for (const CacheUsage& usage : cache_usages) {
            if (value && usage.value == value) mode = usage.mode;
        }
        context->mode = mode | lookup::mode::set_by_option;
        return vorn::ok;
    }
    return VORN_REPORT(request->options.insert(key, value));
}

vorn_result _sdkmgr_lookup_yelt_option_set(Context* context, const char* key, const char* value) {
    if (!context || vorn_string_is_empty(key)) return VORN_FAIL(invalid_argument);
    const std::string_view wanted(key);
    vorn::Block<char>* kept = wanted == "mervo_lookup_option_serviceurl"    ? &context->service_url
                              : wanted == "mervo_lookup_option_networkintf" ? &context->network_interface
                                                                            : nullptr;
    if (!kept) return VORN_FAIL(unsupported);
    if (!value) {
        kept->reset();
        return vorn::ok;
    }
    return copy_text(value, kept);
}

vorn_result _sdkmgr_lookup_yelt_status_forward(void* data, uint32_t event, uint64_t a, uint64_t b, uint64_t c,
                                               uint8_t* abort) {
    const auto* context = static_cast<const Context*>(data);
    vorn::set_if_wanted(abort, 0);
    if (!context || !context->status) return vorn::ok;
    constexpr uint32_t statuses[] = {lookup::status::none, lookup::status::connecting, lookup::status::sending,
                                     lookup::status::receiving, lookup::status::disconnected};
    const uint32_t status = event < std::size(statuses) ? statuses[event] : lookup::status::none;
    uint8_t stop = 0;
    if (status == lookup::status::sending || status == lookup::status::receiving) {
        const mervo_lookup_status_progress record{sizeof record, status, a, b, c};
        context->status(context->status_data, &record, &stop);
    } else {
        const mervo_lookup_status record{sizeof record, status};
        context->status(context->status_data, &record, &stop);
    }
    vorn::set_if_wanted(abort, stop);
    return vorn::ok;
}
