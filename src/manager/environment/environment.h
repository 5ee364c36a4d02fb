// The environment variables that the start reads once, at its end: log files, proxy options and forced list updates,
// and, behind the diagnostics key, more logs, other service addresses and requests sent in the clear.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// The standing variables. Nothing stops the others: a failure is only announced.
void _sdkmgr_env_read();

// The diagnostics variables, when MERVO_ENVIRONMENT_KEY holds the diagnostics key. True when it was accepted.
bool _sdkmgr_env_diagnostics_read();

// Whether MERVO_LISTS_FORCE_UPDATE asked at the last start that lists be fetched anew.
bool _sdkmgr_env_lists_force_update();

// The diagnostics key is accepted when the MD5 of its trimmed, lower-cased text has these 32 hexadecimal digits. NULL
// or "" accepts no key. The build setting gives the digest at first; tests replace it here.
void _sdkmgr_env_diagnostics_digest_set(const char* digest);

namespace sdkmgr::environment {

// Whether a key opens the diagnostics variables.
bool diagnostics_key_accepted(const char* key);

}  // namespace sdkmgr::environment
