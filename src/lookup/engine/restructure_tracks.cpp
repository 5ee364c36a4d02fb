// Track look-ups restructured: the tracks that album matches name become the answer's own, each with its album.
#include <string_view>

#include "lookup/engine/restructure_kit.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/memory.h"

// Turns album matches that name a track into TRACK nodes directly below the response, each with
// its album beneath, changing the response in place. tracks_resolve collects the pairs while the
// tree is unchanged, tracks_take detaches or copies them, and track_place merges them through a
// TrackIndex keyed by title and artist. The index is first filled with the tracks that the
// response already has, so a matched track can join one of those. A separate entry point records a
// requested track number on the first match, and add_copy serves the other restructurings too.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;
using namespace sdkmgr::lookup::restructure;

namespace sdkmgr::lookup::restructure {

vorn_result add_copy(vorn_hdo_node* parent, const char* name, vorn_hdo_node* node, uint32_t flags) {
    Node copy;
    VORN_TRY(vorn_hdo_copy(node, copy.out(), 1));
    return vorn_hdo_child_add(parent, name, copy.get(), flags);
}

}  // namespace sdkmgr::lookup::restructure

namespace {

constexpr char track_matched_key[] = "mervo_lookup_data_track_matched";

uint32_t code_of(vorn_hdo_node* response) {
    const char* code = text_at(response, "@CODE");
    return code ? vorn_string_to_uint(code) : 0;
}

void remove_values(vorn_hdo_node* node, const char* name) {
    // Asks for ordinal 0 again and again, as the next value moves up after each removal. The first
    // result other than ok ends the loop, so a real failure is not reported either.
    while (vorn_hdo_value_remove(node, name, 0, nullptr) == vorn::ok) {
    }
}

void remove_children(vorn_hdo_node* node, const char* name) {
    while (vorn_hdo_child_remove(node, name, 0, nullptr) == vorn::ok) {
    }
}

// The owning references may later be swapped for copies, while the two raw pointers keep the
// original addresses as identity. They own nothing: the first match that names a node keeps it
// alive.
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
        // Takes the first credit that has no PARTICIPATION and has a name without a type. With a
        // participating credit at ordinal 0 and a plain one at 1, the second is used.
        for (uint32_t at = 0; at < credits && !credit; ++at) {
            Node candidate;
            if (!child_at(album, "CREDIT", at, candidate) || kit::has(candidate.get(), "PARTICIPATION")) continue;
            if (kit::has(candidate.get(), "NAME[!@TYPE]")) credit = std::move(candidate);
        }
    }
    // With no usable credit the artist stays NULL, and key_of treats it as empty.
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
        // Room for both texts, the separator and the terminator. "Help" and "Abba" need 4 + 4 + 2
        // = 10: separator at 4, artist at 5 to 8, terminator at 9.
        key = vorn::allocate<char>(a.size() + b.size() + 2);
        if (!key) return VORN_FAIL(out_of_memory);
        vorn_memory_copy(key.get(), a.data(), a.size());
        // The separator keeps different pairs apart: "AB" with "C" and "A" with "BC" would
        // otherwise give the same key.
        key.get()[a.size()] = '\x1F';
        vorn_memory_copy(key.get() + a.size() + 1, b.data(), b.size());
        key.get()[a.size() + b.size() + 1] = '\0';
        return vorn::ok;
    }

    vorn_hdo_node* find(const char* key) const { return tracks_.find(key); }

    vorn_result add(const char* key, vorn_hdo_node* track) {
        // The first track under a key stays the target for later ones; a duplicate is not an
        // error. The index does not own its tracks.
        if (tracks_.find(key)) return vorn::ok;
        return tracks_.insert(key, track);
    }

private:
    vorn::Table<vorn_hdo_node> tracks_;
};

vorn_result tracks_resolve(vorn_hdo_node* response, vorn::Vector<vorn::Owned<TrackMatch>>& matches) {
    uint32_t count = node_count(response, "SEARCH_MATCH/MATCH_LOCATOR");
    // Album locators are counted just when there are no search locators; the two counts are never
    // added up.
    if (count == 0) count = node_count(response, "ALBUM_MATCH/ALBUM_LOCATOR");
    MatchSelection selection(response);
    for (uint32_t index = 1; index <= count; ++index) {
        Node album, locator;
        const vorn_result selected = selection.select(index, album.out(), locator.out());
        // A match without an album, a track number or the numbered track is passed over, so the
        // list can be shorter than the count. Other selection failures end the build.
        if (vorn_not_found(selected)) continue;
        VORN_TRY(selected);
        const char* number = text_at(locator.get(), "$TRACK_MATCHED");
        if (!number) continue;
        Node variables, track;
        VORN_TRY(variables_with(variables, "TRACK_NUMBER", number));
        if (!node_at(album.get(), "TRACK[$ORD=%TRACK_NUMBER]", variables.get(), track)) continue;

        vorn::Owned<TrackMatch> match = vorn::create<TrackMatch>();
        if (!match) return VORN_FAIL(out_of_memory);
        // The addresses must be read before the moves below empty the two references.
        match->named_album = album.get();
        match->named_track = track.get();
        // If the selected node is the response itself, the track already lies where it belongs.
        // The album stays empty, and that tells the later steps to leave the track alone.
        if (album.get() != response) match->album = std::move(album);
        match->track = std::move(track);
        VORN_TRY(matches.add(std::move(match)));
    }
    return vorn::ok;
}

// Takes the named tracks and albums out of the response, copying those that an earlier match took.
vorn_result tracks_take(vorn::Vector<vorn::Owned<TrackMatch>>& matches) {
    vorn::Table<TrackMatch> first_track, first_album;
    // Copies are made while the originals still hang in the tree. The table remembers which match
    // keeps the original track.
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
        // Just the match that holds the original detaches it; a copy never hung in the response.
        if (match->album && first_track.find(Identity(match->named_track).text) == match) {
            VORN_TRY(vorn_hdo_detach(match->track.get()));
        }
    }
    for (TrackMatch* match : matches) {
        if (!match->album) continue;
        const Identity album(match->named_album);
        // The first match has already stripped its album of tracks, so this copy comes without
        // them. If matches 1 and 2 name tracks 3 and 5 of one album, each ends up with its own
        // track and its own trackless album.
        if (TrackMatch* first = first_album.find(album.text)) {
            Node copy;
            VORN_TRY(vorn_hdo_copy(first->album.get(), copy.out(), 1));
            match->album = std::move(copy);
            continue;
        }
        VORN_TRY(first_album.insert(album.text, match));
        // The named tracks were detached in the loop before, so this removes just the tracks that
        // no match asked for. Swapping the two loops would remove the named ones from the album as
        // well.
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
    // The artist has to be settled before the key is built, or the track would be filed under an
    // empty artist.
    if (!artist) VORN_TRY(album_artist_give(album, track, &artist));
    vorn::Block<char> key;
    VORN_TRY(index.key_of(title, artist, key));

    // A value that the album already carries wins over the one derived from the answer's code.
    const char* full_result = text_at(album, "$FULL_RESULT");
    if (!full_result) full_result = full_result_for(code);
    vorn_hdo_node* target = index.find(key.get());
    // Two matches of equal title and artist give one TRACK with two ALBUM children: the first adds
    // the track, the second finds it here and adds just its album.
    if (!target) {
        // ORD is the number that found the track on its album, and it is dropped before the track
        // moves below the response.
        remove_values(track, "ORD");
        VORN_TRY(vorn_hdo_child_add(response, "TRACK", track, 0));
        VORN_TRY(put(track, "FULL_RESULT", full_result));
        VORN_TRY(index.add(key.get(), track));
        target = track;
    }
    Node tui;
    // The album keeps the TUI of its own track. When the track was folded into another one, the
    // track itself is not added, and this is where its identifier remains.
    if (child_at(track, "TUI", 0, tui)) VORN_TRY(add_copy(album, "TUI", tui.get()));
    VORN_TRY(put(album, "FULL_RESULT", full_result));
    return vorn_hdo_child_add(target, "ALBUM", album, 0);
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_track_matched_mark(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* response) {
    const char* number = request ? request->side_values.find(track_matched_key) : nullptr;
    if (!number || !response) return vorn::ok;
    Node album;
    // Marking is an extra: if there is no first match or a value cannot be stored, the function
    // still returns ok and the look-up goes on.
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
    // Runs before the matches are placed, so that they fold into these tracks instead of adding
    // duplicates. Existing tracks with equal keys both stay, and the first becomes the target.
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

    // Counted again, since track_place may have added tracks.
    VORN_TRY(vorn_hdo_child_count(response, "TRACK", &tracks));
    if (tracks == 0) VORN_TRY(vorn_hdo_attr_set(response, "CODE", no_match));
    for (uint32_t at = 0; at < tracks; ++at) {
        Node track;
        // Waits until each match is placed, because the album count is final just then. A track
        // with two or more albums loses its own TUI; the albums that track_place added carry the
        // TUI of their respective tracks.
        if (child_at(response, "TRACK", at, track) && node_count(track.get(), "ALBUM") >= 2) {
            vorn_hdo_child_remove(track.get(), "TUI", 0, nullptr);
        }
    }
    return vorn::ok;
}
