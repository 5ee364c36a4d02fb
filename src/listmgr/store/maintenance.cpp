// The stores as a whole: pruning superseded instances, deleting a kind, compaction and validation of the file, the
// default region and descriptor, and the walk over every stored instance.
#include <algorithm>
#include <iterator>

#include "listmgr/store/locales.h"
#include "listmgr/store/records.h"
#include "lists/catalog/catalog_table.h"
#include "lists/catalog/codes.h"
#include "lists/catalog/front.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_lists_storage_maintenance");

using namespace sdkmgr::lists_store;

// The normal end of a walk; callers expect it, so it is not reported.
constexpr vorn_result walk_ended = vorn::failure(vorn::Package::manager, vorn::Message::index_out_of_range);

struct sdkmgr_lists_manifest_iter {
    sdkmgr_lists_store* store = nullptr;
    uint32_t entry = 0;
    uint32_t instance = 0;
};

namespace {

// Whether another instance of the language is newer.
bool superseded(const list_manifest& entry, const list_instance& instance) {
    if (!instance.lang_id) return false;
    const uint32_t count = instance.write_count.present ? instance.write_count.value : 0;
    for (const list_instance* other : entry.instances) {
        if (other == &instance || !other->lang_id || !other->write_count.present) continue;
        if (vorn_string_compare(other->lang_id, instance.lang_id) == 0 && other->write_count.value > count) return true;
    }
    return false;
}

// Drops the instance's tables; false when it must stay. A table that is already gone counts as dropped.
bool drop_instance(sdkmgr_lists_store& store, const list_instance& instance) {
    if (instance.data_storage_name) {
        {
            const vorn::Lock held(locks.map);
            if (data_table_find(store, instance.data_storage_name)) return false;
        }
        const vorn_result dropped = table_drop(store, instance.data_storage_name);
        if (dropped != vorn::ok && !is_absent(dropped)) return false;
    }
    if (instance.init_data_storage_name && store.init_table) {
        delete_by_key(store, store.init_table.get(), store.init_fields, instance.init_data_storage_name, nullptr);
    }
    return true;
}

vorn_result store_of(uint8_t kind, sdkmgr_lists_store** store) {
    return _sdkmgr_lists_store_get(kind, 0, store, nullptr);
}

}  // namespace

vorn_result _sdkmgr_lists_store_prune(sdkmgr_lists_store* store) {
    if (!store) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(locks.manifest);
    if (!store->manifest) return vorn::ok;
    bool changed = false;
    for (list_manifest* entry : store->manifest->manifests) {
        if (entry->instances.count < 2) continue;
        for (uint64_t index = 0; index < entry->instances.count;) {
            const list_instance& instance = *entry->instances.items[index];
            if (!superseded(*entry, instance) || !drop_instance(*store, instance)) {
                ++index;
                continue;
            }
            instance_remove(*entry, index);
            changed = true;
            index = 0;
        }
    }
    if (changed) manifest_save(*store, nullptr);
    return vorn::ok;
}

namespace {

vorn_result delete_kind(uint8_t kind) {
    // The store is got and given back outside the manifest lock: its events must not arrive under it.
    sdkmgr_lists_store* store = nullptr;
    const vorn_result got = store_of(kind, &store);
    vorn_result first_failure = vorn_failed(got) ? got : vorn::ok;

    sdkmgr::storage::Interface storage;
    vorn_result answer = sdkmgr::storage::fetch(&storage);
    vorn::Block<char> folder;
    if (const vorn_result copied = _sdkmgr_lists_store_location_copy(folder.out()); copied != vorn::ok) {
        _sdkmgr_lists_store_release(store);
        return copied;
    }
    {
        const vorn::Lock held(locks.manifest);
        if (store && store->manifest) {
            readers_retire(*store);
            for (const list_manifest* entry : store->manifest->manifests) {
                for (const list_instance* instance : entry->instances) {
                    if (!instance->data_storage_name || first_failure != vorn::ok) continue;
                    const vorn_result dropped = table_drop(*store, instance->data_storage_name);
                    if (dropped != vorn::ok && !is_absent(dropped)) first_failure = dropped;
                }
            }
            instances_forget(*store);
        }
        if (store) store->init_table.reset();
        if (answer == vorn::ok) {
            for (const char* table : {kind_table_names(kind).manifests, kind_table_names(kind).init_data}) {
                storage->table_drop(storage.get(), file_name, table, folder.get());
            }
            storage->compact(storage.get(), file_name, folder.get());
        }
        if (store) init_table_renew(*store);
    }
    _sdkmgr_locales_store_deleted(kind);
    _sdkmgr_lists_store_release(store);
    return first_failure != vorn::ok ? first_failure : answer;
}

}  // namespace

vorn_result _sdkmgr_lists_store_lists_delete() { return delete_kind(kind_lists); }

vorn_result _sdkmgr_lists_store_correlates_delete() { return delete_kind(kind_correlates); }

namespace {

// The storage interface and the current folder, for a call on the whole file.
vorn_result file_access(sdkmgr::storage::Interface* storage, vorn::Block<char>* folder) {
    const vorn_result fetched = sdkmgr::storage::fetch(storage);
    if (fetched != vorn::ok) {
        if (!vorn_not_found(fetched)) VORN_LOG(error, "Error getting storage interface (0x%x).", fetched);
        return fetched;
    }
    return _sdkmgr_lists_store_location_copy(folder->out());
}

}  // namespace

vorn_result _sdkmgr_lists_storage_compact() {
    for (const uint8_t kind : {kind_lists, kind_correlates}) {
        sdkmgr_lists_store* store = nullptr;
        if (store_of(kind, &store) != vorn::ok) continue;
        _sdkmgr_lists_store_prune(store);
        _sdkmgr_lists_store_release(store);
    }
    sdkmgr::storage::Interface storage;
    vorn::Block<char> folder;
    VORN_TRY(file_access(&storage, &folder));
    const vorn_result compacted = storage->compact(storage.get(), file_name, folder.get());
    if (compacted != vorn::ok) VORN_LOG(warning, "Error compacting lists store (0x%x).", compacted);
    return compacted;
}

vorn_result _sdkmgr_lists_storage_validate(mervo_storage_validation* validation) {
    if (!validation) return VORN_FAIL(invalid_argument);
    *validation = {};
    sdkmgr::storage::Interface storage;
    vorn::Block<char> folder;
    VORN_TRY(file_access(&storage, &folder));
    // Both kinds live in one file, which is validated once for each.
    constexpr const char* warnings[] = {"Error validating correlates store (0x%x).",
                                        "Error validating lists store (0x%x)."};
    mervo_storage_validation found{};
    for (const char* warning : warnings) {
        mervo_storage_validation pass{};
        const vorn_result validated = storage->validate(storage.get(), file_name, folder.get(), &pass);
        if (validated != vorn::ok) {
            VORN_LOG(warning, warning, validated);
            return validated;
        }
        if (pass.code != 0) found = pass;
    }
    *validation = found;
    return vorn::ok;
}

// ---- Names ----

namespace {

// The key in the other naming through the list manager's map; the key itself when the map has none.
const char* mapped(const char* key, vorn_result (*Names::*way)(const char*, const char**)) {
    if (!key) return nullptr;
    const Names* map = names();
    const char* found = nullptr;
    if (map && map->*way && (map->*way)(key, &found) == vorn::ok && found) return found;
    return key;
}

const char* public_of(const char* engine_key) { return mapped(engine_key, &Names::to_public); }
const char* engine_of(const char* public_key) { return mapped(public_key, &Names::to_engine); }

const char* legacy_language(const char* stored) {
    const char* mapped = nullptr;
    if (!stored || vorn_lists_legacy_language_find(stored, &mapped) != vorn::ok) return nullptr;
    return mapped;
}

bool same_key(const char* a, const char* b) { return a && b && vorn_string_compare(a, b) == 0; }

// The instances counted for each region or descriptor key.
class Tally {
public:
    void add(const char* key, uint64_t count) {
        for (uint32_t index = 0; index < size_; ++index) {
            if (same_key(rows_[index].key, key)) {
                rows_[index].count += count;
                return;
            }
        }
        if (size_ < std::size(rows_)) rows_[size_++] = {key, count};
    }

    // The key of the highest count; of equal ones, the one that `better` prefers.
    const char* winner(auto better) const {
        const Row* best = nullptr;
        for (uint32_t index = 0; index < size_; ++index) {
            const Row& row = rows_[index];
            if (!best || row.count > best->count || (row.count == best->count && better(row.key, best->key))) {
                best = &row;
            }
        }
        return best ? best->key : nullptr;
    }

private:
    struct Row {
        const char* key;
        uint64_t count;
    };
    // More keys than the catalog has regions and descriptors are not kept.
    Row rows_[32] = {};
    uint32_t size_ = 0;
};

uint32_t region_rank(const char* region) {
    uint32_t count = 0;
    vorn_lists_maps_region_count(&count);
    for (uint32_t index = 0; index < count; ++index) {
        const char* listed = nullptr;
        if (vorn_lists_maps_region_get(index, &listed) == vorn::ok && same_key(listed, region)) return index;
    }
    return UINT32_MAX;
}

bool has_language(const list_manifest& entry, const char* language) {
    for (const list_instance* instance : entry.instances) {
        if (same_key(legacy_language(instance->lang_id), language)) return true;
    }
    return false;
}

}  // namespace

vorn_result _sdkmgr_lists_store_default_region_get(sdkmgr_lists_store* store, const char* region, const char* language,
                                                   const char* descriptor, const char** region_out,
                                                   const char** descriptor_out) {
    if (!store) return VORN_FAIL(invalid_argument);
    vorn::set_if_wanted(region_out, nullptr);
    vorn::set_if_wanted(descriptor_out, nullptr);
    const char* asked_region = engine_of(region);
    const char* asked_descriptor = engine_of(descriptor);
    Tally regions;
    Tally descriptors;
    {
        const vorn::Lock held(locks.manifest);
        if (!store->manifest) return vorn::ok;
        for (const list_manifest* entry : store->manifest->manifests) {
            const char* entry_region = nullptr;
            const char* entry_descriptor = nullptr;
            if (!entry->name || vorn_lists_catalog_info(entry->name, nullptr, &entry_region, &entry_descriptor, nullptr,
                                                        nullptr) != vorn::ok) {
                continue;
            }
            if (entry_region && asked_region && !same_key(entry_region, asked_region)) continue;
            if (entry_descriptor && asked_descriptor && !same_key(entry_descriptor, asked_descriptor)) continue;
            if (entry_region) {
                if (language && !has_language(*entry, language)) continue;
                regions.add(entry_region, entry->instances.count);
            }
            if (entry_descriptor) {
                if (!same_key(entry_descriptor, vorn::lists::catalog::desc::simplified) &&
                    !same_key(entry_descriptor, vorn::lists::catalog::desc::detailed)) {
                    continue;
                }
                descriptors.add(entry_descriptor, entry->instances.count);
            }
        }
    }
    const char* won_region =
        regions.winner([](const char* a, const char* b) { return region_rank(a) < region_rank(b); });
    const char* won_descriptor = descriptors.winner([](const char* a, const char* b) {
        return vorn_string_find(a, "detailed") && !vorn_string_find(b, "detailed");
    });
    vorn::set_if_wanted(region_out, public_of(won_region));
    vorn::set_if_wanted(descriptor_out, public_of(won_descriptor));
    return vorn::ok;
}

// ---- The walk ----

vorn_result _sdkmgr_lists_manifest_iter_create(sdkmgr_lists_store* store, sdkmgr_lists_manifest_iter** out) {
    if (!store || !out) return VORN_FAIL(invalid_argument);
    auto iterator = vorn::create<sdkmgr_lists_manifest_iter>();
    if (!iterator) return VORN_FAIL(out_of_memory);
    {
        const vorn::Lock held(locks.map);
        store_addref(*store);
    }
    iterator->store = store;
    *out = iterator.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_manifest_iter_next(sdkmgr_lists_manifest_iter* iterator, const char** list_key,
                                             const char** region, const char** descriptor, const char** language) {
    if (!iterator) return VORN_FAIL(invalid_argument);
    const char* name = nullptr;
    const char* lang_id = nullptr;
    {
        const vorn::Lock held(locks.manifest);
        const lists_manifests* manifest = iterator->store->manifest;
        for (;;) {
            if (!manifest || iterator->entry >= manifest->manifests.count) return walk_ended;
            const list_manifest& entry = *manifest->manifests.items[iterator->entry];
            if (iterator->instance < entry.instances.count) {
                name = entry.name;
                lang_id = entry.instances.items[iterator->instance++]->lang_id;
                break;
            }
            ++iterator->entry;
            iterator->instance = 0;
        }
        // Catalog texts and the legacy table are constants: they outlive the lock.
        const char* key = nullptr;
        const char* key_region = nullptr;
        const char* key_descriptor = nullptr;
        VORN_TRY(vorn_lists_catalog_info(name, &key, &key_region, &key_descriptor, nullptr, nullptr));
        vorn::set_if_wanted(list_key, public_of(key));
        vorn::set_if_wanted(region, public_of(key_region));
        vorn::set_if_wanted(descriptor, public_of(key_descriptor));
        vorn::set_if_wanted(language, legacy_language(lang_id));
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lists_manifest_iter_free(sdkmgr_lists_manifest_iter* iterator) {
    if (!iterator) return vorn::ok;
    sdkmgr_lists_store* store = iterator->store;
    vorn::destroy(iterator);
    return _sdkmgr_lists_store_release(store);
}
