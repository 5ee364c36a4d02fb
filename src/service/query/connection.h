// The connection of a transaction: its URL, its headers, the key exchange, compression and encipherment of the body,
// and a response record for each post. Used under the transaction's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/vector.h"
#include "runtime/core/atomic.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"
#include "service/crypt/cipher_state.h"
#include "service/http/http.h"
#include "service/query/query.h"

struct yelt_response_record;

namespace vorn::yelt {

// One RESPONSE of an answer: where its start tag begins and where its end tag ends in the plain body (0 when the body
// ends before it does), its IDENT (unescaped) and CODE.
struct Found {
    uint64_t offset;
    uint64_t end;
    uint64_t ident_offset;  // into the record's ident texts
    uint64_t ident_length;
    uint32_t code;
};

}  // namespace vorn::yelt

// The answer to one post. Counted: the pending vector, the transaction and each stream over it hold references.
struct yelt_response_record {
    using Completion = void (*)(void* data, yelt_response_record* record, uint8_t* abort);

    vorn::RefCount references;
    Completion completion = nullptr;
    void* completion_data = nullptr;

    // From X-VX-Encryption and X-VX-Compression.
    vorn::Block<char> algorithm;
    uint32_t key_version = 0;
    vorn::Block<char> key;
    vorn::Block<char> compression;

    vorn::Block<char> body;  // always ends with a NUL
    uint64_t length = 0;
    uint64_t capacity = 0;
    bool complete = false;  // the whole body arrived

    // Made once, by the first look for a RESPONSE: the plain body (the body itself when it is not compressed), and
    // the RESPONSE elements in it.
    vorn_critsec lock;
    bool indexed = false;
    vorn_result index_result = vorn::ok;  // how reading the body for the index ended
    vorn::Block<char> inflated;
    uint64_t plain_length = 0;
    vorn::Block<vorn::yelt::Found> found;
    uint64_t found_count = 0;
    vorn::Block<char> idents;
    vorn::Table<const uint64_t> by_ident{vorn::container::case_sensitive};  // ident -> its first RESPONSE in `found`

    const char* plain() const { return inflated ? inflated.get() : body.get(); }
};

void yelt_response_record_release(yelt_response_record* record);
inline void vorn_dispose(yelt_response_record* record) { yelt_response_record_release(record); }

// A new stream over the plain answer from its start; it holds a reference to the record.
vorn_result yelt_stream_open(yelt_response_record* record, vorn_stream_record** stream);

// A new stream from the start tag of the first RESPONSE whose IDENT is `ident`, and its CODE. None: 0x10160003; a
// body that cannot be read up to there: its failure.
vorn_result yelt_stream_find_response(yelt_response_record* record, std::string_view ident, vorn_stream_record** stream,
                                      uint32_t* code);

namespace vorn::yelt {

using Records = Vector<Guarded<yelt_response_record, yelt_response_record_release>>;

struct Connection {
    static constexpr uint32_t type_value = 0xAB13CDEF;

    uint32_t type = type_value;
    StringMap options;

    // Progress, for the callback.
    uint64_t sent = 0;
    uint64_t received = 0;
    uint64_t send_total = 0;
    std::atomic<uint64_t> receive_total{0};

    Records pending{container::locked};
    yelt_progress_callback progress = nullptr;
    void* progress_data = nullptr;
    bool multipart_pending = false;
    // A new connection was made during the request under way.
    std::atomic<bool> connected_anew{false};
    // A byte of the answer to the request under way arrived.
    std::atomic<bool> answer_begun{false};
    // Why the answer to the request under way could not be kept: the request fails with it rather than as aborted.
    std::atomic<vorn_result> answer_failure{ok};
    StringMap headers{container::case_sensitive};
    Ref<yelt_cipher_state> cipher;
    Block<char> client_id;
    Block<char> services;
    bool services_replaced = false;
    // Last, so that it goes first: its worker may still call back into the fields above.
    Ref<vorn_http_handle> http;
};

vorn_result connection_create(Owned<Connection>& connection, const char* client_id, yelt_progress_callback progress,
                              void* progress_data);

// Makes the HTTP handle by the options, once.
vorn_result connection_prepare(Connection& connection);

// Posts the body with the flags of vorn::yelt::send. The completion runs once the whole answer has arrived, with a
// reference that it keeps.
vorn_result connection_send(Connection& connection, uint32_t flags, const char* path, const char* body, uint64_t length,
                            yelt_response_record::Completion completion, void* data);

}  // namespace vorn::yelt
