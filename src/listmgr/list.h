// The list record behind a list handle, and the list manager's policy for where a list comes from and where it goes:
// the local store when the user's look-up mode allows it, else the service, whose list is written back to the store
// and handed out as the store-backed copy.
#pragma once

#include <atomic>
#include <cstdint>

#include "listmgr/context.h"
#include "lists/records/list.h"
#include "lists/sources/tables.h"
#include "lists/xml/writer.h"
#include "manager/interfaces/list_lender.h"

struct sdkmgr_list {
    static constexpr uint32_t type_value = 0x12EF5EEE;

    uint32_t magic = type_value;
    std::atomic<char*> revision_text{nullptr};  // made on first request
    vorn_list_handle* handle = nullptr;         // owned
    sdkmgr_list_load_ctx* context = nullptr;    // one reference, or none
};

namespace sdkmgr::lists {

// Bits of the look-up mode word.
namespace mode {
inline constexpr uint32_t no_service = 0x1;
inline constexpr uint32_t no_store_read = 0x4;
inline constexpr uint32_t no_store = 0x8;
}  // namespace mode

// Load flags: every load matches fuzzily; bit 1 asks for the partial model over stored groups.
namespace load {
inline constexpr uint32_t fuzzy = 0x1;
inline constexpr uint32_t partial = 0x2;
inline constexpr uint32_t from_store = fuzzy | partial;
}  // namespace load

// The render of a list with its identities and its related lists, as the store and serialized texts hold it.
inline constexpr uint32_t render_related = vorn::lists::render_flags::identities;

// An abort asked through a status callback. The bare 416 of a sink that holds the revision shares its message index.
constexpr bool is_abort(vorn_result result) {
    return result != vorn::lists::sink_holds_revision && vorn::message_of(result) == vorn::Message::aborted;
}

}  // namespace sdkmgr::lists

vorn_result _sdkmgr_lists_lookup_mode_get(mervo_user_handle user, uint32_t* mode);

// Chooses the source of a load by the user's mode and opens the store (the caller releases `store`). `region` and
// `descriptor`, when given, are filled from what the store holds where the caller left them NULL.
vorn_result _sdkmgr_lists_source_select(mervo_user_handle user, uint8_t correlates, const char* language,
                                        uint32_t* mode, uint32_t* load_flags, const sdkmgr_lists_source** source,
                                        const char** region, const char** descriptor, sdkmgr_lists_store** store);

vorn_result _sdkmgr_lists_retrieve(const char* list_type, const char* language, const char* region,
                                   const char* descriptor, mervo_user_handle user, mervo_list_status_callback status,
                                   void* data, void** list);
// `updated` is set only when a newer list was produced.
vorn_result _sdkmgr_lists_update(void* list, mervo_user_handle user, mervo_list_status_callback status, void* data,
                                 void** updated);

// Loads through the source with a new context, which the record takes over.
vorn_result _sdkmgr_lists_load(const char* list_key, const char* language, const char* region, const char* descriptor,
                               mervo_user_handle user, mervo_list_status_callback status, void* data,
                               const sdkmgr_lists_source* source, uint32_t load_flags, sdkmgr_list** list);

// Writes the list and its related lists into the store; with `stored`, the store-backed copy of the list.
vorn_result _sdkmgr_lists_render_to_storage(sdkmgr_list* list, uint32_t level_count, sdkmgr_list** stored);
// The list of the same keys again, through the store.
vorn_result _sdkmgr_lists_store_reload(vorn_list_handle* handle, uint32_t load_flags, sdkmgr_list** list);

// Takes over the handle and the context's reference.
vorn_result _sdkmgr_lists_list_create(vorn_list_handle* handle, sdkmgr_list_load_ctx* context, sdkmgr_list** list);
vorn_result _sdkmgr_lists_list_release(void* list);
// Whether the record's list is a stored copy.
vorn_result _sdkmgr_lists_list_from_store(const sdkmgr_list* list, uint8_t* from_store);

// Retrieves without user that lend the registered list for one call, for list-based values.
extern const sdkmgr_kmo_list_lender sdkmgr_lists_lender;

inline void vorn_dispose(sdkmgr_list* list) { _sdkmgr_lists_list_release(list); }
