// Cuts a packed message into its fields, without knowing their types.
#pragma once

#include <cstdint>

#include "runtime/codec/protobuf/descriptor.h"
#include "runtime/core/bytes.h"
#include "runtime/core/result.h"

namespace vorn::pb {

struct WireField {
    uint32_t id = 0;
    WireType wire_type{};
    // All that follows the key.
    Bytes bytes;
    // Of a varint or a fixed value.
    uint32_t number = 0;
    // Of a delimited value: the bytes behind its length.
    Bytes payload;
};

// Takes the first field off data that is not empty.
vorn_result take_field(Bytes& data, WireField& field);

}  // namespace vorn::pb
