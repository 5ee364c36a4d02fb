/*
 * Keeps an array of untyped pointers, in the order given by the caller or sorted. Operations check
 * the handle, take the record's lock and then work on the elements. The compare callback alone
 * decides what equals a key, while placing an item or locating an exact pointer in a sorted vector
 * also breaks ties by address, so equal items have one definite order. Items that leave are handed
 * back to the caller or passed to the delete callback.
 */
#include "runtime/containers/vector.h"

#include <cstring>

VORN_SOURCE(datatypes, "vorn_vector");

namespace {

using namespace vorn::container;

vorn_result check(const vorn_vector_record* vector, vorn::Message mismatch = vorn::Message::wrong_handle_type) {
    return VORN_REPORT(check_record(vector, mismatch));
}

// Slots are read and written as bytes here, because the views read them as typed pointers.
void* item_in(const void* slot) {
    void* item;
    std::memcpy(&item, slot, sizeof item);
    return item;
}

void* item_at(const Sequence& vector, uint32_t index) { return item_in(vector.elements.at(index)); }

int32_t by_value(const Sequence& vector, const void* a, const void* b) {
    return vector.compare ? vector.compare(a, b) : three_way(a, b);
}

int32_t by_value_then_address(const Sequence& vector, const void* a, const void* b) {
    const int32_t order = by_value(vector, a, b);
    return order != 0 ? order : three_way(a, b);
}

// In a sorted vector the index is where the item lies or belongs, which is why adding can insert
// there. In an unsorted one the relation is only 0 for the same pointer and 1 for another, and
// tells no direction.
Position locate(const Sequence& vector, const void* item) {
    return vector.search([&](uint32_t index) {
        const void* held = item_at(vector, index);
        return vector.is_sorted() ? by_value_then_address(vector, held, item) : int32_t{held != item};
    });
}

// Compares the item with its two future neighbours only, which is enough because the rest is
// sorted already. For 10, 20, 30, the value 25 fits at index 2, between 20 and 30, but not at
// index 1, where 20 would follow it. The index must not exceed the count; at the count there is no
// right neighbour.
bool fits_at(const Sequence& vector, uint32_t index, const void* item) {
    if (!item) return false;
    if (index > 0 && by_value_then_address(vector, item, item_at(vector, index - 1)) < 0) return false;
    return index == vector.elements.count() || by_value_then_address(vector, item_at(vector, index), item) >= 0;
}

void release(const Sequence& vector, void* item) {
    if (!vector.on_delete) return;
    if (item) {
        vector.on_delete(item);
    } else {
        // The result is dropped on purpose of going on: a NULL item never reaches the callback,
        // and clearing continues with the next one.
        VORN_FAIL(invalid_argument);
    }
}

}  // namespace

vorn_result vorn_vector_create(vorn_vector_record** vector, uint32_t flags, vorn_vector_compare compare,
                               vorn_vector_delete on_delete) {
    if (const vorn_result result = create_record(vector, flags)) return VORN_REPORT(result);
    (*vector)->compare = compare;
    (*vector)->on_delete = on_delete;
    return vorn::ok;
}

vorn_result vorn_vector_destroy(vorn_vector_record* vector) {
    if (!vector) return vorn::ok;
    VORN_TRY(check(vector, vorn::Message::invalid_handle));
    // Clearing takes and releases the lock itself, so it is no longer held here when the record is
    // destroyed.
    VORN_TRY(vorn_vector_clear(vector));
    vorn::destroy(vector);
    return vorn::ok;
}

vorn_result vorn_vector_add(vorn_vector_record* vector, void* item) {
    VORN_TRY(check(vector, vorn::Message::invalid_handle));

    const vorn::Lock held(vector->lock.get());
    if (vector->is_sorted() && !item) return VORN_FAIL(invalid_argument);
    // Whether an equal item was found does not matter, so duplicates are kept, even the same
    // pointer twice.
    const uint32_t index = vector->is_sorted() ? locate(*vector, item).index : vector->elements.count();
    return vector->elements.insert(index, &item) ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result vorn_vector_insert_at(vorn_vector_record* vector, uint32_t index, void* item) {
    VORN_TRY(check(vector, vorn::Message::invalid_handle));

    const vorn::Lock held(vector->lock.get());
    if (index > vector->elements.count()) return past_the_end;
    // Judged before the insertion, while `index` still names the item that will move up. The mark
    // is dropped only after success, so running out of memory leaves a sorted vector sorted.
    const bool stays_sorted = vector->is_sorted() && fits_at(*vector, index, item);
    if (!vector->elements.insert(index, &item)) return VORN_FAIL(out_of_memory);
    if (!stays_sorted) vector->drop_sorted_mark();
    return vorn::ok;
}

vorn_result vorn_vector_get(const vorn_vector_record* vector, uint32_t index, void** item) {
    if (!item) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (index >= vector->elements.count()) return past_the_end;
    *item = item_at(*vector, index);
    return vorn::ok;
}

vorn_result vorn_vector_count(const vorn_vector_record* vector, uint32_t* count) {
    return VORN_REPORT(count_elements(vector, count));
}

vorn_result vorn_vector_find(const vorn_vector_record* vector, const void* key, uint32_t* index) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (vector->is_sorted() && !key) return VORN_FAIL(invalid_argument);
    // There is no tie-break by address here, because the key may be another object than the item
    // it equals. The callback gets the held item first and the key second.
    const auto relation = [&](uint32_t at) { return by_value(*vector, item_at(*vector, at), key); };
    return give_index(vector->find_first(relation), index);
}

vorn_result vorn_vector_index_of(const vorn_vector_record* vector, const void* item, uint32_t* index) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (vector->is_sorted() && !item) return VORN_FAIL(invalid_argument);
    return give_index(locate(*vector, item), index);
}

vorn_result vorn_vector_remove_at(vorn_vector_record* vector, uint32_t index, void** item) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    if (index >= vector->elements.count()) return past_the_end;
    vorn::set_if_wanted(item, item_at(*vector, index));
    vector->elements.erase(index);
    return vorn::ok;
}

vorn_result vorn_vector_delete_at(vorn_vector_record* vector, uint32_t index) {
    void* item = nullptr;
    VORN_TRY(vorn_vector_remove_at(vector, index, &item));
    // The removal has checked the handle and the index, so the vector may be dereferenced here.
    release(*vector, item);
    return vorn::ok;
}

vorn_result vorn_vector_clear(vorn_vector_record* vector) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    // A callback that uses the vector must not meet the items that have been released.
    Elements leaving = std::move(vector->elements);
    for (uint32_t index = 0; index < leaving.count(); ++index) release(*vector, item_in(leaving.at(index)));
    leaving.erase_all();
    // The emptied storage is put back for reuse, unless a callback has added items meanwhile;
    // moving it back then would lose them.
    if (vector->elements.capacity() == 0) vector->elements = std::move(leaving);
    return vorn::ok;
}

vorn_result vorn_vector_sort(vorn_vector_record* vector, vorn_vector_compare compare, bool force) {
    VORN_TRY(check(vector));

    const vorn::Lock held(vector->lock.get());
    // The new order must be set even when `compare` is NULL, so this call comes first in the
    // condition. The comparison below also reads the callback from the vector.
    if (!vector->change_order(compare, force) || !compare) return vorn::ok;
    // The sort passes slots, so the items are read out of them first. Ties must be broken as in
    // `locate`, or a later search for an exact pointer could miss it among equal items.
    vector->sort([](const void* a, const void* b, void* context) {
        return by_value_then_address(*static_cast<const Sequence*>(context), item_in(a), item_in(b));
    });
    return vorn::ok;
}
