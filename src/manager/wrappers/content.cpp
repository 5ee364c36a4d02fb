// The consumer side of content providers: content handles over the provider's requests, each holding its user and a
// reference to the registration, every call under the registration's hold and nothing after the provider was
// unregistered. A content handle has no owner: it outlives the provider's client until the caller releases it.
#include "manager/wrappers/content.h"

#include "manager/forward.h"
#include "manager/handles/table.h"
#include "manager/wrappers/instance.h"
#include "mervo/content.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_content");

namespace {

using Provider = mervo_content_provider_interface;
using Slots = mervo_content_interface;

struct Content {
    static constexpr auto kind = sdkmgr_handle_type::content;

    sdkmgr_handle_type type = kind;
    sdkmgr::wrapper::Held held;
    mervo_user_handle user = nullptr;  // with a reference
    mervo_content_status_callback status = nullptr;
    void* status_data = nullptr;
};

void destroy(void* handle) {
    const vorn::Owned<Content> content(static_cast<Content*>(handle));
    sdkmgr::wrapper::end(content->held, &Provider::release);
    _sdkmgr_handle_release(content->user);
}

// Provider slot `slot` with the provider's request in place of the handle.
template <auto slot, class... Arguments>
vorn_result forward(mervo_content_handle handle, Arguments... arguments) {
    if (!handle) return VORN_FAIL(invalid_argument);
    return VORN_REPORT((sdkmgr::wrapper::forward_to_object<Content, slot>(handle, arguments...)));
}

mervo_result status_forward(void* data, const void* status, uint8_t* abort) {
    const Content* content = static_cast<const Content*>(data);
    uint8_t stop = 0;
    if (content->status) content->status(content->status_data, status, &stop);
    vorn::set_if_wanted(abort, stop);
    return vorn::ok;
}

vorn_result capabilities_get(const Slots* instance, uint32_t* capabilities) {
    if (!instance || !capabilities) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(sdkmgr::wrapper::capabilities_of<Provider>(sdkmgr::wrapper::record_of(instance), capabilities));
}

vorn_result create(const Slots* instance, mervo_user_handle user, const char* type_key,
                   mervo_content_status_callback status, void* status_data, mervo_content_handle* out) {
    if (!instance || !out || !user) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(user, sdkmgr_handle_type::user)));
    sdkmgr_interface_record& record = sdkmgr::wrapper::record_of(instance);
    auto content = vorn::create<Content>(Content{.held = {&record}, .status = status, .status_data = status_data});
    if (!content) return VORN_FAIL(out_of_memory);
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_addref(user)));
    content->user = user;
    void* thunk_data = content.get();
    return VORN_REPORT(sdkmgr::wrapper::enter(
        std::move(content), Content::kind, destroy,
        [&](void** object) {
            return sdkmgr::forward_slot(record, &Provider::create, user, type_key, status_forward, thunk_data, object);
        },
        reinterpret_cast<Content**>(out), sdkmgr::wrapper::Owner::none));
}

template <auto slot>
vorn_result set(mervo_content_handle content, const char* key, const char* value) {
    if (vorn_string_is_empty(key) || vorn_string_is_empty(value)) return VORN_FAIL(invalid_argument);
    return forward<slot>(content, key, value);
}

vorn_result fetch(mervo_content_handle content, uint8_t decode, void** data, uint64_t* size) {
    return forward<&Provider::fetch>(content, decode, data, size);
}

vorn_result data_free(mervo_content_handle content, void* data) { return forward<&Provider::data_free>(content, data); }

vorn_result url_get(mervo_content_handle content, char** url) { return forward<&Provider::url_get>(content, url); }

vorn_result url_free(mervo_content_handle content, char* url) { return forward<&Provider::url_free>(content, url); }

// NULL is no handle at all, and nothing to release.
vorn_result release(mervo_content_handle content) {
    if (!content) return vorn::ok;
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(content, Content::kind)));
    return VORN_REPORT(_sdkmgr_handle_release(content));
}

constexpr Slots slots{
    .release = sdkmgr::wrapper::release<Slots>,
    .capabilities = capabilities_get,
    .create = create,
    .data_set = set<&Provider::data_set>,
    .option_set = set<&Provider::option_set>,
    .fetch = fetch,
    .data_free = data_free,
    .url_get = url_get,
    .url_free = url_free,
    .release_content = release,
};

}  // namespace

vorn_result _sdkmgr_content_interface_get(sdkmgr_interface_record* record, void** instance) {
    return sdkmgr::wrapper::make(record, slots, instance);
}
