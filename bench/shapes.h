// Hostile shapes of documents that outside XML may take, for rows that compare one size with ten times it.
#pragma once

#include <string>

#include "comparison.h"

namespace bench {

// One element with `count` attributes of distinct names.
inline std::string attributes_document(int count) {
    std::string document = "<R><E";
    for (int i = 0; i < count; ++i) document.append(" a").append(std::to_string(i)).append("=\"v\"");
    return document.append("/></R>");
}

// `count` children of distinct names, each of which comes again behind all of them.
inline std::string names_document(int count) {
    std::string document = "<R>";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            const std::string name = std::string("N").append(std::to_string(i));
            document.append("<").append(name).append("><V>v</V></").append(name).append(">");
        }
    }
    return document.append("</R>");
}

// A row that runs `body` over the shape at 100,000 against the same at 10,000, at most 15 times as long.
inline bool compare_tenfold(const char* title, void (*body)(benchmark::State&, const std::string&),
                            std::string (*shape)(int)) {
    return compare({
        .title = title,
        .library = [body, shape](benchmark::State& state) { body(state, shape(100000)); },
        .reference_title = "10,000",
        .reference = [body, shape](benchmark::State& state) { body(state, shape(10000)); },
        .at_most = 15,
    });
}

}  // namespace bench
