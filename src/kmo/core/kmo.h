// The data-object record: a handle over a provider's object and table, with a lock, a user, a locale and a cache that
// keeps the texts it hands out alive. Every other part of the data objects (computed values, XML-backed objects,
// serialization, rendering, the exports) reads objects through these operations.
//
// Texts handed out are borrowed from the object and live until its last reference is released. Provider results are
// answered as they are, unmapped; the exports map them.
#pragma once

#include <cstdint>

#include "manager/handles/types.h"
#include "mervo/kmo.h"
#include "runtime/core/guards.h"
#include "runtime/core/result.h"

// Answers a computed value key. With `count` it stores the number of values and ignores the ordinal; without, it
// gives the value at `ordinal` (from 1) in `value`, a text that lives in the object's caches.
using sdkmgr_kmo_value_handler = vorn_result (*)(mervo_kmo_handle kmo, const char* key, uint32_t* count,
                                                 uint32_t ordinal, const char** value);

// ---- Making and ending ----

// A new data object over a provider's object and table, with one reference. `owner` is a client or sdkmgr_no_owner().
// The object takes a reference on `user` (may be NULL); with a locale group it takes the group's default locale (none
// when the group has no default), without one the provider's default. On success the object belongs to the data
// object, which frees it through the table's object_release; on failure it stays the caller's.
vorn_result _sdkmgr_kmo_create(sdkmgr_client* owner, void* object, const sdkmgr_kmo_provider* table,
                               mervo_user_handle user, const char* locale_group, uint32_t flags, mervo_kmo_handle* kmo);

struct vorn_hdo_node;
vorn_result vorn_hdo_free(void* block);

// A new XML-backed data object from an XML text, with flags 0x0FF00000.
vorn_result _sdkmgr_kmo_create_from_xml(sdkmgr_client* owner, const char* xml, mervo_user_handle user,
                                        const char* locale_group, mervo_kmo_handle* kmo);

// One reference more or less through the handle table; the last release ends the object.
vorn_result _sdkmgr_kmo_addref(mervo_kmo_handle kmo);
vorn_result _sdkmgr_kmo_release(mervo_kmo_handle kmo);

// ---- Reading ----

// The context name (provider's context_name_get), under the object lock.
vorn_result _sdkmgr_kmo_type_get(mervo_kmo_handle kmo, const char** context);

// A computed key goes to its handler, any other to the provider. Without the provider's value_count (value_get) the
// answer is 0x10800003, for computed keys too. The count runs under the object lock, the value read without it.
// `value` may be NULL to ask whether the value exists.
vorn_result _sdkmgr_kmo_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count);
vorn_result _sdkmgr_kmo_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value);

// The children under a child key. A child is a new handle that the caller releases; it inherits the parent's owner,
// user and flags, and the parent's locale when its provider gives none. `flags` go to the provider as they are.
vorn_result _sdkmgr_kmo_child_count(mervo_kmo_handle kmo, const char* key, uint32_t* count);
vorn_result _sdkmgr_kmo_child_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, uint8_t flags,
                                  mervo_kmo_handle* child);

vorn_result _sdkmgr_kmo_provider_object_get(mervo_kmo_handle kmo, void** object);
vorn_result _sdkmgr_kmo_flags_get(mervo_kmo_handle kmo, uint32_t* flags);

// ---- Locale ----

// Stores the new locale (NULL: none) with a reference, releases the previous one, and answers what the provider's
// locale_set answers (0 without it).
vorn_result _sdkmgr_kmo_locale_set(mervo_kmo_handle kmo, mervo_locale_handle locale);
// The locale with a reference for the caller, or NULL; 0 either way.
vorn_result _sdkmgr_kmo_locale_get(mervo_kmo_handle kmo, mervo_locale_handle* locale);

// ---- Rendering ----

// XML by the object's context, or by `render_template`; start ordinal 1, the flags as given. The text is a handle of
// the text kind that _sdkmgr_kmo_render_free or mervo_manager_string_free frees.
vorn_result _sdkmgr_kmo_render(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_entry* render_template,
                               const char** text);
vorn_result _sdkmgr_kmo_render_free(const char* text);

// ---- The caches of computed values ----

// Files a copy of `text` under `name`, or under the text itself when `name` is NULL, and gives out the stored copy.
// Names and texts are kept apart and compared exactly. An entry stays: a second put under a name gives the first text.
vorn_result _sdkmgr_kmo_cache_put(mervo_kmo_handle kmo, const char* name, const char* text, const char** stored);
// The text filed under `name`; 0x10800003 when there is none.
vorn_result _sdkmgr_kmo_cache_get(mervo_kmo_handle kmo, const char* name, const char** text);

// ---- The component ----

// Registers _mervo_kmo_interface. The computed keys are a constant table, so nothing else is made.
vorn_result _sdkmgr_kmo_interface_init();
// Always 0.
vorn_result _sdkmgr_kmo_interface_shutdown();

namespace sdkmgr::kmo {

// A root element name, as the data trees hand it out.
struct FreeTreeText {
    void operator()(char* text) const { vorn_hdo_free(text); }
};
using TreeText = vorn::Guard<char, FreeTreeText>;

// A new XML-backed data object of `context` over `tree` (which keeps the caller's reference): what every creator from
// stored or given text ends with. A failure leaves nothing behind.
vorn_result create_over_tree(sdkmgr_client* owner, const char* context, vorn_hdo_node* tree, mervo_user_handle user,
                             const char* locale_group, uint32_t flags, mervo_kmo_handle* kmo);

// The provider's own value and count of a key, bypassing the computed keys: what handlers read. An empty slot is
// 0x10800003.
vorn_result provider_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value);
vorn_result provider_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count);
// Every value of the provider in turn, from index 0, through its value_enumerate: what rendering walks.
vorn_result provider_value_enumerate(mervo_kmo_handle kmo, uint32_t index, const char** key, const char** value);

// A child for the length of a rendering, which its parent outlives: as _sdkmgr_kmo_child_get with flags 0, but not
// entered in the handle table and lent the parent's user and locale instead of holding references of its own.
// `child_end` ends it, and releases a data object that the provider handed over instead.
vorn_result child_borrow(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, mervo_kmo_handle* child);
void child_end(mervo_kmo_handle child);

// The provider's table, which rendering asks for value_enumerate.
const sdkmgr_kmo_provider* provider_table(mervo_kmo_handle kmo);

// The user that the object acts for, or NULL; it lives while the object does.
mervo_user_handle user_of(mervo_kmo_handle kmo);

// The object's serialized form, made by `make` (a new heap text) on the first call and kept until the object ends;
// under the object lock.
vorn_result serialized_get(mervo_kmo_handle kmo, vorn_result (*make)(mervo_kmo_handle, char**), const char** text);

// Holds the object's recursive lock for a scope: the exported render, serialize and set-locale hold it around their
// work. The handle must have been validated.
class [[nodiscard]] Locked {
public:
    explicit Locked(mervo_kmo_handle kmo);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    mervo_kmo_handle kmo_;
};

// A locale group's default locale, with a reference for the caller; 0x108002D3 while the group has none.
vorn_result group_default_locale(const char* group, mervo_locale_handle* locale);

}  // namespace sdkmgr::kmo
