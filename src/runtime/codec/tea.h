// The TEA block cipher (32 cycles) in output-feedback mode.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace vorn {
inline constexpr size_t tea_key_size = 16;
inline constexpr size_t tea_block_size = 8;
}  // namespace vorn

// Enciphers and deciphers alike; the key stream starts anew with every call. `order` is that of the 32-bit words in the
// key, the start value and the key stream. `output` may be `input`. The working copies of the key and the register
// are wiped at the end.
void vorn_tea_ofb(std::endian order, std::span<const uint8_t, vorn::tea_key_size> key,
                  std::span<const uint8_t, vorn::tea_block_size> start, const void* input, uint64_t n, void* output);
