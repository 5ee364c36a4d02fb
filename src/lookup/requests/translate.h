// Translation of the caller's look-up vocabulary into the query protocol's: type keys into request type codes, data
// keys into protocol keys with the classes that they fold into the type code, data values, option keys into OPTION
// elements and the flags of the type code and of the context, and languages into the service's ids and locale
// descriptions. The tables are constant and borrowed by every answer: nothing needs building or freeing.
//
// Results: 0x90800001 for an empty or missing argument, 0x9080000B for an option key that no row knows; the status
// 0x100D0003 for a type key that no row knows.
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/requests/option_table.h"
#include "runtime/core/result.h"

struct vorn_hdo_node;

// The code that the type key starts a request with; `code` stays as it was when the key is unknown.
vorn_result _sdkmgr_lookup_yelt_type_code_get(const char* type_key, uint32_t* code);

// The class of a data key (`data_class` stays as it was for an unknown key), with the Blu-ray bit added for the
// Blu-ray TOC type value.
vorn_result _sdkmgr_lookup_yelt_data_class_get(const char* key, const char* value, uint32_t* data_class);

// The service's language id of a language: a text that reads as a non-zero number is the id already; anything else
// goes through the list engine's language table, whose answer is passed on. The id is borrowed from the language or
// the table.
vorn_result _sdkmgr_lookup_yelt_language_map(const char* language, const char** id);

namespace vorn::lookup {

// What data items make of a request: its type code and the range of results that it asks for.
struct RequestShape {
    uint32_t code = 0;
    uint32_t range_start = 0;
    uint32_t range_end = 0;
};

// Folds one data item into the shape: its class into the type code, a range key's value into the range.
void data_fold(RequestShape& shape, std::string_view key, const char* value);

// The type code with a class folded in by the rules of the input families; `key` is the item's data key.
uint32_t class_fold(uint32_t code, std::string_view key, uint32_t data_class);

// The protocol key of a caller's data key; NULL for a key that no row knows.
const char* protocol_key(std::string_view key);

// The protocol value of a data value: mapped, `unused_value` for one that is not to be sent, else the value itself.
const char* protocol_value(const char* value);
bool is_unused(const char* protocol_value);

// The service's description of a language (an ISO code, as the locale tables hold it) in a region (a
// `mervo_region_...` key, NULL or empty for none); NULL when the service has none for exactly that pair.
const char* locale_description(std::string_view language, const char* region);

// The row of an option key; NULL for a key that the look-up does not take (0x9080000B to the caller).
const OptionRow* option_row(std::string_view key);

// The type code once the option's type bits are applied: anch and additional credits follow the value, preset is set
// whatever it is. Other options leave the code.
uint32_t option_type_flags(uint32_t code, const OptionRow& row, const char* value);

// The context's follow-up bits once the option is applied: its bit set when the value is true, cleared when false.
uint32_t option_followup_bits(uint32_t bits, const OptionRow& row, const char* value);

// Writes the OPTION elements of a request option into the protocol REQUEST of a request of that kind. Link, extra,
// language, type-flag and accepted options write nothing here. An empty value, or a value of a ranged option outside
// its range: 0x90800001.
vorn_result option_write(vorn_hdo_node* request, uint32_t kind, const OptionRow& row, const char* value);

// What a link option does to a request: whether to chain a link request "LINK_<ident>", and the OPTIONs that the
// request itself takes (RETURN_LINK with that value, URL "1"), NULL for none. `has_link_slot`: the context already
// holds a response slot "LINK_<ident>".
struct LinkPlan {
    bool chained_link = false;
    const char* return_link = nullptr;
    const char* url = nullptr;
};
LinkPlan link_plan(uint32_t kind, const OptionRow& row, const char* value, bool has_link_slot);

// Whether an extra option asks for the chained extra request "EXTRA_<ident>".
bool extra_wanted(const OptionRow& row, const char* value);

}  // namespace vorn::lookup
