// The consumer side of tiluma data-source providers.
#pragma once

#include "manager/registry/registry.h"

// The getter of _mervo_tiluma_datasource_interface: a consumer instance over the registration.
vorn_result _sdkmgr_tiluma_interface_get(sdkmgr_interface_record* record, void** instance);
