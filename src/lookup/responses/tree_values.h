// Reading a response object's nodes, and the values that handlers add to the response tree.
//
// Texts handed out are borrowed from the tree, so a value written there is never freed while the tree lives: an equal
// value is not written again, the first of two racing writers wins, and a value that a different text replaces stays
// in the tree, out of sight.
#pragma once

#include <cstdint>

#include "datatree/hdo/hdo.h"
#include "lookup/responses/response.h"
#include "runtime/core/guards.h"

namespace sdkmgr::lookup {

// The text, node or count of `path` at match `index`: on the primary node, and when that finds nothing on the
// secondary node. Without a node: the path engine's not-found status.
vorn_result path_text(const sdkmgr_yelt_response* object, const char* path, vorn_hdo_node* variables, uint32_t index,
                      const char** text);
vorn_result path_node(const sdkmgr_yelt_response* object, const char* path, vorn_hdo_node* variables, uint32_t index,
                      vorn_hdo_node** node);

// The text and the count of `path` on one node (none: not found, count 0).
vorn_result node_text(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t index,
                      const char** text);
uint32_t node_count(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables = nullptr);

// How a computed value meets one that is already there.
enum class Existing : uint8_t {
    answer,   // the value there is the answer
    replace,  // a different text replaces it; the replaced one stays alive, hidden, with the tree
};

// Puts the string value `name` = `text` on `node` (hidden with `hidden`) and gives out the text that the node then
// holds under that name.
vorn_result value_put(vorn_hdo_node* node, const char* name, const char* text, bool hidden, Existing existing,
                      const char** stored);

// The text of the value `name` at `index` on `node`; not found when absent.
vorn_result value_text(vorn_hdo_node* node, const char* name, uint32_t index, const char** text);

// Gives the child's primary node the parent's identifier as "VXUID": rendered from the parent's TUI and its tag, or
// copied from the parent's own VXUID. Both objects are required (0x90A50001).
vorn_result vxuid_copy(const sdkmgr_yelt_response* parent, const sdkmgr_yelt_response* child);

// Binds a variable to a text, making the variables node when there is none yet.
vorn_result variables_with(vorn::Ref<vorn_hdo_node>& variables, const char* name, const char* text);

// Attaches a copy of the owner's TUI under `node` as its "TUI", with the attribute CTX = the owner's context. A copy
// that is already there for that context stays; one for another context stays alive, hidden, with the tree.
vorn_result owner_tui_put(vorn_hdo_node* node, vorn_hdo_node* tui, const char* context);

}  // namespace sdkmgr::lookup
