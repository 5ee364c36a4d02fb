#include <cstring>

#include "datatree/hdo/records.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

namespace vorn::hdo {

namespace {

bool is_named(const Attribute& attribute, std::string_view name) {
    return same_name(std::string_view(attribute.name, attribute.name_length), name);
}

}  // namespace

char* text_copy(std::string_view text) {
    auto block = allocate<char>(text.size() + 1);
    return block ? copy_terminated(block.take(), text) : nullptr;
}

const char* Attributes::find(std::string_view name) const {
    for (uint32_t i = 0; i < count; ++i) {
        if (is_named(items[i], name)) return items[i].value;
    }
    return nullptr;
}

vorn_result Attributes::set(std::string_view name, const char* value) {
    const std::string_view text = view_of(value);
    for (uint32_t i = 0; i < count; ++i) {
        if (!is_named(items[i], name)) continue;
        char* copy = text_copy(text);
        if (!copy) return no_memory;
        if (items[i].own_value) vorn_memory_free(const_cast<char*>(items[i].value));
        items[i].value = copy;
        items[i].own_value = true;
        return ok;
    }
    if (count == capacity) {
        const uint32_t grown = capacity ? capacity * 2 : 2;
        auto block = allocate<Attribute>(grown);
        if (!block) return no_memory;
        if (count) std::memcpy(block.get(), items, count * sizeof(Attribute));
        if (own_items) vorn_memory_free(items);
        items = block.take();
        capacity = grown;
        own_items = true;
    }
    // Name and value in one block.
    auto pair = allocate<char>(name.size() + text.size() + 2);
    if (!pair) return no_memory;
    char* both = pair.take();
    copy_terminated(both, name);
    copy_terminated(both + name.size() + 1, text);
    items[count++] = {both, both + name.size() + 1, static_cast<uint32_t>(name.size()), true, false};
    return ok;
}

bool Attributes::remove(std::string_view name) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!is_named(items[i], name)) continue;
        if (items[i].own_value) vorn_memory_free(const_cast<char*>(items[i].value));
        if (items[i].own_name) vorn_memory_free(const_cast<char*>(items[i].name));
        std::memmove(items + i, items + i + 1, (count - i - 1) * sizeof(Attribute));
        --count;
        return true;
    }
    return false;
}

void Attributes::clear() {
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i].own_value) vorn_memory_free(const_cast<char*>(items[i].value));
        if (items[i].own_name) vorn_memory_free(const_cast<char*>(items[i].name));
    }
    if (own_items) vorn_memory_free(items);
    *this = {};
}

void attributes_place(Attributes& attributes, Attribute* items, uint32_t count) {
    attributes = {.items = items, .count = count, .capacity = count, .own_items = false};
}

}  // namespace vorn::hdo
