// Runs of bytes, and words in the byte order that a format prescribes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace vorn {

using Bytes = std::span<const uint8_t>;

// The size of a T, which may be a pointer: arrays and tables of pointers are sized by it on purpose.
template <class T>
inline constexpr uint64_t size_of = sizeof(T);  // NOLINT(bugprone-sizeof-expression)

inline Bytes bytes_of(const void* data, uint64_t size) { return {static_cast<const uint8_t*>(data), size}; }

// From the processor's byte order to `order`, or back.
template <std::unsigned_integral Word>
constexpr Word reorder(Word word, std::endian order) {
    if (order == std::endian::native) return word;
    auto bytes = std::bit_cast<std::array<uint8_t, sizeof word>>(word);
    std::ranges::reverse(bytes);
    return std::bit_cast<Word>(bytes);
}

// The place need not be aligned. The caller always names the width: load<uint32_t>(place, std::endian::little).
template <std::unsigned_integral Word>
Word load(const void* place, std::endian order) {
    Word word;
    std::memcpy(&word, place, sizeof word);
    return reorder(word, order);
}

template <std::unsigned_integral Word>
void store(void* place, std::type_identity_t<Word> word, std::endian order) {
    word = reorder(word, order);
    std::memcpy(place, &word, sizeof word);
}

// Zeroes a secret that is about to go out of scope.
template <class Element, size_t count>
void wipe(std::array<Element, count>& secret) {
    secret.fill(0);
    // The compiler must take the zeros to be read here, or it would not write them.
    asm volatile("" : : "r"(secret.data()) : "memory");
}

}  // namespace vorn
