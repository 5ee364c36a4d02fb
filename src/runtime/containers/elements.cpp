#include "runtime/containers/elements.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/memory.h"

namespace vorn::container {
namespace {

constexpr uint32_t first_capacity = 8;
// Doubling stops here, which bounds what a huge vector wastes.
constexpr uint32_t largest_step = 0x100000;

}  // namespace

Elements::~Elements() {
    if (owned_) vorn_memory_free(data_);
}

bool Elements::set_capacity(uint32_t capacity) {
    if (capacity == 0) {
        *this = Elements(element_size_);
        return true;
    }
    if (element_size_ > UINT64_MAX / capacity) return false;

    // The warning callback might read these elements, which have moved by the time it is called.
    const PostponeMemoryWarning no_warning;
    void* block = vorn_memory_realloc(owned_ ? data_ : nullptr, capacity * element_size_);
    if (!block) return false;
    if (!owned_) vorn_memory_copy(block, data_, count_ * element_size_);
    data_ = static_cast<char*>(block);
    capacity_ = capacity;
    owned_ = true;
    return true;
}

bool Elements::grow() {
    const uint32_t step = capacity_ == 0 ? first_capacity : std::min(capacity_, largest_step);
    return step <= UINT32_MAX - capacity_ && set_capacity(capacity_ + step);
}

bool Elements::insert(uint32_t index, const void* element) {
    const uint64_t used = count_ * element_size_;
    const uint64_t gap = index * element_size_;
    const uint64_t offset = reinterpret_cast<uintptr_t>(element) - reinterpret_cast<uintptr_t>(data_);
    if (count_ == capacity_ && !grow()) return false;

    if (gap != used) std::memmove(data_ + gap + element_size_, data_ + gap, used - gap);
    // One of our own elements has moved with the others.
    if (offset < used) element = data_ + offset + (offset >= gap ? element_size_ : 0);
    std::memmove(data_ + gap, element, element_size_);
    ++count_;
    return true;
}

void Elements::erase(uint32_t index) {
    --count_;
    std::memmove(at(index), at(index + 1), (count_ - index) * element_size_);
}

}  // namespace vorn::container
