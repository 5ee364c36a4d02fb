// Each thread's last outcome, and the process-wide record that stands in while the library is not started.
#include <atomic>
#include <cstring>
#include <utility>

#include "manager/api.h"
#include "manager/errors/errors.h"
#include "manager/registry/registry.h"
#include "manager/state.h"
#include "mervo/interfaces.h"
#include "runtime/core/atomic.h"
#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/log/log.h"
#include "runtime/log/package.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_errors");

namespace {

constexpr uint32_t no_key = UINT32_MAX;
constexpr uint32_t display_name_size = 14;

// The record keeps copies of the names, which a later registration or the last stop replaces.
struct Record {
    sdkmgr_error_info info{};
    bool description_owned = false;
    char module_name[display_name_size] = {};
    char source_module_name[display_name_size] = {};

    void set_description(const char* text, bool owned) {
        if (description_owned) vorn_memory_free(const_cast<char*>(info.description));
        info.description = text;
        description_owned = owned;
    }
};

constinit std::atomic<uint32_t> key{no_key};
constinit uint32_t key_lock = 0;

constinit Record global{.info = {.description = "No Error"}};
constinit uint32_t global_lock = 0;

const char* copy_name(char (&copy)[display_name_size], const char* name) {
    if (!name) return nullptr;
    return vorn_string_copy(copy, sizeof copy, name);
}

uint16_t package_id(uint32_t code) { return static_cast<uint16_t>(vorn::package_of(code)); }

void set_codes(Record& record, uint32_t code, uint32_t source_code, const char* api_name, const char* module,
               const char* source_module) {
    record.info.error_code = code;
    record.info.source_error_code = source_code;
    record.info.api_name = api_name;
    record.info.module_name = copy_name(record.module_name, module);
    record.info.source_module_name = copy_name(record.source_module_name, source_module);
}

void free_record(void* value) {
    auto* record = static_cast<Record*>(value);
    record->set_description(nullptr, false);
    vorn::destroy(record);
}

vorn_result make_key() {
    if (key.load(std::memory_order_acquire) != no_key) return vorn::ok;
    const vorn::SpinLock held(key_lock);
    if (key.load(std::memory_order_relaxed) != no_key) return vorn::ok;
    uint32_t made = 0;
    VORN_TRY(vorn_tls_key_create(&made));
    key.store(made, std::memory_order_release);
    return vorn::ok;
}

Record* thread_record() {
    const uint32_t current = key.load(std::memory_order_acquire);
    void* value = nullptr;
    if (current == no_key || vorn_tls_get(nullptr, current, &value) != vorn::ok) return nullptr;
    return static_cast<Record*>(value);
}

vorn_result thread_record_on_demand(Record** record) {
    VORN_TRY(make_key());
    *record = thread_record();
    if (*record) return vorn::ok;

    auto made = vorn::create<Record>();
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_tls_set(nullptr, key.load(std::memory_order_relaxed), made.get(), free_record));
    *record = made.take();
    return vorn::ok;
}

// The slots of _mervo_errorinfo_interface.
vorn_result get_slot(const mervo_error_info** info) { return _sdkmgr_errorinfo_get(info); }

constexpr mervo_errorinfo_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .set = _sdkmgr_errorinfo_set,
    .set_formatted = _sdkmgr_errorinfo_set_formatted,
    .get = get_slot,
    .description = _sdkmgr_error_description_get,
};

}  // namespace

vorn_result _sdkmgr_errorinfo_store(uint32_t code, uint32_t source_code, const char* api_name,
                                    char* owned_description) {
    Record* record = nullptr;
    VORN_TRY(thread_record_on_demand(&record));

    if (!vorn_string_is_empty(owned_description)) {
        record->set_description(owned_description, true);
    } else {
        vorn_memory_free(owned_description);
        const bool same_message = vorn::message_of(record->info.error_code) == vorn::message_of(code);
        if (!same_message || !record->info.description) {
            record->set_description(vorn_error_description(static_cast<uint16_t>(code)), false);
        }
    }
    set_codes(*record, code, source_code, api_name, vorn_log_package_name(package_id(code)),
              vorn_log_package_name(package_id(source_code)));
    return vorn::ok;
}

vorn_result _sdkmgr_errorinfo_set(uint32_t code, uint32_t source_code, const char* api_name, const char* description) {
    char* copy = nullptr;
    if (!vorn_string_is_empty(description)) {
        copy = vorn_string_dup(description);
        if (!copy) return VORN_FAIL(out_of_memory);
    }
    const vorn_result result = _sdkmgr_errorinfo_store(code, source_code, api_name, copy);
    if (result != vorn::ok) vorn_memory_free(copy);
    return result;
}

void _sdkmgr_errorinfo_set_formatted(uint32_t code, uint32_t source_code, const char* api_name, const char* format,
                                     ...) {
    va_list arguments;
    va_start(arguments, format);
    char* description = vorn_string_vprintf_dup(format, arguments);
    va_end(arguments);
    if (_sdkmgr_errorinfo_store(code, source_code, api_name, description) != vorn::ok) vorn_memory_free(description);
}

vorn_result _sdkmgr_errorinfo_get(const sdkmgr_error_info** info) {
    const uint32_t current = key.load(std::memory_order_acquire);
    if (current == no_key) return VORN_STATUS(not_found);
    void* value = nullptr;
    VORN_TRY(vorn_tls_get(nullptr, current, &value));
    vorn::set_if_wanted(info, &static_cast<Record*>(value)->info);
    return vorn::ok;
}

vorn_result _sdkmgr_error_description_get(uint32_t code, const char** text) {
    if (!text) return VORN_FAIL(invalid_argument);
    *text = vorn_error_description(static_cast<uint16_t>(code));
    return vorn::ok;
}

void _sdkmgr_errorinfo_set_global(uint32_t code, uint32_t source_code, const char* api_name, const char* description) {
    const auto module = [](uint32_t of) {
        const uint16_t id = package_id(of);
        return id >= 1 && id <= 124 ? vorn_log_package_name(id) : "MERVO Manager";
    };
    const vorn::SpinLock held(global_lock);
    global.info.description = description ? description : sdkmgr::standard_text(code);
    set_codes(global, code, source_code, api_name, module(code), module(source_code));
}

const sdkmgr_error_info* _sdkmgr_errorinfo_current() {
    // Per-thread values go with the last stop of the threads, which the library's last stop may be.
    const Record* record = _sdkmgr_manager_is_initialized() ? thread_record() : nullptr;
    return record ? &record->info : &global.info;
}

const char* sdkmgr::standard_text(uint32_t code) {
    const char* text = vorn::log::message_text(vorn::message_of(code));
    return text ? text : "Unknown error code";
}

vorn_result _sdkmgr_errorinfo_init() { return sdkmgr::register_own(MERVO_ERRORINFO_INTERFACE, table); }

const mervo_error_info* mervo_manager_error_info() {
    sdkmgr::frame::trace(__func__);
    return _sdkmgr_errorinfo_current();
}

void manager_errorinfo_set(uint32_t code, uint32_t source_code, const char* api_name, const char* description) {
    if (_sdkmgr_manager_is_initialized()) {
        _sdkmgr_errorinfo_set(code, source_code, api_name, description);
    } else {
        _sdkmgr_errorinfo_set_global(code, source_code, api_name, description);
    }
}
