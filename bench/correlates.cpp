#include <string>

#include "comparison.h"
#include "lists/correlates/correlation_list.h"
#include "lists/package.h"

namespace {

// Correlations of `count` items with four others each: every pair is filed both ways.
std::string correlations(uint32_t count) {
    std::string text = R"(<LIST NAME="GENRECORRELATES-DEFAULT-MICRO" ID="1" REV="1">)";
    for (uint32_t item = 1; item <= count; ++item) {
        text += "<ITEM ID=\"" + std::to_string(item) + "\">";
        for (uint32_t step = 1; step <= 4; ++step) {
            const uint32_t other = 1 + (item * 7919 + step * 104729) % count;
            text += "<CORRELATE><ID>" + std::to_string(other) + "</ID><WEIGHT>" + std::to_string(step * 10) +
                    "</WEIGHT></CORRELATE>";
        }
        text += "</ITEM>";
    }
    return text + "</LIST>";
}

void read_correlations(benchmark::State& state, uint32_t count) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = correlations(count);
    for (auto _ : state) {
        vorn::Ref<vorn_correlation_list> list;
        bench::require(vorn_correlation_list_parse(text.data(), text.size(), nullptr, list) == 0,
                       "the correlates XML is read");
        bench::require(list->items.size() == count, "it holds every item");
    }
}

const bool reading = bench::compare({
    .title = "Read correlations of 100,000 items from correlates XML",
    .library = [](benchmark::State& state) { read_correlations(state, 100'000); },
    .reference_title = "10,000",
    .reference = [](benchmark::State& state) { read_correlations(state, 10'000); },
    .at_most = 15,
});

}  // namespace
