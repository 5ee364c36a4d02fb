// The vector of pointers. A sorted one is in the order of its compare callback, and equal items, or all without a
// callback, in the order of their addresses. Its lock is recursive, and callbacks may use the vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "runtime/containers/sequence.h"

struct vorn_vector_record : vorn::container::Sequence {
    static constexpr uint32_t type_value = 0xABCDEF12;
};

// Flags: locked, sorted. Either callback may be NULL.
vorn_result vorn_vector_create(vorn_vector_record** vector, uint32_t flags, vorn_vector_compare compare,
                               vorn_vector_delete on_delete);
vorn_result vorn_vector_destroy(vorn_vector_record* vector);
inline void vorn_dispose(vorn_vector_record* vector) { vorn_vector_destroy(vector); }

// At its place in a sorted vector, which refuses NULL; else at the end.
vorn_result vorn_vector_add(vorn_vector_record* vector, void* item);
// An item that is out of order there ends the vector's being sorted.
vorn_result vorn_vector_insert_at(vorn_vector_record* vector, uint32_t index, void* item);

vorn_result vorn_vector_get(const vorn_vector_record* vector, uint32_t index, void** item);
// NULL counts 0.
vorn_result vorn_vector_count(const vorn_vector_record* vector, uint32_t* count);

// The first item that equals the key, and this very pointer. `index` may be NULL.
vorn_result vorn_vector_find(const vorn_vector_record* vector, const void* key, uint32_t* index);
vorn_result vorn_vector_index_of(const vorn_vector_record* vector, const void* item, uint32_t* index);

// `remove_at` hands the item back (`item` may be NULL). The other two give items to the delete callback, which finds
// them gone from the vector; that of `delete_at` runs outside the lock.
vorn_result vorn_vector_remove_at(vorn_vector_record* vector, uint32_t index, void** item);
vorn_result vorn_vector_delete_at(vorn_vector_record* vector, uint32_t index);
vorn_result vorn_vector_clear(vorn_vector_record* vector);

// Makes `compare` the vector's order, and sorts unless it is NULL, or the vector is in that order and not forced.
vorn_result vorn_vector_sort(vorn_vector_record* vector, vorn_vector_compare compare, bool force);

namespace vorn::container {

// Fetches each item by its index, so that the vector may change while a loop runs.
template <class Pointer>
class VectorIterator {
public:
    using value_type = Pointer;
    using difference_type = std::ptrdiff_t;

    explicit VectorIterator(const vorn_vector_record* vector) : vector_(vector) { ++*this; }

    Pointer operator*() const { return static_cast<Pointer>(item_); }
    VectorIterator& operator++() {
        if (vector_ && vorn_vector_get(vector_, next_++, &item_) != ok) vector_ = nullptr;
        return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !vector_; }

private:
    const vorn_vector_record* vector_;
    uint32_t next_ = 0;
    void* item_ = nullptr;
};

template <class T, auto order>
class BasicVector : public SequenceView<vorn_vector_record, typename Items<T>::Pointer const, order> {
    using Pointer = typename Items<T>::Pointer;
    using Given = typename Items<T>::Given;
    using Taken = typename Items<T>::Taken;
    using Base = SequenceView<vorn_vector_record, const Pointer, order>;

public:
    using Base::Base;
    using Base::record;

    vorn_result create() {
        return this->make(vorn_vector_create, compare, Items<T>::owned ? Items<T>::release : nullptr);
    }

    auto hold() { return typename Base::Held(*this, (this->flags_ & locked) ? create() : ok); }

    vorn_result add(Given item) {
        if (const vorn_result result = create()) return result;
        return Items<T>::give(item, [&](void* given) { return vorn_vector_add(record(), given); });
    }

    vorn_result insert_at(uint32_t index, Given item) {
        if (const vorn_result result = create()) return result;
        return Items<T>::give(item, [&](void* given) { return vorn_vector_insert_at(record(), index, given); });
    }

    auto begin() const { return VectorIterator<Pointer>(record()); }
    std::default_sentinel_t end() const { return {}; }

    // Each is NULL when there is no such item.
    Pointer find(const auto& key) const { return this->with_key(key, item_in); }
    Pointer find_if(auto matches) const { return this->with_match(matches, item_in); }
    Pointer at(uint32_t index) const {
        void* item = nullptr;
        if (record()) vorn_vector_get(record(), index, &item);
        return static_cast<Pointer>(item);
    }

    // `index` may be NULL.
    vorn_result index_of(const std::remove_pointer_t<Pointer>* item, uint32_t* index) const {
        return record() ? vorn_vector_index_of(record(), item, index) : absent;
    }

    Taken take_at(uint32_t index) {
        void* item = nullptr;
        if (record()) vorn_vector_remove_at(record(), index, &item);
        return Taken(static_cast<Pointer>(item));
    }

    vorn_result remove_at(uint32_t index) { return record() ? vorn_vector_delete_at(record(), index) : past_the_end; }

    vorn_result remove(const std::remove_pointer_t<Pointer>* item) {
        if (!record()) return absent;

        // Declared first, so that the item is released after the lock.
        [[maybe_unused]] Taken leaving{};
        const auto held = hold();
        uint32_t index = 0;
        if (const vorn_result result = index_of(item, &index)) return result;
        leaving = take_at(index);
        return ok;
    }

    void clear() {
        if (record()) vorn_vector_clear(record());
    }

    // From then on the vector keeps its order. Filling first and sorting once is much the faster for many items.
    vorn_result sort() {
        const vorn_result result = create();
        return result != ok ? result : vorn_vector_sort(record(), compare, true);
    }

private:
    static Pointer item_in(const Pointer* slot) { return slot ? *slot : nullptr; }

    static int32_t compare(const void* a, const void* b) {
        const auto typed = [](const void* item) { return static_cast<Pointer>(const_cast<void*>(item)); };
        return Base::Ordering::between(typed(a), typed(b));
    }
};

}  // namespace vorn::container

namespace vorn {

// Its elements are the pointers: `for (Track* track : tracks)`. sequence.h says what an order can be.
template <class T, auto order = std::identity{}>
using Vector = container::Scoped<container::BasicVector<T, order>>;

}  // namespace vorn
