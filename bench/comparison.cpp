// Runs the comparisons and prints them as one Markdown table.
#include "comparison.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace bench {
namespace {

std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> all;
    return all;
}

std::string reference_name(const Comparison& comparison) { return comparison.title + " (reference)"; }

constexpr const char* bytes_counter = "bytes";

std::string cost_text(Measure measure, double cost) {
    static constexpr const char* units[][3] = {{"ns", "us", "ms"}, {"/s", "k/s", "M/s"}, {"B", "kB", "MB"}};
    const double figure = measure == Measure::throughput ? 1e9 / cost : cost;
    const int magnitude = figure < 1e3 ? 0 : figure < 1e6 ? 1 : 2;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", figure / std::pow(1e3, magnitude),
                  units[static_cast<int>(measure)][magnitude]);
    return text;
}

// Keeps the cheapest repetition of each benchmark: whatever else the machine does only ever adds to the cost.
class Table : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const auto bytes = run.counters.find(bytes_counter);
            const double cost = bytes != run.counters.end() ? bytes->second.value : run.GetAdjustedRealTime();
            double& best = cheapest_.try_emplace(run.run_name.function_name, cost).first->second;
            best = std::min(best, cost);
        }
    }

    void Finalize() override {
        std::puts("| benchmark | measured | reference | measured | ratio | target | |\n|---|--:|---|--:|--:|--:|---|");
        for (const Comparison& row : comparisons()) {
            if (!cheapest_.contains(row.title) || !cheapest_.contains(reference_name(row))) continue;
            const double library = cheapest_[row.title], reference = cheapest_[reference_name(row)];
            const double ratio = row.measure == Measure::throughput ? reference / library : library / reference;
            const bool lower_bound = row.at_least > 0;
            const bool met = lower_bound ? ratio >= row.at_least : ratio <= row.at_most;
            std::printf("| %s | %s | %s | %s | %.3g | %s %.3g | %s |\n", row.title.c_str(),
                        cost_text(row.measure, library).c_str(), row.reference_title.c_str(),
                        cost_text(row.measure, reference).c_str(), ratio,
                        lower_bound ? ">=" : "<=", lower_bound ? row.at_least : row.at_most, met ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> cheapest_;
};

}  // namespace

bool compare(Comparison comparison) {
    benchmark::RegisterBenchmark(comparison.title.c_str(), comparison.library)
        ->Threads(comparison.threads)
        ->UseRealTime();
    benchmark::RegisterBenchmark(reference_name(comparison).c_str(), comparison.reference)->UseRealTime();
    comparisons().push_back(std::move(comparison));
    return true;
}

double heap_bytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

void report_bytes(benchmark::State& state, double bytes) { state.counters[bytes_counter] = bytes; }

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "A benchmark requires that %s.\n", what);
    std::abort();
}

}  // namespace bench

int main(int argc, char** argv) {
    // Memory that malloc hands back between rounds returns as page faults, which would decide the ratios alone.
    constexpr int largest_mmap_threshold = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, largest_mmap_threshold);

    // Until a process has had a second thread, the C library skips the atomic instructions of its locks.
    std::thread([] {}).join();

    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_min_time=0.1",
                              "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments{argv[0]};
    for (std::string& option : defaults) arguments.push_back(option.data());
    arguments.insert(arguments.end(), argv + 1, argv + argc);

    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    bench::Table table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
}
