#include <cstring>
#include <utility>

#include "datatree/hdo2/node.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo2_value");

namespace vorn::hdo2 {
namespace {

void retire(vorn_hdo2_node* node, Retired* block) {
    block->next = node->retired;
    node->retired = block;
}

// Gives up the storage of the value. What was handed out is kept; the inline buffer is then not used again.
void clear(vorn_hdo2_node* node) {
    if (node->value_type == ValueType::external && node->free_value)
        node->free_value(node->value_data, node->value_size);
    if (std::exchange(node->value_lent, false)) {
        if (node->value_data == node->inline_buffer()) node->inline_retired = true;
        if (node->heap && node->value_data == node->heap->bytes()) {
            retire(node, &std::exchange(node->heap, nullptr)->retired);
        }
    }
    node->value_type = ValueType::none;
    node->value_size = 0;
    node->value_data = nullptr;
    node->free_value = nullptr;
}

// Room for `size` bytes: the inline buffer when it fits and may be used, else the heap buffer, grown when needed.
char* storage(vorn_hdo2_node* node, uint64_t size) {
    if (!node->inline_retired && size <= node->inline_size) {
        vorn_memory_free(std::exchange(node->heap, nullptr));
        return node->inline_buffer();
    }
    if (!node->heap || node->heap->capacity < size) {
        if (size > UINT64_MAX - sizeof(HeapBuffer)) return nullptr;
        void* block = vorn_memory_alloc(sizeof(HeapBuffer) + size);
        if (!block) return nullptr;
        vorn_memory_free(std::exchange(node->heap, new (block) HeapBuffer{.capacity = size}));
    }
    return node->heap->bytes();
}

}  // namespace

vorn_result set_value(vorn_hdo2_node* node, ValueType type, const void* data, uint64_t size, FreeValue free) {
    const Locked locked(node);
    return store_value(node, type, data, size, free);
}

vorn_result store_value(vorn_hdo2_node* node, ValueType type, const void* data, uint64_t size, FreeValue free) {
    clear(node);
    if (type > ValueType::external) return VORN_FAIL(invalid_argument);
    // A string ends at its first NUL, as every reader of it will see it.
    if (type == ValueType::string && size != 0) {
        if (const void* end = std::memchr(data, 0, size)) {
            size = static_cast<uint64_t>(static_cast<const char*>(end) - static_cast<const char*>(data));
        }
    }
    if (size == 0) return ok;

    if (type == ValueType::string || type == ValueType::binary) {
        const bool string = type == ValueType::string;
        const uint64_t bytes = size + (string ? 1 : 0);
        char* place = bytes >= size ? storage(node, bytes) : nullptr;
        if (!place) return VORN_FAIL(out_of_memory);
        std::memcpy(place, data, size);
        if (string) place[size] = '\0';
        node->value_data = place;
        node->value_size = bytes;
    } else {
        node->value_size = size;
        if (type == ValueType::external) {
            node->value_data = static_cast<char*>(const_cast<void*>(data));
            node->free_value = free;
        }
    }
    node->value_type = type;
    return ok;
}

const char* string_value(const vorn_hdo2_node* node, bool lend) {
    const Locked locked(node);
    if (node->value_type != ValueType::string) return nullptr;
    if (lend) node->value_lent = true;
    return node->value_data;
}

}  // namespace vorn::hdo2

vorn_result vorn_hdo2_value_set_string(vorn_hdo2_node* node, const char* text) {
    VORN_TRY(vorn::hdo2::check(node));
    return vorn::hdo2::set_value(node, vorn::hdo2::ValueType::string, text, vorn_string_length(text));
}
