// The consumer side of content providers.
#pragma once

#include "manager/registry/registry.h"

// The getter of _mervo_content_interface: a consumer instance over the registration.
vorn_result _sdkmgr_content_interface_get(sdkmgr_interface_record* record, void** instance);
