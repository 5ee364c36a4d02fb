// What packing and unpacking share: how each type looks on the wire and in a record.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/codec/protobuf/descriptor.h"
#include "runtime/core/result.h"

namespace vorn::pb {

inline constexpr uint32_t wire_type_bits = 3;

inline constexpr uint32_t varint_bits = 7;
inline constexpr uint8_t varint_payload = 0x7F;
inline constexpr uint8_t varint_goes_on = 0x80;

inline constexpr uint32_t byte_bits = 8;

constexpr WireType wire_type_of(Type type) {
    switch (type) {
        case Type::sfixed32:
        case Type::fixed32: return WireType::fixed32;
        case Type::string:
        case Type::bytes:
        case Type::message: return WireType::delimited;
        default: return WireType::varint;
    }
}

constexpr bool is_pointer(Type type) { return type == Type::string || type == Type::message; }

// The bytes that one value takes in a record or in the array of a repeated field.
constexpr uint64_t size_of(Type type) {
    if (type == Type::boolean) return sizeof(bool);
    if (type == Type::bytes) return sizeof(Bytes);
    return is_pointer(type) ? sizeof(void*) : sizeof(uint32_t);
}

// The runtime does not know the declared types of a record's members, so it reaches them as bytes.
template <class T>
T load(const void* record, uint64_t offset = 0) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

template <class T>
void store(void* record, uint64_t offset, T value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// Where a field's values lie: the one in the record, or the elements of its array.
struct Values {
    const char* first;
    uint64_t count;
};

inline Values values_of(const vorn_pb_message& message, const vorn_pb_field_descriptor& field) {
    if (field.label != Label::repeated) return {reinterpret_cast<const char*>(&message) + field.offset, 1};
    // Unpacking counts the elements before there is an array for them, and may fail in between.
    const auto* array = load<const char*>(&message, field.offset);
    return {array, array ? load<uint64_t>(&message, field.quantifier_offset) : 0};
}

// 0 when the runtime can follow the descriptor. Those of its sub-messages are checked when they are reached.
vorn_result check(const vorn_pb_message_descriptor* descriptor);

}  // namespace vorn::pb
