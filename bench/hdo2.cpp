// Second-generation trees: reading an album, finding its last track, and writing it again.
#include "datatree/hdo2/hdo2.h"

#include <string>

#include "album.h"
#include "comparison.h"
#include "runtime/core/guards.h"
#include "shapes.h"

namespace {

using bench::album;

vorn::Ref<vorn_hdo2_node> read(const std::string& document) {
    vorn::Ref<vorn_hdo2_node> root;
    bench::require(vorn_hdo2_from_xml(document.data(), document.size(), root.out()) == vorn::ok, "the album reads");
    return root;
}

void read_and_release(benchmark::State& state, int tracks) {
    const bench::Running running{vorn::steps::hdo2};
    const std::string document = album(tracks);
    for (auto _ : state) benchmark::DoNotOptimize(read(document).get());
}

bool compare_reading(const char* title, int tracks) {
    return bench::compare({
        .title = title,
        .library = [tracks](benchmark::State& state) { read_and_release(state, tracks); },
        .reference_title = "libxml2",
        .reference = [tracks](benchmark::State& state) { bench::read_album_with_libxml2(state, tracks); },
        .at_most = 1.0,
    });
}

const bool read_small = compare_reading("Second-generation tree: read and release an album of 120 tracks", 120);
const bool read_large = compare_reading("Second-generation tree: read and release an album of 1,200 tracks", 1200);

const bool heap = bench::compare({
    .title = "Second-generation tree: heap bytes of an album of 1,200 tracks",
    .library =
        [](benchmark::State& state) {
            const bench::Running running{vorn::steps::hdo2};
            const std::string document = album(1200);
            double bytes = 0;
            for (auto _ : state) {
                const double before = bench::heap_bytes();
                const auto root = read(document);
                bytes = bench::heap_bytes() - before;
            }
            bench::report_bytes(state, bytes);
        },
    .reference_title = "bytes of the document",
    .reference =
        [](benchmark::State& state) {
            const std::string document = album(1200);
            for (auto _ : state) benchmark::DoNotOptimize(document.data());
            bench::report_bytes(state, static_cast<double>(document.size()));
        },
    .at_most = 8,
    .measure = bench::Measure::bytes,
});

void last_track(benchmark::State& state, int tracks) {
    const bench::Running running{vorn::steps::hdo2};
    const auto root = read(album(tracks));
    for (auto _ : state) {
        vorn::Ref<vorn_hdo2_node> track;
        bench::require(vorn_hdo2_xpath_get_node(root.get(), "TRACK", nullptr, tracks - 1, track.out()) == vorn::ok,
                       "the last track is found");
    }
}

const bool last = bench::compare({
    .title = "Second-generation path: the last TRACK of 1,200",
    .library = [](benchmark::State& state) { last_track(state, 1200); },
    .reference_title = "the last of 12",
    .reference = [](benchmark::State& state) { last_track(state, 12); },
    .at_most = 2,
});

void write(benchmark::State& state, int tracks) {
    const bench::Running running{vorn::steps::hdo2};
    const auto root = read(album(tracks));
    for (auto _ : state) {
        char* text = nullptr;
        uint64_t length = 0;
        bench::require(vorn_hdo2_render_xml(root.get(), &text, &length, true, true) == vorn::ok, "the album writes");
        vorn_hdo2_free(text);
    }
}

const bool written = bench::compare({
    .title = "Second-generation tree: write 1,200 tracks",
    .library = [](benchmark::State& state) { write(state, 1200); },
    .reference_title = "12 tracks, times 100",
    .reference = [](benchmark::State& state) { write(state, 12); },
    .at_most = 150,
});

// A document of a hostile shape read and written: its cost grows with its size, not faster.
void read_and_write(benchmark::State& state, const std::string& document) {
    const bench::Running running{vorn::steps::hdo2};
    for (auto _ : state) {
        const vorn::Ref<vorn_hdo2_node> tree = read(document);
        char* text = nullptr;
        uint64_t length = 0;
        bench::require(vorn_hdo2_render_xml(tree.get(), &text, &length, false, false) == vorn::ok,
                       "the tree is written");
        vorn_hdo2_free(text);
    }
}

const bool attributes =
    bench::compare_tenfold("Second-generation tree: read and write one element of 100,000 attributes", read_and_write,
                           support::attributes_document);
const bool names =
    bench::compare_tenfold("Second-generation tree: read and write 100,000 distinct child names, each twice",
                           read_and_write, support::children_document);

}  // namespace
