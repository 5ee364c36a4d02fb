// The fixture of the cipher suite's tests, and calls that give standard types.
#pragma once

#include <string>
#include <string_view>

#include "runtime/codec/samples.h"
#include "service/crypt/crypt.h"
#include "support/fixture.h"
#include "support/output.h"

namespace suite {

using samples::fails;
using samples::from_hex;
using samples::gives;
using support::Output;

struct Suite : support::Fixture {
    Suite() : Fixture({vorn::steps::crypt}) {}
};

inline Output encrypt(const char* name, uint32_t version, std::string_view key, std::string_view data) {
    return support::output_of([&](void** out, uint64_t* size) {
        return vorn_crypt_encrypt(name, version, key.data(), key.size(), data.data(), data.size(), out, size);
    });
}

// Also checks the NUL behind deciphered data (a copy has none).
inline Output decrypt(const char* name, uint32_t version, std::string_view key, std::string_view data) {
    vorn::Block<void> block;
    uint64_t size = 0;
    const vorn_result result =
        vorn_crypt_decrypt(name, version, key.data(), key.size(), data.data(), data.size(), block.out(), &size);
    if (result != 0) return fails(result);
    const auto* bytes = static_cast<const char*>(block.get());
    EXPECT_TRUE(!name || bytes[size] == '\0') << "no NUL after " << size << " bytes";
    return gives(std::string(bytes, size));
}

struct KeyPair {
    vorn_result result = 0;
    std::string public_key, private_key;
};

inline KeyPair key_pair(const char* name, uint32_t version) {
    vorn::Block<char> public_key, private_key;
    KeyPair pair{.result = vorn_crypt_generate_keypair(name, version, public_key.out(), private_key.out())};
    if (pair.result == 0) pair = {0, public_key.get(), private_key.get()};
    return pair;
}

}  // namespace suite
