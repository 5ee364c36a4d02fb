#include <cstring>
#include <utility>

#include "datatree/hdo/records.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

namespace vorn::hdo {

namespace {

auto names_of(const Attributes& attributes) {
    return [items = attributes.items](uint32_t i) { return items[i].name_view(); };
}

// Puts an attribute that has no namesake behind the others, and files it in the index unless told not to.
vorn_result append(Attributes& attributes, std::string_view name, std::string_view text, bool indexed = true) {
    if (attributes.count == attributes.capacity) {
        const uint32_t grown = attributes.capacity ? attributes.capacity * 2 : 2;
        if (grown <= attributes.capacity) return no_memory;
        auto block = allocate<Attribute>(grown);
        if (!block) return no_memory;
        if (attributes.count) std::memcpy(block.get(), attributes.items, attributes.count * sizeof(Attribute));
        if (attributes.own_items) vorn_memory_free(attributes.items);
        attributes.items = block.take();
        attributes.capacity = grown;
        attributes.own_items = true;
    }
    // Name and value in one block.
    auto pair = allocate<char>(name.size() + text.size() + 2);
    if (!pair) return no_memory;
    char* both = pair.take();
    copy_terminated(both, name);
    copy_terminated(both + name.size() + 1, text);
    attributes.items[attributes.count++] = {
        both, both + name.size() + 1, static_cast<uint32_t>(name.size()), true, false, false};
    if (indexed) attributes.index.added(attributes.count, names_of(attributes));
    return ok;
}

void free_texts(const Attribute& attribute) {
    if (attribute.own_value) vorn_memory_free(const_cast<char*>(attribute.value));
    if (attribute.own_name) vorn_memory_free(const_cast<char*>(attribute.name));
}

}  // namespace

char* text_copy(std::string_view text) {
    auto block = allocate<char>(text.size() + 1);
    return block ? copy_terminated(block.take(), text) : nullptr;
}

Attribute* Attributes::find(std::string_view name) const {
    const uint32_t at = index.find(name, count, names_of(*this));
    return at == names::none ? nullptr : &items[at];
}

vorn_result Attributes::set(std::string_view name, const char* value, Retired** retired) {
    const std::string_view text = view_of(value);
    Attribute* found = find(name);
    if (!found) return append(*this, name, text);
    char* copy = text_copy(text);
    if (!copy) return no_memory;
    if (found->own_value) {
        char* old = const_cast<char*>(found->value);
        if (!found->lent || !retired) {
            vorn_memory_free(old);
        } else if (const vorn_result result = retire(retired, old, nullptr)) {
            vorn_memory_free(copy);
            return result;
        }
    }
    *found = {found->name, copy, found->name_length, found->own_name, true, false};
    return ok;
}

bool Attributes::remove(std::string_view name) {
    Attribute* found = find(name);
    if (!found) return false;
    free_texts(*found);
    const auto at = static_cast<uint32_t>(found - items);
    const std::string_view gone = name;
    std::memmove(items + at, items + at + 1, (count - at - 1) * sizeof(Attribute));
    --count;
    index.removed(at, gone, count, names_of(*this));
    return true;
}

void Attributes::clear() {
    for (uint32_t i = 0; i < count; ++i) free_texts(items[i]);
    if (own_items) vorn_memory_free(items);
    index.release();
    *this = {};
}

void Attributes::index_all() { index.rebuild(count, names_of(*this)); }

void attributes_place(Attributes& attributes, Attribute* items, uint32_t count, names::Index* index) {
    attributes = {.items = items, .count = count, .capacity = count, .own_items = false};
    if (index) {
        attributes.index = std::exchange(*index, {});
    } else {
        attributes.index_all();
    }
}

vorn_result attributes_copy(Attributes& to, const Attributes& from) {
    // Into a record without attributes the items come in the same order, and the index comes as a whole.
    const bool whole = to.count == 0;
    for (uint32_t i = 0; i < from.count; ++i) {
        if (const vorn_result result = append(to, from.items[i].name_view(), view_of(from.items[i].value), !whole)) {
            if (whole) to.index_all();
            return result;
        }
    }
    if (whole && !to.index.copy(from.index)) to.index_all();
    return ok;
}

vorn_result retire(Retired** retired, char* text, vorn_hdo_value* value) {
    auto kept = create<Retired>();
    if (!kept) return no_memory;
    *kept = {*retired, text, value};
    *retired = kept.take();
    return ok;
}

void retired_free(Retired*& retired) {
    while (Retired* kept = retired) {
        retired = kept->next;
        vorn_memory_free(kept->text);
        value_release(kept->value);
        destroy(kept);
    }
}

}  // namespace vorn::hdo
