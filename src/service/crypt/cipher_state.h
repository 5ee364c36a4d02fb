// The process-wide cipher state of the query protocol: the client's key pair, and the key that the service announced.
// A record never changes: a new one replaces it, and a reader keeps the record it got for as long as it holds it.
#pragma once

#include <cstdint>

#include "runtime/core/atomic.h"
#include "runtime/core/result.h"

struct yelt_cipher_state {
    vorn::RefCount references;
    char* client_algorithm;
    uint32_t client_version;
    char* client_public_key;
    char* client_private_key;
    char* server_public_key;  // NULL until the service sends one, and after it clears its key
    char* server_algorithm;   // NULL with the key
    uint32_t server_version;
};

// Creates the first record. For the start of the query protocol, which needs the cipher package running.
vorn_result yelt_cipher_state_init(const char* algorithm, uint32_t version);

// Lets the current record go. For the last stop of the query protocol.
void yelt_cipher_state_done();

// Installs a record with a new client key pair of the algorithm and version, and no server key. A NULL algorithm or
// version 0 is 0x90160001; the key pair's failure is answered as it comes.
vorn_result yelt_cipher_state_create(const char* algorithm, uint32_t version);

// Puts the record in the slot, with a reference of its own.
void yelt_cipher_state_set(yelt_cipher_state* record);

// The current record with a reference for the caller; 0x90160007 while there is none.
vorn_result yelt_cipher_state_get(yelt_cipher_state** record);

// Accepts NULL.
void yelt_cipher_state_release(yelt_cipher_state* record);

inline void vorn_dispose(yelt_cipher_state* record) { yelt_cipher_state_release(record); }

// Installs a record with the service's algorithm, version and key (NULL clears it) unless the current one has them.
vorn_result yelt_cipher_state_accept_server_key(const char* server_algorithm, uint32_t server_version,
                                                const char* server_key);
