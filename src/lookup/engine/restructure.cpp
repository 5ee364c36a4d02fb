// Restructuring answers before they are handed out: track look-ups turned from album matches into tracks, video
// look-ups into a flat list of the matched objects, acoustic matches gathered with their works, programs and channels.
//
// Each build first resolves every locator against the tree as the service sent it and only then moves nodes: the
// positions in locator paths ("/DVD_SET(2)") and later locators into the same album or object would otherwise point at
// what an earlier move left. A node that two locators name is copied for the later one before anything changes.
#include <string_view>

#include "lookup/engine/engine.h"
#include "lookup/engine/followup_kit.h"
#include "lookup/responses/handler_kit.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/memory.h"
#include "runtime/text/numbers.h"
#include "service/query/response_codes.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;

namespace {

using Node = vorn::Ref<vorn_hdo_node>;

constexpr char track_matched_key[] = "mervo_lookup_data_track_matched";
constexpr char match_locator_key[] = "mervo_lookup_data_vid_match_locator";
constexpr char aspect_ratio_key[] = "mervo_lookup_data_vid_aspect_ratio";

constexpr uint32_t single_match = vorn::yelt::code::single_match;
constexpr char no_match[] = "10004";

// The text at `path`, or NULL.
const char* text_at(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables = nullptr, uint32_t index = 0) {
    const char* text = nullptr;
    return node_text(node, path, variables, index, &text) == vorn::ok ? text : nullptr;
}

bool node_at(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, Node& out) {
    out.reset();
    return node && vorn_hdo_vxpath_get_node(node, path, variables, 0, out.out()) == vorn::ok && out;
}

bool child_at(vorn_hdo_node* node, const char* name, uint32_t ordinal, Node& out) {
    out.reset();
    return node && vorn_hdo_child_get(node, name, ordinal, out.out()) == vorn::ok && out;
}

uint32_t code_of(vorn_hdo_node* response) {
    const char* code = text_at(response, "@CODE");
    return code ? vorn_string_to_uint(code) : 0;
}

const char* full_result_for(uint32_t code) { return code == single_match ? "1" : "0"; }

vorn_result put(vorn_hdo_node* node, const char* name, const char* text) {
    const char* stored = nullptr;
    return value_put(node, name, text, false, Existing::replace, &stored);
}

vorn_result variables_number(Node& variables, const char* name, uint32_t number) {
    char digits[16];
    vorn_string_from_uint(number, digits, sizeof digits);
    return variables_with(variables, name, digits);
}

// A node's identity as a table key.
struct Identity {
    char text[24];
    explicit Identity(const void* node) {
        vorn_string_from_uint64(reinterpret_cast<uintptr_t>(node), text, sizeof text);
    }
};

// The node in `copy` that stands where `node` stands below `top`, of which `copy` is a deep copy.
vorn_result counterpart(vorn_hdo_node* top, vorn_hdo_node* node, vorn_hdo_node* copy, Node& out) {
    constexpr uint32_t deepest = 64;
    const char* names[deepest];
    uint32_t ordinals[deepest];
    uint32_t levels = 0;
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
    VORN_TRY(vorn_hdo_addref(copy));
    out.reset(copy);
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
    VORN_TRY(vorn_hdo_addref(node));
    Node at(node);
    for (;;) {
        Node parent;
        if (vorn_hdo_get_parent(at.get(), parent.out()) != vorn::ok) return kit::nothing;
        if (parent.get() == response) {
            top = std::move(at);
            return vorn::ok;
        }
        at = std::move(parent);
    }
}

// Adds a deep copy of a node that lies in another tree. The copy is made first, under its own tree's lock alone: an
// attach that copies takes the parent's lock and then the other tree's, and the builds attach across trees both ways.
vorn_result add_copy(vorn_hdo_node* parent, const char* name, vorn_hdo_node* node, uint32_t flags = 0) {
    Node copy;
    VORN_TRY(vorn_hdo_copy(node, copy.out(), 1));
    return vorn_hdo_child_add(parent, name, copy.get(), flags);
}

void remove_values(vorn_hdo_node* node, const char* name) {
    while (vorn_hdo_value_remove(node, name, 0, nullptr) == vorn::ok) {
    }
}

void remove_children(vorn_hdo_node* node, const char* name) {
    while (vorn_hdo_child_remove(node, name, 0, nullptr) == vorn::ok) {
    }
}

// ---- Tracks ----

struct TrackMatch {
    Node album;  // NULL for a track that lies directly below the response
    Node track;
    vorn_hdo_node* named_album = nullptr;  // as the locator named them, before copies
    vorn_hdo_node* named_track = nullptr;
};

// A track's artist: the role-less credit (which the reader names ARTIST), else a credit without participation.
const char* artist_of(vorn_hdo_node* node) {
    const char* artist = text_at(node, "ARTIST/NAME[!@TYPE]/$DISPLAY");
    return artist ? artist : text_at(node, "CREDIT[!PARTICIPATION]/NAME[!@TYPE]/$DISPLAY");
}

// Without an artist of its own the track takes the album's, under the album's name for it.
vorn_result album_artist_give(vorn_hdo_node* album, vorn_hdo_node* track, const char** artist) {
    Node credit;
    const char* name = "ARTIST";
    if (!node_at(album, "ARTIST[NAME[!@TYPE]]", nullptr, credit)) {
        name = "CREDIT";
        uint32_t credits = 0;
        VORN_TRY(vorn_hdo_child_count(album, "CREDIT", &credits));
        for (uint32_t at = 0; at < credits && !credit; ++at) {
            Node candidate;
            if (!child_at(album, "CREDIT", at, candidate) || kit::has(candidate.get(), "PARTICIPATION")) continue;
            if (kit::has(candidate.get(), "NAME[!@TYPE]")) credit = std::move(candidate);
        }
    }
    if (!credit) return vorn::ok;
    VORN_TRY(add_copy(track, name, credit.get()));
    *artist = text_at(credit.get(), "NAME[!@TYPE]/$DISPLAY");
    return vorn::ok;
}

// Tracks fold by title and artist, both without case: the table's keys ignore ASCII case.
class TrackIndex {
public:
    vorn_result key_of(const char* title, const char* artist, vorn::Block<char>& key) const {
        const std::string_view a = title ? title : "", b = artist ? artist : "";
        key = vorn::allocate<char>(a.size() + b.size() + 2);
        if (!key) return VORN_FAIL(out_of_memory);
        vorn_memory_copy(key.get(), a.data(), a.size());
        key.get()[a.size()] = '\x1F';
        vorn_memory_copy(key.get() + a.size() + 1, b.data(), b.size());
        key.get()[a.size() + b.size() + 1] = '\0';
        return vorn::ok;
    }

    vorn_hdo_node* find(const char* key) const { return tracks_.find(key); }

    vorn_result add(const char* key, vorn_hdo_node* track) {
        if (tracks_.find(key)) return vorn::ok;
        return tracks_.insert(key, track);
    }

private:
    vorn::Table<vorn_hdo_node> tracks_;
};

vorn_result tracks_resolve(vorn_hdo_node* response, vorn::Vector<vorn::Owned<TrackMatch>>& matches) {
    uint32_t count = node_count(response, "SEARCH_MATCH/MATCH_LOCATOR");
    if (count == 0) count = node_count(response, "ALBUM_MATCH/ALBUM_LOCATOR");
    MatchSelection selection(response);
    for (uint32_t index = 1; index <= count; ++index) {
        Node album, locator;
        const vorn_result selected = selection.select(index, album.out(), locator.out());
        if (vorn_not_found(selected)) continue;
        VORN_TRY(selected);
        const char* number = text_at(locator.get(), "$TRACK_MATCHED");
        if (!number) continue;
        Node variables, track;
        VORN_TRY(variables_with(variables, "TRACK_NUMBER", number));
        if (!node_at(album.get(), "TRACK[$ORD=%TRACK_NUMBER]", variables.get(), track)) continue;

        vorn::Owned<TrackMatch> match = vorn::create<TrackMatch>();
        if (!match) return VORN_FAIL(out_of_memory);
        match->named_album = album.get();
        match->named_track = track.get();
        if (album.get() != response) match->album = std::move(album);
        match->track = std::move(track);
        VORN_TRY(matches.add(std::move(match)));
    }
    return vorn::ok;
}

// Takes the named tracks and albums out of the response, copying those that an earlier match took.
vorn_result tracks_take(vorn::Vector<vorn::Owned<TrackMatch>>& matches) {
    vorn::Table<TrackMatch> first_track, first_album;
    for (TrackMatch* match : matches) {
        const Identity track(match->named_track);
        if (first_track.find(track.text)) {
            Node copy;
            VORN_TRY(vorn_hdo_copy(match->named_track, copy.out(), 1));
            match->track = std::move(copy);
        } else {
            VORN_TRY(first_track.insert(track.text, match));
        }
    }
    for (TrackMatch* match : matches) {
        if (match->album && first_track.find(Identity(match->named_track).text) == match) {
            VORN_TRY(vorn_hdo_detach(match->track.get()));
        }
    }
    for (TrackMatch* match : matches) {
        if (!match->album) continue;
        const Identity album(match->named_album);
        if (TrackMatch* first = first_album.find(album.text)) {
            Node copy;
            VORN_TRY(vorn_hdo_copy(first->album.get(), copy.out(), 1));
            match->album = std::move(copy);
            continue;
        }
        VORN_TRY(first_album.insert(album.text, match));
        remove_children(match->album.get(), "TRACK");
        VORN_TRY(vorn_hdo_detach(match->album.get()));
    }
    return vorn::ok;
}

// One match into the response: its track, new or one of equal title and artist, with the album below it.
vorn_result track_place(vorn_hdo_node* response, uint32_t code, TrackMatch& match, TrackIndex& index) {
    vorn_hdo_node* track = match.track.get();
    vorn_hdo_node* album = match.album.get();
    const char* title = text_at(track, "TITLE/$DISPLAY");
    const char* artist = artist_of(track);
    if (!artist) VORN_TRY(album_artist_give(album, track, &artist));
    vorn::Block<char> key;
    VORN_TRY(index.key_of(title, artist, key));

    const char* full_result = text_at(album, "$FULL_RESULT");
    if (!full_result) full_result = full_result_for(code);
    vorn_hdo_node* target = index.find(key.get());
    if (!target) {
        remove_values(track, "ORD");
        VORN_TRY(vorn_hdo_child_add(response, "TRACK", track, 0));
        VORN_TRY(put(track, "FULL_RESULT", full_result));
        VORN_TRY(index.add(key.get(), track));
        target = track;
    }
    Node tui;
    if (child_at(track, "TUI", 0, tui)) VORN_TRY(add_copy(album, "TUI", tui.get()));
    VORN_TRY(put(album, "FULL_RESULT", full_result));
    return vorn_hdo_child_add(target, "ALBUM", album, 0);
}

// ---- Video ----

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
    return row ? row->element : nullptr;
}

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
    bool product() const { return context.element && std::string_view(context.element) == "DVD_SET"; }
    bool work() const { return context.element && std::string_view(context.element) == "MEDIA_OBJECT"; }
    const char* side(const char* key) const { return request ? request->side_values.find(key) : nullptr; }
};

vorn_result video_by_path(const VideoBuild& build, const char* path, VideoMatch& match) {
    const char* wanted = build.side(match_locator_key);
    if (wanted && node_at(build.response, wanted, nullptr, match.match)) {
        match.path = wanted;
    } else if (node_at(build.response, path, nullptr, match.match)) {
        match.path = path;
    } else {
        return kit::nothing;
    }
    return top_level(build.response, match.match.get(), match.object);
}

vorn_result video_by_identifier(const VideoBuild& build, Node& variables, vorn_hdo_node* relation, VideoMatch& match,
                                const char* type) {
    const char* id = text_at(build.response, "MATCH/MATCH_LOCATOR[@RANK=%ORD]/TUI/$ID", variables.get());
    if (!id) id = text_at(relation, "TUI/$ID");
    std::string_view test = "[TUI/$ID=%MATCH_ID]";
    if (!id) {
        test = "[$VXUID=%MATCH_ID]";
        id = text_at(build.response, "MATCH/MATCH_LOCATOR[@RANK=%ORD]/$VXUID", variables.get());
        if (!id) id = text_at(relation, "$VXUID");
    }
    if (!id || !match.element) return kit::nothing;
    char path[64];
    const std::string_view element = match.element;
    vorn_memory_copy(path, element.data(), element.size());
    vorn::copy_terminated(path + element.size(), test);
    VORN_TRY(variables_with(variables, "MATCH_ID", id));
    if (!node_at(build.response, path, variables.get(), match.object)) return kit::nothing;
    match.tui_to_work = !build.context.element && type && vorn::equal_ignoring_ascii_case(type, "MEDIA_OBJECT");
    return vorn::ok;
}

vorn_result videos_resolve(const VideoBuild& build, uint32_t count, vorn::Vector<vorn::Owned<VideoMatch>>& matches) {
    vorn::Table<VideoMatch> first;
    for (uint32_t k = 0; k < count; ++k) {
        Node variables;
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
        for (const char* locator :
             {"SEARCH_MATCH/MATCH_LOCATOR[@RANK=%ORD]/$XPATH", "DVD_MATCH/DVD_LOCATOR[@RANK=%ORD]/$XPATH",
              "MATCH/MATCH_LOCATOR[@RANK=%ORD]/$XPATH"}) {
            if ((path = text_at(build.response, locator, variables.get()))) break;
        }
        const vorn_result found = path ? video_by_path(build, path, *match)
                                       : video_by_identifier(build, variables, relation.get(), *match, type);
        if (vorn_not_found(found)) continue;
        VORN_TRY(found);

        match->named = match->object.get();
        const Identity identity(match->named);
        if (VideoMatch* earlier = first.find(identity.text)) {
            Node copy;
            VORN_TRY(vorn_hdo_copy(earlier->named, copy.out(), 1));
            if (match->match) {
                Node inside;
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
            VORN_TRY(put(object, "locator_xpath", match.path));
        }
    }
    vorn_hdo_node* full_result_on = object;
    Node work;
    // Under the work context every object's AV_WORK does, whether a locator path or an identifier found it.
    if ((build.work() || match.tui_to_work) && child_at(object, "AV_WORK", 0, work)) {
        if (const char* tui = text_at(object, "TUI/$ID")) VORN_TRY(put(work.get(), "TUI_MATCH_PRODUCT", tui));
        full_result_on = work.get();
    }
    VORN_TRY(put(full_result_on, "FULL_RESULT", full_result_for(code)));
    if (vorn_failed(vorn_hdo_detach(object))) return vorn::ok;
    if (match.element && vorn_failed(vorn_hdo_child_add(result, match.element, object, 0))) return vorn::ok;
    *handled = true;
    return vorn::ok;
}

// ---- Acoustic matches ----

struct AcrMatch {
    Node locator;
    const char* type = nullptr;
    Node attached;  // the work or advert that goes below the locator
    Node grid;      // the grid item of a channel match
    Node program;
    Node channel;
};

vorn_result acr_resolve(vorn_hdo_node* response, vorn::Vector<vorn::Owned<AcrMatch>>& matches) {
    const uint32_t count = node_count(response, "ACR_MATCH/ACR_LOCATOR");
    vorn::Table<AcrMatch> first_locator, first_grid;
    for (uint32_t k = 1; k <= count; ++k) {
        vorn::Owned<AcrMatch> match = vorn::create<AcrMatch>();
        if (!match) return VORN_FAIL(out_of_memory);
        Node variables;
        VORN_TRY(variables_number(variables, "ORD", k));
        VORN_TRY(vorn_hdo_vxpath_get_node(response, "ACR_MATCH/ACR_LOCATOR[ORD=%ORD]", variables.get(), 0,
                                          match->locator.out()));
        vorn_hdo_node* locator = match->locator.get();
        const char* tui = text_at(locator, "TUI/$ID");
        const char* vxuid = tui ? nullptr : text_at(locator, "$VXUID");
        match->type = text_at(locator, "@TYPE");
        if ((!tui && !vxuid) || !match->type) return VORN_FAIL(query_error);
        VORN_TRY(variables_with(variables, tui ? "TUI" : "VXUID", tui ? tui : vxuid));

        const std::string_view type = match->type;
        if (type == "AV_WORK" || type == "AV_ADVERT") {
            const bool work = type == "AV_WORK";
            const char* path =
                tui ? (work ? "MEDIA_OBJECT/AV_WORK[TUI/$ID=%TUI]" : "MEDIA_OBJECT/AV_ADVERT[TUI/$ID=%TUI]")
                    : (work ? "MEDIA_OBJECT/AV_WORK[$VXUID=%VXUID]" : "MEDIA_OBJECT/AV_ADVERT[$VXUID=%VXUID]");
            node_at(response, path, variables.get(), match->attached);
        } else if (type == "TVCHANNEL") {
            const char* xpath = text_at(locator, "$XPATH");
            if (!xpath) return VORN_FAIL(query_error);
            VORN_TRY(vorn_hdo_vxpath_get_node(response, xpath, nullptr, 0, match->grid.out()));
            Node ids;
            if (const char* program = text_at(match->grid.get(), "TVPROGRAM/TUI/$ID")) {
                VORN_TRY(variables_with(ids, "TUI", program));
                node_at(response, "TVPROGRAM[TUI/$ID=%TUI]", ids.get(), match->program);
            }
            if (const char* channel = text_at(match->grid.get(), "TVCHANNEL/TUI/$ID")) {
                VORN_TRY(variables_with(ids, "TUI", channel));
                node_at(response, "TVCHANNEL[TUI/$ID=%TUI]", ids.get(), match->channel);
            }
        }

        for (auto [node, table] : {std::pair{&match->locator, &first_locator}, std::pair{&match->grid, &first_grid}}) {
            if (!*node) continue;
            const Identity identity(node->get());
            if (table->find(identity.text)) {
                Node copy;
                VORN_TRY(vorn_hdo_copy(node->get(), copy.out(), 1));
                *node = std::move(copy);
            } else {
                VORN_TRY(table->insert(identity.text, match.get()));
            }
        }
        VORN_TRY(matches.add(std::move(match)));
    }
    return vorn::ok;
}

vorn_result acr_place(AcrMatch& match, vorn_hdo_node* result) {
    vorn_hdo_node* locator = match.locator.get();
    VORN_TRY(vorn_hdo_detach(locator));
    if (match.attached) VORN_TRY(add_copy(locator, match.type, match.attached.get()));
    if (vorn_hdo_node* grid = match.grid.get()) {
        // The service's stubs give way to copies of the full program and channel.
        for (auto [name, full] :
             {std::pair{"TVPROGRAM", match.program.get()}, std::pair{"TVCHANNEL", match.channel.get()}}) {
            if (full && kit::has(grid, name)) VORN_TRY(add_copy(grid, name, full, vorn::hdo::replace));
        }
        VORN_TRY(vorn_hdo_detach(grid));
        VORN_TRY(vorn_hdo_child_add(locator, "TVGRIDITEM", grid, 0));
    }
    return vorn_hdo_child_add(result, "ACR_MATCH", locator, 0);
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_track_matched_mark(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response) {
    const char* number = request ? request->side_values.find(track_matched_key) : nullptr;
    if (!number || !response) return vorn::ok;
    Node album;
    if (_sdkmgr_lookup_yelt_match_select(response, 1, album.out(), nullptr) != vorn::ok) return vorn::ok;
    if (put(album.get(), "TRACK_MATCHED", number) != vorn::ok) return vorn::ok;
    vorn::Ref<vorn_hdo_value_handle> value;
    if (vorn_hdo_value_get(album.get(), "TRACK_MATCHED", 0, value.out()) == vorn::ok) {
        vorn_hdo_value_attr_set(value.get(), "ORD", "1");
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_track_response_build(vorn_hdo_node* response) {
    if (!response) return VORN_FAIL(invalid_argument);
    const uint32_t code = code_of(response);
    vorn::Vector<vorn::Owned<TrackMatch>> matches;
    VORN_TRY(tracks_resolve(response, matches));
    VORN_TRY(tracks_take(matches));

    TrackIndex index;
    uint32_t tracks = 0;
    VORN_TRY(vorn_hdo_child_count(response, "TRACK", &tracks));
    for (uint32_t at = 0; at < tracks; ++at) {
        Node track;
        if (!child_at(response, "TRACK", at, track)) continue;
        vorn::Block<char> key;
        VORN_TRY(index.key_of(text_at(track.get(), "TITLE/$DISPLAY"), artist_of(track.get()), key));
        VORN_TRY(index.add(key.get(), track.get()));
    }
    for (TrackMatch* match : matches) {
        // A track directly below the response has no album: it stays where it is.
        if (match->album) VORN_TRY(track_place(response, code, *match, index));
    }

    VORN_TRY(vorn_hdo_child_count(response, "TRACK", &tracks));
    if (tracks == 0) VORN_TRY(vorn_hdo_attr_set(response, "CODE", no_match));
    for (uint32_t at = 0; at < tracks; ++at) {
        Node track;
        if (child_at(response, "TRACK", at, track) && node_count(track.get(), "ALBUM") >= 2) {
            vorn_hdo_child_remove(track.get(), "TUI", 0, nullptr);
        }
    }
    return vorn::ok;
}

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
        VORN_TRY(vorn_hdo_addref(response));
        *built = response;
        return vorn::ok;
    }

    Node result;
    VORN_TRY(vorn_hdo_create(result.out()));
    uint32_t count = 0;
    VORN_TRY(_sdkmgr_lookup_yelt_video_match_count(response, code, &count));
    Node range;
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
    VORN_TRY(videos_resolve(build, count, matches));
    bool handled = false;
    for (VideoMatch* match : matches) {
        bool placed = false;
        VORN_TRY(video_place(build, code, *match, result.get(), &placed));
        handled = handled || placed;
    }
    VORN_TRY(vorn_hdo_attr_set(result.get(), "CODE", count == 0 || !handled ? no_match : code_text));
    *built = result.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_acr_response_build(const sdkmgr_lookup_yelt_request* /* request */,
                                                   vorn_hdo_node* response, const char* /* context_name */,
                                                   vorn_hdo_node** built) {
    if (!response || !built) return VORN_FAIL(invalid_argument);
    Node result;
    VORN_TRY(vorn_hdo_create(result.out()));
    vorn::Vector<vorn::Owned<AcrMatch>> matches;
    VORN_TRY(acr_resolve(response, matches));
    for (AcrMatch* match : matches) VORN_TRY(acr_place(*match, result.get()));
    *built = result.take();
    return vorn::ok;
}
