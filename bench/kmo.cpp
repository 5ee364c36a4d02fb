#include "kmo/core/kmo.h"

#include <cstdint>

#include "comparison.h"
#include "manager/handles/types.h"
#include "mervo/manager.h"

namespace {

// Keeps the library started for a scope; the count is shared, so several threads may each hold one.
struct Started {
    Started() { bench::require(manager_init_inc() == 0, "the library starts"); }
    ~Started() { manager_init_dec(); }
};

// A provider that has one title for every key.
constexpr sdkmgr_kmo_provider titles{
    .context_name_get =
        [](void*, const char** name) {
            *name = "mervo_ctx_album";
            return mervo_result{0};
        },
    .value_get =
        [](void*, const char*, uint32_t, const char** value) {
            *value = "A Title";
            return mervo_result{0};
        },
};

// Each thread reads an object of its own through the export.
void read_plain_values(benchmark::State& state) {
    const Started started;
    int object = 0;
    mervo_kmo_handle kmo = nullptr;
    bench::require(_sdkmgr_kmo_create(sdkmgr_no_owner(), &object, &titles, nullptr, nullptr, 0, &kmo) == 0,
                   "a data object is made");
    const char* title = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mervo_manager_kmo_value_get(kmo, "mervo_val_title", 1, &title));
    }
    _sdkmgr_kmo_release(kmo);
}

const bool threads = bench::compare({
    .title = "Read a plain value of data objects on 4 threads",
    .library = read_plain_values,
    .reference_title = "on one thread",
    .reference = read_plain_values,
    .at_least = 2.5,
    .measure = bench::Measure::throughput,
    .threads = 4,
});

}  // namespace
