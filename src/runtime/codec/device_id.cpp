#include "runtime/codec/identifiers.h"
#include "runtime/codec/md5.h"
#include "runtime/text/format.h"
#include "settings.h"

VORN_SOURCE(utility, "vorn_deviceid");

namespace {

// The digits of the data's digest are followed by those of a check over them.
constexpr int32_t digest_digits = 12;
constexpr int32_t check_digits = 4;
static_assert(digest_digits + check_digits + 1 == vorn::device_id_size);

}  // namespace

vorn_result vorn_deviceid_generate(const void* data, uint64_t size, char* buffer, uint64_t buffer_size) {
    using vorn::settings::device_salt;
    if (!buffer || buffer_size == 0) return VORN_FAIL(invalid_argument);

    vorn_md5_context digest;
    VORN_TRY(vorn_md5_init(&digest));
    VORN_TRY(vorn_md5_update(&digest, device_salt.data(), device_salt.size()));
    VORN_TRY(vorn_md5_update(&digest, data, size));
    VORN_TRY(vorn_md5_final(&digest));
    const vorn_md5_context check = vorn::md5_of({vorn::bytes_of(digest.hex, digest_digits), device_salt});

    vorn_string_snprintf(buffer, buffer_size, "%*s%*s", digest_digits, digest.hex, check_digits, check.hex);
    return vorn::ok;
}
