// Messages with every kind of field, for the tests and the fuzz target.
//
//   syntax = "proto2";
//   enum Colour { RED = 0; GREEN = 1; BLUE = 300; }
//   message Part { optional string name = 1; optional uint32 id = 3; }
//   message Sample {
//     optional int32 a_int32 = 1;        optional sint32 a_sint32 = 2;    optional sfixed32 a_sfixed32 = 3;
//     optional uint32 a_uint32 = 4;      optional fixed32 a_fixed32 = 5;  optional bool a_bool = 6;
//     optional Colour colour = 7;        optional string text = 8;        optional bytes blob = 9;
//     optional Sample inner = 10;        repeated sint32 numbers = 16;    repeated bool flags = 17;
//     repeated string texts = 18;        repeated bytes blobs = 300;      repeated Part parts = 536870911;
//   }
//   message Settings {
//     required uint32 version = 1;       required string owner = 2;       optional uint32 limit = 3;
//     optional bool on = 4;              optional string label = 5;       optional bytes salt = 6;
//     optional Part part = 7;            (each optional one with a default)
//   }
#pragma once

#include <string>
#include <vector>

#include "runtime/codec/protobuf/schema.h"

namespace sample {

namespace pb = vorn::pb;

enum class Colour : uint32_t { red = 0, green = 1, blue = 300 };

struct Part {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* name = nullptr;
    pb::Optional<uint32_t> id;
};

inline constexpr pb::Fields part_fields{
    VORN_PB_FIELD(Part, name, 1, string),
    VORN_PB_FIELD(Part, id, 3, uint32),
};
inline constinit const vorn_pb_message_descriptor Part::descriptor = part_fields.describe();

struct Sample {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    pb::Optional<int32_t> a_int32, a_sint32, a_sfixed32;
    pb::Optional<uint32_t> a_uint32, a_fixed32;
    pb::Optional<bool> a_bool;
    pb::Optional<Colour> colour;
    const char* text = nullptr;
    pb::Optional<pb::ByteString> blob;
    Sample* inner = nullptr;
    pb::Repeated<int32_t> numbers;
    pb::Repeated<bool> flags;
    pb::Repeated<const char*> texts;
    pb::Repeated<pb::ByteString> blobs;
    pb::Repeated<Part*> parts;
};

inline constexpr pb::Fields sample_fields{
    VORN_PB_FIELD(Sample, a_int32, 1, int32),
    VORN_PB_FIELD(Sample, a_sint32, 2, sint32),
    VORN_PB_FIELD(Sample, a_sfixed32, 3, sfixed32),
    VORN_PB_FIELD(Sample, a_uint32, 4, uint32),
    VORN_PB_FIELD(Sample, a_fixed32, 5, fixed32),
    VORN_PB_FIELD(Sample, a_bool, 6, boolean),
    VORN_PB_FIELD(Sample, colour, 7, enumeration),
    VORN_PB_FIELD(Sample, text, 8, string),
    VORN_PB_FIELD(Sample, blob, 9, bytes),
    VORN_PB_FIELD(Sample, inner, 10, message),
    VORN_PB_FIELD(Sample, numbers, 16, sint32),
    VORN_PB_FIELD(Sample, flags, 17, boolean),
    VORN_PB_FIELD(Sample, texts, 18, string),
    VORN_PB_FIELD(Sample, blobs, 300, bytes),
    VORN_PB_FIELD(Sample, parts, 536870911, message),
};
inline constinit const vorn_pb_message_descriptor Sample::descriptor = sample_fields.describe();

struct Settings {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    uint32_t version = 0;
    const char* owner = nullptr;
    pb::Optional<uint32_t> limit;
    pb::Optional<bool> on;
    const char* label = nullptr;
    pb::Optional<pb::ByteString> salt;
    Part* part = nullptr;
};

inline constexpr uint32_t default_limit = 70'000;
inline constexpr bool default_on = true;
inline constexpr uint8_t salt_bytes[] = {1, 2, 3};
inline constexpr pb::ByteString default_salt{sizeof salt_bytes, salt_bytes};
inline constexpr Part default_part{.name = "default"};

inline constexpr pb::Fields settings_fields{
    VORN_PB_FIELD(Settings, version, 1, uint32),
    VORN_PB_FIELD(Settings, owner, 2, string).required(),
    VORN_PB_FIELD(Settings, limit, 3, uint32).with_default(&default_limit),
    VORN_PB_FIELD(Settings, on, 4, boolean).with_default(&default_on),
    VORN_PB_FIELD(Settings, label, 5, string).with_default("none"),
    VORN_PB_FIELD(Settings, salt, 6, bytes).with_default(&default_salt),
    VORN_PB_FIELD(Settings, part, 7, message).with_default(&default_part),
};
inline constinit const vorn_pb_message_descriptor Settings::descriptor = settings_fields.describe();

// Through a buffer of exactly the packed size. "<failed>" when a step fails or the two sizes differ.
inline std::string packed(const vorn_pb_message& message) {
    uint64_t size = 0, written = 0;
    if (vorn_pb_message_get_packed_size(&message, &size) != 0) return "<failed>";
    std::vector<char> buffer(size);
    if (vorn_pb_message_pack(&message, buffer.data(), &written) != 0 || written != size) return "<failed>";
    return {buffer.begin(), buffer.end()};
}

}  // namespace sample
