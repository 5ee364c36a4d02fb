// The records of one look-up: the context behind a look-up handle, the caller's requests with their data items and
// options, and the response slots of the protocol requests sent for them.
//
// A context is used by one thread at a time. Its requests and slots keep the order in which they came; the tables are
// made on first use. Releasing a context releases everything it holds.
#pragma once

#include <cstdint>

#include "mervo/kmo.h"
#include "mervo/lookup.h"
#include "mervo/storage.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/vector.h"
#include "runtime/core/guards.h"

struct vorn_hdo_node;
struct vorn_stream_record;
struct vorn_yelt_transaction;

namespace sdkmgr::lookup {

inline constexpr uint32_t context_magic = 0x9C7667C9;

// The context's mode flags.
namespace mode {
inline constexpr uint32_t cache_only = 0x1;
inline constexpr uint32_t cache_only_given = 0x2;  // set beside cache_only by the cache-usage option; nothing reads it
inline constexpr uint32_t no_cache_read = 0x4;
inline constexpr uint32_t no_cache_write = 0x8;
inline constexpr uint32_t no_cache = no_cache_read | no_cache_write;
inline constexpr uint32_t set_by_option = 0x100000;  // the user's look-up mode is not read
}  // namespace mode

// The statuses that the caller's callback hears.
namespace status {
inline constexpr uint32_t none = MERVO_LOOKUP_STATUS_NONE;
inline constexpr uint32_t cache_check = MERVO_LOOKUP_STATUS_CACHE_CHECK;
inline constexpr uint32_t cache_hit = MERVO_LOOKUP_STATUS_CACHE_HIT;
inline constexpr uint32_t cache_miss = MERVO_LOOKUP_STATUS_CACHE_MISS;
inline constexpr uint32_t cache_full = MERVO_LOOKUP_STATUS_CACHE_FULL;
inline constexpr uint32_t connecting = MERVO_LOOKUP_STATUS_CONNECTING;
inline constexpr uint32_t sending = MERVO_LOOKUP_STATUS_SENDING;
inline constexpr uint32_t receiving = MERVO_LOOKUP_STATUS_RECEIVING;
inline constexpr uint32_t disconnected = MERVO_LOOKUP_STATUS_DISCONNECTED;
inline constexpr uint32_t error = MERVO_LOOKUP_STATUS_ERROR;
}  // namespace status

}  // namespace sdkmgr::lookup

// A stored answer that the query cache keeps for a revision check, with the interface that releases it.
struct sdkmgr_query_cache_record {
    const mervo_storage_interface* storage = nullptr;
    mervo_storage_record_handle record = nullptr;

    ~sdkmgr_query_cache_record();
};

// One data item of a request: a text value or a tree (a data object read into one).
struct sdkmgr_lookup_yelt_data {
    vorn::Block<char> key;  // the caller's mervo_lookup_data_... key
    vorn::Block<char> value;
    vorn::Ref<vorn_hdo_node> node;
    uint32_t ordinal = 0;  // the caller's ordinal minus one
};

// One request of the caller, or one made inside the engine (follow-ups, chunks).
struct sdkmgr_lookup_yelt_request {
    vorn::Block<char> type_key;  // copied, so that the caller need not keep it
    uint32_t type_code = 0;      // the key's code, with data classes and option bits folded in
    vorn::Block<char> ident;
    vorn::Vector<vorn::Owned<sdkmgr_lookup_yelt_data>> data;
    vorn::StringMap options{vorn::container::locked};  // request options other than cache usage, in their order
    vorn::StringMap side_values;                       // match locator, aspect ratio, track matched
    uint32_t range_start = 0;
    uint32_t range_end = 0;
    vorn::Block<char> service;  // copied, like the type key
    uint8_t replace = 0;
    mervo_kmo_handle submitted = nullptr;  // an album data object to submit, with a reference

    ~sdkmgr_lookup_yelt_request();
};

// One protocol request sent under a context.
struct sdkmgr_lookup_yelt_slot {
    uint32_t type_code = 0;
    char cache_key[33] = {};  // 32 hexadecimal digits once the query cache computed it
};

using sdkmgr_lookup_status_callback = mervo_lookup_status_callback;

struct sdkmgr_lookup_yelt_context {
    uint32_t magic = sdkmgr::lookup::context_magic;
    vorn::Ref<vorn_yelt_transaction> transaction;
    vorn::Table<vorn::Ref<vorn_hdo_node>> parsed;  // ident -> response tree read once
    vorn::Block<char> service_url;
    vorn::Block<char> network_interface;
    vorn::Table<vorn::Owned<sdkmgr_lookup_yelt_slot>> slots{vorn::container::locked};
    uint32_t pending = 0;                            // protocol requests added to the transaction
    vorn::Table<vorn::Ref<vorn_stream_record>> raw;  // ident -> answers from the cache or made here
    vorn::Table<vorn::Owned<sdkmgr_query_cache_record>> expired;
    int32_t cache_expiration = -1;  // seconds; -1 when the user sets none
    uint32_t mode = 0;
    sdkmgr_lookup_status_callback status = nullptr;
    void* status_data = nullptr;
    char client[42] = {};  // client id and tag, cut to 41 characters
    vorn::Table<vorn::Owned<sdkmgr_lookup_yelt_request>> requests{vorn::container::locked};
    mervo_locale_handle locale = nullptr;  // with a reference
    uint32_t followup_bits = 0;
    vorn::Table<vorn::Ref<vorn_hdo_node>> built;  // ident -> restructured answer, handed out again

    ~sdkmgr_lookup_yelt_context();
};
