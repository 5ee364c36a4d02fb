#include "runtime/codec/hex.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/guards.h"

VORN_SOURCE(utility, "vorn_vxuid");

namespace {

constexpr uint32_t type_digits = 2;
constexpr uint32_t prefix_digits = 6;
constexpr uint32_t value_digits = 8;
constexpr uint32_t value_offset = type_digits + prefix_digits;
static_assert(value_offset + value_digits + 1 == vorn::vxuid_size);

// The type is the low six bits of its byte. The other two are written as 0, and only refused when both are set.
constexpr uint32_t type_count = 64;
constexpr uint32_t lowest_refused_byte = 0xC0;

}  // namespace

vorn_result vorn_vxuid_render(uint32_t value, const char* prefix, uint32_t type, char* buffer, uint64_t size) {
    if (!prefix || !buffer || type > type_count) return VORN_FAIL(invalid_argument);
    if (size < vorn::vxuid_size) return VORN_FAIL(buffer_too_small);
    const auto prefix_value = vorn::read_hex<prefix_digits>(prefix);
    if (!prefix_value) return VORN_FAIL(invalid_format);

    vorn::write_hex({buffer, type_digits}, type % type_count, vorn::upper_hex_digits);
    vorn::write_hex({buffer + type_digits, prefix_digits}, *prefix_value, vorn::upper_hex_digits);
    vorn::write_hex({buffer + value_offset, value_digits}, value, vorn::upper_hex_digits);
    buffer[vorn::vxuid_size - 1] = '\0';
    return vorn::ok;
}

vorn_result vorn_vxuid_parse(const char* text, uint32_t* value, uint32_t* type) {
    if (!text) return VORN_FAIL(invalid_argument);

    const auto type_byte = vorn::read_hex<type_digits>(text);
    if (!type_byte || *type_byte >= lowest_refused_byte) return VORN_FAIL(invalid_format);
    if (!vorn::read_hex<prefix_digits>(text + type_digits)) return VORN_FAIL(invalid_format);
    const auto number = vorn::read_hex<value_digits>(text + value_offset);
    if (!number) return VORN_FAIL(invalid_format);

    vorn::set_if_wanted(value, *number);
    vorn::set_if_wanted(type, *type_byte % type_count);
    return vorn::ok;
}
