#include <string>

#include "album.h"
#include "comparison.h"
#include "mervo/manager.h"

namespace {

// Renders the album, made once from its text, over and over.
void render_album(benchmark::State& state, int tracks, uint32_t flags) {
    mervo_manager_handle manager = nullptr;
    bench::require(mervo_manager_initialize(&manager) == 0, "the library starts");
    mervo_kmo_handle album = nullptr;
    bench::require(mervo_manager_kmo_create_from_xml(bench::album(tracks).c_str(), &album) == 0, "the album is made");
    for (auto _ : state) {
        const char* text = nullptr;
        bench::require(mervo_manager_kmo_render(album, flags, &text) == 0, "the album renders");
        benchmark::DoNotOptimize(text);
        mervo_manager_string_free(text);
    }
    mervo_manager_kmo_release(album);
    mervo_manager_shutdown();
}

const bool large_xml = bench::compare({
    .title = "Render an album of 1,200 tracks to XML",
    .library = [](benchmark::State& state) { render_album(state, 1200, 1); },
    .reference_title = "the same for 12 tracks",
    .reference = [](benchmark::State& state) { render_album(state, 12, 1); },
    .at_most = 150,
});

const bool large_json = bench::compare({
    .title = "Render an album of 1,200 tracks to JSON",
    .library = [](benchmark::State& state) { render_album(state, 1200, 0x10001); },
    .reference_title = "the same for 12 tracks",
    .reference = [](benchmark::State& state) { render_album(state, 12, 0x10001); },
    .at_most = 150,
});

}  // namespace
