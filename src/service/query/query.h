// The query protocol: a transaction gathers REQUEST elements in one REQUESTS document, sends it in one POST to the
// query service (compressed with vx-zip and enciphered with vx-crypt-4 unless options say otherwise, after a key
// exchange when the service's key is not yet known), and then hands out, for each request's ident, a stream placed at
// the RESPONSE that the service gave for it.
//
// Results: 0x90160001 for a NULL or empty argument and a request type that is not taken, 0x90160002 when memory runs
// out, 0x90160007 while the package is not running, 0x90160321 for a record that is not a transaction; the status
// 0x10160003 for a response that is not there. A send answers the HTTP client's results as they come (its status
// 0x101401A0 for an abort), 0x900E0001 when the body cannot be enciphered (nothing is posted then), and 0x90160162
// when the service's answer never completed.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_hdo_node;
struct vorn_stream_record;
struct vorn_yelt_transaction;

vorn_result vorn_yelt_initialize();
vorn_result vorn_yelt_shutdown();

namespace vorn::steps {
inline constexpr Step yelt{vorn_yelt_initialize, vorn_yelt_shutdown};
}

// The request type: kind in bits 0-7, input class in bits 8-15, and the flags below.
using yelt_lookup_type = uint32_t;

namespace vorn::yelt {

namespace kind {
inline constexpr uint32_t registration = 0x01;
inline constexpr uint32_t hello = 0x02;
inline constexpr uint32_t album = 0x03;
inline constexpr uint32_t track = 0x04;
inline constexpr uint32_t lyric = 0x05;
inline constexpr uint32_t submit = 0x07;
inline constexpr uint32_t audio_work = 0x08;
inline constexpr uint32_t list = 0x09;
inline constexpr uint32_t video_product = 0x0A;
inline constexpr uint32_t video_work = 0x0B;
inline constexpr uint32_t video_series = 0x0C;
inline constexpr uint32_t video_season = 0x0D;
inline constexpr uint32_t video_contributor = 0x0E;
inline constexpr uint32_t video_object = 0x10;
inline constexpr uint32_t tv_program = 0x11;
inline constexpr uint32_t test_connection = 0x12;
inline constexpr uint32_t acr = 0x13;
inline constexpr uint32_t acr_video = 0x14;
inline constexpr uint32_t media_fingerprint = 0x20;  // only in the code of a media look-up by fingerprint
inline constexpr uint32_t suggest = 0x40;
inline constexpr uint32_t match_id = 0x50;
inline constexpr uint32_t tv_channel = 0x60;
inline constexpr uint32_t tv_provider = 0x61;
inline constexpr uint32_t tv_channel_by_provider = 0x62;
inline constexpr uint32_t tv_channel_by_dvb = 0x63;
inline constexpr uint32_t tv_region = 0x64;
inline constexpr uint32_t tv_grid = 0x65;
inline constexpr uint32_t album_id = 0x66;
}  // namespace kind

// The class of a request's input data, as the look-up engine folds it in.
namespace input_class {
inline constexpr uint32_t tui = 0x01;
inline constexpr uint32_t toc = 0x02;
inline constexpr uint32_t text = 0x03;
inline constexpr uint32_t chained = 0x05;
inline constexpr uint32_t mui = 0x06;
inline constexpr uint32_t fingerprint = 0x07;
inline constexpr uint32_t wembrolitex = 0x08;
inline constexpr uint32_t toc_wembrolitex = 0x09;
inline constexpr uint32_t opaque = 0x0A;
inline constexpr uint32_t xid = 0x0C;
inline constexpr uint32_t toc_xid = 0x0D;
inline constexpr uint32_t xid_fingerprint = 0x0E;
inline constexpr uint32_t tui_fingerprint = 0x0F;
inline constexpr uint32_t vxuid = 0x10;
}  // namespace input_class

namespace flag {
inline constexpr uint32_t link = 0x01000000;
inline constexpr uint32_t extra = 0x02000000;
inline constexpr uint32_t list_file_set = 0x04000000;
inline constexpr uint32_t preset_search = 0x08000000;
inline constexpr uint32_t bluray_toc = 0x10000000;
inline constexpr uint32_t dvd_title = 0x20000000;
inline constexpr uint32_t long_album = 0x80000000;
}  // namespace flag

constexpr uint32_t kind_of(yelt_lookup_type type) { return type & 0xFF; }
constexpr uint32_t class_of(yelt_lookup_type type) { return (type >> 8) & 0xFF; }

// The flags of a connection's send.
namespace send {
inline constexpr uint32_t finish_multipart = 0x01;
inline constexpr uint32_t wait = 0x02;
inline constexpr uint32_t leave_multipart = 0x10;
inline constexpr uint32_t continue_multipart = 0x20;
}  // namespace send

}  // namespace vorn::yelt

// The options of a transaction (values are texts; booleans as vorn_string_to_bool reads them).
inline constexpr char yelt_option_proxy_host[] = "yelt_option_proxy_host";
inline constexpr char yelt_option_proxy_user[] = "yelt_option_proxy_user";
inline constexpr char yelt_option_proxy_pass[] = "yelt_option_proxy_pass";
inline constexpr char yelt_option_timeout[] = "yelt_option_timeout";  // ms, "30000" when absent
inline constexpr char yelt_network_interface[] = "yelt_network_interface";
inline constexpr char yelt_option_pipelining[] = "yelt_option_pipelining";
inline constexpr char yelt_option_override_url[] = "yelt_option_override_url";
inline constexpr char yelt_network_loadbalance[] = "yelt_network_loadbalance";
inline constexpr char yelt_option_no_compression[] = "yelt_option_no_compression";
inline constexpr char yelt_option_no_encryption[] = "yelt_option_no_encryption";
inline constexpr char yelt_option_crypt_type[] = "yelt_option_crypt_type";  // kept, not read

// Called on the thread that sends or receives: events 1 connecting, 2 sending, 3 receiving, 4 disconnected, with the
// bytes of the step, the bytes so far and the total (the answer's Content-Length while receiving, else 0). Setting
// *abort stops the exchange.
using yelt_progress_callback = void (*)(void* data, uint32_t event, uint64_t bytes, uint64_t so_far, uint64_t total,
                                        uint8_t* abort);

// ---- Transactions. Any thread may use one; the operations that touch its document or connection hold its lock. ----

vorn_result vorn_yelt_transaction_create(vorn_yelt_transaction** transaction, const char* client_id,
                                         yelt_progress_callback progress, void* progress_data);
// Accepts NULL. Must not race another operation on the same transaction.
vorn_result vorn_yelt_transaction_release(vorn_yelt_transaction* transaction);
inline void vorn_dispose(vorn_yelt_transaction* transaction) { vorn_yelt_transaction_release(transaction); }

// Sets the node's IDENT and attaches it as a REQUEST; the caller keeps its reference. The service name joins the
// host's service-name list: "a", "b", "a" give "a-b"; a name that occurs inside the list already is not added; after a
// `replace` the list takes no further names.
vorn_result vorn_yelt_transaction_add_request(vorn_yelt_transaction* transaction, vorn_hdo_node* request,
                                              const char* ident, const char* service, uint8_t replace);
vorn_result vorn_yelt_transaction_set_option(vorn_yelt_transaction* transaction, const char* key, const char* value);
// A language that reads as a number of 1000 or more leaves LANG and ENCODING as they are.
vorn_result vorn_yelt_transaction_set_format(vorn_yelt_transaction* transaction, const char* language,
                                             const char* preset, const char* encoding);
// Each out may be NULL, and gets a text borrowed from the document or NULL.
vorn_result vorn_yelt_transaction_get_format(vorn_yelt_transaction* transaction, const char** language,
                                             const char** preset, const char** encoding);

// Posts the document and receives the answer, repeating the post while the HTTP client says that another address may
// answer. A failed send leaves the requests and the previous answer in place.
vorn_result vorn_yelt_transaction_send(vorn_yelt_transaction* transaction);

// The REQUEST of that ident (ASCII case ignored, no wildcards), with a reference for the caller. None: 0x90110366.
vorn_result vorn_yelt_transaction_get_request(vorn_yelt_transaction* transaction, const char* ident,
                                              vorn_hdo_node** request);
// Takes the REQUEST out of the document: handed over when `request` is given, else released.
vorn_result vorn_yelt_transaction_remove_request(vorn_yelt_transaction* transaction, const char* ident,
                                                 vorn_hdo_node** request);

// A new stream that reads the RESPONSE of that ident as received, up to its end tag (or to the end of an answer that
// cuts it short), and its CODE. The caller releases the stream. Before any answer, and for an
// ident that the answer lacks: 0x10160003.
vorn_result vorn_yelt_transaction_get_response(vorn_yelt_transaction* transaction, const char* ident,
                                               vorn_stream_record** stream, uint32_t* code);

// A transaction with the same client, progress callback, options and service names, holding only a copy of the HELLO
// request.
vorn_result vorn_yelt_transaction_create_followup(vorn_yelt_transaction* transaction, vorn_yelt_transaction** followup);

// The result that a RESPONSE CODE stands for: 0 for the 10000s, a failure of this package otherwise.
vorn_result vorn_yelt_response_code_to_error(uint32_t code, uint32_t* result);

// ---- Requests ----

// A new REQUEST for the type, with a reference for the caller. A type that is not taken: 0x90160001.
vorn_result vorn_yelt_request_create(yelt_lookup_type type, vorn_hdo_node** request);
// Places one item of data where the request's type wants it. A key that this type takes nowhere: the status 0x10110003
// with the request unchanged; a key that its builder does not know: 0x90160001.
vorn_result vorn_yelt_request_set_data(vorn_hdo_node* request, const char* key, const char* value, uint32_t index);
// "yelt_data_album" appends the node as ALBUM, "yelt_lookup_data_tui" as TUI; other keys do nothing.
vorn_result vorn_yelt_request_add_object(vorn_hdo_node* request, const char* key, vorn_hdo_node* data, uint32_t index);
vorn_result vorn_yelt_request_set_option(vorn_hdo_node* request, const char* key, const char* value);
// Makes a chained request take the first TUI of an earlier response as its input.
vorn_result vorn_yelt_request_set_input_locator(vorn_hdo_node* request, vorn_hdo_node* response);
