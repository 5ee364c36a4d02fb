// What the tests of users, interfaces and wrappers add to the manager's fixture.
#pragma once

#include <string>

#include "manager/interfaces/serialization.h"
#include "support/manager.h"

namespace support {

struct Started : Manager {
    // The providers of these tests are the only ones.
    Started() { withdraw_built_in_lookup(); }

    // An interface fetched through the manager handle with a filter, or NULL.
    template <class Table>
    Table* query(const char* name, uint32_t capabilities = 0, uint32_t index = 0) const {
        void* found = nullptr;
        if (manager->interface_query(name, capabilities, index, &found) != 0) return nullptr;
        return static_cast<Table*>(found);
    }

    mervo_client_handle client(uint8_t package = 200) const {
        mervo_client_handle made = nullptr;
        EXPECT_OK(manager->client_register(package, "Test", nullptr, &made));
        return made;
    }

    // The plain text behind a serialized one.
    static std::string plain(const char* serialized) {
        char* text = nullptr;
        const vorn_result result = _sdkmgr_serialization_decode_string(serialized, &text);
        return result == 0 ? take_text(text) : "decoding failed";
    }

    static uint32_t last_code() { return mervo_manager_error_info()->error_code; }
    static std::string last_description() { return mervo_manager_error_info()->description; }
};

}  // namespace support
