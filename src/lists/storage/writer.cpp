// The storage writer: the list's elements filed under index values, cut into groups that stay under a byte budget.
#include "lists/xml/writer.h"

#include <algorithm>
#include <cstring>

#include "lists/lists.h"
#include "lists/records/related.h"
#include "lists/registry/registry.h"
#include "lists/sources/calls.h"
#include "lists/storage/records.h"
#include "lists/storage/storage.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/bytes.h"
#include "runtime/core/memory.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

using vorn::ok;
using vorn::lists::ask;
using Model = vorn_lists_ram_model;
using vorn::lists::storage::CountingAllocator;
using vorn::lists::storage::ElementRecord;
using vorn::lists::storage::GroupRecord;
using vorn::lists::storage::HeaderRecord;
using vorn::lists::storage::LevelRecord;
using vorn::lists::storage::ValueRecord;

// Stored groups depend on these: a reader takes the group size from the header.
constexpr uint64_t first_budget = 0x3C00;
constexpr uint32_t largest_group = 0x10000;
constexpr uint64_t margin = 136;

// An element that the walk met at an index value, filed under a value (its mc, or the value it was reached through),
// in the order of filing.
struct Filing {
    vorn_lists_element* element;
    uint32_t at;     // the index value: its group holds the element
    uint32_t value;  // filed under
};

bool not_found(vorn_result result) { return vorn_not_found(result); }
bool past_the_end(vorn_result result) { return vorn::message_of(result) == vorn::Message::index_out_of_range; }

struct Writer {
    vorn_list* list;
    void* context;
    uint32_t levels = 0;        // written
    vorn::Array<uint32_t> ids;  // every id, mc and mapped mc: the values at which a look-up by id finds
    vorn::Array<uint32_t> values;
    vorn::Array<Filing> filings;
    uint32_t at = 0;  // the index value being walked
};

vorn_result file(Writer& writer, vorn_lists_element* element, uint32_t value) {
    return writer.filings.add({element, writer.at, value});
}

vorn_result level_of(Writer& writer, vorn_lists_element* element, uint32_t* level) {
    return ask(writer.list, &Model::level_get, element, level);
}

vorn_result mc_of(Writer& writer, vorn_lists_element* element, uint32_t* mc) {
    return ask(writer.list, &Model::mc_get, element, mc);
}

// Every value at which some step can find an element: positions, ids, mcs and mapped mcs, range values and hashes.
vorn_result gather_values(Writer& writer) {
    vorn_list* list = writer.list;
    uint32_t widest = 0;
    const auto add_id = [&](uint32_t value) -> vorn_result {
        VORN_TRY(writer.ids.add(value));
        return writer.values.add(value);
    };
    for (uint32_t level = 1; level <= writer.levels; ++level) {
        uint32_t count = 0;
        VORN_TRY(ask(list, &Model::level_element_count_get, level, &count));
        widest = std::max(widest, count);
        for (uint32_t at = 0; at < count; ++at) {
            vorn_lists_element* element = nullptr;
            const vorn_result found = ask(list, &Model::find_by_level_index, writer.context, level, at, &element);
            if (not_found(found) || past_the_end(found) || !element) continue;
            VORN_TRY(found);
            uint32_t id = 0, mc = 0, low = 0, high = 0, children = 0;
            VORN_TRY(ask(list, &Model::id_get, element, &id));
            VORN_TRY(mc_of(writer, element, &mc));
            VORN_TRY(add_id(id));
            VORN_TRY(add_id(mc));
            if (list->has_range_data && ask(list, &Model::range_get, element, &low, &high) == ok) {
                for (uint64_t value = low; value <= std::min(high, list->highest_index) && low <= high; ++value) {
                    VORN_TRY(writer.values.add(static_cast<uint32_t>(value)));
                }
            }
            VORN_TRY(ask(list, &Model::child_count_get, element, uint8_t{1}, &children));
            for (uint32_t n = 0; n < children; ++n) {
                vorn_lists_element* child = nullptr;
                if (ask(list, &Model::child_get, element, writer.context, n, uint8_t{1}, &child) != ok || !child)
                    continue;
                VORN_TRY(ask(list, &Model::id_get, child, &id));
                VORN_TRY(add_id(id));
            }
        }
    }
    uint32_t count = 0;
    VORN_TRY(ask(list, &Model::element_count_get, &count));
    for (uint32_t at = 0; at < count; ++at) {
        uint32_t mc = 0;
        if (ask(list, &Model::element_mc_at, at, &mc) == ok) VORN_TRY(add_id(mc));
    }
    for (uint32_t value = 0; value < widest; ++value) VORN_TRY(writer.values.add(value));
    for (uint32_t hash = 0; hash <= 0xFF; ++hash) VORN_TRY(writer.values.add(hash));
    VORN_TRY(writer.ids.sort());
    return writer.values.sort();
}

bool is_id(const Writer& writer, uint32_t value) {
    const auto all = writer.ids.span();
    return std::binary_search(all.begin(), all.end(), value);
}

// The filings of one index value, at every level in turn: by position, by range, by id, by display hash.
vorn_result file_value(Writer& writer, uint32_t value) {
    vorn_list* list = writer.list;
    for (uint32_t level = 1; level <= writer.levels; ++level) {
        vorn_lists_element* element = nullptr;
        uint32_t mc = 0, found_level = 0;
        vorn_result result = ask(list, &Model::find_by_level_index, writer.context, level, value, &element);
        if (result == ok && element) {
            VORN_TRY(mc_of(writer, element, &mc));
            VORN_TRY(file(writer, element, mc));
        } else if (!not_found(result) && !past_the_end(result)) {
            VORN_TRY(result);
        }
        if (!not_found(result) && list->has_range_data) {
            element = nullptr;
            result = ask(list, &Model::find_by_range, writer.context, value, level, &element);
            if (result == ok && element) {
                VORN_TRY(level_of(writer, element, &found_level));
                VORN_TRY(mc_of(writer, element, &mc));
                if (found_level <= writer.levels) VORN_TRY(file(writer, element, mc));
            } else if (!not_found(result)) {
                VORN_TRY(result);
            }
        }
        // Only at the values of ids, so that the model's fall-back to ranges files no range value as a mapped mc.
        if (value != 0 && is_id(writer, value)) {
            element = nullptr;
            result = ask(list, &Model::find_by_id, writer.context, value, level, &element);
            if (result == ok && element) {
                uint32_t id = 0;
                VORN_TRY(level_of(writer, element, &found_level));
                VORN_TRY(ask(list, &Model::id_get, element, &id));
                VORN_TRY(mc_of(writer, element, &mc));
                if (found_level <= writer.levels) VORN_TRY(file(writer, element, id == value ? mc : value));
            } else if (!not_found(result)) {
                VORN_TRY(result);
            }
        }
        if (level != 1 || value > 0xFF) continue;
        uint32_t count = 0;
        VORN_TRY(ask(list, &Model::hash_bucket_count, value, &count));
        for (uint32_t n = 0; n < count; ++n) {
            element = nullptr;
            VORN_TRY(ask(list, &Model::hash_bucket_get, value, n, &element));
            if (!element) continue;
            VORN_TRY(level_of(writer, element, &found_level));
            VORN_TRY(mc_of(writer, element, &mc));
            if (found_level <= writer.levels) VORN_TRY(file(writer, element, mc));
        }
    }
    return ok;
}

// Computed once: the writer then cuts the same filings at each group size it tries.
vorn_result gather_filings(Writer& writer) {
    VORN_TRY(gather_values(writer));
    bool first = true;
    uint32_t last = 0;
    for (const uint32_t value : writer.values.span()) {
        if ((!first && value == last) || value > writer.list->highest_index) continue;
        first = false;
        last = value;
        writer.at = value;
        VORN_TRY(file_value(writer, value));
    }
    return ok;
}

// ---- Groups ----

// Grows a repeated field of the record by doubling, from the group's allocator.
template <class T>
bool append(CountingAllocator& allocator, vorn::pb::Repeated<T>& field, T item) {
    const uint64_t count = field.count;
    if (count == 0 || (count & (count - 1)) == 0) {
        const uint64_t capacity = count == 0 ? 2 : count * 2;
        T* grown = static_cast<T*>(allocator.allocate(capacity * vorn::size_of<T>));
        if (!grown) return false;
        if (count != 0) std::memcpy(grown, field.items, count * vorn::size_of<T>);
        if (field.items) allocator.free(field.items);
        field.items = grown;
    }
    field.items[field.count++] = item;
    return true;
}

const char* copy(CountingAllocator& allocator, const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    auto* made = static_cast<char*>(allocator.allocate(length + 1));
    if (made) std::memcpy(made, text, length + 1);
    return made;
}

struct Group {
    explicit Group(uint64_t limit) : budget(limit) {}
    ~Group() {
        if (record) vorn_pb_message_free_unpacked(&record->header, &allocator.allocator);
    }

    vorn_result start() {
        void* block = allocator.allocate(sizeof(GroupRecord));
        if (!block) return VORN_FAIL(out_of_memory);
        record = new (block) GroupRecord{};
        return ok;
    }

    uint64_t budget;
    CountingAllocator allocator;
    GroupRecord* record = nullptr;
    vorn::Map64<ElementRecord> by_id;  // borrowed from the record
};

vorn_result build_element(Writer& writer, Group& group, vorn_lists_element* element, uint32_t id,
                          ElementRecord** made) {
    vorn_list* list = writer.list;
    CountingAllocator& allocator = group.allocator;
    void* block = allocator.allocate(sizeof(ElementRecord));
    if (!block) return VORN_FAIL(out_of_memory);
    ElementRecord* stored = new (block) ElementRecord{};
    vorn::Finally free_it([&] { vorn_pb_message_free_unpacked(&stored->header, &allocator.allocator); });

    uint32_t mc = 0, level = 0, low = 0, high = 0, count = 0, position = 0;
    VORN_TRY(mc_of(writer, element, &mc));
    stored->id = id;
    stored->mc = mc;
    VORN_TRY(ask(list, &Model::child_count_get, element, uint8_t{1}, &count));
    VORN_TRY(level_of(writer, element, &level));
    // Child ids are kept also on the last level written; a reader gives that level no children. Stub children are
    // passed over here: asked for by their place among the others, a child is found by a walk from the first.
    for (uint32_t n = 0; n < count; ++n) {
        vorn_lists_element* child = nullptr;
        VORN_TRY(ask(list, &Model::child_get, element, writer.context, n, uint8_t{1}, &child));
        uint8_t stub = 0;
        VORN_TRY(ask(list, &Model::stub_get, child, &stub));
        if (stub) continue;
        uint32_t child_id = 0;
        VORN_TRY(ask(list, &Model::id_get, child, &child_id));
        if (!append(allocator, stored->child_ids, child_id)) return VORN_FAIL(out_of_memory);
    }
    const char* display = nullptr;
    VORN_TRY(ask(list, &Model::display_get, element, &display));
    if (display && *display && !(stored->display = copy(allocator, display))) return VORN_FAIL(out_of_memory);
    VORN_TRY(ask(list, &Model::range_get, element, &low, &high));
    stored->low = low;
    stored->high = high;
    stored->level = level;
    vorn_lists_element* parent = nullptr;
    const vorn_result has_parent = ask(list, &Model::parent_get, element, writer.context, &parent);
    if (has_parent == ok && parent) {
        uint32_t parent_id = 0;
        VORN_TRY(ask(list, &Model::id_get, parent, &parent_id));
        stored->parent_id = parent_id;
    } else if (!not_found(has_parent)) {
        VORN_TRY(has_parent);
    }
    // An element left out of its level has no position, and is stored without one.
    if (ask(list, &Model::position_get, element, &position) == ok) stored->index = position;
    VORN_TRY(ask(list, &Model::value_count_get, element, &count));
    for (uint32_t n = 0; n < count; ++n) {
        const char* name = nullptr;
        const char* text = nullptr;
        VORN_TRY(ask(list, &Model::value_get_by_index, element, n, &name, &text));
        void* value_block = allocator.allocate(sizeof(ValueRecord));
        if (!value_block) return VORN_FAIL(out_of_memory);
        auto* value = new (value_block) ValueRecord{};
        if (!append(allocator, stored->values, value)) {
            allocator.free(value_block);
            return VORN_FAIL(out_of_memory);
        }
        if ((name && !(value->name = copy(allocator, name))) || (text && !(value->value = copy(allocator, text)))) {
            return VORN_FAIL(out_of_memory);
        }
    }
    free_it.cancel();
    *made = stored;
    return ok;
}

// What adding a filing did: `full` when the group has grown past what its budget allows; `built` the bytes of the
// element's record when the group did not hold it yet.
struct Added {
    bool full = false;
    uint32_t id = 0;
    uint64_t built = 0;
};

vorn_result add_filing(Writer& writer, Group& group, const Filing& filing, Added* added) {
    *added = {};
    uint32_t& id = added->id;
    VORN_TRY(ask(writer.list, &Model::id_get, filing.element, &id));
    ElementRecord* stored = group.by_id.find(id);
    if (!stored) {
        const uint64_t before = group.allocator.bytes;
        VORN_TRY(build_element(writer, group, filing.element, id, &stored));
        if (group.allocator.bytes > group.budget || !append(group.allocator, group.record->elements, stored)) {
            vorn_pb_message_free_unpacked(&stored->header, &group.allocator.allocator);
            added->full = true;
            return ok;
        }
        added->built = group.allocator.bytes - before;
        VORN_TRY(group.by_id.insert(id, stored));
    }
    // Filings come by rising value, so a repeated value is the last one added.
    const auto& mapped = stored->mapped_mcs;
    if (filing.value != stored->mc.value && (mapped.count == 0 || mapped.items[mapped.count - 1] != filing.value)) {
        if (!append(group.allocator, stored->mapped_mcs, filing.value)) return VORN_FAIL(out_of_memory);
    }
    added->full = group.budget < group.allocator.bytes + margin;
    return ok;
}

// An element is stored in every group that files it, an ancestor in the group of each of its descendants. A record of
// at least 1/large_share of the budget (a parent of many children) may take this many budgets in copies over all
// groups: smaller groups would copy it into a group for each few of its children, and the records would grow with the
// square of the children.
constexpr uint64_t large_share = 16;
constexpr uint64_t copies_allowed = 4;

// The bytes that the copies of one large record take over the groups of a cut.
struct Copies {
    uint32_t id;
    uint64_t bytes;
};

// How a cut went: every group fitted, a group outgrew the budget, or a large record was copied too often.
enum class Cut { fits, group_full, spread };

// Calls `each` with every group that is not empty, with its key, while it answers 0. The walk stops at the first group
// that outgrows the budget, or at the first large record whose copies pass what they may take.
vorn_result cut(Writer& writer, uint64_t budget, uint32_t size, Cut* how, auto each) {
    *how = Cut::fits;
    vorn::Array<Copies, &Copies::id> copies;
    const auto all = writer.filings.span();
    for (size_t at = 0; at < all.size();) {
        const uint64_t key = all[at].at / size * uint64_t{size};
        Group group(budget);
        VORN_TRY(group.start());
        for (; at < all.size() && all[at].at < key + size; ++at) {
            Added added;
            VORN_TRY(add_filing(writer, group, all[at], &added));
            if (added.full) {
                *how = Cut::group_full;
                return ok;
            }
            if (added.built == 0 || added.built * large_share < budget) continue;
            Copies* copied = copies.find(added.id);
            if (!copied) VORN_TRY(copies.add({added.id, 0}, &copied));
            copied->bytes += added.built;
            if (copied->bytes > copies_allowed * budget) {
                *how = Cut::spread;
                return ok;
            }
        }
        VORN_TRY(each(static_cast<uint32_t>(key), group));
    }
    return ok;
}

// The largest power-of-two size that fits every group in the budget, which doubles when single values do not fit or
// when a large record is copied too often.
vorn_result choose_size(Writer& writer, uint64_t* budget, uint32_t* size) {
    Cut how = Cut::fits;
    for (*budget = first_budget;; *budget *= 2) {
        for (*size = largest_group; *size >= 1; *size /= 2) {
            VORN_TRY(cut(writer, *budget, *size, &how, [](uint32_t, Group&) { return ok; }));
            // Smaller groups would only copy more.
            if (how != Cut::group_full) break;
        }
        if (how == Cut::fits) return ok;
        if (*budget > UINT64_MAX / 4) return VORN_FAIL(out_of_memory);
    }
}

uint32_t number_of(const char* text) {
    uint32_t value = 0;
    for (const char* at = text; at && *at >= '0' && *at <= '9'; ++at)
        value = value * 10 + static_cast<uint32_t>(*at - '0');
    return value;
}

vorn_result write_header(Writer& writer, uint32_t size, void* sink_data, const sdkmgr_lists_sink* sink,
                         vorn::Block<char>& data, uint64_t& data_size) {
    vorn_list* list = writer.list;
    CountingAllocator allocator;
    void* block = allocator.allocate(sizeof(HeaderRecord));
    if (!block) return VORN_FAIL(out_of_memory);
    auto* header = new (block) HeaderRecord{};
    const vorn::Finally free_header([&] { vorn_pb_message_free_unpacked(&header->header, &allocator.allocator); });
    if (list->name && !(header->name = copy(allocator, list->name.get()))) return VORN_FAIL(out_of_memory);
    header->id = list->id;
    header->revision = list->revision;
    header->language_id = number_of(list->language_id.get());
    header->group_size = size;
    header->lowest = list->lowest_index;
    header->highest = list->highest_index;
    header->has_range_data = list->has_range_data ? 1u : 0u;
    header->fuzzy = (list->flags & vorn::lists::list_flags::fuzzy) != 0;
    for (uint32_t level = 1; level <= writer.levels; ++level) {
        uint32_t count = 0;
        VORN_TRY(ask(list, &Model::level_element_count_get, level, &count));
        void* level_block = allocator.allocate(sizeof(LevelRecord));
        if (!level_block) return VORN_FAIL(out_of_memory);
        auto* entry = new (level_block) LevelRecord{};
        entry->element_count = count;
        if (!append(allocator, header->levels, entry)) {
            allocator.free(level_block);
            return VORN_FAIL(out_of_memory);
        }
    }
    VORN_TRY(vorn::lists::storage::pack(&header->header, reinterpret_cast<void**>(data.out()), &data_size));
    return vorn::lists::sink_header_write(sink, sink_data, list->name.get(), data.get(), data_size);
}

// The stored copy, read back from the header just written, in a partial model that fetches from the sink's store.
// It is registered only once the commit has succeeded.
vorn_result stored_copy(vorn_list* list, const vorn::Block<char>& header, uint64_t size, void* sink_data,
                        const sdkmgr_lists_source* store_source, vorn_list_handle** stored) {
    vorn_lists_load_context context{list->name.get(), store_source, nullptr,
                                    list->flags | vorn::lists::load_flags::partial};
    VORN_TRY(vorn_lists_model_get(context.load_flags, &context.model));
    vorn::lists::Lists read;
    VORN_TRY(vorn_lists_parser_storage_read(sink_data, header.get(), size, &read, &context));
    vorn::Ref<vorn_list> copy = read.take_at(0);
    read.clear();
    VORN_TRY(vorn_lists_manager_register(copy.get(), vorn_lists_related_link, vorn_list_destroy_cb));
    // The registry holds the copy now, and the handle takes over that holder.
    vorn_list* registered = copy.take();
    const vorn_result made = vorn_lists_handle_create(registered, sink_data, stored);
    if (made != ok) vorn_list_release(registered);
    return made;
}

vorn_result write(Writer& writer, void* sink_data, const sdkmgr_lists_sink* sink,
                  const sdkmgr_lists_source* store_source, vorn_list_handle** stored) {
    vorn_list* list = writer.list;
    const char* name = list->name.get();
    VORN_TRY(vorn::lists::sink_begin(sink, sink_data, name, list->id, list->language_id.get(), list->revision));
    VORN_TRY(gather_filings(writer));
    uint64_t budget = 0;
    uint32_t size = 0;
    VORN_TRY(choose_size(writer, &budget, &size));
    Cut how = Cut::fits;
    const auto write_group = [&](uint32_t key, Group& group) -> vorn_result {
        vorn::Block<char> data;
        uint64_t data_size = 0;
        VORN_TRY(vorn::lists::storage::pack(&group.record->header, reinterpret_cast<void**>(data.out()), &data_size));
        if (data_size == 0) return ok;
        return vorn::lists::sink_group_write(sink, sink_data, name, key, data.get(), data_size);
    };
    VORN_TRY(cut(writer, budget, size, &how, write_group));
    if (how != Cut::fits) return VORN_FAIL(unfathomable);
    vorn::Block<char> header;
    uint64_t header_size = 0;
    VORN_TRY(write_header(writer, size, sink_data, sink, header, header_size));
    VORN_TRY(vorn::lists::sink_commit(sink, sink_data, name));
    if (!stored || !store_source) return ok;
    return stored_copy(list, header, header_size, sink_data, store_source, stored);
}

}  // namespace

vorn_result vorn_lists_storage_write(vorn_list* list, void* context, uint32_t level, uint32_t flags, void* sink_data,
                                     const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                                     vorn_list_handle** stored) {
    vorn::set_if_wanted(stored, nullptr);
    // A storage render's flags have a bit outside these two, or are both of them.
    constexpr uint32_t both = vorn::lists::render_flags::submit_id | vorn::lists::render_flags::one_level;
    if ((flags & ~both) == 0 && flags != both) return VORN_FAIL(unsupported);
    if (!list || !sink || !sink->begin || !sink->commit || !sink->init_data_write || !sink->group_write) {
        return VORN_FAIL(invalid_argument);
    }
    if (list->magic != vorn_list::type_value) return VORN_FAIL(wrong_handle_type);
    // The caller's handle holds the list for the whole write.
    VORN_TRY(ask(list, &Model::hash_index_build));
    const vorn::Finally drop([&] { ask(list, &Model::hash_index_drop); });
    Writer writer{list, context};
    VORN_TRY(ask(list, &Model::level_count_get, &writer.levels));
    if (level != 0) writer.levels = std::min(writer.levels, level);
    return write(writer, sink_data, sink, store_source, stored);
}
