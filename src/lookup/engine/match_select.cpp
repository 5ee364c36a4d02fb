// Match selection: from a response and a match number to the album (and track) that the match names.
#include <string_view>

#include "lookup/engine/engine.h"
#include "lookup/responses/handler_kit.h"
#include "runtime/text/numbers.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;

namespace {

struct Selected {
    vorn::Ref<vorn_hdo_node> album;
    const char* track_number = nullptr;  // borrowed from the response tree
};

// The album and track number by identifier: first the album holding a track of that identifier, then the album of
// that identifier itself, taking the first that holds the locator's track number when it names one.
vorn_result by_identifier(vorn_hdo_node* response, vorn_hdo_node* locator, Selected& selected) {
    struct Paths {
        const char* locator_value;
        const char* variable;
        const char* album_by_track;
        const char* track;
        const char* album;
    };
    static constexpr Paths by_tui{"TUI/$ID", "MATCH_TUI", "ALBUM[TRACK/TUI/$ID=%MATCH_TUI]",
                                  "TRACK[TUI/$ID=%MATCH_TUI]", "ALBUM[TUI/$ID=%MATCH_TUI]"};
    static constexpr Paths by_vxuid{"$VXUID", "MATCH_VXUID", "ALBUM[TRACK/$VXUID=%MATCH_VXUID]",
                                    "TRACK[$VXUID=%MATCH_VXUID]", "ALBUM[$VXUID=%MATCH_VXUID]"};
    const char* id = nullptr;
    const Paths* paths = &by_tui;
    if (node_text(locator, by_tui.locator_value, nullptr, 0, &id) != vorn::ok || !id) {
        paths = &by_vxuid;
        if (node_text(locator, by_vxuid.locator_value, nullptr, 0, &id) != vorn::ok || !id) return kit::nothing;
    }
    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(variables_with(variables, paths->variable, id));

    if (vorn_hdo_vxpath_get_node(response, paths->album_by_track, variables.get(), 0, selected.album.out()) ==
        vorn::ok) {
        vorn::Ref<vorn_hdo_node> track;
        if (vorn_hdo_vxpath_get_node(selected.album.get(), paths->track, variables.get(), 0, track.out()) == vorn::ok) {
            node_text(track.get(), "$ORD", nullptr, 0, &selected.track_number);
        }
        return vorn::ok;
    }
    const char* number = nullptr;
    if (node_text(locator, "$ORD", nullptr, 0, &number) != vorn::ok || !number) {
        return vorn_hdo_vxpath_get_node(response, paths->album, variables.get(), 0, selected.album.out());
    }
    VORN_TRY(variables_with(variables, "ORD", number));
    const uint32_t albums = node_count(response, paths->album, variables.get());
    for (uint32_t at = 0; at < albums; ++at) {
        vorn::Ref<vorn_hdo_node> album;
        VORN_TRY(vorn_hdo_vxpath_get_node(response, paths->album, variables.get(), at, album.out()));
        if (node_count(album.get(), "TRACK[$ORD=%ORD]", variables.get()) > 0) {
            selected.album = std::move(album);
            selected.track_number = number;
            return vorn::ok;
        }
    }
    return kit::nothing;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_match_select(vorn_hdo_node* response, uint32_t index, vorn_hdo_node** album,
                                             vorn_hdo_node** locator) {
    if (!response || index == 0 || !album) return VORN_FAIL(invalid_argument);
    // A range that the engine applied itself moves the index by the range's start.
    const char* faked = nullptr;
    const char* start = nullptr;
    if (node_text(response, "RANGE/@faked", nullptr, 0, &faked) == vorn::ok && !vorn_string_is_empty(faked) &&
        node_text(response, "RANGE/$START", nullptr, 0, &start) == vorn::ok) {
        index = index - 1 + vorn_string_to_uint(start);
        if (index == 0) return kit::nothing;
    }

    char digits[16];
    vorn_string_from_uint(index, digits, sizeof digits);
    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(variables_with(variables, "RESULT_IDX", digits));
    vorn::Ref<vorn_hdo_node> located;
    if (kit::has(response, "SEARCH_MATCH")) {
        VORN_TRY(vorn_hdo_vxpath_get_node(response, "SEARCH_MATCH/MATCH_LOCATOR[@RANK=%RESULT_IDX]", variables.get(), 0,
                                          located.out()));
    } else if (!kit::has(response, "ALBUM_MATCH")) {
        // The response is its own list: the album is both the match and its locator.
        VORN_TRY(vorn_hdo_child_get(response, "ALBUM", index - 1, located.out()));
    } else {
        VORN_TRY(vorn_hdo_vxpath_get_node(response, "ALBUM_MATCH/ALBUM_LOCATOR[@RANK=%RESULT_IDX]", variables.get(), 0,
                                          located.out()));
    }

    Selected selected;
    const char* xpath = nullptr;
    vorn::Ref<vorn_hdo_node> target;
    if (node_text(located.get(), "$XPATH", nullptr, 0, &xpath) == vorn::ok && xpath &&
        vorn_hdo_vxpath_get_node(response, xpath, nullptr, 0, target.out()) == vorn::ok) {
        if (std::string_view(xpath).find("TRACK") != std::string_view::npos) {
            VORN_TRY(node_text(target.get(), "$ORD", nullptr, 0, &selected.track_number));
            VORN_TRY(vorn_hdo_get_parent(target.get(), selected.album.out()));
        } else {
            selected.album = std::move(target);
        }
    } else if (located.get() != nullptr && !kit::has(response, "SEARCH_MATCH") && !kit::has(response, "ALBUM_MATCH")) {
        VORN_TRY(vorn_hdo_addref(located.get()));
        selected.album.reset(located.get());
    } else {
        VORN_TRY(by_identifier(response, located.get(), selected));
    }

    const char* stored = nullptr;
    if (selected.track_number) {
        VORN_TRY(value_put(located.get(), "MATCHED", "1", false, Existing::replace, &stored));
        VORN_TRY(value_put(located.get(), "TRACK_MATCHED", selected.track_number, false, Existing::replace, &stored));
    }
    if (!kit::has(selected.album.get(), "$FULL_RESULT")) {
        const char* code = nullptr;
        const bool single =
            node_text(response, "@CODE", nullptr, 0, &code) == vorn::ok && vorn_string_to_uint(code) == 10001;
        VORN_TRY(value_put(selected.album.get(), "FULL_RESULT", single ? "1" : "0", false, Existing::answer, &stored));
    }
    *album = selected.album.take();
    if (locator) *locator = located.take();
    return vorn::ok;
}
