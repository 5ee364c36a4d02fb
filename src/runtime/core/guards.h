// Guards that own what a function holds, so that it can return from anywhere. The guards of locks are in sync.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "mervo/runtime.h"
#include "runtime/core/bytes.h"

namespace vorn {

// Owns one pointer and gives it to `Dispose` at the end. Use it through Block, Owned and Ref.
template <class T, class Dispose>
class [[nodiscard]] Guard {
public:
    constexpr Guard() = default;
    explicit Guard(T* pointer) : pointer_(pointer) {}
    Guard(Guard&& other) noexcept : pointer_(other.take()) {}
    Guard& operator=(Guard&& other) noexcept {
        reset(other.take());
        return *this;
    }
    ~Guard() { reset(); }

    explicit operator bool() const { return pointer_ != nullptr; }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    std::add_lvalue_reference_t<T> operator*() const { return *pointer_; }

    // Empties the guard and gives the out-parameter that fills it.
    T** out() {
        reset();
        return &pointer_;
    }

    // Hands the pointer over to the caller.
    [[nodiscard]] T* take() { return std::exchange(pointer_, nullptr); }

    void reset(T* pointer = nullptr) {
        if (T* old = std::exchange(pointer_, pointer)) Dispose{}(old);
    }

private:
    T* pointer_ = nullptr;
};

// Ends a record that `create` made. Accepts NULL.
template <class T>
void destroy(T* record) {
    if (!record) return;
    record->~T();
    vorn_memory_free(record);
}

struct FreeBlock {
    void operator()(void* block) const { vorn_memory_free(block); }
};

struct DestroyRecord {
    void operator()(auto* record) const { destroy(record); }
};

struct DisposeHandle {
    void operator()(auto* handle) const { vorn_dispose(handle); }
};

// A text or an array of plain values, from the library's heap.
template <class T>
using Block = Guard<T, FreeBlock>;

// A record that `create` made.
template <class T>
using Owned = Guard<T, DestroyRecord>;

// What a module handed out: a reference, a container, an open file. The module's header says how it is given back, by
// an overload of vorn_dispose.
template <class T>
using Ref = Guard<T, DisposeHandle>;

// Blocks lie behind a header of 24 bytes, so they are aligned to no more than this.
inline constexpr size_t block_alignment = 8;

// A new record with `extra` bytes behind it, which `tail` finds. Empty when memory runs out.
template <class T, class... Arguments>
Owned<T> create_with_tail(uint64_t extra, Arguments&&... arguments) {
    static_assert(alignof(T) <= block_alignment);
    void* block = extra <= UINT64_MAX - sizeof(T) ? vorn_memory_alloc(sizeof(T) + extra) : nullptr;
    return Owned<T>(block ? new (block) T{std::forward<Arguments>(arguments)...} : nullptr);
}

template <class T>
auto* tail(T* record) {
    return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(record + 1);
}

// A new record. Empty when memory runs out.
template <class T, class... Arguments>
Owned<T> create(Arguments&&... arguments) {
    return create_with_tail<T>(0, std::forward<Arguments>(arguments)...);
}

// Gives `block` room for `count` values and keeps those it has. False, with the block as it was, when memory runs out.
template <class T>
[[nodiscard]] bool resize(Block<T>& block, uint64_t count) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= block_alignment);
    if (count > UINT64_MAX / sizeof(T)) return false;
    void* resized = vorn_memory_realloc(block.get(), count * sizeof(T));
    if (!resized) return false;
    static_cast<void>(block.take());
    block.reset(static_cast<T*>(resized));
    return true;
}

// A new array of `count` values, not zeroed. Empty when memory runs out.
template <class T>
Block<T> allocate(uint64_t count) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= block_alignment);
    if (count > UINT64_MAX / size_of<T>) return {};
    return Block<T>(static_cast<T*>(vorn_memory_alloc(count * size_of<T>)));
}

// Runs `action` at the end of the scope, unless it is cancelled.
template <class Action>
class [[nodiscard]] Finally {
public:
    explicit Finally(Action action) : action_(std::move(action)) {}
    ~Finally() {
        if (due_) action_();
    }

    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

    void cancel() { due_ = false; }

private:
    Action action_;
    bool due_ = true;
};

// Fills an out-parameter that the caller may have left NULL.
template <class T>
void set_if_wanted(T* out, std::type_identity_t<T> value) {
    if (out) *out = value;
}

}  // namespace vorn
