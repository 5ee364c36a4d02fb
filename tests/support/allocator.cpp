#include "support/allocator.h"

#include <atomic>
#include <cstdlib>

namespace support::allocator {
namespace {

std::atomic<int64_t> live{0};
std::atomic<uint64_t> request_count{0};
std::atomic<uint64_t> last_size{0};

// Requests count from 1, so this range is empty.
std::atomic<uint64_t> first_refused{0};
std::atomic<uint64_t> last_refused{0};

// Relaxed throughout: the allocator must not order the threads under test, or it would hide their races.
bool grant(uint64_t size) {
    constexpr auto relaxed = std::memory_order_relaxed;
    last_size.store(size, relaxed);
    const uint64_t number = request_count.fetch_add(1, relaxed) + 1;
    return number < first_refused.load(relaxed) || number > last_refused.load(relaxed);
}

void* counted(void* block) {
    if (block) live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

constexpr vorn_memory_provider table{
    .init = [](void*) -> uint32_t { return 0; },
    .shutdown = [] {},
    .malloc = [](uint64_t size) { return grant(size) ? counted(std::malloc(size)) : nullptr; },
    .calloc = [](uint64_t count,
                 uint64_t size) { return grant(count * size) ? counted(std::calloc(count, size)) : nullptr; },
    .realloc = [](void* block, uint64_t size) -> void* {
        if (!grant(size)) return nullptr;
        return block ? std::realloc(block, size) : counted(std::malloc(size));
    },
    .free =
        [](void* block) {
            if (block) live.fetch_sub(1, std::memory_order_relaxed);
            std::free(block);
        },
};

}  // namespace

const vorn_memory_provider& provider() { return table; }
int64_t live_blocks() { return live; }
uint64_t requests() { return request_count; }
uint64_t last_request_size() { return last_size; }

Refusal::Refusal(uint64_t nth, Extent extent) : first_(request_count + nth) {
    first_refused = first_;
    last_refused = extent == once ? first_ : UINT64_MAX;
}

Refusal::~Refusal() { last_refused = 0; }

bool Refusal::happened() const { return request_count >= first_; }

}  // namespace support::allocator
