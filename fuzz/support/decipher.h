// What the targets of the ciphers share: a decipher must fail, or give its bytes and a NUL.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/core/guards.h"
#include "service/crypt/crypt.h"
#include "target.h"

namespace fuzz {

inline void decipher(const char* name, uint32_t version, std::string_view key, std::string_view blob) {
    vorn::Block<void> plain;
    uint64_t size = 0;
    const vorn_result result =
        vorn_crypt_decrypt(name, version, key.data(), key.size(), blob.data(), blob.size(), plain.out(), &size);
    FUZZ_CHECK(result == vorn::ok ? size < blob.size() && static_cast<const char*>(plain.get())[size] == '\0'
                                  : vorn_failed(result) && !plain);
}

// An XVXC header that claims the sizes which `rest` has behind it, with this version word.
inline std::string xvxc_header(std::string_view version_word, size_t wrapped, size_t rest) {
    const size_t plain = rest > wrapped + 32 ? rest - wrapped - 32 : 0;
    char header[64];
    std::snprintf(header, sizeof header, "XVXC0024%.4s0000%04x0010%08x0010", version_word.data(),
                  static_cast<unsigned>(wrapped & 0xFFFF), static_cast<unsigned>(plain & 0xFFFFFFFF));
    return header;
}

}  // namespace fuzz
