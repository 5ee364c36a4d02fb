// XML-backed data objects: a provider object over a node of a first-generation data tree, read through the key map
// of its context.
//
// This folder belongs to the XML-backed objects; the data-object record (kmo/core/) and the exports make objects
// through these functions and wrap them with _sdkmgr_kmo_create.
#pragma once

#include "datatree/hdo/hdo.h"
#include "mervo/kmo.h"
#include "runtime/core/result.h"

// Readies the module for a creation; every creator of XML-backed objects calls it first.
vorn_result _sdkmgr_kmo_impl_init();

// A new provider object with a copy of the context name and, when `node` is given, a reference of its own on it, and
// the XML-backed table. The caller wraps both; when that fails it frees the object with _sdkmgr_kmo_map_release.
vorn_result _sdkmgr_kmo_impl_create(void** object, const sdkmgr_kmo_provider** table, const char* context,
                                    vorn_hdo_node* node);

// Frees a provider object: its tree reference, its context name, itself. Always 0.
vorn_result _sdkmgr_kmo_map_release(void* object);

// The context of a root element name, context name or identifier type, a static text; not found: 0x100D0003.
vorn_result _sdkmgr_kmo_impl_type_get(const char* name, const char** context);
