// Image addresses: the address of an image of an object in a chosen size, which the content interface makes from the
// object's content children.
#pragma once

#include "kmo/core/kmo.h"
#include "mervo/content.h"

// The address of one key, kept per object and key, "no image" included: 0x10800003 when there is none, 0x90800003
// when no row of the key applies to the object's context.
vorn_result _sdkmgr_kmo_content_url_get(mervo_kmo_handle kmo, const char* key, const char** url);

// The identifier and tag of the first content child of that type that has an identifier; copies to free with
// vorn_memory_free. 0x10800003 when there is none or it has no tag.
vorn_result _sdkmgr_kmo_content_source_get(mervo_kmo_handle kmo, const char* content_type, char** id, char** tag);

// Sets the sizes of a size code on a content handle, in order, stopping at the first that is refused. 0x90800001 for a
// code without sizes.
vorn_result _sdkmgr_kmo_content_size_set(mervo_content_handle content, uint32_t code);

// Gives back the content interface, when one was fetched. Always 0.
vorn_result _sdkmgr_kmo_content_shutdown();
