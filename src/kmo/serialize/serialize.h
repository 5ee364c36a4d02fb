// Serialized data objects: the compact rendering of an object, encoded through the serialization interface, and
// XML-backed objects rebuilt from it or from serialized objects nested in a tree.
//
// This folder belongs to the serialization of the XML-backed objects; the data-object record (kmo/core/), the computed
// value mervo_val_serialized and the exports call these functions.
#pragma once

#include "datatree/hdo/hdo.h"
#include "mervo/kmo.h"
#include "runtime/core/result.h"

// The serialized text of the object, a new block of the heap that the caller frees with vorn_memory_free. The caller
// holds the object's lock.
vorn_result _sdkmgr_kmo_map_serialize(mervo_kmo_handle kmo, char** text);

// A new XML-backed data object with one reference, no owner, no user, flags 0 and its context's locale group.
vorn_result _sdkmgr_kmo_map_deserialize(const char* text, mervo_kmo_handle* kmo);

// Unpacks the serialized objects in the tree at and below `node`.
vorn_result _sdkmgr_kmo_impl_unpack_serialized(vorn_hdo_node* node);
