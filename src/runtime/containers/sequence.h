// What the two vectors share: the record, the searches and the common half of their views.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "runtime/containers/elements.h"
#include "runtime/containers/sort.h"
#include "runtime/containers/view.h"
#include "runtime/text/string.h"

// Negative when the item comes before the key, positive when after it. The key of an add or a sort is another item.
using vorn_vector_compare = int32_t (*)(const void* item, const void* key);
using vorn_vector_delete = void (*)(void* item);

namespace vorn::container {

template <class A, class B>
constexpr int32_t three_way(const A& a, const B& b) {
    if constexpr (std::integral<A> && std::integral<B>) {
        // By value, also where only one of them is signed.
        return std::cmp_less(+b, +a) - std::cmp_less(+a, +b);
    } else {
        return std::less{}(b, a) - std::less{}(a, b);
    }
}

struct Position {
    uint32_t index;  // of the element found, or where it would go
    bool found;
};

// The searches take `relation(index)`, which compares that element with the key.
struct Sequence {
    uint32_t type = 0;
    uint32_t flags = 0;  // `sorted` is the mark that the elements are in order now
    Elements elements{sizeof(void*)};
    Ref<vorn_critsec> lock;
    vorn_vector_compare compare = nullptr;
    vorn_vector_delete on_delete = nullptr;

    bool is_sorted() const { return flags & sorted; }
    void drop_sorted_mark() { flags &= ~sorted; }

    Position scan(auto relation) const {
        uint32_t index = 0;
        while (index < elements.count() && relation(index) != 0) ++index;
        return {index, index < elements.count()};
    }

    // Any equal element. Which one it is decides where a new equal one goes, so the probes stay as they are.
    Position search(auto relation) const {
        if (!is_sorted() || elements.count() == 0) return scan(relation);

        uint32_t low = 0, high = elements.count() - 1;
        while (low < high) {
            const uint32_t middle = low + (high - low - 1) / 2;
            const int32_t order = relation(middle);
            if (order == 0) return {middle, true};
            if (order < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        const int32_t order = relation(high);
        return {high + (order < 0), order == 0};
    }

    Position find_first(auto relation) const {
        Position at = search(relation);
        if (!at.found || !is_sorted()) return at;

        // Most keys occur once, so the neighbour is asked first.
        for (uint32_t low = 0, probe = at.index - 1; low < at.index; probe = low + (at.index - low) / 2) {
            if (relation(probe) == 0) {
                at.index = probe;
            } else {
                low = probe + 1;
            }
        }
        return at;
    }

    // Stores the order, and says whether the elements must be sorted to be in it.
    bool change_order(vorn_vector_compare order, bool force) {
        if (std::exchange(compare, order) != order) drop_sorted_mark();
        return force || !is_sorted();
    }

    // `order` gets this record as its context.
    void sort(vorn_qsort_compare order) {
        if (elements.count() != 0) vorn_qsort(elements.data(), elements.count(), elements.element_size(), order, this);
        flags |= sorted;
    }
};

// The answer of an operation that finds an index.
inline vorn_result give_index(Position at, uint32_t* index) {
    if (!at.found) return absent;
    set_if_wanted(index, at.index);
    return ok;
}

// The count operation of both vectors, for which NULL is empty. The result is not yet reported.
template <class Record>
vorn_result count_elements(const Record* vector, uint32_t* count) {
    if (!count) return failure(Package::datatypes, Message::invalid_argument);
    if (const vorn_result result = vector ? check_record(vector) : ok) return result;

    const Lock held(vector ? vector->lock.get() : nullptr);
    *count = vector ? vector->elements.count() : 0;
    return ok;
}

// The order of a Vector or an Array is one of these:
//   - a member (&Track::number), or a function that gives an element's key. Texts compare by their bytes, other keys
//     by `<`. `find` takes a key.
//   - a function of two elements that answers like vorn_vector_compare. `find` takes what it accepts as the second.
//   - by default, the elements themselves are the keys.
template <auto order, class Element>
struct Order {
    static constexpr bool by_key = std::invocable<decltype(order), const Element&>;
    static constexpr bool exists =
        !std::same_as<std::decay_t<decltype(order)>, std::identity> || std::totally_ordered<Element>;

    template <class Key>
    static int32_t to_key(const Element& element, const Key& key) {
        if constexpr (!by_key) {
            static_assert(std::signed_integral<decltype(order(element, key))>, "an order answers below, at or above 0");
            return three_way(order(element, key), 0);
        } else if constexpr (std::convertible_to<Key, const char*>) {
            return vorn_string_compare(std::invoke(order, element), key);
        } else {
            return three_way(std::invoke(order, element), key);
        }
    }

    static int32_t between(const Element& a, const Element& b) {
        if constexpr (by_key) {
            return to_key(a, std::invoke(order, b));
        } else {
            return to_key(a, b);
        }
    }
};

// An index or a span reaches straight into the storage: it takes no lock and is good until the next change.
template <class Record, class Element, auto order>
class SequenceView : public View<Record> {
public:
    using View<Record>::View;

    uint32_t size() const { return this->counted(count_elements<Record>); }
    bool empty() const { return size() == 0; }

    std::span<Element> span() const { return span_of(this->record()); }
    Element& operator[](uint32_t index) const { return span()[index]; }

protected:
    using Ordering = Order<order, Element>;

    // Holds the lock for a scope, or for a loop over the storage: `for (auto& element : vector.hold())`.
    class [[nodiscard]] Held {
    public:
        explicit Held(const SequenceView& view, vorn_result made = ok)
            : record_(view.record()), lock_(record_ ? record_->lock.get() : nullptr), result_(made) {}

        // Not 0 when the container, and with it the lock, could not be made. A loop is then empty; a scope must ask.
        vorn_result result() const { return result_; }

        Element* begin() const { return span_of(record_).data(); }
        Element* end() const { return begin() + span_of(record_).size(); }

    private:
        const Record* record_;
        Lock lock_;
        vorn_result result_;
    };

    // Answers `use(element)` for the first element with the key, or for NULL, under the lock.
    auto with_key(const auto& key, auto use) const {
        const Record* record = this->record();
        if (!record) return use(nullptr);

        const Held held(*this);
        Element* elements = held.begin();
        const auto relation = [&](uint32_t index) { return Ordering::to_key(elements[index], key); };
        const Position at = record->find_first(relation);
        return use(at.found ? elements + at.index : nullptr);
    }

    auto with_match(auto matches, auto use) const {
        for (Element& element : Held(*this)) {
            if (matches(element)) return use(&element);
        }
        return use(nullptr);
    }

private:
    static std::span<Element> span_of(const Record* record) {
        return record ? record->elements.template as<Element>() : std::span<Element>();
    }
};

}  // namespace vorn::container
