// A growable run of equal-sized elements that are moved as bytes: the storage of the vectors and of other containers.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace vorn::container {

class Elements {
public:
    explicit Elements(uint64_t element_size) : element_size_(element_size) {}

    // Takes over `count` elements. A buffer that is not `owned` is copied when the capacity changes, and never freed.
    Elements(uint64_t element_size, void* buffer, uint32_t count, bool owned)
        : data_(static_cast<char*>(buffer)),
          element_size_(element_size),
          count_(count),
          capacity_(count),
          owned_(owned) {}

    // What is moved from is empty and keeps its element size.
    Elements(Elements&& other) noexcept : Elements(other.element_size_) { swap(other); }
    Elements& operator=(Elements&& other) noexcept {
        Elements(std::move(other)).swap(*this);
        return *this;
    }
    ~Elements();

    uint64_t element_size() const { return element_size_; }
    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    void* data() const { return data_; }
    void* at(uint32_t index) const { return data_ + index * element_size_; }

    template <class T>
    std::span<T> as() const {
        return {static_cast<T*>(data()), count_};
    }

    // These answer false, with nothing changed, when memory runs out. A capacity is never below the count. An element
    // that is inserted may be one of those held.
    [[nodiscard]] bool set_capacity(uint32_t capacity);
    [[nodiscard]] bool insert(uint32_t index, const void* element);
    [[nodiscard]] bool append(const void* element) { return insert(count_, element); }

    void erase(uint32_t index);
    void erase_all() { count_ = 0; }

private:
    bool grow();

    void swap(Elements& other) {
        std::swap(data_, other.data_);
        std::swap(element_size_, other.element_size_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
        std::swap(owned_, other.owned_);
    }

    char* data_ = nullptr;
    uint64_t element_size_;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    bool owned_ = false;
};

}  // namespace vorn::container
