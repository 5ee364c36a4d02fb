// What the follow-up requests and their merges share: the kinds and codes they test, the names of follow-up answers,
// reading an answer, the albums that a range leaves, and the audio works of an album answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/followup_tables.h"
#include "lookup/merge/merge.h"
#include "runtime/containers/elements.h"
#include "runtime/core/guards.h"
#include "runtime/text/format.h"
#include "service/query/query.h"
#include "service/query/response_codes.h"

namespace sdkmgr::lookup::followup {

using Node = vorn::Ref<vorn_hdo_node>;

namespace kind = vorn::yelt::kind;

namespace code = vorn::yelt::code;
using sdkmgr::lookup::best_effort;

inline constexpr uint32_t submit_album_object = 0x407;

constexpr uint32_t kind_of(const sdkmgr_lookup_yelt_request* request) {
    return vorn::yelt::kind_of(request->type_code);
}
// A look-up by external id.
constexpr bool by_external_id(const sdkmgr_lookup_yelt_request* request) {
    return vorn::yelt::class_of(request->type_code) == vorn::yelt::input_class::xid;
}
constexpr bool acr_kind(uint32_t value) { return value == kind::acr || value == kind::acr_video; }

constexpr bool is_one_of(uint32_t value, std::initializer_list<uint32_t> values) {
    return std::ranges::find(values, value) != values.end();
}

// "<prefix>_<ident>", "<prefix>_<ident>_<index>" or "<prefix>_<index>".
class Name {
public:
    Name(const char* prefix, const char* ident) { text_.printf("%s_%s", prefix, ident); }
    Name(const char* prefix, uint32_t index) { text_.printf("%s_%u", prefix, index); }
    Name(const char* prefix, const char* ident, uint32_t index) { text_.printf("%s_%s_%u", prefix, ident, index); }
    const char* c_str() const { return text_.c_str(); }
    vorn_result result() const { return text_.result(); }

private:
    vorn::TextBuilder<96> text_;
};

// A response that is there: its tree and CODE. `tree` may be NULL when only the CODE is wanted.
struct Answer {
    Node tree;
    uint32_t code = 0;
    bool present = false;
};
Answer answer_of(sdkmgr_lookup_yelt_context* context, const char* ident, bool with_tree = true);

// An answer that fits: its CODE stands for success and is not "no match".
bool fits(uint32_t answer_code);

// The text at `path` below `node`, or NULL; `variables` fill the path's %NAME places.
const char* text_at(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal = 0);
inline const char* text_at(vorn_hdo_node* node, const char* path, uint32_t ordinal = 0) {
    return text_at(node, path, nullptr, ordinal);
}
uint32_t count_at(vorn_hdo_node* node, const char* path);
uint32_t children_named(vorn_hdo_node* node, const char* name);

// The row of a related object's type ("IDRELATION/$OBJECT_TYPE", without case), or NULL for a type that is skipped.
const tables::RelationRow* relation_row(const char* object_type);

// Whether the request's option `key` reads as true; false when absent.
bool option_true(const sdkmgr_lookup_yelt_request* request, const char* key);

// The albums of a multiple-match answer that follow-ups are asked for and merged into. When the engine trimmed the
// answer to the caller's range itself, the album of position i is the one that match selection gives for result i + 1,
// so that position 0 of a range that starts at 3 is the third match; otherwise it is the i-th ALBUM.
struct Albums {
    vorn_hdo_node* response = nullptr;
    uint32_t count = 0;
    bool selected = false;  // by match selection

    vorn_result at(uint32_t index, vorn_hdo_node** album) const;
};
Albums albums_of(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response);

// The audio works that an album answer lists, by their TUI in first-seen order; a later TAG of the same TUI wins.
// The texts are borrowed from the tree.
struct Work {
    const char* tui = nullptr;
    const char* tag = nullptr;
};
struct Works {
    vorn::container::Elements list{sizeof(Work)};
    std::span<const Work> all() const { return list.as<const Work>(); }
};
vorn_result works_of(vorn_hdo_node* response, Works& works);

}  // namespace sdkmgr::lookup::followup
