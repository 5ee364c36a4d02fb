// The input as a vx-crypt-1 blob: as it is, and behind a head whose sizes fit it.
#include "service/crypt/known_answers.h"
#include "support/decipher.h"

namespace {

std::string from_hex(std::string_view digits) {
    std::string bytes;
    for (size_t at = 0; at + 1 < digits.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(std::string(digits.substr(at, 2)), nullptr, 16));
    }
    return bytes;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::crypt) {
    static const std::string head = from_hex(known::crypt1_head);
    fuzz::decipher("vx-crypt-1", 0, known::crypt1_private, input);

    // The known wrapped key, with the input as nonce, cipher text and tag.
    if (input.size() < 32) return;
    char length[16];
    std::snprintf(length, sizeof length, "%08x", static_cast<unsigned>((input.size() - 32) & 0xFFFFFFFF));
    fuzz::decipher("vx-crypt-1", 0, known::crypt1_private,
                   head.substr(0, 4) + length + head.substr(12, 140) + std::string(input));
}
