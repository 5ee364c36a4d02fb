// Texts that the library hands out for the caller to free: each is a handle of the text kind.
#pragma once

#include "runtime/core/result.h"

namespace sdkmgr::texts {

// Enters a text of the heap and hands it out; when that fails the text is freed.
vorn_result hand_out(char* text, const char** out);

}  // namespace sdkmgr::texts
