// What execution puts into a transaction: the protocol REQUEST of each request with its chained requests and response
// slots, the transaction's options, and the contexts of follow-ups and chunks.
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "lookup/requests/translate.h"
#include "mervo/manager.h"
#include "runtime/containers/container.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
namespace yelt = vorn::yelt;
using Context = sdkmgr_lookup_yelt_context;
using Request = sdkmgr_lookup_yelt_request;

constexpr char chained_input_key[] = "yelt_lookup_data_chained_input_ident";

struct UserOption {
    const char* user;
    const char* transaction;
};

constexpr UserOption user_options[] = {
    {mervo_useroption_proxy_host, yelt_option_proxy_host},
    {mervo_useroption_proxy_username, yelt_option_proxy_user},
    {mervo_useroption_proxy_password, yelt_option_proxy_pass},
    {mervo_useroption_network_timeout, yelt_option_timeout},
    {mervo_useroption_network_interface, yelt_network_interface},
    {mervo_useroption_network_loadbalance, yelt_network_loadbalance},
    {"mervo_useropt_crypt_type", yelt_option_crypt_type},
    {mervo_useropt_service_url, yelt_option_override_url},
    {mervo_useropt_skip_compression, yelt_option_no_compression},
    {mervo_useropt_skip_encryption, yelt_option_no_encryption},
};

struct CryptType {
    std::string_view user;
    const char* transaction;
};

constexpr CryptType crypt_types[] = {
    {"mervo_useropt_crypt_3v1", "yelt_option_crypt_3v1"}, {"mervo_useropt_crypt_4v1", "yelt_option_crypt_4v1"},
    {"mervo_useropt_crypt_4v2", "yelt_option_crypt_4v2"}, {"mervo_useropt_crypt_4v3", "yelt_option_crypt_4v3"},
    {"mervo_useropt_crypt_4v4", "yelt_option_crypt_4v4"},
};

const char* crypt_type_of(const char* value) {
    for (const CryptType& type : crypt_types) {
        if (type.user == value) return type.transaction;
    }
    return value;
}

void progress(void* data, uint32_t event, uint64_t a, uint64_t b, uint64_t c, uint8_t* abort) {
    _sdkmgr_lookup_yelt_status_forward(data, event, a, b, c, abort);
}

// The FORMAT of a look-up by fingerprint: the locale's language with the service's description of it.
void format_set(mervo_locale_handle locale, vorn_yelt_transaction* transaction) {
    const mervo_listmanager_interface* lists = lookup::interfaces().lists;
    if (!locale || !lists || !lists->locale_info_get) return;
    const char* language = nullptr;
    const char* region = nullptr;
    if (lists->locale_info_get(locale, nullptr, &language, &region, nullptr, nullptr) != vorn::ok) return;
    if (vorn_string_is_empty(language)) return;
    const char* description = nullptr;
    if (!vorn_string_is_empty(region)) description = vorn::lookup::locale_description(language, region);
    if (!description) description = vorn::lookup::locale_description(language, nullptr);
    const char* id = nullptr;
    if (description && _sdkmgr_lookup_yelt_language_map(language, &id) == vorn::ok) {
        vorn_yelt_transaction_set_format(transaction, id, description, nullptr);
    }
}

bool has_fingerprint_request(const Context& context) {
    for (const auto [ident, request] : context.requests) {
        if ((request->type_code & lookup::family::mask) == lookup::family::fingerprint) return true;
    }
    return false;
}

vorn_result data_write(vorn_hdo_node* node, const sdkmgr_lookup_yelt_data& item) {
    const char* key = vorn::lookup::protocol_key(item.key.get());
    if (!key) return vorn::container::absent;
    if (item.node) return vorn_yelt_request_add_object(node, key, item.node.get(), item.ordinal);
    const char* value = vorn::lookup::protocol_value(item.value.get());
    if (vorn_string_is_empty(value) || vorn::lookup::is_unused(value)) return vorn::ok;
    const vorn_result written = vorn_yelt_request_set_data(node, key, value, item.ordinal);
    // A key that this type of request takes nowhere is left out.
    return vorn_failed(written) ? written : vorn::ok;
}

// What one request option does to the REQUEST and the context.
vorn_result option_apply(Context* context, const Request* request, vorn_hdo_node* node, const char* input_ident,
                         const char* key, const char* value) {
    const vorn::lookup::OptionRow* row = vorn::lookup::option_row(key);
    if (!row) return VORN_FAIL(unsupported);
    if (vorn_string_is_empty(value)) return VORN_FAIL(invalid_argument);
    context->followup_bits = vorn::lookup::option_followup_bits(context->followup_bits, *row, value);
    const uint32_t kind = yelt::kind_of(request->type_code);
    const char* ident = request->ident.get();
    switch (row->effect) {
        case vorn::lookup::OptionEffect::link: {
            const vorn::Block<char> link = lookup::prefixed("LINK_", ident);
            if (!link) return VORN_FAIL(out_of_memory);
            const auto plan = vorn::lookup::link_plan(kind, *row, value, context->slots.find(link.get()) != nullptr);
            if (plan.return_link) VORN_TRY(vorn_yelt_request_set_option(node, "RETURN_LINK", plan.return_link));
            if (plan.url) VORN_TRY(vorn_yelt_request_set_option(node, "URL", plan.url));
            if (!plan.chained_link) return vorn::ok;
            return _sdkmgr_lookup_yelt_chained_request_add(context, request, yelt::flag::link, input_ident, link.get());
        }
        case vorn::lookup::OptionEffect::extra: {
            if (!vorn::lookup::extra_wanted(*row, value)) return vorn::ok;
            const vorn::Block<char> extra = lookup::prefixed("EXTRA_", ident);
            if (!extra) return VORN_FAIL(out_of_memory);
            return _sdkmgr_lookup_yelt_chained_request_add(context, request, yelt::flag::extra, input_ident,
                                                           extra.get());
        }
        case vorn::lookup::OptionEffect::language: {
            const char* id = nullptr;
            VORN_TRY(_sdkmgr_lookup_yelt_language_map(value, &id));
            return vorn_yelt_transaction_set_format(context->transaction.get(), id, nullptr, nullptr);
        }
        default: return vorn::lookup::option_write(node, kind, *row, value);
    }
}

}  // namespace

namespace sdkmgr::lookup {

vorn_result transaction_create(Context* context, const char* client_id, vorn::Ref<vorn_yelt_transaction>* transaction) {
    return VORN_REPORT(vorn_yelt_transaction_create(transaction->out(), client_id, progress, context));
}

vorn::Block<char> prefixed(const char* prefix, const char* ident) {
    char* joined = nullptr;
    vorn::TextBuilder<64> text;
    text.append(prefix);
    text.append(ident ? ident : "");
    if (text.detach(&joined) != vorn::ok) return {};
    return vorn::Block<char>(joined);
}

}  // namespace sdkmgr::lookup

vorn_result _sdkmgr_lookup_yelt_response_slot_add(Context* context, uint32_t type_code, const char* ident) {
    if (!context || type_code == 0 || vorn_string_is_empty(ident)) return VORN_FAIL(invalid_argument);
    auto slot = vorn::create<sdkmgr_lookup_yelt_slot>();
    if (!slot) return VORN_FAIL(out_of_memory);
    slot->type_code = type_code;
    if (context->slots.find(ident)) return VORN_REPORT(context->slots.replace(ident, 0, std::move(slot)));
    return VORN_REPORT(context->slots.insert(ident, std::move(slot)));
}

vorn_result _sdkmgr_lookup_yelt_chained_request_add(Context* context, const Request* request, uint32_t extra_bits,
                                                    const char* input_ident, const char* new_ident) {
    if (!context || !request || vorn_string_is_empty(input_ident) || vorn_string_is_empty(new_ident)) {
        return VORN_FAIL(invalid_argument);
    }
    if (!context->transaction) return VORN_FAIL(invalid_argument);
    if (context->slots.find(new_ident)) return vorn::ok;
    const uint32_t kind = yelt::kind_of(request->type_code);
    const uint32_t type =
        (kind == yelt::kind::album_id ? yelt::kind::album : kind) | extra_bits | lookup::family::chained;
    // Links and extras of a video object come with its own answer.
    if (type == (yelt::flag::link | lookup::family::chained | yelt::kind::video_object) ||
        type == (yelt::flag::extra | lookup::family::chained | yelt::kind::video_object)) {
        return vorn::ok;
    }
    vorn::Ref<vorn_hdo_node> node;
    VORN_TRY(VORN_REPORT(vorn_yelt_request_create(type, node.out())));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_set_data(node.get(), chained_input_key, input_ident, 0)));
    if (kind == yelt::kind::album_id || kind == yelt::kind::acr || kind == yelt::kind::acr_video) {
        VORN_TRY(VORN_REPORT(vorn_yelt_request_set_option(node.get(), "ALLOW_MULTIPLE", "1")));
    }
    if (extra_bits & yelt::flag::link) VORN_TRY(VORN_REPORT(vorn_yelt_request_set_option(node.get(), "URL", "1")));
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_add_request(context->transaction.get(), node.get(), new_ident,
                                                           request->service.get(), request->replace)));
    ++context->pending;
    return _sdkmgr_lookup_yelt_response_slot_add(context, type, new_ident);
}

vorn_result _sdkmgr_lookup_yelt_request_build(Context* context, Request* request) {
    if (!context || !request) return VORN_FAIL(invalid_argument);
    if (!context->transaction) return VORN_FAIL(invalid_argument);
    for (const auto [key, value] : request->options) {
        if (const auto* row = vorn::lookup::option_row(key)) {
            request->type_code = vorn::lookup::option_type_flags(request->type_code, *row, value);
        }
    }
    vorn::Ref<vorn_hdo_node> node;
    VORN_TRY(VORN_REPORT(vorn_yelt_request_create(request->type_code, node.out())));
    for (const sdkmgr_lookup_yelt_data* item : request->data) VORN_TRY(VORN_REPORT(data_write(node.get(), *item)));

    const char* ident = request->ident.get();
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_add_request(context->transaction.get(), node.get(), ident,
                                                           request->service.get(), request->replace)));
    ++context->pending;
    VORN_TRY(_sdkmgr_lookup_yelt_response_slot_add(context, request->type_code, ident));

    // A look-up by external id reads its object through a chained request, and the other chained requests follow it.
    vorn::Block<char> object;
    const char* input_ident = ident;
    // A video-object request asks for its external ids itself.
    if ((request->type_code & lookup::family::mask) == lookup::family::xid &&
        yelt::kind_of(request->type_code) != yelt::kind::video_object) {
        object = lookup::prefixed("OBJECT_", ident);
        if (!object) return VORN_FAIL(out_of_memory);
        VORN_TRY(_sdkmgr_lookup_yelt_chained_request_add(context, request, 0, ident, object.get()));
        input_ident = object.get();
    }
    for (const auto [key, value] : request->options) {
        VORN_TRY(VORN_REPORT(option_apply(context, request, node.get(), input_ident, key, value)));
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_transaction_options_set(Context* context, mervo_user_handle user,
                                                        mervo_locale_handle locale,
                                                        vorn_yelt_transaction* transaction) {
    if (!context || !transaction) return vorn::ok;
    if (locale && has_fingerprint_request(*context)) format_set(locale, transaction);
    const mervo_userinfo_interface* users = lookup::interfaces().userinfo;
    for (const auto& [user_key, transaction_key] : user_options) {
        const char* value = nullptr;
        if (!users || !user || users->option_get(user, user_key, &value) != vorn::ok || !value) continue;
        const bool crypt = std::string_view(transaction_key) == yelt_option_crypt_type;
        vorn_yelt_transaction_set_option(transaction, transaction_key, crypt ? crypt_type_of(value) : value);
    }
    if (context->service_url) {
        vorn_yelt_transaction_set_option(transaction, yelt_option_override_url, context->service_url.get());
    }
    if (context->network_interface) {
        vorn_yelt_transaction_set_option(transaction, yelt_network_interface, context->network_interface.get());
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_followup_context_create(Context* context, Context** followup) {
    if (!context || !followup || !context->transaction) return VORN_FAIL(invalid_argument);
    auto made = vorn::create<Context>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->status = context->status;
    made->status_data = context->status_data;
    made->cache_expiration = context->cache_expiration;
    made->mode = context->mode;
    vorn_memory_copy(made->client, context->client, sizeof made->client);
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_create_followup(context->transaction.get(), made->transaction.out())));
    *followup = made.take();
    return vorn::ok;
}
