// Whether a cost grows with the size of its input and not faster: documents of shapes that outside XML may take, and
// a measure of one run at ten times the size against the same at the size.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace support {

// One element with `count` attributes of distinct names.
inline std::string attributes_document(int count) {
    std::string document = "<R><E";
    for (int i = 0; i < count; ++i) document.append(" a").append(std::to_string(i)).append("=\"v\"");
    return document.append("/></R>");
}

// `count` elements of distinct names under the root, each holding `inside`, and each of the names again behind all
// of them.
inline std::string distinct_names_document(int count, std::string_view inside) {
    std::string document = "<R>";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            const std::string name = std::string("N").append(std::to_string(i));
            document.append("<").append(name).append(">").append(inside).append("</").append(name).append(">");
        }
    }
    return document.append("</R>");
}

// Children of distinct names, each with a text of its own.
inline std::string children_document(int count) { return distinct_names_document(count, "<V>v</V>"); }
// Texts of distinct names, which the first generation keeps as values of the root.
inline std::string values_document(int count) { return distinct_names_document(count, "v"); }

// How many times as long `run` takes on the shape at ten times `size` as at `size`, the quickest of a few runs of
// each: whatever else the machine does only adds to a run. A cost that grows with the size gives about 10, one that
// grows with its square about 100.
inline double tenfold_ratio(const std::function<void(const std::string&)>& run, std::string (*shape)(int), int size) {
    const auto quickest = [&](const std::string& document) {
        double best = 1e300;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            run(document);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const double small = quickest(shape(size));
    return quickest(shape(size * 10)) / small;
}

// Linear costs stay well below this; quadratic ones lie far above it.
inline constexpr double linear_at_most = 30;

}  // namespace support
