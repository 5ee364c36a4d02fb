#include "kmo/values/content.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "kmo/core/computed.h"
#include "kmo/values/content_rows.h"
#include "manager/registry/registry.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_kmo_content");

namespace {

using sdkmgr::kmo::content::Family;

constexpr const char* content_children = "mervo_ctx_content!";
constexpr const char* unavailable = "unavailable";

// Fetched at the first address, given back at the stop.
constinit std::atomic<const mervo_content_interface*> interface { nullptr };

// The row of the key that applies to the context, and the size code of its ending.
const Family* family_of(std::string_view key, std::string_view context, uint32_t* sizes) {
    for (const Family& family : sdkmgr::kmo::content::families) {
        if (!key.starts_with(family.prefix)) continue;
        const std::string_view suffix = key.substr(family.prefix.size());
        const auto ending = std::ranges::find(family.endings, suffix, &sdkmgr::kmo::content::Ending::suffix);
        if (ending == family.endings.end()) continue;
        if (family.context && context != family.context) continue;
        *sizes = ending->sizes;
        return &family;
    }
    return nullptr;
}

// Concurrent first calls keep one instance and give the other back.
const mervo_content_interface* content_interface() {
    if (const auto* fetched = interface.load(std::memory_order_acquire)) return fetched;
    void* got = nullptr;
    if (_sdkmgr_interfaces_query(MERVO_CONTENT_INTERFACE, MERVO_CONTENT_CAPABILITY_URL, 0, &got) != vorn::ok) {
        return nullptr;
    }
    const auto* mine = static_cast<const mervo_content_interface*>(got);
    const mervo_content_interface* expected = nullptr;
    if (interface.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) return mine;
    mine->release(mine);
    return expected;
}

// The provider's address for the content, or NULL when it refuses; a failure when the content cannot be described.
vorn_result address_of(const mervo_content_interface& content, mervo_user_handle user, const Family& family,
                       uint32_t sizes, const char* id, const char* tag, vorn::Block<char>* url) {
    mervo_content_handle handle = nullptr;
    VORN_TRY(content.create(&content, user, family.content_type, nullptr, nullptr, &handle));
    const vorn::Finally release([&] { content.release_content(handle); });
    VORN_TRY(content.data_set(handle, mervo_content_data_id, id));
    VORN_TRY(content.data_set(handle, mervo_content_data_idtag, tag));
    VORN_TRY(_sdkmgr_kmo_content_size_set(handle, sizes));
    VORN_TRY(content.data_set(handle, mervo_content_data_type, family.data_type));
    if (vorn_string_equal(family.content_type, mervo_content_image_cover, true)) {
        VORN_TRY(content.data_set(handle, mervo_content_data_origin, mrevo_content_front));
    }
    char* given = nullptr;
    if (content.url_get(handle, &given) != vorn::ok || !given) return vorn::ok;
    url->reset(vorn_string_dup(given));
    content.url_free(handle, given);
    return url->get() ? vorn::ok : VORN_FAIL(out_of_memory);
}

}  // namespace

vorn_result _sdkmgr_kmo_content_size_set(mervo_content_handle handle, uint32_t code) {
    const auto list = std::ranges::find(sdkmgr::kmo::content::size_lists, code, &sdkmgr::kmo::content::SizeList::code);
    if (list == std::end(sdkmgr::kmo::content::size_lists) || !handle) return VORN_FAIL(invalid_argument);
    const mervo_content_interface* content = interface.load(std::memory_order_acquire);
    if (!content) return VORN_FAIL(not_initialized);
    for (const char* size : list->sizes) {
        if (content->data_set(handle, mervo_content_data_size, size) != vorn::ok) break;
    }
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_content_source_get(mervo_kmo_handle kmo, const char* content_type, char** id, char** tag) {
    if (!kmo || vorn_string_is_empty(content_type) || !id || !tag) return VORN_FAIL(invalid_argument);
    uint32_t children = 0;
    VORN_TRY(_sdkmgr_kmo_child_count(kmo, content_children, &children));
    vorn::Block<char> found_id;
    vorn::Block<char> found_tag;
    for (uint32_t ordinal = 1; ordinal <= children && vorn_string_is_empty(found_id.get()); ++ordinal) {
        mervo_kmo_handle child = nullptr;
        if (_sdkmgr_kmo_child_get(kmo, content_children, ordinal, 0, &child) != vorn::ok) continue;
        const vorn::Finally release([child] { _sdkmgr_kmo_release(child); });
        const char* type = nullptr;
        if (_sdkmgr_kmo_value_get(child, "mervo_val_content_type", 1, &type) != vorn::ok ||
            !vorn_string_equal(type, content_type, false)) {
            continue;
        }
        const char* identifier = nullptr;
        if (_sdkmgr_kmo_value_get(child, "mervo_val_content", 1, &identifier) != vorn::ok) continue;
        const char* token = nullptr;
        _sdkmgr_kmo_value_get(child, "_sdkmgr_val_xid_token", 1, &token);
        found_id.reset(identifier ? vorn_string_dup(identifier) : nullptr);
        found_tag.reset(token ? vorn_string_dup(token) : nullptr);
    }
    if (vorn_string_is_empty(found_id.get()) || vorn_string_is_empty(found_tag.get())) return VORN_STATUS(not_found);
    *id = found_id.take();
    *tag = found_tag.take();
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_content_url_get(mervo_kmo_handle kmo, const char* key, const char** url) {
    if (!kmo || vorn_string_is_empty(key) || !url) return VORN_FAIL(invalid_argument);
    const char* cached = nullptr;
    if (_sdkmgr_kmo_cache_get(kmo, key, &cached) == vorn::ok) {
        if (vorn_string_equal(cached, unavailable, false)) return VORN_STATUS(not_found);
        *url = cached;
        return vorn::ok;
    }
    const char* context = nullptr;
    VORN_TRY(_sdkmgr_kmo_type_get(kmo, &context));
    uint32_t sizes = 0;
    const Family* family = family_of(key, context ? context : "", &sizes);
    if (!family) return VORN_FAIL(not_found);

    vorn::Block<char> id;
    vorn::Block<char> tag;
    VORN_TRY(_sdkmgr_kmo_content_source_get(kmo, family->content_type, id.out(), tag.out()));
    // Content is asked for on behalf of a user: an object without one has no image.
    const mervo_user_handle user = sdkmgr::kmo::user_of(kmo);
    const mervo_content_interface* content = content_interface();
    if (!user || !content) return VORN_STATUS(not_found);

    vorn::Block<char> address;
    if (address_of(*content, user, *family, sizes, id.get(), tag.get(), &address) != vorn::ok) {
        return VORN_STATUS(not_found);
    }
    const char* stored = nullptr;
    VORN_TRY(VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, key, address ? address.get() : unavailable, &stored)));
    if (vorn_string_equal(stored, unavailable, false)) return VORN_STATUS(not_found);
    *url = stored;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_val_content(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                    const char** value) {
    const char* url = nullptr;
    const vorn_result got = _sdkmgr_kmo_content_url_get(kmo, key, &url);
    if (count) {
        *count = got == vorn::ok ? 1 : 0;
        return vorn::ok;
    }
    VORN_TRY(got);
    if (ordinal != 1) return VORN_STATUS(not_found);
    *value = url;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_content_shutdown() {
    if (const auto* content = interface.exchange(nullptr, std::memory_order_acq_rel)) content->release(content);
    return vorn::ok;
}
