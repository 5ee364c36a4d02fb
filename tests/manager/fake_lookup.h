// A look-up provider as a sibling library would register one, which records what it is asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "mervo/lookup.h"

namespace fake {

struct LookupProvider {
    uint32_t capabilities = MERVO_LOOKUP_CAPABILITY_ONLINE;
    vorn_result register_answer = 0;
    std::string uid = "uid-1";  // what a registration sets, unless empty
    vorn_result execute_answer = 0;
    uint8_t status_abort_seen = 0;

    int created = 0, released = 0, executed = 0, registered = 0, streams_released = 0, results_released = 0;
    std::vector<std::string> calls;
    mervo_userinfo_interface* userinfo = nullptr;

    // The provider's look-ups: a look-up of a provider that was unregistered is never released.
    struct Object {
        mervo_lookup_status_callback status;
        void* status_data;
    };
    std::deque<Object> objects;

    mervo_lookup_provider_interface table() const;

    static LookupProvider* current;
};

}  // namespace fake
