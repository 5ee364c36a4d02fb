// The inside of a second-generation node, for the package's own files.
//
// A node is one block: the record, then the inline buffer for a small value, then the name with its NUL. Children sit
// in a table of names, so that all children of a name are together in position order. Attributes are one block that
// is never changed: setting one makes a new block, with an index of the names when there are many.
//
// A text that was handed out is never overwritten or freed while its node lives: the value or attribute block that
// held it is retired to a list that the node frees at its end, and a retired inline buffer is not used again.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "datatree/hdo2/hdo2.h"
#include "datatree/names/table.h"
#include "runtime/core/atomic.h"
#include "runtime/text/ascii.h"

namespace vorn::hdo2 {

inline constexpr uint32_t node_magic = 0xA23BCDEF;

enum class ValueType : uint32_t { none = 0, string = 1, integer = 2, binary = 3, external = 4 };

// An external value's data goes back through this when the value is cleared.
using FreeValue = void (*)(void* data, uint64_t size);

// The head of a block that a node keeps until its end.
struct Retired {
    Retired* next = nullptr;
};

// A recursive lock in one word and a depth. The tree's locks are held briefly and seldom wanted by two threads.
class NodeLock {
public:
    void lock();
    void unlock();

private:
    std::atomic<uint32_t> owner_{0};
    uint32_t depth_ = 0;
};

class [[nodiscard]] Locked {
public:
    explicit Locked(const vorn_hdo2_node* node);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    const vorn_hdo2_node* node_;
};

struct Attribute {
    const char* name;
    const char* value;
};

// An immutable block: the entries, then their texts. The index of their names, when there is one, is the block's
// own and goes with it.
struct Attributes {
    Retired retired;
    uint32_t count = 0;
    names::Index index;
    Attribute entries[1];
};

// A value's buffer on the heap: this head, then the bytes.
struct HeapBuffer {
    Retired retired;
    uint64_t capacity;

    char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

}  // namespace vorn::hdo2

struct vorn_hdo2_node {
    uint32_t magic = vorn::hdo2::node_magic;
    vorn::hdo2::ValueType value_type = vorn::hdo2::ValueType::none;
    mutable vorn::hdo2::NodeLock lock;
    vorn::RefCount references;
    uint32_t inline_size = 0;  // of the inline buffer; the name lies behind it
    uint32_t name_length = 0;
    mutable bool value_lent = false;  // the value's text has been handed out
    bool inline_retired = false;
    mutable bool attributes_lent = false;

    vorn_hdo2_node* parent = nullptr;
    vorn::hdo2::Attributes* attributes = nullptr;
    vorn::names::Table* children = nullptr;  // NULL until the first child

    uint64_t value_size = 0;  // string: length + 1; binary: bytes; integer: the number; external: its size
    char* value_data = nullptr;
    vorn::hdo2::HeapBuffer* heap = nullptr;
    vorn::hdo2::FreeValue free_value = nullptr;
    vorn::hdo2::Retired* retired = nullptr;

    char* inline_buffer() { return reinterpret_cast<char*>(this + 1); }
    const char* name() const { return reinterpret_cast<const char*>(this + 1) + inline_size; }
    std::string_view name_view() const { return {name(), name_length}; }
    uint32_t child_total() const { return children ? children->size : 0; }
};

namespace vorn::hdo2 {

// Names of children and attributes compare so.
using names::same_name;

inline vorn_hdo2_node* child_of(void* entry) { return static_cast<vorn_hdo2_node*>(entry); }

bool running();

// A node of `name` with room for `inline_size` bytes of value, one reference and nothing else. 0x90110007, 0x90110002.
vorn_result allocate(std::string_view name, uint64_t inline_size, vorn_hdo2_node** node);

// 0x90110364 for a node whose last reference has gone.
vorn_result add_reference(vorn_hdo2_node* node);
void release(vorn_hdo2_node* node);

// For what a caller hands in: 0x90110001 for NULL, 0x90110321 for what is no node.
vorn_result check(const vorn_hdo2_node* node);

// ---- For nodes that no other thread can reach yet: a reader's new tree. They take no lock. ----

vorn_result insert_new_child(vorn_hdo2_node* parent, vorn_hdo2_node* child);
vorn_result store_value(vorn_hdo2_node* node, ValueType type, const void* data, uint64_t size,
                        FreeValue free = nullptr);
vorn_result store_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count);

// ---- The rest take the node's lock themselves. ----

// Attaches without the checks of vorn_hdo2_child_add.
vorn_result insert_child(vorn_hdo2_node* parent, vorn_hdo2_node* child);

// With a name the children of that name, else all.
uint32_t child_count(const vorn_hdo2_node* node, std::string_view name = {});
// 0x10110003 without children; past the end the not-found status of the hash table.
vorn_result child_at(const vorn_hdo2_node* node, uint32_t index, vorn_hdo2_node** child);
vorn_result child_by_name(const vorn_hdo2_node* node, std::string_view name, uint32_t ordinal, vorn_hdo2_node** child);

// Data and size as ValueType says. 0x90110001 for another type and 0x90110002; either leaves the node without value.
vorn_result set_value(vorn_hdo2_node* node, ValueType type, const void* data, uint64_t size, FreeValue free = nullptr);

// The string value, or NULL. With `lend` the text is marked as handed out, so that it never moves.
const char* string_value(const vorn_hdo2_node* node, bool lend);

// 0x10110003 for a node without attributes, else the map's not-found status. The text is lent.
vorn_result attribute(const vorn_hdo2_node* node, std::string_view name, const char** value);
vorn_result attribute_at(const vorn_hdo2_node* node, uint32_t index, const char** name, const char** value);

// Replaces the node's attributes by a block of these, in order; a later entry of an earlier name takes its place.
vorn_result set_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count);

}  // namespace vorn::hdo2
