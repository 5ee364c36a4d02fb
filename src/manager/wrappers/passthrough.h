// Signal processing and local-database consumers: the consumer gets its own copy of the provider's table.
#pragma once

#include "manager/registry/registry.h"

vorn_result _sdkmgr_dsp_interface_get(sdkmgr_interface_record* record, void** copy);
vorn_result _sdkmgr_edb_consumer_interface_get(sdkmgr_interface_record* record, void** copy);
