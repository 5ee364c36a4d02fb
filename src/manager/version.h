// The texts that name this build. They reach logs, stores and the service, so each is written once, here.
#pragma once

#include "mervo/interfaces.h"

#define SDKMGR_PLATFORM "Windows (x64)"
#define SDKMGR_VERSION MERVO_MANAGER_INTERFACE_VERSION ".3084"

namespace sdkmgr::version {

inline constexpr const char* full = SDKMGR_VERSION;
inline constexpr const char* build_date = "2015-01-15 20:40-0800";
inline constexpr const char* platform = SDKMGR_PLATFORM;

// What a user tells the service of the kit and the product, unless the application sets its own.
inline constexpr const char* sdk_info = "MERVO " SDKMGR_VERSION;
inline constexpr const char* product_info = "ZWQ " SDKMGR_VERSION;

// The first line of a log file, written by the log writer thread or, with "(sync)", directly.
inline constexpr const char* log_header = "MERVO " MERVO_MANAGER_INTERFACE_VERSION " for " SDKMGR_PLATFORM;
inline constexpr const char* log_header_sync =
    "MERVO " MERVO_MANAGER_INTERFACE_VERSION " for " SDKMGR_PLATFORM " (sync)";

}  // namespace sdkmgr::version
