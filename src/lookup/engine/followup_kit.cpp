#include "lookup/engine/followup_kit.h"

#include <algorithm>

#include "runtime/text/ascii.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "lookup_followups");

namespace sdkmgr::lookup::followup {

Answer answer_of(sdkmgr_lookup_yelt_context* context, const char* ident, bool with_tree) {
    Answer answer;
    const vorn_result result =
        _sdkmgr_lookup_yelt_response_get(context, ident, with_tree ? answer.tree.out() : nullptr, &answer.code);
    answer.present = result == vorn::ok && (!with_tree || answer.tree);
    return answer;
}

bool fits(uint32_t answer_code) {
    uint32_t mapped = 0;
    return answer_code != code::no_match && vorn_yelt_response_code_to_error(answer_code, &mapped) == vorn::ok &&
           mapped == vorn::ok;
}

const char* text_at(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal) {
    const char* text = nullptr;
    if (!node || vorn_hdo_vxpath_get_string(node, path, variables, ordinal, &text) != vorn::ok) return nullptr;
    return text;
}

uint32_t count_at(vorn_hdo_node* node, const char* path) {
    uint32_t count = 0;
    if (!node || vorn_hdo_vxpath_count(node, path, nullptr, &count) != vorn::ok) return 0;
    return count;
}

uint32_t children_named(vorn_hdo_node* node, const char* name) {
    uint32_t count = 0;
    if (!node || vorn_hdo_child_count(node, name, &count) != vorn::ok) return 0;
    return count;
}

const tables::RelationRow* relation_row(const char* object_type) {
    if (!object_type) return nullptr;
    const auto row = std::ranges::find_if(tables::relation_rows, [&](const tables::RelationRow& entry) {
        return vorn::equal_ignoring_ascii_case(entry.object_type, object_type);
    });
    return row != std::end(tables::relation_rows) ? row : nullptr;
}

bool option_true(const sdkmgr_lookup_yelt_request* request, const char* key) {
    const char* value = request->options.find(key);
    return value && vorn_string_to_bool(value);
}

vorn_result Albums::at(uint32_t index, vorn_hdo_node** album) const {
    if (index >= count) return VORN_STATUS(not_found);
    if (selected) return _sdkmgr_lookup_yelt_match_select(response, index + 1, album, nullptr);
    return vorn_hdo_child_get(response, "ALBUM", index, album);
}

Albums albums_of(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response) {
    Albums albums{.response = response, .count = children_named(response, "ALBUM")};
    const char* faked = text_at(response, "RANGE/@faked");
    albums.selected = !vorn_string_is_empty(faked);
    if (albums.selected) {
        // What the trimming left: the results from START to END.
        const uint32_t start = vorn_string_to_uint(text_at(response, "RANGE/$START"));
        const uint32_t end = vorn_string_to_uint(text_at(response, "RANGE/$END"));
        albums.count = std::min(albums.count, end >= start && start > 0 ? end - start + 1 : 0);
    } else if (request->range_start && request->range_end) {
        const uint32_t asked =
            request->range_end >= request->range_start ? request->range_end - request->range_start + 1 : 0;
        albums.count = std::min(albums.count, asked);
    }
    return albums;
}

vorn_result works_of(vorn_hdo_node* response, Works& works) {
    static constexpr char path[] = "ALBUM/TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]";
    const uint32_t count = count_at(response, path);
    for (uint32_t i = 0; i < count; ++i) {
        Node work;
        if (vorn_hdo_vxpath_get_node(response, path, nullptr, i, work.out()) != vorn::ok) continue;
        const Work found{text_at(work.get(), "TUI/$ID"), text_at(work.get(), "TUI/$TAG")};
        if (vorn_string_is_empty(found.tui) || !found.tag) continue;
        const std::span<Work> known = works.list.as<Work>();
        const auto same = std::ranges::find_if(
            known, [&](const Work& entry) { return vorn_string_equal(entry.tui, found.tui, false); });
        if (same != known.end()) {
            same->tag = found.tag;
        } else if (!works.list.append(&found)) {
            return VORN_FAIL(out_of_memory);
        }
    }
    return vorn::ok;
}

}  // namespace sdkmgr::lookup::followup
