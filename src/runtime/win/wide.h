// UTF-16 texts for the system's calls. The library's UTF-8 holds only the first 65536 code points, so no surrogates
// either way.
#pragma once

#include "runtime/core/guards.h"

namespace vorn::os {

// Short texts stay on the stack, so that a path costs no allocation.
class WideText {
public:
    const wchar_t* get() const { return allocated_ ? allocated_.get() : inline_; }
    wchar_t* room(uint64_t units);

private:
    static constexpr uint64_t inline_units = 261;

    wchar_t inline_[inline_units];
    Block<wchar_t> allocated_;
};

// A text that is not valid UTF-8 is the string package's 0x900503A0.
vorn_result to_wide(const char* text, WideText* wide);

// A text that is not valid UTF-16 is the string package's invalid UCS-2; one beyond the first 65536 code points is
// 0x900503A0, as the same text in UTF-8 would be.
vorn_result from_wide(const wchar_t* wide, Block<char>* text);

}  // namespace vorn::os
