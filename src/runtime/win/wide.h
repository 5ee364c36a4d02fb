// UTF-16 texts for the system's calls.
#pragma once

#include "runtime/core/guards.h"
#include "runtime/text/utf.h"

namespace vorn::os {

using WideText = Block<char16_t>;

inline vorn_result to_wide(const char* text, WideText* wide) {
    return vorn_utf_to_wide_alloc(text, wide->out(), false);
}

inline const wchar_t* as_system(const WideText& wide) { return reinterpret_cast<const wchar_t*>(wide.get()); }
inline wchar_t* as_system(char16_t* wide) { return reinterpret_cast<wchar_t*>(wide); }

}  // namespace vorn::os
