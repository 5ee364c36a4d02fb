/*
 * Holds elements of one fixed size by value in a single block and hands out pointers into it.
 * Adding to a sorted or unique vector searches with the same relation as finding, so both agree on
 * what is equal. Elements that leave by removal, clearing or attaching a new buffer go to the
 * delete callback if there is one. Destroying clears first, while the record and its lock still
 * exist.
 */
#include "runtime/containers/vector2.h"

VORN_SOURCE(datatypes, "vorn_vector2");

namespace {

using namespace vorn::container;

vorn_result check(const vorn_vector2_record* vector, vorn::Message mismatch = vorn::Message::wrong_handle_type) {
    return VORN_REPORT(check_record(vector, mismatch));
}

// Gives the sign of a stored element against the key: for 10, 20, 30 and the key 20 it is
// negative, 0, positive. Without a callback the addresses are compared, so a key outside the
// storage equals no element. The result refers to the vector and the key and must not outlive
// either.
auto relation_to(const Sequence& vector, const void* key) {
    return [&vector, key](uint32_t index) {
        const void* element = vector.elements.at(index);
        return vector.compare ? vector.compare(element, key) : three_way(element, key);
    };
}

// The elements have left the vector, so that a callback which uses it does not meet those that have been released.
void release(const Sequence& vector, Elements leaving) {
    // `leaving` is held by value, so the vector's old storage is given up on return even when
    // there is no callback.
    if (!vector.on_delete) return;
    for (uint32_t index = 0; index < leaving.count(); ++index) vector.on_delete(leaving.at(index));
}

vorn_result change_capacity(Elements& elements, uint32_t capacity) {
    // A capacity below the count would cut off elements. With 5 elements and a capacity of 8,
    // asking for 3 or 8 changes nothing, asking for 6 lowers it, and shrinking asks for 5.
    if (capacity < elements.count() || capacity == elements.capacity()) return vorn::ok;
    return elements.set_capacity(capacity) ? vorn::ok : VORN_FAIL(out_of_memory);
}

}  // namespace

vorn_result vorn_vector2_create(vorn_vector2_record** vector, uint64_t element_size, uint32_t flags,
                                vorn_vector_compare compare, vorn_vector_delete on_delete) {
    if (const vorn_result result = create_record(vector, flags)) return VORN_REPORT(result);
    (*vector)->elements = Elements(element_size);
    (*vector)->compare = compare;
    (*vector)->on_delete = on_delete;
    return vorn::ok;
}

vorn_result vorn_vector2_destroy(vorn_vector2_record* vector) {
    if (!vector) return vorn::ok;
    VORN_TRY(check(vector, vorn::Message::invalid_handle));
    VORN_TRY(vorn_vector2_clear(vector));
    vorn::destroy(vector);
    return vorn::ok;
}

vorn_result vorn_vector2_add(vorn_vector2_record* vector, const void* element, uint64_t size, uint32_t* index) {
    if (!element) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(vector, vorn::Message::invalid_handle));

    const vorn::Lock held(vector->lock.get());
    // Checked under the lock, because attaching a buffer can change the element size.
    if (size != vector->elements.element_size()) return VORN_FAIL(incorrect_usage);

    Position at{vector->elements.count(), false};
    if (vector->flags & (sorted | unique)) at = vector->search(relation_to(*vector, element));
    // An equal element keeps the new one out only if the vector is unique. In a sorted and unique
    // 10, 20, 30, adding 20 inserts nothing and gives index 1, while 25 is inserted at index 2. If
    // it is only sorted, a second 20 goes in.
    const bool left_out = at.found && (vector->flags & unique);
    if (!left_out && !vector->elements.insert(at.index, element)) return VORN_FAIL(out_of_memory);
    vorn::set_if_wanted(index, at.index);
    return vorn::ok;
}

vorn_result vorn_vector2_attach(vorn_vector2_record* vector, void* buffer, uint64_t size, uint64_t element_size,
                                bool owned) {
    // The test for 0 must come before the division. The quotient becomes the 32-bit count: 24
    // bytes in elements of 8 make 3, while 25 bytes fail on the remainder below. These checks
    // precede the release, so a refused buffer leaves the old elements in place.
    if (!buffer || element_size == 0 || size / element_size > UINT32_MAX) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(vector, vorn::Message::invalid_handle));
    if (size % element_size != 0) return VORN_FAIL(incorrect_usage);

    const vorn::Lock held(vector->lock.get());
    release(*vector, std::move(vector->elements));
    vector->elements = Elements(element_size, buffer, static_cast<uint32_t>(size / element_size), owned);
    // Nothing has compared the buffer's elements, and a search that trusted the mark could miss
    // some of them.
    vector->drop_sorted_mark();
    return vorn::ok;
}

vorn_result vorn_vector2_count(const vorn_vector2_record* vector, uint32_t* count) {
    return VORN_REPORT(count_elements(vector, count));
}

vorn_result vorn_vector2_get(const vorn_vector2_record* vector, uint32_t index, void** element) {
    if (!element) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (index >= vector->elements.count()) return past_the_end;
    *element = vector->elements.at(index);
    return vorn::ok;
}

vorn_result vorn_vector2_data(const vorn_vector2_record* vector, void** data, uint64_t* size, uint64_t* element_size) {
    VORN_TRY(check(vector, vorn::Message::invalid_handle));

    const vorn::Lock held(vector->lock.get());
    const Elements& elements = vector->elements;
    // All three values are read under one lock, so they describe the same state of the vector.
    vorn::set_if_wanted(data, elements.data());
    vorn::set_if_wanted(size, elements.count() * elements.element_size());
    vorn::set_if_wanted(element_size, elements.element_size());
    return vorn::ok;
}

vorn_result vorn_vector2_find(const vorn_vector2_record* vector, const void* key, uint32_t* index) {
    VORN_TRY(check(vector));
    // The handle is checked first, so a bad one is reported even when the key is NULL. The
    // callback never gets a NULL key.
    if (!key) return absent;

    const vorn::Lock held(vector->lock.get());
    return give_index(vector->find_first(relation_to(*vector, key)), index);
}

vorn_result vorn_vector2_remove_at(vorn_vector2_record* vector, uint32_t index) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (index >= vector->elements.count()) return past_the_end;
    // The callback needs the element in its storage, so it runs before the erasure and still finds
    // the element counted in the vector.
    if (vector->on_delete) vector->on_delete(vector->elements.at(index));
    // The callback may have shortened the vector.
    if (index < vector->elements.count()) vector->elements.erase(index);
    return vorn::ok;
}

vorn_result vorn_vector2_clear(vorn_vector2_record* vector) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    release(*vector, std::move(vector->elements));
    return vorn::ok;
}

vorn_result vorn_vector2_reserve(vorn_vector2_record* vector, uint32_t capacity) {
    if (!vector) return vorn::ok;
    VORN_TRY(check(vector, vorn::Message::invalid_handle));

    const vorn::Lock held(vector->lock.get());
    return change_capacity(vector->elements, capacity);
}

vorn_result vorn_vector2_shrink(vorn_vector2_record* vector) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    return change_capacity(vector->elements, vector->elements.count());
}

vorn_result vorn_vector2_sort(vorn_vector2_record* vector, vorn_vector_compare compare, bool force) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (!vector->change_order(compare, force)) return vorn::ok;
    if (!compare) {
        // Elements are always in the order of their addresses.
        vector->flags |= sorted;
        return vorn::ok;
    }
    // The callback is called without a test, which relies on the NULL case having returned above.
    // Here `a` and `b` are the elements themselves, and equal ones compare as 0 with no tie-break.
    vector->sort([](const void* a, const void* b, void* context) {
        return static_cast<const Sequence*>(context)->compare(a, b);
    });
    return vorn::ok;
}
