#include "lists/correlates/correlation_list.h"

#include <algorithm>
#include <string_view>

#include "lists/records/list.h"
#include "lists/registry/load_manager.h"
#include "lists/registry/registry.h"
#include "lists/xml/names.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"

VORN_SOURCE(lists, "vorn_lists_correlates_xml");

namespace {

using vorn::lists::correlates::Item;
using vorn::lists::correlates::Pair;
using vorn::lists::xml::any_of;
using vorn::lists::xml::named;
using vorn::xml::Event;
using List = vorn_correlation_list;

constexpr vorn_result cannot_read = vorn::status(vorn::Package::lists, vorn::Message::unsupported);

// One pair as it was read: filed under `item`, in the order of reading. A reverse pair is always added; a forward one
// replaces the weight of a pair of the same id that the item holds already.
struct Filing {
    uint32_t item;
    uint32_t id;
    uint32_t weight;
    uint32_t order;
    bool reverse;
};

int32_t filing_order(const Filing& a, const Filing& b) {
    if (a.item != b.item) return a.item < b.item ? -1 : 1;
    if (a.id != b.id) return a.id < b.id ? -1 : 1;
    return a.order < b.order ? -1 : (a.order > b.order ? 1 : 0);
}

enum class Name { other, list, level, tag, item, correlate, id, weight };

Name classify(std::string_view name) {
    if (named(name, "LIST")) return Name::list;
    if (named(name, "LEVEL")) return Name::level;
    if (named(name, "TAG")) return Name::tag;
    if (any_of(name, {"ITEM", "ELEMENT"})) return Name::item;
    if (named(name, "CORRELATE")) return Name::correlate;
    if (named(name, "ID")) return Name::id;
    if (named(name, "WEIGHT")) return Name::weight;
    return Name::other;
}

struct Reader {
    List* list;
    // Pairs are filed once the document is read: one sort, in place of two sorted inserts for each.
    vorn::Array<Filing, filing_order> filings;
    uint32_t depth = 0;
    // The first LIST is the list, also where a wrapper such as the list query's RESPONSES holds it.
    uint32_t list_depth = 0;
    Name current = Name::other;
    bool list_open = false;
    bool list_closed = false;
    bool inside_item = false;
    uint32_t item = 0;
    Pair pair{};
    vorn::Block<char> value;  // the last attribute value or text, decoded
    uint64_t room = 0;

    vorn_result decode(std::string_view text) {
        if (text.size() + 1 > room) {
            const uint64_t wanted = 2 * (text.size() + 1);
            if (!vorn::resize(value, wanted)) return vorn::failure(vorn::Package::hdo, vorn::Message::out_of_memory);
            room = wanted;
        }
        value.get()[vorn::xml::unescape(text, value.get())] = 0;
        return vorn::ok;
    }
    uint32_t number() const { return vorn_string_to_uint(value.get()); }
    vorn_result copy(vorn::Block<char>& field) const {
        field.reset(vorn_string_dup(value.get()));
        return field ? vorn::ok : VORN_FAIL(out_of_memory);
    }
    void raise_highest(uint32_t id) const { list->highest = std::max(list->highest, id); }

    vorn_result file_pair() {
        const auto order = filings.size();
        VORN_TRY(filings.add({item, pair.id, pair.weight, order, false}));
        if (pair.id == item) return vorn::ok;
        return filings.add({pair.id, item, pair.weight, order + 1, true});
    }
};

vorn_result on_attribute(Reader& reader, std::string_view name, std::string_view text) {
    if (!reader.inside_item && !(reader.current == Name::list && reader.depth == reader.list_depth)) return vorn::ok;
    VORN_TRY(reader.decode(text));
    if (reader.inside_item) {
        if (named(name, "ID")) {
            reader.item = reader.number();
            reader.raise_highest(reader.item);
        }
        return vorn::ok;
    }
    List& list = *reader.list;
    if (named(name, "ID")) {
        list.id = reader.number();
        reader.raise_highest(list.id);
    } else if (named(name, "LANG")) {
        return reader.copy(list.language_id);
    } else if (named(name, "NAME")) {
        return reader.copy(list.name);
    } else if (named(name, "REV")) {
        list.revision = reader.number();
    }
    return vorn::ok;
}

vorn_result on_text(Reader& reader, std::string_view text) {
    VORN_TRY(reader.decode(text));
    if (!reader.inside_item) {
        if (reader.current == Name::level) reader.list->revision = reader.number();
        if (reader.current == Name::tag) return reader.copy(reader.list->tag);
        return vorn::ok;
    }
    if (reader.current == Name::id) reader.pair.id = reader.number();
    if (reader.current == Name::weight) reader.pair.weight = reader.number();
    return vorn::ok;
}

vorn_result on_event(Reader& reader, Event event, std::string_view first, std::string_view second) {
    switch (event) {
        case Event::start:
            reader.current = classify(second.empty() ? first : second);
            ++reader.depth;
            if (reader.current == Name::list && !reader.list_open) {
                reader.list_open = true;
                reader.list_depth = reader.depth;
            }
            if (reader.current == Name::item && !reader.inside_item) {
                reader.inside_item = true;
                reader.item = 0;
            }
            if (reader.current == Name::correlate && reader.inside_item) reader.pair = {};
            return vorn::ok;
        case Event::attribute: return on_attribute(reader, first, second);
        case Event::text: return on_text(reader, first);
        case Event::end: {
            const Name ended = classify(first);
            reader.current = Name::other;
            if (reader.depth != 0) --reader.depth;
            if (ended == Name::correlate && reader.inside_item) return reader.file_pair();
            if (ended == Name::item && reader.inside_item) reader.inside_item = false;
            if (ended == Name::list && reader.depth + 1 == reader.list_depth) reader.list_closed = true;
            return vorn::ok;
        }
    }
    return vorn::ok;
}

vorn_result event(Event event, void* context, const char* first, uint64_t first_length, const char* second,
                  uint64_t second_length) {
    const std::string_view one = first ? std::string_view(first, first_length) : std::string_view();
    const std::string_view two = second ? std::string_view(second, second_length) : std::string_view();
    return on_event(*static_cast<Reader*>(context), event, one, two);
}

// The filings, sorted by item, id and order, become the items with their pairs, both in ascending order.
vorn_result file_items(Reader& reader) {
    VORN_TRY(reader.filings.sort());
    List& list = *reader.list;
    const Filing* const end = reader.filings.end();
    for (const Filing* at = reader.filings.begin(); at != end;) {
        Item item{at->item, {}};
        while (at != end && at->item == item.id) {
            const uint32_t first_of_id = item.pairs.size();
            const uint32_t id = at->id;
            for (; at != end && at->item == item.id && at->id == id; ++at) {
                if (!at->reverse && item.pairs.size() != first_of_id) {
                    item.pairs[first_of_id].weight = at->weight;
                } else {
                    VORN_TRY(item.pairs.add({at->id, at->weight}));
                }
            }
        }
        VORN_TRY(item.pairs.sort());
        VORN_TRY(list.items.add(std::move(item)));
    }
    return list.items.sort();
}

void destroy_cb(vorn_lists_registered* list) {
    list->magic = 0;
    vorn::destroy(static_cast<List*>(list));
}

// The free function of a load's result: a list that no caller entered is destroyed.
void drop_unentered(void* result) {
    auto* list = static_cast<List*>(result);
    if (list && list->registry_count.load() == 0) destroy_cb(list);
}

struct Request {
    void* source_data;
    const sdkmgr_lists_source* source;
    vorn::Ref<List> list;
};

vorn_result load(void* data, const char* name, const char*, uint32_t revision, void** result,
                 void (**free_result)(void*)) {
    Request& request = *static_cast<Request*>(data);
    vorn::Ref<List> loaded;
    VORN_TRY(vorn_correlation_list_load(name, nullptr, revision, request.source_data, request.source, loaded));
    *result = loaded.take();
    *free_result = drop_unentered;
    return vorn::ok;
}

vorn_result register_result(void* data, void* result) {
    Request& request = *static_cast<Request*>(data);
    auto* list = static_cast<List*>(result);
    if (!list || request.list) return vorn::ok;
    VORN_TRY(vorn_correlation_list_enter(list));
    request.list.reset(list);
    return vorn::ok;
}

constexpr vorn_lists_load_callbacks callbacks{.load = load, .register_result = register_result};

}  // namespace

void vorn_correlation_list_release(List* list) {
    if (list && vorn_lists_manager_release(list) != vorn::ok) destroy_cb(list);
}

vorn_result vorn_correlation_list_enter(List* list) { return vorn_lists_manager_register(list, nullptr, destroy_cb); }

const Item* vorn_correlation_list_item(const List* list, uint32_t id) { return list ? list->items.find(id) : nullptr; }

vorn_result vorn_correlation_list_parse(const char* text, uint64_t size, vorn_stream_record* stream,
                                        vorn::Ref<List>& list) {
    uint8_t looks_like_xml = 0;
    if (text) VORN_TRY(vorn_lists_text_is_xml(text, size, &looks_like_xml));
    if (!looks_like_xml && !stream) return cannot_read;
    vorn::Ref<List> made(vorn::create<List>().take());
    if (!made) return VORN_FAIL(out_of_memory);
    Reader reader{made.get()};
    VORN_TRY(looks_like_xml ? vorn_xml_parse_buffer(text, size, event, &reader)
                            : vorn_xml_parse_stream(stream, event, &reader));
    // A list that was cut is no list.
    if (reader.list_open && !reader.list_closed) {
        return VORN_REPORT(vorn::failure(vorn::Package::xml, vorn::Message::unexpected_end));
    }
    VORN_TRY(file_items(reader));
    list = std::move(made);
    return vorn::ok;
}

vorn_result vorn_correlation_list_load(const char* name, const char* language, uint32_t revision, void* source_data,
                                       const sdkmgr_lists_source* source, vorn::Ref<List>& list) {
    if (!source || !source->whole_data_get) return VORN_FAIL(not_found);
    VORN_TRY(vorn::lists::source_open(source, source_data, name, language, revision));
    vorn::lists::Fetched fetched;
    VORN_TRY(vorn::lists::source_whole_get(source, source_data, name, fetched));
    if ((!fetched.data || fetched.size == 0) && !fetched.stream) return vorn::ok;
    if (fetched.format != vorn::lists::data_format::list_xml) return cannot_read;
    vorn::Ref<List> read;
    VORN_TRY(vorn_correlation_list_parse(static_cast<const char*>(fetched.data), fetched.size, fetched.stream, read));
    // An empty answer to a revision is nothing newer, and an answer that names no list has none.
    if (read->items.empty() && (revision != 0 || vorn_string_is_empty(read->name.get()))) return vorn::ok;
    read->source = source;
    list = std::move(read);
    return vorn::ok;
}

vorn_result vorn_correlation_list_get(const char* name, uint32_t revision, bool from_registry, void* source_data,
                                      const sdkmgr_lists_source* source, vorn::Ref<List>& list) {
    if (from_registry && !vorn_string_is_empty(name)) {
        vorn_lists_registered* found = nullptr;
        if (vorn_lists_manager_find_newest(name, nullptr, List::type_value, &found) == vorn::ok) {
            list.reset(static_cast<List*>(found));
            return vorn::ok;
        }
    }
    if (!source) return vorn::ok;
    Request request{source_data, source, {}};
    VORN_TRY(vorn_lists_load_manager_load(name, nullptr, revision, source, &callbacks, &request, nullptr));
    list = std::move(request.list);
    return vorn::ok;
}
