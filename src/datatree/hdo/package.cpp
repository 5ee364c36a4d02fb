/*
 * Starts and stops the package through one CountedStart, built from the runtime steps listed here;
 * the three entry points share it, and node functions ask it whether the package is running.
 */
#include "runtime/xml/package.h"

#include "datatree/hdo/hdo.h"
#include "runtime/core/memory.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/thread.h"
#include "runtime/text/string.h"

namespace {

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::string, vorn::steps::threads, vorn::steps::datatypes,
                                vorn::steps::xml};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_hdo_api")};

}  // namespace

vorn_result vorn_hdo_initialize() { return package.initialize(); }
vorn_result vorn_hdo_shutdown() { return package.shutdown(); }
bool vorn_hdo_running() { return package.running(); }
