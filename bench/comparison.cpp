// Runs the comparisons and prints them as one Markdown table.
#include "comparison.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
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

std::string duration_text(double ns) {
    const auto [scale, unit] = ns < 1e3 ? std::pair(1.0, "ns") : ns < 1e6 ? std::pair(1e3, "us") : std::pair(1e6, "ms");
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", ns / scale, unit);
    return text;
}

// Keeps the fastest repetition of each benchmark: whatever else the machine does only ever adds time.
class Table : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const double ns = run.GetAdjustedRealTime();
            double& best = fastest_.try_emplace(run.run_name.function_name, ns).first->second;
            best = std::min(best, ns);
        }
    }

    void Finalize() override {
        std::puts("| benchmark | time | reference | time | ratio | target | |\n|---|--:|---|--:|--:|--:|---|");
        for (const Comparison& row : comparisons()) {
            if (!fastest_.contains(row.title) || !fastest_.contains(reference_name(row))) continue;
            const double library = fastest_[row.title], reference = fastest_[reference_name(row)];
            std::printf("| %s | %s | %s | %s | %.3g | %.3g | %s |\n", row.title.c_str(), duration_text(library).c_str(),
                        row.reference_title.c_str(), duration_text(reference).c_str(), library / reference, row.at_most,
                        library / reference <= row.at_most ? "met" : "MISSED");
        }
    }

private:
    std::map<std::string, double> fastest_;
};

}  // namespace

bool compare(Comparison comparison) {
    benchmark::RegisterBenchmark(comparison.title.c_str(), comparison.library)->UseRealTime();
    benchmark::RegisterBenchmark(reference_name(comparison).c_str(), comparison.reference)->UseRealTime();
    comparisons().push_back(std::move(comparison));
    return true;
}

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
