// What packing and unpacking share: how each type looks on the wire and in a record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/codec/protobuf/descriptor.h"
#include "runtime/core/bytes.h"
#include "runtime/core/result.h"

namespace vorn::pb {

inline constexpr uint32_t wire_type_bits = 3;

inline constexpr uint32_t varint_bits = 7;
inline constexpr uint8_t varint_payload = 0x7F;
inline constexpr uint8_t varint_goes_on = 0x80;

inline constexpr std::endian fixed_order = std::endian::little;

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
    if (type == Type::bytes) return sizeof(ByteString);
    return is_pointer(type) ? sizeof(void*) : sizeof(uint32_t);
}

// The runtime does not know the declared types of a record's members, so it reaches them as bytes.
template <class T>
T value_at(const void* place) {
    T value;
    std::memcpy(&value, place, vorn::size_of<T>);
    return value;
}

template <class T>
void set_value_at(void* place, T value) {
    std::memcpy(place, &value, vorn::size_of<T>);
}

inline char* member(vorn_pb_message& message, uint32_t offset) { return reinterpret_cast<char*>(&message) + offset; }

inline const char* member(const vorn_pb_message& message, uint32_t offset) {
    return reinterpret_cast<const char*>(&message) + offset;
}

// Where a field's values lie: the one in the record, or the elements of its array.
struct Values {
    const char* first;
    uint64_t count;
};

inline Values values_of(const vorn_pb_message& message, const vorn_pb_field_descriptor& field) {
    if (field.label != Label::repeated) return {member(message, field.offset), 1};
    // Unpacking counts the elements before there is an array for them, and may fail in between.
    const auto* array = value_at<const char*>(member(message, field.offset));
    return {array, array ? value_at<uint64_t>(member(message, field.quantifier_offset)) : 0};
}

// 0 when the runtime can follow the descriptor. Those of its sub-messages are checked when they are reached.
vorn_result check(const vorn_pb_message_descriptor* descriptor);

}  // namespace vorn::pb
