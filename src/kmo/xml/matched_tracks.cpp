#include "kmo/xml/matched_tracks.h"

#include <algorithm>
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"

namespace sdkmgr::kmo_xml {

namespace {

struct Number {
    std::string_view text;  // borrowed from the tree, which the object holds
    uint32_t track;         // the TRACK's ordinal among the album's TRACK children, from 0
};

// ASCII letters without case, as the path compares.
int compare(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t at = 0; at < common; ++at) {
        const char x = vorn::to_lower_ascii(a[at]), y = vorn::to_lower_ascii(b[at]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A text that the path's comparison reads as it stands: not empty, and neither of its wildcards.
bool plain(const char* text) {
    const std::string_view view = text ? text : "";
    return !view.empty() && view != "*" && view != "!";
}

}  // namespace

struct TrackIndex {
    bool usable = false;
    uint32_t count = 0;
    Number* numbers() { return reinterpret_cast<Number*>(vorn::tail(this)); }
};

namespace {

// The numbers of every TRACK child, sorted by text and then by track. An album whose tracks the path would read in
// another way (TRACK values beside the children, a number that is no plain text) gets an index that is not usable.
vorn::Owned<TrackIndex> build(vorn_hdo_node* album) {
    uint32_t tracks = 0, track_values = 0;
    vorn_hdo_child_count(album, "TRACK", &tracks);
    vorn_hdo_value_count(album, "TRACK", &track_values);

    uint32_t total = 0;
    bool usable = track_values == 0;
    for (uint32_t track = 0; usable && track < tracks; ++track) {
        vorn::Ref<vorn_hdo_node> node;
        uint32_t numbers = 0;
        usable = vorn_hdo_child_get(album, "TRACK", track, node.out()) == vorn::ok &&
                 vorn_hdo_value_count(node.get(), "TRACK_NUM", &numbers) == vorn::ok;
        total += numbers;
    }
    auto index = vorn::create_with_tail<TrackIndex>(usable ? uint64_t{total} * sizeof(Number) : 0);
    if (!index || !usable) return index;

    Number* numbers = index->numbers();
    for (uint32_t track = 0; track < tracks; ++track) {
        vorn::Ref<vorn_hdo_node> node;
        vorn_hdo_child_get(album, "TRACK", track, node.out());
        for (uint32_t ordinal = 0;; ++ordinal) {
            const char* text = nullptr;
            vorn::Ref<vorn_hdo_value_handle> value;
            if (vorn_hdo_value_get(node.get(), "TRACK_NUM", ordinal, value.out()) != vorn::ok) break;
            if (vorn_hdo_value_get_string(value.get(), &text) != vorn::ok || !plain(text) || index->count == total) {
                return index;
            }
            numbers[index->count++] = {text, track};
        }
    }
    std::sort(numbers, numbers + index->count, [](const Number& a, const Number& b) {
        const int order = compare(a.text, b.text);
        return order != 0 ? order < 0 : a.track < b.track;
    });
    index->usable = true;
    return index;
}

}  // namespace

MatchedTracks::~MatchedTracks() { vorn::destroy(index_.load(std::memory_order_acquire)); }

bool MatchedTracks::find(vorn_hdo_node* album, uint32_t ordinal, vorn_hdo_node** track) const {
    const char* matched = nullptr;
    if (!album || vorn_hdo_vxpath_get_string(album, "$TRACK_MATCHED", nullptr, ordinal - 1, &matched) != vorn::ok ||
        !plain(matched)) {
        return false;
    }

    TrackIndex* index = index_.load(std::memory_order_acquire);
    if (!index) {
        // Readers that race each build one; the first to arrive keeps it.
        vorn::Owned<TrackIndex> built = build(album);
        if (!built) return false;
        index = built.get();
        TrackIndex* expected = nullptr;
        if (index_.compare_exchange_strong(expected, index, std::memory_order_acq_rel)) {
            static_cast<void>(built.take());
        } else {
            index = expected;
        }
    }
    if (!index->usable) return false;

    const Number* numbers = index->numbers();
    const Number* end = numbers + index->count;
    const Number* found =
        std::lower_bound(numbers, end, std::string_view(matched),
                         [](const Number& number, std::string_view text) { return compare(number.text, text) < 0; });
    if (found == end || compare(found->text, matched) != 0) return false;
    return vorn_hdo_child_get(album, "TRACK", found->track, track) == vorn::ok;
}

}  // namespace sdkmgr::kmo_xml
