// Documents of shapes that outside XML may take, whose cost must grow with their size and not faster.
#pragma once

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

}  // namespace support
