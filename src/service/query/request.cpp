/*
 * Turns a request type into a REQUEST node and edits that node afterwards.
 * vorn_yelt_request_create asks command_of for the texts that the type stands for, writes them as
 * attributes and keeps the type itself in the node as a hidden value. The node is the shared
 * state: the option, object and locator calls take it and change its children or attributes. The
 * type is fixed at creation, and the later calls here leave it alone even where they change OUTPUT
 * or INPUT.
 */
#include <algorithm>

#include "datatree/hdo/hdo.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/package.h"
#include "service/query/request_types.h"
#include "service/query/tree.h"

VORN_SOURCE(yelt, "yelt_request");

namespace vorn::yelt {

namespace {

// Goes by the kind and, for two kinds, one flag; the class and the remaining bits are not looked
// at. So 0x09 gives a plain LIST, 0x04000009 a LIST of TYPE LISTFILESET, and 0x80000066 an ALBUMID
// with the long output.
std::optional<Command> kind_only(yelt_lookup_type type) {
    switch (kind_of(type)) {
        case kind::registration: return Command{"REGISTER", nullptr, nullptr, "USER_ID"};
        case kind::hello: return Command{"HELLO"};
        case kind::list: return Command{"LIST", (type & flag::list_file_set) ? "LISTFILESET" : nullptr};
        case kind::test_connection: return Command{"NOOP"};
        case kind::album_id:
            return Command{"ALBUMID", nullptr, "FILEINFO", (type & flag::long_album) ? album_long : album_cmi};
        default: return std::nullopt;
    }
}

// NULL doubles as the refusal: link_or_extra takes no class outside these three.
const char* input_by_class(uint32_t input) {
    switch (input) {
        case input_class::tui: return "TUI_ID";
        case input_class::chained: return "CHAINED";
        case input_class::vxuid: return "VXUID";
        default: return nullptr;
    }
}

std::optional<Command> link_or_extra(yelt_lookup_type type) {
    const uint32_t kind = kind_of(type), input = class_of(type);
    const char* input_name = input_by_class(input);
    // Above bit 15 nothing but link and extra may be set: 0x01000103 goes on to the link rows,
    // while 0x81000103, which adds long_album, ends here.
    if (!input_name || (type & ~0xFFFFu) != (type & (flag::link | flag::extra))) return std::nullopt;

    // Exactly one of the two flags must be set. A type with both passes neither test and falls
    // through to the refusal at the end.
    if (type & flag::link && !(type & flag::extra)) {
        const auto row = std::ranges::find(link_rows, kind, &LinkRow::kind);
        if (row == std::end(link_rows)) return std::nullopt;
        if (row->chained_only && input != input_class::chained) return std::nullopt;
        if (row->tui_only && input != input_class::tui) return std::nullopt;
        return Command{"LINK", row->type, input_name, input == input_class::vxuid ? "LINKS/TUIDS" : nullptr};
    }
    if (type & flag::extra && !(type & flag::link)) {
        const auto row = std::ranges::find(extra_rows, kind, &ExtraRow::kind);
        if (row == std::end(extra_rows)) return std::nullopt;
        // For a VXUID the row names both INPUT and OUTPUT, so the general input name is not used.
        if (input == input_class::vxuid) return Command{"EXTRA", row->type, row->vxuid_input, row->vxuid_output};
        return Command{"EXTRA", row->type, input_name, row->output};
    }
    return std::nullopt;
}

vorn_result set_if_given(vorn_hdo_node* node, const char* name, const char* text) {
    return vorn_string_is_empty(text) ? ok : vorn_hdo_attr_set(node, name, text);
}

}  // namespace

// The order decides: kinds that need no table, then the exact codes of the table, and last the
// general link and extra rule. A link code with a row of its own therefore gets that row's
// command.
std::optional<Command> command_of(yelt_lookup_type type) {
    if (auto command = kind_only(type)) return command;
    for (const TypeRow& row : type_rows) {
        if (row.code == type) return row.command;
        // A row with a long output answers for two codes, its own and the same code with bit 31
        // set. The row is shared, so the output is changed in a copy.
        if (row.long_output && (row.code | flag::long_album) == type) {
            Command command = row.command;
            command.output = row.long_output;
            return command;
        }
    }
    if (type & (flag::link | flag::extra)) return link_or_extra(type);
    return std::nullopt;
}

}  // namespace vorn::yelt

vorn_result vorn_yelt_request_create(yelt_lookup_type type, vorn_hdo_node** out) {
    if (!vorn::yelt::running()) return VORN_FAIL(not_initialized);
    if (!out) return VORN_FAIL(invalid_argument);
    const auto command = vorn::yelt::command_of(type);
    if (!command) return VORN_FAIL(invalid_argument);

    // The caller's pointer is written last, so a failure on the way leaves it as it was.
    vorn::yelt::Node node;
    VORN_TRY(vorn_hdo_create(node.out()));
    VORN_TRY(vorn::yelt::set_if_given(node.get(), "CMD", command->cmd));
    VORN_TRY(vorn::yelt::set_if_given(node.get(), "TYPE", command->type));
    VORN_TRY(vorn::yelt::set_if_given(node.get(), "INPUT", command->input));
    VORN_TRY(vorn::yelt::set_if_given(node.get(), "OUTPUT", command->output));
    VORN_TRY(vorn_hdo_value_add_binary(node.get(), vorn::yelt::type_value_name, &type, sizeof type, vorn::hdo::hidden,
                                       nullptr));
    // A default that the caller can override: setting SELECTION_MODE later finds this OPTION and
    // gives it the new VALUE.
    if (vorn::yelt::kind_of(type) == vorn::yelt::kind::album_id) {
        VORN_TRY(vorn_yelt_request_set_option(node.get(), "SELECTION_MODE", "SCORED"));
    }
    *out = node.take();
    return vorn::ok;
}

vorn_result vorn_yelt_request_set_option(vorn_hdo_node* request, const char* key, const char* value) {
    if (!vorn::yelt::running()) return VORN_FAIL(not_initialized);
    if (!request || vorn_string_is_empty(key) || vorn_string_is_empty(value)) return VORN_FAIL(invalid_argument);

    const std::string_view name = key;
    if (name == "yelt_option_preset") return vorn::yelt::put_value(request, "PRESET", value);
    if (name == "yelt_option_output") return vorn_hdo_attr_set(request, "OUTPUT", value);
    // Both keys become the value of one MATCH_SELECT option, so setting SINGLE_BEST and then
    // SINGLE_BEST_COVER leaves the latter. A false value changes nothing; it does not take back an
    // earlier choice.
    if (name == "SINGLE_BEST" || name == "SINGLE_BEST_COVER") {
        if (!vorn_string_to_bool(value)) return vorn::ok;
        return vorn_yelt_request_set_option(request, "MATCH_SELECT", key);
    }

    // OPTION children are few: a walk finds the one of this parameter, the first in document order.
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_child_count(request, "OPTION", &count));
    for (uint32_t i = 0; i < count; ++i) {
        vorn::yelt::Node option;
        VORN_TRY(vorn_hdo_child_get(request, "OPTION", i, option.out()));
        const char* parameter = nullptr;
        if (vorn_hdo_vxpath_get_string(option.get(), "$PARAMETER", nullptr, 0, &parameter) == vorn::ok &&
            vorn_string_equal(parameter, key, true)) {
            return vorn::yelt::put_value(option.get(), "VALUE", value);
        }
    }
    vorn::yelt::Node option;
    VORN_TRY(vorn::yelt::new_child(request, "OPTION", false, option));
    VORN_TRY(vorn::yelt::put_value(option.get(), "PARAMETER", key));
    return vorn::yelt::put_value(option.get(), "VALUE", value);
}

vorn_result vorn_yelt_request_add_object(vorn_hdo_node* request, const char* key, vorn_hdo_node* data,
                                         uint32_t /* index */) {
    if (!vorn::yelt::running()) return VORN_FAIL(not_initialized);
    if (!request || vorn_string_is_empty(key) || !data) return VORN_FAIL(invalid_argument);
    const std::string_view name = key;
    if (name == "yelt_data_album") return vorn_hdo_child_add(request, "ALBUM", data, 0);
    if (name == "yelt_lookup_data_tui") return vorn_hdo_child_add(request, "TUI", data, 0);
    return vorn::ok;
}

vorn_result vorn_yelt_request_set_input_locator(vorn_hdo_node* request, vorn_hdo_node* response) {
    if (!vorn::yelt::running()) return VORN_FAIL(not_initialized);
    if (!request || !response) return VORN_FAIL(invalid_argument);

    // Tried in order, and the first path that leads to a node wins, so the TUI of a match locator
    // is preferred to a TUI directly under the response.
    static constexpr const char* paths[] = {
        "MATCH/MATCH_LOCATOR/TUI",
        "ACR_MATCH/ACR_LOCATOR/TUI",
        "SEARCH_MATCH/MATCH_LOCATOR/TUI",
        "ALBUM_MATCH/ALBUM_LOCATOR/TUI",
        "DVD_MATCH/DVD_LOCATOR/TUI",
        "TUI",
        "IDRELATION/TUI",
        "TVPROGRAM/TUI",
        "TVCHANNEL/TUI",
    };
    vorn::yelt::Node tui;
    vorn_result found = vorn::ok;
    for (const char* path : paths) {
        found = vorn_hdo_vxpath_get_node(response, path, nullptr, 0, tui.out());
        if (found == vorn::ok) break;
    }
    // When no path fits, the caller gets the result of the last one tried, and the request is
    // untouched.
    if (found != vorn::ok) return VORN_REPORT(found);

    // The TUI takes the locator's place, and INPUT must change with it. The stored type stays
    // chained, so giving chained data after this call brings an INPUT_LOCATOR back.
    VORN_TRY(vorn_hdo_child_remove(request, "INPUT_LOCATOR", 0, nullptr));
    VORN_TRY(vorn_hdo_child_add(request, "TUI", tui.get(), 0));
    return vorn_hdo_attr_set(request, "INPUT", "TUI_ID");
}
