// Serialized texts: what an application keeps of a handle between runs. Base64 of an encoded blob, compressed and
// enciphered under the serialization key. Texts written under the legacy key are still read.
//
// Codes of the Base64 and data-encoding packages are answered as they stand: exports map them.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// The text is a new string, freed with vorn_memory_free. No data is an invalid argument.
vorn_result _sdkmgr_serialization_encode(const void* data, uint64_t size, char** text);

// The data is a new buffer followed by a NUL that `size` does not count, freed with _sdkmgr_serialization_free. A
// failure writes nothing.
vorn_result _sdkmgr_serialization_decode(const char* text, void** data, uint64_t* size);

// NULL does nothing. Always 0.
vorn_result _sdkmgr_serialization_free(void* data);

// The same over the bytes of a text without its NUL, and back to a text, freed with vorn_memory_free.
vorn_result _sdkmgr_serialization_encode_string(const char* text, char** serialized);
vorn_result _sdkmgr_serialization_decode_string(const char* serialized, char** text);

// Registers _mervo_serialization_interface.
vorn_result _sdkmgr_serialization_init();
