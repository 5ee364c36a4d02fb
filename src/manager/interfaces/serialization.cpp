#include "manager/interfaces/serialization.h"

#include "manager/registry/registry.h"
#include "mervo/interfaces.h"
#include "runtime/codec/base64.h"
#include "runtime/codec/blob.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"
#include "settings.h"

VORN_SOURCE(manager, "sdkmgr_intf_serialization");

namespace {

using vorn::settings::serialization_key;
using vorn::settings::serialization_legacy_key;

// Compressed, then enciphered. Stored texts rely on it.
constexpr uint8_t text_flags = vorn::blob_flag::compressed | vorn::blob_flag::enciphered;

}  // namespace

vorn_result _sdkmgr_serialization_encode(const void* data, uint64_t size, char** text) {
    if (!data || size == 0 || !text) return VORN_FAIL(invalid_argument);

    vorn::Block<void> blob;
    uint64_t blob_size = 0;
    VORN_TRY(vorn_dataencode_encode(data, size, blob.out(), &blob_size, text_flags, serialization_key.data(),
                                    serialization_key.size()));
    uint64_t text_size = 0;
    return vorn_base64_encode(blob.get(), blob_size, text, &text_size, true);
}

vorn_result _sdkmgr_serialization_decode(const char* text, void** data, uint64_t* size) {
    if (vorn_string_is_empty(text) || !data || !size) return VORN_FAIL(invalid_argument);

    vorn::Block<void> blob;
    uint64_t blob_size = 0;
    VORN_TRY(vorn_base64_decode(text, vorn_string_length(text), blob.out(), &blob_size, false));
    if (vorn_dataencode_decode(blob.get(), blob_size, data, size, serialization_key.data(), serialization_key.size()) ==
        vorn::ok) {
        return vorn::ok;
    }
    return vorn_dataencode_decode(blob.get(), blob_size, data, size, serialization_legacy_key.data(),
                                  serialization_legacy_key.size());
}

vorn_result _sdkmgr_serialization_free(void* data) { return vorn_dataencode_free(data); }

vorn_result _sdkmgr_serialization_encode_string(const char* text, char** serialized) {
    if (vorn_string_is_empty(text) || !serialized) return VORN_FAIL(invalid_argument);
    return _sdkmgr_serialization_encode(text, vorn_string_length(text), serialized);
}

vorn_result _sdkmgr_serialization_decode_string(const char* serialized, char** text) {
    if (vorn_string_is_empty(serialized) || !text) return VORN_FAIL(invalid_argument);

    void* data = nullptr;
    uint64_t size = 0;
    VORN_TRY(_sdkmgr_serialization_decode(serialized, &data, &size));
    // The decoded buffer is a block of the heap with a NUL behind the data: it is the text.
    *text = static_cast<char*>(data);
    return vorn::ok;
}

namespace {

constexpr mervo_serialization_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .encode = _sdkmgr_serialization_encode,
    .decode = _sdkmgr_serialization_decode,
    .free = _sdkmgr_serialization_free,
};

}  // namespace

vorn_result _sdkmgr_serialization_init() { return sdkmgr::register_own(MERVO_SERIALIZATION_INTERFACE, table); }
