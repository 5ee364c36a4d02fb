// The head that the element records of both in-memory models begin with. A model owns its elements; callers hold them
// through counted references.
#pragma once

#include <atomic>
#include <cstdint>

struct vorn_list;

struct vorn_lists_element {
    static constexpr uint32_t type_value = 0x01151AAC;

    uint32_t magic = type_value;
    vorn_list* list = nullptr;  // not a counted reference: the list lives while any of its elements is held
    void* context = nullptr;    // the source data the element was made or fetched with, for later group fetches
    std::atomic<uint32_t> references{0};  // held by callers; 0 while only the model has the element
};
