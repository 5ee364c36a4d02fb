#include <atomic>
#include <chrono>
#include <span>

#include "cipher_fixture.h"
#include "runtime/os.h"
#include "service/crypt/random_generator.h"
#include "support/clock.h"

#if defined(_WIN32)
#define RANDOM_BYTES_SYMBOL(head, tail) head "y" tail
#else
#define RANDOM_BYTES_SYMBOL(head, tail) head "m" tail
#endif

namespace {

std::atomic<bool> source_fails{false};

}  // namespace

// The linker sends the runtime's calls of the system's random source here (see ../../CMakeLists.txt). The extent of
// the span is a size_t, whose mangled letter differs on Windows.
extern "C" {
bool real_random_bytes(std::span<std::byte> bytes) asm(
    RANDOM_BYTES_SYMBOL("__real__ZN4vorn2os12random_bytesESt4spanISt4byteL", "18446744073709551615EE"));

bool wrap_random_bytes(std::span<std::byte> bytes) asm(
    RANDOM_BYTES_SYMBOL("__wrap__ZN4vorn2os12random_bytesESt4spanISt4byteL", "18446744073709551615EE"));
bool wrap_random_bytes(std::span<std::byte> bytes) { return !source_fails && real_random_bytes(bytes); }
}

namespace {

using namespace suite;

struct RandomGenerator : Suite {
    ~RandomGenerator() override { source_fails = false; }

    static std::string read(unsigned long length) {
        std::string bytes(length, '\0');
        EXPECT_EQ(vx_prng_read(reinterpret_cast<unsigned char*>(bytes.data()), length, vx_prng_state()), length);
        return bytes;
    }

    static std::string sha1(const std::string& bytes) {
        unsigned char digest[20];
        unsigned long length = sizeof digest;
        EXPECT_EQ(hash_memory(find_hash("sha1"), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              digest, &length),
                  CRYPT_OK);
        return {reinterpret_cast<const char*>(digest), length};
    }

    static void expect_sha1_chain(const std::string& bytes) {
        for (size_t block = 20; block < bytes.size(); block += 20) {
            EXPECT_EQ(bytes.substr(block, 20), sha1(bytes.substr(block - 20, 20)).substr(0, bytes.size() - block));
        }
    }
};

TEST_F(RandomGenerator, IsRegisteredWhileThePackageRuns) {
    ASSERT_GE(vx_prng_index(), 0);
    EXPECT_EQ(find_prng("vx_prng"), vx_prng_index());
    EXPECT_EQ(vx_prng_read(nullptr, 0, vx_prng_state()), 0U);
    EXPECT_NE(read(45), read(45));

    stop_packages();
    EXPECT_EQ(vx_prng_index(), -1);
    EXPECT_EQ(find_prng("vx_prng"), -1);
    ASSERT_OK(vorn_crypt_initialize());
    EXPECT_GE(vx_prng_index(), 0);
    EXPECT_EQ(read(16).size(), 16U);
    EXPECT_OK(vorn_crypt_shutdown());
}

TEST_F(RandomGenerator, WithoutTheSystemsSourceGivesAChainOfSha1) {
    source_fails = true;
    const std::string first = read(45);
    expect_sha1_chain(first);
    EXPECT_EQ(first.substr(20, 20), sha1(first.substr(0, 20)));

    // The source stays given up for as long as the package runs.
    source_fails = false;
    expect_sha1_chain(read(60));
    stop_packages();
    ASSERT_OK(vorn_crypt_initialize());
    const std::string fresh = read(60);
    EXPECT_NE(fresh.substr(20, 20), sha1(fresh.substr(0, 20)));
    EXPECT_OK(vorn_crypt_shutdown());
}

TEST_F(RandomGenerator, ReadsInOneMicrosecondDifferThroughThePool) {
    const support::Clock clock{std::chrono::sys_seconds(std::chrono::seconds(1700000000))};
    source_fails = true;
    const std::string one = read(3), other = read(3);
    EXPECT_NE(one, other);
    EXPECT_NE(read(20), read(20));
}

TEST_F(RandomGenerator, CiphersStillWorkOnTheFallback) {
    source_fails = true;
    const KeyPair pair = key_pair("vx-crypt-4", 2);
    ASSERT_OK(pair.result);
    const Output blob = encrypt("vx-crypt-4", 2, pair.public_key, "data");
    EXPECT_EQ(decrypt("vx-crypt-4", 2, pair.private_key, blob.bytes), gives("data"));
}

}  // namespace
