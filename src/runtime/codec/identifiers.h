// The text forms of identifiers. A TUI is the service's number of an object, and its TAG a short hexadecimal digest.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

namespace vorn {
// Each is 16 hexadecimal digits and a NUL.
inline constexpr uint64_t vxuid_size = 17;
inline constexpr uint64_t device_id_size = 17;
}  // namespace vorn

// ---- vxuid: two upper-case digits of an object type, the first six of a TAG, and eight of a TUI ----

// Types go up to 64, which is written as 0. `prefix` must begin with six hexadecimal digits.
vorn_result vorn_vxuid_render(uint32_t value, const char* prefix, uint32_t type, char* buffer, uint64_t size);

// Reads 16 digits of either case and nothing behind them. Either out may be NULL.
vorn_result vorn_vxuid_parse(const char* text, uint32_t* value, uint32_t* type);

// ---- Tag id. Any out of a reader may be NULL. The caller frees the texts; a failure gives NULL and 0. ----

// The plain form: "<number>+<second field>+<third field>", the fields being a TAG and a TUI.
vorn_result vorn_tagid_split(const char* text, uint32_t* number, char** third, char** second);

// The lettered form, of a TUI and its TAG. The second field must be hexadecimal.
vorn_result vorn_tagid_decode(const char* text, char** first, char** second);

// The same fields always give the same text. The first has 1 to 89 bytes, the second 1 to 87. The Utility package must
// be running.
vorn_result vorn_tagid_encode(const char* first, const char* second, char** text);

// ---- Device id: 16 lower-case digits, from the data and the build's device salt ----

// The text is cut to the buffer.
vorn_result vorn_deviceid_generate(const void* data, uint64_t size, char* buffer, uint64_t buffer_size);
