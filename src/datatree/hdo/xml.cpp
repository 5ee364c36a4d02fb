/*
 * Turns XML into a tree and a tree back into XML. On the way in, the parser's events drive a
 * Reader, which cannot tell at a start tag whether an element is a node or a value: it keeps the
 * name in started_ and the attributes in pending_, and decides when text, a nested element or the
 * end follows. On the way out, build walks the nodes under the tree's lock and makes a separate
 * element tree, which is rendered after the lock is gone. A callback may rename or drop elements
 * as they start and nodes as they end.
 */
#include <cstring>

#include "datatree/hdo/records.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/xml/element.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"
#include "runtime/xml/render.h"

VORN_SOURCE(hdo, "vorn_hdo_xml");

namespace vorn::hdo {

namespace {

inline constexpr vorn_result cut_document = failure(Package::xml, Message::syntax_error);

// A text that a parse reuses for every event, always with room for its NUL.
class Scratch {
public:
    ~Scratch() { vorn_memory_free(text_); }

    // False when memory runs out.
    bool reserve(uint64_t length) {
        // Strictly less, as the NUL needs a byte: a length of 63 fits into 64, while 64 makes the
        // buffer 128. Growing keeps the text that is already there.
        if (length < capacity_) return true;
        uint64_t capacity = capacity_ ? capacity_ : 64;
        while (capacity <= length) capacity *= 2;
        void* grown = vorn_memory_realloc(text_, capacity);
        if (!grown) return false;
        text_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return true;
    }

    // Valid until the next reserve, which may move the text; Pending therefore keeps offsets and
    // not pointers.
    char* data() { return text_; }

private:
    char* text_ = nullptr;
    uint64_t capacity_ = 0;
};

// An element starts undecided. Text first makes it a value, a nested element first makes it a
// node, and one that ends undecided is a node without values or children.
enum class Role : uint8_t { undecided, node, value };

struct Frame {
    Role role = Role::undecided;
};

// The attributes of the element last started, decoded, until it becomes a node or a value.
class Pending {
    // Reads the buffer's address at every lookup, since it moves as texts_ grows.
    auto entry_names() {
        return [this](uint32_t i) {
            return std::string_view(texts_.data() + entries_[i].offset, entries_[i].name_length);
        };
    }

public:
    uint32_t count() const { return count_; }
    // Includes texts that a repeated name has replaced, because place copies the whole buffer.
    uint64_t text_bytes() const { return used_; }

    // A later attribute of a name replaces the value of the earlier one, which keeps its place and its spelling; the
    // old texts stay behind until the element is placed.
    vorn_result add(std::string_view name, std::string_view raw) {
        const uint32_t at = find(name);
        if (at == count_ && count_ == entries_capacity_) {
            const uint32_t grown = entries_capacity_ ? entries_capacity_ * 2 : 4;
            void* entries = vorn_memory_realloc(entries_, grown * sizeof(Entry));
            if (!entries) return no_memory;
            entries_ = static_cast<Entry*>(entries);
            entries_capacity_ = grown;
        }
        // Room for both texts and two NULs, with the raw length as the bound for the decoded one.
        // A name of 2 and a raw value of 7 reserve 11 bytes; if the value decodes to 3 characters,
        // used_ grows by 7.
        if (!texts_.reserve(used_ + name.size() + raw.size() + 2)) return no_memory;
        char* place = texts_.data() + used_;
        // Comes after reserve, which may have moved the earlier spelling. Names that match differ
        // only in the case of letters, so the length reserved for the new one fits the old one
        // too.
        if (at < count_) name = {texts_.data() + entries_[at].offset, entries_[at].name_length};
        copy_terminated(place, name);
        char* value = place + name.size() + 1;
        const uint64_t length = xml::unescape(raw, value);
        value[length] = '\0';
        // The entry has to be in place before the index hears of it, since the index reads the
        // name through entry_names.
        entries_[at] = {used_, static_cast<uint32_t>(name.size()), static_cast<uint32_t>(length)};
        if (at == count_) index_.added(++count_, entry_names());
        used_ += name.size() + length + 2;
        return ok;
    }

    // Copies the attributes into the block of their record: the items, then the texts.
    void place(Attributes& attributes, Attribute* items, char* texts) {
        if (count_ == 0) return;
        std::memcpy(texts, texts_.data(), used_);
        for (uint32_t i = 0; i < count_; ++i) {
            char* name = texts + entries_[i].offset;
            // The offsets hold for the copy as well: the name starts at its offset in the new
            // block, and the value follows behind the name's NUL.
            items[i] = {name, name + entries_[i].name_length + 1, entries_[i].name_length, false, false};
        }
        attributes_place(attributes, items, count_, &index_);
        drop();
    }

    template <class Visit>
    void each(Visit&& visit) {
        for (uint32_t i = 0; i < count_; ++i) {
            const char* name = texts_.data() + entries_[i].offset;
            visit(std::string_view(name, entries_[i].name_length), name + entries_[i].name_length + 1);
        }
    }

    // The buffers stay for the next element; just the counts and the index start again.
    void drop() {
        count_ = 0;
        used_ = 0;
        index_.release();
    }

    ~Pending() {
        vorn_memory_free(entries_);
        index_.release();
    }

private:
    struct Entry {
        uint64_t offset;
        uint32_t name_length;
        uint32_t value_length;
    };

    // The entry of that name, or count_.
    uint32_t find(std::string_view name) {
        const uint32_t at = index_.find(name, count_, entry_names());
        return at == names::none ? count_ : at;
    }

    Entry* entries_ = nullptr;
    uint32_t count_ = 0;
    uint32_t entries_capacity_ = 0;
    Scratch texts_;
    uint64_t used_ = 0;
    names::Index index_;
};

class Reader {
public:
    Reader(vorn_hdo_node* root, vorn_hdo_element_callback callback)
        : root_(root), current_(root), callback_(callback) {}
    ~Reader() {
        vorn_memory_free(frames_);
        vorn_memory_free(root_name_);
    }

    // The parser's way into the Reader, which comes back as `context`. A result that says "not
    // found" without being a failure must not end the parse, so it becomes ok.
    static vorn_result on_event(xml::Event event, void* context, const char* first, uint64_t first_length,
                                const char* second, uint64_t second_length) {
        auto& reader = *static_cast<Reader*>(context);
        const vorn_result result = reader.handle(event, {first, first_length}, {second, second_length});
        return vorn_not_found(result) && !vorn_failed(result) ? ok : result;
    }

    // A document that ended before its root did, or held none.
    bool whole() const { return seen_root_ && depth_ == 0; }

    // The name passes to the caller; one that is not taken is freed with the Reader.
    char* take_root_name() { return std::exchange(root_name_, nullptr); }

private:
    vorn_result handle(xml::Event event, std::string_view first, std::string_view second) {
        switch (event) {
            case xml::Event::start: return start(second);
            // Attributes, like texts, are ignored inside a dropped element and after the root has
            // ended.
            case xml::Event::attribute: return skipping_ || done_ ? ok : pending_.add(first, second);
            case xml::Event::text: return skipping_ || done_ ? ok : text(first);
            case xml::Event::end: return end(first);
        }
        return ok;
    }

    vorn_result start(std::string_view name) {
        if (skipping_) {
            // Levels are counted, not names: a dropped element with one child goes from 1 to 2,
            // back to 1 at the child's end and to 0 at its own. None of them has a frame, so end
            // returns before it pops one.
            ++skipping_;
            return ok;
        }
        if (done_) return ok;
        if (!seen_root_) {
            // The root node exists already, so the root element makes none and is not shown to the
            // callback; its name is kept for the caller.
            seen_root_ = true;
            root_name_ = text_copy(name);
            if (!root_name_) return VORN_FAIL(out_of_memory);
            VORN_TRY(push());
            return last_started(name);
        }
        std::string_view read_as = name;
        if (callback_) {
            VORN_TRY(terminated(name));
            const char* given = last_.data();
            // There is no node at a start, hence the NULL. The callback may leave the name, point
            // `given` at another one, or set it to NULL to drop the element with all it holds.
            callback_(last_.data(), nullptr, &given);
            // What is pending belongs to the element that holds this one, and stays with it.
            if (!given) {
                skipping_ = 1;
                return ok;
            }
            read_as = given;
        }
        // The element last started holds this one, and so is a node.
        VORN_TRY(decide(Role::node));
        // Has to follow decide, which still needs the holder's name in started_ and its attributes
        // in pending_. The new frame and name then take over.
        VORN_TRY(push());
        return last_started(read_as);
    }

    vorn_result text(std::string_view raw) {
        // An element that begins with text is a value; text behind a nested element is a value of the element
        // started last, in the node that holds it.
        if (frames_[depth_ - 1].role == Role::undecided) frames_[depth_ - 1].role = Role::value;
        const std::string_view name = last_view();
        // The slack of alignof(Attribute) - 1 covers the worst misalignment behind the text. With
        // an alignment of 8 and an address 5 past a multiple of it, 3 bytes are skipped, and never
        // more than 7.
        const uint64_t attributes =
            pending_.count() ? pending_.count() * sizeof(Attribute) + alignof(Attribute) - 1 : 0;
        vorn_hdo_value* value = value_allocate(name, raw.size() + 1 + attributes + pending_.text_bytes());
        if (!value) return VORN_FAIL(out_of_memory);
        vorn::Guarded<vorn_hdo_value, value_release> guard(value);
        char* text = value_tail(value);
        const uint64_t length = xml::unescape(raw, text);
        text[length] = '\0';
        value->type = Type::string;
        value->data = text;
        value->size = length + 1;
        if (pending_.count()) {
            // The attribute items behind the text, aligned, and their texts behind them.
            char* behind = text + raw.size() + 1;
            const uintptr_t misalignment = reinterpret_cast<uintptr_t>(behind) % alignof(Attribute);
            auto* items = reinterpret_cast<Attribute*>(behind + (misalignment ? alignof(Attribute) - misalignment : 0));
            pending_.place(value->attributes, items, reinterpret_cast<char*>(items + pending_.count()));
        }
        // Flags of 0 ask for no replacement, so elements that repeat a name stay side by side as
        // values. Once the table has the reference, the guard must let go of it.
        VORN_TRY(value_insert(current_, name, value, 0));
        static_cast<void>(guard.take());
        return ok;
    }

    vorn_result end(std::string_view name) {
        if (skipping_) {
            --skipping_;
            return ok;
        }
        if (done_) return ok;
        const Role role = frames_[--depth_].role;
        const bool is_root = depth_ == 0;
        vorn_hdo_node* closed = nullptr;
        if (role == Role::undecided) {
            if (is_root) {
                VORN_TRY(give_pending(root_));
            } else {
                // make_node leaves current_ alone, so an empty element needs no step back to its
                // parent.
                vorn_hdo_node* node = nullptr;
                VORN_TRY(make_node(&node));
                closed = node;
            }
        } else if (role == Role::node && !is_root) {
            // The step up comes before rename, which may destroy the closed node.
            closed = current_;
            current_ = current_->parent;
        }
        if (is_root) done_ = true;
        if (closed && callback_) VORN_TRY(rename(closed, name));
        return ok;
    }

    // The callback may move a node that has ended behind the other children of its parent, under a new name, or
    // drop it.
    vorn_result rename(vorn_hdo_node* node, std::string_view tag) {
        VORN_TRY(terminated(tag));
        // The callback sees the name from the end tag, even when the element got another one at
        // its start. If it leaves that name unchanged, the node stays as it is, under the name it
        // already has.
        const char* given = last_.data();
        callback_(last_.data(), node, &given);
        if (given && std::strcmp(given, last_.data()) == 0) return ok;
        vorn_hdo_node* parent = node->parent;
        // The group is looked up by the old name, so the node has to leave the table before its
        // name changes.
        const uint32_t group = names::find_group(parent->children, node->name_view());
        const uint32_t ordinal = names::ordinal_of(parent->children, group, node);
        names::take(parent->children, group, ordinal);
        // Copied before the old name is freed, because `given` may point into it.
        char* copy = given ? text_copy(given) : nullptr;
        if (copy) {
            if (node->own_name) vorn_memory_free(const_cast<char*>(node->name));
            node->name_length = static_cast<uint32_t>(std::strlen(copy));
            node->name = copy;
            node->own_name = true;
            if (names::insert(parent->children, node->name_view(), node)) return ok;
        }
        // Reached when the callback dropped the node or memory ran out. The node is already out of
        // its parent's table, so it is destroyed here with everything below it.
        node->parent = nullptr;
        node_destroy_subtree(node);
        return given ? VORN_FAIL(out_of_memory) : ok;
    }

    // The element on top becomes a node, unless it is one already or is the root.
    vorn_result decide(Role role) {
        Frame& top = frames_[depth_ - 1];
        // An element that began with text stays a value when others are nested in it; those are
        // added to current_, the node around it.
        if (top.role != Role::undecided) return ok;
        top.role = role;
        // The root's node is current_ from the beginning, so just its attributes are left to hand
        // over.
        if (depth_ == 1) return give_pending(root_);
        vorn_hdo_node* node = nullptr;
        VORN_TRY(make_node(&node));
        current_ = node;
        return ok;
    }

    // A node named after the element last started, with the pending attributes, behind the current node's children.
    vorn_result make_node(vorn_hdo_node** made) {
        char* texts = nullptr;
        // The block is sized for the attributes too: the items go into the node's tail and their
        // characters to where `texts` points.
        vorn_hdo_node* node = node_allocate(root_->tree, last_view(), pending_.count(), pending_.text_bytes(), &texts);
        if (!node) return VORN_FAIL(out_of_memory);
        if (const vorn_result result = node_insert(current_, node, 0)) {
            node_destroy_subtree(node);
            return result;
        }
        pending_.place(node->attributes, reinterpret_cast<Attribute*>(tail(node)), texts);
        *made = node;
        return ok;
    }

    // The root was made before its attributes came: they get blocks of their own.
    vorn_result give_pending(vorn_hdo_node* node) {
        vorn_result result = ok;
        pending_.each([&](std::string_view name, const char* value) {
            // After the first failure the rest are passed over. They are dropped all the same, so
            // that none reaches the next element.
            if (result == ok) result = node->attributes.set(name, value);
        });
        pending_.drop();
        return VORN_REPORT(result);
    }

    vorn_result push() {
        // Starts at 64 levels and doubles. The frames lie on the heap, so deep nesting does not
        // use up the thread's stack here.
        if (depth_ == frames_capacity_) {
            const uint32_t grown = frames_capacity_ ? frames_capacity_ * 2 : 64;
            void* frames = vorn_memory_realloc(frames_, grown * sizeof(Frame));
            if (!frames) return VORN_FAIL(out_of_memory);
            frames_ = static_cast<Frame*>(frames);
            frames_capacity_ = grown;
        }
        frames_[depth_++] = {};
        return ok;
    }

    // Copied, because the name is needed at a later event, when the element is decided.
    vorn_result last_started(std::string_view name) {
        if (!started_.reserve(name.size())) return VORN_FAIL(out_of_memory);
        copy_terminated(started_.data(), name);
        started_length_ = name.size();
        return ok;
    }

    std::string_view last_view() { return {started_.data(), started_length_}; }

    // Makes the C string that the callback takes; the next call overwrites it.
    vorn_result terminated(std::string_view name) {
        if (!last_.reserve(name.size())) return VORN_FAIL(out_of_memory);
        copy_terminated(last_.data(), name);
        return ok;
    }

    vorn_hdo_node* root_;
    // The node that new values and children are added to; root_ until a nested element becomes a
    // node.
    vorn_hdo_node* current_;
    vorn_hdo_element_callback callback_;
    Frame* frames_ = nullptr;
    uint32_t depth_ = 0;
    uint32_t frames_capacity_ = 0;
    uint32_t skipping_ = 0;  // levels of an element that the callback dropped
    bool seen_root_ = false;
    bool done_ = false;
    char* root_name_ = nullptr;
    Pending pending_;
    Scratch started_;
    uint64_t started_length_ = 0;
    Scratch last_;
};

}  // namespace

// Parses into a new tree with `parse(reader)`, which answers the parser's result.
template <class Parse>
vorn_result read(vorn_hdo_element_callback callback, vorn_hdo_node** root, char** root_name, Parse&& parse) {
    // The Ref drops a half-built tree on every early return. `root` and `root_name` are written
    // once the document has proved complete.
    vorn::Ref<vorn_hdo_node> tree;
    VORN_TRY(vorn_hdo_create(tree.out()));
    Reader reader(tree.get(), callback);
    if (const vorn_result result = parse(reader)) return VORN_REPORT(result);
    if (!reader.whole()) return VORN_REPORT(cut_document);
    if (root_name) *root_name = reader.take_root_name();
    *root = tree.take();
    return ok;
}

// ---- Writing ----

namespace {

// The names of a node's or a value's attributes differ already.
vorn_result add_attributes(vorn_xml_element* element, const Attributes& attributes) {
    for (uint32_t i = 0; i < attributes.count; ++i) {
        const Attribute& attribute = attributes.items[i];
        // What was appended before a failure goes when the caller frees the element.
        if (vorn_xml_element_append_attribute(element, attribute.name, attribute.value)) return no_memory;
    }
    return ok;
}

// A value's element; NULL in `made` for a value that writes none.
vorn_result value_element(const vorn_hdo_value* value, vorn_xml_element** made) {
    *made = nullptr;
    vorn_xml_element* element = nullptr;
    {
        const PostponeMemoryWarning no_warning;
        const ValueLock lock(value);
        switch (value->type) {
            case Type::string:
                element = vorn_xml_element_create_text(value->name(), static_cast<const char*>(value->data));
                break;
            case Type::integer: {
                char digits[number_text_size];
                // An integer is kept in `size`; its low 32 bits are written as decimal digits.
                vorn_string_from_uint64(static_cast<uint32_t>(value->size), digits, sizeof digits);
                element = vorn_xml_element_create_text(value->name(), digits);
                break;
            }
            case Type::binary:
                element = vorn_xml_element_create_binary(value->name(), value->data, value->data ? value->size : 0);
                break;
            case Type::empty:
            // No element stands for these two, so `made` stays NULL and fill goes on with the next
            // value.
            case Type::external: return ok;
        }
        if (!element) return no_memory;
        if (const vorn_result result = add_attributes(element, value->attributes)) {
            vorn_xml_element_free(element);
            return result;
        }
    }
    *made = element;
    return ok;
}

// Adds the attributes and the visible values but no child nodes. build adds those afterwards, so
// in the document they follow the values.
vorn_result fill(const vorn_hdo_node* node, vorn_xml_element* element) {
    VORN_TRY(add_attributes(element, node->attributes));
    Cursor cursor;
    while (void* entry = names::next(node->values, cursor)) {
        const vorn_hdo_value* value = value_of(entry);
        if (is_hidden(value)) continue;
        vorn_xml_element* child = nullptr;
        VORN_TRY(value_element(value, &child));
        // The parent owns the child once this has succeeded; until then it has to be freed here.
        if (child && vorn_xml_element_add_child(element, child)) {
            vorn_xml_element_free(child);
            return no_memory;
        }
    }
    return ok;
}

// Builds the element tree beside the node's, without recursion.
vorn_result build(vorn_hdo_node* top, vorn_xml_element* root) {
    VORN_TRY(fill(top, root));
    vorn_hdo_node* node = top;
    vorn_xml_element* element = root;
    // Every node on the path keeps its own cursor, so a return to the parent goes on behind the
    // child just finished. As this state lies in the nodes themselves, the tree's lock must be
    // held for the whole walk.
    node->cursor = {};
    for (;;) {
        if (void* entry = names::next(node->children, node->cursor)) {
            vorn_hdo_node* child = child_of(entry);
            // A hidden child is left out with everything below it.
            if (is_hidden(child)) continue;
            vorn_xml_element* made = vorn_xml_element_create(child->name);
            if (!made) return no_memory;
            if (vorn_xml_element_add_child(element, made)) {
                vorn_xml_element_free(made);
                return no_memory;
            }
            VORN_TRY(fill(child, made));
            child->cursor = {};
            node = child;
            element = made;
            continue;
        }
        // Tested before the step up, because `top` may have a parent of its own that is not to be
        // written. Below it, node and element step up together and so stay a pair.
        if (node == top) return ok;
        node = node->parent;
        element = element->parent;
    }
}

}  // namespace

}  // namespace vorn::hdo

using namespace vorn::hdo;

vorn_result vorn_hdo_from_xml(const char* text, vorn_hdo_node** root, char** root_name) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    if (!text || !root) return VORN_FAIL(invalid_argument);
    // Like a stream that ends at once: no element.
    if (!*text) return VORN_REPORT(cut_document);
    // Without a callback, elements keep their names and none is dropped.
    return read(nullptr, root, root_name,
                [&](Reader& reader) { return vorn_xml_parse_string(text, Reader::on_event, &reader); });
}

vorn_result vorn_hdo_from_xml_stream(vorn_stream_record* stream, vorn_hdo_element_callback callback,
                                     vorn_hdo_node** root, char** root_name) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    if (!stream || !root) return VORN_FAIL(invalid_argument);
    return read(callback, root, root_name,
                [&](Reader& reader) { return vorn_xml_parse_stream(stream, Reader::on_event, &reader); });
}

vorn_result vorn_hdo_render_xml_len(vorn_hdo_node* node, const char* root_name, uint8_t with_declaration,
                                    uint8_t formatted, char** text, uint64_t* length) {
    if (!vorn_hdo_running()) return VORN_FAIL(not_initialized);
    if (!node || vorn_string_is_empty(root_name) || !text) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(check(node)));
    // The outermost element is named by the caller; the node's own name is not used.
    vorn::Ref<vorn_xml_element> root(vorn_xml_element_create(root_name));
    if (!root) return VORN_FAIL(out_of_memory);
    {
        // The lock ends before the rendering, which works on the elements and not on the nodes.
        const TreeLock lock(node);
        VORN_TRY(VORN_REPORT(build(node, root.get())));
    }
    char* rendered = nullptr;
    uint64_t size = 0;
    VORN_TRY(vorn_xml_render_binary(root.get(), with_declaration, formatted, formatted, &rendered, &size));
    *text = rendered;
    vorn::set_if_wanted(length, size);
    return vorn::ok;
}

vorn_result vorn_hdo_render_xml(vorn_hdo_node* node, const char* root_name, uint8_t with_declaration, uint8_t formatted,
                                char** text) {
    return vorn_hdo_render_xml_len(node, root_name, with_declaration, formatted, text, nullptr);
}
