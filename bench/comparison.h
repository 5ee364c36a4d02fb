// A benchmark here is a ratio: what some work costs the library over what a reference costs in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/core/package.h"

namespace bench {

using Body = std::function<void(benchmark::State&)>;

enum class Measure {
    time,        // of one iteration
    throughput,  // iterations a second, over all threads
    bytes,       // what the body gives to report_bytes
};

struct Comparison {
    std::string title;
    Body library;
    std::string reference_title;
    Body reference;
    double at_most = 0;  // the target for the ratio: one of the two
    double at_least = 0;
    Measure measure = Measure::time;
    int threads = 1;  // that run the library's body together; the reference runs on one
};

// Adds a row to the table: `const bool added = bench::compare({...});`
bool compare(Comparison comparison);

// Ends the run when the work under measurement has gone wrong: its time would mean nothing.
void require(bool condition, const char* what);

// What the process holds of its heap, the allocator's own overhead included.
double heap_bytes();

void report_bytes(benchmark::State& state, double bytes);

// Keeps packages running for a scope.
class Running {
public:
    Running(std::initializer_list<vorn::Step> packages) : packages_(packages) {
        require(vorn::start_steps(packages_) == vorn::ok, "the packages start");
    }
    ~Running() { vorn::stop_steps(packages_); }

    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    std::vector<vorn::Step> packages_;
};

}  // namespace bench
