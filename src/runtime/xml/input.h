// The bytes that the parser reads: a whole document, or a window that slides over a stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/core/guards.h"
#include "runtime/io/stream.h"

namespace vorn::xml {

// Reading on may move the bytes, so a place is an offset from the first byte that is still kept.
class Input {
public:
    explicit Input(std::string_view document) : kept_(document.data()), cursor_(kept_), end_(kept_ + document.size()) {}
    explicit Input(vorn_stream_record& stream) : stream_(&stream) {}

    bool is_stream() const { return stream_ != nullptr; }

    // Why there were no more bytes; 0 when the data has simply ended.
    vorn_result failure() const { return failure_; }

    // Each of these three answers whether the cursor stands on a byte afterwards.
    bool more() { return cursor_ != end_ || refill(); }

    template <class Predicate>
    bool skip_while(Predicate matches) {
        do {
            const char* cursor = cursor_;
            while (cursor != end_ && matches(*cursor)) ++cursor;
            cursor_ = cursor;
            if (cursor != end_) return true;
        } while (refill());
        return false;
    }

    bool skip_to(char byte) {
        for (; more(); cursor_ = end_) {
            if (const void* found = std::memchr(cursor_, byte, unread())) {
                cursor_ = static_cast<const char*>(found);
                return true;
            }
        }
        return false;
    }

    // These need a byte at the cursor.
    char peek() const { return *cursor_; }
    char take() { return *cursor_++; }
    bool take_if(char byte) {
        if (peek() != byte) return false;
        take();
        return true;
    }

    // Undoes the last `take`.
    void step_back() { --cursor_; }

    uint64_t offset() const { return static_cast<uint64_t>(cursor_ - kept_); }
    const char* at(uint64_t offset) const { return kept_ + offset; }

    // Lets go of the bytes before the cursor, and of all offsets.
    void forget() { kept_ = cursor_; }

    // Gives the bytes from the cursor on back to the stream.
    vorn_result push_back();

private:
    uint64_t unread() const { return static_cast<uint64_t>(end_ - cursor_); }
    bool refill();
    vorn_result read_on();

    const char* kept_ = nullptr;
    const char* cursor_ = nullptr;
    const char* end_ = nullptr;

    vorn_stream_record* stream_ = nullptr;
    Block<char> window_;
    uint64_t capacity_ = 0;
    vorn_result failure_ = ok;
};

}  // namespace vorn::xml
