// The library's only formatter. It looks like printf, but is its own, and is the same on every platform:
//
//   flags        - + space # 0, and ! (keeps ".0" in %g)
//   integers     d i u o x X, b (binary), p (64 bits, upper-case hex). They are 32 bits wide, with "l" too; "ll" makes
//                them 64 bits wide, "h" and "hh" keep the low 16 and 8. There is no "z".
//   floats       f e E g G, to 16 significant digits
//   texts        s ("(null)" for NULL), w (the first word). A width from "*" also cuts them: "%*s" is a counted text.
//   characters   c (a code point, repeated by the precision), %
//
// An unknown conversion is written as it stands. The output ends at an invalid character in the format. The functions
// that take an argument list work on a copy, so the caller can use it again.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/result.h"
#include "runtime/text/string_buffer.h"

// Append to a buffer, which a failure leaves as it was. A NULL format appends nothing.
vorn_result vorn_string_vformat(vorn_string_buffer* buffer, const char* format, va_list arguments);
vorn_result vorn_strbuf_vprintf(vorn_string_buffer* buffer, const char* format, va_list arguments);
vorn_result vorn_strbuf_printf(vorn_string_buffer* buffer, const char* format, ...);

// A new text that the caller frees; NULL for a NULL format and when memory runs out.
char* vorn_string_printf_alloc(const char* format, ...);
char* vorn_string_vprintf_dup(const char* format, va_list arguments);

// The same, answering the size with the NUL, 0 for an empty text, or -1.
int32_t vorn_string_vasprintf(char** text, const char* format, va_list arguments);

// Write what fits, cut by bytes and terminated, without the heap. They answer the size that the whole text has with
// its NUL, and 0 when it is empty.
uint64_t vorn_string_snprintf(char* buffer, uint64_t size, const char* format, ...);
uint64_t vorn_string_vsnprintf(char* buffer, uint64_t size, const char* format, va_list arguments);

namespace vorn {

// Builds a text on the stack, and on the heap once it passes `local_size` bytes. After an append has failed the others
// do nothing, so it is enough to test `result` or `detach` at the end.
template <size_t local_size = 300>
class TextBuilder {
public:
    TextBuilder() { local_[0] = '\0'; }
    ~TextBuilder() { vorn_strbuf_free(&buffer_); }

    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void append(std::string_view bytes) {
        if (result_ == ok) result_ = vorn_strbuf_append_n(&buffer_, bytes.data(), bytes.size(), nullptr);
    }

    void append(char byte) { append({&byte, 1}); }

    template <class... Arguments>
    void printf(const char* format, Arguments... arguments) {
        if (result_ == ok) result_ = vorn_strbuf_printf(&buffer_, format, arguments...);
    }

    void vprintf(const char* format, va_list arguments) {
        if (result_ == ok) result_ = vorn_strbuf_vprintf(&buffer_, format, arguments);
    }

    vorn_result result() const { return result_; }
    const char* c_str() const { return buffer_.text ? buffer_.text : ""; }
    std::string_view view() const { return {c_str(), buffer_.length}; }

    // Hands the text to the caller, who frees it. `size` is as for vorn_strbuf_detach.
    vorn_result detach(char** text, uint64_t* size = nullptr) {
        return result_ == ok ? vorn_strbuf_detach(&buffer_, text, size) : result_;
    }

private:
    char local_[local_size];
    vorn_string_buffer buffer_{.text = local_, .capacity = local_size};
    vorn_result result_ = ok;
};

}  // namespace vorn
