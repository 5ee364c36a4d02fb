// A doubly linked list through links that lie in its items, so that joining and leaving never allocate or fail.
#pragma once

#include <utility>

namespace vorn {

template <class T>
struct Link {
    T* previous = nullptr;
    T* next = nullptr;
};

// The chain does not own its items. An item is in at most one chain per link.
template <class T, Link<T> T::*link>
class Chain {
public:
    constexpr Chain() = default;
    Chain(Chain&& other) noexcept
        : first_(std::exchange(other.first_, nullptr)), last_(std::exchange(other.last_, nullptr)) {}

    bool empty() const { return !first_; }
    T* first() const { return first_; }
    static T* after(const T& item) { return (item.*link).next; }

    // Does not read through `item`.
    bool contains(const T* item) const {
        const T* member = first_;
        while (member && member != item) member = after(*member);
        return member != nullptr;
    }

    void push_front(T& item) { insert(item, nullptr, first_); }
    void push_back(T& item) { insert(item, last_, nullptr); }

    void remove(T& item) {
        const auto [previous, next] = std::exchange(item.*link, {});
        (previous ? (previous->*link).next : first_) = next;
        (next ? (next->*link).previous : last_) = previous;
    }

    // NULL when the chain is empty.
    T* pop_front() {
        T* item = first_;
        if (item) remove(*item);
        return item;
    }

    struct Iterator {
        T* item;

        T& operator*() const { return *item; }
        void operator++() { item = after(*item); }
        bool operator==(const Iterator&) const = default;
    };

    Iterator begin() const { return {first_}; }
    Iterator end() const { return {nullptr}; }

private:
    void insert(T& item, T* previous, T* next) {
        item.*link = {previous, next};
        (previous ? (previous->*link).next : first_) = &item;
        (next ? (next->*link).previous : last_) = &item;
    }

    T* first_ = nullptr;
    T* last_ = nullptr;
};

}  // namespace vorn
