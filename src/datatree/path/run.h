// How a compiled path runs. Included by engine.h; read that first.
//
// A run enumerates the matches of a path in order and hands each to a sink, which may stop it. A name step that ends
// the path jumps straight to the wanted candidate when nobody needs the ones before it, so asking for the last of many
// children costs what asking for the first does.
#pragma once

#include <cstdint>

#include "datatree/path/step.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

namespace vorn::path {

namespace run {

// What running the path from one step at one position did to its context, kept when running it there again in the
// same state can only do the same.
struct Outcome {
    vorn_result result = ok;
    uint32_t matches = 0;  // added
    bool found = false;
    bool wrote_text = false;
    bool literal = false;
    const char* text = nullptr;
};

// The outcomes of one query, by position, step and the state that step reads. The operands of a join share their
// rest, so without it a chain of joins runs that rest once for every combination of operands: a cost exponential in
// the length of the path.
//
// A run is kept when it did not stop, and used again where it cannot stop either: a count never depends on the
// matches before it; a query for one match that has more than the kept run's matches still to go skips past them as
// the run did (a run for the first match that counts none is the same from any state); in a side path every match
// went to a sink that did not stop, which the same texts do again, so a side path's outcomes are its own.
class Memo {
public:
    struct Key {
        const void* node;
        const void* value;
        uint64_t owner;  // the side path that it ran in, or 0
        uint32_t step;
        uint32_t depth;
        uint32_t state;
        bool operator==(const Key&) const = default;
    };

    // The steps run so far, memo hits included.
    uint64_t evaluations = 0;
    // The run took more than max_steps and stopped.
    bool exhausted = false;
    // Side paths are told apart by a number each.
    uint64_t side_paths = 0;

    // Counts steps; false once the run has taken more than max_steps, from when on it only unwinds.
    bool spend(uint64_t steps = 1) {
        evaluations += steps;
        if (evaluations > max_steps) exhausted = true;
        return !exhausted;
    }

    const Outcome* find(const Key& key) const {
        const Entry* entry = kept(key);
        return entry ? &entry->outcome : nullptr;
    }

    // Without memory the outcome is only not kept.
    void keep(const Key& key, const Outcome& outcome) {
        if (Entry* entry = kept(key)) {
            entry->outcome = outcome;
            return;
        }
        if (used_ == max_kept) forget();
        if ((used_ + 1) * 2 > capacity_ && !grow()) return;
        place(entries_.get(), capacity_, {.key = key, .outcome = outcome, .used = true});
        ++used_;
    }

private:
    struct Entry {
        Key key;
        Outcome outcome;
        bool used;
    };

    Entry* kept(const Key& key) const {
        if (used_ == 0) return nullptr;
        for (uint64_t at = hash(key) & (capacity_ - 1);; at = (at + 1) & (capacity_ - 1)) {
            Entry& entry = entries_.get()[at];
            if (!entry.used) return nullptr;
            if (entry.key == key) return &entry;
        }
    }

    static uint64_t hash(const Key& key) {
        uint64_t h = reinterpret_cast<uintptr_t>(key.node) * 0x9E3779B97F4A7C15ULL;
        h ^= reinterpret_cast<uintptr_t>(key.value) + 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
        h ^= key.owner + 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
        h ^= ((uint64_t{key.step} << 32) | (uint64_t{key.depth} << 8) | key.state) + (h << 6) + (h >> 2);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 32);
    }

    static void place(Entry* entries, uint64_t capacity, const Entry& entry) {
        uint64_t at = hash(entry.key) & (capacity - 1);
        while (entries[at].used) at = (at + 1) & (capacity - 1);
        entries[at] = entry;
    }

    // A run comes back to positions near where it is, so a full memo starts afresh: kept to the end, the outcomes of a
    // run up to its bound would take some hundreds of megabytes.
    void forget() {
        for (uint64_t at = 0; at < capacity_; ++at) entries_.get()[at].used = false;
        used_ = 0;
    }

    bool grow() {
        const uint64_t capacity = capacity_ ? capacity_ * 2 : 256;
        Block<Entry> grown = allocate<Entry>(capacity);
        if (!grown) return false;
        for (uint64_t at = 0; at < capacity; ++at) grown.get()[at].used = false;
        for (uint64_t at = 0; at < capacity_; ++at) {
            if (entries_.get()[at].used) place(grown.get(), capacity, entries_.get()[at]);
        }
        entries_ = std::move(grown);
        capacity_ = capacity;
        return true;
    }

    // Some megabytes of entries, and a table that stays in the cache.
    static constexpr uint64_t max_kept = uint64_t{1} << 14;

    Block<Entry> entries_;
    uint64_t capacity_ = 0;
    uint64_t used_ = 0;
};

// Short paths finish before this many steps and never pay for the memo, nor do paths without a join, which cannot
// come back to a step at a position in the same state but through a predicate's sides.
inline constexpr uint64_t memo_after = 1024;

// The state under which a predicate's own outcome is kept; the states of steps stay below it.
inline constexpr uint32_t predicate_state = 32;

enum class Mode : uint8_t {
    get,    // up to the match `wanted`
    count,  // every match, counted
    side,   // every match to the sink, which decides when to stop
};

template <class Tree>
struct Context {
    using Node = typename Tree::Node;
    using Sink = bool (*)(void* data, Context& context, const Match<Tree>& match);

    const Program& program;
    Node start;
    typename Tree::Variables variables;
    Mode mode = Mode::get;
    uint32_t wanted = 1;
    Sink sink = nullptr;
    void* sink_data = nullptr;
    uint32_t depth = 0;
    Memo* memo = nullptr;
    uint64_t owner = 0;   // a side path's number
    bool nested = false;  // a side path or a test, which may run again at a node where it ran before

    uint32_t matches = 0;
    bool found = false;          // the last step of the path has been run at the current position
    bool stopped = false;        // the sink has what it wants
    bool literal = false;        // `text` is a literal's
    const char* text = nullptr;  // the latest match's text, or the literal's: what a predicate compares
    uint32_t ordinal = 0;        // set by an ordinal step, from 1
    uint32_t text_writes = 0;    // how often `text` was set

    // A context for a side path or a test, on the same tree and variables.
    Context sub(Mode sub_mode) const {
        return Context{.program = program,
                       .start = start,
                       .variables = variables,
                       .mode = sub_mode,
                       .depth = depth,
                       .memo = memo,
                       .owner = sub_mode == Mode::side ? ++memo->side_paths : 0,
                       .nested = true};
    }

    // An ordinal step counts only as the first match of a run that wants the first.
    bool takes_ordinal() const { return mode != Mode::count && matches == 0 && (mode == Mode::side || wanted == 1); }

    void yield(const Match<Tree>& match) {
        ++matches;
        if (match.text) {
            text = match.text;
            literal = false;
            ++text_writes;
        }
        if (sink) {
            if (sink(sink_data, *this, match)) stopped = true;
        } else if (mode == Mode::get && matches == wanted) {
            stopped = true;
        }
    }
};

// A position is a node or a value, never both.
template <class Tree>
struct Position {
    typename Tree::Node node{};
    typename Tree::Value value{};
};

template <class Tree>
vorn_result evaluate(Position<Tree> at, uint32_t first, Context<Tree>& context);

template <class Tree>
Match<Tree> node_match(typename Tree::Node node) {
    return {.node = node, .text = Tree::node_text(node)};
}

template <class Tree>
Match<Tree> value_match(typename Tree::Value value) {
    return {.value = value, .text = Tree::value_text(value)};
}

// Calls `visit(match)` for the candidate at `index` of a name: the children first, then the values. False past the end.
template <class Tree, class Visit>
bool with_candidate(typename Tree::Node node, Name name, bool values_only, uint32_t index, uint32_t children,
                    Visit&& visit) {
    if (index < children) {
        const auto child = Tree::child(node, name, index);
        const typename Tree::Node found = Tree::get(child);
        if (!found) return false;
        visit(node_match<Tree>(found));
        return true;
    }
    if constexpr (Tree::dialect.values) {
        if (const typename Tree::Value value = Tree::value(node, name, index - children)) {
            visit(value_match<Tree>(value));
            return true;
        }
    }
    static_cast<void>(values_only);
    return false;
}

template <class Tree>
uint32_t candidate_count(typename Tree::Node node, Name name, bool values_only, uint32_t* children) {
    *children = values_only ? 0 : Tree::child_count(node, name);
    uint32_t values = 0;
    if constexpr (Tree::dialect.values) values = Tree::value_count(node, name);
    return *children + values;
}

template <class Tree>
vorn_result ordinal_step(Position<Tree> at, const Step& step, Context<Tree>& context);

template <class Tree>
vorn_result name_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    const bool values_only = step.kind == Kind::values;
    if (!at.node) return values_only ? value_without_node : invalid_path;
    const typename Tree::Node node = at.node;
    const vorn_result missing = Tree::missing(node, Tree::dialect.values);
    uint32_t children = 0;
    const uint32_t total = candidate_count<Tree>(node, step.text, values_only, &children);
    const Program& program = context.program;

    // The last step: the candidates are the matches.
    if (step.next == Program::none) {
        context.found = true;
        if (context.mode == Mode::count) {
            context.matches += total;
            return ok;
        }
        uint32_t index = 0;
        if (context.mode == Mode::get) {
            index = context.wanted - context.matches - 1;
            if (index >= total) {
                context.matches += total;
                return missing;
            }
            context.matches += index;
        }
        for (; index < total && !context.stopped; ++index) {
            with_candidate<Tree>(node, step.text, values_only, index, children,
                                 [&](const Match<Tree>& match) { context.yield(match); });
        }
        return context.stopped ? ok : missing;
    }

    // "NAME(n)...": the n-th candidate alone.
    const Step& next = program.step(step.next);
    if (next.kind == Kind::ordinal) {
        if (!context.takes_ordinal()) return not_found;
        if (const vorn_result result = ordinal_step(at, next, context)) return result;
        vorn_result result = missing;
        with_candidate<Tree>(node, step.text, values_only, context.ordinal - 1, children,
                             [&](const Match<Tree>& match) {
                                 result = ok;
                                 if (next.next != Program::none) {
                                     const Position<Tree> place{match.node, match.value};
                                     context.found = false;
                                     result = evaluate<Tree>(place, next.next, context);
                                     if (result != ok || context.found || context.stopped) return;
                                 }
                                 context.found = true;
                                 context.yield(match);
                             });
        return result;
    }

    // A step within the path: each candidate runs the rest, and counts itself when the rest holds without a match.
    for (uint32_t index = 0; index < total; ++index) {
        vorn_result result = ok;
        with_candidate<Tree>(node, step.text, values_only, index, children, [&](const Match<Tree>& match) {
            context.found = false;
            const Position<Tree> place{match.node, match.value};
            result = evaluate<Tree>(place, step.next, context);
            if (result == ok && !context.found && !context.stopped) context.yield(match);
        });
        if (vorn_failed(result)) return result;
        if (context.stopped) return ok;
    }
    return missing;
}

// Runs a side path in a context of its own that wants its first match, and answers how it ended.
template <class Tree>
vorn_result test(Position<Tree> at, uint32_t first, Context<Tree>& sub) {
    sub.mode = Mode::get;
    sub.wanted = 1;
    return evaluate<Tree>(at, first, sub);
}

template <class Tree>
vorn_result ordinal_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    if (step.number != 0) {
        context.ordinal = step.number;
        return ok;
    }
    auto sub = context.sub(Mode::get);
    if (const vorn_result result = test<Tree>(at, step.sub, sub)) return result;
    const uint32_t number = vorn_string_to_uint(sub.text);
    if (number == 0) return not_a_number;
    context.ordinal = number;
    return ok;
}

template <class Tree>
vorn_result attribute_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    if (step.next != Program::none) {
        if (context.program.step(step.next).kind == Kind::ordinal) return invalid_path;
        if (const vorn_result result = evaluate<Tree>(at, step.next, context)) return result;
    }
    const char* text = nullptr;
    const vorn_result result =
        at.node ? Tree::attribute(at.node, step.text, &text) : Tree::value_attribute(at.value, step.text, &text);
    if (result != ok) return result;
    context.found = true;
    context.yield({.text = text});
    return ok;
}

template <class Tree>
vorn_result variable_step(const Step& step, Context<Tree>& context) {
    const char* text = nullptr;
    if (!context.variables || Tree::variable(context.variables, step.text, &text) != ok) return invalid_path;
    context.found = true;
    context.yield({.text = text});
    return ok;
}

template <class Tree>
vorn_result literal_step(const Step& step, Context<Tree>& context) {
    if (step.next != Program::none) return invalid_path;
    if (context.mode == Mode::count || (context.mode == Mode::get && context.wanted > 1)) return not_found;
    context.text = step.text.text;
    context.literal = true;
    ++context.text_writes;
    return ok;
}

template <class Tree>
vorn_result negation_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    auto sub = context.sub(Mode::get);
    const vorn_result result = test<Tree>(at, step.sub, sub);
    if (result == ok) return not_found;
    if (!vorn_not_found(result) || vorn_failed(result)) return result;
    return step.next == Program::none ? ok : evaluate<Tree>(at, step.next, context);
}

// "[L=R]" holds when some match of L has the text of some match of R, ignoring ASCII case. A "*" on either side takes
// any text, a "!" on the right takes only a missing left side; "[L]" holds when L has a match.
template <class Tree>
class Predicate {
public:
    Predicate(Position<Tree> at, const Step& step, const Context<Tree>& context)
        : at_(at), step_(step), context_(context) {}

    // Whether it holds, and the answer that goes with it.
    bool run(vorn_result* answer) {
        auto left = context_.sub(Mode::side);
        left.sink = [](void* self, Context<Tree>& side, const Match<Tree>&) {
            return static_cast<Predicate*>(self)->decide(side.text);
        };
        left.sink_data = this;
        const vorn_result ended = evaluate<Tree>(at_, step_.sub, left);
        if (!decided_) settle_left(ended, left);
        *answer = answer_;
        return holds_;
    }

private:
    bool conclude(bool holds, vorn_result answer) {
        decided_ = true;
        holds_ = holds;
        answer_ = answer;
        return true;
    }

    // The left side ran out without a decision.
    void settle_left(vorn_result ended, const Context<Tree>& left) {
        // A side that holds without reaching a further match is compared once, with the text it has.
        if (ended == ok && !left.stopped) {
            if (decide(left.text)) return;
            ended = not_found;
        }
        if (vorn_failed(ended) || left.matches != 0 || compared_) {
            conclude(false, ended);
            return;
        }
        // No match at all on the left.
        if (step_.right == Program::none) {
            conclude(false, ended);
            return;
        }
        if constexpr (Tree::dialect.missing_left_reads_right) {
            const std::string_view written = step_.text.view();
            const bool any = written == "*" || written == "\"*\"" || written == "!" || written == "\"!\"";
            conclude(any, any ? ok : not_found);
        } else {
            auto right = context_.sub(Mode::get);
            const vorn_result result = test<Tree>(at_, step_.right, right);
            if (result != ok) {
                conclude(false, result);
                return;
            }
            const std::string_view text = view_of(right.text);
            const bool any = text == "*" || text == "!";
            conclude(any, any ? ok : not_found);
        }
    }

    // One match of the left side, with its text. True when the predicate is decided.
    bool decide(const char* left_text) {
        compared_ = true;
        if (step_.right == Program::none) return conclude(true, ok);
        if (!left_text || !*left_text) return conclude(false, invalid_path);
        left_text_ = left_text;
        const std::string_view left = view_of(left_text);
        if (left == "*") return conclude(true, ok);
        compare_cost_ = 1 + left.size() / 16;

        auto right = context_.sub(Mode::side);
        right.sink = [](void* self, Context<Tree>& side, const Match<Tree>&) {
            return static_cast<Predicate*>(self)->compare(side.text);
        };
        right.sink_data = this;
        vorn_result ended = evaluate<Tree>(at_, step_.right, right);
        if (decided_) return true;
        if (ended == ok && !right.stopped) {
            if (compare(right.text)) return true;
            // A literal has no second match: the next left match is tried at once.
            if (right.literal) return false;
            ended = not_found;
        }
        if (ended != ok && !vorn_failed(ended) && view_of(left_text_) == "!") return conclude(true, ended);
        return false;
    }

    // One match of the right side against the left text. Each comparison counts as a step, and one more for every 16
    // bytes of the left text that it may read: a side's last step hands over all its matches within one step, so the
    // steps alone do not bound a side that compares many long texts with many.
    bool compare(const char* right_text) {
        if (!context_.memo->spend(compare_cost_)) return conclude(false, invalid_path);
        const std::string_view text = view_of(right_text);
        if (right_text && vorn_string_equal(left_text_, right_text, true)) return conclude(true, ok);
        if (text == "*") return conclude(true, ok);
        if (text == "!") return conclude(false, not_found);
        return false;
    }

    Position<Tree> at_;
    const Step& step_;
    const Context<Tree>& context_;
    const char* left_text_ = nullptr;
    uint64_t compare_cost_ = 1;
    bool compared_ = false;
    bool decided_ = false;
    bool holds_ = false;
    vorn_result answer_ = not_found;
};

// The node at which a leading "/" starts from `node`.
template <class Tree>
typename Tree::Node root_of(typename Tree::Node node, const Context<Tree>& context) {
    if constexpr (Tree::dialect.rooted_by_name) {
        return context.start;
    } else {
        while (node != context.start) {
            const auto parent = Tree::parent(node);
            if (!parent) break;
            node = parent;
        }
        return node;
    }
}

// Where a predicate's outcome is filed. When each of its sides starts with a "/" or reads no tree at all, neither reads
// the node it stands on, so it holds alike at every node: nested predicates of that kind are run once a query.
template <class Tree>
Position<Tree> predicate_place(Position<Tree> at, const Step& step, const Context<Tree>& context) {
    const auto anywhere = [&](uint32_t side) {
        const Step& first = context.program.step(side);
        return first.rooted || first.kind == Kind::literal || first.kind == Kind::variable;
    };
    if (!at.node || !anywhere(step.sub) || (step.right != Program::none && !anywhere(step.right))) return at;
    return {root_of<Tree>(at.node, context), {}};
}

// Whether the predicate holds at `at`, and the answer that goes with it. Its outcome depends on the place alone, so
// beyond the first steps of a query it is kept and reused, as the memo keeps the steps of joins. It is kept only where
// it can be asked for again: at a place that stands for every node, or where the step may come back to a node (in a
// side path or a test, or behind a join); a step of the path itself meets each node once.
template <class Tree>
bool predicate_holds(Position<Tree> at, const Step& step, Context<Tree>& context, vorn_result* answer) {
    Memo& memo = *context.memo;
    if (memo.evaluations <= memo_after) return Predicate<Tree>(at, step, context).run(answer);
    const Position<Tree> place = predicate_place(at, step, context);
    const bool again = context.nested || context.program.joins() || place.node != at.node;
    if (!again) return Predicate<Tree>(at, step, context).run(answer);
    const Memo::Key key{.node = place.node,
                        .value = place.value,
                        .owner = 0,
                        .step = static_cast<uint32_t>(&step - &context.program.step(0)),
                        .depth = context.depth,
                        .state = predicate_state};
    if (const Outcome* known = memo.find(key)) {
        *answer = known->result;
        return known->found;
    }
    const bool holds = Predicate<Tree>(at, step, context).run(answer);
    memo.keep(key, {.result = *answer, .found = holds});
    return holds;
}

template <class Tree>
vorn_result predicate_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    vorn_result answer = ok;
    if (!predicate_holds(at, step, context, &answer)) return answer;
    return step.next == Program::none ? answer : evaluate<Tree>(at, step.next, context);
}

template <class Tree>
vorn_result term(Position<Tree> at, const Step& step, Context<Tree>& context);

// "|" and "&" bind alike, left to right; the first operand whose outcome decides ends the join.
template <class Tree>
vorn_result join_step(Position<Tree> at, const Step& step, Context<Tree>& context) {
    for (uint32_t index = step.sub; index != Program::none;) {
        const Step& operand = context.program.step(index);
        const vorn_result result = term<Tree>(at, operand, context);
        if (context.stopped) return ok;
        if (operand.separator == '|' && result == ok) return ok;
        if (operand.separator == '&' && result != ok) return not_found;
        if (operand.separator == 0) return result == ok ? ok : not_found;
        index = operand.operand;
    }
    return not_found;
}

template <class Tree>
vorn_result term(Position<Tree> at, const Step& step, Context<Tree>& context) {
    switch (step.kind) {
        case Kind::name:
        case Kind::values: return name_step<Tree>(at, step, context);
        case Kind::attribute: return attribute_step<Tree>(at, step, context);
        case Kind::variable: return variable_step<Tree>(step, context);
        case Kind::literal: return literal_step<Tree>(step, context);
        case Kind::ordinal: return ordinal_step<Tree>(at, step, context);
        case Kind::negation: return negation_step<Tree>(at, step, context);
        case Kind::predicate: return predicate_step<Tree>(at, step, context);
        case Kind::join: return join_step<Tree>(at, step, context);
        case Kind::invalid: break;
    }
    return step.fault;
}

// Counts the levels of one run, sub-paths included.
template <class Tree>
class Level {
public:
    explicit Level(Context<Tree>& context) : context_(context) { ++context_.depth; }
    ~Level() { --context_.depth; }
    bool too_deep() const { return context_.depth > max_depth; }

private:
    Context<Tree>& context_;
};

template <class Tree>
vorn_result evaluate_once(Position<Tree> at, uint32_t first, Context<Tree>& context) {
    const Level<Tree> level(context);
    if (level.too_deep() || first == Program::none || (!at.node && at.value == nullptr)) return invalid_path;
    const Step& step = context.program.step(first);

    if (step.rooted) {
        if (!at.node) return invalid_path;
        if constexpr (Tree::dialect.rooted_by_name) {
            if (step.kind != Kind::name && step.kind != Kind::invalid) return not_found;
            if (step.kind == Kind::invalid) return step.fault;
            if (!Tree::has_name(context.start, step.text)) return not_found;
            if (step.next == Program::none) {
                if (!context.takes_ordinal()) return not_found;
                context.found = true;
                context.yield(node_match<Tree>(context.start));
                return ok;
            }
            return evaluate<Tree>({context.start, {}}, step.next, context);
        } else {
            at = {root_of<Tree>(at.node, context), {}};
        }
    }

    const vorn_result result = term<Tree>(at, step, context);
    if (result == ok && context.found && !context.stopped && context.mode != Mode::count) return not_found;
    return result;
}

template <class Tree>
vorn_result evaluate_remembered(Position<Tree> at, uint32_t first, Context<Tree>& context);

// Runs the path from `first` at `at`, or does at once what an earlier run there in the same state did.
template <class Tree>
vorn_result evaluate(Position<Tree> at, uint32_t first, Context<Tree>& context) {
    Memo& memo = *context.memo;
    if (!memo.spend()) return invalid_path;
    if (memo.evaluations <= memo_after || !context.program.joins() || context.stopped) [[likely]] {
        return evaluate_once(at, first, context);
    }
    return evaluate_remembered(at, first, context);
}

template <class Tree>
[[gnu::noinline]] vorn_result evaluate_remembered(Position<Tree> at, uint32_t first, Context<Tree>& context) {
    Memo& memo = *context.memo;
    // What a run may read of its context besides the matches it makes.
    const uint32_t state = static_cast<uint32_t>(context.mode) | (context.matches == 0 ? 4U : 0U) |
                           (context.wanted == 1 ? 8U : 0U) | (context.found ? 16U : 0U);
    const Memo::Key key{.node = at.node,
                        .value = at.value,
                        .owner = context.mode == Mode::side ? context.owner : 0,
                        .step = first,
                        .depth = context.depth,
                        .state = state};
    const Outcome* known = memo.find(key);
    if (known && (context.mode != Mode::get || context.wanted - context.matches > known->matches)) {
        context.matches += known->matches;
        context.found = known->found;
        if (known->wrote_text) {
            context.text = known->text;
            context.literal = known->literal;
            ++context.text_writes;
        }
        return known->result;
    }
    const uint32_t matches = context.matches, text_writes = context.text_writes;
    const vorn_result result = evaluate_once(at, first, context);
    if (!context.stopped) {
        memo.keep(key, {.result = result,
                        .matches = context.matches - matches,
                        .found = context.found,
                        .wrote_text = context.text_writes != text_writes,
                        .literal = context.literal,
                        .text = context.text});
    }
    return result;
}

}  // namespace run

template <class Tree, class Take>
vorn_result find(const Program& program, typename Tree::Node start, typename Tree::Variables variables,
                 uint32_t ordinal, Take&& take, Effort* effort) {
    if (ordinal == UINT32_MAX) return not_found;
    struct Wanted {
        Take& take;
        vorn_result answer = ok;
    } wanted{take};
    run::Memo memo;
    run::Context<Tree> context{
        .program = program, .start = start, .variables = variables, .wanted = ordinal + 1, .memo = &memo};
    context.sink = [](void* data, run::Context<Tree>& at, const Match<Tree>& match) {
        auto& self = *static_cast<Wanted*>(data);
        // A predicate or a negation cut short by the bound may have let through a match that is none.
        if (at.memo->exhausted) {
            self.answer = invalid_path;
            return true;
        }
        if (at.matches != at.wanted) return false;
        self.answer = self.take(match);
        return true;
    };
    context.sink_data = &wanted;
    const vorn_result result = run::evaluate<Tree>({start, {}}, program.first(), context);
    if (effort) effort->steps = memo.evaluations;
    if (context.stopped) return wanted.answer;
    if (memo.exhausted) return invalid_path;
    return result == ok ? not_found : result;
}

template <class Tree>
vorn_result count(const Program& program, typename Tree::Node start, typename Tree::Variables variables,
                  uint32_t* count, Effort* effort) {
    run::Memo memo;
    run::Context<Tree> context{.program = program,
                               .start = start,
                               .variables = variables,
                               .mode = run::Mode::count,
                               .wanted = UINT32_MAX,
                               .memo = &memo};
    const vorn_result result = run::evaluate<Tree>({start, {}}, program.first(), context);
    if (effort) effort->steps = memo.evaluations;
    if (memo.exhausted) return invalid_path;
    if (vorn_failed(result)) return result;
    *count = context.matches;
    return ok;
}

template <class Tree, class Take>
vorn_result find(std::string_view path, typename Tree::Node start, typename Tree::Variables variables, uint32_t ordinal,
                 Take&& take, Effort* effort) {
    Program program;
    if (const vorn_result result = program.compile(path, Tree::dialect)) return result;
    return find<Tree>(program, start, variables, ordinal, take, effort);
}

template <class Tree>
vorn_result count(std::string_view path, typename Tree::Node start, typename Tree::Variables variables, uint32_t* count,
                  Effort* effort) {
    Program program;
    if (const vorn_result result = program.compile(path, Tree::dialect)) return result;
    return path::count<Tree>(program, start, variables, count, effort);
}

}  // namespace vorn::path
