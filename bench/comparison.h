// A benchmark here is a ratio: the library's time for some work over a reference's time in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/core/package.h"

namespace bench {

using Body = std::function<void(benchmark::State&)>;

struct Comparison {
    std::string title;
    Body library;
    std::string reference_title;
    Body reference;
    double at_most;
};

// Adds a row to the table: `const bool added = bench::compare({...});`
bool compare(Comparison comparison);

// Ends the run when the work under measurement has gone wrong: its time would mean nothing.
void require(bool condition, const char* what);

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
