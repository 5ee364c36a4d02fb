// The first-generation data tree: nodes with attributes, named children and named typed values, read from XML, written
// to it and queried with paths. Every request and response of the query protocol is one.
//
// Reference counts are kept per tree: a tree stays whole while any one of its nodes is held, and goes as a whole when
// the last reference into it is dropped. Nodes handed out carry a reference for vorn_hdo_release. Names and texts
// handed out are borrowed from the tree: they stay where they are while the node that holds them is alive, also while
// other threads add to the tree and when the entry is replaced. A node keeps the texts of its attributes and values
// that were handed out and then replaced (vorn_hdo_attr_set, an add with 0x20 or 0x80) until it goes itself, and a
// value keeps those of its attributes (vorn_hdo_value_attr_set) until it goes. Removing an entry or clearing the node
// ends the texts of what it takes away, and vorn_hdo_value_set_string frees the text that it changes.
//
// Finding, adding and writing a name cost the same however many siblings it has.
//
// Names of children, values and attributes ignore ASCII case. Entries of one name keep the order in which they came,
// and the names keep the order of their first entry: adding A, B, A gives the positions A, A, B.
//
// Every operation answers a vorn_result. NULL for a required node, handle or out-parameter is 0x90110001, a record
// that is none of ours 0x90110321. Not found is a status: 0x10110003 from a node without entries of that kind,
// 0x100D0003 when it has some but none of that name; callers test the low 16 bits.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"
#include "runtime/io/stream.h"

struct vorn_hdo_node;
struct vorn_hdo_value;
struct vorn_hdo_value_handle;

namespace vorn::hdo {

// Flags of an attached child or an added value.
inline constexpr uint32_t hidden = 0x10;     // found by name, left out of positions, counts without name, XML, copies
inline constexpr uint32_t replace = 0x20;    // replaces the first entry of the name
inline constexpr uint32_t read_only = 0x40;  // a node that takes no values
inline constexpr uint32_t unique_names = 0x80;  // a node where replacing an existing value name is refused; on a value:
                                                // replaces like 0x20

// Value types.
enum class Type : uint32_t { empty = 0, string = 1, integer = 2, binary = 3, external = 4 };

}  // namespace vorn::hdo

vorn_result vorn_hdo_initialize();
vorn_result vorn_hdo_shutdown();
bool vorn_hdo_running();

namespace vorn::steps {
inline constexpr Step hdo{vorn_hdo_initialize, vorn_hdo_shutdown};
}

// ---- Nodes ----

// A new root without entries.
vorn_result vorn_hdo_create(vorn_hdo_node** node);
// NULL is 0 for these two.
vorn_result vorn_hdo_addref(vorn_hdo_node* node);
vorn_result vorn_hdo_release(vorn_hdo_node* node);
inline void vorn_dispose(vorn_hdo_node* node) { vorn_hdo_release(node); }

// Frees a text that the package handed out: a root element name or rendered XML.
vorn_result vorn_hdo_free(void* block);

vorn_result vorn_hdo_attr_set(vorn_hdo_node* node, const char* name, const char* value);
vorn_result vorn_hdo_attr_get(vorn_hdo_node* node, const char* name, const char** value);
vorn_result vorn_hdo_attr_remove(vorn_hdo_node* node, const char* name);

// Attaches `child` under `name` after the entries of that name; the caller keeps its reference. A child that has a
// parent stays there, and a deep copy of it is attached instead. The parent itself, or a node above it in its own
// tree: 0x90110001. With `replace` the first child of that name leaves first.
vorn_result vorn_hdo_child_add(vorn_hdo_node* parent, const char* name, vorn_hdo_node* child, uint32_t flags);
// Hidden children included.
vorn_result vorn_hdo_child_get(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_node** child);
// Hidden children left out. `name` and `child` may be NULL. Past the end: 0x10110003.
vorn_result vorn_hdo_child_get_by_index(vorn_hdo_node* node, uint32_t index, const char** name, vorn_hdo_node** child);
// With a name: those of that name, hidden ones included. Without: all but the hidden ones.
vorn_result vorn_hdo_child_count(vorn_hdo_node* node, const char* name, uint32_t* count);
// The child becomes a tree of its own: handed over with a reference when `child` is given, else released.
vorn_result vorn_hdo_child_remove(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_node** child);
// Takes a node out of its parent; the caller's references keep it as a tree of its own. A root: 0. A hidden child:
// 0x90110003.
vorn_result vorn_hdo_detach(vorn_hdo_node* node);
// A root: 0x10110003.
vorn_result vorn_hdo_get_parent(vorn_hdo_node* node, vorn_hdo_node** parent);
// Removes all values and children. NULL is 0.
vorn_result vorn_hdo_clear(vorn_hdo_node* node);
// A new tree with the values that are not hidden (shared until one side changes them) and, when deep, the attributes
// and the children that are not hidden. NULL is 0, with nothing written.
vorn_result vorn_hdo_copy(vorn_hdo_node* node, vorn_hdo_node** copy, uint8_t deep);

// ---- Values. A handle ties a value to the node it was found in; release it with vorn_hdo_value_release. ----

// Handles are given only when asked for. A node that is read-only: 0x90110005.
vorn_result vorn_hdo_value_new(vorn_hdo_node* node, const char* name, uint32_t flags, vorn_hdo_value_handle** value);
// A NULL text gives a string value without text.
vorn_result vorn_hdo_value_add_string(vorn_hdo_node* node, const char* name, const char* text, uint32_t flags,
                                      vorn_hdo_value_handle** value);
vorn_result vorn_hdo_value_add_binary(vorn_hdo_node* node, const char* name, const void* data, uint64_t size,
                                      uint32_t flags, vorn_hdo_value_handle** value);
// With a name: that name's value at the ordinal; without: the value at that position. Hidden ones included. Past the
// last position: 0x100D0361.
vorn_result vorn_hdo_value_get(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_value_handle** value);
// Hidden values left out; `name` is the value's own name. Past the end: 0x10110003.
vorn_result vorn_hdo_value_get_by_index(vorn_hdo_node* node, uint32_t index, const char** name,
                                        vorn_hdo_value_handle** value);
vorn_result vorn_hdo_value_count(vorn_hdo_node* node, const char* name, uint32_t* count);
// The value leaves the node; when asked for, it is handed over as a handle without node.
vorn_result vorn_hdo_value_remove(vorn_hdo_node* node, const char* name, uint32_t ordinal,
                                  vorn_hdo_value_handle** value);
// The handle's value also sits in `node` under `name`, shared: a change through either holder copies it first.
vorn_result vorn_hdo_value_attach(vorn_hdo_node* node, const char* name, vorn_hdo_value_handle* value);

vorn_result vorn_hdo_value_get_type(vorn_hdo_value_handle* value, uint32_t* type);
// Another type: 0x90110362. The text is borrowed and NULL for a string without text.
vorn_result vorn_hdo_value_get_string(vorn_hdo_value_handle* value, const char** text);
vorn_result vorn_hdo_value_get_data(vorn_hdo_value_handle* value, const void** data, uint64_t* size);
// Makes the value a string with a copy of the text. A value that other holders share is copied first, in the
// handle's node; where that cannot be done (a handle without node, or one from a query above the value's node):
// 0x90110364.
vorn_result vorn_hdo_value_set_string(vorn_hdo_value_handle* value, const char* text);
vorn_result vorn_hdo_value_attr_get(vorn_hdo_value_handle* value, const char* name, const char** text);
// An attribute of a value seen by every holder. Replacing one of a shared value: 0x90110005.
vorn_result vorn_hdo_value_attr_set(vorn_hdo_value_handle* value, const char* name, const char* text);
// NULL is 0.
vorn_result vorn_hdo_value_release(vorn_hdo_value_handle* value);
inline void vorn_dispose(vorn_hdo_value_handle* value) { vorn_hdo_value_release(value); }

// ---- XML ----

// The root element becomes the root node and its name is handed back apart (freed with vorn_hdo_free). An element
// with text becomes a string value of its parent node, with the element's attributes as the value's; an element with
// elements inside, or with nothing, becomes a child node. A document that ends before its root element does, or
// holds none: 0x900C0120. A failure leaves nothing allocated.
vorn_result vorn_hdo_from_xml(const char* text, vorn_hdo_node** root, char** root_name);

// Sees each element below the root: at its start with node NULL, where it may rename it or drop it with all it holds
// by giving NULL; and at the end of an element that became a node, with that node, where a new name moves the node
// behind its parent's other children and NULL drops it. Leaving `name` as it is keeps the name.
using vorn_hdo_element_callback = void (*)(const char* element, vorn_hdo_node* node, const char** name);

// The same, from a stream; bytes behind the document stay in the stream.
vorn_result vorn_hdo_from_xml_stream(vorn_stream_record* stream, vorn_hdo_element_callback callback,
                                     vorn_hdo_node** root, char** root_name);

// Writes the tree below the node as one document under `root_name`: its attributes, then its values, then its
// children, leaving the hidden ones out. Formatted means indented and with line breaks. Freed with vorn_hdo_free.
vorn_result vorn_hdo_render_xml(vorn_hdo_node* node, const char* root_name, uint8_t with_declaration, uint8_t formatted,
                                char** text);
vorn_result vorn_hdo_render_xml_len(vorn_hdo_node* node, const char* root_name, uint8_t with_declaration,
                                    uint8_t formatted, char** text, uint64_t* length);

// ---- Paths (see datatree/hdo/vxpath.h for the language). `variables` is a node whose string values "%NAME" reads;
// it may be NULL. Ordinals count from 0. A malformed path that is reached, or a query that takes more steps than the
// path engine allows (vorn::path::max_steps): 0x90110366. ----

// The match's own text, borrowed from the tree: that of a string value, an attribute or a variable. A value without
// text gives 0 and NULL. A match that carries no text (a node, a literal): 0x10110003.
vorn_result vorn_hdo_vxpath_get_string(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables,
                                       uint32_t ordinal, const char** text);
// A node with a reference added. A match that is no node: 0x90110366; no match: a not-found status.
vorn_result vorn_hdo_vxpath_get_node(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal,
                                     vorn_hdo_node** result);
// A handle for the value, tied to `node`. A match that is no value: 0x90110366; no match: a not-found status.
vorn_result vorn_hdo_vxpath_get_value(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal,
                                      vorn_hdo_value_handle** value);
// Every match; running out of them is no failure.
vorn_result vorn_hdo_vxpath_count(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t* count);
