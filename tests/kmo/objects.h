// What the tests of XML-backed and serialized data objects share: the library started, and objects read through the
// data-object record.
#pragma once

#include <string>

#include "kmo/core/kmo.h"
#include "support/manager.h"

namespace support {

// A data-object handle that is released at the end.
class Kmo {
public:
    Kmo() = default;
    explicit Kmo(mervo_kmo_handle handle) : handle_(handle) {}
    Kmo(Kmo&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Kmo& operator=(Kmo&& other) noexcept {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~Kmo() { reset(); }

    mervo_kmo_handle get() const { return handle_; }
    mervo_kmo_handle* out() {
        reset();
        return &handle_;
    }
    explicit operator bool() const { return handle_ != nullptr; }

    void reset(mervo_kmo_handle handle = nullptr) {
        if (handle_) _sdkmgr_kmo_release(handle_);
        handle_ = handle;
    }

private:
    mervo_kmo_handle handle_ = nullptr;
};

struct Objects : Manager {
    static Kmo from_xml(const std::string& xml) {
        Kmo kmo;
        EXPECT_OK(_sdkmgr_kmo_create_from_xml(sdkmgr_no_owner(), xml.c_str(), nullptr, nullptr, kmo.out()));
        return kmo;
    }

    // The value, or the code that says why there is none.
    static std::string value(const Kmo& kmo, const char* key, uint32_t ordinal = 1) {
        const char* text = nullptr;
        const vorn_result result = _sdkmgr_kmo_value_get(kmo.get(), key, ordinal, &text);
        return result == 0 ? std::string(text) : code(result);
    }

    static std::string value_count(const Kmo& kmo, const char* key) {
        uint32_t count = 0;
        const vorn_result result = _sdkmgr_kmo_value_count(kmo.get(), key, &count);
        return result == 0 ? std::to_string(count) : code(result);
    }

    static std::string child_count(const Kmo& kmo, const char* key) {
        uint32_t count = 0;
        const vorn_result result = _sdkmgr_kmo_child_count(kmo.get(), key, &count);
        return result == 0 ? std::to_string(count) : code(result);
    }

    static Kmo child(const Kmo& kmo, const char* key, uint32_t ordinal = 1, vorn_result* result = nullptr) {
        Kmo child;
        const vorn_result got = _sdkmgr_kmo_child_get(kmo.get(), key, ordinal, 0, child.out());
        if (result) *result = got;
        return child;
    }

    static std::string type(const Kmo& kmo) {
        const char* context = nullptr;
        const vorn_result result = _sdkmgr_kmo_type_get(kmo.get(), &context);
        return result == 0 ? std::string(context) : code(result);
    }

    static std::string code(vorn_result result) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", result);
        return text;
    }
};

}  // namespace support
