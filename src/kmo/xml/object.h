// The provider object of an XML-backed data object, as the parts of the XML-backed objects share it.
#pragma once

#include <string_view>

#include "kmo/xml/matched_tracks.h"
#include "kmo/xml/provider.h"

// The context name is the object's own copy; the tree, which may be none, is held with a reference of its own, so a
// child outlives the object it was taken from.
struct sdkmgr_kmo_xml {
    char* context = nullptr;
    vorn_hdo_node* tree = nullptr;
    sdkmgr::kmo_xml::MatchedTracks matched_tracks;
};

namespace sdkmgr::kmo_xml {

// _sdkmgr_kmo_impl_create over a context that need not be terminated.
vorn_result object_create(std::string_view context, vorn_hdo_node* tree, sdkmgr_kmo_xml** object,
                          const sdkmgr_kmo_provider** table);

}  // namespace sdkmgr::kmo_xml
