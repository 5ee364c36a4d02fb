// What the files of the logging package share.
#pragma once

#include <cstdint>

#include "runtime/log/log.h"

namespace vorn::log {

bool running();

struct IdRange {
    uint16_t first, last;

    constexpr bool holds(uint16_t id) const { return id >= first && id <= last; }
};

inline constexpr IdRange support_ids{0, 47};
inline constexpr IdRange kit_ids{128, 190};
inline constexpr IdRange application_ids{223, 252};

// The ids that have a mask. The one value of a package byte above them passes every channel.
inline constexpr uint16_t id_count = 255;

// Whether a package id, or a group, stands for `id`.
constexpr bool selects(uint16_t selector, uint16_t id) {
    const bool in_kit = kit_ids.holds(id) || application_ids.holds(id);
    switch (selector) {
        case vorn_package_group::support: return support_ids.holds(id);
        case vorn_package_group::kit: return in_kit;
        case vorn_package_group::all: return support_ids.holds(id) || in_kit;
        default: return id == selector;
    }
}

// ORs the mask into the enable table.
void enable_reports(uint16_t selector, vorn_log_options mask);

// NULL for an index without a message.
const char* message_text(Message message);

void forget_registered_names();

}  // namespace vorn::log
