// The built-in content provider's content request: what is asked for, for whom, and how the fetch reports.
#pragma once

#include <cstdint>

#include "mervo/content.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/guards.h"

struct sdkmgr_content_request {
    static constexpr uint32_t kind = 0x2CCCCCC0;

    uint32_t type = kind;
    mervo_user_handle user = nullptr;  // with a reference
    vorn::Block<char> content_kind;    // the service's word for the content type, or the type key itself
    // A data key may hold several values, in the order in which they were set.
    vorn::StringMap data{vorn::container::case_sensitive | vorn::container::multi_value};
    vorn::StringMap options{vorn::container::case_sensitive};
    mervo_content_status_callback status = nullptr;
    void* status_data = nullptr;
    vorn::Block<char> inflight_key;  // while this request is the one that downloads the key
    int32_t expiration = -1;         // seconds, the user's; -1 when the user has none
};

namespace sdkmgr::content {

// The statuses of a fetch.
enum class Status : uint32_t {
    cache_lookup = 4,
    cache_hit = 5,
    cache_miss = 6,
    cache_full = 7,
    connecting = 8,
    sending = 9,
    receiving = 10,
    disconnected = 11,
};

struct StatusRecord {
    uint32_t size;
    uint32_t status;
};
static_assert(sizeof(StatusRecord) == 8);

struct ProgressRecord {
    uint32_t size;
    uint32_t status;
    uint64_t step_bytes;
    uint64_t bytes_so_far;
    uint64_t total_bytes;
};
static_assert(sizeof(ProgressRecord) == 32);

// Tells the request's callback, when it has one; the abort byte is not read.
inline void report(const sdkmgr_content_request& request, Status status) {
    if (!request.status) return;
    const StatusRecord record{sizeof record, static_cast<uint32_t>(status)};
    uint8_t abort = 0;
    request.status(request.status_data, &record, &abort);
}

}  // namespace sdkmgr::content
