// Execution: the context's requests become one transaction, which the query cache answers in part and the service in
// the rest, followed by one pass of follow-up requests.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "lookup/cache/query_cache.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "manager/errors/errors.h"
#include "mervo/manager.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;
using Request = sdkmgr_lookup_yelt_request;

struct LookupMode {
    std::string_view value;
    uint32_t mode;
};

constexpr LookupMode lookup_modes[] = {
    {mervo_lookupmode_online_nocache, lookup::mode::no_cache},
    {mervo_lookupmode_online_norcache, lookup::mode::no_cache_read},
    {mervo_lookupmode_online_cacheonly, lookup::mode::cache_only},
    {mervo_lookupmode_local, lookup::mode::cache_only},
};

const mervo_userinfo_interface* users() { return lookup::interfaces().userinfo; }

const char* option_of(mervo_user_handle user, const char* key) {
    const char* value = nullptr;
    if (users()->option_get(user, key, &value) != vorn::ok) return nullptr;
    return value;
}

// What an earlier execution left goes; what it handed out keeps its own references.
void leftovers_drop(Context* context) {
    context->transaction.reset();
    context->slots.clear();
    context->pending = 0;
    context->raw.clear();
    context->expired.clear();
    context->parsed.clear();
    context->built.clear();
    lookup::locale_release(context->locale);
    context->locale = nullptr;
    // The user's look-up mode is read again; cache usage given as an option stays.
    if (!(context->mode & lookup::mode::set_by_option)) context->mode = 0;
}

vorn_result registration_check(Context* context, mervo_user_handle user) {
    const char* uid = nullptr;
    if (users()->field_get(user, "uid", &uid) == vorn::ok || (context->mode & lookup::mode::cache_only)) {
        return vorn::ok;
    }
    uint8_t automatic = 0;
    if (users()->autoregister_check(user, &automatic) != vorn::ok || !automatic) {
        return VORN_FAIL(user_not_registered);
    }
    VORN_TRY(_sdkmgr_lookup_yelt_user_register(context, user));
    users()->registration_notify(user);
    return vorn::ok;
}

void mode_read(Context* context, mervo_user_handle user) {
    if (context->mode & lookup::mode::set_by_option) return;
    const char* value = option_of(user, mervo_useroption_lookup_mode);
    if (!value) return;
    for (const LookupMode& row : lookup_modes) {
        if (row.value == value) {
            context->mode |= row.mode;
            return;
        }
    }
    context->mode = 0;
}

vorn_result cache_open(Context* context, mervo_user_handle user) {
    if ((context->mode & lookup::mode::no_cache) == lookup::mode::no_cache) return vorn::ok;
    const vorn_result opened = _sdkmgr_lookup_yelt_cache_open();
    if (opened == vorn::ok) {
        context->cache_expiration = -1;
        if (const char* seconds = option_of(user, mervo_useroption_cache_expiration)) {
            const int64_t read = vorn_string_to_long(seconds, nullptr, 10);
            context->cache_expiration = static_cast<int32_t>(std::clamp<int64_t>(read, INT32_MIN, INT32_MAX));
        }
        return vorn::ok;
    }
    if (vorn::message_of(opened) != vorn::Message::store_not_found) return vorn::ok;
    constexpr const char* text = "Query-Cache could not set storage location";
    VORN_LOG(error, "%s.\n", text);
    _sdkmgr_errorinfo_set(opened, opened, nullptr, text);
    return opened;
}

vorn_result requests_build(Context* context) {
    for (const auto [ident, request] : context->requests) {
        const bool chunked = vorn::yelt::kind_of(request->type_code) == lookup::kind_submit &&
                             (request->type_code & lookup::family::mask) == lookup::family::opaque;
        if (chunked) VORN_TRY(_sdkmgr_lookup_yelt_submit_chunked(context, request));
        VORN_TRY(_sdkmgr_lookup_yelt_request_build(context, request));
    }
    return vorn::ok;
}

// Best effort: the primary answers stand whatever becomes of the follow-ups.
void followup_pass(Context* context) {
    Context* made = nullptr;
    if (_sdkmgr_lookup_yelt_followup_context_create(context, &made) != vorn::ok) return;
    const vorn::Owned<Context> followup(made);
    for (const auto [ident, request] : context->requests) {
        _sdkmgr_lookup_yelt_followups_add(context, request, followup.get());
    }
    if (_sdkmgr_lookup_yelt_send(followup.get()) != vorn::ok) return;
    for (const auto [ident, request] : context->requests) {
        _sdkmgr_lookup_yelt_followups_merge(context, request, followup.get());
    }
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_execute(Context* context, mervo_user_handle user, mervo_locale_handle locale) {
    if (!context || !user) return VORN_FAIL(invalid_argument);
    if (!users()) return VORN_FAIL(not_initialized);
    leftovers_drop(context);

    VORN_TRY(registration_check(context, user));
    const char* client_id = nullptr;
    const char* client_tag = nullptr;
    VORN_TRY(VORN_REPORT(users()->client_info_get(user, &client_id, &client_tag, nullptr)));
    // Stored cache keys hold the client text as it is cut here.
    vorn_string_snprintf(context->client, sizeof context->client, "%s%s", client_id ? client_id : "",
                         client_tag ? client_tag : "");
    if (locale && lookup::locale_addref(locale) == vorn::ok) context->locale = locale;
    mode_read(context, user);
    VORN_TRY(cache_open(context, user));

    VORN_TRY(lookup::transaction_create(context, client_id, &context->transaction));
    _sdkmgr_lookup_yelt_transaction_options_set(context, user, locale, context->transaction.get());
    if (!(context->mode & lookup::mode::cache_only)) {
        VORN_TRY(_sdkmgr_lookup_yelt_hello_add(context->transaction.get(), user));
    }
    VORN_TRY(requests_build(context));
    VORN_TRY(_sdkmgr_lookup_yelt_send(context));
    followup_pass(context);
    return vorn::ok;
}
