// What a test holds of the correlates, given back at the end of its scope.
#pragma once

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

}  // namespace correlates_test
