// The local-database installer and the two consumers that the library registers: the lists consumer writes list
// streams into the list store, the correlates consumer correlates streams into the correlates store.
#pragma once

#include "mervo/edb.h"
#include "mervo/passthrough.h"
#include "runtime/core/result.h"

namespace sdkmgr::install {

// A consumer's table with its slots in their shapes; the registry hands it out as mervo_edb_consumer_interface.
struct ConsumerSlots {
    mervo_interface_release release;
    mervo_edb_consumer_capabilities capabilities;
    mervo_edb_consumer_begin begin;
    mervo_edb_consumer_end end;
    mervo_edb_consumer_notify notify;
    mervo_edb_consumer_data_install data_install;
    mervo_edb_consumer_correlates_install correlates_install;
    mervo_edb_consumer_pass pass;
};
static_assert(sizeof(ConsumerSlots) == sizeof(mervo_edb_consumer_interface));

// The implementation names under which the built-in consumers are registered.
inline constexpr const char* lists_consumer_name = "sdkmgr_lists_local_edb_consumer";
inline constexpr const char* correlates_consumer_name = "sdkmgr_correlates_local_edb_consumer";

// A built-in consumer's begin only reads the description: once every consumer of the run has begun, the installer has
// it replace what its store holds, so that a consumer that cannot begin leaves every store as it was. Each answers
// "not found" for a consumer whose begin is not its own.
vorn_result lists_replace(mervo_edb_consumer_begin begin, void* context);
vorn_result correlates_replace(mervo_edb_consumer_begin begin, void* context);

}  // namespace sdkmgr::install

// Registers _mervo_edb_installer_interface.
vorn_result _sdkmgr_edb_installer_register();
// Register the two consumers, lists first.
vorn_result _sdkmgr_lists_edb_consumer_register();
vorn_result _sdkmgr_correlates_edb_consumer_register();
