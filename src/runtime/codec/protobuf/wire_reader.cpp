#include "runtime/codec/protobuf/wire_reader.h"

#include <algorithm>

#include "runtime/codec/protobuf/layout.h"

VORN_SOURCE(protobuf, "vorn_pb");

namespace vorn::pb {
namespace {

constexpr size_t longest_key = 5;
constexpr size_t longest_length = 5;
constexpr size_t longest_varint = 10;

Bytes take(Bytes& data, size_t count) {
    const auto taken = data.first(count);
    data = data.subspan(count);
    return taken;
}

// False when it does not end within `longest` bytes and the data.
bool take_varint(Bytes& data, size_t longest, uint64_t& value) {
    value = 0;
    for (size_t i = 0; i < std::min(longest, data.size()); ++i) {
        value |= (uint64_t{data[i]} & varint_payload) << (i * varint_bits);
        if (data[i] & varint_goes_on) continue;
        take(data, i + 1);
        return true;
    }
    return false;
}

vorn_result take_value(Bytes& data, WireField& field) {
    uint64_t value = 0;
    switch (field.wire_type) {
        case WireType::varint:
            if (!take_varint(data, longest_varint, value)) return VORN_FAIL(unterminated_varint);
            field.number = static_cast<uint32_t>(value);
            return ok;

        case WireType::delimited:
            if (!take_varint(data, longest_length, value)) return VORN_FAIL(parsing_error);
            if (value > data.size()) return VORN_FAIL(data_too_short);
            field.payload = take(data, value);
            return ok;

        case WireType::fixed32:
            if (data.size() < sizeof(uint32_t)) return VORN_FAIL(data_too_short);
            field.number = load<uint32_t>(take(data, sizeof(uint32_t)).data(), fixed_order);
            return ok;
    }
    return VORN_FAIL(invalid_wire_type);
}

}  // namespace

vorn_result take_field(Bytes& data, WireField& field) {
    uint64_t key = 0;
    // A broken key has no message of its own, and borrows the one for a broken header.
    if (!take_varint(data, longest_key, key)) return VORN_FAIL(db_invalid_header);
    // Five bytes hold 35 bits, so every key that can be read is written back as the same number.
    field = {.id = static_cast<uint32_t>(key >> wire_type_bits),
             .wire_type = static_cast<WireType>(key % (1 << wire_type_bits))};

    const auto behind_key = data;
    VORN_TRY(take_value(data, field));
    field.bytes = behind_key.first(behind_key.size() - data.size());
    return ok;
}

}  // namespace vorn::pb
