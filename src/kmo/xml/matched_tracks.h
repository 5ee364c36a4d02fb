// The matched tracks of an album: for each matched track number, the first TRACK whose number is that one. The path
// of the row finds the same, but scans the tracks for every ordinal; the index finds each in one look-up.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/result.h"

struct vorn_hdo_node;

namespace sdkmgr::kmo_xml {

struct TrackIndex;

// What an object keeps of its tracks: made on the first look-up, once, and freed with the object.
class MatchedTracks {
public:
    MatchedTracks() = default;
    ~MatchedTracks();
    MatchedTracks(const MatchedTracks&) = delete;
    MatchedTracks& operator=(const MatchedTracks&) = delete;

    // The TRACK of the matched track at `ordinal` (from 1), with a reference for the caller. False when the index
    // cannot tell it exactly as the path would (a number of "*", an empty one, a matched track that no TRACK has):
    // the path answers then.
    bool find(vorn_hdo_node* album, uint32_t ordinal, vorn_hdo_node** track) const;

private:
    mutable std::atomic<TrackIndex*> index_{nullptr};
};

}  // namespace sdkmgr::kmo_xml
