// The built-in look-up provider: the caller's requests become one query transaction, the query cache answers what it
// can, the rest is sent, one pass of follow-up requests completes the answers, and each request's answer is handed
// out as a response data object.
//
// Results: 0x90800001 for a NULL or empty argument, 0x90800209 for an ident that names no request (or one taken),
// 0x9080000B for a key that the provider does not take, 0x90800002 when memory runs out. Best-effort steps (follow-ups
// and their merges) answer a failure as the status (failure & 0x1FFFF) | 0x10800000.
#pragma once

#include <cstdint>

#include "lookup/engine/context.h"
#include "mervo/kmo.h"
#include "mervo/listmanager.h"
#include "runtime/core/result.h"

struct vorn_hdo_node;
struct vorn_stream_record;
struct vorn_yelt_transaction;
struct mervo_kmo_interface;
struct mervo_userinfo_interface;
struct mervo_errorinfo_interface;
struct mervo_handlemanager_interface;

// ---- The provider (provider.cpp) ----

// Registers _mervo_lookup_provider_interface and fetches the tables it calls; a failure ends the manager's start.
vorn_result _sdkmgr_lookup_yelt_init();
// Gives the tables back, closes the query cache. Always 0.
vorn_result _sdkmgr_lookup_yelt_shutdown();

namespace sdkmgr::lookup {

// The tables fetched at start, valid between init and shutdown; only those two write them.
struct Interfaces {
    const mervo_kmo_interface* kmo = nullptr;
    const mervo_userinfo_interface* userinfo = nullptr;
    const mervo_listmanager_interface* lists = nullptr;
    const mervo_errorinfo_interface* errors = nullptr;
    const mervo_handlemanager_interface* handles = nullptr;
};
Interfaces& interfaces();

// The list manager's locale slots; an empty slot does nothing and succeeds, and so does a NULL locale.
vorn_result locale_addref(mervo_locale_handle locale);
void locale_release(mervo_locale_handle locale);

// Tells the caller's status callback of an error {24, 13, result, message}; what the callback leaves in the abort byte
// is not used.
void error_report(const sdkmgr_lookup_yelt_context* context, vorn_result result, const char* message);

// The service's texts for a failure to reach it, chosen by the low 16 bits; the empty text for others.
const char* transport_message(vorn_result result);

}  // namespace sdkmgr::lookup

vorn_result _sdkmgr_lookup_yelt_context_create(sdkmgr_lookup_status_callback status, void* data,
                                               sdkmgr_lookup_yelt_context** context);
vorn_result _sdkmgr_lookup_yelt_context_release(sdkmgr_lookup_yelt_context* context);
vorn_result _sdkmgr_lookup_yelt_request_add(sdkmgr_lookup_yelt_context* context, const char* type_key,
                                            const char* ident, const char* service, uint8_t replace);
// Also for requests made inside the engine: `options` (may be NULL) is copied. `request` (may be NULL) receives the
// request, which the context owns.
vorn_result _sdkmgr_lookup_yelt_request_create(sdkmgr_lookup_yelt_context* context, const char* type_key,
                                               const char* ident, const char* service, uint8_t replace,
                                               const vorn::StringMap* options, sdkmgr_lookup_yelt_request** request);
vorn_result _sdkmgr_lookup_yelt_request_data_set(sdkmgr_lookup_yelt_context* context, const char* ident,
                                                 const char* key, const char* value, uint32_t ordinal);
vorn_result _sdkmgr_lookup_yelt_request_data_kmo_set(sdkmgr_lookup_yelt_context* context, const char* ident,
                                                     const char* key, mervo_kmo_handle kmo, uint32_t ordinal);
vorn_result _sdkmgr_lookup_yelt_request_data_render_set(sdkmgr_lookup_yelt_context* context, const char* ident,
                                                        const char* key, const mervo_kmo_interface* kmo_interface,
                                                        mervo_kmo_handle kmo, uint32_t flags,
                                                        const char* render_template, uint32_t ordinal);
vorn_result _sdkmgr_lookup_yelt_request_option_set(sdkmgr_lookup_yelt_context* context, const char* ident,
                                                   const char* key, const char* value);
vorn_result _sdkmgr_lookup_yelt_option_set(sdkmgr_lookup_yelt_context* context, const char* key, const char* value);

// Adds a data item (a copy of the value, ordinal from 0) and folds its class and range into the request.
vorn_result _sdkmgr_lookup_yelt_data_add(sdkmgr_lookup_yelt_request* request, const char* key, const char* value,
                                         uint32_t ordinal);
// The same with a tree, which the item holds with a reference of its own.
vorn_result _sdkmgr_lookup_yelt_data_add_node(sdkmgr_lookup_yelt_request* request, const char* key, vorn_hdo_node* node,
                                              uint32_t ordinal);

// The progress callback of every transaction of a context.
vorn_result _sdkmgr_lookup_yelt_status_forward(void* context, uint32_t status, uint64_t a, uint64_t b, uint64_t c,
                                               uint8_t* abort);

// The album template that renders an album data object as the service writes albums, and the render flags of a
// request and of the cache update after a submit.
namespace sdkmgr::lookup {
inline constexpr uint32_t album_render_flags = 0x10080000;
inline constexpr uint32_t album_cache_render_flags = 1;
const sdkmgr_kmo_render_entry* album_template();
}  // namespace sdkmgr::lookup

// ---- Execution (execute.cpp, register.cpp, send.cpp, chunks.cpp) ----

namespace sdkmgr::lookup {
struct ChunkFront;
}  // namespace sdkmgr::lookup

vorn_result _sdkmgr_lookup_yelt_execute(sdkmgr_lookup_yelt_context* context, mervo_user_handle user,
                                        mervo_locale_handle locale);
vorn_result _sdkmgr_lookup_yelt_user_register(sdkmgr_lookup_yelt_context* context, mervo_user_handle user);
vorn_result _sdkmgr_lookup_yelt_hello_add(vorn_yelt_transaction* transaction, mervo_user_handle user);
vorn_result _sdkmgr_lookup_yelt_transaction_options_set(sdkmgr_lookup_yelt_context* context, mervo_user_handle user,
                                                        mervo_locale_handle locale, vorn_yelt_transaction* transaction);
vorn_result _sdkmgr_lookup_yelt_request_build(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request);
vorn_result _sdkmgr_lookup_yelt_chained_request_add(sdkmgr_lookup_yelt_context* context,
                                                    const sdkmgr_lookup_yelt_request* request, uint32_t extra_bits,
                                                    const char* input_ident, const char* new_ident);
vorn_result _sdkmgr_lookup_yelt_response_slot_add(sdkmgr_lookup_yelt_context* context, uint32_t type_code,
                                                  const char* ident);
vorn_result _sdkmgr_lookup_yelt_submit_chunked(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                                               sdkmgr::lookup::ChunkFront* front);
vorn_result _sdkmgr_lookup_yelt_send(sdkmgr_lookup_yelt_context* context);
vorn_result _sdkmgr_lookup_yelt_hello_response_check(sdkmgr_lookup_yelt_context* context);
vorn_result _sdkmgr_lookup_yelt_cache_only_answer(sdkmgr_lookup_yelt_context* context);
vorn_result _sdkmgr_lookup_yelt_response_synthesize(const char* ident, uint32_t type_code, vorn_stream_record** stream);
vorn_result _sdkmgr_lookup_yelt_followup_context_create(sdkmgr_lookup_yelt_context* context,
                                                        sdkmgr_lookup_yelt_context** followup);

// ---- Follow-ups (followups.cpp) and their merges (merges.cpp) ----

vorn_result _sdkmgr_lookup_yelt_followups_add(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                                              sdkmgr_lookup_yelt_context* followup);
vorn_result _sdkmgr_lookup_yelt_result_range_apply(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* primary);
vorn_result _sdkmgr_lookup_yelt_followups_merge(sdkmgr_lookup_yelt_context* context,
                                                sdkmgr_lookup_yelt_request* request,
                                                sdkmgr_lookup_yelt_context* followup);
// After an album submit (album_filing.cpp).
vorn_result _sdkmgr_lookup_yelt_submit_update_storage_album(sdkmgr_lookup_yelt_context* context,
                                                            sdkmgr_lookup_yelt_request* request);
// "DVD_SET", "MEDIA_OBJECT", "SERIES", "SEASON", "CONTRIBUTOR", "TVCHANNEL" by request kind; NULL for other kinds.
const char* _sdkmgr_lookup_yelt_video_element_name(uint32_t kind);

// ---- Processing (process.cpp, restructure_*.cpp, match_select.cpp) ----

// The response of an ident: the kept tree, a raw answer, or the transaction's; `node` (with a reference for the
// caller) and `code` may each be NULL, not both. An ident found nowhere answers a status whose low bits are 0x0003.
vorn_result _sdkmgr_lookup_yelt_response_get(sdkmgr_lookup_yelt_context* context, const char* ident,
                                             vorn_hdo_node** node, uint32_t* code);
// Forgets an ident's raw answer and kept tree, so that the next read takes the transaction's.
void _sdkmgr_lookup_yelt_response_forget(sdkmgr_lookup_yelt_context* context, const char* ident);
// The parser's element callback for response documents.
void _sdkmgr_lookup_yelt_response_element_filter(const char* name, vorn_hdo_node* node, const char** new_name);
// Match selection: the ALBUM node that match number `index` (from 1) of a response names, and its locator. Sets a
// found track's number on the locator and FULL_RESULT on the album.
vorn_result _sdkmgr_lookup_yelt_match_select(vorn_hdo_node* response, uint32_t index, vorn_hdo_node** album,
                                             vorn_hdo_node** locator);

namespace sdkmgr::lookup {

// Match selection for many results of one response: its locators, albums and tracks are indexed once, by rank and by
// identifier (first in order wins, without case). The response's locators, albums and tracks must stay where they are
// while the selection is used.
class MatchSelection {
public:
    explicit MatchSelection(vorn_hdo_node* response) : response_(response) {}
    vorn_result select(uint32_t index, vorn_hdo_node** album, vorn_hdo_node** locator);

private:
    vorn_result index();
    vorn_result by_identifier(vorn_hdo_node* locator, vorn::Ref<vorn_hdo_node>& album, const char** track_number);

    vorn_hdo_node* response_;
    bool indexed_ = false;
    vorn::Table<vorn_hdo_node> locators_;                                  // rank -> locator
    vorn::Table<vorn_hdo_node> track_tuis_;                                // TUI -> the first track of an album with it
    vorn::Table<vorn_hdo_node> track_ids_;                                 // VXUID -> the same
    vorn::Table<vorn_hdo_node> album_tuis_{vorn::container::multi_value};  // TUI -> the albums with it, in order
    vorn::Table<vorn_hdo_node> album_ids_{vorn::container::multi_value};   // VXUID -> the same
};

}  // namespace sdkmgr::lookup
vorn_result _sdkmgr_lookup_yelt_track_matched_mark(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response);
vorn_result _sdkmgr_lookup_yelt_track_response_build(vorn_hdo_node* response);
vorn_result _sdkmgr_lookup_yelt_video_match_count(vorn_hdo_node* response, uint32_t code, uint32_t* count);
bool _sdkmgr_lookup_yelt_aspect_ratio_match(vorn_hdo_node* object, const char* wanted);
vorn_result _sdkmgr_lookup_yelt_video_response_build(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response,
                                                     const char* context_name, vorn_hdo_node** built);
vorn_result _sdkmgr_lookup_yelt_acr_response_build(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response,
                                                   const char* context_name, vorn_hdo_node** built);

// ---- Results (results.cpp) ----

vorn_result _sdkmgr_lookup_yelt_result_get(sdkmgr_lookup_yelt_context* context, const char* ident, void** object,
                                           const sdkmgr_kmo_provider** table);
vorn_result _sdkmgr_lookup_yelt_result_stream_get(sdkmgr_lookup_yelt_context* context, const char* ident, void** stream,
                                                  const sdkmgr_iostream_callbacks** callbacks);
// Reads from the stream in a raw-response holder.
vorn_result _sdkmgr_lookup_yelt_stream_read(void* holder, void* buffer, uint64_t size, uint64_t* read);
