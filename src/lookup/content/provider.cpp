#include "lookup/content/provider.h"

#include <algorithm>
#include <iterator>

#include "lookup/content/cache.h"
#include "lookup/content/request.h"
#include "lookup/content/words.h"
#include "manager/errors/errors.h"
#include "manager/registry/registry.h"
#include "manager/storage/maintenance.h"
#include "manager/users/userinfo.h"
#include "mervo/manager.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/content/content.h"
#include "service/http/http.h"

VORN_SOURCE(manager, "sdkmgr_content_cds");

namespace {

using sdkmgr::content::Status;

constexpr const char* implementation_name = "mervo_content_cds_interface";
constexpr uint32_t capability_word = 0x15;
constexpr uint64_t size_text_size = 128;  // the joined sizes, cut to 127 characters

struct UserOption {
    const char* user;
    const char* download;
};

constexpr UserOption user_options[] = {
    {mervo_useroption_proxy_host, vorn_cds_proxy_host_info},
    {mervo_useroption_proxy_username, vorn_cds_proxy_user},
    {mervo_useroption_proxy_password, vorn_cds_proxy_pass},
    {mervo_useroption_network_timeout, vorn_cds_transfer_timeout},
    {mervo_useroption_network_interface, vorn_cds_network_interface},
    {mervo_useroption_network_loadbalance, vorn_cds_network_loadbalance},
    {mervo_useropt_cds_host, vorn_cds_override_host},
};

constexpr vorn_result wrong_type = vorn::failure(vorn::Package::manager, vorn::Message::wrong_handle_type);

// The service's word, or NULL when the key has none.
const char* word_of(const char* key) {
    const auto row = std::ranges::find(sdkmgr::content::words, std::string_view(key), &sdkmgr::content::Word::key);
    return row != std::end(sdkmgr::content::words) ? row->word : nullptr;
}

vorn_result checked(const void* object) {
    if (!object) return VORN_FAIL(invalid_argument);
    if (static_cast<const sdkmgr_content_request*>(object)->type != sdkmgr_content_request::kind) {
        return VORN_REPORT(wrong_type);
    }
    return vorn::ok;
}

sdkmgr_content_request& request_of(void* object) { return *static_cast<sdkmgr_content_request*>(object); }

bool option_on(const sdkmgr_content_request& request, const char* key) {
    const char* value = request.options.find(key);
    return value && vorn_string_to_bool(value);
}

// ---- The download ----

// The values that name the content: "class" and then the data keys in their order.
vorn_result values_of(const sdkmgr_content_request& request, vorn::StringMap* values) {
    VORN_TRY(values->insert("class", request.content_kind.get()));
    for (const auto& [key, name, translated] : sdkmgr::content::data_keys) {
        if (!translated) {
            if (const char* value = request.data.find(key)) VORN_TRY(values->insert(name, value));
            continue;
        }
        const bool joined = std::string_view(key) == mervo_content_data_size;
        char text[size_text_size] = {};
        for (const char* value : request.data.values(key)) {
            const char* word = word_of(value);
            if (!word) continue;
            if (!text[0]) {
                vorn_string_snprintf(text, sizeof text, "%s", word);
            } else {
                char longer[size_text_size];
                vorn_string_snprintf(longer, sizeof longer, "%s,%s", text, word);
                vorn_memory_copy(text, longer, sizeof text);
            }
            if (!joined) break;
        }
        if (text[0]) VORN_TRY(values->insert(name, text));
    }
    return vorn::ok;
}

vorn_result options_of(const sdkmgr_content_request& request, vorn::StringMap* options) {
    for (const auto& [user, download] : user_options) {
        const char* value = nullptr;
        if (_sdkmgr_userinfo_option_get(request.user, user, &value) == vorn::ok && value) {
            VORN_TRY(options->insert(download, value));
        }
    }
    return vorn::ok;
}

void progress(void* data, uint32_t event, uint64_t step_bytes, uint64_t received, uint64_t content_length,
              uint8_t* abort) {
    namespace http = vorn::http;
    const auto& request = *static_cast<const sdkmgr_content_request*>(data);
    if (!request.status || event < http::connecting || event > http::disconnected) return;
    // The download's events come in the order of the statuses from "connecting" on.
    const bool carries_bytes = event == http::sending || event == http::receiving;
    const sdkmgr::content::ProgressRecord record{
        .size = carries_bytes ? uint32_t{sizeof(sdkmgr::content::ProgressRecord)}
                              : uint32_t{sizeof(sdkmgr::content::StatusRecord)},
        .status = static_cast<uint32_t>(Status::connecting) + (event - http::connecting),
        .step_bytes = step_bytes,
        .bytes_so_far = received,
        .total_bytes = content_length,
    };
    uint8_t stop = 0;
    request.status(request.status_data, &record, &stop);
    if (abort) *abort = stop;
}

struct ReleaseDownload {
    void operator()(vorn_cds_request* download) const { vorn_cds_release(download); }
};
using Download = vorn::Guard<vorn_cds_request, ReleaseDownload>;

// A download request for the content, with this request's progress.
vorn_result download_of(sdkmgr_content_request& request, Download* download) {
    vorn::StringMap values{vorn::container::case_sensitive};
    vorn::StringMap options{vorn::container::case_sensitive};
    VORN_TRY(values_of(request, &values));
    VORN_TRY(options_of(request, &options));
    const char* client_id = nullptr;
    VORN_TRY(_sdkmgr_userinfo_client_info_get(request.user, &client_id, nullptr, nullptr));
    return vorn_cds_create(download->out(), values.record(), client_id, progress, &request, options.record());
}

// A store that has no room starts its clean-up; no failure of the write fails the fetch.
void store(sdkmgr_content_request& request, const void* data, uint64_t size) {
    const vorn_result written = _sdkmgr_content_cache_write(&request, data, size);
    if (written == vorn::ok) return;
    const char* id = request.data.find(mervo_content_data_id);
    if (vorn::message_of(written) == vorn::Message::file_too_large) {
        sdkmgr::content::report(request, Status::cache_full);
        vorn::Block<char> location;
        _sdkmgr_content_cache_location_copy(location.out());
        _sdkmgr_storage_cleanup_start(static_cast<uint32_t>(sdkmgr::storage::StoreId::content_cache), location.get(),
                                      "mervo_content_cache_cleanup", 1, 1);
        VORN_LOG(info,
                 "Fail to write to content cache because cache is full.  Content type: %s Content id: %s Clean up "
                 "thread launch to clean up cache!",
                 request.content_kind.get(), id ? id : "[no id]");
        return;
    }
    VORN_LOG(warning, "Fail to write to content cache. Content type: %s Content id: %s, Error: 0x%8x",
             request.content_kind.get(), id ? id : "[no id]", written);
}

vorn_result fetch_unreleased(sdkmgr_content_request& request, uint8_t decode, void** data, uint64_t* size) {
    const bool only = option_on(request, mervo_content_option_cache_only);
    const bool skip = option_on(request, mervo_content_option_cache_skip);
    const bool skip_read = option_on(request, mervo_content_option_cache_skip_read);
    const bool skip_write = option_on(request, mervo_content_option_cache_skip_write);

    bool usable = false;
    if (!skip && !(skip_read && skip_write)) {
        const vorn_result opened = _sdkmgr_content_cache_open();
        if (vorn::message_of(opened) == vorn::Message::store_not_found) {
            constexpr const char* text = "Content-Cache could not set storage location";
            VORN_LOG(error, "%s.\n", text);
            _sdkmgr_errorinfo_set(opened, opened, nullptr, text);
            return opened;
        }
        usable = opened == vorn::ok;
    }
    void* body = nullptr;
    uint64_t body_size = 0;
    if (usable && !skip_read) {
        const vorn_result read = _sdkmgr_content_cache_read(&request, decode, &body, &body_size);
        if (read == vorn::ok) {
            *data = body;
            *size = body_size;
            return vorn::ok;
        }
        if (!vorn_not_found(read)) return read;
    }
    // Without a cache to read, the answer of cache_only is that it is not there.
    if (only) return VORN_STATUS(not_found);

    Download download;
    VORN_TRY(download_of(request, &download));
    VORN_TRY(vorn_cds_fetch(download.get(), &body, &body_size));
    if (usable && !skip_write) store(request, body, body_size);
    if (decode && body) {
        // Plain content stays as it came: the output holds the input.
        void* decoded = body;
        uint64_t decoded_size = body_size;
        if (const vorn_result failed = vorn_cds_decode(body, body_size, &decoded, &decoded_size)) {
            vorn_cds_free_buffer(body);
            return failed;
        }
        body = decoded;
        body_size = decoded_size;
    }
    *data = body;
    *size = body_size;
    return vorn::ok;
}

// ---- The slots ----

vorn_result capabilities(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);
    *word = capability_word;
    return vorn::ok;
}

vorn_result create(mervo_user_handle user, const char* type_key, mervo_content_status_callback status,
                   void* status_data, void** out) {
    if (!user || !out || vorn_string_is_empty(type_key)) return VORN_FAIL(invalid_argument);
    auto request = vorn::create<sdkmgr_content_request>();
    if (!request) return VORN_FAIL(out_of_memory);
    const char* word = word_of(type_key);
    request->content_kind.reset(vorn_string_dup(word ? word : type_key));
    if (!request->content_kind) return VORN_FAIL(out_of_memory);
    VORN_TRY(VORN_REPORT(_sdkmgr_userinfo_addref(user)));
    request->user = user;
    const char* expiration = nullptr;
    if (_sdkmgr_userinfo_option_get(user, mervo_useroption_cache_expiration, &expiration) == vorn::ok && expiration) {
        const int64_t seconds = vorn_string_to_long(expiration, nullptr, 10);
        request->expiration = static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
    }
    request->status = status;
    request->status_data = status_data;
    *out = request.take();
    return vorn::ok;
}

vorn_result data_set(void* object, const char* key, const char* value) {
    VORN_TRY(checked(object));
    if (vorn_string_is_empty(key) || !value) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(request_of(object).data.insert(key, value));
}

vorn_result option_set(void* object, const char* key, const char* value) {
    VORN_TRY(checked(object));
    if (vorn_string_is_empty(key) || !value) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(request_of(object).options.insert(key, value));
}

vorn_result fetch(void* object, uint8_t decode, void** data, uint64_t* size) {
    if (!object || !data || !size) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(object));
    sdkmgr_content_request& request = request_of(object);
    const vorn_result result = fetch_unreleased(request, decode, data, size);
    // Whatever the outcome, the requests that wait for the same content go on.
    _sdkmgr_content_cache_inflight_release(&request);
    return VORN_REPORT(result);
}

vorn_result data_free(void* object, void* data) {
    VORN_TRY(checked(object));
    return vorn_cds_free_buffer(data);
}

vorn_result url_get(void* object, char** url) {
    if (!url) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(object));
    Download download;
    VORN_TRY(VORN_REPORT(download_of(request_of(object), &download)));
    return VORN_REPORT(vorn_cds_get_url(download.get(), url));
}

vorn_result url_free(void* object, char* url) {
    VORN_TRY(checked(object));
    return vorn_cds_free_string(url);
}

vorn_result release(void* object) {
    if (!object) return vorn::ok;
    VORN_TRY(checked(object));
    const vorn::Owned<sdkmgr_content_request> request(static_cast<sdkmgr_content_request*>(object));
    _sdkmgr_content_cache_inflight_release(request.get());
    _sdkmgr_userinfo_release(request->user);
    return vorn::ok;
}

constexpr mervo_content_provider_interface table{
    .reserved = nullptr,
    .capabilities = capabilities,
    .create = create,
    .data_set = data_set,
    .option_set = option_set,
    .fetch = fetch,
    .data_free = data_free,
    .url_get = url_get,
    .url_free = url_free,
    .release = release,
};

}  // namespace

vorn_result _sdkmgr_cds_interface_init() {
    VORN_TRY(_sdkmgr_content_cache_init());
    return _sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_CONTENT_PROVIDER_INTERFACE, implementation_name, &table,
                                       sizeof table, nullptr, nullptr);
}

vorn_result _sdkmgr_cds_interface_shutdown() {
    _sdkmgr_content_cache_shutdown();
    return vorn::ok;
}
