// The XML store: correlates as the service sends them, a maps list (an ordinary list in the full model) and a macro
// and a micro correlation list. A set expands the macro correlations of an item's element through the maps list's
// children, and the micro correlations override them.
#include <algorithm>
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/correlates/correlation_list.h"
#include "lists/correlates/item_text.h"
#include "lists/correlates/stores.h"
#include "lists/lists.h"
#include "lists/records/list.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_correlates_xml");

namespace {

using namespace vorn::lists::correlates;
using Store = vorn_lists_correlates_store;
using Set = vorn_lists_correlate_set;
using Cache = vorn_lists_correlates_store_cache;
using vorn::lists::ask;
using List = vorn_correlation_list;
using MapsHandle = vorn::Guarded<vorn_list_handle, vorn_lists_handle_free>;

constexpr const char* macro_descriptor = "vorn_list_desc_macro";
constexpr const char* micro_descriptor = "vorn_list_desc_micro";
constexpr const char* maps_descriptor = "vorn_list_desc_maps";
// The maps list is asked for in the language of this legacy number.
constexpr const char* maps_language_id = "1";

struct Instance {
    static constexpr uint32_t type_value = vorn::lists::magic::correlates_xml_store;

    uint32_t magic = type_value;
    MapsHandle maps;
    vorn::Ref<List> macro;
    vorn::Ref<List> micro;
    bool loaded_from_source = false;

    vorn_list* maps_list() const { return maps ? maps->list : nullptr; }

    // Hands `read` the list that speaks for the store: the micro list, else the macro list, else the maps list. False
    // when the store holds none.
    bool read_first_list(auto read) const {
        if (micro)
            read(*micro);
        else if (macro)
            read(*macro);
        else if (maps)
            read(*maps_list());
        else
            return false;
        return true;
    }
};

struct XmlSet : vorn_lists_correlate_set {
    XmlSet() : vorn_lists_correlate_set{.store_magic = magic::xml_set} {}
    vorn::Array<Pair, &Pair::id> pairs;  // by id
};

Instance* instance_of(Store* store) { return reinterpret_cast<Instance*>(store); }
Store* store_of(Instance* instance) { return reinterpret_cast<Store*>(instance); }

vorn_result check(const Instance* instance) {
    if (!instance) return VORN_FAIL(invalid_argument);
    if (instance->magic != Instance::type_value) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

vorn_result check_set(const Set* set) {
    if (!set) return VORN_FAIL(invalid_argument);
    if (set->store_magic != magic::xml_set) return VORN_FAIL(wrong_handle_type);
    return vorn::ok;
}

XmlSet* xml_set(Set* set) { return static_cast<XmlSet*>(set); }

// The service list name of a descriptor, or NULL when the catalog has none for the correlates.
vorn_result service_name(const char* name, const char* descriptor, const char** service) {
    *service = nullptr;
    const vorn_result found = vorn_lists_maps_catalog_find(name, nullptr, descriptor, service);
    if (vorn_not_found(found)) {
        *service = nullptr;
        return vorn::ok;
    }
    return found;
}

// The correlation list that the cache holds, read through `source` from then on. The cache is then used up.
vorn_result take_cached(Cache& cache, const sdkmgr_lists_source* source, vorn::Ref<List>& list) {
    VORN_TRY(vorn_correlation_list_parse(static_cast<const char*>(cache.fetched.data), cache.fetched.size,
                                         cache.fetched.stream, list));
    cache.fetched.give_back();
    cache.name.reset();
    list->source = source;
    return vorn::ok;
}

// A correlation list from the cache, when the cache holds that list's data; the cache is then used up.
vorn_result from_cache(Cache* cache, const char* service, const sdkmgr_lists_source* source, vorn::Ref<List>& list) {
    if (!cache || !cache->name || std::string_view(cache->name.get()) != service) return vorn::ok;
    if (cache->fetched.empty()) return vorn::ok;
    vorn::Ref<List> read;
    VORN_TRY(take_cached(*cache, source, read));
    if (!read->name) {
        read->name.reset(vorn_string_dup(service));
        if (!read->name) return VORN_FAIL(out_of_memory);
    }
    VORN_TRY(vorn_correlation_list_enter(read.get()));
    list = std::move(read);
    return vorn::ok;
}

// The correlation list of a descriptor: from the cache, the registry or the source, in this order.
vorn_result correlation_list(const char* name, const char* descriptor, void* source_data,
                             const sdkmgr_lists_source* source, Cache* cache, vorn::Ref<List>& list) {
    const char* service = nullptr;
    VORN_TRY(service_name(name, descriptor, &service));
    if (!service) return vorn::ok;
    VORN_TRY(from_cache(cache, service, source, list));
    if (list) return vorn::ok;
    return vorn_correlation_list_get(service, 0, true, source_data, source, list);
}

// The maps list in the language of legacy number 1, from the registry or through the source, fuzzy.
vorn_result maps_list(const char* name, void* source_data, const sdkmgr_lists_source* source, MapsHandle& maps) {
    const char* service = nullptr;
    VORN_TRY(service_name(name, maps_descriptor, &service));
    if (!service) return vorn::ok;
    const char* language = nullptr;
    VORN_TRY(vorn_lists_maps_legacy_find(maps_language_id, &language));
    vorn_list_handle* handle = nullptr;
    const vorn_result result = vorn_lists_retrieve(name, language, nullptr, maps_descriptor, source_data, source,
                                                   vorn::lists::load_flags::fuzzy, &handle);
    if (vorn_not_found(result)) return vorn::ok;
    VORN_TRY(result);
    maps.reset(handle);
    return vorn::ok;
}

// ---- Slots ----

vorn_result create_store(Store** store) {
    if (!store) return VORN_FAIL(invalid_argument);
    vorn::Owned<Instance> made = vorn::create<Instance>();
    if (!made) return VORN_FAIL(out_of_memory);
    *store = store_of(made.take());
    return vorn::ok;
}

vorn_result destroy_store(Store* store) {
    if (!store) return vorn::ok;
    Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    instance->magic = 0;
    vorn::destroy(instance);
    return vorn::ok;
}

vorn_result load_by_name(const char* name, void* source_data, const sdkmgr_lists_source* source, Cache* cache,
                         uint8_t* loaded, Store** store) {
    if (!store) return VORN_FAIL(invalid_argument);
    Instance* instance = instance_of(*store);
    VORN_TRY(check(instance));
    VORN_TRY(correlation_list(name, macro_descriptor, source_data, source, cache, instance->macro));
    VORN_TRY(maps_list(name, source_data, source, instance->maps));
    VORN_TRY(correlation_list(name, micro_descriptor, source_data, source, cache, instance->micro));
    if (!instance->macro && !instance->maps && !instance->micro) return VORN_STATUS(not_found);
    vorn::set_if_wanted(loaded, 1);
    return vorn::ok;
}

vorn_result load_from_source(void* source_data, const sdkmgr_lists_source* source, Cache* cache, Store** store,
                             const char** name) {
    if (!store || !name) return VORN_FAIL(invalid_argument);
    Instance* instance = instance_of(*store);
    VORN_TRY(check(instance));
    if (cache && !cache->fetched.empty()) {
        vorn::Ref<List> read;
        VORN_TRY(take_cached(*cache, source, read));
        if (vorn_string_is_empty(read->name.get())) return VORN_STATUS(not_found);
        VORN_TRY(vorn_correlation_list_enter(read.get()));
        instance->micro = std::move(read);
    } else {
        VORN_TRY(vorn_correlation_list_get(nullptr, 0, false, source_data, source, instance->micro));
    }
    if (!instance->micro) return VORN_STATUS(not_found);
    const char* list_key = nullptr;
    VORN_TRY(vorn_lists_maps_catalog_info(instance->micro->name.get(), &list_key, nullptr, nullptr, nullptr, nullptr,
                                          nullptr));
    instance->loaded_from_source = true;
    *name = list_key;
    return vorn::ok;
}

vorn_result load_update(const char* name, uint32_t revision, void* source_data, const sdkmgr_lists_source* source,
                        const vorn_lists_correlates_intf*, Store** store);

vorn_result name_get(Store* store, const char** name) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!name) return VORN_FAIL(invalid_argument);
    if (!instance->read_first_list([&](const auto& list) { *name = list.name.get(); })) return VORN_STATUS(not_found);
    return vorn::ok;
}

vorn_result id_get(Store* store, uint32_t* id) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!id) return VORN_FAIL(invalid_argument);
    if (!instance->read_first_list([&](const auto& list) { *id = list.id; })) return VORN_STATUS(not_found);
    return vorn::ok;
}

// Each part has 10 bits; a greater revision is cut, so that the parts stay apart.
vorn_result revision_get(Store* store, uint32_t* revision) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!revision) return VORN_FAIL(invalid_argument);
    if (instance->loaded_from_source && instance->micro) {
        *revision = instance->micro->revision;
        return vorn::ok;
    }
    *revision = combine_revisions(instance->maps ? instance->maps_list()->revision : 0,
                                  instance->macro ? instance->macro->revision : 0,
                                  instance->micro ? instance->micro->revision : 0);
    return vorn::ok;
}

vorn_result range_get(Store* store, uint32_t* lowest, uint32_t* highest) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!lowest || !highest) return VORN_FAIL(invalid_argument);
    if (!instance->maps && !instance->macro && !instance->micro) return VORN_STATUS(not_found);
    uint32_t low = instance->maps ? instance->maps_list()->lowest_index : 0;
    uint32_t high = instance->maps ? instance->maps_list()->highest_index : 0;
    for (const List* list : {instance->micro.get(), instance->macro.get()}) {
        if (!list) continue;
        low = std::min(low, list->lowest);
        high = std::max(high, list->highest);
    }
    *lowest = low;
    *highest = high;
    return vorn::ok;
}

vorn_result item_count_get(Store* store, uint32_t* count) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!count) return VORN_FAIL(invalid_argument);
    if (instance->maps) return ask(instance->maps_list(), &vorn_lists_ram_model::element_count_get, count);
    if (!instance->micro) return VORN_STATUS(not_found);
    *count = instance->micro->items.size();
    return vorn::ok;
}

vorn_result item_get(Store* store, uint32_t position, uint32_t* item) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!item) return VORN_FAIL(invalid_argument);
    if (instance->maps) return ask(instance->maps_list(), &vorn_lists_ram_model::element_mc_at, position, item);
    if (!instance->micro) return VORN_STATUS(not_found);
    const Item* at = instance->micro->items.at(position);
    if (!at) return VORN_FAIL(index_out_of_range);
    *item = at->id;
    return vorn::ok;
}

// Adds (mc, weight) for each child of the maps element of `id`, mapped mcs included.
vorn_result expand(const vorn_list* maps, void* context, uint32_t id, uint32_t weight,
                   vorn::Array<Pair, &Pair::id>& pairs) {
    vorn_lists_element* element = nullptr;
    const vorn_result found = ask(maps, &vorn_lists_ram_model::find_by_id, context, id, 0u, &element);
    if (vorn_not_found(found) || !element) return vorn::ok;
    VORN_TRY(found);
    for (uint32_t position = 0;; ++position) {
        vorn_lists_element* child = nullptr;
        const vorn_result got =
            ask(maps, &vorn_lists_ram_model::child_get, element, context, position, uint8_t{1}, &child);
        if (vorn_not_found(got) || vorn::message_of(got) == vorn::Message::index_out_of_range || !child) break;
        VORN_TRY(got);
        uint32_t mc = 0;
        VORN_TRY(ask(maps, &vorn_lists_ram_model::mc_get, child, &mc));
        VORN_TRY(pairs.add({mc, weight}));
    }
    return vorn::ok;
}

vorn_result build_pairs(const Instance& instance, void* context, uint32_t item, vorn::Array<Pair, &Pair::id>& pairs) {
    if (const vorn_list* maps = instance.maps_list()) {
        vorn_lists_element* element = nullptr;
        VORN_TRY(ask(maps, &vorn_lists_ram_model::find_by_id, context, item, 0u, &element));
        if (!element) return VORN_STATUS(not_found);
        if (instance.macro) {
            uint32_t id = 0;
            VORN_TRY(ask(maps, &vorn_lists_ram_model::id_get, element, &id));
            if (const Item* macro = vorn_correlation_list_item(instance.macro.get(), id)) {
                for (const Pair& pair : macro->pairs) VORN_TRY(expand(maps, context, pair.id, pair.weight, pairs));
            }
        }
        VORN_TRY(pairs.sort());
    } else if (!instance.micro) {
        return VORN_FAIL(invalid_list);
    }
    const Item* micro = vorn_correlation_list_item(instance.micro.get(), item);
    if (!micro) return vorn::ok;
    // Micro pairs override the expanded ones: each replaces the weight of the first expanded pair of its id, or joins
    // the pairs. Those that join wait apart, so that the search sees the expanded pairs alone.
    vorn::Array<Pair, &Pair::id> joining;
    for (const Pair& pair : micro->pairs) {
        if (Pair* same = pairs.find(pair.id))
            same->weight = pair.weight;
        else
            VORN_TRY(joining.add(pair));
    }
    for (const Pair& pair : joining) VORN_TRY(pairs.add(pair));
    VORN_TRY(pairs.sort());
    return pairs.shrink();
}

vorn_result set_get(Store* store, void* source_data, uint32_t item, Set** set) {
    const Instance* instance = instance_of(store);
    VORN_TRY(check(instance));
    if (!set) return VORN_FAIL(invalid_argument);
    vorn::Owned<XmlSet> made = vorn::create<XmlSet>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->item = item;
    VORN_TRY(build_pairs(*instance, source_data, item, made->pairs));
    *set = made.take();
    return vorn::ok;
}

vorn_result set_release(Store*, Set* set) {
    VORN_TRY(check_set(set));
    set->store_magic = 0;
    vorn::destroy(xml_set(set));
    return vorn::ok;
}

vorn_result set_weight_get(Store*, Set* set, uint32_t id, uint32_t* weight) {
    VORN_TRY(check_set(set));
    if (!weight) return VORN_FAIL(invalid_argument);
    const Pair* found = xml_set(set)->pairs.find(id);
    *weight = found ? found->weight : 0;
    return vorn::ok;
}

vorn_result set_count_get(Store*, Set* set, uint32_t* count) {
    VORN_TRY(check_set(set));
    if (!count) return VORN_FAIL(invalid_argument);
    *count = xml_set(set)->pairs.size();
    return vorn::ok;
}

vorn_result set_entry_get(Store*, Set* set, uint32_t position, uint32_t* id, uint32_t* weight) {
    VORN_TRY(check_set(set));
    if (!id || !weight) return VORN_FAIL(invalid_argument);
    const Pair* pair = xml_set(set)->pairs.at(position);
    if (!pair) return VORN_FAIL(index_out_of_range);
    *id = pair->id;
    *weight = pair->weight;
    return vorn::ok;
}

vorn_result item_render(Store* store, void* source_data, uint32_t item, char** text) {
    if (!text) return VORN_FAIL(invalid_argument);
    uint32_t revision = 0;
    VORN_TRY(revision_get(store, &revision));
    Set* got = nullptr;
    VORN_TRY(set_get(store, source_data, item, &got));
    const vorn::Owned<XmlSet> set(xml_set(got));
    ItemText rendered(revision, item);
    for (const Pair& pair : set->pairs) {
        if (pair.weight != 0) rendered.add(pair);
    }
    return rendered.finish(text);
}

// ---- Updates ----

// A maps list newer than the revision, through the source with the force flag set: a registered copy, or none, says
// nothing of what the object holds.
vorn_result newer_maps(const char* name, uint32_t revision, void* source_data, const sdkmgr_lists_source* source,
                       MapsHandle& maps) {
    const char* service = nullptr;
    VORN_TRY(service_name(name, maps_descriptor, &service));
    if (!service || !source) return vorn::ok;
    vorn_list_handle* fresh = nullptr;
    VORN_TRY(vorn_lists_retrieve_newer(service, maps_language_id, revision, source_data, source,
                                       vorn::lists::load_flags::fuzzy, &fresh));
    maps.reset(fresh);
    return vorn::ok;
}

vorn_result newer_list(const char* name, const char* descriptor, uint32_t revision, void* source_data,
                       const sdkmgr_lists_source* source, vorn::Ref<List>& list) {
    const char* service = nullptr;
    VORN_TRY(service_name(name, descriptor, &service));
    if (!service) return vorn::ok;
    return vorn_correlation_list_get(service, revision, false, source_data, source, list);
}

vorn_result load_update(const char* name, uint32_t revision, void* source_data, const sdkmgr_lists_source* source,
                        const vorn_lists_correlates_intf*, Store** store) {
    if (!store) return VORN_FAIL(invalid_argument);
    Instance* instance = instance_of(*store);
    VORN_TRY(check(instance));
    // Whatever fails leaves the instance empty.
    vorn::Finally empty([&] {
        instance->maps.reset();
        instance->macro.reset();
        instance->micro.reset();
    });
    VORN_TRY(
        newer_list(name, macro_descriptor, revision_part(revision, macro_shift), source_data, source, instance->macro));
    VORN_TRY(newer_maps(name, revision_part(revision, maps_shift), source_data, source, instance->maps));
    VORN_TRY(
        newer_list(name, micro_descriptor, revision_part(revision, micro_shift), source_data, source, instance->micro));
    if (!instance->macro && !instance->maps && !instance->micro) return VORN_STATUS(not_found);
    // The lists that are not newer are those that the registry holds, or else loaded afresh.
    if (!instance->macro)
        VORN_TRY(correlation_list(name, macro_descriptor, source_data, source, nullptr, instance->macro));
    if (!instance->maps) VORN_TRY(maps_list(name, source_data, source, instance->maps));
    if (!instance->micro)
        VORN_TRY(correlation_list(name, micro_descriptor, source_data, source, nullptr, instance->micro));
    empty.cancel();
    return vorn::ok;
}

}  // namespace

constinit const vorn_lists_correlates_intf vorn::lists::correlates::xml_store{
    .store_create = create_store,
    .store_create_from_header = [](const correlatess_local_storage_init_data*, void*, const sdkmgr_lists_source*,
                                   Store**) { return VORN_FAIL(unsupported); },
    .store_destroy = destroy_store,
    .store_load_by_name = load_by_name,
    .store_load_from_source = load_from_source,
    .store_load_update = load_update,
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
