// The list manager: its start and stop, and the operations behind _mervo_listmanager_interface that the library's own
// parts call directly.
#pragma once

#include <cstdint>

#include "listmgr/list.h"
#include "runtime/containers/vector.h"

struct sdkmgr_list_element {
    static constexpr uint32_t type_value = 0x12EF5FFF;

    uint32_t magic = type_value;
    vorn_lists_element* element = nullptr;  // one reference, owned
    std::atomic<uint32_t> references{1};
};

// The interface's look-up by id with the element record in the caller's room, and its end.
vorn_result _sdkmgr_lists_element_lend(void* list, uint32_t id, uint32_t level, sdkmgr_kmo_lent_element* lent,
                                       void** element);
void _sdkmgr_lists_element_give_back(void* element);

// Registers the table, builds the name maps, the name locks and the list store. A failure undoes what was done.
vorn_result _sdkmgr_lists_interface_init();
// Always 0.
vorn_result _sdkmgr_lists_interface_shutdown();

// The list's revision as decimal text, made on first request; it lives as long as the record.
vorn_result _sdkmgr_lists_revision_text_get(void* list, const char** text);
vorn_result _sdkmgr_lists_list_updated_get(void* list, uint8_t* updated);
// A record over an engine list with no load context (a list loaded from a text or installed). It takes the handle
// over only on success; 0x90800002 when the record cannot be made.
vorn_result _sdkmgr_lists_list_wrap(vorn_list_handle* handle, void** list);

// Every list of a list XML text, each appended to `handles` in a handle of its own.
vorn_result _sdkmgr_lists_text_load(const char* text, vorn::Vector<vorn_list_handle>* handles);
