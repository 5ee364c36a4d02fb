// The path language that both tree generations answer, read once into steps and then run over any tree.
//
// A path is compiled into a Program: a list of steps with the predicates, negations, ordinals and joins inside them
// already cut. Running it never looks at the text again. A step that cannot be read fails only when a run reaches it,
// with vorn::path::invalid_path, so a path whose faulty part is never reached still answers.
//
// The engine is generic over the tree. A tree plugs in through a traits struct; both generations have one:
//
//   struct MyTree {
//       using Node = my_node*;           // nullptr is none
//       using Value = my_value*;         // a value kept apart from the nodes, or std::nullptr_t for a tree without
//       using Variables = const my_map*; // what "%NAME" reads; nullptr when the query has none
//       using Child = Node;              // what a child look-up answers: a Node, or a holder that owns what the
//       look-up
//                                        // made (an alias) and gives the Node with get(Child)
//
//       static constexpr vorn::path::Dialect dialect{...};
//
//       // Candidates of a name at a node: its children of that name in their order, then (dialect.values) its values
//       // of that name. Names are NUL-terminated; the tree compares them as it likes (both ignore ASCII case).
//       static uint32_t child_count(Node node, vorn::path::Name name);
//       static Child child(Node node, vorn::path::Name name, uint32_t ordinal);  // empty past the end
//       static Node get(const Child& child);
//       static uint32_t value_count(Node node, vorn::path::Name name);             // dialect.values only
//       static Value value(Node node, vorn::path::Name name, uint32_t ordinal);    // dialect.values only
//       // The status that a look-up of that kind answers when it finds nothing at this node (low 16 bits 0x0003).
//       static vorn_result missing(Node node, bool values);
//
//       static Node parent(Node node);                     // nullptr for a root; for a leading "/" that climbs
//       static bool has_name(Node node, vorn::path::Name); // dialect.rooted_by_name: the node's own name is this one
//
//       static const char* node_text(Node node);    // the text that a match on the node carries, or NULL
//       static const char* value_text(Value value); // NULL unless the value is a string
//
//       // 0 with the text, or a status whose low 16 bits are 0x0003.
//       static vorn_result attribute(Node node, vorn::path::Name name, const char** text);
//       static vorn_result value_attribute(Value value, vorn::path::Name name, const char** text);
//       static vorn_result variable(Variables variables, vorn::path::Name name, const char** text);
//   };
//
// A Child lives while the run stands on it: while the rest of the path runs there and while `take` sees the match, and
// no longer. So a look-up may hand out something of its own (an alias) and free it when the Child ends.
//
// The engine takes no lock: the caller holds whatever keeps the tree still for the run (a tree's traits may lock inside
// a look-up). Texts handed to `take` are the tree's own, so they outlive the run as the tree says.
//
// What a run answers:
// - find: calls `take` once, on the match at `ordinal` (from 0), while the match is alive, and answers what `take`
//   answers; without that match it answers the status of the last look-up (low 16 bits 0x0003) or not_found.
// - count: the number of matches; a status is no failure, a failure is answered as it is.
// Both answer invalid_path for a malformed step that is reached, for a path without a step, for nesting deeper than
// max_depth and for a run of more than max_steps steps; out_of_memory when the steps cannot be stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "datatree/path/program.h"

namespace vorn::path {

// How much a run did: each step that it ran at one position counts once, sub-paths and steps taken from the memo
// included, and so does each comparison of a predicate's two texts. A run costs at most a small polynomial in the
// length of the path and the size of the tree, also where joins in a row share what follows them and where predicates
// nest: beyond its first thousand steps, a run decides a predicate at a node once, and one whose sides each start with
// "/" (or read a literal or a variable) once for the whole query.
struct Effort {
    uint64_t steps = 0;
};

// Paths come from outside, and a small path may still ask for the product of many matches (a predicate that compares
// every match of its left side with every match of its right side). So a run stops after this many steps and answers
// invalid_path, unless the match it wanted was taken before; what it meets from then on is no match. That is some tens
// of milliseconds of work, some hundreds where a join has its steps kept; the library's own queries on a service's
// answer take a few steps for each node that they pass, at most some 240,000 on an answer of 20,000 tracks.
inline constexpr uint64_t max_steps = uint64_t{1} << 22;

// find (see above). `take` is `vorn_result(const Match<Tree>&)`. `effort`, when given, learns what the run did.
template <class Tree, class Take>
vorn_result find(const Program& program, typename Tree::Node start, typename Tree::Variables variables,
                 uint32_t ordinal, Take&& take, Effort* effort = nullptr);

template <class Tree>
vorn_result count(const Program& program, typename Tree::Node start, typename Tree::Variables variables,
                  uint32_t* count, Effort* effort = nullptr);

// The same, compiling the text first.
template <class Tree, class Take>
vorn_result find(std::string_view path, typename Tree::Node start, typename Tree::Variables variables, uint32_t ordinal,
                 Take&& take, Effort* effort = nullptr);

template <class Tree>
vorn_result count(std::string_view path, typename Tree::Node start, typename Tree::Variables variables, uint32_t* count,
                  Effort* effort = nullptr);

}  // namespace vorn::path

#include "datatree/path/run.h"
