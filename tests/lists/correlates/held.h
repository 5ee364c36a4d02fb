// What a test holds of the correlates, given back at the end of its scope.
#pragma once

#include <string>

#include "lists/correlates/correlates.h"
#include "support/fixture.h"

namespace correlates_test {

struct Handle {
    ~Handle() { EXPECT_OK(vorn_lists_correlates_handle_release(handle)); }
    vorn_correlates_handle** out() { return &handle; }
    vorn_correlates_handle* handle = nullptr;
};

struct Set {
    ~Set() { EXPECT_OK(vorn_lists_correlates_set_release(set)); }
    vorn_lists_correlate_set* set = nullptr;
};

// The per-item text of an item, or empty when it cannot be rendered.
inline std::string item_text(vorn_correlates_handle* handle, uint32_t item) {
    char* text = nullptr;
    EXPECT_OK(vorn_lists_correlates_render_item(handle, item, &text));
    return text ? support::take_text(text) : std::string();
}

}  // namespace correlates_test
