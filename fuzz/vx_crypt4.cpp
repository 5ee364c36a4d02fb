// The input as a vx-crypt-3 and a vx-crypt-4 blob: as it is, and behind a header whose sizes fit it, its first byte
// taken for the length of the wrapped key.
#include "service/crypt/known_answers.h"
#include "support/decipher.h"

FUZZ_TARGET(input, vorn::steps::crypt) {
    fuzz::decipher("vx-crypt-4", 2, known::crypt4_v2_private, input);
    fuzz::decipher("vx-crypt-3", 0, known::crypt3_private, input);
    if (input.empty()) return;

    const auto wrapped = static_cast<uint8_t>(input[0]);
    const std::string rest(input.substr(1));
    fuzz::decipher("vx-crypt-4", 2, known::crypt4_v2_private, fuzz::xvxc_header("4201", wrapped, rest.size()) + rest);
    fuzz::decipher("vx-crypt-3", 0, known::crypt3_private, fuzz::xvxc_header("0001", wrapped, rest.size()) + rest);
}
