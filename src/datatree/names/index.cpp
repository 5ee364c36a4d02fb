#include "datatree/names/index.h"

#include "mervo/runtime.h"

namespace vorn::names {

void Index::release() {
    if (slots_) vorn_memory_free(slots_ - 1);
    slots_ = nullptr;
}

bool Index::copy(const Index& other) {
    release();
    if (!other.slots_) return true;
    void* block = vorn_memory_dup(other.slots_ - 1, (uint64_t{other.mask()} + 2) * sizeof(Slot));
    slots_ = block ? static_cast<Slot*>(block) + 1 : nullptr;
    return slots_ != nullptr;
}

bool Index::reserve(uint32_t count) {
    uint64_t slots = 32;
    while (slots < uint64_t{count} * 2 + 2) slots *= 2;
    if (slots > UINT32_MAX) return false;
    auto* block = static_cast<Slot*>(vorn_memory_calloc(slots + 1, sizeof(Slot)));
    if (!block) return false;
    block[0].entry = static_cast<uint32_t>(slots - 1);
    slots_ = block + 1;
    return true;
}

void Index::file(uint32_t entry, uint32_t hash) {
    const uint32_t mask = this->mask();
    uint32_t at = hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = {entry + 1, hash};
}

void Index::erase(uint32_t entry, uint32_t hash) {
    const uint32_t mask = this->mask();
    uint32_t at = hash & mask;
    while (slots_[at].entry != entry + 1) {
        if (slots_[at].entry == 0) return;
        at = (at + 1) & mask;
    }
    // Those behind it in its run move up, unless their own place lies between the gap and where they are.
    for (uint32_t next = (at + 1) & mask; slots_[next].entry != 0; next = (next + 1) & mask) {
        const uint32_t home = slots_[next].hash & mask;
        if (((next - home) & mask) >= ((next - at) & mask)) {
            slots_[at] = slots_[next];
            at = next;
        }
    }
    slots_[at] = {};
}

}  // namespace vorn::names
