#include <cstdlib>
#include <mutex>

#include "comparison.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"

namespace {

constexpr size_t block_size = 64;

void library_heap(benchmark::State& state) {
    const bench::Running running{vorn::steps::memory};
    for (auto _ : state) {
        void* block = vorn_memory_alloc(block_size);
        benchmark::DoNotOptimize(block);
        vorn_memory_free(block);
    }
}

void process_heap(benchmark::State& state) {
    for (auto _ : state) {
        void* block = std::malloc(block_size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

const bool heap = bench::compare({
    .title = "Allocate and free",
    .library = library_heap,
    .reference_title = "malloc and free",
    .reference = process_heap,
    .at_most = 4,
});

template <class Mutex, class Guard>
void enter_and_leave(benchmark::State& state) {
    Mutex mutex;
    for (auto _ : state) {
        const Guard held(mutex);
        benchmark::ClobberMemory();
    }
}

const bool mutex = bench::compare({
    .title = "Enter and leave the recursive mutex",
    .library = enter_and_leave<vorn_critsec, vorn::Lock>,
    .reference_title = "std::recursive_mutex",
    .reference = enter_and_leave<std::recursive_mutex, std::lock_guard<std::recursive_mutex>>,
    .at_most = 2,
});

}  // namespace
