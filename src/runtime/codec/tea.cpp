#include "runtime/codec/tea.h"

#include <array>
#include <cstring>

#include "runtime/core/bytes.h"

namespace {

constexpr uint32_t cycles = 32;
constexpr uint32_t delta = 0x9E3779B9;

template <size_t size>
using Words = std::array<uint32_t, size / sizeof(uint32_t)>;

template <size_t size>
Words<size> load_words(std::span<const uint8_t, size> bytes, std::endian order) {
    Words<size> words;
    for (size_t word = 0; word < words.size(); ++word) {
        words[word] = vorn::load<uint32_t>(&bytes[word * sizeof(uint32_t)], order);
    }
    return words;
}

void encipher(Words<vorn::tea_block_size>& block, const Words<vorn::tea_key_size>& key) {
    auto& [y, z] = block;
    uint32_t sum = 0;
    for (uint32_t cycle = 0; cycle < cycles; ++cycle) {
        sum += delta;
        y += ((z << 4) + key[0]) ^ (z + sum) ^ ((z >> 5) + key[1]);
        z += ((y << 4) + key[2]) ^ (y + sum) ^ ((y >> 5) + key[3]);
    }
}

}  // namespace

void vorn_tea_ofb(std::endian order, std::span<const uint8_t, vorn::tea_key_size> key,
                  std::span<const uint8_t, vorn::tea_block_size> start, const void* input, uint64_t n, void* output) {
    auto key_words = load_words(key, order);
    auto feedback = load_words(start, order);
    const auto apply_next_block = [&](const uint8_t* from, uint8_t* to) {
        encipher(feedback, key_words);
        for (const uint32_t word : feedback) {
            vorn::store<uint32_t>(to, vorn::load<uint32_t>(from, order) ^ word, order);
            from += sizeof word;
            to += sizeof word;
        }
    };

    const auto* in = static_cast<const uint8_t*>(input);
    auto* out = static_cast<uint8_t*>(output);
    const uint64_t rest = n % vorn::tea_block_size;
    const uint64_t whole = n - rest;
    for (uint64_t done = 0; done < whole; done += vorn::tea_block_size) apply_next_block(in + done, out + done);

    if (rest != 0) {
        std::array<uint8_t, vorn::tea_block_size> last{};
        std::memcpy(last.data(), in + whole, rest);
        apply_next_block(last.data(), last.data());
        std::memcpy(out + whole, last.data(), rest);
        vorn::wipe(last);
    }
    vorn::wipe(feedback);
    vorn::wipe(key_words);
}
