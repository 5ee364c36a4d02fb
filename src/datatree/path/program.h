// The compiled form of a path, and the words that its callers and the trees share. See engine.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/result.h"

namespace vorn::path {

inline constexpr vorn_result invalid_path = failure(Package::hdo, Message::invalid_path);
inline constexpr vorn_result not_found = status(Package::hdo, Message::not_found);
inline constexpr vorn_result not_a_number = failure(Package::hdo, Message::not_found);
inline constexpr vorn_result out_of_memory = failure(Package::hdo, Message::out_of_memory);
inline constexpr vorn_result value_without_node = failure(Package::hdo, Message::invalid_argument);

// Sub-paths, negations, predicates and steps in a row all count; the level beyond this one is an invalid path.
inline constexpr uint32_t max_depth = 256;

// A name or a text from the path, with its NUL.
struct Name {
    const char* text = "";
    uint32_t length = 0;

    std::string_view view() const { return {text, length}; }
};

// Where the two generations' languages part.
struct Dialect {
    bool values = true;                     // nodes keep values apart; "$NAME" walks only those
    bool numbers_are_literals = true;       // an unquoted step that reads as a number above 0 is that number as a text
    bool trims_blanks = false;              // steps lose the bytes 0x01 to 0x20 around them
    bool rooted_by_name = false;            // a leading "/" names the start node; else it climbs back to the start node
    bool digit_ordinals = false;            // "(3)" takes its digits as they stand instead of running them as a path
    bool missing_left_reads_right = false;  // "[L=R]" without any L: R as written decides ("*" or "!", quoted or not)
};

// What a run hands to `take`. Exactly one of node and value is set, or neither for an attribute or a variable.
template <class Tree>
struct Match {
    typename Tree::Node node{};
    typename Tree::Value value{};
    const char* text = nullptr;  // the match's own text: a string value's, an attribute's, a variable's, a node's
};

struct Step;

// A compiled path. It holds its steps and a copy of every name, each with its NUL; it lives on the stack for short
// paths and allocates beyond that. It may be run any number of times, on any tree, by one thread at a time.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Answers 0 or out_of_memory. Faults of the text are kept in the steps, to be answered when reached.
    vorn_result compile(std::string_view path, const Dialect& dialect);

    // The first step of the whole path; none for an empty path.
    uint32_t first() const { return first_; }
    // Whether some step is a join, whose operands share what follows it.
    bool joins() const { return joins_; }
    const Step& step(uint32_t index) const;

    static constexpr uint32_t none = UINT32_MAX;

private:
    friend class Compiler;
    static constexpr uint32_t local_steps = 24;
    static constexpr uint32_t local_text = 256;

    Step* steps_ = nullptr;
    uint32_t step_count_ = 0;
    uint32_t step_capacity_ = 0;
    char* text_ = nullptr;
    void* blocks_ = nullptr;
    uint64_t text_used_ = 0;
    uint64_t text_capacity_ = 0;
    uint32_t first_ = none;
    bool joins_ = false;
    alignas(8) unsigned char local_steps_[local_steps * 48];
    char local_text_[local_text];
};

}  // namespace vorn::path
