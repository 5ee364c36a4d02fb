// A user's registration with the service, and the HELLO request that opens every transaction.
#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "manager/errors/errors.h"
#include "mervo/manager.h"
#include "runtime/io/stream.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;

constexpr const char* no_connection = "The client does not have an internet connection.";

struct PlatformPart {
    const char* option;
    const char* name;
};

constexpr PlatformPart platform_parts[] = {
    {mervo_useroption_info_sdk, "sdk"}, {mervo_useroption_info_product, "prod"}, {mervo_useroption_info_mfg, "mfg"},
    {mervo_useroption_info_os, "os"},   {mervo_useroption_info_uid, "uid"},
};

const mervo_userinfo_interface* users() { return lookup::interfaces().userinfo; }

const char* option_of(mervo_user_handle user, const char* key) {
    const char* value = nullptr;
    if (users()->option_get(user, key, &value) != vorn::ok) return nullptr;
    return value;
}

// A request of the service's own with the client's identity.
vorn_result client_request(uint32_t type, mervo_user_handle user, vorn::Ref<vorn_hdo_node>* request) {
    const char* id = nullptr;
    const char* tag = nullptr;
    const char* version = nullptr;
    VORN_TRY(VORN_REPORT(users()->client_info_get(user, &id, &tag, &version)));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_create(type, request->out())));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_set_data(request->get(), "yelt_request_data_clientid", id, 0)));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_set_data(request->get(), "yelt_request_data_clientidtag", tag, 0)));
    return VORN_REPORT(vorn_yelt_request_set_data(request->get(), "yelt_request_data_clientappver", version, 0));
}

// The answer to the registration, and whether the service's own message went to the error information.
vorn_result registration_answer(vorn_yelt_transaction* transaction, mervo_user_handle user, bool* told) {
    vorn::Ref<vorn_stream_record> stream;
    uint32_t code = 0;
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_get_response(transaction, lookup::hello_ident, stream.out(), &code)));
    vorn::Ref<vorn_hdo_node> tree;
    vorn::Block<char> root;
    VORN_TRY(VORN_REPORT(vorn_hdo_from_xml_stream(stream.get(), nullptr, tree.out(), root.out())));
    uint32_t result = 0;
    vorn_yelt_response_code_to_error(code, &result);
    if (result != vorn::ok) {
        VORN_LOG(error, "User registration response contains non-successful code: %d", code);
        const char* message = nullptr;
        if (vorn_hdo_vxpath_get_string(tree.get(), "ERROR/$MESSAGE", nullptr, 0, &message) == vorn::ok && message) {
            VORN_LOG(error, "User registration response contains message: %s", message);
            // Recorded under the result, so that the export that ends with it keeps the service's message.
            _sdkmgr_errorinfo_set(result, result, nullptr, message);
            *told = true;
        }
        return result;
    }
    const char* ident = nullptr;
    const char* ident_tag = nullptr;
    VORN_TRY(VORN_REPORT(vorn_hdo_vxpath_get_string(tree.get(), "USER/$IDENT", nullptr, 0, &ident)));
    VORN_TRY(VORN_REPORT(vorn_hdo_vxpath_get_string(tree.get(), "USER/$IDENT_TAG", nullptr, 0, &ident_tag)));
    if (!ident || !ident_tag) return VORN_STATUS(not_found);
    VORN_TRY(VORN_REPORT(users()->field_set(user, "uid", ident)));
    return VORN_REPORT(users()->field_set(user, "utag", ident_tag));
}

vorn_result registration(Context* context, mervo_user_handle user, bool* told) {
    vorn::Ref<vorn_hdo_node> request;
    VORN_TRY(client_request(vorn::yelt::kind::registration, user, &request));
    const char* id = nullptr;
    VORN_TRY(VORN_REPORT(users()->client_info_get(user, &id, nullptr, nullptr)));
    vorn::Ref<vorn_yelt_transaction> transaction;
    VORN_TRY(lookup::transaction_create(context, id, &transaction));
    _sdkmgr_lookup_yelt_transaction_options_set(context, user, nullptr, transaction.get());
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_add_request(transaction.get(), request.get(), lookup::hello_ident,
                                                           lookup::hello_service, 0)));
    VORN_TRY(VORN_REPORT(vorn_yelt_transaction_send(transaction.get())));
    return registration_answer(transaction.get(), user, told);
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_user_register(Context* context, mervo_user_handle user) {
    if (!context || !user) return VORN_FAIL(invalid_argument);
    if (!users()) return VORN_FAIL(not_initialized);
    bool told = false;
    const vorn_result result = registration(context, user, &told);
    if (result != vorn::ok && !told) {
        const char* text = vorn::message_of(result) == vorn::Message::connection_unavailable
                               ? no_connection
                               : lookup::transport_message(result);
        _sdkmgr_errorinfo_set(result, result, nullptr, text);
    }
    return result;
}

vorn_result _sdkmgr_lookup_yelt_hello_add(vorn_yelt_transaction* transaction, mervo_user_handle user) {
    if (!transaction || !user) return VORN_FAIL(invalid_argument);
    if (!users()) return VORN_FAIL(not_initialized);
    vorn::Ref<vorn_hdo_node> request;
    VORN_TRY(client_request(vorn::yelt::kind::hello, user, &request));
    const char* uid = nullptr;
    const char* utag = nullptr;
    VORN_TRY(VORN_REPORT(users()->field_get(user, "uid", &uid)));
    VORN_TRY(VORN_REPORT(users()->field_get(user, "utag", &utag)));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_set_data(request.get(), "yelt_request_data_userid", uid, 0)));
    VORN_TRY(VORN_REPORT(vorn_yelt_request_set_data(request.get(), "yelt_request_data_useridtag", utag, 0)));

    const char* location = option_of(user, mervo_useroption_location_id);
    if (!vorn_string_is_empty(location)) {
        vorn_yelt_request_set_data(request.get(), "yelt_request_data_userlocation", location, 0);
    }
    vorn::TextBuilder<256> platform;
    for (const auto& [option, name] : platform_parts) {
        const char* value = option_of(user, option);
        if (vorn_string_is_empty(value)) continue;
        if (!platform.view().empty()) platform.append(',');
        platform.printf("%s=\"%s\"", name, value);
    }
    if (platform.result() == vorn::ok && !platform.view().empty()) {
        vorn_yelt_request_set_data(request.get(), "yelt_request_data_userplatform", platform.c_str(), 0);
    }
    return VORN_REPORT(
        vorn_yelt_transaction_add_request(transaction, request.get(), lookup::hello_ident, lookup::hello_service, 0));
}
