// How the path engine sees a first-generation tree.
//
// The language: steps separated by "/"; a plain name finds the children of that name and then the values of that
// name, "$NAME" only values, "@NAME" an attribute, "%NAME" a variable, a quoted text or a number above 0 a literal;
// "NAME(n)" the n-th (from 1) of a name, where n may be a path; "[L=R]" a predicate that holds when some match of L has
// the text of some match of R, ignoring ASCII case, "*" taking any text and "!" on the right a missing left side;
// "[L]" one that holds when L has a match; "!T" a negation; "|" and "&" between terms, of equal precedence, left to
// right. A leading "/" goes back to the node on which the query started.
#pragma once

#include "datatree/hdo/records.h"
#include "datatree/path/engine.h"

namespace vorn::hdo {

struct PathTree {
    using Node = vorn_hdo_node*;
    using Value = vorn_hdo_value*;
    using Variables = vorn_hdo_node*;
    using Child = vorn_hdo_node*;

    static constexpr path::Dialect dialect{};

    static uint32_t child_count(Node node, path::Name name) { return names::entry_count(node->children, name.view()); }
    static Child child(Node node, path::Name name, uint32_t ordinal) {
        return child_of(names::entry_at(node->children, name.view(), ordinal));
    }
    static Node get(Child child) { return child; }
    static uint32_t value_count(Node node, path::Name name) { return names::entry_count(node->values, name.view()); }
    static Value value(Node node, path::Name name, uint32_t ordinal) {
        return value_of(names::entry_at(node->values, name.view(), ordinal));
    }
    static vorn_result missing(Node node, bool values) {
        return (values ? node->values : node->children) ? no_such_name : no_entry;
    }

    static Node parent(Node node) { return node->parent; }
    static bool has_name(Node, path::Name) { return false; }

    static const char* node_text(Node) { return nullptr; }
    // A text that a query reads may be handed out: a node keeps it when it is replaced.
    static const char* value_text(Value value) {
        if (value->type != Type::string) return nullptr;
        value->lent.store(true, std::memory_order_relaxed);
        return static_cast<const char*>(value->data);
    }

    static vorn_result attribute(Node node, path::Name name, const char** text) {
        return find_attribute(node->attributes, name, text);
    }
    static vorn_result value_attribute(Value value, path::Name name, const char** text) {
        const ValueLock lock(value);
        return find_attribute(value->attributes, name, text);
    }
    static vorn_result variable(Variables variables, path::Name name, const char** text);

private:
    static vorn_result find_attribute(const Attributes& attributes, path::Name name, const char** text) {
        if (attributes.count == 0) return no_entry;
        Attribute* found = attributes.find(name.view());
        if (!found) return no_such_name;
        found->lent = true;
        *text = found->value;
        return ok;
    }
};

}  // namespace vorn::hdo
