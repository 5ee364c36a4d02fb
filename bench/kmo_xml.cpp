#include <libxml/parser.h>

#include <string>

#include "album.h"
#include "comparison.h"
#include "mervo/manager.h"

namespace {

// The album of the tree benchmarks, with a title of its own.
std::string titled_album(int tracks) {
    std::string document = bench::album(tracks);
    const std::string root = "<ALBUM>";
    document.insert(document.find(root) + root.size(),
                    "<TITLE_OFFICIAL><DISPLAY>The Long Way Home</DISPLAY></TITLE_OFFICIAL>");
    return document;
}

// Keeps the library started for a scope.
class Started {
public:
    Started() {
        mervo_manager_handle manager = nullptr;
        bench::require(mervo_manager_initialize(&manager) == 0, "the library starts");
    }
    ~Started() { mervo_manager_shutdown(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
};

const char* title_of(mervo_kmo_handle kmo) {
    mervo_kmo_handle title = nullptr;
    bench::require(mervo_manager_kmo_child_get(kmo, "mervo_ctx_title!off", 1, &title) == 0, "a title is there");
    const char* display = nullptr;
    bench::require(mervo_manager_kmo_value_get(title, "mervo_val_display", 1, &display) == 0, "the title reads");
    mervo_manager_kmo_release(title);
    return display;
}

// Creates the album from its text, reads its title and every track's number and title, and releases it.
void read_album(benchmark::State& state, int tracks) {
    const Started started;
    const std::string document = titled_album(tracks);
    for (auto _ : state) {
        mervo_kmo_handle album = nullptr;
        bench::require(mervo_manager_kmo_create_from_xml(document.c_str(), &album) == 0, "the album is made");
        benchmark::DoNotOptimize(title_of(album));
        int read = 0;
        for (uint32_t ordinal = 1;; ++ordinal) {
            mervo_kmo_handle track = nullptr;
            if (mervo_manager_kmo_child_get(album, "mervo_ctx_track!", ordinal, &track) != 0) break;
            const char* number = nullptr;
            bench::require(mervo_manager_kmo_value_get(track, "mervo_val_tracknumber", 1, &number) == 0,
                           "the track number reads");
            benchmark::DoNotOptimize(number);
            benchmark::DoNotOptimize(title_of(track));
            mervo_manager_kmo_release(track);
            ++read;
        }
        bench::require(read == tracks, "every track is read");
        mervo_manager_kmo_release(album);
    }
}

const bool small_album = bench::compare({
    .title = "Make an album of 12 tracks from XML, read its title and each track's number and title, release it",
    .library = [](benchmark::State& state) { read_album(state, 12); },
    .reference_title = "libxml2: xmlReadMemory and xmlFreeDoc of the same text",
    .reference =
        [](benchmark::State& state) {
            const std::string document = titled_album(12);
            for (auto _ : state) {
                xmlDocPtr tree = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, 0);
                bench::require(tree != nullptr, "libxml2 reads the album");
                xmlFreeDoc(tree);
            }
        },
    .at_most = 2.5,
});

const bool large_album = bench::compare({
    .title = "The same for an album of 1,200 tracks",
    .library = [](benchmark::State& state) { read_album(state, 1200); },
    .reference_title = "the same for 12 tracks",
    .reference = [](benchmark::State& state) { read_album(state, 12); },
    .at_most = 150,
});

}  // namespace
