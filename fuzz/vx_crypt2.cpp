// The input as a vx-crypt-2 blob: as it is, and behind a header whose sizes fit it.
#include "service/crypt/known_answers.h"
#include "support/decipher.h"

FUZZ_TARGET(input, vorn::steps::crypt) {
    fuzz::decipher("vx-crypt-2", 1, known::crypt2_v1_key, input);
    fuzz::decipher("vx-crypt-2", 0, "000102030405060708090a0b0c0d0e0f", input);
    for (const std::string_view word : {"2101", "2201", "2001", "2301"}) {
        fuzz::decipher("vx-crypt-2", 1, known::crypt2_v1_key,
                       fuzz::xvxc_header(word, 16, input.size()) + std::string(input));
    }
}
