// The records of the first-generation tree, as the package's sources share them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "datatree/hdo/table.h"
#include "runtime/containers/view.h"
#include "runtime/core/atomic.h"
#include "runtime/core/sync.h"

namespace vorn::hdo {

inline constexpr uint32_t node_magic = 0xA12BCDEF;
inline constexpr uint32_t value_magic = 0xABC12DEF;
inline constexpr uint32_t handle_magic = 0xABCDE12F;

inline constexpr vorn_result missing_argument = failure(Package::hdo, Message::invalid_argument);
inline constexpr vorn_result no_memory = failure(Package::hdo, Message::out_of_memory);
inline constexpr vorn_result wrong_magic = failure(Package::hdo, Message::wrong_handle_type);
inline constexpr vorn_result refused_read_only = failure(Package::hdo, Message::read_only);
inline constexpr vorn_result late_update = failure(Package::hdo, Message::late_update);
inline constexpr vorn_result no_entry = status(Package::hdo, Message::not_found);
// What the tables answered in the first generation, which callers may still see.
inline constexpr vorn_result no_such_name = status(Package::datatypes, Message::not_found);
inline constexpr vorn_result past_last_position = status(Package::datatypes, Message::index_out_of_range);

// One attribute. Its texts lie in the block of the record that holds it, or in blocks of their own.
struct Attribute {
    const char* name;
    const char* value;
    uint32_t name_length;
    bool own_name;   // `name` begins a block that holds name and first value
    bool own_value;  // `value` is a block of its own
    bool lent;       // `value` has been handed out

    std::string_view name_view() const { return {name, name_length}; }
};

// What a node keeps until its end because it may have been lent: an attribute's text or a value record that was
// replaced.
struct Retired {
    Retired* next;
    char* text;
    vorn_hdo_value* value;
};

// The attributes of a node or a value, in the order in which they came, with an index of their names.
struct Attributes {
    Attribute* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool own_items = false;  // `items` is a block of its own, not part of the record's
    names::Index index;

    Attribute* find(std::string_view name) const;
    // A replaced text that was lent goes to `retired` when one is given.
    vorn_result set(std::string_view name, const char* value, Retired** retired = nullptr);
    bool remove(std::string_view name);
    void clear();
    // After the items were placed or copied in.
    void index_all();
};

// What all nodes of one tree share: the sum of the references held on them, and the lock that their changes and
// look-ups take.
struct Tree {
    std::atomic<uint32_t> count{0};
    vorn_critsec lock;
    vorn_hdo_node* root = nullptr;
    bool inside_root = false;  // the block of `root` holds it
};

}  // namespace vorn::hdo

struct vorn_hdo_node {
    uint32_t magic = vorn::hdo::node_magic;
    uint32_t flags = 0;            // given when it was attached
    std::atomic<uint32_t> own{0};  // references held on this node
    uint32_t name_length = 0;
    vorn::hdo::Tree* tree = nullptr;
    vorn_hdo_node* parent = nullptr;
    const char* name = nullptr;  // under which it sits in its parent
    bool own_name = false;       // `name` is a block of its own
    bool holds_tree = false;     // a Tree lies behind the node in its block
    vorn::hdo::Cursor cursor;    // of a walk, under the tree's lock
    vorn::hdo::Attributes attributes;
    vorn::hdo::Retired* retired = nullptr;
    vorn::hdo::Table* children = nullptr;
    vorn::hdo::Table* values = nullptr;

    std::string_view name_view() const { return {name ? name : "", name_length}; }
};

struct vorn_hdo_value {
    uint32_t magic = vorn::hdo::value_magic;
    uint32_t flags = 0;
    std::atomic<uint32_t> count{1};   // the tables and handles that hold it
    std::atomic<uint32_t> tables{0};  // the tables among them
    vorn::hdo::Type type = vorn::hdo::Type::empty;
    uint32_t name_length = 0;
    uint64_t size = 0;
    void* data = nullptr;
    void (*free_data)(void* data, uint64_t size) = nullptr;
    bool own_data = false;          // `data` is a block of its own, not part of the record's
    std::atomic<bool> lent{false};  // its text has been handed out, and is kept when it is replaced
    vorn::hdo::Attributes attributes;
    vorn::hdo::Retired* retired = nullptr;  // its own texts that were lent and then replaced

    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view name_view() const { return {name(), name_length}; }
};

struct vorn_hdo_value_handle {
    uint32_t magic = vorn::hdo::handle_magic;
    vorn_hdo_node* node = nullptr;
    vorn_hdo_value* value = nullptr;
};

namespace vorn::hdo {

inline vorn_hdo_node* child_of(void* entry) { return static_cast<vorn_hdo_node*>(entry); }
inline vorn_hdo_value* value_of(void* entry) { return static_cast<vorn_hdo_value*>(entry); }

inline bool is_hidden(const vorn_hdo_node* node) { return node->flags & hidden; }
inline bool is_hidden(const vorn_hdo_value* value) { return value->flags & hidden; }

inline vorn_result check(const vorn_hdo_node* node) {
    if (!node) return missing_argument;
    return node->magic == node_magic ? ok : wrong_magic;
}
inline vorn_result check(const vorn_hdo_value_handle* handle) {
    if (!handle) return missing_argument;
    return handle->magic == handle_magic && handle->value && handle->value->magic == value_magic ? ok : wrong_magic;
}

// The entry at that index among those that are not hidden, which must exist. Under the tree's lock.
template <class Hidden>
void* entry_by_index(Table* table, uint32_t index, Hidden&& left_out) {
    if (table->hidden == 0) {
        names::settle(table);
        return names::at(table, index);
    }
    Cursor cursor;
    while (void* entry = names::next(table, cursor)) {
        if (!left_out(entry) && index-- == 0) return entry;
    }
    return nullptr;
}

// Holds the lock of a node's tree. The tree of a node changes only when it is attached or detached.
class [[nodiscard]] TreeLock {
public:
    explicit TreeLock(const vorn_hdo_node* node);
    ~TreeLock() { lock_->unlock(); }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

private:
    os::Mutex* lock_;
};

// Guards the data and attributes of value records, which several trees may share. Held briefly and never two at once;
// a tree's lock may be held around it, but is never taken inside it. Code that allocates or frees under it postpones
// the memory warning first: the application's callback may read values, and would spin on this lock.
class [[nodiscard]] ValueLock {
public:
    explicit ValueLock(const vorn_hdo_value* value);

private:
    SpinLock lock_;
};

// ---- Shared by the package's sources ----

// A new node in `tree`, with its name and room for `attributes` attributes with texts of `text_bytes` in its block.
vorn_hdo_node* node_allocate(Tree* tree, std::string_view name, uint32_t attributes, uint64_t text_bytes, char** texts);
// Adds a node that was made in the parent's tree behind the parent's children of its name.
vorn_result node_insert(vorn_hdo_node* parent, vorn_hdo_node* child, uint32_t flags);
void node_destroy_subtree(vorn_hdo_node* node);

// A new record with its name and room behind it: `extra` bytes for data and attributes, which `tail` gives.
vorn_hdo_value* value_allocate(std::string_view name, uint64_t extra);
inline char* value_tail(vorn_hdo_value* value) { return reinterpret_cast<char*>(value + 1) + value->name_length + 1; }
void value_release(vorn_hdo_value* value);
// The same for a table that gives the record up.
inline void value_leave(vorn_hdo_value* value) {
    value->tables.fetch_sub(1, std::memory_order_relaxed);
    value_release(value);
}
// Adds a record to a node as an add with these flags does, under the node's tree lock. The record gains a table.
vorn_result value_insert(vorn_hdo_node* node, std::string_view name, vorn_hdo_value* value, uint32_t flags);
vorn_result handle_make(vorn_hdo_node* node, vorn_hdo_value* value, vorn_hdo_value_handle** handle);

// A new block with the text and a NUL; NULL when memory runs out.
char* text_copy(std::string_view text);

// Fills attributes from (name, value) pairs in a record's block. `items` has room for `count`. An index of the same
// names in the same order may come with them, and is taken over.
void attributes_place(Attributes& attributes, Attribute* items, uint32_t count, names::Index* index = nullptr);
// Copies all attributes of `from`, whose names differ, behind those of `to`, whose names differ from them.
vorn_result attributes_copy(Attributes& to, const Attributes& from);

// Keeps a text or a value record until the node goes. 0x90110002 with nothing kept.
vorn_result retire(Retired** retired, char* text, vorn_hdo_value* value);
void retired_free(Retired*& retired);

}  // namespace vorn::hdo
