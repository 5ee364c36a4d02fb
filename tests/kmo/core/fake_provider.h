// A data-object provider as a sibling library would write one: values and children from maps, and a count of what it
// was asked to release.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "mervo/kmo.h"

namespace fake {

struct Object {
    std::string context = "mervo_ctx_album";
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, std::vector<Object*>> children;
    mervo_kmo_handle handed_child = nullptr;  // a data object handed over in place of a child, without table
    mervo_locale_handle told_locale = nullptr;
    int locale_calls = 0;
    int released = 0;
};

// The full table, and variants with slots left empty.
const sdkmgr_kmo_provider& table();
const sdkmgr_kmo_provider& table_without_values();
const sdkmgr_kmo_provider& table_without_release();

}  // namespace fake
