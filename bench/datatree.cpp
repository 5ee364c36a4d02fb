#include <string>

#include "album.h"
#include "comparison.h"
#include "datatree/hdo/hdo.h"
#include "runtime/core/guards.h"
#include "shapes.h"

namespace {

using bench::album;

using Tree = vorn::Ref<vorn_hdo_node>;

Tree read(const std::string& document) {
    Tree root;
    bench::require(vorn_hdo_from_xml(document.c_str(), root.out(), nullptr) == vorn::ok, "the album reads");
    return root;
}

void read_and_release(benchmark::State& state) {
    const bench::Running running{vorn::steps::hdo};
    const std::string document = bench::album(1200);
    for (auto _ : state) benchmark::DoNotOptimize(read(document).get());
}

const bool reading = bench::compare({
    .title = "Read an album of 1,200 tracks into a tree and release it",
    .library = read_and_release,
    .reference_title = "libxml2: xmlReadMemory and xmlFreeDoc",
    .reference = [](benchmark::State& state) { bench::read_album_with_libxml2(state, 1200); },
    .at_most = 1.0,
});

// What a tree holds of the heap, against the bytes of its document.
const bool heap = bench::compare({
    .title = "Heap bytes of a tree of 1,200 tracks",
    .library =
        [](benchmark::State& state) {
            const bench::Running running{vorn::steps::hdo};
            const std::string document = bench::album(1200);
            for (auto _ : state) {
                const double before = bench::heap_bytes();
                Tree tree = read(document);
                bench::report_bytes(state, bench::heap_bytes() - before);
            }
        },
    .reference_title = "bytes of its document",
    .reference =
        [](benchmark::State& state) {
            const std::string document = bench::album(1200);
            for (auto _ : state) bench::report_bytes(state, static_cast<double>(document.size()));
        },
    .at_most = 8,
    .measure = bench::Measure::bytes,
});

// The last track by ordinal, at two sizes.
void last_track(benchmark::State& state, int tracks) {
    const bench::Running running{vorn::steps::hdo};
    const Tree tree = read(bench::album(tracks));
    for (auto _ : state) {
        Tree track;
        bench::require(vorn_hdo_vxpath_get_node(tree.get(), "TRACK", nullptr, static_cast<uint32_t>(tracks - 1),
                                                track.out()) == vorn::ok,
                       "the last track is found");
    }
}

const bool last = bench::compare({
    .title = "Path TRACK at the last ordinal, 1,200 tracks",
    .library = [](benchmark::State& state) { last_track(state, 1200); },
    .reference_title = "the same at 12 tracks",
    .reference = [](benchmark::State& state) { last_track(state, 12); },
    .at_most = 2,
});

void copy_and_write(benchmark::State& state, int tracks) {
    const bench::Running running{vorn::steps::hdo};
    const Tree tree = read(bench::album(tracks));
    for (auto _ : state) {
        Tree copy;
        bench::require(vorn_hdo_copy(tree.get(), copy.out(), 1) == vorn::ok, "the tree copies");
        char* text = nullptr;
        bench::require(vorn_hdo_render_xml(copy.get(), "ALBUM", 1, 0, &text) == vorn::ok, "the copy is written");
        vorn_hdo_free(text);
    }
}

const bool copying = bench::compare({
    .title = "Copy and write 1,200 tracks",
    .library = [](benchmark::State& state) { copy_and_write(state, 1200); },
    .reference_title = "the same for 12 tracks",
    .reference = [](benchmark::State& state) { copy_and_write(state, 12); },
    .at_most = 150,
});

// A document of a hostile shape read, copied and written: its cost grows with its size, not faster.
void read_copy_and_write(benchmark::State& state, const std::string& document) {
    const bench::Running running{vorn::steps::hdo};
    for (auto _ : state) {
        const Tree tree = read(document);
        Tree copy;
        bench::require(vorn_hdo_copy(tree.get(), copy.out(), 1) == vorn::ok, "the tree copies");
        char* text = nullptr;
        bench::require(vorn_hdo_render_xml(copy.get(), "R", 0, 0, &text) == vorn::ok, "the copy is written");
        vorn_hdo_free(text);
    }
}

const bool attributes = bench::compare_tenfold("Read, copy and write one element of 100,000 attributes",
                                               read_copy_and_write, support::attributes_document);
const bool names = bench::compare_tenfold("Read, copy and write 100,000 distinct child names, each twice",
                                          read_copy_and_write, support::children_document);

// The album holds `size` X and `size` Y, each with a T, whose texts meet only at the last X and the first Y: each
// level of the nested predicates compares every X with every Y before it holds.
void nested_predicates(benchmark::State& state, int size) {
    const bench::Running running{vorn::steps::hdo};
    std::string document = "<ALBUM>";
    for (int i = 0; i < size; ++i) {
        document += "<X><T>" + std::to_string(i) + "</T></X><Y><T>" + std::to_string(i + size - 1) + "</T></Y>";
    }
    const Tree tree = read(document + "</ALBUM>");
    for (auto _ : state) {
        uint32_t count = 0;
        bench::require(vorn_hdo_vxpath_count(tree.get(), "X[/X[/X/T=/Y/T]/T=/Y/T]", nullptr, &count) == vorn::ok &&
                           count == static_cast<uint32_t>(size),
                       "every X holds");
    }
}

const bool nested = bench::compare({
    .title = "Path X[/X[/X/T=/Y/T]/T=/Y/T] over 120 X and 120 Y",
    .library = [](benchmark::State& state) { nested_predicates(state, 120); },
    .reference_title = "the same over 12 of each",
    .reference = [](benchmark::State& state) { nested_predicates(state, 12); },
    .at_most = 100,
});

}  // namespace
