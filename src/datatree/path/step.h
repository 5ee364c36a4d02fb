// The compiled form of a path: what the compiler makes and the run walks.
#pragma once

#include <cstdint>

#include "datatree/path/program.h"

namespace vorn::path {

enum class Kind : uint8_t {
    name,       // children, then values, of a name
    values,     // "$NAME": values only
    attribute,  // "@NAME"
    variable,   // "%NAME"
    literal,    // a quoted text, or an unquoted number
    ordinal,    // "(T)": T gives the ordinal of the name step before it
    negation,   // "!T"
    predicate,  // "[L=R]" or "[L]"
    join,       // operands cut at "|" and "&"
    invalid,    // fails with `fault` when reached
};

// A path is its first step; the steps of one path are chained by `next`, which is thus a step's rest.
struct Step {
    Kind kind = Kind::invalid;
    char separator = 0;   // of a join's operand: the "|" or "&" behind it, 0 for the last
    bool rooted = false;  // the first step of a path that began with "/"
    Name text;            // the name, the literal's text, or the ordinal's digits
    uint32_t next = Program::none;
    uint32_t sub = Program::none;    // negation, ordinal: the path T; predicate: the left side; join: its first operand
    uint32_t right = Program::none;  // predicate: the right side
    uint32_t operand = Program::none;  // join operand: the next operand
    uint32_t number = 0;               // an ordinal read from its digits (Dialect::digit_ordinals), else 0
    vorn_result fault = invalid_path;
};

static_assert(sizeof(Step) <= 48);

}  // namespace vorn::path
