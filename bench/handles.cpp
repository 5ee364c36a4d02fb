#include <cstdint>
#include <vector>

#include "comparison.h"
#include "manager/handles/client.h"
#include "manager/handles/table.h"
#include "manager/registry/registry.h"
#include "mervo/interfaces.h"

namespace {

constexpr uint32_t kind = 0x7AAAAAA7;
constexpr size_t validated = 100;

// Keeps the library started for a scope; the count is shared, so several threads may each hold one.
struct Started {
    Started() { bench::require(manager_init_inc() == 0, "the library starts"); }
    ~Started() { manager_init_dec(); }
};

// Handles are the addresses of these.
struct Objects {
    explicit Objects(size_t count) : words(count, kind) {
        for (uint64_t& word : words) {
            bench::require(_sdkmgr_handle_add(sdkmgr_no_owner(), &word, sdkmgr_handle_type{kind}, nullptr) == 0,
                           "a handle is entered");
        }
    }
    ~Objects() {
        for (uint64_t& word : words) _sdkmgr_handle_release(&word);
    }

    std::vector<uint64_t> words;
};

void validate_among(benchmark::State& state, size_t others) {
    const Started started;
    const Objects crowd(others);
    const Objects mine(validated);
    for (auto _ : state) {
        for (const uint64_t& word : mine.words) {
            benchmark::DoNotOptimize(_sdkmgr_handle_validate(&word, sdkmgr_handle_type{kind}));
        }
    }
}

const bool among_many = bench::compare({
    .title = "Validate 100 handles among 1,000,000",
    .library = [](benchmark::State& state) { validate_among(state, 1000000); },
    .reference_title = "among no others",
    .reference = [](benchmark::State& state) { validate_among(state, 0); },
    .at_most = 3,
});

// Each thread works on handles of its own.
void validate_and_count(benchmark::State& state) {
    const Started started;
    const Objects mine(validated);
    size_t next = 0;
    for (auto _ : state) {
        const uint64_t* word = &mine.words[next++ % validated];
        benchmark::DoNotOptimize(_sdkmgr_handle_validate(word, sdkmgr_handle_type{kind}));
        _sdkmgr_handle_addref(word);
        _sdkmgr_handle_release(word);
    }
}

const bool threads = bench::compare({
    .title = "Validate, add and drop references on 4 threads",
    .library = validate_and_count,
    .reference_title = "on one thread",
    .reference = validate_and_count,
    .at_least = 2.5,
    .measure = bench::Measure::throughput,
    .threads = 4,
});

void release_client_owning(benchmark::State& state, size_t count) {
    const Started started;
    std::vector<uint64_t> words(count, kind);
    for (auto _ : state) {
        state.PauseTiming();
        sdkmgr_client* client = nullptr;
        bench::require(_sdkmgr_interfaces_client_register(60, "Bench", nullptr, &client) == 0, "a client is made");
        for (uint64_t& word : words) {
            bench::require(_sdkmgr_handle_add(client, &word, sdkmgr_handle_type{kind}, nullptr) == 0,
                           "an owned handle is entered");
        }
        state.ResumeTiming();
        _sdkmgr_interfaces_client_release(client);
    }
}

const bool client = bench::compare({
    .title = "Release a client that owns 100,000 handles",
    .library = [](benchmark::State& state) { release_client_owning(state, 100000); },
    .reference_title = "one that owns 10,000",
    .reference = [](benchmark::State& state) { release_client_owning(state, 10000); },
    .at_most = 20,
});

}  // namespace
