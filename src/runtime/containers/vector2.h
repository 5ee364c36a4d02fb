// The vector of fixed-size elements, which it holds by value. Its callbacks get pointers to elements and run under its
// recursive lock. Without a compare callback, elements compare by where they lie. A pointer into the storage is good
// until the next change.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/containers/sequence.h"
#include "runtime/core/bytes.h"

struct vorn_vector2_record : vorn::container::Sequence {
    static constexpr uint32_t type_value = 0xABCDEF13;
};

// Flags: locked, sorted, unique. Either callback may be NULL.
vorn_result vorn_vector2_create(vorn_vector2_record** vector, uint64_t element_size, uint32_t flags,
                                vorn_vector_compare compare, vorn_vector_delete on_delete);
vorn_result vorn_vector2_destroy(vorn_vector2_record* vector);
inline void vorn_dispose(vorn_vector2_record* vector) { vorn_vector2_destroy(vector); }

// Copies the element to its place in a sorted vector, else to the end. A unique vector that holds an equal one adds
// nothing and answers 0. `index` (may be NULL) takes the place of the new or the equal element.
vorn_result vorn_vector2_add(vorn_vector2_record* vector, const void* element, uint64_t size, uint32_t* index);

// Clears the vector and makes the buffer its storage, full and not sorted. An `owned` buffer is a block of the
// library's heap, which the vector frees.
vorn_result vorn_vector2_attach(vorn_vector2_record* vector, void* buffer, uint64_t size, uint64_t element_size,
                                bool owned);

// NULL counts 0.
vorn_result vorn_vector2_count(const vorn_vector2_record* vector, uint32_t* count);
vorn_result vorn_vector2_get(const vorn_vector2_record* vector, uint32_t index, void** element);
// `size` is in bytes. Every out-parameter may be NULL.
vorn_result vorn_vector2_data(const vorn_vector2_record* vector, void** data, uint64_t* size, uint64_t* element_size);

// The first element that equals the key; none equals NULL. `index` may be NULL.
vorn_result vorn_vector2_find(const vorn_vector2_record* vector, const void* key, uint32_t* index);

// Both give elements to the delete callback. Clearing also frees the storage.
vorn_result vorn_vector2_remove_at(vorn_vector2_record* vector, uint32_t index);
vorn_result vorn_vector2_clear(vorn_vector2_record* vector);

// Sets the capacity, unless it is below the count or the vector is NULL; and sets it to the count.
vorn_result vorn_vector2_reserve(vorn_vector2_record* vector, uint32_t capacity);
vorn_result vorn_vector2_shrink(vorn_vector2_record* vector);

// Makes `compare` the vector's order, and sorts unless the vector is in that order and not forced.
vorn_result vorn_vector2_sort(vorn_vector2_record* vector, vorn_vector_compare compare, bool force);

namespace vorn::container {

template <class T, auto order>
class BasicArray : public SequenceView<vorn_vector2_record, T, order> {
    using Base = SequenceView<vorn_vector2_record, T, order>;

public:
    using Base::Base;
    using Base::record;

    vorn_result create() {
        static_assert(alignof(T) <= block_alignment);
        if (!Base::Ordering::exists && (this->flags_ & (sorted | unique))) {
            return failure(Package::datatypes, Message::incorrect_usage);
        }
        return this->make([](vorn_vector2_record** made, uint32_t flags) {
            return vorn_vector2_create(made, vorn::size_of<T>, flags, compare(), on_delete());
        });
    }

    auto hold() { return typename Base::Held(*this, (this->flags_ & locked) ? create() : ok); }

    // `placed` (may be NULL) takes the element in the array: the new one, or the equal one of a unique array.
    vorn_result add(T element, T** placed = nullptr) {
        if (const vorn_result result = create()) return result;

        const auto held = hold();
        const size_t before = this->span().size();
        uint32_t index = 0;
        if (const vorn_result result = vorn_vector2_add(record(), &element, vorn::size_of<T>, &index)) return result;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            // What the element owned belongs to its copy now.
            if (this->span().size() != before) new (&element) T{};
        }
        set_if_wanted(placed, begin() + index);
        return ok;
    }

    // Like a span, a loop takes no lock and is good until the next change.
    T* begin() const { return this->span().data(); }
    T* end() const { return begin() + this->span().size(); }

    // Each is NULL when there is no such element. Where other threads change the array, `hold` it meanwhile.
    T* find(const auto& key) const { return this->with_key(key, itself); }
    T* find_if(auto matches) const { return this->with_match(matches, itself); }
    T* at(uint32_t index) const {
        void* element = nullptr;
        if (record()) vorn_vector2_get(record(), index, &element);
        return static_cast<T*>(element);
    }

    vorn_result remove_at(uint32_t index) { return record() ? vorn_vector2_remove_at(record(), index) : past_the_end; }

    // An element that a look-up gave; NULL is absent.
    vorn_result remove(const T* element) {
        return element ? remove_at(static_cast<uint32_t>(element - begin())) : absent;
    }

    void clear() {
        if (record()) vorn_vector2_clear(record());
    }

    vorn_result reserve(uint32_t capacity) {
        const vorn_result result = create();
        return result != ok ? result : vorn_vector2_reserve(record(), capacity);
    }

    vorn_result shrink() { return record() ? vorn_vector2_shrink(record()) : ok; }

    // From then on the array keeps its order. Filling first and sorting once is much the faster for many elements.
    vorn_result sort() {
        static_assert(Base::Ordering::exists);
        const vorn_result result = create();
        return result != ok ? result : vorn_vector2_sort(record(), compare(), true);
    }

private:
    static T* itself(T* element) { return element; }

    static vorn_vector_compare compare() {
        if constexpr (Base::Ordering::exists) {
            return [](const void* a, const void* b) {
                return Base::Ordering::between(*static_cast<const T*>(a), *static_cast<const T*>(b));
            };
        }
        return nullptr;
    }

    static vorn_vector_delete on_delete() {
        if (std::is_trivially_destructible_v<T>) return nullptr;
        return [](void* element) { std::destroy_at(static_cast<T*>(element)); };
    }
};

}  // namespace vorn::container

namespace vorn {

// Holds values: `for (Pair& pair : pairs)`. An element that leaves is destroyed, so it may own things through guards
// and views; but it is moved as bytes, so nothing may point into it. sequence.h says what an order can be; a sorted or
// unique array needs one.
template <class T, auto order = std::identity{}>
using Array = container::Scoped<container::BasicArray<T, order>>;

}  // namespace vorn
