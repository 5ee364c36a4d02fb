#include "lists/correlates/storage_store.h"

#include "lists/catalog/codes.h"
#include "lists/correlates/item_text.h"
#include "lists/correlates/stores.h"
#include "lists/registry/registry.h"
#include "lists/sources/tables.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_correlates_storage");

namespace {

using Instance = vorn_correlates_storage_store;
using Store = vorn_lists_correlates_store;
using Set = vorn_lists_correlate_set;
using Cache = vorn_lists_correlates_store_cache;
using vorn::lists::Fetched;
using vorn::lists::correlates::Pair;

constexpr vorn_result cannot_read = vorn::status(vorn::Package::lists, vorn::Message::unsupported);

Instance* instance_of(Store* store) { return reinterpret_cast<Instance*>(store); }
Store* store_of(Instance* instance) { return reinterpret_cast<Store*>(instance); }

vorn_result check(const Instance* instance) {
    if (!instance) return VORN_FAIL(invalid_argument);
    if (instance->magic != Instance::type_value) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

vorn_result check_set(const Set* set) {
    if (!set) return VORN_FAIL(invalid_argument);
    if (set->store_magic != vorn::lists::correlates::magic::record_set) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

auto* record_set(Set* set) { return static_cast<vorn_correlates_storage_set*>(set); }

void free_instance(Instance* instance) {
    instance->magic = 0;
    vorn::destroy(instance);
}

void destroy_cb(vorn_lists_registered* object) { free_instance(static_cast<Instance*>(object)); }

vorn_result fill(Instance& instance, const correlatess_local_storage_init_data& header) {
    instance.revision = header.yelt_list_rev_level.present ? header.yelt_list_rev_level.value : 0;
    if (header.yelt_list_id.present) instance.id = header.yelt_list_id.value;
    if (header.lowest_index.present) instance.lowest = header.lowest_index.value;
    if (header.highest_index.present) instance.highest = header.highest_index.value;
    if (header.yelt_list_name) {
        instance.name.reset(vorn_string_dup(header.yelt_list_name));
        if (!instance.name) return VORN_FAIL(out_of_memory);
    }
    return vorn::ok;
}

// Reads a header that a source handed over, when it handed over one.
vorn_result read_header(Instance& instance, const Fetched& fetched) {
    if (!fetched.data || fetched.size == 0) return vorn::ok;
    vorn::pb::Unpacked<correlatess_local_storage_init_data> header;
    VORN_TRY(vorn::pb::unpack(fetched.data, fetched.size, header.out()));
    return fill(instance, *header);
}

// Data of another format goes to the cache for the next store: the whole data, fetched into `fetched`.
Fetched& cached(Cache* cache, Fetched& own) { return cache ? cache->fetched : own; }

vorn_result leave_to_next(const char* name, Cache* cache) {
    if (cache && name) {
        cache->name.reset(vorn_string_dup(name));
        if (!cache->name) return VORN_FAIL(out_of_memory);
    }
    return cannot_read;
}

vorn_result enter(Instance& instance, void* source_data, const sdkmgr_lists_source* source) {
    instance.source = source;
    instance.source_data = source_data;
    return vorn_lists_manager_register(&instance, nullptr, destroy_cb);
}

// ---- Slots ----

vorn_result create_store(Store** store) {
    if (!store) return VORN_FAIL(invalid_argument);
    vorn::Owned<Instance> made = vorn::create<Instance>();
    if (!made) return VORN_FAIL(out_of_memory);
    *store = store_of(made.take());
    return vorn::ok;
}

vorn_result create_from_header(const correlatess_local_storage_init_data* header, void* source_data,
                               const sdkmgr_lists_source* source, Store** store) {
    if (!header || !store) return VORN_FAIL(invalid_argument);
    vorn::Owned<Instance> made = vorn::create<Instance>();
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(fill(*made, *header));
    made->source = source;
    made->source_data = source_data;
    *store = store_of(made.take());
    return vorn::ok;
}

vorn_result destroy_store(Store* store) {
    Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    // An instance that the registry does not hold is the caller's alone.
    if (!instance->name || vorn_lists_manager_release(instance) != vorn::ok) free_instance(instance);
    return vorn::ok;
}

// The service list name of the correlates: that of the micro list, else of the macro list.
vorn_result service_name(const char* name, const char** service) {
    const vorn_result micro = vorn_lists_maps_catalog_find(name, nullptr, "vorn_list_desc_micro", service);
    if (!vorn_not_found(micro)) return micro;
    return vorn_lists_maps_catalog_find(name, nullptr, "vorn_list_desc_macro", service);
}

vorn_result load_by_name(const char* name, void* source_data, const sdkmgr_lists_source* source, Cache* cache,
                         uint8_t* loaded, Store** store) {
    if (!store) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(instance_of(*store)));
    const char* service = nullptr;
    VORN_TRY(service_name(name, &service));

    vorn_lists_registered* found = nullptr;
    if (vorn_lists_manager_find_newest(service, nullptr, Instance::type_value, &found) == vorn::ok) {
        free_instance(instance_of(*store));
        *store = store_of(static_cast<Instance*>(found));
        return vorn::ok;
    }
    if (!source) return VORN_FAIL(not_found);
    VORN_TRY(vorn::lists::source_open(source, source_data, service, nullptr, 0));
    vorn::set_if_wanted(loaded, 1);
    Fetched fetched;
    VORN_TRY(vorn::lists::source_header_get(source, source_data, service, fetched));
    if (fetched.format != vorn::lists::data_format::records) {
        fetched.give_back();
        VORN_TRY(vorn::lists::source_whole_get(source, source_data, service, cached(cache, fetched)));
        return leave_to_next(service, cache);
    }
    Instance& instance = *instance_of(*store);
    VORN_TRY(read_header(instance, fetched));
    if (!instance.name) {
        instance.name.reset(vorn_string_dup(service));
        if (!instance.name) return VORN_FAIL(out_of_memory);
    }
    return enter(instance, source_data, source);
}

vorn_result load_from_source(void* source_data, const sdkmgr_lists_source* source, Cache* cache, Store** store,
                             const char** name) {
    if (!store || !name) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(instance_of(*store)));
    VORN_TRY(vorn::lists::source_open(source, source_data, nullptr, nullptr, 0));
    Fetched own;
    Fetched& fetched = cached(cache, own);
    VORN_TRY(vorn::lists::source_whole_get(source, source_data, nullptr, fetched));
    if (fetched.format != vorn::lists::data_format::records) return leave_to_next(nullptr, cache);
    Instance& instance = *instance_of(*store);
    VORN_TRY(read_header(instance, fetched));
    fetched.give_back();
    if (!instance.name) return VORN_STATUS(not_found);
    const char* list_key = nullptr;
    VORN_TRY(vorn_lists_maps_catalog_info(instance.name.get(), &list_key, nullptr, nullptr, nullptr, nullptr, nullptr));
    VORN_TRY(enter(instance, source_data, source));
    *name = list_key;
    return vorn::ok;
}

vorn_result name_get(Store* store, const char** name) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!name) return VORN_FAIL(invalid_argument);
    *name = instance->name.get();
    return vorn::ok;
}

vorn_result id_get(Store* store, uint32_t* id) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!id) return VORN_FAIL(invalid_argument);
    *id = instance->id;
    return vorn::ok;
}

vorn_result revision_get(Store* store, uint32_t* revision) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!revision) return VORN_FAIL(invalid_argument);
    *revision = instance->revision;
    return vorn::ok;
}

vorn_result range_get(Store* store, uint32_t* lowest, uint32_t* highest) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!lowest || !highest) return VORN_FAIL(invalid_argument);
    *lowest = instance->lowest;
    *highest = instance->highest;
    return vorn::ok;
}

// The items that the source holds records of between the header's lowest and highest, so that a walk over the items
// costs what the store holds, however wide a damaged header says the range is. A source that cannot list its records
// leaves callers to walk the range. Threads that ask at once may each read the list; the first to finish keeps it.
vorn_result listed_items(Instance& instance, const vorn::Array<uint32_t>** items) {
    if (const vorn::Array<uint32_t>* kept = instance.items.load(std::memory_order_acquire)) {
        *items = kept;
        return vorn::ok;
    }
    vorn::Array<uint32_t> keys;
    bool listed = false;
    VORN_TRY(vorn::lists::source_group_keys(instance.source, instance.source_data, instance.name.get(), keys, &listed));
    if (!listed) return cannot_read;
    vorn::Owned<vorn::Array<uint32_t>> made = vorn::create<vorn::Array<uint32_t>>();
    if (!made) return VORN_FAIL(out_of_memory);
    for (const uint32_t key : keys.span()) {
        if (key >= instance.lowest && key <= instance.highest) VORN_TRY(made->add(key));
    }
    vorn::Array<uint32_t>* expected = nullptr;
    if (instance.items.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
        *items = made.take();
    } else {
        *items = expected;
    }
    return vorn::ok;
}

vorn_result item_count_get(Store* store, uint32_t* count) {
    Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!count) return VORN_FAIL(invalid_argument);
    const vorn::Array<uint32_t>* items = nullptr;
    VORN_TRY(listed_items(*instance, &items));
    *count = items->size();
    return vorn::ok;
}

vorn_result item_get(Store* store, uint32_t position, uint32_t* item) {
    Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!item) return VORN_FAIL(invalid_argument);
    const vorn::Array<uint32_t>* items = nullptr;
    VORN_TRY(listed_items(*instance, &items));
    if (position >= items->size()) return VORN_FAIL(index_out_of_range);
    *item = items->span()[position];
    return vorn::ok;
}

vorn_result index_record(vorn_correlates_storage_set& set) {
    const auto& correlations = set.record->correlation;
    VORN_TRY(set.index.reserve(static_cast<uint32_t>(std::min<uint64_t>(correlations.count, UINT32_MAX))));
    for (const correlates_local_storage_correlation* correlation : correlations) {
        if (!correlation->mc.present || !correlation->weight.present) continue;
        VORN_TRY(set.index.add({correlation->mc.value, static_cast<uint32_t>(correlation->weight.value)}));
    }
    return set.index.sort();
}

vorn_result set_get(Store* store, void*, uint32_t item, Set** set) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!set) return VORN_FAIL(invalid_argument);
    if (!instance->source || !instance->source->group_data_get) return VORN_FAIL(not_found);
    vorn::Owned<vorn_correlates_storage_set> made = vorn::create<vorn_correlates_storage_set>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->item = item;
    Fetched fetched;
    VORN_TRY(
        vorn::lists::source_group_get(instance->source, instance->source_data, instance->name.get(), item, fetched));
    if (fetched.format != vorn::lists::data_format::records) return VORN_FAIL(unsupported);
    if (fetched.data && fetched.size != 0) {
        VORN_TRY(vorn::pb::unpack(fetched.data, fetched.size, made->record.out()));
        fetched.give_back();
        VORN_TRY(index_record(*made));
    }
    *set = made.take();
    return vorn::ok;
}

vorn_result set_release(Store*, Set* set) {
    VORN_TRY(check_set(set));
    set->store_magic = 0;
    vorn::destroy(record_set(set));
    return vorn::ok;
}

vorn_result set_weight_get(Store*, Set* set, uint32_t id, uint32_t* weight) {
    VORN_TRY(check_set(set));
    if (!weight) return VORN_FAIL(invalid_argument);
    const Pair* found = record_set(set)->index.find(id);
    *weight = found ? found->weight : 0;
    return vorn::ok;
}

vorn_result set_count_get(Store*, Set* set, uint32_t* count) {
    VORN_TRY(check_set(set));
    if (!count) return VORN_FAIL(invalid_argument);
    const auto& record = record_set(set)->record;
    if (!record) return VORN_FAIL(not_found);
    *count = static_cast<uint32_t>(std::min<uint64_t>(record->correlation.count, UINT32_MAX));
    return vorn::ok;
}

vorn_result set_entry_get(Store*, Set* set, uint32_t position, uint32_t* id, uint32_t* weight) {
    VORN_TRY(check_set(set));
    if (!id || !weight) return VORN_FAIL(invalid_argument);
    const auto& record = record_set(set)->record;
    if (!record) return VORN_FAIL(not_found);
    if (position >= record->correlation.count) return VORN_FAIL(index_out_of_range);
    const correlates_local_storage_correlation* correlation = record->correlation.items[position];
    if (!correlation->mc.present || !correlation->weight.present) return VORN_STATUS(not_found);
    *id = correlation->mc.value;
    *weight = static_cast<uint32_t>(correlation->weight.value);
    return vorn::ok;
}

// An item without record gives a CORRELATES without pairs.
vorn_result item_render(Store* store, void* source_data, uint32_t item, char** text) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!text) return VORN_FAIL(invalid_argument);
    Set* got = nullptr;
    VORN_TRY(set_get(store, source_data, item, &got));
    const vorn::Owned<vorn_correlates_storage_set> set(record_set(got));
    vorn::lists::correlates::ItemText rendered(static_cast<int32_t>(instance->revision), item);
    if (set->record) {
        for (const correlates_local_storage_correlation* correlation : set->record->correlation) {
            if (!correlation->mc.present || !correlation->weight.present) continue;
            rendered.add({correlation->mc.value, static_cast<uint32_t>(correlation->weight.value)});
        }
    }
    return rendered.finish(text);
}

}  // namespace

constinit const vorn_lists_correlates_intf vorn::lists::correlates::storage_store{
    .store_create = create_store,
    .store_create_from_header = create_from_header,
    .store_destroy = destroy_store,
    .store_load_by_name = load_by_name,
    .store_load_from_source = load_from_source,
    .store_load_update = [](const char*, uint32_t, void*, const sdkmgr_lists_source*, const vorn_lists_correlates_intf*,
                            Store**) { return vorn::ok; },
    .store_name_get = name_get,
    .store_id_get = id_get,
    .store_revision_get = revision_get,
    .store_range_get = range_get,
    .store_item_count_get = item_count_get,
    .store_item_get = item_get,
    .store_set_get = set_get,
    .store_set_release = set_release,
    .store_set_weight_get = set_weight_get,
    .store_set_count_get = set_count_get,
    .store_set_entry_get = set_entry_get,
    .store_item_render = item_render,
};
