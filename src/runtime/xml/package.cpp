/*
 * Counts starts and stops of the XML package in one shared object, whose steps name the memory,
 * string and time packages it builds on.
 */
#include "runtime/xml/package.h"

#include "runtime/core/memory.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"

namespace {

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::string, vorn::steps::time};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_xml_glue")};

}  // namespace

vorn_result vorn_xml_initialize() { return package.initialize(); }
vorn_result vorn_xml_shutdown() { return package.shutdown(); }
bool vorn_xml_running() { return package.running(); }
