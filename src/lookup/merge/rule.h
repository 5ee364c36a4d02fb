// A rule of a response merge: which parts of a source tree go where in a target tree.
#pragma once

#include <cstdint>
#include <span>

namespace vorn::lookup::merge {

inline constexpr uint64_t node_rule = 1;
inline constexpr uint64_t value_rule = 2;

}  // namespace vorn::lookup::merge

// Each match of `source` (none: the source itself) is added to the target under `name`, or, with a `target`, merged
// into the part of the target that the path finds with the match's `key` text as %X: by the sub-rules when there are
// some, else the match takes the found part's place. What is not found is added.
//
// A keyed rule may name its `candidates` in the target and the `candidate_key` of each, such that the target path finds
// the first candidate, in order, one of whose key texts equals %X without regard to case. The engine then finds the
// parts through an index of the candidates in place of running the target path for every match.
struct sdkmgr_yelt_merge_rule {
    uint64_t kind;
    const char* name;
    const char* source;
    const char* key;
    const char* target;
    const sdkmgr_yelt_merge_rule* sub_rules;
    uint64_t sub_rule_count;
    const char* candidates;
    const char* candidate_key;
};

namespace vorn::lookup::merge {

using Rule = sdkmgr_yelt_merge_rule;
using Rules = std::span<const Rule>;

// A node rule, with its sub-rules.
constexpr Rule node(const char* name, const char* source, const char* key = nullptr, const char* target = nullptr,
                    Rules sub = {}) {
    return {node_rule, name, source, key, target, sub.empty() ? nullptr : sub.data(), sub.size(), nullptr, nullptr};
}

// A node rule whose target path is `candidates` with the predicate [`candidate_key`=%X] behind it.
constexpr Rule keyed(const char* name, const char* source, const char* key, const char* target, const char* candidates,
                     const char* candidate_key, Rules sub = {}) {
    Rule rule = node(name, source, key, target, sub);
    rule.candidates = candidates;
    rule.candidate_key = candidate_key;
    return rule;
}

constexpr Rule value(const char* name, const char* source) {
    return {value_rule, name, source, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
}

}  // namespace vorn::lookup::merge
