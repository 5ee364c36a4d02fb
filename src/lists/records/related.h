// A list's related lists: the companions that the catalog names for it, each with one registry holder. Kind 0 is a
// companion of the catalog's kind 1, kind 1 one of kind 2, which text searches go on into.
#pragma once

#include <cstdint>

#include "lists/registry/registered.h"

struct vorn_list;

namespace vorn::lists::related_kind {
inline constexpr uint32_t first = 0;
inline constexpr uint32_t second = 1;
}  // namespace vorn::lists::related_kind

// Adds `other` under `kind`, with a holder of its own, in place of a list of the same name and kind. A list that is
// there already is left as it is.
vorn_result vorn_lists_related_add(vorn_list* list, vorn_list* other, uint32_t kind);

// The list at a position, or the n-th of a kind, each with one registry holder more that the caller releases with
// vorn_list_release. 0x10170003 when there is none.
vorn_result vorn_lists_related_get(vorn_list* list, uint32_t index, vorn_list** other);
vorn_result vorn_lists_related_get_by_kind(vorn_list* list, uint32_t kind, uint32_t n, vorn_list** other);

// The registry's link callback: a list is linked to another list; any other record is passed over.
vorn_result vorn_lists_related_link(vorn_lists_registered* object, uint32_t catalog_kind, vorn_lists_registered* other);

// Empties the table and releases its holders, for a list that is being destroyed.
void vorn_lists_related_clear(vorn_list* list);

// Empties the table without releasing anything: for the registry's last stop, which destroys every list anyway.
void vorn_lists_related_forget(vorn_list* list);
