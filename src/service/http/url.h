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

// Appends a query value with "&", "#" and every byte up to 0x20 or from 0x7F percent-encoded, so that a value can end
// neither its parameter nor the request line. "," and "/" stay as they are, and so does a "%" that a caller put in.
template <size_t size>
void append_query_value(TextBuilder<size>& url, std::string_view value) {
    const char* digits = upper_hex_digits;
    for (const char c : value) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '&' || c == '#') {
            const char escaped[] = {'%', digits[byte >> 4], digits[byte & 0xF]};
            url.append({escaped, sizeof escaped});
        } else {
            url.append(c);
        }
    }
}

}  // namespace vorn::http
