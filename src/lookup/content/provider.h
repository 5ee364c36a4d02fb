// The built-in content provider: content from the service's content host, through the content cache.
#pragma once

#include "runtime/core/result.h"

// Registers _mervo_content_provider_interface, with no owner, and starts the content cache.
vorn_result _sdkmgr_cds_interface_init();
// Closes the content cache. Always 0.
vorn_result _sdkmgr_cds_interface_shutdown();
