// Video look-ups restructured: the objects that the answer's locators name, gathered as a flat list of matches.
#include <string_view>

#include "lookup/engine/restructure_kit.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/memory.h"

// Builds a new result tree from the objects that the answer's matches point at. The build function
// selects the context, counts the matches and sets the range, then videos_resolve finds each
// object by locator path or identifier, and video_place marks the objects and moves them over.
// Resolving ends before the first move because paths and ranks are looked up in the response.
// Matches borrow strings from the response and the request, so both must outlive the build. An
// answer whose code lies outside 10000 to 19999 is handed back as it is.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;
using namespace sdkmgr::lookup::restructure;

namespace {

constexpr char match_locator_key[] = "mervo_lookup_data_vid_match_locator";
constexpr char aspect_ratio_key[] = "mervo_lookup_data_vid_aspect_ratio";

// The node in `copy` that stands where `node` stands below `top`, of which `copy` is a deep copy.
vorn_result counterpart(vorn_hdo_node* top, vorn_hdo_node* node, vorn_hdo_node* copy, Node& out) {
    constexpr uint32_t deepest = 64;
    const char* names[deepest];
    uint32_t ordinals[deepest];
    uint32_t levels = 0;
    // Climbs from the node to the top and notes a name and an ordinal per level, the deepest
    // first. If the node is the top itself, nothing is noted and the result is the copy's root.
    for (vorn_hdo_node* at = node; at != top;) {
        if (levels == deepest) return VORN_FAIL(unfathomable);
        Node parent;
        VORN_TRY(vorn_hdo_get_parent(at, parent.out()));
        uint32_t ordinal = 0;
        const char* own = nullptr;
        const char* previous = nullptr;
        for (uint32_t index = 0;; ++index) {
            const char* name = nullptr;
            Node child;
            VORN_TRY(vorn_hdo_child_get_by_index(parent.get(), index, &name, child.out()));
            // Turns the overall index into an ordinal among children of one name. For children A,
            // B, B the last has index 2 but is noted as B with ordinal 1. The count restarts when
            // the name changes, so it rests on children of one name standing together.
            if (previous && vorn::equal_ignoring_ascii_case(previous, name)) {
                ++ordinal;
            } else {
                ordinal = 0;
            }
            previous = name;
            if (child.get() == at) {
                own = name;
                break;
            }
        }
        names[levels] = own;
        ordinals[levels++] = ordinal;
        at = parent.get();
    }
    // The reference is taken first because reset adopts the pointer and releases it later.
    VORN_TRY(vorn_hdo_addref(copy));
    out.reset(copy);
    // Goes through the notes backwards, from the level just below the top down to the node.
    while (levels > 0) {
        --levels;
        Node child;
        VORN_TRY(vorn_hdo_child_get(out.get(), names[levels], ordinals[levels], child.out()));
        out = std::move(child);
    }
    return vorn::ok;
}

// The child of the response that holds `node`; NULL for the response itself or a node outside it.
vorn_result top_level(vorn_hdo_node* response, vorn_hdo_node* node, Node& top) {
    // The local reference adopts the node, so it needs a count of its own; the caller keeps its
    // own reference.
    VORN_TRY(vorn_hdo_addref(node));
    Node at(node);
    for (;;) {
        Node parent;
        // A failed parent lookup means that the climb has passed the root without meeting the
        // response. The match is then skipped and the build goes on.
        if (vorn_hdo_get_parent(at.get(), parent.out()) != vorn::ok) return kit::nothing;
        if (parent.get() == response) {
            top = std::move(at);
            return vorn::ok;
        }
        at = std::move(parent);
    }
}

// Ties a context name to the element that its objects are looked up and added under.
struct VideoContext {
    std::string_view context;
    const char* element;  // NULL: by the relation's object type
};
constexpr VideoContext video_contexts[] = {
    {"mervo_ctx_response_video_product", "DVD_SET"},   {"mervo_ctx_response_video_work", "MEDIA_OBJECT"},
    {"mervo_ctx_response_video_series", "SERIES"},     {"mervo_ctx_response_video_season", "SEASON"},
    {"mervo_ctx_response_contributor", "CONTRIBUTOR"}, {"mervo_ctx_response_video_object", nullptr},
};

const char* element_of_type(const char* type) {
    const followup::tables::RelationRow* row = followup::relation_row(type);
    // A type without a row gives NULL. A match found by path is then still marked and detached but
    // not added to the result, while the search by identifier gives up.
    return row ? row->element : nullptr;
}

// The match node is the object itself or lies inside it. When the object is replaced by a copy,
// both must move to the same copy, or the climb in video_place would not end at the object.
struct VideoMatch {
    Node object;
    Node match;                      // the node that a locator path names; NULL for an object found by identifier
    vorn_hdo_node* named = nullptr;  // the object as found, before copies
    const char* path = nullptr;      // the locator path used, borrowed from the response or the request
    const char* commerce = nullptr;
    const char* element = nullptr;  // the name under the result; NULL: handled, not added
    bool tui_to_work = false;       // a video object's AV_WORK takes the object's TUI
};

struct VideoBuild {
    const sdkmgr_lookup_yelt_request* request;
    vorn_hdo_node* response;
    const VideoContext& context;
    // Product and work are recognised by the element, not by the context's name.
    bool product() const { return context.element && std::string_view(context.element) == "DVD_SET"; }
    bool work() const { return context.element && std::string_view(context.element) == "MEDIA_OBJECT"; }
    const char* side(const char* key) const { return request ? request->side_values.find(key) : nullptr; }
};

vorn_result video_by_path(const VideoBuild& build, const char* path, VideoMatch& match) {
    // A locator given with the request goes before the answer's own path, and the answer's path is
    // used if the first finds nothing. Several matches may so reach the same node; videos_resolve
    // then copies the object for the later ones.
    const char* wanted = build.side(match_locator_key);
    if (wanted && node_at(build.response, wanted, nullptr, match.match)) {
        match.path = wanted;
    } else if (node_at(build.response, path, nullptr, match.match)) {
        match.path = path;
    } else {
        return kit::nothing;
    }
    // The path may name something deep inside, such as one disc of a set; what gets moved is the
    // whole child of the response around it.
    return top_level(build.response, match.match.get(), match.object);
}

vorn_result video_by_identifier(const VideoBuild& build, Node& variables, vorn_hdo_node* relation, VideoMatch& match,
                                const char* type) {
    const char* id = text_at(build.response, "MATCH/MATCH_LOCATOR[@RANK=%ORD]/TUI/$ID", variables.get());
    // A TUI from either source goes before a VXUID from either, and within each kind the ranked
    // locator goes before the relation.
    if (!id) id = text_at(relation, "TUI/$ID");
    std::string_view test = "[TUI/$ID=%MATCH_ID]";
    if (!id) {
        test = "[$VXUID=%MATCH_ID]";
        id = text_at(build.response, "MATCH/MATCH_LOCATOR[@RANK=%ORD]/$VXUID", variables.get());
        if (!id) id = text_at(relation, "$VXUID");
    }
    if (!id || !match.element) return kit::nothing;
    // Must hold the element, the test and a terminator. MEDIA_OBJECT with the TUI test takes 12 +
    // 19 + 1 = 32 characters; an element from the relation table may have at most 44.
    char path[64];
    const std::string_view element = match.element;
    vorn_memory_copy(path, element.data(), element.size());
    vorn::copy_terminated(path + element.size(), test);
    VORN_TRY(variables_with(variables, "MATCH_ID", id));
    if (!node_at(build.response, path, variables.get(), match.object)) return kit::nothing;
    // Applies where the context leaves the element open and the relation says MEDIA_OBJECT.
    // video_place then treats the object as it would under the work context.
    match.tui_to_work = !build.context.element && type && vorn::equal_ignoring_ascii_case(type, "MEDIA_OBJECT");
    return vorn::ok;
}

vorn_result videos_resolve(const VideoBuild& build, uint32_t count, vorn::Vector<vorn::Owned<VideoMatch>>& matches) {
    vorn::Table<VideoMatch> first;
    for (uint32_t k = 0; k < count; ++k) {
        Node variables;
        // Ranks count from 1 and child ordinals from 0: for k = 0 the paths ask for @RANK=1 while
        // the relation is child 0.
        VORN_TRY(variables_number(variables, "ORD", k + 1));
        vorn::Owned<VideoMatch> match = vorn::create<VideoMatch>();
        if (!match) return VORN_FAIL(out_of_memory);
        Node relation;
        child_at(build.response, "IDRELATION", k, relation);
        const char* type = text_at(relation.get(), "$OBJECT_TYPE");
        match->element = build.context.element ? build.context.element : element_of_type(type);
        match->commerce =
            text_at(build.response, "DVD_MATCH/DVD_LOCATOR[@RANK=%ORD]/COMMERCETYPE/@ID", variables.get());
        const char* path = nullptr;
        // The first list that has a path for this rank wins. The identifier is tried just when
        // none of the three has one.
        for (const char* locator :
             {"SEARCH_MATCH/MATCH_LOCATOR[@RANK=%ORD]/$XPATH", "DVD_MATCH/DVD_LOCATOR[@RANK=%ORD]/$XPATH",
              "MATCH/MATCH_LOCATOR[@RANK=%ORD]/$XPATH"}) {
            if ((path = text_at(build.response, locator, variables.get()))) break;
        }
        const vorn_result found = path ? video_by_path(build, path, *match)
                                       : video_by_identifier(build, variables, relation.get(), *match, type);
        // An object that cannot be found drops its match, not the whole answer, so fewer matches
        // than the count may come out.
        if (vorn_not_found(found)) continue;
        VORN_TRY(found);

        match->named = match->object.get();
        const Identity identity(match->named);
        // Two locators may name different discs of one set. The second gets a copy of the whole
        // set, taken while the original is still unmarked.
        if (VideoMatch* earlier = first.find(identity.text)) {
            Node copy;
            VORN_TRY(vorn_hdo_copy(earlier->named, copy.out(), 1));
            if (match->match) {
                Node inside;
                // The match still points into the original, so its place is looked up in the copy.
                // The result then has two sets, each with its own disc marked.
                VORN_TRY(counterpart(earlier->named, match->match.get(), copy.get(), inside));
                match->match = std::move(inside);
            }
            match->object = std::move(copy);
        } else {
            VORN_TRY(first.insert(identity.text, match.get()));
        }
        VORN_TRY(matches.add(std::move(match)));
    }
    return vorn::ok;
}

// Marks one match and moves its object into the result; false when the object could not be moved.
vorn_result video_place(const VideoBuild& build, uint32_t code, VideoMatch& match, vorn_hdo_node* result,
                        bool* handled) {
    vorn_hdo_node* object = match.object.get();
    if (match.match) {
        // The match and each node above it up to the object.
        Node held;
        // Climbs by parents and marks the object too before it stops. The held reference keeps the
        // current parent alive between rounds. Objects found by identifier have no match node and
        // get no mark.
        for (vorn_hdo_node* at = match.match.get();;) {
            VORN_TRY(vorn_hdo_attr_set(at, "MATCHED", "1"));
            if (at == object) break;
            Node parent;
            VORN_TRY(vorn_hdo_get_parent(at, parent.out()));
            held = std::move(parent);
            at = held.get();
        }
        if (build.product()) {
            if (match.commerce) VORN_TRY(put(object, "COMMERCE_TYPE", match.commerce));
            const char* aspect = build.side(aspect_ratio_key);
            if (aspect && _sdkmgr_lookup_yelt_aspect_ratio_match(object, aspect)) {
                VORN_TRY(vorn_hdo_attr_set(object, "MATCHED_ASPECT", "1"));
            }
            // Stores the path that really found the match, which may be the one from the request.
            VORN_TRY(put(object, "locator_xpath", match.path));
        }
    }
    // FULL_RESULT goes on the AV_WORK where the work rules apply and the object has one, otherwise
    // on the object itself.
    vorn_hdo_node* full_result_on = object;
    Node work;
    // Under the work context every object's AV_WORK does, whether a locator path or an identifier found it.
    if ((build.work() || match.tui_to_work) && child_at(object, "AV_WORK", 0, work)) {
        if (const char* tui = text_at(object, "TUI/$ID")) VORN_TRY(put(work.get(), "TUI_MATCH_PRODUCT", tui));
        full_result_on = work.get();
    }
    VORN_TRY(put(full_result_on, "FULL_RESULT", full_result_for(code)));
    // An object that cannot be moved is left out without failing the build. The flag stays false,
    // which lets the caller tell whether at least one match was dealt with.
    if (vorn_failed(vorn_hdo_detach(object))) return vorn::ok;
    if (match.element && vorn_failed(vorn_hdo_child_add(result, match.element, object, 0))) return vorn::ok;
    *handled = true;
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_video_match_count(vorn_hdo_node* response, uint32_t code, uint32_t* count) {
    if (!response || !count) return VORN_FAIL(invalid_argument);
    *count = 0;
    if (code == vorn::yelt::code::no_match) return vorn::ok;
    struct Source {
        const char* list;
        const char* item;
    };
    for (const Source source : {Source{"DVD_MATCH", "DVD_LOCATOR"}, Source{"SEARCH_MATCH", "MATCH_LOCATOR"},
                                Source{"MATCH", "MATCH_LOCATOR"}}) {
        Node list;
        // A list that is there but empty does not end the search. With an empty DVD_MATCH and
        // three locators in MATCH the count is 3; IDRELATION children are counted when the three
        // lists give nothing.
        if (child_at(response, source.list, 0, list)) {
            *count = node_count(list.get(), source.item);
            if (*count > 0) return vorn::ok;
        }
    }
    *count = node_count(response, "IDRELATION");
    return vorn::ok;
}

bool _sdkmgr_lookup_yelt_aspect_ratio_match(vorn_hdo_node* object, const char* wanted) {
    const char* ratio = text_at(object, "$ASPECT_RATIO");
    if (!ratio || !wanted) return false;
    // "1.33:1" answers to "4:3" and each other ratio to "widescreen". So "1.78:1" matches
    // "widescreen" but not "16:9", and an object without a ratio matches nothing.
    if (vorn::equal_ignoring_ascii_case(ratio, "1.33:1")) return vorn::equal_ignoring_ascii_case(wanted, "4:3");
    return vorn::equal_ignoring_ascii_case(wanted, "widescreen");
}

vorn_result _sdkmgr_lookup_yelt_video_response_build(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response,
                                                     const char* context_name, vorn_hdo_node** built) {
    if (!response || !context_name || !built) return VORN_FAIL(invalid_argument);
    const VideoContext* context = nullptr;
    for (const VideoContext& row : video_contexts) {
        if (vorn::equal_ignoring_ascii_case(row.context, context_name)) context = &row;
    }
    if (!context) return VORN_FAIL(invalid_argument);
    const char* code_text = text_at(response, "@CODE");
    if (!code_text) return VORN_FAIL(query_error);
    const uint32_t code = vorn_string_to_uint(code_text);
    if (code < 10000 || code > 19999) {
        // The caller gets a reference of its own, so it releases the outcome in the same way
        // whether it is a new tree or the response.
        VORN_TRY(vorn_hdo_addref(response));
        *built = response;
        return vorn::ok;
    }

    Node result;
    VORN_TRY(vorn_hdo_create(result.out()));
    uint32_t count = 0;
    VORN_TRY(_sdkmgr_lookup_yelt_video_match_count(response, code, &count));
    Node range;
    // The service's own range is taken over, leaving out texts it lacks. Without one, a count of 3
    // gives start 1, end 3 and total 3, and a count of 0 gives no range.
    if (child_at(response, "RANGE", 0, range)) {
        for (auto [from, to] :
             {std::pair{"$START", "RANGE_START"}, std::pair{"$END", "RANGE_END"}, std::pair{"$COUNT", "RANGE_TOTAL"}}) {
            if (const char* text = text_at(range.get(), from)) VORN_TRY(put(result.get(), to, text));
        }
    } else if (count > 0) {
        char digits[16];
        vorn_string_from_uint(count, digits, sizeof digits);
        VORN_TRY(put(result.get(), "RANGE_START", "1"));
        VORN_TRY(put(result.get(), "RANGE_END", digits));
        VORN_TRY(put(result.get(), "RANGE_TOTAL", digits));
    }

    const VideoBuild build{request, response, *context};
    vorn::Vector<vorn::Owned<VideoMatch>> matches;
    // Must be complete before the loop below, which takes objects out of the response.
    VORN_TRY(videos_resolve(build, count, matches));
    bool handled = false;
    for (VideoMatch* match : matches) {
        bool placed = false;
        VORN_TRY(video_place(build, code, *match, result.get(), &placed));
        handled = handled || placed;
    }
    // The service's code is kept when at least one match was handled, even if it added nothing for
    // want of an element. If none was, the answer becomes a no-match despite the count.
    VORN_TRY(vorn_hdo_attr_set(result.get(), "CODE", count == 0 || !handled ? no_match : code_text));
    *built = result.take();
    return vorn::ok;
}
