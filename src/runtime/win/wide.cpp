#include "runtime/win/wide.h"

#include <windows.h>

#include "runtime/core/result.h"
#include "runtime/text/utf.h"

VORN_SILENT_SOURCE(string);

namespace vorn::os {

wchar_t* WideText::room(uint64_t units) {
    if (units <= inline_units) {
        allocated_.reset();
        return inline_;
    }
    allocated_ = allocate<wchar_t>(units);
    return allocated_.get();
}

vorn_result to_wide(const char* text, WideText* wide) {
    VORN_TRY(vorn_utf_validate(text));
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 0) return failure(Package::string, Message::invalid_utf8);
    wchar_t* room = wide->room(static_cast<uint64_t>(units));
    if (!room) return failure(Package::file_system, Message::out_of_memory);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, room, units);
    return ok;
}

vorn_result from_wide(const wchar_t* wide, Block<char>* text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return failure(Package::string, Message::invalid_ucs2);
    *text = allocate<char>(static_cast<uint64_t>(bytes));
    if (!*text) return failure(Package::file_system, Message::out_of_memory);
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, text->get(), bytes, nullptr, nullptr);
    // What lies beyond the first 65536 code points takes four bytes, which the library's texts do not hold.
    if (const vorn_result valid = vorn_utf_validate(text->get()); valid != ok) {
        text->reset();
        return valid;
    }
    return ok;
}

}  // namespace vorn::os
