// What the tests of the containers share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/small_packages.h"
#include "support/fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

struct ContainersFixture : support::Fixture {
    ContainersFixture() : Fixture({vorn::steps::datatypes}) { released.clear(); }

    // The items are texts here, and a delete callback notes each that it gets.
    static inline std::vector<std::string> released;
    static void note(void* text) { released.emplace_back(text ? static_cast<const char*>(text) : "<NULL>"); }
    static std::vector<std::string> take_released() { return std::exchange(released, {}); }

    static void* item(const char* text) { return const_cast<char*>(text); }
};
