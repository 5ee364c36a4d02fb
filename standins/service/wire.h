// The messages of the stand-in's control connection, through which a test in another process (a Windows program
// under Wine) drives a stand-in of its own: a count of fields, then each field as its length and its bytes, every
// number in decimal and ended by ':'. The first message names the data folder; each later one is a call of Service,
// its name and its arguments, and gets the call's results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mervo::standin::wire {

using Message = std::vector<std::string>;

inline std::string encode(const Message& message) {
    std::string out = std::to_string(message.size()) + ':';
    for (const std::string& field : message) out += std::to_string(field.size()) + ':' + field;
    return out;
}

// Reads one message through read(char* into, size_t n), which answers false unless it read all n bytes.
template <class Read>
bool decode(Read&& read, Message& message) {
    const auto number = [&read](size_t& value) {
        value = 0;
        for (char next = 0; read(&next, 1);) {
            if (next == ':') return true;
            if (next < '0' || next > '9' || value > (size_t{1} << 40)) return false;
            value = value * 10 + static_cast<size_t>(next - '0');
        }
        return false;
    };
    // Bounds that no test comes near, so that a stray connection cannot make the service take all memory.
    constexpr size_t largest_count = size_t{1} << 20, largest_field = size_t{1} << 28;
    size_t count = 0;
    if (!number(count) || count > largest_count) return false;
    message.assign(count, std::string());
    for (std::string& field : message) {
        size_t size = 0;
        if (!number(size) || size > largest_field) return false;
        field.resize(size);
        if (size && !read(field.data(), size)) return false;
    }
    return true;
}

}  // namespace mervo::standin::wire
