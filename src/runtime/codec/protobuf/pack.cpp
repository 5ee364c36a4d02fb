#include "runtime/codec/protobuf/layout.h"
#include "runtime/codec/protobuf/message.h"
#include "runtime/core/bytes.h"
#include "runtime/text/string.h"

VORN_SOURCE(protobuf, "vorn_pb");

namespace vorn::pb {
namespace {

// Measuring and packing are one walk over two kinds of output, so they cannot disagree.
struct Counter {
    void byte(uint8_t) { ++size; }
    void bytes(const void*, uint64_t length) { size += length; }
    void make_room(uint64_t, uint64_t length) { size += length; }
    Counter at(uint64_t) const { return {}; }

    uint64_t size = 0;
};

struct Writer {
    void byte(uint8_t value) { buffer[size++] = value; }

    void bytes(const void* data, uint64_t length) {
        if (length != 0) std::memcpy(buffer + size, data, length);
        size += length;
    }

    // Opens a gap at `offset` in what has been written.
    void make_room(uint64_t offset, uint64_t length) {
        if (length != 0) std::memmove(buffer + offset + length, buffer + offset, size - offset);
        size += length;
    }

    // Writes over what has been written, from `offset` on.
    Writer at(uint64_t offset) const { return {buffer + offset}; }

    uint8_t* buffer;
    uint64_t size = 0;
};

void put_varint(auto& out, uint64_t value) {
    for (; value > varint_payload; value >>= varint_bits) out.byte(static_cast<uint8_t>(value | varint_goes_on));
    out.byte(static_cast<uint8_t>(value));
}

void put_fixed32(auto& out, uint32_t value) {
    value = reorder(value, fixed_order);
    out.bytes(&value, sizeof value);
}

void put_key(auto& out, uint32_t id, WireType wire_type) {
    put_varint(out, uint64_t{id} << wire_type_bits | static_cast<uint32_t>(wire_type));
}

void put_delimited(auto& out, const void* data, uint64_t length) {
    put_varint(out, length);
    out.bytes(data, length);
}

uint32_t zigzag(int32_t value) { return static_cast<uint32_t>(value << 1 ^ value >> 31); }

vorn_result put_message(auto& out, const vorn_pb_message& message);

// The length is known only afterwards. Mostly one byte holds it, and nothing has to move.
vorn_result put_sub_message(auto& out, const vorn_pb_message* message) {
    const uint64_t prefix = out.size;
    out.byte(0);
    const uint64_t start = out.size;
    if (message) VORN_TRY(put_message(out, *message));

    const uint64_t length = out.size - start;
    Counter prefix_counter;
    put_varint(prefix_counter, length);
    out.make_room(start, prefix_counter.size - 1);
    auto prefix_out = out.at(prefix);
    put_varint(prefix_out, length);
    return ok;
}

vorn_result put_value(auto& out, Type type, const void* value) {
    switch (type) {
        case Type::int32: put_varint(out, static_cast<uint64_t>(int64_t{value_at<int32_t>(value)})); break;
        case Type::sint32: put_varint(out, zigzag(value_at<int32_t>(value))); break;
        case Type::uint32:
        case Type::enumeration: put_varint(out, value_at<uint32_t>(value)); break;
        case Type::sfixed32:
        case Type::fixed32: put_fixed32(out, value_at<uint32_t>(value)); break;
        case Type::boolean: out.byte(value_at<uint8_t>(value) != 0); break;
        case Type::string: {
            const char* text = value_at<const char*>(value);
            put_delimited(out, text, vorn_string_length(text));
            break;
        }
        case Type::bytes:
            put_delimited(out, value_at<ByteString>(value).data, value_at<ByteString>(value).length);
            break;
        case Type::message: return put_sub_message(out, value_at<const vorn_pb_message*>(value));
    }
    return ok;
}

bool is_absent(const vorn_pb_message& message, const vorn_pb_field_descriptor& field) {
    if (field.label != Label::optional) return false;
    if (!is_pointer(field.type)) return value_at<uint8_t>(member(message, field.quantifier_offset)) == 0;
    const void* pointer = value_at<const void*>(member(message, field.offset));
    return !pointer || pointer == field.default_value;
}

vorn_result put_message(auto& out, const vorn_pb_message& message) {
    VORN_TRY(check(message.descriptor));

    for (const vorn_pb_field_descriptor& field : message.descriptor->fields) {
        if (is_absent(message, field)) continue;
        const auto [first, count] = values_of(message, field);
        for (uint64_t i = 0; i < count; ++i) {
            put_key(out, field.id, wire_type_of(field.type));
            VORN_TRY(put_value(out, field.type, first + i * size_of(field.type)));
        }
    }
    for (const vorn_pb_unknown_field& field : std::span(message.unknown_fields, message.unknown_field_count)) {
        put_key(out, field.id, field.wire_type);
        out.bytes(field.bytes.data, field.bytes.length);
    }
    return ok;
}

vorn_result put_whole(auto out, const vorn_pb_message* message, uint64_t* size) {
    if (!message || !size) return VORN_FAIL(invalid_argument);
    VORN_TRY(put_message(out, *message));
    *size = out.size;
    return ok;
}

}  // namespace
}  // namespace vorn::pb

vorn_result vorn_pb_message_get_packed_size(const vorn_pb_message* message, uint64_t* size) {
    return vorn::pb::put_whole(vorn::pb::Counter{}, message, size);
}

vorn_result vorn_pb_message_pack(const vorn_pb_message* message, void* buffer, uint64_t* written) {
    if (buffer) return vorn::pb::put_whole(vorn::pb::Writer{static_cast<uint8_t*>(buffer)}, message, written);

    // A message that packs to nothing needs no buffer.
    VORN_TRY(vorn_pb_message_get_packed_size(message, written));
    return *written == 0 ? vorn::ok : VORN_FAIL(invalid_argument);
}
