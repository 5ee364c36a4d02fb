// The library's heap. The functions that sibling libraries share are in mervo/runtime.h; these are the rest.
#pragma once

#include <cstdint>

#include "mervo/runtime.h"
#include "runtime/core/package.h"

namespace vorn::steps {
inline constexpr Step memory{vorn_memory_initialize, vorn_memory_shutdown};
}

// Copies an application's allocator. Allowed only while the package is not running; every slot must be filled.
vorn_result vorn_memory_set_provider(const vorn_memory_provider* provider);

// The counters restart at every first start. `reset` lowers a peak to the present value after reading it.
uint64_t vorn_memory_stats_total_allocs();
uint64_t vorn_memory_stats_current_bytes();
uint64_t vorn_memory_stats_peak_count(bool reset);
uint64_t vorn_memory_stats_peak_bytes(bool reset);

// Called when the allocated bytes reach the threshold, again whenever they have grown by 1024 since the last call, and
// once when they fall back to the threshold. It may use the library: it is never called from inside itself.
using vorn_memory_warn_callback = void (*)(void* context, uint64_t bytes, uint64_t threshold);
void vorn_memory_set_warn(vorn_memory_warn_callback callback, void* context, uint64_t threshold);

// The heap in the shapes that callback tables want.
void vorn_memory_free_callback(void* block);
void vorn_memory_free_if_set(void* block);
void* vorn_memory_alloc_callback(uint64_t size);
void* vorn_memory_calloc_callback(uint64_t count, uint64_t size);
void vorn_noop();

namespace vorn {

// Keeps the warning callback off the calling thread for a scope; a warning that falls due is given by a later
// allocation or free. For code that allocates under a lock which the callback would need in order to log.
class [[nodiscard]] PostponeMemoryWarning {
public:
    PostponeMemoryWarning();
    ~PostponeMemoryWarning();

    PostponeMemoryWarning(const PostponeMemoryWarning&) = delete;
    PostponeMemoryWarning& operator=(const PostponeMemoryWarning&) = delete;

private:
    void* outer_;
};

}  // namespace vorn
