/*
 * Answers each translation from constant tables: type and data keys through sorted indexes,
 * values, locales and options by scanning rows. A request's type code grows in steps: a type key
 * gives the start, `data_fold` passes each data item through `class_fold`, and `option_type_flags`
 * sets or clears flags. Each fold reads the family and kind that the last one left, so the order
 * of data items can change the code. An option row goes through several functions, each of which
 * acts on its own effects or bits and ignores other rows. Nothing is remembered between calls; the
 * caller keeps the code, shape and bits.
 */
#include "lookup/requests/translate.h"

#include "lists/catalog/front.h"
#include "lookup/requests/data_table.h"
#include "lookup/requests/locale_table.h"
#include "lookup/requests/sorted_index.h"
#include "lookup/requests/type_table.h"
#include "runtime/text/ascii.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "lookup_translate");

namespace {

using namespace vorn::lookup;

constexpr auto type_index = sorted_index(type_rows);
constexpr auto data_index = sorted_index(data_rows);
// With a repeated key, `find` would reach only one of the rows and hide the other, so a duplicate
// stops the build.
static_assert(type_index.unique && data_index.unique);

namespace family {
constexpr uint32_t mask = 0xFF00;
constexpr uint32_t tui = 0x100;
constexpr uint32_t toc = 0x200;
constexpr uint32_t fingerprint = 0x700;
constexpr uint32_t wbx = 0x800;
// A joined family is a number of its own, not the OR of its parts: 0x200 | 0x800 would be 0xA00.
// That is why pairs need rules.
constexpr uint32_t toc_wbx = 0x900;
constexpr uint32_t xid = 0xC00;
constexpr uint32_t toc_xid = 0xD00;
constexpr uint32_t xid_fingerprint = 0xE00;
constexpr uint32_t tui_fingerprint = 0xF00;
}  // namespace family

namespace kind = vorn::yelt::kind;

// Two families given together, in either order, make a third; so does `repeats` given again after the pair.
struct FamilyRule {
    // `repeats` is 0 where the rule has no such third case.
    uint32_t a, b, joined, repeats;
};

constexpr FamilyRule before_tv[] = {
    {family::toc, family::wbx, family::toc_wbx, 0},
    {family::toc, family::xid, family::toc_xid, family::xid},
};

constexpr FamilyRule after_tv[] = {
    {family::xid, family::fingerprint, family::xid_fingerprint, family::xid},
    {family::tui, family::fingerprint, family::tui_fingerprint, family::tui},
};

// The family that `data_family` makes of a request of `request_family`, or 0 when no rule joins them.
uint32_t joined_family(const FamilyRule (&rules)[2], uint32_t data_family, uint32_t request_family) {
    for (const FamilyRule& rule : rules) {
        if ((data_family == rule.a && request_family == rule.b) ||
            (data_family == rule.b && request_family == rule.a) ||
            (rule.repeats && data_family == rule.repeats && request_family == rule.joined)) {
            return rule.joined;
        }
    }
    // No joined family is 0, so 0 can stand for "no rule".
    return 0;
}

bool names_tv_provider(std::string_view key) {
    return key == "mervo_lookup_data_tvprovider_tui" || key == "mervo_lookup_data_tvprovider_vxuid";
}

// The link and extra rows lead the option table and compare without case.
bool option_key_matches(const OptionRow& row, std::string_view key) {
    if (row.effect == OptionEffect::link || row.effect == OptionEffect::extra) {
        return vorn::equal_ignoring_ascii_case(row.key, key);
    }
    return row.key == key;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_type_code_get(const char* type_key, uint32_t* code) {
    if (vorn_string_is_empty(type_key) || !code) return VORN_FAIL(invalid_argument);
    const TypeRow* row = type_index.find(type_key);
    // Returns before the write, so only an ok result means that `code` was set.
    if (!row) return vorn::status(vorn::Package::datatypes, vorn::Message::not_found);
    *code = row->code;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_data_class_get(const char* key, const char* value, uint32_t* data_class) {
    if (vorn_string_is_empty(key) || !data_class) return VORN_FAIL(invalid_argument);
    if (const DataRow* row = data_index.find(key)) *data_class = row->data_class;
    // The bit is added to whatever `data_class` holds, and an unknown key also ends in ok, so the
    // caller must give the variable a value first.
    if (value && std::string_view(value) == value_vid_toc_bd) *data_class |= bluray_class_bit;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_language_map(const char* language, const char** id) {
    if (vorn_string_is_empty(language) || !id) return VORN_FAIL(invalid_argument);
    if (vorn_string_to_uint(language) != 0) {
        *id = language;
        return vorn::ok;
    }
    VORN_TRY(vorn_lists_language_get(language, id));
    return vorn::ok;
}

namespace vorn::lookup {

uint32_t class_fold(uint32_t code, std::string_view key, uint32_t data_class) {
    // Class 0, which an unknown key yields, must leave even the family of an album-id request
    // alone.
    if (data_class == 0) return code;
    const uint32_t data_family = data_class & family::mask;
    const uint32_t request_family = code & family::mask;
    const uint32_t request_kind = code & 0xFF;
    // A family that becomes another keeps the flags above it, such as the Blu-ray bit of a TOC type given last.
    const auto become = [&](uint32_t joined) { return (code & ~family::mask) | joined | (data_class & ~0xFFFFu); };

    // Tried before the TV kinds, so a TOC pair joins on those too. Code 0x803 with class 0x200
    // becomes 0x903: kind 3 stays, and the low byte of the class is dropped.
    if (const uint32_t joined = joined_family(before_tv, data_family, request_family)) return become(joined);
    if (request_kind == kind::tv_channel) {
        code |= data_family;
        // The family is already in the code here; a provider key then changes only the kind. Any
        // other key changes the kind only if its class has a low byte.
        if (names_tv_provider(key)) return (code & ~0xFFu) | yelt::kind::tv_channel_by_provider;
        if (data_class & 0xFF) return (code & ~0xFFu) | data_class;
        return code;
    }
    // The class supplies the whole low byte, so later items see the new kind.
    if (request_kind == kind::tv_provider) return (code & ~0xFFu) | data_class;
    if (const uint32_t joined = joined_family(after_tv, data_family, request_family)) return become(joined);
    // Album-id requests carry no family: each item with a class clears those bits again.
    if (request_kind == yelt::kind::album_id) return code & ~family::mask;
    return code | data_class;
}

void data_fold(RequestShape& shape, std::string_view key, const char* value) {
    uint32_t data_class = 0;
    // An empty key has class 0 whatever the value, so the Blu-ray value is ignored too.
    if (!key.empty()) {
        const DataRow* row = data_index.find(key);
        data_class = row ? row->data_class : 0;
        if (value && std::string_view(value) == value_vid_toc_bd) data_class |= bluray_class_bit;
    }
    shape.code = class_fold(shape.code, key, data_class);
    // A range key given again overwrites the earlier number, whereas classes accumulate.
    if (key == "mervo_lookup_data_result_range_start") shape.range_start = vorn_string_to_uint(value);
    if (key == "mervo_lookup_data_result_range_end") shape.range_end = vorn_string_to_uint(value);
}

const char* protocol_key(std::string_view key) {
    const DataRow* row = data_index.find(key);
    return row ? row->protocol_key : nullptr;
}

const char* protocol_value(const char* value) {
    if (!value) return nullptr;
    for (const ValueRow& row : value_rows) {
        if (std::string_view(row.key) == value) return row.protocol_value;
    }
    // An unmapped value comes back as the caller's own pointer, so the result may live only as
    // long as the argument.
    return value;
}

bool is_unused(const char* protocol_value) {
    return protocol_value && std::string_view(protocol_value) == unused_value;
}

const char* locale_description(std::string_view language, const char* region) {
    const std::string_view wanted = region ? region : "";
    for (const LocaleRow& row : locale_rows) {
        // There is no fallback to the language alone: "rus" with "mervo_region_europe" gives NULL,
        // although "rus" without a region has a row.
        if (row.language == language && std::string_view(row.region ? row.region : "") == wanted) {
            return row.description;
        }
    }
    return nullptr;
}

const OptionRow* option_row(std::string_view key) {
    // A plain scan, because the link and extra keys ignore case, which the exact comparison of a
    // sorted index cannot do.
    for (const OptionRow& row : option_rows) {
        if (option_key_matches(row, key)) return &row;
    }
    return nullptr;
}

uint32_t option_type_flags(uint32_t code, const OptionRow& row, const char* value) {
    // Tested by type bit and before the effect, because the preset row has the effect `value` and
    // would otherwise leave the code unchanged.
    if (row.type == type_bit::preset) return code | row.type;
    if (row.effect != OptionEffect::type_flag) return code;
    return vorn_string_to_bool(value) ? code | row.type : code & ~row.type;
}

uint32_t option_followup_bits(uint32_t bits, const OptionRow& row, const char* value) {
    if (!row.followup) return bits;
    // The last value given wins: bits 0x600000 with a false content option become 0x200000.
    return vorn_string_to_bool(value) ? bits | row.followup : bits & ~row.followup;
}

vorn_result option_write(vorn_hdo_node* request, uint32_t kind, const OptionRow& row, const char* value) {
    if (!request || vorn_string_is_empty(value)) return VORN_FAIL(invalid_argument);
    const bool truth = vorn_string_to_bool(value);
    switch (row.effect) {
        case OptionEffect::single:
            // Album-id requests work the other way round: only a false value writes something.
            if (kind == yelt::kind::album_id) {
                return truth ? vorn::ok : vorn_yelt_request_set_option(request, "RETURN_MULTIPLE", "1");
            }
            return truth ? vorn_yelt_request_set_option(request, "SINGLE_BEST", "1") : vorn::ok;
        case OptionEffect::when_true:
            return truth ? vorn_yelt_request_set_option(request, row.parameter, "1") : vorn::ok;
        case OptionEffect::ranged: {
            const int64_t number = vorn_string_to_long(value, nullptr, 10);
            // Both ends are allowed: "100" passes for a limit of 100 and fails for 99. The text
            // itself is sent, not the parsed number.
            if (number < 1 || number > row.limit) return VORN_FAIL(invalid_argument);
            return vorn_yelt_request_set_option(request, row.parameter, value);
        }
        case OptionEffect::value: return vorn_yelt_request_set_option(request, row.parameter, value);
        default: return vorn::ok;
    }
}

LinkPlan link_plan(uint32_t kind, const OptionRow& row, const char* value, bool has_link_slot) {
    if (row.effect != OptionEffect::link) return {};
    const bool truth = vorn_string_to_bool(value);
    // Outside album-id requests, any true link option chains a link request. Album-id requests
    // chain one only for aim and otherwise ask for the link within the request itself, unless a
    // slot already exists.
    if (kind != yelt::kind::album_id) return {.chained_link = truth};
    if (row.followup == followup_bit::aim) {
        return truth ? LinkPlan{.chained_link = true, .return_link = "0"} : LinkPlan{};
    }
    if (has_link_slot || !truth) return {};
    return {.return_link = "1", .url = "1"};
}

bool extra_wanted(const OptionRow& row, const char* value) {
    return row.effect == OptionEffect::extra && vorn_string_to_bool(value);
}

}  // namespace vorn::lookup
