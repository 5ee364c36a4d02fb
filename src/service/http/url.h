// URLs as the HTTP client reads them, and the query values that go into them.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/result.h"
#include "runtime/text/ascii.h"
#include "runtime/text/format.h"

namespace vorn::http {

inline constexpr uint16_t default_port = 80;

struct Url {
    std::string_view host;  // without the brackets of an IPv6 literal, not yet trimmed
    uint16_t port = default_port;
    std::string_view path;  // "/" when the URL has none
    bool has_scheme = false;
};

// A "://" marks a scheme only when no "/" comes before it, so that a path cannot name the host. Answers 0 or
// 0x90140087 (reported); the host may still be blank.
vorn_result split_url(std::string_view url, Url* parts);

// Appends a query name or value with every byte outside the unreserved letters, digits and "-._~" percent-encoded, so
// that distinct texts give distinct queries and each reads back as it was given: a "%", "+", "&", "=" or "#" of the
// caller's is data, never a part of the query.
template <size_t size>
void append_query_value(TextBuilder<size>& url, std::string_view value) {
    const char* digits = upper_hex_digits;
    for (const char c : value) {
        const auto byte = static_cast<uint8_t>(c);
        if (vorn_string_is_alnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            url.append(c);
        } else {
            const char escaped[] = {'%', digits[byte >> 4], digits[byte & 0xF]};
            url.append({escaped, sizeof escaped});
        }
    }
}

}  // namespace vorn::http
