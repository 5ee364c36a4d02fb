// Folding the answers of chained and follow-up requests into each request's own answer, by request kind; marking
// what is complete, pairing TV answers with the caller's identifiers, and filing an edited album in the query cache.
#include <algorithm>

#include "lookup/cache/query_cache.h"
#include "lookup/engine/followup_kit.h"
#include "lookup/merge/merge.h"
#include "lookup/responses/tree_values.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/vector.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "lookup_merges");

using namespace sdkmgr::lookup::followup;

namespace {

constexpr char option_prune_vid_work[] = "mervo_lookup_option_prune_vid_work";
constexpr char option_include_tvgrid[] = "mervo_lookup_option_include_tvgrid";

// Sets FULL_RESULT, replacing an earlier one.
vorn_result full_result_set(vorn_hdo_node* node, const char* text) {
    const char* stored = nullptr;
    return sdkmgr::lookup::value_put(node, "FULL_RESULT", text, false, sdkmgr::lookup::Existing::replace, &stored);
}

// Every node at `path` below the primary is marked partial.
vorn_result mark_partial(vorn_hdo_node* primary, const char* path) {
    const uint32_t count = count_at(primary, path);
    for (uint32_t i = 0; i < count; ++i) {
        Node node;
        VORN_TRY(vorn_hdo_vxpath_get_node(primary, path, nullptr, i, node.out()));
        VORN_TRY(full_result_set(node.get(), "0"));
    }
    return vorn::ok;
}

// A fitting answer of that ident, or one without tree.
Answer fitting(sdkmgr_lookup_yelt_context* context, const char* ident) {
    Answer answer = answer_of(context, ident);
    if (answer.present && !fits(answer.code)) answer = {};
    return answer;
}

// Keeps the first failure and lets the next merge run.
struct Outcome {
    vorn_result result = vorn::ok;
    void add(vorn_result next) {
        if (result == vorn::ok || (!vorn_failed(result) && vorn_failed(next))) result = next;
    }
};

// ---- Music ----

// The chained extra and link answers of a single match.
vorn_result merge_single(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                         vorn_hdo_node* primary) {
    Outcome outcome;
    const Answer extra = fitting(context, Name("EXTRA", request->ident.get()).c_str());
    if (extra.present) outcome.add(_sdkmgr_lookup_yelt_merge_extra_by_id(primary, extra.tree.get()));
    const Answer link = fitting(context, Name("LINK", request->ident.get()).c_str());
    if (link.present) outcome.add(_sdkmgr_lookup_yelt_merge_link_single(primary, link.tree.get()));
    return outcome.result;
}

// Puts `fresh` in the place of `old` among the ALBUM children of old's parent, so that a locator's path that named
// the old album names the new one.
vorn_result album_replace(vorn_hdo_node* old, vorn_hdo_node* fresh) {
    Node parent;
    VORN_TRY(vorn_hdo_get_parent(old, parent.out()));
    const uint32_t count = children_named(parent.get(), "ALBUM");
    uint32_t place = 0;
    for (; place < count; ++place) {
        Node album;
        VORN_TRY(vorn_hdo_child_get(parent.get(), "ALBUM", place, album.out()));
        if (album.get() == old) break;
    }
    if (place == count) return VORN_FAIL(not_found);

    // Those behind it are held before anything moves, so that a failure to hold them leaves the answer as it was.
    vorn::Vector<Node> behind;
    for (uint32_t i = place + 1; i < count; ++i) {
        Node album;
        VORN_TRY(vorn_hdo_child_get(parent.get(), "ALBUM", i, album.out()));
        VORN_TRY(behind.add(std::move(album)));
    }
    VORN_TRY(vorn_hdo_detach(fresh));
    for (uint32_t i = place; i < count; ++i)
        static_cast<void>(vorn_hdo_child_remove(parent.get(), "ALBUM", place, nullptr));
    vorn_result result = vorn_hdo_child_add(parent.get(), "ALBUM", fresh, 0);
    for (vorn_hdo_node* album : behind) {
        const vorn_result added = vorn_hdo_child_add(parent.get(), "ALBUM", album, 0);
        if (result == vorn::ok) result = added;
    }
    return VORN_REPORT(result);
}

// Each album asked for: its full answer in its place, then its extra data and links.
vorn_result merge_per_album(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                            vorn_hdo_node* primary) {
    const Albums albums = albums_of(request, primary);
    const char* ident = request->ident.get();
    Outcome outcome;
    for (uint32_t i = 0; i < albums.count; ++i) {
        Node album;
        if (albums.at(i, album.out()) != vorn::ok) break;
        const Answer full = fitting(followup, Name("ALBUM", ident, i).c_str());
        Node fresh;
        if (full.present && vorn_hdo_child_get(full.tree.get(), "ALBUM", 0, fresh.out()) == vorn::ok) {
            const vorn_result replaced = album_replace(album.get(), fresh.get());
            outcome.add(replaced);
            if (replaced == vorn::ok) {
                album = std::move(fresh);
                outcome.add(full_result_set(album.get(), "1"));
            }
        }
        const Answer extra = fitting(followup, Name("EXTRA", ident, i).c_str());
        if (extra.present) outcome.add(_sdkmgr_lookup_yelt_merge_album_extra(album.get(), extra.tree.get()));
        const Answer link = fitting(followup, Name("LINK", ident, i).c_str());
        if (link.present) outcome.add(_sdkmgr_lookup_yelt_merge_album_link(album.get(), link.tree.get()));
    }
    return best_effort(outcome.result);
}

// The audio works of the primary's albums, each with its extra data; albums whose works did not all come are marked
// partial.
vorn_result merge_works(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                        vorn_hdo_node* primary) {
    Works works;
    VORN_TRY(works_of(primary, works));
    const char* ident = request->ident.get();
    Outcome outcome;
    bool complete = true;
    for (uint32_t i = 0; i < works.all().size(); ++i) {
        // A work that did not come, or came without success, leaves the albums partial.
        const Answer work = fitting(followup, Name("WORK", ident, i).c_str());
        if (!work.present) {
            complete = false;
            break;
        }
        const Answer extra = answer_of(followup, Name("EXTRA", ident, i).c_str());
        outcome.add(_sdkmgr_lookup_yelt_merge_work(primary, work.tree.get(), extra.tree.get()));
    }
    if (!complete) outcome.add(mark_partial(primary, "ALBUM"));
    return outcome.result;
}

vorn_result merge_music(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                        sdkmgr_lookup_yelt_context* followup, const Answer& primary) {
    vorn_hdo_node* tree = primary.tree.get();
    Outcome outcome;
    if (primary.code == code::single_match) {
        const vorn_result merged = merge_single(context, request, tree);
        outcome.add(merged);
        if (merged == vorn::ok) outcome.add(merge_works(request, followup, tree));
    } else if (primary.code == code::several_matches || primary.code == code::fuzzy_matches) {
        outcome.add(merge_per_album(request, followup, tree));
        outcome.add(merge_works(request, followup, tree));
    } else {
        return vorn::ok;
    }
    // A track answer is handed out as tracks whatever the merges made of it.
    if (kind_of(request) == kind::track) outcome.add(_sdkmgr_lookup_yelt_track_response_build(tree));
    return outcome.result;
}

// ---- Album id ----

char* ord_text(uint32_t count, char (&digits)[vorn::number_text_size]) {
    return vorn_string_from_uint(count + 1, digits, sizeof digits);
}

// Adds the value with the attribute ORD.
vorn_result value_with_ord(vorn_hdo_node* node, const char* name, const char* text, const char* ord) {
    vorn::Ref<vorn_hdo_value_handle> value;
    VORN_TRY(vorn_hdo_value_add_string(node, name, text, 0, value.out()));
    return vorn_hdo_value_attr_set(value.get(), "ORD", ord);
}

// Tells a node which input matched there, with rank and code.
vorn_result track_matched_add(vorn_hdo_node* node, const char* ident, const char* rank, const char* match_code,
                              const char* ord_value) {
    uint32_t before = 0;
    static_cast<void>(vorn_hdo_value_count(node, "TRACK_MATCHED_IDENT", &before));
    char digits[vorn::number_text_size];
    const char* ord = ord_text(before, digits);
    VORN_TRY(value_with_ord(node, "TRACK_MATCHED_IDENT", ident, ord));
    VORN_TRY(value_with_ord(node, "TRACK_MATCHED_RANK", rank, ord));
    VORN_TRY(value_with_ord(node, "TRACK_MATCHED_CODE", match_code, ord));
    if (ord_value) VORN_TRY(value_with_ord(node, "TRACK_MATCHED", ord_value, ord));
    return vorn::ok;
}

vorn_result album_id_marks(vorn_hdo_node* primary) {
    Node match;
    if (vorn_hdo_child_get(primary, "ALBUMID_MATCH", 0, match.out()) != vorn::ok) return vorn::ok;

    const uint32_t scores = children_named(match.get(), "ALBUM_SCORE");
    for (uint32_t i = 0; i < scores; ++i) {
        Node score;
        VORN_TRY(vorn_hdo_child_get(match.get(), "ALBUM_SCORE", i, score.out()));
        const char* xpath = text_at(score.get(), "$XPATH");
        Node target;
        if (!xpath || vorn_hdo_vxpath_get_node(primary, xpath, nullptr, 0, target.out()) != vorn::ok) continue;
        VORN_TRY(vorn_hdo_value_add_string(target.get(), "ALBUMID_MATCH_TYPE", text_at(score.get(), "@MATCH_TYPE"), 0,
                                           nullptr));
        VORN_TRY(
            vorn_hdo_value_add_string(target.get(), "ALBUMID_MATCH_SCORE", text_at(score.get(), "$VALUE"), 0, nullptr));
    }

    const uint32_t locators = children_named(match.get(), "ALBUMID_LOCATOR");
    for (uint32_t i = 0; i < locators; ++i) {
        Node locator;
        VORN_TRY(vorn_hdo_child_get(match.get(), "ALBUMID_LOCATOR", i, locator.out()));
        const char* ident = text_at(locator.get(), "@IDENT");
        const char* match_code = text_at(locator.get(), "@CODE");
        uint32_t paths = 0;
        static_cast<void>(vorn_hdo_value_count(locator.get(), "XPATH", &paths));
        for (uint32_t p = 0; p < paths; ++p) {
            vorn::Ref<vorn_hdo_value_handle> value;
            VORN_TRY(vorn_hdo_value_get(locator.get(), "XPATH", p, value.out()));
            const char* xpath = nullptr;
            const char* rank = nullptr;
            if (vorn_hdo_value_get_string(value.get(), &xpath) != vorn::ok || !xpath) continue;
            static_cast<void>(vorn_hdo_value_attr_get(value.get(), "RANK", &rank));
            Node node;
            if (vorn_hdo_vxpath_get_node(primary, xpath, nullptr, 0, node.out()) != vorn::ok) continue;
            VORN_TRY(track_matched_add(node.get(), ident, rank, match_code, nullptr));
            const char* ord = text_at(node.get(), "$ORD");
            Node parent;
            if (!ord || vorn_hdo_get_parent(node.get(), parent.out()) != vorn::ok) continue;
            VORN_TRY(track_matched_add(parent.get(), ident, rank, match_code, ord));
        }
    }
    return vorn::ok;
}

vorn_result merge_album_id(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                           sdkmgr_lookup_yelt_context* followup, const Answer& primary) {
    if (primary.code != code::success) return vorn::ok;
    vorn_hdo_node* tree = primary.tree.get();
    Outcome outcome;
    outcome.add(album_id_marks(tree));
    const vorn_result merged = merge_single(context, request, tree);
    outcome.add(merged);
    if (merged == vorn::ok) outcome.add(merge_works(request, followup, tree));
    return outcome.result;
}

// ---- Video and TV ----

vorn_result merge_single_object(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                                vorn_hdo_node* primary) {
    const uint32_t kind_value = kind_of(request);
    const char* ident = request->ident.get();
    if (const Answer object = answer_of(context, Name("OBJECT", ident).c_str()); object.present) {
        _sdkmgr_lookup_yelt_merge_object(kind_value, primary, object.tree.get());
    }
    if (const Answer extra = answer_of(context, Name("EXTRA", ident).c_str()); extra.present) {
        _sdkmgr_lookup_yelt_merge_object_extra(kind_value, primary, extra.tree.get());
    }
    if (const Answer link = answer_of(context, Name("LINK", ident).c_str()); link.present) {
        _sdkmgr_lookup_yelt_merge_object_link(kind_value, primary, link.tree.get());
    }
    return vorn::ok;
}

// The extra data and links of one object, by the kind of request that asked for them.
void element_merge(sdkmgr_lookup_yelt_context* followup, const char* ident, uint32_t index, uint32_t kind_value,
                   vorn_hdo_node* element, Outcome& outcome) {
    if (const Answer extra = answer_of(followup, Name("EXTRA", ident, index).c_str()); extra.present) {
        outcome.add(_sdkmgr_lookup_yelt_merge_element_extra(kind_value, element, extra.tree.get()));
    }
    if (const Answer link = answer_of(followup, Name("LINK", ident, index).c_str()); link.present) {
        outcome.add(_sdkmgr_lookup_yelt_merge_element_link(kind_value, element, link.tree.get()));
    }
}

// The object of each relation joins the primary in full, with its extra data and links. A relation without an answer
// (one of a type that is not fetched, or one that did not come) is passed over.
vorn_result merge_idrelation(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                             vorn_hdo_node* primary) {
    const uint32_t count = children_named(primary, "IDRELATION");
    const char* ident = request->ident.get();
    Outcome outcome;
    bool skipped = false;
    for (uint32_t i = 0; i < count; ++i) {
        const Name name("OBJECT", ident, i);
        const sdkmgr_lookup_yelt_slot* slot = followup->slots.find(name.c_str());
        const Answer object = slot ? answer_of(followup, name.c_str()) : Answer{};
        const uint32_t object_kind = slot ? vorn::yelt::kind_of(slot->type_code) : 0;
        const char* element_name = _sdkmgr_lookup_yelt_video_element_name(object_kind);
        Node element;
        if (!object.present || !element_name ||
            vorn_hdo_child_get(object.tree.get(), element_name, 0, element.out()) != vorn::ok) {
            skipped = true;
            continue;
        }
        VORN_TRY(vorn_hdo_detach(element.get()));
        VORN_TRY(vorn_hdo_child_add(primary, element_name, element.get(), 0));
        outcome.add(full_result_set(element.get(), "1"));
        element_merge(followup, ident, i, object_kind, element.get(), outcome);
    }
    if (outcome.result == vorn::ok && skipped) return VORN_STATUS(not_found);
    return best_effort(outcome.result);
}

vorn_result merge_per_object(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                             vorn_hdo_node* primary) {
    const uint32_t kind_value = kind_of(request);
    const char* element_name = acr_kind(kind_value) ? "TVPROGRAM" : _sdkmgr_lookup_yelt_video_element_name(kind_value);
    if (!element_name) return VORN_FAIL(unsupported);
    const uint32_t count = children_named(primary, element_name);
    Outcome outcome;
    for (uint32_t i = 0; i < count; ++i) {
        Node element;
        VORN_TRY(vorn_hdo_child_get(primary, element_name, i, element.out()));
        element_merge(followup, request->ident.get(), i, kind_value, element.get(), outcome);
    }
    return best_effort(outcome.result);
}

vorn_result merge_video(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                        sdkmgr_lookup_yelt_context* followup, const Answer& primary) {
    const uint32_t kind_value = kind_of(request);
    vorn_hdo_node* tree = primary.tree.get();
    if (by_external_id(request)) {
        if (kind_value == kind::video_object || is_one_of(primary.code, {code::several_matches, code::fuzzy_matches})) {
            return merge_idrelation(request, followup, tree);
        }
        return primary.code == code::single_match ? merge_single_object(context, request, tree) : vorn::ok;
    }
    if (acr_kind(kind_value)) {
        if (option_true(request, option_prune_vid_work)) {
            VORN_TRY(mark_partial(tree, "MEDIA_OBJECT[@TYPE=\"AV_WORK\"]"));
        }
        if (option_true(request, option_include_tvgrid)) {
            for (const char* name : {"TVCHANNEL", "TVPROGRAM", "TVGRIDITEM"}) VORN_TRY(mark_partial(tree, name));
        }
        return children_named(tree, "TVPROGRAM") > 0 ? merge_per_object(request, followup, tree)
                                                     : merge_single_object(context, request, tree);
    }
    if (is_one_of(primary.code, {code::success, code::single_match})) {
        return merge_single_object(context, request, tree);
    }
    if (is_one_of(primary.code, {code::several_matches, code::fuzzy_matches, code::several_more, code::fuzzy_more})) {
        return merge_per_object(request, followup, tree);
    }
    return vorn::ok;
}

// The request's data items of the given keys, gathered by ordinal: one text per key, NULL where none came.
template <size_t keys>
struct Groups {
    struct Group {
        uint32_t ordinal = 0;
        const char* values[keys] = {};
        bool whole() const {
            return std::ranges::all_of(values, [](const char* value) { return value != nullptr; });
        }
    };
    vorn::container::Elements list{sizeof(Group)};

    vorn_result gather(const sdkmgr_lookup_yelt_request* request, const char* const (&names)[keys]) {
        for (const sdkmgr_lookup_yelt_data* item : request->data) {
            const auto key = std::ranges::find_if(
                names, [&](const char* name) { return vorn_string_equal(name, item->key.get(), false); });
            if (key == std::end(names) || !item->value) continue;
            std::span<Group> known = list.as<Group>();
            auto group = std::ranges::find(known, item->ordinal, &Group::ordinal);
            if (group == known.end()) {
                const Group fresh{.ordinal = item->ordinal};
                if (!list.append(&fresh)) return VORN_FAIL(out_of_memory);
                known = list.as<Group>();
                group = known.end() - 1;
            }
            group->values[key - std::begin(names)] = item->value.get();
        }
        return vorn::ok;
    }
    std::span<const Group> all() const { return list.as<const Group>(); }
};

// "%s:%s:%s" of the DVB ids.
class DvbKey {
public:
    DvbKey(const char* onid, const char* tsid, const char* sid) {
        text_.printf("%s:%s:%s", onid ? onid : "", tsid ? tsid : "", sid ? sid : "");
    }
    const char* c_str() const { return text_.c_str(); }
    vorn_result result() const { return text_.result(); }

private:
    vorn::TextBuilder<64> text_;
};

// Each channel found by its DVB ids gets the caller's ident of those ids.
vorn_result merge_tv_channel(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* primary) {
    static constexpr const char* names[] = {"mervo_lookup_data_epg_onid", "mervo_lookup_data_epg_tsid",
                                            "mervo_lookup_data_epg_sid", "mervo_lookup_data_epg_ident"};
    Groups<4> groups;
    VORN_TRY(groups.gather(request, names));
    vorn::StringMap idents;
    for (const auto& group : groups.all()) {
        if (!group.whole()) continue;
        const DvbKey key(group.values[0], group.values[1], group.values[2]);
        VORN_TRY(key.result());
        VORN_TRY(idents.insert(key.c_str(), group.values[3]));
    }
    if (idents.empty()) return vorn::ok;

    const uint32_t channels = children_named(primary, "TVCHANNEL");
    for (uint32_t c = 0; c < channels; ++c) {
        Node channel;
        VORN_TRY(vorn_hdo_child_get(primary, "TVCHANNEL", c, channel.out()));
        const uint32_t dvb = children_named(channel.get(), "DVBIDS");
        for (uint32_t d = 0; d < dvb; ++d) {
            Node ids;
            VORN_TRY(vorn_hdo_child_get(channel.get(), "DVBIDS", d, ids.out()));
            const char* onid = text_at(ids.get(), "$ONID");
            if (!onid) return vorn::ok;
            const DvbKey key(onid, text_at(ids.get(), "$TSID"), text_at(ids.get(), "$SID"));
            VORN_TRY(key.result());
            if (const char* ident = idents.find(key.c_str())) {
                VORN_TRY(vorn_hdo_value_add_string(channel.get(), "IDENT", ident, 0, nullptr));
            }
        }
    }
    return vorn::ok;
}

// The grid's programs move below the airings that name them, in the place of the airing's own short TVPROGRAM, and
// each airing's channel gets the caller's ident of that channel.
vorn_result merge_tv_grid(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* primary) {
    static constexpr const char* names[] = {"mervo_lookup_data_tvchannel_tui", "mervo_lookup_data_epg_ident"};
    Groups<2> groups;
    VORN_TRY(groups.gather(request, names));
    vorn::StringMap idents;
    for (const auto& group : groups.all()) {
        if (group.whole()) VORN_TRY(idents.insert(group.values[0], group.values[1]));
    }

    Node grid;
    if (vorn_hdo_child_get(primary, "TVGRID", 0, grid.out()) != vorn::ok) return vorn::ok;
    vorn::Table<Node> programs;
    for (;;) {
        Node program;
        if (vorn_hdo_child_remove(grid.get(), "TVPROGRAM", 0, program.out()) != vorn::ok) break;
        const char* tui = text_at(program.get(), "TUI/$ID");
        if (tui && !programs.find(tui)) VORN_TRY(programs.insert(tui, std::move(program)));
    }

    const uint32_t items = children_named(grid.get(), "TVGRIDITEM");
    for (uint32_t i = 0; i < items; ++i) {
        Node item;
        VORN_TRY(vorn_hdo_child_get(grid.get(), "TVGRIDITEM", i, item.out()));
        Node channel;
        if (vorn_hdo_child_get(item.get(), "TVCHANNEL", 0, channel.out()) == vorn::ok) {
            const char* tui = text_at(channel.get(), "TUI/$ID");
            if (const char* ident = tui ? idents.find(tui) : nullptr) {
                VORN_TRY(vorn_hdo_value_add_string(channel.get(), "IDENT", ident, 0, nullptr));
            }
        }
        const char* tui = text_at(item.get(), "TVPROGRAM/TUI/$ID");
        // A program that airs twice is attached the second time as a copy.
        if (vorn_hdo_node* kept = tui ? programs.find(tui) : nullptr) {
            VORN_TRY(vorn_hdo_child_add(item.get(), "TVPROGRAM", kept, vorn::hdo::replace));
        }
    }
    return vorn::ok;
}

// ---- Submit ----

vorn_result merge_submit(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                         const Answer& primary) {
    if (request->type_code != submit_album_object || !request->submitted || primary.code != code::success) {
        return vorn::ok;
    }
    return _sdkmgr_lookup_yelt_submit_update_storage_album(context, request);
}

bool video_kind(uint32_t kind_value) {
    return (kind_value >= kind::video_product && kind_value <= kind::tv_program) || acr_kind(kind_value) ||
           is_one_of(kind_value, {kind::media_fingerprint, kind::tv_channel, kind::tv_provider,
                                  kind::tv_channel_by_provider, kind::tv_region});
}

// Frees a text that the data-object interface rendered.
struct RenderedText {
    const mervo_kmo_interface* kmo = nullptr;
    const char* text = nullptr;
    ~RenderedText() {
        if (text) kmo->render_free(text);
    }
};

// The answer that the service gives for a TOC or TUI look-up of this album.
vorn_result album_answer_build(vorn_hdo_node* album, const char* toc, const char* tui, const char* tag,
                               vorn_hdo_node** answer) {
    Node response, match, locator;
    VORN_TRY(vorn_hdo_create(response.out()));
    VORN_TRY(vorn_hdo_attr_set(response.get(), "CODE", "10001"));
    VORN_TRY(vorn_hdo_attr_set(response.get(), "SCOPE", "RESULT"));
    VORN_TRY(vorn_hdo_create(match.out()));
    VORN_TRY(vorn_hdo_attr_set(match.get(), "VERSION", "1"));
    if (toc) {
        Node toc_node;
        VORN_TRY(vorn_hdo_create(toc_node.out()));
        VORN_TRY(vorn_hdo_value_add_string(toc_node.get(), "OFFSETS", toc, 0, nullptr));
        VORN_TRY(vorn_hdo_child_add(match.get(), "TOC", toc_node.get(), 0));
    }
    VORN_TRY(vorn_hdo_create(locator.out()));
    VORN_TRY(vorn_hdo_attr_set(locator.get(), "RANK", "1"));
    VORN_TRY(vorn_hdo_value_add_string(locator.get(), "XPATH", "/ALBUM", 0, nullptr));
    if (tui) {
        Node tui_node;
        VORN_TRY(vorn_hdo_create(tui_node.out()));
        VORN_TRY(vorn_hdo_value_add_string(tui_node.get(), "ID", tui, 0, nullptr));
        VORN_TRY(vorn_hdo_value_add_string(tui_node.get(), "TAG", tag, 0, nullptr));
        VORN_TRY(vorn_hdo_child_add(locator.get(), "TUI", tui_node.get(), 0));
    }
    VORN_TRY(vorn_hdo_child_add(match.get(), "ALBUM_LOCATOR", locator.get(), 0));
    VORN_TRY(vorn_hdo_child_add(response.get(), "ALBUM_MATCH", match.get(), 0));
    VORN_TRY(vorn_hdo_child_add(response.get(), "ALBUM", album, 0));
    *answer = response.take();
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_followups_merge(sdkmgr_lookup_yelt_context* context,
                                                sdkmgr_lookup_yelt_request* request,
                                                sdkmgr_lookup_yelt_context* followup) {
    if (!context || !request || !followup) return VORN_FAIL(invalid_argument);
    const uint32_t kind_value = kind_of(request);
    const bool known = kind_value == kind::album || kind_value == kind::track || kind_value == kind::submit ||
                       kind_value == kind::album_id || kind_value == kind::tv_channel_by_dvb ||
                       kind_value == kind::tv_grid || video_kind(kind_value);
    if (!known) return vorn::ok;
    const Answer primary = answer_of(context, request->ident.get());
    if (!primary.present || primary.code == code::no_match) return vorn::ok;

    return best_effort([&] {
        switch (kind_value) {
            case kind::album:
            case kind::track: return merge_music(context, request, followup, primary);
            case kind::submit: return merge_submit(context, request, primary);
            case kind::album_id: return merge_album_id(context, request, followup, primary);
            case kind::tv_channel_by_dvb: return merge_tv_channel(request, primary.tree.get());
            case kind::tv_grid: return merge_tv_grid(request, primary.tree.get());
            default: return merge_video(context, request, followup, primary);
        }
    }());
}

vorn_result _sdkmgr_lookup_yelt_submit_update_storage_album(sdkmgr_lookup_yelt_context* context,
                                                            sdkmgr_lookup_yelt_request* request) {
    const mervo_kmo_interface* kmo = sdkmgr::lookup::interfaces().kmo;
    if (!context || !request || !request->submitted || !kmo) return VORN_FAIL(invalid_argument);

    RenderedText rendered{.kmo = kmo};
    VORN_TRY(kmo->render(request->submitted, sdkmgr::lookup::album_cache_render_flags, sdkmgr::lookup::album_template(),
                         &rendered.text));
    Node album;
    char* root = nullptr;
    VORN_TRY(vorn_hdo_from_xml(rendered.text, album.out(), &root));
    vorn_hdo_free(root);
    const char* language = nullptr;
    if (kmo->value_get(request->submitted, "_sdkmgr_val_lookup_lang", 1, &language) != vorn::ok) language = nullptr;

    const char* toc = text_at(album.get(), "TOC/$OFFSETS");
    const char* tui = text_at(album.get(), "TUI/$ID");
    const char* tag = text_at(album.get(), "TUI/$TAG");
    if (!toc && !tui) {
        VORN_LOG(warning, "XML for updating album cache has no TOC and no TUI!");
        return VORN_FAIL(unfathomable);
    }
    Node answer;
    VORN_TRY(album_answer_build(album.get(), toc, tui, tag, answer.out()));
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 7 0x%08x", vorn::ok);

    static constexpr uint32_t toc_lookup = 0x203;
    static constexpr uint32_t tui_lookup = 0x103;
    if (toc) {
        Node asked;
        vorn_result result = vorn_yelt_request_create(toc_lookup, asked.out());
        if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_toc", toc, 0);
        VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 8 0x%08x", result);
        if (result == vorn::ok) {
            result = _sdkmgr_lookup_yelt_cache_write_response(context, toc_lookup, asked.get(), answer.get(), language);
        }
        if (result != vorn::ok) VORN_LOG(error, "Failed update the TOC lookup cache with the edited album");
    }
    if (!tui || !tag) return vorn::ok;
    Node asked;
    vorn_result result = vorn_yelt_request_create(tui_lookup, asked.out());
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 9 0x%08x", result);
    if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_tui", tui, 0);
    if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_tui_tag", tag, 0);
    if (result == vorn::ok) {
        result = _sdkmgr_lookup_yelt_cache_write_response(context, tui_lookup, asked.get(), answer.get(), language);
    }
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 10 0x%08x", result);
    if (result != vorn::ok) {
        VORN_LOG(error, "Failed update the TUI lookup cache with the edited album");
        return VORN_REPORT(result);
    }
    return vorn::ok;
}
