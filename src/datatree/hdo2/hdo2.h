// The second-generation data tree: every node has its own name, attributes, named children and at most one value.
//
// A node is counted on its own: whoever holds it, and each parent that it is attached to, keeps one reference, and the
// last release destroys it and drops its references on its children. A node may be attached under several parents; the
// first stays its parent. Names of children and attributes are compared without regard to ASCII case.
//
// Children come in the order of the hash table: by name, in the order in which each name first came, and within a
// name in the order of attaching. Adding A, B, A gives A, A, B, in walks and in the XML that is written.
//
// Every node has a lock of its own; operations take it while they read or change the node, so a tree may be read on
// several threads while values are set. A text handed out stays where it is until the node is destroyed, even when the
// value or attribute that held it is replaced.
#pragma once

#include <cstdint>

#include "runtime/containers/stringmap.h"
#include "runtime/core/package.h"
#include "runtime/io/stream.h"

struct vorn_hdo2_node;

// Counted starts. Answer 0, or the bare values 10 (a package that it stands on failed) and 7 (not running).
vorn_result vorn_hdo2_initialize();
vorn_result vorn_hdo2_shutdown();

namespace vorn::steps {
inline constexpr Step hdo2{vorn_hdo2_initialize, vorn_hdo2_shutdown};
}

// A new node without value, attributes or children, with one reference that the caller drops. The name is copied; it
// may be empty. 0x90110007 while the package is not running; 0x90110001 without `node`; 0x90110002.
vorn_result vorn_hdo2_create(const char* name, vorn_hdo2_node** node);

// Drops one reference; the last destroys the node. NULL answers 0; 0x90110321 for what is no node.
vorn_result vorn_hdo2_release(vorn_hdo2_node* node);
inline void vorn_dispose(vorn_hdo2_node* node) { vorn_hdo2_release(node); }

// Attaches `child` under its own name, behind the children of that name; the parent holds a reference of its own and
// the caller keeps its reference. 0x90110001 when either is NULL, when they are the same node, and when `parent` lies
// below `child` (a cycle); 0x90110321; 0x90110002. A failure leaves the parent as it was.
vorn_result vorn_hdo2_child_add(vorn_hdo2_node* parent, vorn_hdo2_node* child);

// Makes the value a copy of `text`. NULL or an empty text leaves the node without value. 0x90110001, 0x90110321,
// 0x90110002 (the node then has no value).
vorn_result vorn_hdo2_value_set_string(vorn_hdo2_node* node, const char* text);

// Stores a copy of `value` under `name`, in the place of a value of that name. 0x90110001 without node or name;
// 0x90110321; 0x90110002.
vorn_result vorn_hdo2_attr_set(vorn_hdo2_node* node, const char* name, const char* value);

// The attribute's text, borrowed from the node (`value` may be NULL to test). 0x10110003 for a node without attributes,
// 0x100D0003 for a name it does not have; 0x90110001, 0x90110321.
vorn_result vorn_hdo2_attr_get(vorn_hdo2_node* node, const char* name, const char** value);

// Frees a text that the package handed out. 0x90110007 while the package is not running.
vorn_result vorn_hdo2_free(void* text);

// ---- XML ----

// Reads one document, `length` bytes, into a new tree: each element a node of its name, its attributes the node's and
// its text the node's value. The caller holds one reference on the root. The parser's failures are answered as they
// are; a document that holds no element or ends inside its root is 0x900C0120. Nothing stays allocated on failure.
// 0x90110001 for NULL text or root or a length of 0; 0x90110007.
vorn_result vorn_hdo2_from_xml(const char* text, uint64_t length, vorn_hdo2_node** root);

// The same, reading one document from a stream; bytes behind it stay in the stream.
vorn_result vorn_hdo2_from_xml_stream(vorn_stream_record* stream, vorn_hdo2_node** root);

// Writes the tree below `node` as a new text that the caller frees with vorn_hdo2_free; `length` leaves out the NUL.
// With `line_breaks` every element has a line of its own, indented by two blanks a level. Texts are escaped so that
// vorn_hdo2_from_xml reads each back as it was: the carriage return, control bytes, an attribute's line break and tab
// and the blanks in front of a value are written as character references; U+FFFE, U+FFFF and each sequence that is no
// UTF-8 as U+FFFD. 0x90110001, 0x90110321, 0x90110002, 0x90110007.
vorn_result vorn_hdo2_render_xml(const vorn_hdo2_node* node, char** text, uint64_t* length, bool with_declaration,
                                 bool line_breaks);

// ---- Paths ----
//
// The path language of the first generation, for a tree whose values are its nodes: a name step walks children (a "$"
// before it changes nothing), a match's text is its node's string value, a leading "/" names the start node itself,
// blanks around steps do not count, an unquoted number is a name, and "%NAME" reads `variables`. The start node is
// locked for the query. Both answer the not-found status when nothing matches, 0x90110366 for a malformed path, for a
// match of the wrong kind and for a query of more steps than the path engine allows (vorn::path::max_steps), 0x90110001
// for a NULL node, path or out and 0x90110321.

// The match at `ordinal` (from 0), with a reference for the caller to release.
vorn_result vorn_hdo2_xpath_get_node(vorn_hdo2_node* node, const char* path, const vorn_stringmap_record* variables,
                                     uint32_t ordinal, vorn_hdo2_node** found);

// The text of the match at `ordinal`, borrowed from the tree: it stays where it is while the node that holds it lives,
// even when that node's value is replaced. A match without text, and a literal, answer 0x10110003.
vorn_result vorn_hdo2_xpath_get_value(vorn_hdo2_node* node, const char* path, const vorn_stringmap_record* variables,
                                      uint32_t ordinal, const char** text);
