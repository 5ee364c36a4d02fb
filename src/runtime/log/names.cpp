// The texts of result codes and the display names of packages.
#include <algorithm>
#include <atomic>

#include "runtime/core/guards.h"
#include "runtime/log/name_tables.h"
#include "runtime/log/package.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(logging);

namespace vorn::log {
namespace {

constexpr char unknown_package[] = "Unknown      ";
// Ids 0 to 47 are left out, as their names come from the fixed table. So are 125 to 127, where 126
// is the support group's selector.
constexpr IdRange registrable_ids[] = {{48, 124}, {128, 252}};

template <class Key, size_t size>
const char* look_up(const NameRow<Key> (&table)[size], Key key) {
    // Finds the first row whose key is not below `key`. For a missing key that is the next row or
    // the end, so both are ruled out before the text is used.
    const auto* row = std::ranges::lower_bound(table, key, {}, &NameRow<Key>::key);
    return row != std::end(table) && row->key == key ? row->text : nullptr;
}

// The binary search would miss rows of an unsorted table, so such a table stops the build.
static_assert(std::ranges::is_sorted(vorn_log_package_names, {}, &NameRow<Package>::key));
static_assert(std::ranges::is_sorted(vorn_error_message_table, {}, &NameRow<Message>::key));

// Another thread may be reading a name that is replaced, so every name lives until the last stop.
struct Name {
    Block<char> text;
    Name* older = nullptr;
};

constinit std::atomic<Name*> newest_name = nullptr;
constinit std::atomic<const char*> registered_names[id_count] = {};

// The lasting copy of a display name; NULL when memory runs out.
const char* intern(const char* name) {
    // The size counts the terminator: 14 bytes for 13 characters, the width of `unknown_package`.
    Block<char> padded(vorn_string_dup_padded(name, sizeof unknown_package, ' '));
    if (!padded) return nullptr;
    for (const Name* known = newest_name; known; known = known->older) {
        if (vorn_string_equal(known->text.get(), padded.get(), false)) return known->text.get();
    }

    // `older` starts as NULL. Each failed exchange below loads the current head into it, so the
    // record is fully linked by the time other threads can reach it.
    Name* added = create<Name>(std::move(padded)).take();
    if (!added) return nullptr;
    while (!newest_name.compare_exchange_weak(added->older, added)) continue;
    return added->text.get();
}

}  // namespace

const char* message_text(Message message) { return look_up(vorn_error_message_table, message); }

void forget_registered_names() {
    // The pointers are cleared before the texts behind them are destroyed.
    for (auto& name : registered_names) name = nullptr;
    for (Name* name = newest_name.exchange(nullptr); name;) destroy(std::exchange(name, name->older));
}

}  // namespace vorn::log

using namespace vorn::log;

const char* vorn_error_description(uint16_t code) {
    if (!running()) return "Error descriptions unavailable when logging system has not been initialized";
    const char* text = message_text(vorn::Message{code});
    return text ? text : "Unknown error code";
}

const char* vorn_log_package_name(uint16_t id) {
    if (!running() || id == 0) return nullptr;
    // This also guards the index below: the array ends at id 254.
    if (id >= id_count) return unknown_package;

    const char* name = support_ids.holds(id) ? look_up(vorn_log_package_names, static_cast<vorn::Package>(id))
                                             : registered_names[id].load();
    return name ? name : unknown_package;
}

vorn_result vorn_log_register_package(uint16_t id, const char* name) {
    if (!running()) return VORN_FAIL(not_initialized);
    const bool registrable = std::ranges::any_of(registrable_ids, [&](IdRange range) { return range.holds(id); });
    if (!registrable || vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);

    // The entry changes only once a lasting copy exists, so a failure here leaves the former name
    // in place.
    const char* lasting = intern(name);
    if (!lasting) return VORN_FAIL(out_of_memory);
    registered_names[id] = lasting;
    return vorn::ok;
}
