#include "runtime/xml/input.h"

#include <algorithm>

VORN_SILENT_SOURCE(xml);

namespace vorn::xml {
namespace {

constexpr uint64_t smallest_window = 4096;

}  // namespace

bool Input::refill() {
    if (!stream_) return false;
    if (const vorn_result result = read_on(); !vorn_end_of_data(result)) failure_ = result;
    return cursor_ != end_;
}

// With the cursor at the end: moves the kept bytes to the front of the window and reads behind them.
vorn_result Input::read_on() {
    const uint64_t kept = offset();
    if (kept == capacity_) {
        const uint64_t capacity = std::max(2 * capacity_, smallest_window);
        if (!resize(window_, capacity)) return VORN_FAIL(out_of_memory);
        capacity_ = capacity;
    } else if (kept_ != window_.get()) {
        std::memmove(window_.get(), kept_, kept);
    }
    kept_ = window_.get();
    cursor_ = end_ = kept_ + kept;

    uint64_t read = 0;
    VORN_TRY(vorn_stream_read(stream_, window_.get() + kept, capacity_ - kept, &read));
    end_ += read;
    return ok;
}

vorn_result Input::push_back() { return unread() != 0 ? vorn_stream_unread(stream_, cursor_, unread()) : ok; }

}  // namespace vorn::xml
