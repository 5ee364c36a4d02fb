// Protocol-buffer messages in memory, and the tables that tell the runtime where their fields lie. Nobody fills these
// tables by hand: schema.h derives them from a record's type.
#pragma once

#include <cstdint>
#include <span>

namespace vorn::pb {

enum class Label : uint32_t { required = 0, optional = 1, repeated = 2 };

enum class Type : uint32_t {
    int32 = 0,
    sint32 = 1,
    sfixed32 = 2,
    uint32 = 3,
    fixed32 = 4,
    boolean = 5,
    enumeration = 6,
    string = 7,
    bytes = 8,
    message = 9,
};

// No type here is 64 bits wide or a group, so data with another wire type is refused.
enum class WireType : uint32_t { varint = 0, delimited = 2, fixed32 = 5 };

inline constexpr uint32_t descriptor_magic = 0x28AAEEF9;
inline constexpr uint32_t largest_field_id = (1 << 29) - 1;

// The value of a field of type bytes. Unpacking gives NULL for a length of 0.
struct ByteString {
    uint64_t length = 0;
    const uint8_t* data = nullptr;
};

}  // namespace vorn::pb

struct vorn_pb_message_descriptor;

struct vorn_pb_field_descriptor {
    uint32_t id = 0;
    vorn::pb::Label label{};
    vorn::pb::Type type{};
    // Where the record has the field's presence byte or its count of elements; 0 when it has neither.
    uint32_t quantifier_offset = 0;
    // Where it has the value, or the pointer to the elements.
    uint32_t offset = 0;
    const vorn_pb_message_descriptor* sub_descriptor = nullptr;
    // Points to what an absent field holds; for a string or a message it is that pointer itself. May be NULL.
    const void* default_value = nullptr;
};

struct vorn_pb_message_descriptor {
    uint32_t magic = vorn::pb::descriptor_magic;
    uint64_t message_size = 0;
    // By rising id, which is also the order in which they are written.
    std::span<const vorn_pb_field_descriptor> fields;
};

// A field that the descriptor lacks, kept so that packing writes it back. The bytes are all that follow the key.
struct vorn_pb_unknown_field {
    uint32_t id = 0;
    vorn::pb::WireType wire_type{};
    vorn::pb::ByteString bytes;
};

// The first member of every message record.
struct vorn_pb_message {
    const vorn_pb_message_descriptor* descriptor = nullptr;
    uint32_t unknown_field_count = 0;
    vorn_pb_unknown_field* unknown_fields = nullptr;
};
