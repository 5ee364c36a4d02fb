// What the handlers share: the checks of their outputs and the small steps that recur among them.
#pragma once

#include <cstdint>
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/responses/handlers.h"
#include "lookup/responses/tree_values.h"
#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"
#include "runtime/text/string.h"

namespace sdkmgr::lookup::kit {

inline constexpr vorn_result bad_call = vorn::failure(vorn::Package::manager, vorn::Message::invalid_argument);
inline constexpr vorn_result nothing = vorn::status(vorn::Package::manager, vorn::Message::not_found);

// The match index of the request: ordinal - 1, and 0 for a count.
inline uint32_t index_of(const sdkmgr_yelt_map_request* request) {
    return request->ordinal > 0 ? request->ordinal - 1 : 0;
}

inline bool context_is(const sdkmgr_yelt_response* object, std::string_view context) {
    return vorn::equal_ignoring_ascii_case(object->context, context);
}

// A value handler asked for a child, or a child handler asked for a value, is a bad call.
inline bool value_call(const sdkmgr_yelt_map_request* request, const char** text, sdkmgr_yelt_response** child,
                       uint32_t* count) {
    return request && request->object && !child && (text || count);
}
inline bool child_call(const sdkmgr_yelt_map_request* request, const char** text, sdkmgr_yelt_response** child,
                       uint32_t* count) {
    return request && request->object && !text && (child || count);
}

// For keys that have a single answer: the count 1, and an ordinal above it answers "nothing".
inline vorn_result single(const sdkmgr_yelt_map_request* request, uint32_t* count) {
    if (count) {
        *count = 1;
        return vorn::ok;
    }
    return request->ordinal > 1 ? nothing : vorn::ok;
}

// The row path counted on the primary node: 0 without path or node.
inline vorn_result row_count(const sdkmgr_yelt_map_request* request, uint32_t* count) {
    *count = 0;
    if (!request->path || !request->object->primary) return vorn::ok;
    return vorn_hdo_vxpath_count(request->object->primary, request->path, nullptr, count);
}

// The row path's text at the request's index on the primary node.
inline vorn_result row_text(const sdkmgr_yelt_map_request* request, const char** text) {
    if (!request->path) return nothing;
    return node_text(request->object->primary, request->path, nullptr, index_of(request), text);
}

// The node at the row path (request index) on the primary node.
inline vorn_result row_node(const sdkmgr_yelt_map_request* request, vorn_hdo_node** node) {
    if (!request->path || !request->object->primary) return nothing;
    return vorn_hdo_vxpath_get_node(request->object->primary, request->path, nullptr, index_of(request), node);
}

// Whether the node has anything at `path`.
inline bool has(vorn_hdo_node* node, const char* path) { return node_count(node, path) > 0; }

// The key's text before its first "!", copied into `buffer`; NULL for a key without one.
template <size_t size>
const char* context_of_key(const char* key, char (&buffer)[size]) {
    const std::string_view whole(key);
    const size_t mark = whole.find('!');
    if (mark == std::string_view::npos || mark >= size) return nullptr;
    return vorn::copy_terminated(buffer, whole.substr(0, mark));
}

}  // namespace sdkmgr::lookup::kit
