// Folding follow-up answers into a primary response by the rules of rule_tables.h.
//
// Every function answers 0x90800001 for a NULL node. A merge whose answer does not fit (by its CODE) does nothing and
// answers 0. A kind without rules of that sort is warned of and answers 0x9080000B. Other failures are warned of and
// passed on, except in the work merge, which answers them as the status (failure & 0x1FFFF) | 0x10800000.
#pragma once

#include <cstdint>

#include "lookup/merge/rule.h"
#include "runtime/core/result.h"

struct vorn_hdo_node;

namespace sdkmgr::lookup {

// A failure of a best-effort step (a follow-up or a merge) becomes a status of the manager's package. Its message goes
// with it, and so does the lowest bit of its package.
inline constexpr vorn_result best_effort_carried = 0x1FFFF;
constexpr vorn_result best_effort(vorn_result result) {
    return vorn_failed(result)
               ? (result & best_effort_carried) | vorn::status(vorn::Package::manager, vorn::Message::none)
               : result;
}

}  // namespace sdkmgr::lookup

// The rule engine: the rules in order, each on every match of its source path. A failing match does not stop the
// rules; the answer is that of the last match.
vorn_result _sdkmgr_lookup_yelt_merge_apply(vorn_hdo_node* source, vorn_hdo_node* target,
                                            const sdkmgr_yelt_merge_rule* rules, uint32_t count);

// The first ALBUM of an extra-data answer into an album.
vorn_result _sdkmgr_lookup_yelt_merge_album_extra(vorn_hdo_node* album, vorn_hdo_node* extra);
// A link answer into an album: CODE 10000 the answer itself, 10001 its first ALBUM.
vorn_result _sdkmgr_lookup_yelt_merge_album_link(vorn_hdo_node* album, vorn_hdo_node* link);
// An extra-data answer into the primary response, album by album id.
vorn_result _sdkmgr_lookup_yelt_merge_extra_by_id(vorn_hdo_node* primary, vorn_hdo_node* extra);
// A link answer into the primary: CODE 10000 into its first ALBUM, 10001 and 10002 album by album TUI.
vorn_result _sdkmgr_lookup_yelt_merge_link_single(vorn_hdo_node* primary, vorn_hdo_node* link);
// A work answer (with its extra data first, when given) into the albums of the primary.
vorn_result _sdkmgr_lookup_yelt_merge_work(vorn_hdo_node* primary, vorn_hdo_node* work, vorn_hdo_node* extra);

// Answers about one object of a video, contributor or TV request of that kind.
vorn_result _sdkmgr_lookup_yelt_merge_object(uint32_t kind, vorn_hdo_node* primary, vorn_hdo_node* object);
vorn_result _sdkmgr_lookup_yelt_merge_object_extra(uint32_t kind, vorn_hdo_node* primary, vorn_hdo_node* extra);
vorn_result _sdkmgr_lookup_yelt_merge_object_link(uint32_t kind, vorn_hdo_node* primary, vorn_hdo_node* link);
// The same into one element of the primary.
vorn_result _sdkmgr_lookup_yelt_merge_element_extra(uint32_t kind, vorn_hdo_node* element, vorn_hdo_node* extra);
vorn_result _sdkmgr_lookup_yelt_merge_element_link(uint32_t kind, vorn_hdo_node* element, vorn_hdo_node* link);
