#include "lists/registry/registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/records/list.h"
#include "lists/records/related.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/atomic.h"
#include "runtime/core/sync.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_manager");

namespace {

namespace magic = vorn::lists::magic;

struct Entry {
    vorn_lists_registered* object;
    vorn_lists_link_callback link;
    vorn_lists_destroy_callback destroy;
};

// Read and changed only under the registry lock, so the table needs no lock of its own.
constinit vorn::Global<vorn::Table<vorn::Owned<Entry>>> entries{vorn::container::multi_value};
// Held around every operation. Recursive, because registering calls link callbacks that register related objects.
// Counts go up only under it, or under the change lock at an unchanged count of changes; a count above 1 may go down
// without it, since no step but the last can end the object.
constinit vorn_critsec* registry_lock = nullptr;
// Raised whenever an object enters or leaves the table, and at each start and stop: an object that a find answered is
// still registered, and the find would answer it again, for as long as the count stays. It changes under the change
// lock, which an object's end takes together with the test that nothing holds it; a holder taken under the change
// lock at an unchanged count therefore comes before the end and keeps the object, and one that comes after it sees the
// change and does not touch the object.
constinit std::atomic<uint64_t> changes{0};
constinit uint32_t change_lock = 0;

void changed() {
    const vorn::SpinLock held(change_lock);
    changes.fetch_add(1, std::memory_order_relaxed);
}

// "name:language", or the name alone; longer keys are cut.
struct Key {
    explicit Key(const vorn_lists_registered& object) : Key(object.name.get(), object.language_id.get()) {}
    Key(const char* name, const char* language_id) {
        // Every find and release makes a key: copied by hand, since formatting costs more than the look-up.
        size_t length = append(0, name);
        if (!vorn_string_is_empty(language_id)) length = append(append(length, ":"), language_id);
        text[length] = '\0';
    }
    char text[300];

private:
    size_t append(size_t length, const char* part) {
        // A byte at a time: keys are short, and an inlined block copy costs more to start than this takes.
        const size_t room = sizeof text - 1 - length;
        size_t size = 0;
        for (; part && part[size] && size < room; ++size) text[length + size] = part[size];
        return length + size;
    }
};

bool known_magic(uint32_t value) {
    return value == magic::list || value == magic::correlates || value == magic::correlates_xml_store ||
           value == magic::correlates_record_store;
}

vorn_result release(vorn_lists_registered* object, bool count_one);

const vorn_lists_companion_table* companions_of(const char* name) {
    const vorn_lists_companion_table* companions = nullptr;
    vorn_lists_maps_catalog_info(name, nullptr, nullptr, nullptr, nullptr, nullptr, &companions);
    return companions;
}

// Links `entry` to `other` for each companion row of `entry`'s name that names `other`.
vorn_result link_companions(const Entry& entry, const vorn_lists_companion_table* companions, const Entry& other) {
    if (!entry.link || !companions) return vorn::ok;
    for (uint32_t i = 0; i < companions->count; ++i) {
        const vorn_lists_companion& row = companions->rows[i];
        if (std::string_view(row.name) != other.object->name.get()) continue;
        const uint32_t kind = (row.flags & vorn::lists::companion_flags::second_kind) ? 2 : 1;
        VORN_TRY(entry.link(entry.object, kind, other.object));
    }
    return vorn::ok;
}

// Links the new entry and every other whose companions name the other, both ways. Entries whose names the catalog
// does not hold are linked from the new one only, and the walk goes on past them. It walks a snapshot whose objects
// it holds meanwhile, since a link may release an older copy that only a related table held, and so end it.
vorn_result notify_related(const Entry& added) {
    const char* name = added.object->name.get();
    if (vorn_lists_maps_catalog_info(name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != vorn::ok) {
        return vorn::ok;
    }
    vorn::Array<Entry> others;
    const vorn::Finally let_go([&] {
        for (const Entry& other : others) release(other.object, true);
    });
    for (auto [key, other] : entries) {
        if (other == &added) continue;
        VORN_TRY(others.add(*other));
        other->object->registry_count.fetch_add(1);
    }
    const vorn_lists_companion_table* own = companions_of(name);
    for (const Entry& other : others) {
        VORN_TRY(link_companions(other, companions_of(other.object->name.get()), added));
        VORN_TRY(link_companions(added, own, other));
    }
    return vorn::ok;
}

// The entry of this very object, and its place among the values of its key.
Entry* find_entry(const char* key, const vorn_lists_registered* object, uint32_t* index) {
    uint32_t place = 0;
    for (Entry* entry : entries.values(key)) {
        if (entry->object == object) {
            vorn::set_if_wanted(index, place);
            return entry;
        }
        ++place;
    }
    return nullptr;
}

vorn_result check(const vorn_lists_registered* object) {
    if (!object || !known_magic(object->magic) || vorn_string_is_empty(object->name.get())) {
        return VORN_FAIL(invalid_argument);
    }
    if (!registry_lock) return VORN_FAIL(not_initialized);
    return vorn::ok;
}

// Under the lock: the object leaves the registry and is destroyed, when nothing holds it.
void destroy_if_unused(const Key& key, vorn_lists_registered* object, uint32_t index) {
    {
        const vorn::SpinLock held(change_lock);
        if (object->registry_count.load() != 0 || object->element_count.load() != 0) return;
        changes.fetch_add(1, std::memory_order_relaxed);
    }
    const vorn::Owned<Entry> entry = entries.take(key.text, index);
    if (entry && entry->destroy) entry->destroy(object);
}

vorn_result release(vorn_lists_registered* object, bool count_one) {
    VORN_TRY(check(object));
    // An object counted more than once is in the table (it leaves only at a count of 0), and stays there: no search
    // and no lock. The count never drops below 1 this way, so the step to 0 is always taken under the lock.
    if (count_one) {
        uint32_t count = object->registry_count.load();
        while (count > 1) {
            if (object->registry_count.compare_exchange_weak(count, count - 1)) return vorn::ok;
        }
    }
    const vorn::Lock locked(registry_lock);
    const Key key(*object);
    uint32_t index = 0;
    if (!find_entry(key.text, object, &index)) return VORN_STATUS(not_found);
    // Counts fall without the lock only from above 1, and a hold that comes meanwhile is seen by the test of the end.
    if (count_one && object->registry_count.load() != 0 && object->registry_count.fetch_sub(1) != 1) return vorn::ok;
    destroy_if_unused(key, object, index);
    return vorn::ok;
}

vorn_lists_registered* first_correlates() {
    for (auto [key, entry] : entries) {
        if (entry->object->magic == magic::correlates) return entry->object;
    }
    return nullptr;
}

}  // namespace

vorn_result vorn_lists_manager_initialize() {
    changed();
    return vorn_critsec_create(&registry_lock);
}

vorn_result vorn_lists_manager_shutdown() {
    {
        const vorn::Lock locked(registry_lock);
        changed();
        // Related tables hold registered lists: they let go first, so that no destroy reaches a destroyed list.
        for (auto [key, entry] : entries) {
            if (entry->object->magic == magic::list) vorn_lists_related_forget(static_cast<vorn_list*>(entry->object));
        }
        // Correlates hold lists and stores other than through related tables: they go first, and release what they
        // hold by the ordinary way.
        for (vorn_lists_registered* object = first_correlates(); object; object = first_correlates()) {
            const Key key(*object);
            uint32_t index = 0;
            find_entry(key.text, object, &index);
            const vorn::Owned<Entry> taken = entries.take(key.text, index);
            if (taken && taken->destroy) taken->destroy(taken->object);
        }
        // A destroy may release other objects, which then leave the table by the ordinary way.
        for (const char* first = entries.at(0).key; first; first = entries.at(0).key) {
            char key[sizeof Key::text];
            vorn_string_copy(key, sizeof key, first);
            const vorn::Owned<Entry> taken = entries.take(key, 0);
            if (taken && taken->destroy) taken->destroy(taken->object);
        }
        entries.reset();
        changed();
    }
    vorn_critsec_delete(registry_lock);
    registry_lock = nullptr;
    return vorn::ok;
}

vorn_result vorn_lists_manager_register(vorn_lists_registered* object, vorn_lists_link_callback link,
                                        vorn_lists_destroy_callback destroy) {
    VORN_TRY(check(object));
    const vorn::Lock locked(registry_lock);
    const Key key(*object);
    if (find_entry(key.text, object, nullptr)) {
        object->registry_count.fetch_add(1);
        return vorn::ok;
    }
    vorn::Owned<Entry> entry = vorn::create<Entry>(object, link, destroy);
    Entry* added = entry.get();
    VORN_TRY(entries.insert(key.text, std::move(entry)));
    changed();
    object->registry_count.store(1);
    const vorn_result linked = notify_related(*added);
    // A registration that fails leaves the object to its caller, unless a related table has taken it meanwhile.
    uint32_t index = 0;
    if (vorn_failed(linked) && object->registry_count.load() == 1 && find_entry(key.text, object, &index)) {
        changed();
        const vorn::Owned<Entry> taken = entries.take(key.text, index);
        object->registry_count.store(0);
    }
    return linked;
}

vorn_result vorn_lists_manager_release(vorn_lists_registered* object) { return release(object, true); }

vorn_result vorn_lists_manager_release_unused(vorn_lists_registered* object) { return release(object, false); }

vorn_result vorn_lists_manager_find_newest(const char* name, const char* language_id, uint32_t wanted,
                                           vorn_lists_registered** object) {
    if (vorn_string_is_empty(name) || !object) return VORN_FAIL(invalid_argument);
    if (!registry_lock) return VORN_FAIL(not_initialized);
    const vorn::Lock locked(registry_lock);
    vorn_lists_registered* newest = nullptr;
    for (const Entry* entry : entries.values(Key(name, language_id).text)) {
        vorn_lists_registered* candidate = entry->object;
        if (candidate->magic != wanted) continue;
        if (!newest || newest->revision == 0 || candidate->revision > newest->revision) newest = candidate;
    }
    if (!newest) return VORN_STATUS(not_found);
    newest->registry_count.fetch_add(1);
    *object = newest;
    return vorn::ok;
}

uint64_t vorn_lists_manager_changes() {
    const vorn::SpinLock held(change_lock);
    return changes.load(std::memory_order_relaxed);
}

vorn_result vorn_lists_manager_hold_unchanged(vorn_lists_registered* object, uint64_t seen) {
    if (!object) return VORN_FAIL(invalid_argument);
    // No registry lock: the change lock alone orders the hold against the object's end (a stop is a change too).
    const vorn::SpinLock held(change_lock);
    if (changes.load(std::memory_order_relaxed) != seen) return VORN_STATUS(not_found);
    object->registry_count.fetch_add(1);
    return vorn::ok;
}

vorn::lists::RegistryLock::RegistryLock() {
    if (registry_lock) vorn_critsec_enter(registry_lock);
}

vorn::lists::RegistryLock::~RegistryLock() {
    if (registry_lock) vorn_critsec_leave(registry_lock);
}
