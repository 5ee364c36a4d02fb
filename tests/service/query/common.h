// What the tests of the query protocol share.
#pragma once

#include <string>

#include "datatree/hdo/hdo.h"
#include "runtime/io/stream.h"
#include "service/query/query.h"
#include "support/fixture.h"

namespace query {

struct Fixture : support::Fixture {
    Fixture() : support::Fixture({vorn::steps::yelt}) {}
};

// The rest of a stream, which is released.
inline std::string drain(vorn_stream_record* stream) {
    std::string text;
    char buffer[512];
    uint64_t read = 0;
    while (vorn_stream_read(stream, buffer, sizeof buffer, &read) == 0 && read != 0) text.append(buffer, read);
    vorn_stream_release(stream);
    return text;
}

inline std::string rendered(vorn_hdo_node* node, const char* root = "REQUEST") {
    char* text = nullptr;
    EXPECT_OK(vorn_hdo_render_xml(node, root, 0, 0, &text));
    std::string copy = text ? text : "";
    vorn_hdo_free(text);
    return copy;
}

}  // namespace query
