// Submits of opaque data above 1 MiB travel in chunks: the last ones first, each in a transaction of its own, and the
// first with the main transaction. The chunks are cut in place from the caller's text.
#include <algorithm>
#include <string_view>
#include <utility>

#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "runtime/core/time.h"
#include "runtime/io/stream.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;
using Request = sdkmgr_lookup_yelt_request;

constexpr uint64_t chunk_size = 0x100000;
constexpr const char* opaque_key = "mervo_lookup_data_opaque_data";

bool is_continuation(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// The length of the complete character of one to three bytes at `at`, or 0.
uint64_t short_character_at(const char* text, uint64_t at, uint64_t end) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const uint64_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || at + length > end) return 0;
    for (uint64_t i = 1; i < length; ++i) {
        if (!is_continuation(text[at + i])) return 0;
    }
    return length;
}

// Where a chunk that should start at `start` and end at `end` starts: never inside a character, and past the one
// character that begins there, which stays with the chunk in front. Either way the front gains at most three bytes.
uint64_t cut_at(const char* text, uint64_t start, uint64_t end) {
    // A character has at most three bytes after its lead; a longer run is no text, and is cut where it falls.
    uint64_t at = start;
    while (at < end && at - start < 3 && is_continuation(text[at])) ++at;
    if (at == end || is_continuation(text[at])) return start;
    return at != start ? at : at + short_character_at(text, at, end);
}

struct ChunkKeys {
    const char* id;
    const char* count;
};

vorn_result chunk_keys_add(Request* request, const ChunkKeys& keys, uint64_t ordinal) {
    char ord[24];
    vorn_string_snprintf(ord, sizeof ord, "%llu", static_cast<unsigned long long>(ordinal));
    VORN_TRY(_sdkmgr_lookup_yelt_data_add(request, "mervo_lookup_data_chunk_id", keys.id, 0));
    VORN_TRY(_sdkmgr_lookup_yelt_data_add(request, "mervo_lookup_data_chunk_ord", ord, 0));
    return _sdkmgr_lookup_yelt_data_add(request, "mervo_lookup_data_chunk_count", keys.count, 0);
}

// The service's verdict on one chunk.
vorn_result chunk_answer(Context* chunk, const char* ident) {
    vorn::Ref<vorn_stream_record> stream;
    uint32_t response_code = 0;
    VORN_TRY(
        VORN_REPORT(vorn_yelt_transaction_get_response(chunk->transaction.get(), ident, stream.out(), &response_code)));
    uint32_t result = 0;
    vorn_yelt_response_code_to_error(response_code, &result);
    return VORN_REPORT(result);
}

// Sends one chunk in a context of its own: the request again, with the chunk in place of the whole text.
vorn_result chunk_send(Context* context, const Request& request, const sdkmgr_lookup_yelt_data* opaque,
                       const char* text, const ChunkKeys& keys, uint64_t ordinal) {
    Context* made = nullptr;
    VORN_TRY(_sdkmgr_lookup_yelt_followup_context_create(context, &made));
    const vorn::Owned<Context> chunk(made);
    Request* copy = nullptr;
    VORN_TRY(_sdkmgr_lookup_yelt_request_create(chunk.get(), "mervo_lookup_type_submit", request.ident.get(),
                                                request.service.get(), request.replace, &request.options, &copy));
    for (const sdkmgr_lookup_yelt_data* item : request.data) {
        if (item->node) {
            VORN_TRY(_sdkmgr_lookup_yelt_data_add_node(copy, item->key.get(), item->node.get(), item->ordinal));
        } else {
            const char* value = item == opaque ? text : item->value.get();
            VORN_TRY(_sdkmgr_lookup_yelt_data_add(copy, item->key.get(), value, item->ordinal));
        }
    }
    VORN_TRY(chunk_keys_add(copy, keys, ordinal));
    VORN_TRY(_sdkmgr_lookup_yelt_request_build(chunk.get(), copy));
    VORN_TRY(_sdkmgr_lookup_yelt_send(chunk.get()));
    return chunk_answer(chunk.get(), request.ident.get());
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_submit_chunked(Context* context, Request* request, lookup::ChunkFront* front) {
    if (!context || !request || !front || vorn::yelt::kind_of(request->type_code) != vorn::yelt::kind::submit) {
        return VORN_FAIL(invalid_argument);
    }
    const sdkmgr_lookup_yelt_data* opaque = request->data.find_if(
        [](const sdkmgr_lookup_yelt_data* item) { return vorn_string_equal(item->key.get(), opaque_key, true); });
    if (!opaque || !opaque->value) return vorn::ok;
    char* text = opaque->value.get();
    const uint64_t length = vorn_string_length(text);
    if (length <= chunk_size) return vorn::ok;

    const uint64_t count = (length + chunk_size - 1) / chunk_size;
    const uint64_t now = vorn_time_now_us();
    char id[96];
    vorn_string_snprintf(id, sizeof id, "%s_%llu.%06llu", context->client,
                         static_cast<unsigned long long>(now / 1000000),
                         static_cast<unsigned long long>(now % 1000000));
    char count_text[24];
    vorn_string_snprintf(count_text, sizeof count_text, "%llu", static_cast<unsigned long long>(count));
    const ChunkKeys keys{id, count_text};

    // Each chunk is copied into its own request, so a cut lasts only while that request is made.
    uint64_t end = length;
    for (uint64_t ordinal = count; ordinal > 1; --ordinal) {
        const uint64_t start = cut_at(text, end - std::min(chunk_size, end), end);
        const char kept = std::exchange(text[end], '\0');
        const vorn_result sent = chunk_send(context, *request, opaque, text + start, keys, ordinal);
        text[end] = kept;
        if (sent != vorn::ok) return sent;
        end = start;
    }
    // The front stays in the caller's request and goes with the main transaction.
    *front = {text + end, text[end], request->data.size(), request->type_code};
    text[end] = '\0';
    if (const vorn_result added = chunk_keys_add(request, keys, 1)) {
        sdkmgr::lookup::chunk_front_undo(request, front);
        return added;
    }
    return vorn::ok;
}

namespace sdkmgr::lookup {

void chunk_front_undo(sdkmgr_lookup_yelt_request* request, ChunkFront* front) {
    if (!front->cut) return;
    *front->cut = front->byte;
    while (request->data.size() > front->items) request->data.remove_at(request->data.size() - 1);
    request->type_code = front->type_code;
    *front = {};
}

}  // namespace sdkmgr::lookup
