// What the library starts and stops, in order. A part has a row once it is in the library.
#pragma once

#include <span>

#include "runtime/core/package.h"

namespace sdkmgr::entry {

// One step of the manager's start or teardown.
struct Action {
    vorn_result (*run)();
    bool final_only = false;  // teardown: only at the last stop, not when undoing a failed start
};

// The support packages, in the order of their starts; a failed start stops those it started in the same order.
extern const std::span<const vorn::Step> support_starts;

// The order in which the last stop stops them: the logging package last, so that its writer sees every line.
extern const std::span<vorn_result (*const)()> support_stops;

// The manager's steps of the start chain, each after the one before succeeded.
extern const std::span<const Action> manager_starts;

// The registrations of the registry's start, each with owner -1.
extern const std::span<vorn_result (*const)()> built_in_registrations;

// The teardown, in order.
extern const std::span<const Action> teardown;

}  // namespace sdkmgr::entry
