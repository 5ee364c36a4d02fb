#include "runtime/codec/protobuf/layout.h"

VORN_SOURCE(protobuf, "vorn_pb");

namespace vorn::pb {

vorn_result check(const vorn_pb_message_descriptor* descriptor) {
    if (!descriptor || descriptor->magic != descriptor_magic) return VORN_FAIL(invalid_argument);
    for (const vorn_pb_field_descriptor& field : descriptor->fields) {
        if (field.label > Label::repeated) return VORN_FAIL(invalid_argument);
        if (field.type > Type::message) return VORN_FAIL(wrong_value_type);
    }
    return ok;
}

}  // namespace vorn::pb
