// Handlers that make children: matched albums, lyrics, media objects, linked objects, contributors, tracks, content,
// assets and lists.
#include "lookup/engine/engine.h"
#include "lookup/responses/handler_kit.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

// Each handler answers one of two questions. With `count` set it reports how many children there
// are and returns before it touches `child`; otherwise it finds the node for the request's ordinal
// and wraps it with `child_make`. Ordinals start at 1, while the node getters take an index from
// 0, hence `index_of` and the subtractions. Nodes are held in `Ref` variables, so an early return
// through `VORN_TRY` drops the references taken so far.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_map");

using namespace sdkmgr::lookup;
using sdkmgr::lookup::kit::bad_call;
using sdkmgr::lookup::kit::index_of;
using sdkmgr::lookup::kit::nothing;

namespace {

constexpr std::string_view link_response = "_sdkmgr_ctx_responselink";

const char* response_name(const sdkmgr_yelt_response* object) {
    const char* code = nullptr;
    // A missing code is only logged. The empty name that follows equals none of the result names,
    // so callers go on to look at the elements themselves.
    if (vorn_failed(response_code_text(object, 0, &code))) VORN_LOG(warning, "A response without CODE");
    return code ? result_name(code) : "";
}

// `name` must not be NULL, since a string view is built from it; `response_name` falls back to ""
// for that reason.
bool named(const char* name, std::string_view expected) { return std::string_view(name) == expected; }

// The object's own primary node as its single child: what a link response, which names one object, answers.
vorn_result own_node_child(const sdkmgr_yelt_map_request* request, const char* context, sdkmgr_yelt_response** child,
                           uint32_t* count) {
    // This call also answers the count, so the next line only has to leave.
    VORN_TRY(kit::single(request, count));
    if (count) return vorn::ok;
    return child_make(request->object, context, request->object->primary, nullptr, child);
}

// A variables node with one number.
vorn_result number_variable(vorn::Ref<vorn_hdo_node>& variables, const char* name, uint32_t number) {
    // Large enough for any 32-bit number: 4294967295 takes ten digits and the terminator.
    char digits[16];
    vorn_string_from_uint(number, digits, sizeof digits);
    return variables_with(variables, name, digits);
}

// The locator's TUI bound as MATCH_TUI, with more variables added by the caller.
vorn_result tui_variable(vorn_hdo_node* locator, vorn::Ref<vorn_hdo_node>& variables) {
    const char* tui = nullptr;
    VORN_TRY(node_text(locator, "TUI/$ID", nullptr, 0, &tui));
    // A locator without a TUI binds an empty text, so the path that uses MATCH_TUI still finds its
    // variable bound.
    return variables_with(variables, "MATCH_TUI", tui ? tui : "");
}

// The children that a link response answers with itself and any other response finds at the row path.
vorn_result link_or_path(const sdkmgr_yelt_map_request* request, const char* context, bool vxuid,
                         sdkmgr_yelt_response** child, uint32_t* count) {
    // NULL stands in for `text` because this helper has no such parameter; the handlers that call
    // it turn a text request away first.
    if (!kit::child_call(request, nullptr, child, count)) return VORN_REPORT(bad_call);
    const bool link = kit::context_is(request->object, link_response);
    if (link) {
        VORN_TRY(own_node_child(request, context, child, count));
    } else {
        if (count) return kit::row_count(request, count);
        vorn::Ref<vorn_hdo_node> node;
        VORN_TRY(kit::row_node(request, node.out()));
        VORN_TRY(child_make(request->object, context, node.get(), nullptr, child));
    }
    // Only a child made from a link response gets the VXUID, and only when the handler asked for
    // it.
    if (count || !vxuid || !link) return vorn::ok;
    const vorn_result copied = vxuid_copy(request->object, *child);
    // Any result other than ok counts, not just a failure. The finished child is released and the
    // pointer cleared, so the caller never holds an object together with a result that is not ok.
    if (copied != vorn::ok) {
        _sdkmgr_lookup_yelt_response_release(*child);
        *child = nullptr;
    }
    return copied;
}

}  // namespace

SDKMGR_YELT_HANDLER(album_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    if (kit::context_is(object, link_response)) return own_node_child(request, "mervo_ctx_album", child, count);
    // Beyond link responses, only these two contexts hold matched albums; asking any other object
    // is a usage error, for a count as well as for a child.
    if (!kit::context_is(object, "mervo_ctx_response_album") && !kit::context_is(object, "mervo_ctx_response_match")) {
        return VORN_FAIL(incorrect_usage);
    }
    if (count) {
        const char* name = response_name(object);
        // The result name settles the counts 0 and 1 without a look at the match elements.
        if (named(name, "mervo_result_no_matches")) {
            *count = 0;
            return vorn::ok;
        }
        if (named(name, "mervo_result_single_match")) {
            *count = 1;
            return vorn::ok;
        }
        if (kit::has(object->primary, "SEARCH_MATCH")) {
            const uint32_t located = node_count(object->primary, "SEARCH_MATCH/MATCH_LOCATOR");
            // A SEARCH_MATCH without locators falls through to the ALBUM elements: with three
            // albums the count is 3. An ALBUM_MATCH without locators does not fall through and
            // counts 0.
            if (located != 0) {
                *count = located;
                return vorn::ok;
            }
        } else if (kit::has(object->primary, "ALBUM_MATCH")) {
            *count = node_count(object->primary, "ALBUM_MATCH/ALBUM_LOCATOR");
            return vorn::ok;
        }
        *count = node_count(object->primary, "ALBUM");
        return vorn::ok;
    }
    vorn::Ref<vorn_hdo_node> album;
    vorn::Ref<vorn_hdo_node> locator;
    // Album and locator are picked together for the ordinal, so the child receives the match
    // information that belongs to its own album.
    VORN_TRY(_sdkmgr_lookup_yelt_match_select(object->primary, request->ordinal, album.out(), locator.out()));
    return child_make(object, "mervo_ctx_album", album.get(), locator.get(), child);
}

SDKMGR_YELT_HANDLER(lyric_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    if (count) {
        const char* name = response_name(object);
        *count = named(name, "mervo_result_single_match") ? 1 : 0;
        // Zero matches and a single match are settled by name. Any other result, including a
        // response without a code, needs the search matches below.
        if (named(name, "mervo_result_no_matches") || *count == 1) return vorn::ok;
        // Lyrics are only ever found through the search matches: without them there is no count.
        vorn::Ref<vorn_hdo_node> search;
        VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "SEARCH_MATCH", nullptr, 0, search.out()));
        return vorn_hdo_child_count(search.get(), "MATCH_LOCATOR", count);
    }
    vorn::Ref<vorn_hdo_node> search;
    VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "SEARCH_MATCH", nullptr, 0, search.out()));
    vorn::Ref<vorn_hdo_node> variables;
    // The ordinal is compared with the RANK attribute, not with the position, so locators may
    // stand in any order.
    VORN_TRY(number_variable(variables, "RESULT_IDX", request->ordinal));
    vorn::Ref<vorn_hdo_node> locator;
    VORN_TRY(
        vorn_hdo_vxpath_get_node(search.get(), "MATCH_LOCATOR[@RANK=%RESULT_IDX]", variables.get(), 0, locator.out()));
    // Adds MATCH_TUI to the same variables node. For ordinal 2, the locator of rank 2 supplies its
    // TUI, and the LYRIC with that same TUI becomes the child, wherever it stands.
    VORN_TRY(tui_variable(locator.get(), variables));
    vorn::Ref<vorn_hdo_node> lyric;
    VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "LYRIC[TUI/$ID=%MATCH_TUI]", variables.get(), 0, lyric.out()));
    return child_make(object, "mervo_ctx_lyric", lyric.get(), locator.get(), child);
}

SDKMGR_YELT_HANDLER(lyric_sample) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const bool lyric = kit::context_is(request->object, "mervo_ctx_lyric");
    if (count) {
        *count = lyric ? 1 : 0;
        return vorn::ok;
    }
    // A lyric has one sample at most, so any other ordinal is not found, in agreement with the
    // count above.
    if (!lyric || request->ordinal != 1) return VORN_FAIL(not_found);
    // The sample is made over the lyric's secondary node, not over the lyric element itself.
    return child_make(request->object, "mervo_ctx_lyricsample", request->object->secondary, nullptr, child);
}

SDKMGR_YELT_HANDLER(media_object_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    if (count) return kit::row_count(request, count);
    // Checked after the count, which comes from the row path whatever the result name says.
    if (named(response_name(object), "mervo_result_no_matches")) return nothing;

    const std::string_view key(request->key);
    const bool audio_work = key == "mervo_ctx_audio_work!";
    // Only these two keys are served. The trailing "!" belongs to the key and is absent from the
    // child's context name.
    if (!audio_work && key != "mervo_ctx_videoclip!") return VORN_FAIL(not_found);
    const char* word = audio_work ? "AUDIO_WORK" : "VIDEO_CLIP";
    const char* context = audio_work ? "mervo_ctx_audio_work" : "mervo_ctx_videoclip";

    vorn::Ref<vorn_hdo_node> variables;
    vorn::Ref<vorn_hdo_node> locator;
    vorn::Ref<vorn_hdo_node> node;
    // Audio works, and clips in a response without MATCH, are taken by position among the media
    // objects of their type. Clips with a MATCH go by rank instead, through a locator.
    if (audio_work || !kit::has(object->primary, "MATCH")) {
        VORN_TRY(variables_with(variables, "MEDIA_TYPE", word));
        VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "MEDIA_OBJECT[@TYPE=%MEDIA_TYPE]", variables.get(),
                                          index_of(request), node.out()));
    } else {
        VORN_TRY(number_variable(variables, "RESULT_IDX", request->ordinal));
        VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "MATCH/MATCH_LOCATOR[@RANK=%RESULT_IDX]", variables.get(), 0,
                                          locator.out()));
        const char* located = nullptr;
        // A locator can name its object directly by a path, which is followed from the response's
        // primary node. Without one, the object is found by type and TUI together.
        if (node_text(locator.get(), "$XPATH", nullptr, 0, &located) == vorn::ok && located) {
            VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, located, nullptr, 0, node.out()));
        } else {
            VORN_TRY(tui_variable(locator.get(), variables));
            VORN_TRY(variables_with(variables, "MEDIA_TYPE", word));
            VORN_TRY(vorn_hdo_vxpath_get_node(object->primary, "MEDIA_OBJECT[@TYPE=%MEDIA_TYPE][TUI/$ID=%MATCH_TUI]",
                                              variables.get(), 0, node.out()));
        }
    }
    if (audio_work) {
        // A media object without its work still answers: as an object over nothing.
        vorn::Ref<vorn_hdo_node> work;
        const vorn_result found = vorn_hdo_child_get(node.get(), "AUDIO_WORK", 0, work.out());
        // Only a failure ends the call. A result that merely reports a missing element passes, and
        // `node` then becomes empty.
        if (vorn_failed(found)) return found;
        node = std::move(work);
    }
    // Comes last, when all the paths through the response have been followed. The test of `node`
    // is needed because an audio work may have left it empty.
    if (node && request->flags != 0) VORN_TRY(vorn_hdo_detach(node.get()));
    return child_make(object, context, node.get(), locator.get(), child);
}

SDKMGR_YELT_HANDLER(contributor_child) {
    if (text) return VORN_REPORT(bad_call);
    // Contributors ask for the VXUID copy; the season, series and product handlers pass false and
    // go without it.
    return link_or_path(request, "mervo_ctx_contributor", true, child, count);
}

SDKMGR_YELT_HANDLER(season_child) {
    if (text) return VORN_REPORT(bad_call);
    return link_or_path(request, "mervo_ctx_video_season", false, child, count);
}

SDKMGR_YELT_HANDLER(series_child) {
    if (text) return VORN_REPORT(bad_call);
    return link_or_path(request, "mervo_ctx_video_series", false, child, count);
}

SDKMGR_YELT_HANDLER(product_child) {
    if (text) return VORN_REPORT(bad_call);
    return link_or_path(request, "mervo_ctx_video_product", false, child, count);
}

// A credit or an artist always has a contributor: without CONTRIBUTOR elements it is its own.
SDKMGR_YELT_HANDLER(credit_contributor) {
    if (!kit::child_call(request, text, child, count) || !request->path) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    // Counted for both questions, because the child part also needs to know whether the object
    // stands in for its own contributor.
    const uint32_t listed = node_count(object->primary, request->path);
    if (count) {
        *count = listed == 0 ? 1 : listed;
        return vorn::ok;
    }
    // Keeps to the count given above: with no contributors listed, ordinal 1 is answered and 2 is
    // not; with three listed, 4 is not.
    if (request->ordinal > (listed == 0 ? 1u : listed)) return nothing;
    vorn::Ref<vorn_hdo_node> node;
    if (listed == 0) {
        // `node` gives up a reference when it goes out of scope, so one must be taken first;
        // otherwise the object's own reference would be lost.
        VORN_TRY(vorn_hdo_addref(object->primary));
        node.reset(object->primary);
    } else {
        VORN_TRY(kit::row_node(request, node.out()));
    }
    char context[64];
    if (!kit::context_of_key(request->key, context)) return VORN_REPORT(bad_call);
    // Held in a `Ref` until the VXUID is copied: if that fails, the new object is released and
    // `child` stays unwritten.
    vorn::Ref<sdkmgr_yelt_response> made;
    VORN_TRY(child_make(object, context, node.get(), nullptr, made.out()));
    VORN_TRY(vxuid_copy(object, made.get()));
    *child = made.take();
    return vorn::ok;
}

SDKMGR_YELT_HANDLER(track_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* album = request->object;
    if (count) return kit::row_count(request, count);

    vorn::Ref<vorn_hdo_node> track;
    if (std::string_view(request->key) == "mervo_ctx_track!matching") {
        // The matched-track mark is on the match information, or on the album itself.
        const char* matched = nullptr;
        // The ordinal picks among the marks here, not among the tracks: the second matching track
        // is the one named by the second mark.
        vorn_result found = node_text(album->secondary, "$TRACK_MATCHED", nullptr, index_of(request), &matched);
        if (found != vorn::ok)
            found = node_text(album->primary, "$TRACK_MATCHED", nullptr, index_of(request), &matched);
        if (found != vorn::ok || !matched) return nothing;
        // The mark is the service's text: bound as a variable, it cannot change what the path asks.
        vorn::Ref<vorn_hdo_node> variables;
        VORN_TRY(variables_with(variables, "MATCHED", matched));
        VORN_TRY(vorn_hdo_vxpath_get_node(album->primary, "TRACK[$ORD=%MATCHED]", variables.get(), 0, track.out()));
        return child_make(album, "mervo_ctx_track", track.get(), album->secondary, child);
    }

    // A copy, because the binding takes the ordinal by pointer and may change it, while the
    // request must stay as given.
    uint32_t ordinal = request->ordinal;
    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(_sdkmgr_lookup_yelt_map_bind(request->path, &ordinal, album, variables.out()));
    // An ordinal of 0 after the binding means the first node; without the test, 0 - 1 would wrap
    // to 4294967295.
    VORN_TRY(vorn_hdo_vxpath_get_node(album->primary, request->path, variables.get(), ordinal > 0 ? ordinal - 1 : 0,
                                      track.out()));
    // A matched track keeps the match information.
    const char* matched = nullptr;
    const char* number = nullptr;
    // Only the first mark is compared. If a mark or a track number cannot be read, the track
    // merely counts as unmatched and the call goes on.
    const bool is_matched = node_text(album->secondary, "$TRACK_MATCHED", nullptr, 0, &matched) == vorn::ok &&
                            node_text(track.get(), "$ORD", nullptr, 0, &number) == vorn::ok &&
                            vorn_string_equal(matched, number, false);
    return child_make(album, "mervo_ctx_track", track.get(), is_matched ? album->secondary : nullptr, child);
}

SDKMGR_YELT_HANDLER(content_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    if (count) return kit::row_count(request, count);
    vorn::Ref<vorn_hdo_node> node;
    VORN_TRY(kit::row_node(request, node.out()));
    // The content learns whose it is: a copy of its owner's TUI, marked with the owner's context.
    vorn::Ref<vorn_hdo_node> tui;
    // An owner without a TUI is no error: the content is then made without the copy. When there is
    // one, it must be in the node before the child is made over it.
    if (object->primary && vorn_hdo_child_get(object->primary, "TUI", 0, tui.out()) == vorn::ok) {
        VORN_TRY(owner_tui_put(node.get(), tui.get(), object->context));
    }
    const bool xid = std::string_view(request->key) == "mervo_ctx_xid!";
    return child_make(object, xid ? "mervo_ctx_xid" : "mervo_ctx_content", node.get(), nullptr, child);
}

SDKMGR_YELT_HANDLER(asset_child) {
    if (!kit::child_call(request, text, child, count) || !request->path) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* content = request->object;
    vorn::Ref<vorn_hdo_node> url;
    // Assets hang below this one URL element, so its absence means a count of 0 and no child.
    const bool has_url = content->primary && vorn_hdo_vxpath_get_node(content->primary, "URL[@TYPE=\"CDS_FETCH\"]",
                                                                      nullptr, 0, url.out()) == vorn::ok;
    if (count) {
        *count = has_url ? node_count(url.get(), request->path) : 0;
        return vorn::ok;
    }
    if (!has_url) return nothing;
    vorn::Ref<vorn_hdo_node> asset;
    VORN_TRY(vorn_hdo_vxpath_get_node(url.get(), request->path, nullptr, index_of(request), asset.out()));
    const char* idstr = nullptr;
    // The content's IDSTR is put on the asset so that the asset can be identified without its
    // content; a content without one skips this step.
    if (node_text(content->primary, "$IDSTR", nullptr, 0, &idstr) == vorn::ok && idstr) {
        const char* stored = nullptr;
        VORN_TRY(value_put(asset.get(), "IDSTR", idstr, false, Existing::answer, &stored));
    }
    // The URL is the child's main node and the asset goes in the second place, where other
    // handlers pass match information.
    return child_make(content, "mervo_ctx_asset", url.get(), asset.get(), child);
}

SDKMGR_YELT_HANDLER(list_child) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    // Comes before the count, so an object without a primary node gives the same answer to both
    // questions and `count` is not written.
    if (!object->primary) return nothing;
    if (count) return vorn_hdo_child_count(object->primary, "LIST", count);
    vorn::Ref<vorn_hdo_node> list;
    // Takes the direct LIST children by position, the same elements that the count covers.
    VORN_TRY(vorn_hdo_child_get(object->primary, "LIST", index_of(request), list.out()));
    return child_make(object, "mervo_ctx_list", list.get(), nullptr, child);
}
