// The application's log callback and its level mask per package. Both outlive a stop of the library.
#pragma once

#include <cstdint>

#include "mervo/manager.h"

namespace sdkmgr::logging {

struct Callback {
    mervo_log_callback function = nullptr;
    void* data = nullptr;
};

// The callback when it takes lines of this package and level; else an empty one. Without a lock.
Callback callback_for(uint16_t package, uint32_t level);

// Sets the callback and its data together, for readers that never lock.
void set_callback(Callback callback);

// Sets the mask of a package id (0 to 254) or of the ids of a group, as the callback's export describes.
void set_callback_masks(uint16_t package, uint32_t levels, uint32_t options);

}  // namespace sdkmgr::logging
