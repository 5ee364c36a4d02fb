// The stores that hold correlates, in the order in which an open tries them.
#pragma once

#include <span>

#include "lists/correlates/correlates.h"

namespace vorn::lists::correlates {

extern const vorn_lists_correlates_intf storage_store;
extern const vorn_lists_correlates_intf xml_store;

inline constexpr const vorn_lists_correlates_intf* stores_in_order[] = {&storage_store, &xml_store};

}  // namespace vorn::lists::correlates

inline const vorn_lists_correlates_intf* vorn_lists_correlates_storage_store() {
    return &vorn::lists::correlates::storage_store;
}

inline const vorn_lists_correlates_intf* vorn_lists_correlates_xml_store() {
    return &vorn::lists::correlates::xml_store;
}
