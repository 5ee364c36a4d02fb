// The SQLite storage provider: one database file for each store, in write-ahead-log mode.
#pragma once

#include <stdint.h>

#include "mervo/storage.h"

MERVO_BEGIN_DECLARATIONS

#if !defined(_WIN32)
#define MERVO_STORAGE_SQLITE_API __attribute__((visibility("default")))
#else
#define MERVO_STORAGE_SQLITE_API __declspec(dllexport)
#endif

// The table to register with mervo_manager_register_storage_provider. Static.
MERVO_STORAGE_SQLITE_API const mervo_storage_provider_interface* mervo_storage_sqlite_provider(void);

// The folder of stores opened with a NULL location; NULL restores the current folder. The text is copied.
MERVO_STORAGE_SQLITE_API void mervo_storage_sqlite_set_folder(const char* folder);

// The most bytes a store may hold in use, counted over its pages; 0 is no limit, the default. Writes that would pass
// it answer 0x90800048; deletes are never refused.
MERVO_STORAGE_SQLITE_API void mervo_storage_sqlite_set_size_limit(uint64_t bytes);

// Frees a transaction without applying what it gathered, for a caller that gives it up.
MERVO_STORAGE_SQLITE_API void mervo_storage_sqlite_transaction_abandon(void* transaction);

MERVO_END_DECLARATIONS
