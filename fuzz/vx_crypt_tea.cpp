// The input as a vx-crypt-tea blob.
#include "support/decipher.h"

FUZZ_TARGET(input, vorn::steps::crypt) { fuzz::decipher("vx-crypt-tea", 0, "0123456789abcdef", input); }
