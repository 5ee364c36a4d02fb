// Cuts a packed message into its fields, without knowing their types.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/codec/protobuf/descriptor.h"
#include "runtime/core/result.h"

namespace vorn::pb {

struct WireField {
    uint32_t id = 0;
    WireType wire_type{};
    // All that follows the key.
    std::span<const uint8_t> bytes;
    // Of a varint or a fixed value.
    uint32_t number = 0;
    // Of a delimited value: the bytes behind its length.
    std::span<const uint8_t> payload;
};

// Takes the first field off data that is not empty.
vorn_result take_field(std::span<const uint8_t>& data, WireField& field);

}  // namespace vorn::pb
