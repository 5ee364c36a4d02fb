// The album that the data-tree benchmarks read: for each track a TRACK with TUI (with an attribute), TRACK_NUM,
// DURATION and TITLE_OFFICIAL/DISPLAY.
#pragma once

#include <libxml/parser.h>

#include <string>

#include "comparison.h"

namespace bench {

inline std::string album(int tracks) {
    std::string document = R"(<?xml version="1.0" encoding="UTF-8" ?><ALBUM>)";
    for (int track = 1; track <= tracks; ++track) {
        document +=
            R"(<TRACK><TUI TAG="5D41402ABC4B2A76B9719D911017C592">)" + std::to_string(100'000'000 + track * 7919) +
            "</TUI><TRACK_NUM>" + std::to_string(track) + "</TRACK_NUM><DURATION>" +
            std::to_string(120'000 + track * 37) + "</DURATION><TITLE_OFFICIAL><DISPLAY>" +
            (track % 8 ? "A Song of the Long Way Home" : "Salt &amp; Pepper") + "</DISPLAY></TITLE_OFFICIAL></TRACK>";
    }
    return document + "</ALBUM>";
}

// The reference for reading an album: libxml2 reads it into its tree and frees that.
inline void read_album_with_libxml2(benchmark::State& state, int tracks) {
    const std::string document = album(tracks);
    for (auto _ : state) {
        xmlDocPtr tree = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, 0);
        require(tree != nullptr, "libxml2 reads the album");
        xmlFreeDoc(tree);
    }
}

}  // namespace bench
