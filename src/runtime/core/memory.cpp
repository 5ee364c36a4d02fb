/*
 * Puts a header in front of each block that the chosen provider allocates, and lends out the
 * address behind it. Allocations pass through `admit`, which marks and counts the block; frees
 * pass through `retire`, which checks the mark and takes the block out of the count. Reallocation
 * does both. The provider table is shared by all of them and can be replaced only while the
 * package is not running; starting without one falls back to the process heap.
 */
#include "runtime/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/core/memory_statistics.h"
#include "runtime/core/process.h"

VORN_SILENT_SOURCE(memory);

namespace {

namespace statistics = vorn::memory_statistics;

constexpr uint32_t live_mark = 0xCAFEBABE;
constexpr uint32_t freed_mark = 0xDEADBEEF;

struct vorn_memory_block_header {
    uint32_t mark;
    uint64_t size;
    uint64_t sequence;  // for a debugger: how many allocations came before this one
};

// Providers see this size in every request.
constexpr uint64_t header_size = 24;
// The 4 bytes of the mark are padded to 8, followed by two words of 8.
static_assert(sizeof(vorn_memory_block_header) == header_size);
// Up to this size, adding the header cannot wrap around.
constexpr uint64_t largest_block = UINT64_MAX - header_size;

static_assert(sizeof(vorn_memory_provider) == 6 * sizeof(void*));

constexpr vorn_memory_provider process_heap{
    .init = [](void*) -> uint32_t { return 0; },
    .shutdown = vorn_noop,
    .malloc = std::malloc,
    .calloc = std::calloc,
    .realloc = std::realloc,
    .free = std::free,
};

// Until a provider is chosen, nothing can be allocated: the block might be freed into another heap.
constinit vorn_memory_provider provider{
    .malloc = [](uint64_t) -> void* { return nullptr; },
    .calloc = [](uint64_t, uint64_t) -> void* { return nullptr; },
    .realloc = [](void*, uint64_t) -> void* { return nullptr; },
};

vorn_result start_provider() {
    // An empty `init` means that no provider was chosen, as `vorn_memory_set_provider` refuses a
    // table without one. The choice outlives a shutdown.
    if (!provider.init) provider = process_heap;
    return provider.init(nullptr);
}

vorn_result stop_provider() {
    provider.shutdown();
    return vorn::ok;
}

constexpr vorn::Step steps[] = {
    {.start = start_provider, .stop = stop_provider},
    vorn::steps::stacktrace,
    {.start = statistics::start, .stop = statistics::stop},
};
constinit vorn::CountedStart package{steps};

vorn_memory_block_header* header_of(const void* block) {
    return static_cast<vorn_memory_block_header*>(const_cast<void*>(block)) - 1;
}

// Makes the provider's bytes a live block. `moved_from` counts for the peak only.
void* admit(void* raw, uint64_t size, uint64_t moved_from = 0) {
    // Passes a failed allocation on uncounted, so callers can hand over the provider's answer
    // untested. Only the header is written: zeros from calloc and contents kept by realloc stay as
    // they are.
    if (!raw) return nullptr;
    auto* header = new (raw) vorn_memory_block_header{live_mark, size, statistics::count_allocation(size, moved_from)};
    return header + 1;
}

// False for a block that was freed before or never was ours: the provider must not see it.
bool retire(vorn_memory_block_header* header) {
    if (header->mark != live_mark) return false;
    // Only the mark changes; `vorn_memory_realloc` still reads the size afterwards.
    header->mark = freed_mark;
    statistics::count_free(header->size);
    return true;
}

}  // namespace

vorn_result vorn_memory_initialize() { return package.initialize(); }
vorn_result vorn_memory_shutdown() { return package.shutdown(); }

vorn_result vorn_memory_set_provider(const vorn_memory_provider* table) {
    // Live blocks must go back to the provider they came from.
    if (package.running()) return VORN_FAIL(invalid_call);
    if (!table) return VORN_FAIL(invalid_argument);
    // The entries are later called without a test, so the table must be complete.
    if (!table->init || !table->shutdown || !table->malloc || !table->calloc || !table->realloc || !table->free) {
        return VORN_FAIL(invalid_format);
    }
    provider = *table;
    return vorn::ok;
}

// A size of 0 gives a real block, just a header with no room behind it.
void* vorn_memory_alloc(uint64_t size) {
    return size <= largest_block ? admit(provider.malloc(size + header_size), size) : nullptr;
}

void* vorn_memory_calloc(uint64_t count, uint64_t size) {
    // Handled first, because the check below divides by `count`.
    if (count == 0) return admit(provider.calloc(1, header_size), 0);
    if (size > largest_block || size + header_size > UINT64_MAX / count) return nullptr;
    // Every element is enlarged by a header, though only the first bytes serve as one. The
    // recorded size is all that remains: 10 elements of 8 bytes request 320 and record 296, not
    // 80.
    return admit(provider.calloc(count, size + header_size), count * (size + header_size) - header_size);
}

void* vorn_memory_realloc(void* block, uint64_t size) {
    if (size > largest_block) return nullptr;
    if (!block) return admit(provider.realloc(nullptr, size + header_size), size);

    vorn_memory_block_header* header = header_of(block);
    // Retired before the provider may release the old memory, so that a stale block never reaches
    // it.
    if (!retire(header)) return nullptr;
    // Size and address are saved now, because the header may be gone after the call.
    const uint64_t old_size = header->size;
    const auto old_address = reinterpret_cast<uintptr_t>(header);

    if (void* raw = provider.realloc(header, size + header_size)) {
        // A block that moved passes its old size, as both copies existed for a moment; one that
        // grew in place passes 0.
        return admit(raw, size, reinterpret_cast<uintptr_t>(raw) == old_address ? 0 : old_size);
    }
    // The provider left the old block alone, so it becomes live again with its old size and is
    // counted once more.
    admit(header, old_size);
    return nullptr;
}

void* vorn_memory_dup(const void* source, uint64_t size) {
    // NULL with size 0 is allowed and gives an empty block.
    if (!source && size != 0) return nullptr;
    void* block = vorn_memory_alloc(size);
    if (block) vorn_memory_copy(block, source, size);
    return block;
}

vorn_result vorn_memory_free(void* block) {
    // NULL and blocks that `retire` refuses are skipped, and the answer is still ok.
    if (block && retire(header_of(block))) provider.free(header_of(block));
    return vorn::ok;
}

uint64_t vorn_memory_size(const void* block) { return block ? header_of(block)->size : 0; }

void vorn_memory_copy(void* destination, const void* source, uint64_t n) {
    // The ranges must not overlap, unless they are the same. With n of 0 the pointers may be NULL.
    if (n != 0 && destination != source) std::memcpy(destination, source, n);
}

void vorn_memory_move(void* destination, const void* source, uint64_t n) {
    if (destination && source && destination != source) std::memmove(destination, source, n);
}

void vorn_memory_set(void* destination, uint8_t byte, uint64_t n) {
    if (destination) std::memset(destination, byte, n);
}

int32_t vorn_memory_compare(const void* a, const void* b, uint64_t n) {
    if (a == b) return 0;
    // NULL sorts before any other pointer, even when `n` is 0.
    if (!a || !b) return a ? 1 : -1;
    const int order = std::memcmp(a, b, n);
    return (order > 0) - (order < 0);
}

// `vorn_memory_free` returns a result, so it does not fit where a function returning void is
// expected; this does.
void vorn_memory_free_callback(void* block) { vorn_memory_free(block); }
void vorn_memory_free_if_set(void* block) { vorn_memory_free(block); }
void* vorn_memory_alloc_callback(uint64_t size) { return vorn_memory_alloc(size); }
void* vorn_memory_calloc_callback(uint64_t count, uint64_t size) { return vorn_memory_calloc(count, size); }
void vorn_noop() {}

// Blocks taken straight from this table have no header, so they must go back through its own
// `free`, not through `vorn_memory_free`.
const vorn_memory_provider& vorn::memory_statistics::uncounted_heap() { return provider; }
