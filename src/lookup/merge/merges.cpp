// The merges of each kind of follow-up answer.
#include <iterator>
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/merge/merge.h"
#include "lookup/merge/rule_tables.h"
#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"
#include "runtime/text/numbers.h"
#include "service/query/query.h"
#include "service/query/response_codes.h"

VORN_SOURCE(manager, "lookup_merge");

namespace {

using namespace vorn::lookup::merge;
using Node = vorn::Ref<vorn_hdo_node>;

namespace code {
using namespace vorn::yelt::code;
constexpr uint32_t none = 0;  // the answer has no CODE
}  // namespace code

namespace kind = vorn::yelt::kind;

uint32_t code_of(vorn_hdo_node* response) {
    const char* text = nullptr;
    if (vorn_hdo_vxpath_get_string(response, "@CODE", nullptr, 0, &text) != vorn::ok || !text) return code::none;
    return vorn_string_to_uint(text);
}

vorn_result apply(vorn_hdo_node* source, vorn_hdo_node* target, Rules rules) {
    return _sdkmgr_lookup_yelt_merge_apply(source, target, rules.data(), static_cast<uint32_t>(rules.size()));
}

// The rules into the first child of that name of the target.
vorn_result apply_into_first(vorn_hdo_node* source, vorn_hdo_node* target, const char* name, Rules rules) {
    Node first;
    VORN_TRY(vorn_hdo_child_get(target, name, 0, first.out()));
    return apply(source, first.get(), rules);
}

// The rules from the first child of that name of the source.
vorn_result apply_from_first(vorn_hdo_node* source, const char* name, vorn_hdo_node* target, Rules rules) {
    Node first;
    VORN_TRY(vorn_hdo_child_get(source, name, 0, first.out()));
    return apply(first.get(), target, rules);
}

// A failure is warned of with the message, which has one %08x (or a %s and then one) for it.
vorn_result warned(uint32_t line, vorn_result result, const char* message, const char* element = nullptr) {
    if (!vorn_failed(result)) return result;
    if (element) {
        vorn_source.log(line, vorn::log_level::warning, message, element, result);
    } else {
        vorn_source.log(line, vorn::log_level::warning, message, result);
    }
    return result;
}
#define WARNED(...) warned(__LINE__, __VA_ARGS__)

vorn_result unknown_kind(uint32_t line, const char* message, uint32_t kind_value) {
    vorn_source.log(line, vorn::log_level::warning, message, kind_value);
    return VORN_FAIL(unsupported);
}

Rules rules_of_kind(std::span<const tables::KindRules> table, uint32_t kind_value) {
    for (const tables::KindRules& row : table) {
        if (row.kind == kind_value) return row.rules;
    }
    return {};
}

const tables::ElementLinks* links_of(std::string_view element) {
    for (const tables::ElementLinks& row : tables::element_links) {
        if (row.element == element) return &row;
    }
    return nullptr;
}

// The element that a link answer of this kind is about; NULL for a kind that has none.
const char* link_element(uint32_t kind_value, vorn_hdo_node* primary, bool acr_by_children) {
    switch (kind_value) {
        case kind::video_product: return "DVD_SET";
        case kind::video_work: return "MEDIA_OBJECT";
        case kind::video_series: return "SERIES";
        case kind::video_season: return "SEASON";
        case kind::video_contributor: return "CONTRIBUTOR";
        case kind::tv_program: return "TVPROGRAM";
        case kind::tv_channel: return "TVCHANNEL";
        case kind::acr:
        case kind::acr_video: {
            uint32_t count = 0;
            const bool media = acr_by_children && primary &&
                               vorn_hdo_child_count(primary, "MEDIA_OBJECT", &count) == vorn::ok && count > 0;
            return media ? "MEDIA_OBJECT" : "TVPROGRAM";
        }
        default: return nullptr;
    }
}

// Moves every child of `from` into `to` under its own name, in order, but those of the name `except` (case ignored).
vorn_result move_children(vorn_hdo_node* from, vorn_hdo_node* to, std::string_view except = {}) {
    uint32_t index = 0;
    for (;;) {
        const char* name = nullptr;
        Node child;
        if (vorn_hdo_child_get_by_index(from, index, &name, child.out()) != vorn::ok) return vorn::ok;
        if (!except.empty() && vorn::equal_ignoring_ascii_case(name, except)) {
            ++index;
            continue;
        }
        VORN_TRY(vorn_hdo_child_add(to, name, child.get(), 0));
        VORN_TRY(vorn_hdo_detach(child.get()));
    }
}

// The primary takes the contributor data of the extra answer, and keeps its own matches, range and details.
vorn_result contributor_exchange(vorn_hdo_node* primary, vorn_hdo_node* extra) {
    uint32_t contributors = 0;
    VORN_TRY(vorn_hdo_child_count(primary, "CONTRIBUTOR", &contributors));
    for (uint32_t i = 0; i < contributors; ++i) {
        Node contributor;
        VORN_TRY(vorn_hdo_child_get(primary, "CONTRIBUTOR", i, contributor.out()));
        while (vorn_hdo_child_remove(contributor.get(), "CREDIT", 0, nullptr) == vorn::ok) {
        }
    }
    Node kept;
    VORN_TRY(vorn_hdo_copy(primary, kept.out(), 1));
    VORN_TRY(vorn_hdo_clear(primary));
    VORN_TRY(move_children(extra, primary));
    VORN_TRY(move_children(kept.get(), extra, "CREDIT"));
    return apply(extra, primary, tables::contributor_extra);
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_merge_album_extra(vorn_hdo_node* album, vorn_hdo_node* extra) {
    if (!album || !extra) return VORN_FAIL(invalid_argument);
    return WARNED(apply_from_first(extra, "ALBUM", album, tables::album_extra),
                  "Error merging album/extra responses: 0x%08x");
}

vorn_result _sdkmgr_lookup_yelt_merge_album_link(vorn_hdo_node* album, vorn_hdo_node* link) {
    if (!album || !link) return VORN_FAIL(invalid_argument);
    switch (code_of(link)) {
        case code::success: return WARNED(apply(link, album, tables::album_link), "Error merging album/link: 0x%08x");
        case code::single_match:
            return WARNED(apply_from_first(link, "ALBUM", album, tables::album_link),
                          "Error merging album/link: 0x%08x");
        default: return vorn::ok;
    }
}

vorn_result _sdkmgr_lookup_yelt_merge_extra_by_id(vorn_hdo_node* primary, vorn_hdo_node* extra) {
    if (!primary || !extra) return VORN_FAIL(invalid_argument);
    return WARNED(apply(extra, primary, tables::album_extra_by_id), "Error merging album/extra responses: 0x%08x");
}

vorn_result _sdkmgr_lookup_yelt_merge_link_single(vorn_hdo_node* primary, vorn_hdo_node* link) {
    if (!primary || !link) return VORN_FAIL(invalid_argument);
    switch (code_of(link)) {
        case code::success:
            return WARNED(apply_into_first(link, primary, "ALBUM", tables::album_link),
                          "Error merging from album/link HDOs: 0x%08x");
        case code::single_match:
        case code::several_matches:
            return WARNED(apply(link, primary, tables::album_link_by_tui),
                          "Error merging from album/link HDOs: 0x%08x");
        default: return vorn::ok;
    }
}

vorn_result _sdkmgr_lookup_yelt_merge_work(vorn_hdo_node* primary, vorn_hdo_node* work, vorn_hdo_node* extra) {
    if (!primary || !work) return VORN_FAIL(invalid_argument);
    vorn_result result = extra ? apply(extra, work, tables::work_extra) : vorn::ok;
    if (!vorn_failed(result)) result = apply(work, primary, tables::work_into_album);
    return sdkmgr::lookup::best_effort(result);
}

vorn_result _sdkmgr_lookup_yelt_merge_object(uint32_t kind_value, vorn_hdo_node* primary, vorn_hdo_node* object) {
    if (!primary || !object) return VORN_FAIL(invalid_argument);
    const uint32_t answer = code_of(object);
    if (answer != code::none && answer != code::success && answer != code::single_match) return vorn::ok;
    const Rules rules = rules_of_kind(tables::object_rules, kind_value);
    if (rules.empty()) return vorn::ok;
    return WARNED(apply(object, primary, rules), "Error merging idrelation/object responses: 0x%08x");
}

vorn_result _sdkmgr_lookup_yelt_merge_object_extra(uint32_t kind_value, vorn_hdo_node* primary, vorn_hdo_node* extra) {
    if (!primary || !extra) return VORN_FAIL(invalid_argument);
    if (code_of(extra) != code::success) return vorn::ok;
    if (kind_value == kind::video_contributor) {
        return WARNED(contributor_exchange(primary, extra), "Error merging object/extra responses: 0x%08x");
    }
    const Rules rules = rules_of_kind(tables::object_extra_rules, kind_value);
    if (rules.empty()) {
        return unknown_kind(__LINE__, "Don't know how to merge extra with this type (0x%08x).", kind_value);
    }
    return WARNED(apply(extra, primary, rules), "Error merging object/extra responses: 0x%08x");
}

vorn_result _sdkmgr_lookup_yelt_merge_object_link(uint32_t kind_value, vorn_hdo_node* primary, vorn_hdo_node* link) {
    if (!primary || !link) return VORN_FAIL(invalid_argument);
    const char* element = link_element(kind_value, primary, true);
    const tables::ElementLinks* links = element ? links_of(element) : nullptr;
    if (!links) return unknown_kind(__LINE__, "Don't know how to merge link with this type (0x%08x).", kind_value);
    switch (code_of(link)) {
        case code::success:
            return WARNED(apply_into_first(link, primary, element, links->inner),
                          "Error merging from object/link HDOs: 0x%08x");
        case code::single_match:
        case code::several_matches:
            return WARNED(apply(link, primary, links->whole), "Error merging from object/link HDOs: 0x%08x");
        default: return vorn::ok;
    }
}

vorn_result _sdkmgr_lookup_yelt_merge_element_extra(uint32_t kind_value, vorn_hdo_node* element, vorn_hdo_node* extra) {
    if (!element || !extra) return VORN_FAIL(invalid_argument);
    const uint32_t answer = code_of(extra);
    if (answer != code::success && answer != code::single_match) return vorn::ok;
    const Rules rules = rules_of_kind(tables::element_extra_rules, kind_value);
    if (rules.empty()) {
        return unknown_kind(__LINE__, "Don't know how to merge extra response with this type (0x%08x).", kind_value);
    }
    const char* name = link_element(kind_value, nullptr, false);
    return WARNED(apply_from_first(extra, name, element, rules), "Error merging %s/extra responses: 0x%08x", name);
}

vorn_result _sdkmgr_lookup_yelt_merge_element_link(uint32_t kind_value, vorn_hdo_node* element, vorn_hdo_node* link) {
    if (!element || !link) return VORN_FAIL(invalid_argument);
    const bool acr = kind_value == kind::acr || kind_value == kind::acr_video;
    const char* name = acr ? "TVPROGRAM" : link_element(kind_value, nullptr, false);
    const tables::ElementLinks* links = name ? links_of(name) : nullptr;
    if (!links) return unknown_kind(__LINE__, "Don't know how to merge link with this type (0x%08x).", kind_value);
    switch (code_of(link)) {
        case code::success: return WARNED(apply(link, element, links->inner), "Error merging %s/link: 0x%08x", name);
        case code::single_match: {
            const Rules rules = std::string_view(name) == "MEDIA_OBJECT" ? links->inner : links->whole;
            return WARNED(apply_from_first(link, name, element, rules), "Error merging %s/link: 0x%08x", name);
        }
        default: return vorn::ok;
    }
}
