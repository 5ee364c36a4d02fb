#include <tomcrypt.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/codec/blob_cipher.h"
#include "runtime/core/memory.h"
#include "runtime/core/metrics.h"
#include "runtime/core/random.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/time.h"
#include "runtime/io/file.h"
#include "runtime/text/string.h"
#include "service/crypt/algorithm.h"
#include "service/crypt/crypt.h"
#include "service/crypt/dh.h"
#include "service/crypt/random_generator.h"

VORN_SOURCE(encryption, "vorn_crypt");

namespace {

using vorn::crypt::Status;

constexpr const vx_crypt_descriptor* rows[] = {&vx_crypt1, &vx_crypt2, &vx_crypt3, &vx_crypt4};
constexpr char tea_name[] = "vx-crypt-tea";
constexpr uint64_t tea_nonce_size = 4;

constinit std::atomic<int> md5{-1};
constinit std::atomic<int> aes{-1};

constexpr vorn::Step steps[] = {
    vorn::steps::memory,
    vorn::steps::string,
    vorn::steps::time,
    vorn::steps::file_system,
    vorn::steps::utils,
    vorn::steps::random,
    {.start = vorn::crypt::start_suite, .stop = vorn::crypt::stop_suite},
};
constinit vorn::CountedStart package{steps, vorn_source.name};

vorn_result result_of(Status status) {
    switch (status) {
        case Status::ok: return vorn::ok;
        case Status::integrity: return vorn::failure(vorn::Package::encryption, vorn::Message::io_error);
        case Status::no_memory: return vorn::failure(vorn::Package::encryption, vorn::Message::out_of_memory);
        case Status::invalid: return vorn::failure(vorn::Package::encryption, vorn::Message::invalid_argument);
        case Status::out_of_range: return vorn::failure(vorn::Package::encryption, vorn::Message::index_out_of_range);
    }
    return vorn::failure(vorn::Package::encryption, vorn::Message::unfathomable);
}

const vx_crypt_descriptor* find_name(const char* name) {
    for (const vx_crypt_descriptor* row : rows) {
        if (std::strcmp(row->name, name) == 0) return row;
    }
    return nullptr;
}

// vx-crypt-tea sizes its output here, and the construction is the encoded blobs' with words in big-endian order.
vorn_result run_tea(bool encrypting, vorn::Bytes key, vorn::Bytes input, uint8_t** output, uint64_t* output_length) {
    const vorn_result unfathomable = vorn::failure(vorn::Package::encryption, vorn::Message::unfathomable);
    if (!encrypting && input.size() < tea_nonce_size) return unfathomable;
    uint64_t size = encrypting ? input.size() + tea_nonce_size : input.size() - tea_nonce_size;
    vorn::Block<uint8_t> out = vorn::allocate<uint8_t>(size + 1);
    if (!out) return vorn::failure(vorn::Package::encryption, vorn::Message::out_of_memory);
    const auto direction = encrypting ? vorn::salted_tea_encrypt : vorn::salted_tea_decrypt;
    if (direction(std::endian::big, key.data(), key.size(), input.data(), input.size(), out.get(), &size) != vorn::ok) {
        return unfathomable;
    }
    out.get()[size] = 0;
    *output_length = size;
    *output = out.take();
    return vorn::ok;
}

// Reports a failure once, at the end.
vorn_result run(bool encrypting, const char* name, uint32_t version, const void* key, uint64_t key_length,
                const void* input, uint64_t input_length, void** output, uint64_t* output_length) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!key || !input || input_length == 0 || !output || !output_length) return VORN_FAIL(invalid_argument);

    const vorn::Stopwatch stopwatch;
    vorn_crypt_context context{};
    const vorn::Finally wipe_context([&] { vorn::wipe(context.session_key); });
    const vorn::Bytes data = vorn::bytes_of(input, input_length);
    uint8_t* out = nullptr;
    uint64_t out_length = 0;
    vorn_result result = vorn::ok;
    if (!name) {
        out = static_cast<uint8_t*>(vorn_memory_dup(input, input_length));
        out_length = input_length;
        if (!out) result = vorn::failure(vorn::Package::encryption, vorn::Message::out_of_memory);
    } else if (const vx_crypt_descriptor* row = find_name(name)) {
        const auto operation = encrypting ? row->encrypt : row->decrypt;
        result =
            result_of(operation(static_cast<const char*>(key), key_length, data, &out, &out_length, version, &context));
    } else if (std::strcmp(name, tea_name) == 0) {
        result = run_tea(encrypting, vorn::bytes_of(key, key_length), data, &out, &out_length);
    } else {
        result = vorn::failure(vorn::Package::encryption, vorn::Message::unsupported_algorithm);
    }
    VORN_LOG_METRICS(stopwatch, encrypting ? "encrypt" : "decrypt", input_length, result, name ? name : "");
    if (result != vorn::ok) return VORN_REPORT(result);
    *output = out;
    *output_length = out_length;
    return vorn::ok;
}

struct BufferSizes {
    uint64_t public_size, private_size;
};

// The buffers of new key texts: each has room for its text and a NUL.
BufferSizes buffer_sizes(const vx_crypt_descriptor* row, uint32_t version) {
    constexpr BufferSizes crypt4[] = {{82, 166}, {82, 166}, {102, 186}, {218, 306}, {218, 422}};
    if (row == &vx_crypt1) return {219, 418};
    if (row == &vx_crypt2) return {52, 52};
    if (row == &vx_crypt3) return {218, 422};
    return crypt4[version];
}

vorn::Block<char> zeroed_text(uint64_t size) {
    return vorn::Block<char>(static_cast<char*>(vorn_memory_calloc(1, size)));
}

}  // namespace

int vorn::crypt::md5_index() { return md5.load(std::memory_order_relaxed); }
int vorn::crypt::aes_index() { return aes.load(std::memory_order_relaxed); }

vorn_result vorn::crypt::start_suite() {
    // Our own index, not a search by name, says whether our generator is registered.
    if (vx_prng_index() < 0 && vx_prng_register() != 0) return VORN_REPORT(start_failed);
    const int md5_registered = register_hash(&md5_desc);
    const int aes_registered = register_cipher(&rijndael_desc);
    if (md5_registered < 0 || find_hash_id(md5_desc.ID) < 0 || aes_registered < 0 ||
        vorn_dh_groups_load() != CRYPT_OK) {
        vx_prng_release();
        return VORN_REPORT(start_failed);
    }
    md5 = md5_registered;
    aes = aes_registered;
    return ok;
}

vorn_result vorn::crypt::stop_suite() {
    vorn_dh_groups_unload();
    vx_prng_release();
    md5 = -1;
    aes = -1;
    return ok;
}

vorn::crypt::Status vorn::crypt::allocate_output(uint64_t size, Block<uint8_t>* output) {
    if (size == 0) return VX_REFUSE(invalid, "bad isize %llu", 0ULL);
    *output = allocate<uint8_t>(size + 1);
    if (!*output) return VX_REFUSE(no_memory, "allocate %llu", static_cast<unsigned long long>(size + 1));
    return Status::ok;
}

vorn::crypt::Status vorn::crypt::allocate_blob(Bytes plain, uint64_t overhead, Block<uint8_t>* output) {
    if (plain.size() > largest_plain) {
        return VX_REFUSE(invalid, "bad isize %llu", static_cast<unsigned long long>(plain.size()));
    }
    return allocate_output(plain.size() + overhead, output);
}

bool vorn::crypt::same_bytes(Bytes one, Bytes other) {
    if (one.size() != other.size()) return false;
    uint8_t difference = 0;
    for (size_t index = 0; index < one.size(); ++index)
        difference = static_cast<uint8_t>(difference | (one[index] ^ other[index]));
    return difference == 0;
}

const vx_crypt_descriptor* vx_crypt_find(uint32_t number) {
    for (const vx_crypt_descriptor* row : rows) {
        if (row->number == number) return row;
    }
    return nullptr;
}

vorn_result vorn_crypt_initialize() { return package.initialize(); }
vorn_result vorn_crypt_shutdown() { return package.shutdown(); }

vorn_result vorn_crypt_encrypt(const char* name, uint32_t version, const void* key, uint64_t key_length,
                               const void* input, uint64_t input_length, void** output, uint64_t* output_length) {
    return run(true, name, version, key, key_length, input, input_length, output, output_length);
}

vorn_result vorn_crypt_decrypt(const char* name, uint32_t version, const void* key, uint64_t key_length,
                               const void* input, uint64_t input_length, void** output, uint64_t* output_length) {
    return run(false, name, version, key, key_length, input, input_length, output, output_length);
}

vorn_result vorn_crypt_generate_keypair(const char* name, uint32_t version, char** public_key, char** private_key) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!name || !public_key || !private_key) return VORN_FAIL(invalid_argument);
    const vx_crypt_descriptor* row = find_name(name);
    if (!row) return VORN_FAIL(unsupported_algorithm);
    if ((row == &vx_crypt4 && version > 4) || (row == &vx_crypt2 && version > 2)) return VORN_FAIL(invalid_argument);

    const BufferSizes sizes = buffer_sizes(row, version);
    VORN_LOG(debug, "Allocate for private key for %s, version %u", name, version);
    vorn::Block<char> private_text = zeroed_text(sizes.private_size);
    if (!private_text) return VORN_FAIL(out_of_memory);
    VORN_LOG(debug, "Allocate for public key for %s, version %u", name, version);
    vorn::Block<char> public_text = zeroed_text(sizes.public_size);
    if (!public_text) return VORN_FAIL(out_of_memory);

    VORN_TRY(VORN_REPORT(result_of(row->generate_key_pair(public_text.get(), private_text.get(), version))));
    *public_key = public_text.take();
    *private_key = private_text.take();
    return vorn::ok;
}

vorn_result vorn_crypt_check_public_key(const char* name, uint32_t version, const char* key, uint64_t key_length) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!name || !key) return VORN_FAIL(invalid_argument);
    const vx_crypt_descriptor* row = find_name(name);
    if (!row) return VORN_FAIL(unsupported_algorithm);
    // The import reads no filler, but a peer's text goes back out in a header: any byte there but a hex digit could
    // end that header and start another.
    if (!std::all_of(key, key + key_length, vorn_string_is_xdigit)) return VORN_FAIL(invalid_argument);
    vorn::crypt::KeyBytes bytes;
    if (row->import_key(vorn::crypt::public_key, key, key_length, &bytes, version) != Status::ok) {
        return VORN_FAIL(invalid_argument);
    }
    return vorn::ok;
}
