// The fixture of the tests that start the whole library, and a sibling library's view of it.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "manager/registry/registry.h"
#include "manager/state.h"
#include "manager/wrappers/instance.h"
#include "mervo/interfaces.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "support/fixture.h"

namespace support {

// Starts the library on the test allocator, and stops it at the end unless the test did.
class Manager : public Fixture {
protected:
    Manager() : Fixture({}) { EXPECT_OK(mervo_manager_initialize(&manager)); }
    ~Manager() override {
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
    }

    // An interface fetched by name, which the caller releases with `give_back`.
    template <class Table>
    const Table* fetch(const char* name) {
        void* got = nullptr;
        EXPECT_OK(manager->interface_query(name, 0, 0, &got));
        return static_cast<const Table*>(got);
    }

    template <class Table>
    static void give_back(const Table* table) {
        if (table) table->release(table);
    }

    // Withdraws the library's own look-up provider, for the tests of providers of their own, which then come first.
    static void withdraw_built_in_lookup() {
        void* got = nullptr;
        ASSERT_EQ(_sdkmgr_interfaces_query(MERVO_LOOKUP_INTERFACE, 0, 0, &got), 0u);
        auto* instance = static_cast<mervo_lookup_interface*>(got);
        EXPECT_EQ(_sdkmgr_interfaces_unregister(&sdkmgr::wrapper::record_of(instance), nullptr), 0u);
        instance->release(instance);
    }

    mervo_manager_handle manager = nullptr;
};

// A user of the client "4711", registered in the given mode (online asks the service), which the caller releases; NULL
// when the registration failed.
inline mervo_user_handle registered_user(const char* mode, const char* client_id = "4711") {
    const char* text = nullptr;
    mervo_user_handle user = nullptr;
    EXPECT_OK(mervo_manager_user_register(mode, client_id, "1f2e3d", "1.0", &text));
    if (!text) return nullptr;
    EXPECT_OK(mervo_manager_user_create(text, client_id, &user));
    mervo_manager_string_free(text);
    return user;
}

// Lines that reach the application's log callback while it lives.
class CallbackLines {
public:
    struct Line {
        uint16_t package;
        uint32_t level;
        uint32_t code;
        std::string text;
    };

    CallbackLines(uint16_t package, uint32_t levels) {
        EXPECT_OK(mervo_manager_logging_enable_callback(record, this, package, levels, 0));
    }
    ~CallbackLines() { mervo_manager_logging_enable_callback(nullptr, nullptr, MERVO_LOG_GROUP_ALL, 0, 0); }

    CallbackLines(const CallbackLines&) = delete;
    CallbackLines& operator=(const CallbackLines&) = delete;

    std::vector<Line> take() {
        const std::lock_guard held(mutex_);
        return std::exchange(lines_, {});
    }

    std::vector<std::string> texts() {
        std::vector<std::string> all;
        for (const Line& line : take()) all.push_back(line.text);
        return all;
    }

private:
    static void record(void* data, uint16_t package, uint32_t level, uint32_t code, const char* message) {
        auto& self = *static_cast<CallbackLines*>(data);
        const std::lock_guard held(self.mutex_);
        self.lines_.push_back({package, level, code, message});
    }

    std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace support
