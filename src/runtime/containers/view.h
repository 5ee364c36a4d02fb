// What the typed views of the containers share: Table, StringMap, Map64, Vector, Array, Queue, Stack and StringTable.
//
//   struct Album {
//       vorn::Vector<vorn::Owned<Track>, &Track::number> tracks{vorn::container::sorted};
//       vorn::Table<const Row> rows{vorn::container::borrowed_keys};
//   };
//   constinit vorn::Global<vorn::StringMap> options{vorn::container::locked};
//
// A view is declared with its options and is then ready: it reads as empty, and makes its container when the first item
// arrives. Threads may race to be that first. A view owns the container and can be moved, but not copied.
//
// The item type says who owns the items. With a plain T the container borrows T*. With a guard (Owned<T>, Ref<T>,
// Block<T>, Guarded<T, release>) it takes the guard's pointer when an insertion succeeds and releases it as the guard
// would have; `take` and `pop` give such a guard back. Look-ups and loops lend T* either way. An empty guard is refused
// as lack of memory, so `VORN_TRY(tracks.add(vorn::create<Track>()))` needs no other check.
//
// A loop takes the lock for each step, and the container may change between steps. The loop goes on at its next index,
// so removing the current item skips the one after it. Only an Array differs: its loop lends the storage itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "runtime/containers/container.h"

namespace vorn {

// A view for a global variable. It has no destructor, so nothing runs when the library is loaded or unloaded; the stop
// of its package calls `reset`.
template <class View>
using Global = typename View::Unscoped;

template <auto release>
struct ReleaseBy {
    void operator()(auto* item) const { release(item); }
};

// The guard of an item that a function of its own releases.
template <class T, auto release>
using Guarded = Guard<T, ReleaseBy<release>>;

}  // namespace vorn

namespace vorn::container {

template <class Record>
class View {
public:
    constexpr View() = default;
    constexpr explicit View(uint32_t flags) : flags_(flags) {}
    View(View&& other) noexcept : record_(other.record_.exchange(nullptr)), flags_(other.flags_) {}
    View& operator=(View&& other) noexcept {
        flags_ = other.flags_;
        reset(other.record_.exchange(nullptr));
        return *this;
    }

    // NULL until the container is made.
    Record* record() const { return record_.load(std::memory_order_acquire); }

    // Destroys the container with its items. The view keeps its options and can be filled again.
    void reset(Record* replacement = nullptr) {
        if (Record* old = record_.exchange(replacement)) vorn_dispose(old);
    }

protected:
    // Calls `create(&record, flags, arguments...)` unless the container is there.
    vorn_result make(auto create, auto... arguments) {
        if (record()) return ok;

        Record *made = nullptr, *none = nullptr;
        if (const vorn_result result = create(&made, flags_, arguments...)) return result;
        if (!record_.compare_exchange_strong(none, made)) vorn_dispose(made);
        return ok;
    }

    // The answer of a count operation.
    uint32_t counted(auto count, auto... arguments) const {
        uint32_t n = 0;
        if (const Record* made = record()) count(made, arguments..., &n);
        return n;
    }

    std::atomic<Record*> record_{nullptr};
    uint32_t flags_ = 0;
};

// Adds the destructor to a view.
template <class Basic>
struct Scoped : Basic {
    using Unscoped = Basic;
    using Basic::Basic;

    constexpr Scoped() = default;
    Scoped(Scoped&&) noexcept = default;
    Scoped& operator=(Scoped&&) noexcept = default;
    ~Scoped() {
        if (this->record()) this->reset();
    }
};

// How the items of a view come in (Given), are lent (Pointer) and go out (Taken).
template <class T>
struct Items {
    using Pointer = T*;
    using Given = T*;
    using Taken = T*;

    static constexpr bool owned = false;
    static void release(void*) {}

    // Answers `insert(void*)`.
    static vorn_result give(T* item, auto insert) { return insert(const_cast<std::remove_const_t<T>*>(item)); }
};

template <class T, class Dispose>
struct Items<Guard<T, Dispose>> {
    using Pointer = T*;
    using Given = Guard<T, Dispose>&&;
    using Taken = Guard<T, Dispose>;

    static constexpr bool owned = true;
    static void release(void* item) { const Taken ending(static_cast<T*>(item)); }

    static vorn_result give(Taken& item, auto insert) {
        if (!item) return no_memory;
        const vorn_result result = Items<T>::give(item.get(), insert);
        if (result == ok) static_cast<void>(item.take());
        return result;
    }
};

// A range for one loop, and its own iterator. `next(item)` fetches an item and says whether there was one.
template <class Item, class Next>
class Walk {
public:
    explicit Walk(Next next) : next_(next), more_(next_(item_)) {}

    Walk begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

    Item operator*() const { return item_; }
    void operator++() { more_ = next_(item_); }
    bool operator==(std::default_sentinel_t) const { return !more_; }

private:
    Next next_;
    Item item_{};
    bool more_;
};

template <class Item, class Next>
Walk<Item, Next> walk(Next next) {
    return Walk<Item, Next>(next);
}

// What a loop over a table or map gets: `for (auto [key, value] : table)`.
template <class Key, class Value>
struct Pair {
    Key key;
    Value value;
};

}  // namespace vorn::container
