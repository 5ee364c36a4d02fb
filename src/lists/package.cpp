#include "lists/package.h"

#include "lists/catalog/codes.h"
#include "lists/registry/load_manager.h"
#include "lists/registry/registry.h"
#include "runtime/core/memory.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/thread.h"
#include "runtime/text/string.h"
#include "runtime/xml/package.h"

namespace {

constexpr vorn::Step steps[] = {
    vorn::steps::memory, vorn::steps::threads,       vorn::steps::string,     vorn::steps::datatypes,
    vorn::steps::xml,    vorn::steps::list_registry, vorn::steps::list_loads, vorn::steps::list_codes,
};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_lists")};

}  // namespace

vorn_result vorn_lists_initialize() { return package.initialize(); }
vorn_result vorn_lists_shutdown() { return package.shutdown(); }
bool vorn_lists_is_started() { return package.running(); }
