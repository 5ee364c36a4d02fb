// The computed value keys: keys that the data-object layer answers itself, the same way for every provider, and
// their handlers. The map is a constant table.
#pragma once

#include "kmo/core/kmo.h"

// The handler of a computed key, or NULL for a key that the provider answers. Keys are compared exactly.
sdkmgr_kmo_value_handler _sdkmgr_kmo_computed_handler(const char* key);

// Identifiers from the TUI and its tag: mervo_val_vxid, mervo_val_vxuid, mervo_val_productid, mervo_val_discoverseed.
vorn_result _sdkmgr_kmo_val_ids(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                const char** value);
// mervo_val_serialized: the object's serialized form, made once.
vorn_result _sdkmgr_kmo_val_serialized(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                       const char** value);
// Sortable names and their scheme.
vorn_result _sdkmgr_kmo_val_sortable(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                     const char** value);
// Phonetic names: readings and alternative names in katakana.
vorn_result _sdkmgr_kmo_val_phonetic(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                     const char** value);
// Image addresses from the content interface, one answer per object and key: count 1 or 0, ordinal 1 only.
vorn_result _sdkmgr_kmo_val_content(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                    const char** value);
// Display values of list items in the object's locale: 0x108002D3 when the locale holds no such list.
vorn_result _sdkmgr_kmo_val_listval(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                    const char** value);
