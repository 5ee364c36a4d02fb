// The storage reader: a list from its header record, and its element groups into the list's model.
#include <algorithm>

#include "lists/records/list.h"
#include "lists/sources/calls.h"
#include "lists/storage/records.h"
#include "lists/storage/storage.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/memory.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_parser_storage");

namespace {

using vorn::ok;
using vorn::lists::ask;
using Model = vorn_lists_ram_model;
using vorn::lists::storage::ElementRecord;
using vorn::lists::storage::GroupRecord;
using vorn::lists::storage::HeaderRecord;

// A mapped mc of the full model, linked once every group is in: one that is another element's own id is the trace of
// a descendant through which an ancestor was filed, and makes no link.
struct Mapped {
    vorn_lists_element* element;
    uint32_t mc;
};

// A default one, as for a group read on demand, has both pointers NULL. When mapped is set, ids
// must be set too, since read_element tests mapped alone before it adds to either.
struct GroupReading {
    vorn::Array<Mapped>* mapped = nullptr;  // NULL: links at once
    // With `mapped`: every id the records name as an element, a parent or a child.
    vorn::Array<uint32_t>* ids = nullptr;
};

// Levels count in a byte.
constexpr uint64_t most_levels = 255;

// An absent field answers a bare not-found and leaves the target as it was; a field that is
// present with the value 0 passes.
template <class T>
vorn_result required(const vorn::pb::Optional<T>& field, T* value) {
    if (!field.present) return VORN_STATUS(not_found);
    *value = field.value;
    return ok;
}

// Builds one element from its record and files it in the list's model. Until the element goes to
// element_add, each early return frees it through free_pending; all but the deferred mapped links
// is set before that.
vorn_result read_element(vorn_list* list, ElementRecord& stored, void* source_data, GroupReading& reading,
                         vorn_lists_element_callback on_element, void* callback_data) {
    const Model& model = *list->model_table;
    vorn_lists_element* element = nullptr;
    VORN_TRY(ask(list, &Model::element_create, source_data, &element));
    if (!element) return VORN_FAIL(out_of_memory);
    vorn::Finally free_pending([&] { ask(list, &Model::element_free, element); });
    if (stored.id.present) VORN_TRY(ask(list, &Model::id_set, element, stored.id.value));
    if (stored.mc.present) VORN_TRY(ask(list, &Model::mc_set, element, stored.mc.value));
    if (stored.level.present) VORN_TRY(ask(list, &Model::level_set, element, stored.level.value));
    if (stored.display && *stored.display) VORN_TRY(ask(list, &Model::display_set, element, stored.display));
    if (stored.index.present) VORN_TRY(ask(list, &Model::index_set, element, stored.index.value));
    if (stored.parent_id.present) {
        const uint64_t parent = stored.parent_id.value;
        VORN_TRY(ask(list, &Model::link_set, element, source_data, vorn::lists::link_kind::parent_id,
                     static_cast<const void*>(&parent), uint64_t{sizeof parent}));
    }
    for (const uint32_t child : stored.child_ids)
        VORN_TRY(ask(list, &Model::child_id_add, element, source_data, child));
    // A range needs both ends: with one of them missing the element gets none. fill sets
    // has_range_data before it loads any group.
    if (list->has_range_data && stored.low.present && stored.high.present) {
        VORN_TRY(ask(list, &Model::range_low_set, element, stored.low.value));
        VORN_TRY(ask(list, &Model::range_high_set, element, stored.high.value));
    }
    for (const auto* value : stored.values) {
        if (!value->name) continue;
        const vorn_result added = ask(list, &Model::value_add, element, value->name, value->value ? value->value : "");
        // A repeated name is dropped, and the rest is read on.
        if (vorn::message_of(added) == vorn::Message::duplicate_value) continue;
        VORN_TRY(added);
    }
    // When the whole list is being read, a later group may still name an id that a mapped mc
    // matches, so ids and links are only collected here and load_all decides at the end.
    const bool later = reading.mapped != nullptr;
    if (later) {
        if (stored.id.present) VORN_TRY(reading.ids->add(stored.id.value));
        if (stored.parent_id.present) VORN_TRY(reading.ids->add(stored.parent_id.value));
        for (const uint32_t child : stored.child_ids) VORN_TRY(reading.ids->add(child));
    }
    for (const uint32_t mc : stored.mapped_mcs) {
        if (later) continue;
        const uint64_t value = mc;
        VORN_TRY(ask(list, &Model::link_set, element, source_data, vorn::lists::link_kind::mapped_mc,
                     static_cast<const void*>(&value), uint64_t{sizeof value}));
    }
    free_pending.cancel();
    // A failed add has freed the element.
    VORN_TRY(model.element_add(list->model, &element, list->has_range_data ? 1 : 0));
    // Recorded only after the add has succeeded, so no pair points to an element that a failed add
    // has freed.
    for (const uint32_t mc : stored.mapped_mcs) {
        if (later) VORN_TRY(reading.mapped->add({element, mc}));
    }
    uint8_t flag = 0;
    if (on_element) VORN_TRY(on_element(callback_data, element, &flag));
    return ok;
}

vorn_result read_group(const void* data, uint64_t size, vorn_list* list, vorn_lists_element_callback on_element,
                       void* callback_data, void* source_data, GroupReading& reading) {
    // element_add is tested here because read_element calls it directly from the table.
    if (!data || !list || !list->model_table || !list->model_table->element_add) return VORN_FAIL(invalid_argument);
    vorn::pb::Unpacked<GroupRecord> group;
    VORN_TRY(vorn::pb::unpack(data, size, group.out()));
    // From the last element to the first; each leaves the record once it is in the model, so the record shrinks.
    auto& elements = group->elements;
    while (elements.count != 0) {
        ElementRecord* stored = elements.items[elements.count - 1];
        const vorn_result result =
            stored ? read_element(list, *stored, source_data, reading, on_element, callback_data) : ok;
        // The record is freed and uncounted before the result is tested, so that the group's own
        // clean-up after a failure does not meet it again. If the second of three elements fails,
        // one is left for that clean-up, and the element read first stays in the model.
        if (stored) vorn_pb_message_free_unpacked(&stored->header, nullptr);
        --elements.count;
        VORN_TRY(result);
    }
    return ok;
}

// Fetches the group under `key` through the list's source and reads it. An absent group reads as none.
vorn_result load_group(vorn_list* list, uint32_t key, void* source_data, GroupReading& reading,
                       vorn_lists_element_callback on_element = nullptr, void* callback_data = nullptr) {
    vorn::lists::Fetched fetched;
    VORN_TRY(vorn::lists::source_group_get(list->source, source_data, list->name.get(), key, fetched));
    // A source without the group slot ends here too, since the skipped call leaves fetched empty.
    if (fetched.empty()) return ok;
    if (fetched.format != vorn::lists::data_format::records || fetched.stream) return VORN_FAIL(unsupported);
    return read_group(fetched.data, fetched.size, list, on_element, callback_data, source_data, reading);
}

// Every group of a model that holds every element; groups that are absent or in another format are passed over.
vorn_result load_all(vorn_list* list, uint32_t group_size, void* source_data) {
    // A step of 0 would keep the walk below at its first key for ever.
    if (group_size == 0) return VORN_FAIL(invalid_format);
    vorn::Array<Mapped> mapped;
    vorn::Array<uint32_t> ids;
    GroupReading reading{&mapped, &ids};
    // The stored range: the elements read raise the list's highest value, which must not lengthen the walk.
    const uint64_t lowest = list->lowest_index, highest = list->highest_index;
    const auto load = [&](uint64_t key) -> vorn_result {
        const vorn_result result = load_group(list, static_cast<uint32_t>(key), source_data, reading);
        if (vorn_not_found(result) || vorn::message_of(result) == vorn::Message::unsupported) return ok;
        return result;
    };
    // A source that knows its groups is asked for those alone, however wide the header says the values are.
    vorn::Array<uint32_t> keys;
    bool listed = false;
    VORN_TRY(vorn::lists::source_group_keys(list->source, source_data, list->name.get(), keys, &listed));
    if (listed) {
        for (const uint32_t key : keys.span()) {
            // A key stands for the values from key to key + group_size - 1 and is fetched when
            // these meet the stored range. With a range of 1500 to 2500 and size 1000, key 1000
            // passes (2000 > 1500), key 500 does not (1500 > 1500 is false), nor does 3000. The
            // sum is 64-bit, so a key near the top cannot wrap to a small number.
            if (key <= highest && key + uint64_t{group_size} > lowest) VORN_TRY(load(key));
        }
    } else {
        // With a range of 100 to 2500 and size 1000 this asks for keys 100, 1100 and 2100. The
        // 64-bit key can step past the largest 32-bit value, where a 32-bit one would wrap and
        // walk on.
        for (uint64_t key = lowest; key <= highest; key += group_size) VORN_TRY(load(key));
    }
    // binary_search needs the ids in order; repeated ids do not matter. If 7 and 9 are mapped mcs
    // and some record names 7 as a child, while none names 9, only 9 becomes a link.
    VORN_TRY(ids.sort());
    const auto named = ids.span();
    for (const Mapped& each : mapped.span()) {
        if (std::binary_search(named.begin(), named.end(), each.mc)) continue;
        const uint64_t value = each.mc;
        VORN_TRY(ask(list, &Model::link_set, each.element, source_data, vorn::lists::link_kind::mapped_mc,
                     static_cast<const void*>(&value), uint64_t{sizeof value}));
    }
    return ok;
}

// Carries the header over to the new list, then loads its groups or prepares for loading them on
// demand. The order matters: group size, source data and has_range_data are in place before
// load_all runs, and load_finish comes last. A failure midway leaves the list half filled, and the
// caller then does not add it.
vorn_result fill(vorn_list* list, const HeaderRecord& header, void* source_data) {
    if (header.name && !(list->name = vorn::Block<char>(vorn_string_dup(header.name)))) return VORN_FAIL(out_of_memory);
    uint32_t language = 0, group_size = 0;
    VORN_TRY(required(header.language_id, &language));
    // Language 0 sets no language text. Twelve bytes hold the ten digits of the largest 32-bit
    // number and the terminator.
    if (language != 0) {
        char text[12];
        vorn_string_from_uint(language, text, sizeof text);
        if (!(list->language_id = vorn::Block<char>(vorn_string_dup(text)))) return VORN_FAIL(out_of_memory);
    }
    VORN_TRY(required(header.id, &list->id));
    VORN_TRY(required(header.revision, &list->revision));
    VORN_TRY(required(header.group_size, &group_size));
    const uint64_t size_option = group_size;
    VORN_TRY(ask(list, &Model::model_set_option, vorn::lists::model_option::group_size,
                 static_cast<const void*>(&size_option), uint64_t{sizeof size_option}));
    VORN_TRY(ask(list, &Model::model_set_option, vorn::lists::model_option::source_data,
                 static_cast<const void*>(&source_data), uint64_t{sizeof source_data}));

    const uint64_t levels = header.levels.count;
    if (levels > most_levels) return VORN_FAIL(invalid_format);
    // At least one counter is requested, so a list without levels does not ask for an empty block,
    // whose NULL would look like lack of memory.
    vorn::Block<uint32_t> counts = vorn::allocate<uint32_t>(levels == 0 ? 1 : levels);
    if (!counts) return VORN_FAIL(out_of_memory);
    for (uint64_t at = 0; at < levels; ++at) {
        const auto* level = header.levels.items[at];
        if (!level || !level->element_count.present) return VORN_STATUS(not_found);
        if (level->element_count.value == 0) return VORN_FAIL(invalid_argument);
        counts.get()[at] = level->element_count.value;
    }
    list->level_counts = std::move(counts);
    list->level_count = static_cast<uint32_t>(levels);
    VORN_TRY(vorn_list_catalog_resolve(list));

    uint32_t has_range = 0;
    VORN_TRY(required(header.lowest, &list->lowest_index));
    VORN_TRY(required(header.highest, &list->highest_index));
    VORN_TRY(required(header.has_range_data, &has_range));
    list->has_range_data = has_range != 0;
    // Absent and 0 both clear the flag, so the result does not depend on the flags the list was
    // created with.
    if (header.fuzzy.present && header.fuzzy.value) {
        list->flags |= vorn::lists::list_flags::fuzzy;
    } else {
        list->flags &= ~vorn::lists::list_flags::fuzzy;
    }

    VORN_TRY(ask(list, &Model::model_set_loader, vorn_lists_parser_storage_group_load));
    uint8_t whole = 0;
    VORN_TRY(ask(list, &Model::model_is_kind, vorn::lists::model_kind::whole, &whole));
    if (whole) {
        VORN_TRY(load_all(list, group_size, source_data));
    } else {
        // Later group loads read through source_data, so it is needed beyond this call; the other
        // branch has fetched its groups already.
        vorn_list_source_data_keep(list, source_data);
    }
    return ask(list, &Model::load_finish);
}

}  // namespace

vorn_result vorn_lists_parser_storage_read(void* source_data, const void* data, uint64_t size,
                                           vorn::lists::Lists* lists, const vorn_lists_load_context* context) {
    if (!data || !lists || !context) return VORN_FAIL(invalid_argument);
    vorn_list* made = nullptr;
    VORN_TRY(vorn_list_create(&made, context));
    vorn::Ref<vorn_list> list(made);
    vorn::pb::Unpacked<HeaderRecord> header;
    VORN_TRY(vorn::pb::unpack(data, size, header.out()));
    VORN_TRY(fill(list.get(), *header, source_data));
    return lists->add(std::move(list));
}

// The loader that fill gives to the model. Its reading has no collecting arrays, so mapped links
// are set at once, without the check against ids that load_all makes.
vorn_result vorn_lists_parser_storage_group_load(vorn_list* list, uint32_t, uint32_t group_key, uint8_t,
                                                 vorn_lists_element_callback on_element, void* callback_data,
                                                 void* source_data) {
    if (!list) return VORN_FAIL(invalid_argument);
    GroupReading reading;
    return load_group(list, group_key, source_data, reading, on_element, callback_data);
}

// Reads a group whose bytes the caller already has, and leaves them to the caller. read_group
// tests data and list.
vorn_result vorn_lists_parser_storage_group_read(const void* data, uint64_t size, vorn_list* list,
                                                 vorn_lists_element_callback on_element, void* callback_data,
                                                 void* source_data) {
    GroupReading reading;
    return read_group(data, size, list, on_element, callback_data, source_data, reading);
}
