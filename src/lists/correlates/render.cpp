#include "lists/correlates/render.h"

#include "lists/correlates/item_text.h"
#include "lists/correlates/records.h"
#include "lists/correlates/walk.h"
#include "lists/package.h"
#include "lists/sources/tables.h"
#include "runtime/containers/vector2.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_correlates");

namespace {

using namespace vorn::lists::correlates;
using vorn::lists::sink_begin;
using vorn::lists::sink_commit;
using vorn::lists::sink_group_write;
using vorn::lists::sink_header_write;

vorn_result check(const vorn_correlates_handle* handle) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!handle) return VORN_FAIL(invalid_argument);
    if (handle->magic != vorn_correlates_handle::type_value) return VORN_FAIL(wrong_handle_type);
    if (!handle->object || !handle->object->store_table) return VORN_FAIL(invalid_argument);
    return vorn::ok;
}

// What every rendering writes first.
struct Facts {
    const char* name = nullptr;
    uint32_t id = 0;
    uint32_t revision = 0;
};

vorn_result facts_of(const vorn_correlates& object, Facts& facts) {
    const vorn_lists_correlates_intf& table = *object.store_table;
    VORN_TRY(table.store_revision_get(object.store, &facts.revision));
    VORN_TRY(table.store_name_get(object.store, &facts.name));
    return table.store_id_get(object.store, &facts.id);
}

// Gets the item's set; `skip` says that the item has none to render.
vorn_result get_set(HeldSet& set, void* context, uint32_t item, uint32_t& pairs, bool& skip) {
    skip = false;
    const vorn_result got = set.get(context, item);
    if (vorn_not_found(got)) {
        skip = true;
        return vorn::ok;
    }
    VORN_TRY(got);
    const vorn_result counted = set.count(&pairs);
    skip = vorn_not_found(counted);
    return skip ? vorn::ok : counted;
}

// Calls `write(item, set, pairs)` for each item of the handle's store that has a set to render, in the store's order.
vorn_result for_each_set(const vorn_correlates_handle& handle, auto write) {
    const vorn_correlates& object = *handle.object;
    const vorn_lists_correlates_intf& table = *object.store_table;
    return for_each_item(table, object.store, [&](uint32_t item) -> vorn_result {
        HeldSet set(table, object.store);
        uint32_t pairs = 0;
        bool skip = false;
        VORN_TRY(get_set(set, handle.context, item, pairs, skip));
        if (skip) return vorn::ok;
        return write(item, set, pairs);
    });
}

vorn_result render_kind_xml(vorn_correlates_handle* handle, uint32_t minimum_weight, void* sink_data,
                            const sdkmgr_lists_sink* sink) {
    Facts facts;
    VORN_TRY(facts_of(*handle->object, facts));
    VORN_TRY(sink_begin(sink, sink_data, facts.name, facts.id, nullptr, facts.revision));
    char* rendered = nullptr;
    VORN_TRY(vorn_correlates_render_xml(handle, minimum_weight, &rendered));
    vorn::Block<char> text(rendered);
    if (sink && sink->group_write) {
        // The text belongs to the sink once it is written.
        const vorn_result written =
            sink->group_write(sink_data, facts.name, 0, text.get(), vorn_string_size(text.get()));
        VORN_TRY(written);
        static_cast<void>(text.take());
    }
    return sink_commit(sink, sink_data, facts.name);
}

}  // namespace

vorn_result vorn_correlates_render_xml(vorn_correlates_handle* handle, uint32_t minimum_weight, char** text) {
    VORN_TRY(check(handle));
    if (!text) return VORN_FAIL(invalid_argument);
    const vorn_correlates& object = *handle->object;
    Facts facts;
    VORN_TRY(facts_of(object, facts));

    const vorn::Ref<vorn_xml_element> root(vorn_xml_element_create("LIST"));
    if (!root) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_xml_element_set_attribute(root.get(), "NAME", facts.name));
    VORN_TRY(set_number(root.get(), "ID", facts.id));
    VORN_TRY(set_number(root.get(), "REV", facts.revision));

    const auto write_item = [&](uint32_t item, const HeldSet& set, uint32_t pairs) -> vorn_result {
        vorn_xml_element* element = vorn_xml_element_create("ELEMENT");
        if (!element) return VORN_FAIL(out_of_memory);
        if (const vorn_result added = vorn_xml_element_add_child(root.get(), element)) {
            vorn_xml_element_free(element);
            return VORN_REPORT(added);
        }
        VORN_TRY(set_number(element, "ID", item));
        return set.for_each_pair(pairs, [&](const Pair& pair) -> vorn_result {
            if (!weighty(pair, minimum_weight)) return vorn::ok;
            vorn_xml_element* correlate = vorn_xml_element_create("CORRELATE");
            if (!correlate) return VORN_FAIL(out_of_memory);
            if (const vorn_result added = vorn_xml_element_add_child(element, correlate)) {
                vorn_xml_element_free(correlate);
                return VORN_REPORT(added);
            }
            // Written with "%d", as the service reads them.
            VORN_TRY(add_number(correlate, "ID", static_cast<int32_t>(pair.id)));
            return add_number(correlate, "WEIGHT", static_cast<int32_t>(pair.weight));
        });
    };
    VORN_TRY(for_each_set(*handle, write_item));
    return render(root.get(), text);
}

vorn_result vorn_correlates_render_storage(vorn_correlates_handle* handle, uint32_t minimum_weight, void* sink_data,
                                           const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                                           vorn_correlates_handle** made) {
    VORN_TRY(check(handle));
    if (!sink || !sink->begin || !sink->commit || !sink->init_data_write || !sink->group_write) {
        return VORN_FAIL(invalid_argument);
    }
    const vorn_correlates& object = *handle->object;
    Facts facts;
    VORN_TRY(facts_of(object, facts));
    VORN_TRY(sink_begin(sink, sink_data, facts.name, facts.id, nullptr, facts.revision));

    // A lowest of 0 counts as not yet set, so an item 0 is written but not counted.
    uint32_t lowest = 0, highest = 0;
    const auto write_item = [&](uint32_t item, const HeldSet& set, uint32_t pairs) -> vorn_result {
        highest = std::max(highest, item);
        if (lowest == 0 || item < lowest) lowest = item;

        vorn::Array<correlates_local_storage_correlation> correlations;
        VORN_TRY(correlations.reserve(pairs));
        const auto keep = [&](const Pair& pair) -> vorn_result {
            if (!weighty(pair, minimum_weight)) return vorn::ok;
            correlates_local_storage_correlation correlation;
            correlation.mc = pair.id;
            correlation.weight = static_cast<int32_t>(pair.weight);
            return correlations.add(correlation);
        };
        VORN_TRY(set.for_each_pair(pairs, keep));
        vorn::Array<correlates_local_storage_correlation*> pointers;
        VORN_TRY(pointers.reserve(correlations.size()));
        for (correlates_local_storage_correlation& correlation : correlations) VORN_TRY(pointers.add(&correlation));

        correlates_local_storage_set record;
        record.mc = item;
        record.correlation.items = pointers.begin();
        record.correlation.count = pointers.size();
        vorn::Block<uint8_t> buffer;
        uint64_t size = 0;
        VORN_TRY(pack(record.header, buffer, size));
        return sink_group_write(sink, sink_data, facts.name, item, buffer.get(), size);
    };
    VORN_TRY(for_each_set(*handle, write_item));

    correlatess_local_storage_init_data header;
    header.yelt_list_name = facts.name;
    header.yelt_list_id = facts.id;
    header.yelt_list_rev_level = facts.revision;
    header.lowest_index = lowest;
    header.highest_index = highest;
    {
        vorn::Block<uint8_t> buffer;
        uint64_t size = 0;
        VORN_TRY(pack(header.header, buffer, size));
        VORN_TRY(sink_header_write(sink, sink_data, facts.name, buffer.get(), size));
    }
    VORN_TRY(sink_commit(sink, sink_data, facts.name));
    if (!store_source || !made) return vorn::ok;

    // Only a committed copy is registered and handed out.
    vorn_correlates* stored = nullptr;
    VORN_TRY(vorn_correlates_create_stored(object.name.get(), &header, sink_data, store_source, &stored));
    return vorn_correlates_handle_make(stored, sink_data, made);
}

vorn_result vorn_lists_correlates_render(vorn_correlates_handle* handle, uint32_t kind, uint32_t minimum_weight,
                                         void* sink_data, const sdkmgr_lists_sink* sink,
                                         const sdkmgr_lists_source* store_source, vorn_correlates_handle** made) {
    VORN_TRY(check(handle));
    if (kind == render_kind::xml) return render_kind_xml(handle, minimum_weight, sink_data, sink);
    if (kind == render_kind::records) {
        return vorn_correlates_render_storage(handle, minimum_weight, sink_data, sink, store_source, made);
    }
    return VORN_FAIL(invalid_argument);
}
