// The kinds of handle. Every object handed across the boundary begins with its kind.
#pragma once

#include <cstdint>

#include "mervo/interfaces.h"

enum class sdkmgr_handle_type : uint32_t {
    any = MERVO_HANDLE_TYPE_ANY,  // where a kind is checked
    text = MERVO_HANDLE_TYPE_TEXT,
    manager = MERVO_HANDLE_TYPE_MANAGER,
    client = MERVO_HANDLE_TYPE_CLIENT,
    user = MERVO_HANDLE_TYPE_USER,
    kmo = MERVO_HANDLE_TYPE_KMO,
    locale = MERVO_HANDLE_TYPE_LOCALE,
    list = MERVO_HANDLE_TYPE_LIST,
    list_element = MERVO_HANDLE_TYPE_LIST_ELEMENT,
    lookup = MERVO_HANDLE_TYPE_LOOKUP,
    content = MERVO_HANDLE_TYPE_CONTENT,
    iostream = MERVO_HANDLE_TYPE_IOSTREAM,
    tiluma_datasource = MERVO_HANDLE_TYPE_TILUMA_DATASOURCE,
    storage_table = MERVO_HANDLE_TYPE_STORAGE_TABLE,
    storage_cursor = MERVO_HANDLE_TYPE_STORAGE_CURSOR,
    storage_record = MERVO_HANDLE_TYPE_STORAGE_RECORD,
    storage_schema = MERVO_HANDLE_TYPE_STORAGE_SCHEMA,
    storage_transaction = MERVO_HANDLE_TYPE_STORAGE_TRANSACTION,
};

using sdkmgr_handle_destructor = mervo_handle_destructor;

// An interface client, as the handle table and the registry know it: mervo_client_handle is a pointer to one.
struct mervo_client;
using sdkmgr_client = mervo_client;

// The owner of what the library itself enters.
// The public header fixes its value, an address that no client has.
inline sdkmgr_client* sdkmgr_no_owner() { return MERVO_NO_OWNER; }  // NOLINT(performance-no-int-to-ptr)
