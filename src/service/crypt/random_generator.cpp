#include "service/crypt/random_generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include "runtime/core/bytes.h"
#include "runtime/core/random.h"
#include "runtime/core/time.h"
#include "runtime/os.h"

namespace {

constexpr ltc_prng_descriptor descriptor{
    .name = "vx_prng",
    .export_size = 0,
    .start = vx_prng_start,
    .add_entropy = vx_prng_add_entropy,
    .ready = vx_prng_ready,
    .read = vx_prng_read,
    .done = nullptr,
    .pexport = nullptr,
    .pimport = nullptr,
    .test = nullptr,
};

constexpr size_t sha1_size = 20;

constinit std::atomic<int32_t> registry_index{-1};
constinit std::atomic<int> sha1_index{-1};
// Whether the system's source is ours to read. Its first failure gives it up until the next registration.
constinit std::atomic<bool> source_held{false};
constinit std::atomic<uint32_t> pool{0};
prng_state shared_state;

void mix(vorn::Bytes bytes) {
    uint32_t old = pool.load(std::memory_order_relaxed);
    uint32_t mixed;
    do {
        mixed = old;
        for (const uint8_t byte : bytes) mixed = std::rotl(mixed, 7) ^ byte;
    } while (!pool.compare_exchange_weak(old, mixed, std::memory_order_relaxed));
}

template <class... Words>
void mix_words(Words... words) {
    std::array<uint8_t, (sizeof(Words) + ...)> bytes;
    size_t place = 0;
    ((vorn::store<Words>(&bytes[place], words, std::endian::little), place += sizeof(Words)), ...);
    mix(bytes);
}

// Seconds since 1970 and the microseconds within that second, each in 32 bits.
std::array<uint32_t, 2> now() {
    const uint64_t us = vorn_time_now_us();
    return {static_cast<uint32_t>(us / vorn::us_per_second), static_cast<uint32_t>(us % vorn::us_per_second)};
}

unsigned long fill_from_time(unsigned char* output, unsigned long length, const prng_state* state) {
    mix_words(static_cast<uint32_t>(length), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(state)));

    std::array<uint8_t, 12> seed;
    const auto [seconds, microseconds] = now();
    vorn::store<uint32_t>(&seed[0], seconds, std::endian::little);
    vorn::store<uint32_t>(&seed[4], microseconds, std::endian::little);
    vorn::store<uint32_t>(&seed[8], pool.load(std::memory_order_relaxed), std::endian::little);

    std::array<uint8_t, sha1_size> block;
    const uint8_t* input = seed.data();
    unsigned long input_length = seed.size();
    unsigned long filled = 0;
    while (filled < length) {
        unsigned long block_length = block.size();
        if (hash_memory(sha1_index.load(), input, input_length, block.data(), &block_length) != CRYPT_OK) break;
        const unsigned long taken = std::min<unsigned long>(sha1_size, length - filled);
        std::memcpy(output + filled, block.data(), taken);
        input = output + filled;
        input_length = sha1_size;
        filled += taken;
    }
    mix({output, std::min<unsigned long>(filled, 4)});
    vorn::wipe(block);
    vorn::wipe(seed);
    return filled;
}

}  // namespace

int vx_prng_start(prng_state*) {
    const auto [seconds, microseconds] = now();
    mix_words(seconds, microseconds, vorn::os::process_id());

    const int sha1 = register_hash(&sha1_desc);
    if (sha1 < 0 || hash_is_valid(sha1) != CRYPT_OK) return CRYPT_ERROR;
    sha1_index = sha1;
    // Here the system's source needs no handle: holding it means only that it has not failed.
    source_held = true;
    return CRYPT_OK;
}

int vx_prng_add_entropy(const unsigned char* bytes, unsigned long length, prng_state*) {
    mix({bytes, length});
    return CRYPT_OK;
}

int vx_prng_ready(prng_state*) { return CRYPT_OK; }

unsigned long vx_prng_read(unsigned char* output, unsigned long length, prng_state* state) {
    if (length == 0) return 0;
    if (source_held.load() && vorn_random_bytes(output, length) == vorn::ok) return length;
    source_held = false;
    return fill_from_time(output, length, state);
}

uint32_t vx_prng_register() {
    const int index = register_prng(&descriptor);
    if (index < 0 || prng_is_valid(index) != CRYPT_OK) return 5;
    if (vx_prng_start(&shared_state) != CRYPT_OK) {
        unregister_prng(&descriptor);
        return 5;
    }
    registry_index = index;
    return 0;
}

void vx_prng_release() {
    source_held = false;
    registry_index = -1;
    unregister_prng(&descriptor);
}

int32_t vx_prng_index() { return registry_index.load(); }

prng_state* vx_prng_state() { return &shared_state; }

bool vorn::crypt::random_fill(void* output, uint64_t n) {
    if (registry_index.load() < 0 || n > ULONG_MAX) return false;
    return vx_prng_read(static_cast<unsigned char*>(output), static_cast<unsigned long>(n), &shared_state) == n;
}
