// What the statistics worker and the upload share: the open store and its tables, the look-up interface that uploads
// go through, and the query options they are sent with.
#pragma once

#include <atomic>
#include <cstdint>

#include "datatree/hdo2/hdo2.h"
#include "manager/statistics/layout_table.h"
#include "mervo/lookup.h"
#include "mervo/storage.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/guards.h"

namespace sdkmgr::stats {

inline constexpr vorn_result incorrect_usage = vorn::failure(vorn::Package::manager, vorn::Message::incorrect_usage);

// Set by the query options before an upload; reset by each start.
extern constinit vorn::container::BasicStringMap options;
extern constinit std::atomic<bool> store_open;
extern constinit const mervo_storage_interface* storage;  // set before store_open, kept to the shutdown
extern constinit mervo_storage_table_handle tables[table_count];
extern constinit const mervo_lookup_interface* lookup;  // under the upload lock

// A tree as the store keeps it: XML without declaration, with line breaks.
struct Xml {
    vorn::Guard<char, vorn::ReleaseBy<vorn_hdo2_free>> text;
    uint64_t length = 0;

    vorn_result render(const vorn_hdo2_node* node) {
        return vorn_hdo2_render_xml(node, text.out(), &length, false, true);
    }
};

// Builds, submits and deletes what was sent. The caller holds the upload lock.
vorn_result user_upload(mervo_user_handle user, mervo_lookup_status_callback status, void* data);

}  // namespace sdkmgr::stats
