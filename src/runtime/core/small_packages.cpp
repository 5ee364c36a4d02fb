/*
 * Gives three packages their counted start, each a table of steps with a CountedStart that the
 * public functions forward to. Memory and string stand in all three tables, so each package takes
 * its own start of them and gives it back at its last stop.
 */
#include "runtime/core/small_packages.h"

#include "runtime/codec/md5.h"
#include "runtime/core/memory.h"
#include "runtime/core/random.h"
#include "runtime/core/thread.h"
#include "runtime/text/string.h"

namespace {

namespace steps = vorn::steps;

constexpr vorn::Step paths_steps[] = {steps::memory, steps::string};
constinit vorn::CountedStart paths{paths_steps, VORN_SOURCE_NAME("vorn_paths")};

constexpr vorn::Step utils_steps[] = {steps::memory, steps::string, steps::random, steps::md5};
constinit vorn::CountedStart utils{utils_steps, VORN_SOURCE_NAME("vorn_utils")};

// Should string fail to start, memory and threads are stopped again and the caller gets
// start_failed.
constexpr vorn::Step datatypes_steps[] = {steps::memory, steps::threads, steps::string, steps::random};
constinit vorn::CountedStart datatypes{datatypes_steps, VORN_SOURCE_NAME("vorn_datatypes")};

}  // namespace

vorn_result vorn_paths_initialize() { return paths.initialize(); }
vorn_result vorn_paths_shutdown() { return paths.shutdown(); }

vorn_result vorn_utils_initialize() { return utils.initialize(); }
vorn_result vorn_utils_shutdown() { return utils.shutdown(); }
bool vorn_utils_running() { return utils.running(); }

vorn_result vorn_datatypes_initialize() { return datatypes.initialize(); }
vorn_result vorn_datatypes_shutdown() { return datatypes.shutdown(); }
bool vorn_datatypes_running() { return datatypes.running(); }
