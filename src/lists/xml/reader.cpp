/*
 * Turns the events of an XML parse into lists: a callback hands each start, attribute, text and
 * end to handlers that share one Reader. The Reader holds a stack of open lists, each with its own
 * stack of open items, and attributes and texts go to the innermost item, or to the list when no
 * item is open. An item enters the model when its element ends, and a list joins the caller's
 * lists when its own element ends. The parse repeats for as long as another document follows in
 * the same text or stream, with the Reader carried over. On a failure the open lists are dropped
 * and the caller's lists are cut back to their earlier count.
 */
#include "lists/xml/reader.h"

#include <algorithm>
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/records/list.h"
#include "lists/xml/names.h"
#include "runtime/io/stream.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"

VORN_SOURCE(lists, "vorn_lists_parser_xml");

namespace {

using vorn::xml::Event;
using Element = vorn_lists_element;

using vorn::lists::xml::any_of;
using vorn::lists::xml::named;

// A growable text that keeps its room.
class Text {
public:
    vorn_result set(std::string_view text) {
        length_ = 0;
        return append(text);
    }
    // `text` must not view this same Text, since reserve may move the block before the copy is
    // made. The NUL behind the text lets get() serve calls that take a C string.
    vorn_result append(std::string_view text) {
        VORN_TRY(reserve(length_ + text.size()));
        std::copy(text.begin(), text.end(), block_.get() + length_);
        length_ += text.size();
        block_.get()[length_] = 0;
        return vorn::ok;
    }
    // The text with its character references decoded.
    vorn_result set_unescaped(std::string_view text) {
        // Room is made for the raw length only, so this counts on decoding never making a text
        // longer.
        VORN_TRY(reserve(text.size()));
        length_ = vorn::xml::unescape(text, block_.get());
        block_.get()[length_] = 0;
        return vorn::ok;
    }
    // A length at or past the end changes nothing, so a Text that has no block yet is not touched.
    void cut(uint64_t length) {
        if (length >= length_) return;
        length_ = length;
        block_.get()[length_] = 0;
    }
    // Gives an empty string before the first set, so callers never get a null pointer.
    const char* get() const { return block_ ? block_.get() : ""; }
    std::string_view view() const { return {get(), length_}; }

private:
    // Makes room for `length` characters and a NUL, and doubles what is needed so that later texts
    // seldom resize. A first text of 9 characters needs 10 and gets 20, which then serves texts of
    // up to 19. `room_` changes only after the resize has succeeded.
    vorn_result reserve(uint64_t length) {
        if (length + 1 <= room_) return vorn::ok;
        const uint64_t room = 2 * (length + 1);
        if (!vorn::resize(block_, room)) return vorn::failure(vorn::Package::hdo, vorn::Message::out_of_memory);
        room_ = room;
        return vorn::ok;
    }

    vorn::Block<char> block_;
    uint64_t length_ = 0;
    uint64_t room_ = 0;
};

// A list being read, with its items that have started and not yet ended, the innermost last. Those items belong to
// the reader until the model takes them at their end.
struct Frame {
    explicit Frame(vorn_list* read) : list(read) {}
    // The open items go back to the model, innermost first, while `list` still holds it: members
    // are destroyed only after this body. close_list takes the list out of the frame on success,
    // and then there is nothing to do here.
    ~Frame() {
        if (!list) return;
        const vorn_lists_ram_model& model = *list->model_table;
        while (!items.empty()) model.element_free(list->model, items.take_at(items.size() - 1));
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    vorn::Ref<vorn_list> list;
    vorn::Vector<Element> items;
};

// The state that all handlers share during one read. parse fills the first three members by
// position, so they must stay first and in this order.
struct Reader {
    void* source_data;
    vorn::lists::Lists* lists;
    const vorn_lists_load_context* context;

    vorn::Vector<vorn::Owned<Frame>> frames;  // the current list last
    // Not reset between lists or documents: after a list with 3 items (0 to 2), the first item of
    // the next list gets index 3.
    uint32_t counter = 0;                     // of the document's items
    uint32_t mapping = 0;                     // of the current item's MAPPING values
    bool has_range = false;
    // Kept apart from `path` because attributes change the path, while checks such as the one for
    // COORDINATE need the bare name.
    Text element;  // the name of the element that started last
    Text path;     // that name with the suffixes of its attributes
    Text value;
    Text name;

    // Open elements of the current document. parse resets it for each one, and on_end notes the
    // root's end when it falls back to 0.
    uint32_t depth = 0;
    const char* root_end = nullptr;  // behind the root of a text

    Frame* frame() const { return frames.empty() ? nullptr : frames.at(frames.size() - 1); }
    // Looks only into the innermost list, so a nested list starts without an item even when it
    // stands inside an item of the outer list.
    Element* item() const {
        const Frame* current = frame();
        return current && !current->items.empty() ? current->items.at(current->items.size() - 1) : nullptr;
    }
    // This and instance() need an open list, as frame() is null outside one. The event handlers
    // check for that before they call anything that uses the model.
    const vorn_lists_ram_model& model() const { return *frame()->list->model_table; }
    vorn_lists_model* instance() const { return frame()->list->model; }
};

uint32_t number(const Text& text) { return vorn_string_to_uint(text.get()); }

// Replaces what the field held with a copy of its own, since the Text is overwritten by later
// events.
vorn_result copy_text(vorn::Block<char>& field, const Text& text) {
    field.reset(vorn_string_dup(text.get()));
    return field ? vorn::ok : VORN_FAIL(out_of_memory);
}

// ---- Lists ----

vorn_result open_list(Reader& reader, bool nested) {
    // A list that is not nested takes the place of the current one, which is dropped unfinished
    // with its open items. A nested list goes on top instead, and the outer list continues once
    // the nested one is closed.
    if (!nested && !reader.frames.empty()) reader.frames.remove_at(reader.frames.size() - 1);
    vorn_list* list = nullptr;
    VORN_TRY(vorn_list_create(&list, reader.context));
    vorn::Owned<Frame> frame = vorn::create<Frame>(list);
    if (!frame) {
        // No frame has taken the list yet, so it must be released by hand here.
        vorn_list_release(list);
        return VORN_FAIL(out_of_memory);
    }
    return reader.frames.add(std::move(frame));
}

vorn_result close_list(Reader& reader) {
    // The frame leaves the stack first, so each early return below drops the list with it and the
    // outer list, if there is one, is current again.
    vorn::Owned<Frame> frame = reader.frames.take_at(reader.frames.size() - 1);
    vorn_list* list = frame->list.get();
    // A list without a name cannot be looked up. event() turns this status into success, so the
    // list is dropped and the reading goes on, as it does when the catalog reports "not found".
    if (vorn_string_is_empty(list->name.get())) return VORN_STATUS(not_found);
    VORN_TRY(vorn_list_catalog_resolve(list));
    // Not every model has this step. It runs after the catalog row is resolved and before the list
    // is handed to the caller.
    if (list->model_table->load_finish) VORN_TRY(list->model_table->load_finish(list->model));
    return reader.lists->add(vorn::Ref<vorn_list>(frame->list.take()));
}

// Attributes of any element inside the list but outside its items arrive here too. ID, LANG and
// NAME therefore keep the first value, so a later element cannot replace what LIST gave; an id of
// 0 counts as not given. REV takes the last value.
vorn_result list_attribute(Reader& reader, std::string_view attribute) {
    vorn_list* list = reader.frame()->list.get();
    if (named(attribute, "ID")) {
        if (list->id == 0) list->id = number(reader.value);
    } else if (named(attribute, "LANG")) {
        if (!list->language_id) return copy_text(list->language_id, reader.value);
    } else if (named(attribute, "NAME")) {
        if (!list->name) return copy_text(list->name, reader.value);
    } else if (named(attribute, "REV")) {
        list->revision = number(reader.value);
    }
    return vorn::ok;
}

vorn_result list_text(Reader& reader) {
    vorn_list* list = reader.frame()->list.get();
    const std::string_view path = reader.path.view();
    // The path holds only the element that started last, not its parents, so a LANGUAGE inside
    // INFO matches as well. LEVEL sets the same revision as the REV attribute, and the later of
    // the two stands.
    if (named(path, "LEVEL")) {
        list->revision = number(reader.value);
    } else if (named(path, "TAG")) {
        return copy_text(list->tag, reader.value);
    } else if (named(path, "LANGUAGE") && !list->language_id) {
        // The legacy map first: it holds the numbers that lists are stored under.
        const char* mapped = nullptr;
        if (vorn_lists_maps_legacy_get(reader.value.get(), &mapped) != vorn::ok &&
            vorn_lists_maps_language_get(reader.value.get(), &mapped) != vorn::ok) {
            // A language that neither map knows leaves the field unset and is no failure.
            return vorn::ok;
        }
        list->language_id.reset(vorn_string_dup(mapped));
        if (!list->language_id) return VORN_FAIL(out_of_memory);
    }
    return vorn::ok;
}

// ---- Items ----

vorn_result open_item(Reader& reader) {
    Frame* frame = reader.frame();
    const vorn_lists_ram_model& model = reader.model();
    vorn_lists_model* instance = reader.instance();
    // Document order is the default index; an ORD attribute or ORD element read later replaces it.
    const uint32_t index = reader.counter++;
    reader.mapping = 0;

    Element* parent = reader.item();
    Element* made = nullptr;
    VORN_TRY(model.element_create(instance, reader.source_data, &made));
    // Until the frame holds the item, a failure below must free it here. The cancel after the add
    // hands that duty to the frame, so the item is not freed twice.
    vorn::Finally free_made([&] { model.element_free(instance, made); });
    VORN_TRY(model.index_set(instance, made, index));
    if (parent) {
        VORN_TRY(model.parent_set(instance, made, parent));
        VORN_TRY(model.child_add(instance, parent, made));
        // A nested item counts as a mere reference until an ID attribute clears the mark in
        // item_attribute: `<ELEMENT MC="7"/>` inside an item stays a stub, `<ELEMENT ID="7"/>`
        // does not.
        VORN_TRY(model.stub_set(instance, made, 1));
    }
    VORN_TRY(frame->items.add(made));
    free_made.cancel();
    return vorn::ok;
}

vorn_result close_item(Reader& reader) {
    Frame* frame = reader.frame();
    const vorn_lists_ram_model& model = reader.model();
    vorn_lists_model* instance = reader.instance();
    // Taken off the stack before the model gets it, so that the frame's destructor cannot free it
    // again. Inner items end first, so children enter the model before their parent.
    Element* item = frame->items.take_at(frame->items.size() - 1);
    uint32_t id = 0, mc = 0;
    model.id_get(instance, item, &id);
    model.mc_get(instance, item, &mc);
    // An id or mc of 0 counts as missing and is filled from the other: with only MC 7 the id
    // becomes 7, with only ID 5 the mc becomes 5. When both are given they stay as they are.
    if (id == 0) model.id_set(instance, item, mc);
    if (mc == 0) model.mc_set(instance, item, id);
    // The model frees the item when it cannot take it.
    return model.element_add(instance, &item, reader.has_range ? 1 : 0);
}

vorn_result set_axis(Reader& reader) {
    // "AXIS" and the value, cut to one character less than "COORDINATE".
    constexpr uint64_t longest = sizeof "COORDINATE" - 2;
    VORN_TRY(reader.path.set("AXIS"));
    VORN_TRY(reader.path.append(reader.value.view()));
    reader.path.cut(longest);
    return vorn::ok;
}

vorn_result item_attribute(Reader& reader, std::string_view attribute) {
    const vorn_lists_ram_model& model = reader.model();
    vorn_lists_model* instance = reader.instance();
    Element* item = reader.item();
    // ID, MC and ORD apply to the innermost open item, whichever of its elements carries them.
    if (named(attribute, "ID")) {
        VORN_TRY(model.id_set(instance, item, number(reader.value)));
        return model.stub_set(instance, item, 0);
    }
    if (named(attribute, "MC")) return model.mc_set(instance, item, number(reader.value));
    if (named(attribute, "ORD")) return model.index_set(instance, item, number(reader.value));
    if (named(attribute, "TYPE") && named(reader.element.view(), "GRIDPOSITION")) {
        return model.value_add(instance, item, "GRID_TYPE", reader.value.get());
    }
    if (named(attribute, "AXIS") && named(reader.element.view(), "COORDINATE")) return set_axis(reader);
    // Any other attribute becomes part of the name that the element's text is stored under:
    // `<TITLE LANG="en">Hi</TITLE>` gives the value "TITLE/@LANG=en" with the text "Hi". item_text
    // matches DATE with its TYPE in the same form.
    VORN_TRY(reader.path.append("/@"));
    VORN_TRY(reader.path.append(attribute));
    VORN_TRY(reader.path.append("="));
    return reader.path.append(reader.value.view());
}

vorn_result parent_id(Reader& reader, Element* item) {
    const vorn_lists_ram_model& model = reader.model();
    vorn_lists_model* instance = reader.instance();
    uint32_t own = 0;
    model.id_get(instance, item, &own);
    // Held in 64 bits because the link is passed as raw bytes with their size; a narrower type
    // would change the key's length.
    const uint64_t parent = number(reader.value);
    // An item that names itself as its parent gets no link.
    if (parent == own) return vorn::ok;
    return model.link_set(instance, item, reader.source_data, vorn::lists::link_kind::parent_id, &parent,
                          sizeof parent);
}

vorn_result item_text(Reader& reader) {
    const vorn_lists_ram_model& model = reader.model();
    vorn_lists_model* instance = reader.instance();
    Element* item = reader.item();
    const std::string_view path = reader.path.view();
    const char* text = reader.value.get();
    if (named(path, "ORD")) return model.index_set(instance, item, number(reader.value));
    if (named(path, "LEVEL")) return model.level_set(instance, item, number(reader.value));
    if (named(path, "MASTER_ID")) return model.mc_set(instance, item, number(reader.value));
    if (named(path, "CHILD_ID")) return model.child_id_add(instance, item, reader.source_data, number(reader.value));
    if (named(path, "PARENT_ID")) return parent_id(reader, item);
    if (any_of(path, {"DISPLAY", "ELEMENT", "GENRE_ID"})) return model.display_set(instance, item, text);
    if (named(path, "SYSTEM_LEVEL")) return vorn::ok;
    if (any_of(path, {"START", "DATE/@TYPE=START"})) {
        reader.has_range = true;
        return model.range_low_set(instance, item, number(reader.value));
    }
    if (any_of(path, {"END", "DATE/@TYPE=END"})) {
        reader.has_range = true;
        return model.range_high_set(instance, item, number(reader.value));
    }
    if (named(path, "MAPPING")) {
        // Numbering keeps repeated values apart: two MAPPING texts in a row are stored as
        // "MAPPING0" and "MAPPING1". The 7 is the length of "MAPPING", which the digits follow.
        char digits[vorn::number_text_size + 7] = "MAPPING";
        vorn_string_from_uint64(reader.mapping++, digits + 7, sizeof digits - 7);
        return model.value_add(instance, item, digits, text);
    }
    // Every other element is a custom value, named by its path with the attribute suffixes.
    return model.value_add(instance, item, reader.path.get(), text);
}

// ---- Events ----

vorn_result on_start(Reader& reader, std::string_view name) {
    ++reader.depth;
    // Both names are set before the element is acted on, since its attributes and text arrive as
    // later events and are judged by them.
    VORN_TRY(reader.element.set(name));
    VORN_TRY(reader.path.set(name));
    if (any_of(name, {"LIST", "mervo_ctx_list"})) return open_list(reader, false);
    if (named(name, "mervo_child_list_v1_to_v2")) return open_list(reader, true);
    // An item outside any list has no model to go into.
    if (any_of(name, {"ITEM", "ELEMENT"}) && reader.frame()) return open_item(reader);
    return vorn::ok;
}

vorn_result on_end(Reader& reader, std::string_view name, const char* end) {
    // Only the end that brings the depth back to 0 is the root's; parse looks for a further
    // document behind it.
    if (reader.depth != 0 && --reader.depth == 0) reader.root_end = end;
    if (any_of(name, {"LIST", "mervo_ctx_list", "mervo_child_list_v1_to_v2"}) && reader.frame()) {
        return close_list(reader);
    }
    if (any_of(name, {"ITEM", "ELEMENT"}) && reader.item()) return close_item(reader);
    return vorn::ok;
}

vorn_result on_event(Reader& reader, Event event, std::string_view first, std::string_view second) {
    switch (event) {
        case Event::start: return on_start(reader, second.empty() ? first : second);
        case Event::attribute:
            // Outside a list there is nothing that could take an attribute or a text, so both are
            // passed over.
            if (!reader.frame()) return vorn::ok;
            VORN_TRY(reader.name.set(first));
            VORN_TRY(reader.value.set_unescaped(second));
            return reader.item() ? item_attribute(reader, reader.name.view())
                                 : list_attribute(reader, reader.name.view());
        case Event::text:
            if (!reader.frame()) return vorn::ok;
            VORN_TRY(reader.value.set_unescaped(first));
            // An empty text sets nothing: it uses up no MAPPING number and marks no range.
            if (reader.value.view().empty()) return vorn::ok;
            return reader.item() ? item_text(reader) : list_text(reader);
        // Of the second text only its end matters here, as the place where the element stops.
        case Event::end: return on_end(reader, first, second.data() + second.size());
    }
    return vorn::ok;
}

// The callback given to the XML parser, with `context` as the Reader. Null pointers become empty
// views, so the handlers need no null checks.
vorn_result event(Event event, void* context, const char* first, uint64_t first_length, const char* second,
                  uint64_t second_length) {
    Reader& reader = *static_cast<Reader*>(context);
    const std::string_view one = first ? std::string_view(first, first_length) : std::string_view();
    const std::string_view two = second ? std::string_view(second, second_length) : std::string_view();
    const vorn_result result = on_event(reader, event, one, two);
    // What is not there, or past the end, leaves the document as it is.
    if (vorn_not_found(result) || vorn::message_of(result) == vorn::Message::index_out_of_range) return vorn::ok;
    return result;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether another document follows the root that ended at `end`, before `limit`; `next` takes its start.
bool another_document(const char* end, const char* limit, const char** next) {
    while (end < limit && is_blank(*end)) ++end;
    *next = end;
    // Anything but "<" ends the reading without a failure, so other bytes behind the last root are
    // ignored.
    return end < limit && *end == '<';
}

// Reads on while another document follows in the stream. Other bytes behind a root stay where they are.
vorn_result another_in_stream(vorn_stream_record* stream, bool* follows) {
    *follows = false;
    // One byte at a time, because a larger read could take bytes of the next document, and only a
    // single byte is put back.
    for (;;) {
        char byte = 0;
        uint64_t read = 0;
        const vorn_result result = vorn_stream_read(stream, &byte, 1, &read);
        // The end of the stream can show as a status of its own or as a success that read nothing.
        if (vorn_end_of_data(result) || (result == vorn::ok && read == 0)) return vorn::ok;
        VORN_TRY(result);
        if (is_blank(byte)) continue;
        *follows = byte == '<';
        // Put back in either case: the next parse must begin at the "<", and a byte that starts no
        // document is left for the stream's owner.
        return vorn_stream_unread(stream, &byte, 1);
    }
}

vorn_result parse(void* source_data, const char* text, uint64_t size, vorn_stream_record* stream,
                  vorn::lists::Lists* lists, const vorn_lists_load_context* context) {
    if ((!text && !stream) || !lists || !context || !context->model) return VORN_FAIL(invalid_argument);
    Reader reader{source_data, lists, context};
    const char* const limit = text ? text + size : nullptr;
    // The count to return to on a failure, so that lists the caller already had are kept.
    const uint32_t before = lists->size();
    vorn_result result = vorn::ok;
    for (bool more = true; more && result == vorn::ok;) {
        reader.depth = 0;
        reader.root_end = nullptr;
        if (text) {
            // `text` moves to the start of the next document in each round, so the size left
            // shrinks with it.
            result = vorn_xml_parse_buffer(text, static_cast<uint64_t>(limit - text), event, &reader);
            more = result == vorn::ok && reader.root_end && another_document(reader.root_end, limit, &text);
        } else {
            result = vorn_xml_parse_stream(stream, event, &reader);
            if (result == vorn::ok && reader.depth == 0 && reader.root_end)
                result = another_in_stream(stream, &more);
            else
                more = false;
        }
    }
    // A list that was opened and never closed was cut.
    if (result == vorn::ok && !reader.frames.empty())
        result = vorn::failure(vorn::Package::xml, vorn::Message::unexpected_end);
    if (result == vorn::ok) return vorn::ok;
    // Open lists and their items are freed first, then the finished lists of this read go, last
    // one first. If the caller came with 2 lists and 3 were added before the failure, 2 remain.
    reader.frames.clear();
    while (lists->size() > before) lists->remove_at(lists->size() - 1);
    return VORN_REPORT(result);
}

}  // namespace

vorn_result vorn_lists_parser_xml_read_text(void* source_data, const char* text, uint64_t size,
                                            vorn::lists::Lists* lists, const vorn_lists_load_context* context) {
    if (!text) return VORN_FAIL(invalid_argument);
    // vorn_string_size counts the NUL, which is no part of the XML: "<a/>" has size 5 and 4 bytes
    // are read.
    return parse(source_data, text, size != 0 ? size : vorn_string_size(text) - 1, nullptr, lists, context);
}

vorn_result vorn_lists_parser_xml_read_stream(void* source_data, vorn_stream_record* stream, vorn::lists::Lists* lists,
                                              const vorn_lists_load_context* context) {
    if (!stream) return VORN_FAIL(invalid_argument);
    // The null text makes parse read from the stream.
    return parse(source_data, nullptr, 0, stream, lists, context);
}
