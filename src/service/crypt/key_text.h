// Key texts: key bytes as two hexadecimal digits each, lower case when written and of either case when read.
#pragma once

#include <cstdint>

#include "service/crypt/algorithm.h"
#include "service/crypt/dh.h"

namespace vorn::crypt {

// The sizes of a group's key texts in bytes: the exact size that a packet fits in, then the padded size, up to which a
// written text has random filler. A text is twice as many characters, of either size.
struct KeyTextSizes {
    uint32_t group_size;
    uint32_t public_exact, public_padded;
    uint32_t private_exact, private_padded;
};

void write_hex_bytes(Bytes bytes, char* text);

// False at the first pair that is not two hexadecimal digits.
bool read_hex_bytes(const char* text, uint64_t count, uint8_t* bytes);

// A new key pair of the group, as texts ended by a NUL: the packets zero-filled to the exact size, then random bytes up
// to the padded size.
Status make_key_texts(const KeyTextSizes& sizes, char* public_text, char* private_text);

// The exact bytes of a text of the kind; the filler is not read. `who` begins the debug texts.
Status read_key_text(const char* who, const KeyTextSizes& sizes, uint32_t kind, const char* text, uint64_t length,
                     KeyBytes* key);

// The same, and the key's packet imported into `dh`.
Status import_group_key(const char* who, const KeyTextSizes& sizes, uint32_t kind, const char* text, uint64_t length,
                        KeyBytes* key, DhKey* dh);

}  // namespace vorn::crypt
