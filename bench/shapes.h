// Hostile shapes of documents that outside XML may take, for rows that compare one size with ten times it.
#pragma once

#include <string>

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

}  // namespace bench
