#include "listmgr/install/description.h"

#include <cstring>
#include <string_view>

#include "manager/registry/registry.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_edb_consumer");

namespace sdkmgr::install {

vorn_result kmo_table_get(KmoTable& table) {
    void* found = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_KMO_INTERFACE, 0, 0, &found));
    table.reset(static_cast<const mervo_kmo_interface*>(found));
    return vorn::ok;
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        reset();
        table_ = other.table_;
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

void Object::reset() {
    if (object_) table_->kmo_release(object_);
    object_ = nullptr;
}

vorn_result Object::share(const mervo_kmo_interface* table, mervo_kmo_handle object, Object& held) {
    if (!table || !object) return VORN_FAIL(invalid_argument);
    VORN_TRY(table->kmo_addref(object));
    held = Object(table, object);
    return vorn::ok;
}

vorn_result Object::value(const char* key, const char** text) const {
    if (!object_) return VORN_FAIL(invalid_argument);
    return table_->value_get(object_, key, 1, text);
}

vorn_result Object::value_or(const char* key, const char* fallback, const char** text) const {
    const vorn_result read = value(key, text);
    if (vorn_not_found(read) || (read == vorn::ok && !*text)) {
        *text = fallback;
        return vorn::ok;
    }
    return read;
}

vorn_result Object::child_count(const char* key, uint32_t* count) const {
    if (!object_) return VORN_FAIL(invalid_argument);
    return table_->child_count(object_, key, count);
}

vorn_result Object::child(const char* key, uint32_t ordinal, Object& child) const {
    if (!object_) return VORN_FAIL(invalid_argument);
    mervo_kmo_handle found = nullptr;
    VORN_TRY(table_->child_get(object_, key, ordinal, 0, &found));
    child = Object(table_, found);
    return vorn::ok;
}

vorn_result consumer_register(const char* implementation, const ConsumerSlots& slots) {
    return _sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_EDB_CONSUMER_INTERFACE, implementation, &slots,
                                       sizeof slots, nullptr, nullptr);
}

namespace {

vorn_result install_open(void*, const char*, const char*, uint32_t) { return vorn::ok; }

vorn_result install_whole_get(void* data, const char* name, void** bytes, uint64_t* size, vorn_stream_record** stream,
                              void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    const auto* streams = static_cast<const InstallStreams*>(data);
    if (!streams || !bytes || !size || !stream || !format) return VORN_FAIL(invalid_argument);
    *bytes = nullptr;
    *size = 0;
    vorn::set_if_wanted(free_context, nullptr);
    vorn::set_if_wanted(free_function, nullptr);
    // Every micro list's name holds "CORRELATES" too, so "MICRO" is asked first.
    const std::string_view part = name ? name : "";
    if (part.find("MICRO") != std::string_view::npos) {
        *stream = streams->third;
    } else if (part.find("CORRELATES") != std::string_view::npos) {
        *stream = streams->first;
    } else {
        *stream = streams->second;
    }
    *format = vorn::lists::data_format::list_xml;
    return vorn::ok;
}

}  // namespace

constinit const sdkmgr_lists_source install_source{
    .open = install_open, .init_data_get = nullptr, .whole_data_get = install_whole_get, .group_data_get = nullptr};

}  // namespace sdkmgr::install
