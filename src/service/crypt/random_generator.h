// The generator "vx_prng", from which every random value of the cipher suite comes. It reads the system's random
// source, and when that fails, a SHA-1 chain over the time and a small pool that every read stirs.
#pragma once

#include <tomcrypt.h>

#include <cstdint>

// Registers the generator with the crypto library and starts it: 0, or 5 when either fails.
uint32_t vx_prng_register();

// Lets the system's source go and withdraws the registration. Registering again acquires the source anew.
void vx_prng_release();

// The generator's index in the crypto library's registry; -1 while it is not registered.
int32_t vx_prng_index();

// The state that every read is handed. The generator keeps nothing in it.
prng_state* vx_prng_state();

// The descriptor's operations. A read answers the number of bytes written: all that were asked for, unless the
// fallback's hash failed.
int vx_prng_start(prng_state* state);
int vx_prng_add_entropy(const unsigned char* bytes, unsigned long length, prng_state* state);
int vx_prng_ready(prng_state* state);
unsigned long vx_prng_read(unsigned char* output, unsigned long length, prng_state* state);

namespace vorn::crypt {

// Whether all `n` bytes came from the generator. False while it is not registered.
bool random_fill(void* output, uint64_t n);

}  // namespace vorn::crypt
