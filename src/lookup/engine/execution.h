// What the files of execution share: the transactions they make for a context, and the texts they write.
#pragma once

#include <cstdint>

#include "lookup/engine/context.h"
#include "runtime/core/guards.h"
#include "runtime/core/result.h"

struct vorn_yelt_transaction;

namespace sdkmgr::lookup {

// A new transaction for the client, whose progress goes to the context's status callback.
vorn_result transaction_create(sdkmgr_lookup_yelt_context* context, const char* client_id,
                               vorn::Ref<vorn_yelt_transaction>* transaction);

// The ident and service name of the requests that open and register: "HELLO", "mgr".
inline constexpr char hello_ident[] = "HELLO";
inline constexpr char hello_service[] = "mgr";

// Request families, in bits 8-15 of a type code.
namespace family {
inline constexpr uint32_t mask = 0xFF00;
inline constexpr uint32_t chained = 0x500;
inline constexpr uint32_t fingerprint = 0x700;
inline constexpr uint32_t opaque = 0xA00;
inline constexpr uint32_t xid = 0xC00;
}  // namespace family

// What the front chunk of a submit changed in the caller's request: the NUL that ends it (with the byte it replaced),
// the chunk keys added after the first `items` data items, and the type code from before they were folded in.
struct ChunkFront {
    char* cut = nullptr;
    char byte = 0;
    uint32_t items = 0;
    uint32_t type_code = 0;
};

// Makes the request as the caller left it once its front chunk is built, so that another execution sends it whole.
void chunk_front_undo(sdkmgr_lookup_yelt_request* request, ChunkFront* front);

// "<prefix><ident>" in a new block; empty when memory runs out.
vorn::Block<char> prefixed(const char* prefix, const char* ident);

}  // namespace sdkmgr::lookup
