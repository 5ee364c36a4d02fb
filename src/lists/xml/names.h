// Element names of the list XML, which compare without regard to the case of ASCII letters.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace vorn::lists::xml {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool named(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) { return upper(a) == upper(b); });
}

constexpr bool any_of(std::string_view name, std::initializer_list<std::string_view> wanted) {
    return std::any_of(wanted.begin(), wanted.end(), [&](std::string_view each) { return named(name, each); });
}

}  // namespace vorn::lists::xml
