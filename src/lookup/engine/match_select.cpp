// Match selection: from a response and a match number to the album (and track) that the match names.
#include <string_view>

#include "lookup/engine/engine.h"
#include "lookup/responses/handler_kit.h"
#include "runtime/text/numbers.h"
#include "service/query/response_codes.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;

namespace {

using Node = vorn::Ref<vorn_hdo_node>;

struct Selected {
    vorn::Ref<vorn_hdo_node> album;
    const char* track_number = nullptr;  // borrowed from the response tree
};

// Each text of `path` on the node, in order.
vorn_result each_text(vorn_hdo_node* node, const char* path, auto use) {
    const uint32_t count = node_count(node, path);
    for (uint32_t at = 0; at < count; ++at) {
        const char* text = nullptr;
        if (node_text(node, path, nullptr, at, &text) == vorn::ok && !vorn_string_is_empty(text)) VORN_TRY(use(text));
    }
    return vorn::ok;
}

vorn_result first_wins(vorn::Table<vorn_hdo_node>& table, const char* key, vorn_hdo_node* node) {
    return table.find(key) ? vorn::ok : table.insert(key, node);
}

vorn_result children_each(vorn_hdo_node* node, const char* name, auto use) {
    uint32_t count = 0;
    if (vorn_hdo_child_count(node, name, &count) != vorn::ok) return vorn::ok;
    for (uint32_t at = 0; at < count; ++at) {
        Node child;
        if (vorn_hdo_child_get(node, name, at, child.out()) == vorn::ok) VORN_TRY(use(child.get()));
    }
    return vorn::ok;
}

}  // namespace

namespace sdkmgr::lookup {

vorn_result MatchSelection::index() {
    if (indexed_) return vorn::ok;
    const bool search = kit::has(response_, "SEARCH_MATCH");
    const auto locator_add = [&](vorn_hdo_node* locator) {
        const char* rank = nullptr;
        if (vorn_hdo_attr_get(locator, "RANK", &rank) != vorn::ok || vorn_string_is_empty(rank)) return vorn::ok;
        return first_wins(locators_, rank, locator);
    };
    const auto list_add = [&](vorn_hdo_node* list) {
        return children_each(list, search ? "MATCH_LOCATOR" : "ALBUM_LOCATOR", locator_add);
    };
    VORN_TRY(children_each(response_, search ? "SEARCH_MATCH" : "ALBUM_MATCH", list_add));

    const auto track_add = [&](vorn_hdo_node* track) {
        const vorn_result tuis =
            each_text(track, "TUI/$ID", [&](const char* id) { return first_wins(track_tuis_, id, track); });
        if (tuis != vorn::ok) return tuis;
        return each_text(track, "$VXUID", [&](const char* id) { return first_wins(track_ids_, id, track); });
    };
    const auto album_add = [&](vorn_hdo_node* album) {
        vorn_result added = each_text(album, "TUI/$ID", [&](const char* id) { return album_tuis_.insert(id, album); });
        if (added == vorn::ok) {
            added = each_text(album, "$VXUID", [&](const char* id) { return album_ids_.insert(id, album); });
        }
        return added == vorn::ok ? children_each(album, "TRACK", track_add) : added;
    };
    VORN_TRY(children_each(response_, "ALBUM", album_add));
    indexed_ = true;
    return vorn::ok;
}

vorn_result MatchSelection::select(uint32_t index, vorn_hdo_node** album, vorn_hdo_node** locator) {
    if (!response_ || index == 0 || !album) return VORN_FAIL(invalid_argument);
    // A range that the engine applied itself moves the index by the range's start.
    const char* faked = nullptr;
    const char* start = nullptr;
    if (node_text(response_, "RANGE/@faked", nullptr, 0, &faked) == vorn::ok && !vorn_string_is_empty(faked) &&
        node_text(response_, "RANGE/$START", nullptr, 0, &start) == vorn::ok) {
        index = index - 1 + vorn_string_to_uint(start);
        if (index == 0) return kit::nothing;
    }

    vorn::Ref<vorn_hdo_node> located;
    const bool listed = kit::has(response_, "SEARCH_MATCH") || kit::has(response_, "ALBUM_MATCH");
    if (listed) {
        VORN_TRY(this->index());
        char digits[16];
        vorn_string_from_uint(index, digits, sizeof digits);
        vorn_hdo_node* found = locators_.find(digits);
        if (!found) return kit::nothing;
        VORN_TRY(vorn_hdo_addref(found));
        located.reset(found);
    } else {
        // The response is its own list: the album is both the match and its locator.
        VORN_TRY(vorn_hdo_child_get(response_, "ALBUM", index - 1, located.out()));
    }

    Selected selected;
    const char* xpath = nullptr;
    vorn::Ref<vorn_hdo_node> target;
    if (node_text(located.get(), "$XPATH", nullptr, 0, &xpath) == vorn::ok && xpath &&
        vorn_hdo_vxpath_get_node(response_, xpath, nullptr, 0, target.out()) == vorn::ok) {
        if (std::string_view(xpath).find("TRACK") != std::string_view::npos) {
            VORN_TRY(node_text(target.get(), "$ORD", nullptr, 0, &selected.track_number));
            VORN_TRY(vorn_hdo_get_parent(target.get(), selected.album.out()));
        } else {
            selected.album = std::move(target);
        }
    } else if (!listed) {
        VORN_TRY(vorn_hdo_addref(located.get()));
        selected.album.reset(located.get());
    } else {
        VORN_TRY(by_identifier(located.get(), selected.album, &selected.track_number));
    }

    const char* stored = nullptr;
    if (selected.track_number) {
        VORN_TRY(value_put(located.get(), "MATCHED", "1", false, Existing::replace, &stored));
        VORN_TRY(value_put(located.get(), "TRACK_MATCHED", selected.track_number, false, Existing::replace, &stored));
    }
    if (!kit::has(selected.album.get(), "$FULL_RESULT")) {
        const char* code = nullptr;
        const bool single = node_text(response_, "@CODE", nullptr, 0, &code) == vorn::ok &&
                            vorn_string_to_uint(code) == vorn::yelt::code::single_match;
        VORN_TRY(value_put(selected.album.get(), "FULL_RESULT", single ? "1" : "0", false, Existing::answer, &stored));
    }
    *album = selected.album.take();
    if (locator) *locator = located.take();
    return vorn::ok;
}

// The album and track number by identifier: first the album holding a track of that identifier, then the album of
// that identifier itself, taking the first that holds the locator's track number when the locator names one.
vorn_result MatchSelection::by_identifier(vorn_hdo_node* locator, vorn::Ref<vorn_hdo_node>& album,
                                          const char** track_number) {
    const char* id = nullptr;
    bool by_tui = true;
    if (node_text(locator, "TUI/$ID", nullptr, 0, &id) != vorn::ok || !id) {
        by_tui = false;
        if (node_text(locator, "$VXUID", nullptr, 0, &id) != vorn::ok || !id) return kit::nothing;
    }
    if (vorn_string_is_empty(id)) return kit::nothing;
    const vorn::Table<vorn_hdo_node>& tracks = by_tui ? track_tuis_ : track_ids_;
    if (vorn_hdo_node* track = tracks.find(id)) {
        VORN_TRY(vorn_hdo_get_parent(track, album.out()));
        node_text(track, "$ORD", nullptr, 0, track_number);
        return vorn::ok;
    }
    const vorn::Table<vorn_hdo_node>& albums = by_tui ? album_tuis_ : album_ids_;
    const char* number = nullptr;
    if (node_text(locator, "$ORD", nullptr, 0, &number) != vorn::ok || !number) {
        vorn_hdo_node* first = albums.find(id);
        if (!first) return kit::nothing;
        VORN_TRY(vorn_hdo_addref(first));
        album.reset(first);
        return vorn::ok;
    }
    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(variables_with(variables, "ORD", number));
    for (vorn_hdo_node* candidate : albums.values(id)) {
        if (node_count(candidate, "TRACK[$ORD=%ORD]", variables.get()) > 0) {
            VORN_TRY(vorn_hdo_addref(candidate));
            album.reset(candidate);
            *track_number = number;
            return vorn::ok;
        }
    }
    return kit::nothing;
}

}  // namespace sdkmgr::lookup

vorn_result _sdkmgr_lookup_yelt_match_select(vorn_hdo_node* response, uint32_t index, vorn_hdo_node** album,
                                             vorn_hdo_node** locator) {
    if (!response || index == 0 || !album) return VORN_FAIL(invalid_argument);
    MatchSelection selection(response);
    return selection.select(index, album, locator);
}
