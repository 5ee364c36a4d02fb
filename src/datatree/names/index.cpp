#include "datatree/names/index.h"

#include "mervo/runtime.h"

namespace vorn::names {

void Index::release() {
    vorn_memory_free(slots_);
    slots_ = nullptr;
    mask_ = 0;
}

bool Index::copy(const Index& other) {
    release();
    if (!other.slots_) return true;
    slots_ = static_cast<Slot*>(vorn_memory_dup(other.slots_, (uint64_t{other.mask_} + 1) * sizeof(Slot)));
    mask_ = slots_ ? other.mask_ : 0;
    return slots_ != nullptr;
}

bool Index::reserve(uint32_t count) {
    uint64_t slots = 32;
    while (slots < uint64_t{count} * 2 + 2) slots *= 2;
    if (slots > UINT32_MAX) return false;
    slots_ = static_cast<Slot*>(vorn_memory_calloc(slots, sizeof(Slot)));
    mask_ = slots_ ? static_cast<uint32_t>(slots - 1) : 0;
    return slots_ != nullptr;
}

void Index::file(uint32_t entry, uint32_t hash) {
    uint32_t at = hash & mask_;
    while (slots_[at].entry != 0) at = (at + 1) & mask_;
    slots_[at] = {entry + 1, hash};
}

void Index::erase(uint32_t entry, uint32_t hash) {
    uint32_t at = hash & mask_;
    while (slots_[at].entry != entry + 1) {
        if (slots_[at].entry == 0) return;
        at = (at + 1) & mask_;
    }
    // Those behind it in its run move up, unless their own place lies between the gap and where they are.
    for (uint32_t next = (at + 1) & mask_; slots_[next].entry != 0; next = (next + 1) & mask_) {
        const uint32_t home = slots_[next].hash & mask_;
        if (((next - home) & mask_) >= ((next - at) & mask_)) {
            slots_[at] = slots_[next];
            at = next;
        }
    }
    slots_[at] = {};
}

}  // namespace vorn::names
