/*
 * Keeps one current cipher record and hands out counted references to it. yelt_cipher_state_create
 * and yelt_cipher_state_accept_server_key each fill a fresh record while no other thread can see
 * it, then install it; the record it displaces lives on until its last holder lets go. slot_lock
 * guards the pointer alone, since the texts and versions of an installed record are not written
 * again. Each successful yelt_cipher_state_get needs a matching yelt_cipher_state_release.
 */
#include "service/crypt/cipher_state.h"

#include <utility>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"
#include "service/crypt/crypt.h"

VORN_SOURCE(yelt, "yelt_cipher_state");

namespace {

constinit uint32_t slot_lock = 0;
constinit yelt_cipher_state* current = nullptr;

void free_secret(char* text) {
    if (!text) return;
    for (char* place = text; *place; ++place) *place = 0;
    // The compiler must take the zeros to be read here, or it would not write them.
    asm volatile("" : : "r"(text) : "memory");
    vorn_memory_free(text);
}

// Also runs on a record that was only partly filled when memory ran out, so some of the texts may
// be NULL.
void destroy_record(yelt_cipher_state* record) {
    vorn_memory_free(record->client_algorithm);
    vorn_memory_free(record->client_public_key);
    free_secret(record->client_private_key);
    vorn_memory_free(record->server_public_key);
    vorn_memory_free(record->server_algorithm);
    vorn::destroy(record);
}

struct DestroyState {
    void operator()(yelt_cipher_state* record) const { destroy_record(record); }
};
using NewState = vorn::Guard<yelt_cipher_state, DestroyState>;

// A copy of a text that may be NULL. False when memory runs out.
bool copy_text(const char* text, char** copy) {
    *copy = text ? vorn_string_dup(text) : nullptr;
    return !text || *copy;
}

NewState new_record() {
    vorn::Owned<yelt_cipher_state> made = vorn::create<yelt_cipher_state>();
    return NewState(made.take());
}

// Puts a new record in the slot, and lets the caller's hold on it go.
void install(NewState record) {
    // The slot takes its own reference first; releasing before that would drop the only one and
    // destroy the record.
    yelt_cipher_state_set(record.get());
    yelt_cipher_state_release(record.take());
}

}  // namespace

vorn_result yelt_cipher_state_init(const char* algorithm, uint32_t version) {
    return yelt_cipher_state_create(algorithm, version);
}

void yelt_cipher_state_done() {
    yelt_cipher_state* old;
    {
        const vorn::SpinLock lock(slot_lock);
        old = std::exchange(current, nullptr);
    }
    yelt_cipher_state_release(old);
}

vorn_result yelt_cipher_state_create(const char* algorithm, uint32_t version) {
    if (!algorithm || version == 0) return VORN_FAIL(invalid_argument);
    vorn::Block<char> public_key, private_key;
    VORN_TRY(vorn_crypt_generate_keypair(algorithm, version, public_key.out(), private_key.out()));

    NewState record = new_record();
    if (!record) {
        // The record does not own the private key yet, so it is wiped here. Once it is assigned,
        // destroy_record does that.
        free_secret(private_key.take());
        return VORN_FAIL(out_of_memory);
    }
    record->client_version = version;
    record->client_public_key = public_key.take();
    record->client_private_key = private_key.take();
    if (!copy_text(algorithm, &record->client_algorithm)) return VORN_FAIL(out_of_memory);
    install(std::move(record));
    return vorn::ok;
}

void yelt_cipher_state_set(yelt_cipher_state* record) {
    // Added before the swap, so that setting the record that is already current takes its count
    // from 1 to 2 and back, without reaching 0. The old record is released outside the lock, so no
    // thread spins while it is destroyed.
    record->references.add();
    yelt_cipher_state* old;
    {
        const vorn::SpinLock lock(slot_lock);
        old = std::exchange(current, record);
    }
    yelt_cipher_state_release(old);
}

vorn_result yelt_cipher_state_get(yelt_cipher_state** record) {
    if (!record) return VORN_FAIL(invalid_argument);
    const vorn::SpinLock lock(slot_lock);
    if (!current) return VORN_FAIL(not_initialized);
    // Must happen under the lock: otherwise another thread could replace the record and drop its
    // last reference between the read and the add.
    current->references.add();
    *record = current;
    return vorn::ok;
}

void yelt_cipher_state_release(yelt_cipher_state* record) {
    if (record && record->references.drop()) destroy_record(record);
}

vorn_result yelt_cipher_state_accept_server_key(const char* server_algorithm, uint32_t server_version,
                                                const char* server_key) {
    vorn::Ref<yelt_cipher_state> old;
    VORN_TRY(yelt_cipher_state_get(old.out()));
    // An unchanged announcement ends here and the current record stays. All three must match, so a
    // new version alone makes a new record.
    if (vorn_string_equal(old->server_algorithm, server_algorithm, false) &&
        vorn_string_equal(old->server_public_key, server_key, false) && old->server_version == server_version) {
        return vorn::ok;
    }

    NewState record = new_record();
    if (!record) return VORN_FAIL(out_of_memory);
    record->client_version = old->client_version;
    record->server_version = server_version;
    // Each record frees its own texts, so the client's are duplicated, not shared. The reference
    // in old keeps the sources alive meanwhile.
    if (!copy_text(old->client_algorithm, &record->client_algorithm) ||
        !copy_text(old->client_public_key, &record->client_public_key) ||
        !copy_text(old->client_private_key, &record->client_private_key) ||
        !copy_text(server_algorithm, &record->server_algorithm) || !copy_text(server_key, &record->server_public_key)) {
        return VORN_FAIL(out_of_memory);
    }
    install(std::move(record));
    return vorn::ok;
}
