// A macro or micro correlation list of the service, as its correlates XML gives it: items, each with the pairs of the
// ids correlated with it. A pair read under an item is filed both ways. Lists are registered under their name and
// shared by every XML store that holds them.
#pragma once

#include <cstdint>

#include "lists/correlates/correlates.h"
#include "runtime/containers/vector2.h"

struct vorn_stream_record;

namespace vorn::lists::correlates {

struct Item {
    uint32_t id = 0;
    Array<Pair, &Pair::id> pairs;  // by id; an id occurs more than once when a reverse pair met a forward one
};

}  // namespace vorn::lists::correlates

struct vorn_correlation_list : vorn_lists_registered {
    static constexpr uint32_t type_value = vorn::lists::magic::correlates_xml_store;

    vorn_correlation_list() : vorn_lists_registered(type_value) {}

    uint32_t id = 0;
    vorn::Block<char> tag;
    const sdkmgr_lists_source* source = nullptr;
    uint32_t lowest = 0;   // 0 for lists read from XML
    uint32_t highest = 0;  // the largest of the list's id and its item ids
    vorn::Array<vorn::lists::correlates::Item, &vorn::lists::correlates::Item::id> items;  // by id
};

// Holders are given back through the registry; a list that is not registered is destroyed at once.
void vorn_correlation_list_release(vorn_correlation_list* list);
inline void vorn_dispose(vorn_correlation_list* list) { vorn_correlation_list_release(list); }

// Registers a list with one holder, or counts one more.
vorn_result vorn_correlation_list_enter(vorn_correlation_list* list);

// Reads a list from a text that looks like XML, else from the stream; 0x1017000B with neither. A LIST that was opened
// and never closed fails with 0x900C0122.
vorn_result vorn_correlation_list_parse(const char* text, uint64_t size, vorn_stream_record* stream,
                                        vorn::Ref<vorn_correlation_list>& list);

// Loads a list through the source, which must have its whole-data get. No data means nothing newer: success without
// a list. A list without items is dropped unless the revision asked for is 0.
vorn_result vorn_correlation_list_load(const char* name, const char* language, uint32_t revision, void* source_data,
                                       const sdkmgr_lists_source* source, vorn::Ref<vorn_correlation_list>& list);

// The list of that name from the registry, or else loaded through the source by the load manager, which makes
// concurrent loaders of one list share one load. Success without a list when there is none.
vorn_result vorn_correlation_list_get(const char* name, uint32_t revision, bool from_registry, void* source_data,
                                      const sdkmgr_lists_source* source, vorn::Ref<vorn_correlation_list>& list);

// The item of an id, or NULL.
const vorn::lists::correlates::Item* vorn_correlation_list_item(const vorn_correlation_list* list, uint32_t id);
