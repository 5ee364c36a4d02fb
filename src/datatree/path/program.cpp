/*
 * Turns the text of a path into linked steps held by a Program, so that a run never has to parse.
 * The path is cut into steps from left to right, and each step is read by its first character;
 * negations, ordinals and the sides of predicates go back through the same path reader one level
 * deeper. Faulty text becomes an invalid step in the chain, while running out of memory is kept in
 * one sticky result that ends the whole compile. Steps refer to each other by index because their
 * array may move; names are pointers because their blocks never do.
 */
#include <cstring>
#include <new>

#include "datatree/path/step.h"
#include "runtime/core/guards.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

namespace vorn::path {

namespace {

// An operand of this many bytes or more becomes an invalid step, so the longest that is read has
// 127.
constexpr size_t join_operand_limit = 128;

// NUL is no blank, and bytes from 0x80 up are none either, whether char is signed or not.
bool is_blank(char c) { return c >= 0x01 && c <= 0x20; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// One step as the scanner cuts it from a path.
struct Cut {
    // Views into the path being cut; a step that is kept copies what it needs.
    std::string_view step;
    std::string_view rest;
    // An "&" or "|" stands outside brackets and parentheses, or joins two predicates.
    bool join = false;
    bool fault = false;
};

// What follows the "]" that closes a predicate, from `at` on: blanks, then perhaps a "|" or "&" that joins a further
// predicate to it.
struct BehindPredicate {
    enum Kind { end, joined, fault };
    Kind kind;
    size_t at;  // end: where the step ends, behind the blanks; joined: the "[" of the next predicate
};

// In "[A] | [B]" the call comes with 3, passes the blank, the "|" and the next blank, and answers
// joined at 6. In "[A]|B" no "[" follows the separator, so it answers fault. Only the space counts
// as a blank here, in every dialect.
BehindPredicate behind_predicate(std::string_view path, size_t at) {
    const auto skip_spaces = [&] {
        while (at < path.size() && path[at] == ' ') ++at;
    };
    skip_spaces();
    if (at == path.size() || (path[at] != '|' && path[at] != '&')) return {BehindPredicate::end, at};
    ++at;
    skip_spaces();
    if (at == path.size() || path[at] != '[') return {BehindPredicate::fault, at};
    return {BehindPredicate::joined, at};
}

// Cuts the first step off a path that is not empty. "A[B=C]/D" gives "A", then "[B=C]", then "D".
// A step comes out empty only at a stray closing bracket or parenthesis, which the rest then
// skips, so each cut shortens the text and the loop in path ends.
Cut cut_step(std::string_view path, const Dialect& dialect) {
    size_t at = 0;
    while (at < path.size() && path[at] == '/') ++at;
    const size_t begin = at;
    uint32_t brackets = 0, parentheses = 0;
    // Set once the step has something of its own, from when on an opening bracket or parenthesis
    // starts the next step instead of belonging to this one.
    bool content = false;
    Cut cut;
    size_t end = path.size();
    for (; at < path.size(); ++at) {
        const char c = path[at];
        // A "!" is not content, so "![A]" stays one step.
        if (c == '!') continue;
        if (c == '&' || c == '|') {
            if (brackets == 0 && parentheses == 0) cut.join = true;
            continue;
        }
        if (c == '(') {
            if (content && parentheses == 0 && brackets == 0) {
                end = at;
                break;
            }
            ++parentheses;
            content = true;
            continue;
        }
        if (c == ')') {
            if (parentheses == 0) {
                end = at;
                break;
            }
            if (--parentheses == 0 && brackets == 0) {
                end = at + 1;
                break;
            }
            continue;
        }
        if (c == '/') {
            // Only brackets shield a slash: "[A/B=C]" is one step, "A/B" two.
            if (brackets == 0) {
                end = at;
                break;
            }
            continue;
        }
        if (c == '[') {
            if (content && brackets == 0) {
                end = at;
                break;
            }
            ++brackets;
            content = true;
            continue;
        }
        if (c == ']') {
            if (brackets == 0) {
                end = at;
                break;
            }
            if (--brackets != 0) continue;
            const BehindPredicate behind = behind_predicate(path, at + 1);
            if (behind.kind == BehindPredicate::fault) {
                cut.fault = true;
                return cut;
            }
            if (behind.kind == BehindPredicate::joined) {
                cut.join = true;
                // The loop's increment passes over the "[" at behind.at, so that bracket is
                // counted here.
                brackets = 1;
                at = behind.at;
                continue;
            }
            end = behind.at;
            break;
        }
        if (brackets == 0) content = true;
    }
    if (at >= path.size()) end = path.size();

    cut.step = path.substr(begin, end - begin);
    size_t rest = end;
    if (dialect.trims_blanks) {
        cut.step = trim_blanks(cut.step);
        while (rest < path.size() && is_blank(path[rest])) ++rest;
    }
    // Drops one closing character. The text of an ordinal still carries its own: "(A)" reaches
    // path as "A)", which is cut into "A" and a rest that ends here.
    if (rest < path.size() && (path[rest] == ']' || path[rest] == ')')) ++rest;
    while (rest < path.size() && path[rest] == '/') ++rest;
    if (dialect.trims_blanks) {
        while (rest < path.size() && (is_blank(path[rest]) || path[rest] == '/')) ++rest;
    }
    cut.rest = path.substr(rest);
    return cut;
}

}  // namespace

// Fills a Program. Names are copied into its text store, each with a NUL.
class Compiler {
public:
    Compiler(Program& program, const Dialect& dialect) : program_(program), dialect_(dialect) {}

    vorn_result result() const { return result_; }

    // A path: the chain of its steps.
    uint32_t path(std::string_view text, uint32_t depth) {
        // This comes before the look for a leading "/", so that blanks in front of it do not hide
        // it.
        if (dialect_.trims_blanks) text = trim_blanks(text);
        const bool rooted = !text.empty() && text.front() == '/';
        // The depth check also bounds the compiler's own recursion. An empty path or one of
        // slashes alone gets an invalid step too, so an answer of Program::none means that memory
        // ran out.
        if (depth > max_depth || text.find_first_not_of('/') == text.npos) return invalid(invalid_path);

        uint32_t first = Program::none, last = Program::none;
        while (!text.empty()) {
            const Cut cut = cut_step(text, dialect_);
            uint32_t made;
            if (cut.fault) {
                made = invalid(invalid_path);
                // Nothing behind a fault is read; the steps before it stay and can still run.
                text = {};
            } else {
                made = cut.join ? join(cut.step, depth) : term(cut.step, depth);
                text = cut.rest;
            }
            if (made == Program::none) return Program::none;
            // A join's operands share its rest, which is set below when it is known.
            if (last == Program::none) {
                first = made;
            } else {
                link(last, made);
            }
            last = made;
        }
        if (first != Program::none && rooted) at(first).rooted = true;
        return first;
    }

private:
    Step& at(uint32_t index) { return program_.steps_[index]; }

    // A run continues from the operand it tried, through that operand's own next. So for "A|B/C"
    // both A and B must point to C, not only the join.
    void link(uint32_t step, uint32_t next) {
        at(step).next = next;
        if (at(step).kind == Kind::join) {
            for (uint32_t operand = at(step).sub; operand != Program::none; operand = at(operand).operand) {
                at(operand).next = next;
            }
        }
    }

    // Growing may move the array, so callers keep the index and go through at() again after
    // anything that can add a step; a Step reference held across such a call would dangle. The
    // text is copied before the step is counted, so a failed copy leaves no half-made step.
    uint32_t add(Kind kind, std::string_view text = {}) {
        if (result_ != ok) return Program::none;
        if (program_.step_count_ == program_.step_capacity_ && !grow_steps()) return Program::none;
        const Name name = copy(text);
        if (result_ != ok) return Program::none;
        const uint32_t index = program_.step_count_++;
        new (&program_.steps_[index]) Step{.kind = kind, .text = name};
        return index;
    }

    uint32_t invalid(vorn_result fault) {
        const uint32_t index = add(Kind::invalid);
        if (index != Program::none) at(index).fault = fault;
        return index;
    }

    // Reads one step without a join, by its first character. An empty text falls through to a name
    // of length 0.
    uint32_t term(std::string_view text, uint32_t depth) {
        if (dialect_.trims_blanks) text = trim_blanks(text);
        const char first = text.empty() ? '\0' : text.front();
        switch (first) {
            case '!': {
                const uint32_t sub = path(text.substr(1), depth + 1);
                return with_sub(add(Kind::negation), sub);
            }
            case '"':
            case '\'': {
                const std::string_view body = text.substr(1);
                // Without a closing quote, find answers npos and the literal runs to the end of
                // the step.
                return add(Kind::literal, body.substr(0, body.find(first)));
            }
            // A tree that keeps no values apart reads "$NAME" as plain "NAME".
            case '$': return dialect_.values ? add(Kind::values, text.substr(1)) : add(Kind::name, text.substr(1));
            case '%': return add(Kind::variable, text.substr(1));
            case '@': return add(Kind::attribute, text.substr(1));
            case '(': return ordinal(text.substr(1), depth);
            case '[': return predicate(text, depth);
            default: break;
        }
        if (dialect_.numbers_are_literals) {
            char digits[number_text_size];
            copy_terminated(digits, text.substr(0, sizeof digits - 1));
            // Zero means that the step is no number, so "0" stays a name. The literal gets the
            // number printed anew, not the step as written.
            if (const uint32_t number = vorn_string_to_uint(digits)) {
                char formatted[number_text_size];
                vorn_string_snprintf(formatted, sizeof formatted, "%d", static_cast<int32_t>(number));
                return add(Kind::literal, formatted);
            }
        }
        return add(Kind::name, text);
    }

    // Either index is none only after memory ran out, and that is passed up.
    uint32_t with_sub(uint32_t step, uint32_t sub) {
        if (step == Program::none || sub == Program::none) return Program::none;
        at(step).sub = sub;
        return step;
    }

    // A number read here is stored; otherwise it stays 0, which tells the run to work it out from
    // the sub-path. Without digit_ordinals, "(3)" compiles "3)" as a path, which becomes the
    // literal "3" where numbers are literals, and the run turns that text into 3.
    uint32_t ordinal(std::string_view text, uint32_t depth) {
        if (dialect_.digit_ordinals) {
            char digits[number_text_size];
            copy_terminated(digits, trim_blanks(text).substr(0, sizeof digits - 1));
            if (const uint32_t number = vorn_string_to_uint(digits)) {
                const uint32_t step = add(Kind::ordinal);
                if (step != Program::none) at(step).number = number;
                return step;
            }
        }
        const uint32_t sub = path(text, depth + 1);
        return with_sub(add(Kind::ordinal), sub);
    }

    // "[L=R]": the left side ends at the first "=" at depth 1 that no "&" or "|" precedes since the last "/", or at
    // the "]" that closes the first "["; the right side runs from that "=" to the same "]".
    uint32_t predicate(std::string_view text, uint32_t depth) {
        // In "[A/B=C]" the "=" is at 4 and the closing at 6, so the sides are "A/B" and "C". In
        // "[A|B=C]" the "|" hides the "=": there is no right side, and the second operand is named
        // "B=C". Without a closing bracket the last side runs to the end of the text.
        size_t at_equals = text.npos, closing = text.size();
        uint32_t brackets = 0;
        bool joined = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                // The text starts with "[", so the count is at least 1 at the first "]".
                if (--brackets == 0) {
                    closing = i;
                    break;
                }
            } else if (c == '/') {
                joined = false;
            } else if (c == '&' || c == '|') {
                joined = true;
            } else if (c == '=' && brackets == 1 && !joined && at_equals == text.npos) {
                at_equals = i;
            }
        }
        // Added before its sides, which may move the array; hence each later at(step) looks it up
        // again.
        const uint32_t step = add(Kind::predicate);
        if (step == Program::none) return step;
        const size_t left_end = at_equals == text.npos ? closing : at_equals;
        const uint32_t left = path(text.substr(1, left_end - 1), depth + 1);
        if (left == Program::none) return left;
        at(step).sub = left;
        if (at_equals != text.npos) {
            const uint32_t right = path(text.substr(at_equals + 1, closing - at_equals - 1), depth + 1);
            if (right == Program::none) return right;
            at(step).right = right;
            // The run tells a written "*" or "!" on the right, for a left side without any match.
            at(step).text = copy(trim_blanks(text.substr(at_equals + 1, closing - at_equals - 1)));
        }
        return step;
    }

    uint32_t join(std::string_view text, uint32_t depth) {
        if (dialect_.trims_blanks) text = trim_blanks(text);
        const uint32_t step = add(Kind::join);
        // Lets the run use its memo for steps, which it leaves alone for programs without a join.
        program_.joins_ = true;
        uint32_t last = Program::none;
        while (step != Program::none) {
            const size_t separator = text.find_first_of("&|");
            const std::string_view operand = text.substr(0, separator);
            const uint32_t made = operand.size() >= join_operand_limit ? invalid(invalid_path) : term(operand, depth);
            if (made == Program::none) return made;
            if (last == Program::none) {
                at(step).sub = made;
            } else {
                at(last).operand = made;
            }
            last = made;
            if (separator == text.npos) break;
            // Each operand holds the separator behind it, and the last holds none, which ends the
            // join in a run. "A|B&C" stores "|" on A and "&" on B.
            at(made).separator = text[separator];
            text.remove_prefix(separator + 1);
            // Further separators and spaces are swallowed and only the first separator counts:
            // "A||B" equals "A|B", and "A|&B" is an "|".
            while (!text.empty() && (text.front() == ' ' || text.front() == '&' || text.front() == '|')) {
                text.remove_prefix(1);
            }
        }
        return step;
    }

    Name copy(std::string_view text) {
        // One more for the NUL.
        const uint64_t needed = text.size() + 1;
        if (program_.text_capacity_ - program_.text_used_ < needed && !grow_text(needed)) return {};
        char* place = program_.text_ + program_.text_used_;
        program_.text_used_ += needed;
        return {copy_terminated(place, text), static_cast<uint32_t>(text.size())};
    }

    bool grow_steps() {
        const uint32_t capacity = program_.step_capacity_ * 2;
        auto grown = allocate<unsigned char>(uint64_t{capacity} * sizeof(Step));
        if (!grown) return failed();
        // Steps move as raw bytes, so Step must stay trivially copyable.
        std::memcpy(grown.get(), program_.steps_, program_.step_count_ * sizeof(Step));
        // The first array lies inside the Program and must not be freed.
        if (reinterpret_cast<unsigned char*>(program_.steps_) != program_.local_steps_) {
            vorn_memory_free(program_.steps_);
        }
        program_.steps_ = reinterpret_cast<Step*>(grown.take());
        program_.step_capacity_ = capacity;
        return true;
    }

    // Texts never move once a step points to them: a full store is followed by a new block, and the old stays. The
    // blocks form a chain through their first word.
    bool grow_text(uint64_t needed) {
        // A text longer than the usual block gets one of its exact size. What was left of the
        // block before is not used again.
        const uint64_t capacity = needed > 4096 ? needed : 4096;
        auto grown = allocate<char>(capacity + sizeof(void*));
        if (!grown) return failed();
        std::memcpy(grown.get(), &program_.blocks_, sizeof(void*));
        program_.blocks_ = grown.get();
        program_.text_ = grown.take() + sizeof(void*);
        program_.text_used_ = 0;
        program_.text_capacity_ = capacity;
        return true;
    }

    // Once set, the result makes every later add answer none, so the compile unwinds without
    // making more steps.
    bool failed() {
        result_ = out_of_memory;
        return false;
    }

    Program& program_;
    const Dialect& dialect_;
    vorn_result result_ = ok;
};

Program::~Program() {
    if (reinterpret_cast<unsigned char*>(steps_) != local_steps_) vorn_memory_free(steps_);
    while (void* block = blocks_) {
        // Reads the link to the older block before the block that holds it is freed. The oldest
        // block holds NULL, which ends the loop.
        std::memcpy(&blocks_, block, sizeof(void*));
        vorn_memory_free(block);
    }
}

// The run files a predicate's outcome under its distance from step(0), so the steps must lie in
// one array and stay put while a run goes on.
const Step& Program::step(uint32_t index) const { return steps_[index]; }

// Expects a Program that was not compiled before: the stores are set up here, but the counters are
// taken as they stand, at zero.
vorn_result Program::compile(std::string_view path, const Dialect& dialect) {
    // The local store has 48 bytes for each step, so Step must not outgrow that.
    steps_ = reinterpret_cast<Step*>(local_steps_);
    step_capacity_ = local_steps;
    text_ = local_text_;
    text_capacity_ = local_text;
    Compiler compiler(*this, dialect);
    first_ = compiler.path(path, 1);
    return compiler.result();
}

}  // namespace vorn::path
