// The rule engine of response merges.
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/merge/merge.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "lookup_merge_engine");

namespace {

using vorn::lookup::merge::Rule;
using vorn::lookup::merge::Rules;
using Node = vorn::Ref<vorn_hdo_node>;

constexpr char variable_name[] = "X";
constexpr uint32_t replace_first = 0x20;

// The name that a path's first step looks for.
std::string_view first_step(std::string_view path) { return path.substr(0, path.find_first_of("[/(")); }

// The candidates of a keyed rule in one target, by their key texts (case ignored), each text to the first candidate in
// order that has it: what the rule's target path finds, without evaluating it over all candidates for each match.
class CandidateIndex {
public:
    struct Entry {
        Node node;
        uint32_t position;
    };

    CandidateIndex(const Rule& rule, vorn_hdo_node* target) : rule_(rule), target_(target) {}

    // The candidate of that key text, NULL when there is none.
    vorn_result find(const char* key, Entry** entry) {
        if (stale_) VORN_TRY(rebuild());
        *entry = by_key_.find(key);
        return vorn::ok;
    }

    // A child that the rule added to the target under its name.
    vorn_result added(vorn_hdo_node* child) {
        if (stale_) return vorn::ok;
        if (std::string_view(rule_.candidates) == rule_.name) return enter(child, next_position_++, true);
        // A child of another name leaves the candidates as they are.
        if (first_step(rule_.candidates) == rule_.name) stale_ = true;
        return vorn::ok;
    }

    // A candidate whose parts were merged: it may have gained key texts.
    vorn_result changed(Entry& entry) {
        if (stale_) return vorn::ok;
        return enter(entry.node.get(), entry.position, false);
    }

    // A candidate left the target.
    void removed() { stale_ = true; }

private:
    vorn_result rebuild() {
        by_key_.clear();
        next_position_ = 0;
        uint32_t count = 0;
        VORN_TRY(vorn_hdo_vxpath_count(target_, rule_.candidates, nullptr, &count));
        for (uint32_t i = 0; i < count; ++i) {
            Node candidate;
            if (vorn_hdo_vxpath_get_node(target_, rule_.candidates, nullptr, i, candidate.out()) != vorn::ok) continue;
            VORN_TRY(enter(candidate.get(), next_position_++, true));
        }
        stale_ = false;
        return vorn::ok;
    }

    // Files the node under each of its key texts where no candidate before it holds that text.
    vorn_result enter(vorn_hdo_node* node, uint32_t position, bool last) {
        uint32_t count = 0;
        VORN_TRY(vorn_hdo_vxpath_count(node, rule_.candidate_key, nullptr, &count));
        for (uint32_t i = 0; i < count; ++i) {
            const char* text = nullptr;
            if (vorn_hdo_vxpath_get_string(node, rule_.candidate_key, nullptr, i, &text) != vorn::ok || !text) continue;
            const Entry* held = by_key_.find(text);
            if (held && (last || held->position <= position)) continue;
            auto entry = vorn::create<Entry>();
            if (!entry) return VORN_FAIL(out_of_memory);
            vorn_hdo_addref(node);
            entry->node.reset(node);
            entry->position = position;
            if (held) {
                VORN_TRY(by_key_.replace(text, 0, std::move(entry)));
            } else {
                VORN_TRY(by_key_.insert(text, std::move(entry)));
            }
        }
        return vorn::ok;
    }

    const Rule& rule_;
    vorn_hdo_node* target_;
    vorn::Table<vorn::Owned<Entry>> by_key_;
    uint32_t next_position_ = 0;
    bool stale_ = true;
};

vorn_result apply_rules(Rules rules, vorn_hdo_node* source, vorn_hdo_node* target, vorn_hdo_node* scratch);

// The last child of that name, which an add has just put there.
vorn_result last_child(vorn_hdo_node* parent, const char* name, Node& child) {
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_child_count(parent, name, &count));
    if (count == 0) return VORN_STATUS(not_found);
    return vorn_hdo_child_get(parent, name, count - 1, child.out());
}

// A wildcard or negation in the key text means more to the path than an equal text: such keys take the path.
bool plain_key(std::string_view key) { return key != "*" && !key.starts_with('!'); }

vorn_result node_match(const Rule& rule, vorn_hdo_node* match, vorn_hdo_node* target, vorn_hdo_node* scratch,
                       CandidateIndex* index) {
    if (!rule.target) return vorn_hdo_child_add(target, rule.name, match, 0);

    VORN_TRY(vorn_hdo_clear(scratch));
    const char* key = nullptr;
    if (rule.key) {
        if (vorn_hdo_vxpath_get_string(match, rule.key, nullptr, 0, &key) != vorn::ok || !key) return vorn::ok;
        VORN_TRY(vorn_hdo_value_add_string(scratch, variable_name, key, replace_first, nullptr));
    }

    Node found;
    CandidateIndex::Entry* entry = nullptr;
    if (index && key && plain_key(key)) {
        VORN_TRY(index->find(key, &entry));
        if (entry) {
            vorn_hdo_addref(entry->node.get());
            found.reset(entry->node.get());
        }
    } else {
        const vorn_result result = vorn_hdo_vxpath_get_node(target, rule.target, scratch, 0, found.out());
        if (result && !vorn_not_found(result)) return result;
    }

    if (found && rule.sub_rules) {
        VORN_TRY(apply_rules({rule.sub_rules, rule.sub_rule_count}, match, found.get(), scratch));
        return entry ? index->changed(*entry) : vorn::ok;
    }
    VORN_TRY(vorn_hdo_child_add(target, rule.name, match, 0));
    if (found) {
        VORN_TRY(vorn_hdo_detach(found.get()));
        if (index) index->removed();
        return vorn::ok;
    }
    if (!index) return vorn::ok;
    Node child;
    VORN_TRY(last_child(target, rule.name, child));
    return index->added(child.get());
}

vorn_result value_match(const Rule& rule, vorn_hdo_value_handle* match, vorn_hdo_node* target) {
    if (rule.key) {
        const char* key = nullptr;
        if (vorn_hdo_value_attr_get(match, rule.key, &key) != vorn::ok || !key) return vorn::ok;
    }
    if (rule.target) return VORN_FAIL(unsupported);
    return vorn_hdo_value_attach(target, rule.name, match);
}

// Runs one rule; `last` takes the answer of each of its matches.
vorn_result apply_rule(const Rule& rule, vorn_hdo_node* source, vorn_hdo_node* target, vorn_hdo_node* scratch,
                       vorn_result& last) {
    const bool node_rule = rule.kind == vorn::lookup::merge::node_rule;
    if (!rule.source) {
        if (node_rule) last = node_match(rule, source, target, scratch, nullptr);
        return vorn::ok;
    }
    uint32_t count = 0;
    if (const vorn_result result = vorn_hdo_vxpath_count(source, rule.source, nullptr, &count)) {
        last = result;
        return vorn::ok;
    }
    CandidateIndex index(rule, target);
    CandidateIndex* keyed = rule.candidates && rule.candidate_key && rule.key ? &index : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (node_rule) {
            Node match;
            if (vorn_hdo_vxpath_get_node(source, rule.source, nullptr, i, match.out()) != vorn::ok) continue;
            last = node_match(rule, match.get(), target, scratch, keyed);
        } else {
            vorn::Ref<vorn_hdo_value_handle> match;
            if (vorn_hdo_vxpath_get_value(source, rule.source, nullptr, i, match.out()) != vorn::ok) continue;
            last = value_match(rule, match.get(), target);
        }
    }
    return vorn::ok;
}

vorn_result apply_rules(Rules rules, vorn_hdo_node* source, vorn_hdo_node* target, vorn_hdo_node* scratch) {
    vorn_result last = vorn::ok;
    for (const Rule& rule : rules) VORN_TRY(apply_rule(rule, source, target, scratch, last));
    return last;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_merge_apply(vorn_hdo_node* source, vorn_hdo_node* target,
                                            const sdkmgr_yelt_merge_rule* rules, uint32_t count) {
    if (!source || !target || (!rules && count)) return VORN_FAIL(invalid_argument);
    Node scratch;
    VORN_TRY(vorn_hdo_create(scratch.out()));
    return apply_rules({rules, count}, source, target, scratch.get());
}
