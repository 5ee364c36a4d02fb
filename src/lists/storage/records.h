// The storage records of a list: one header and one record for each element group, in the Protocol Buffers wire
// format. Stored lists depend on the field numbers, which therefore never change.
#pragma once

#include <cstdint>

#include "runtime/codec/protobuf/message.h"
#include "runtime/codec/protobuf/schema.h"

namespace vorn::lists::storage {

struct LevelRecord {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    pb::Optional<uint32_t> element_count;
};

struct HeaderRecord {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* name = nullptr;
    pb::Repeated<LevelRecord*> levels;
    pb::Optional<uint32_t> id;
    pb::Optional<uint32_t> revision;
    pb::Optional<uint32_t> language_id;
    pb::Optional<uint32_t> group_size;
    pb::Optional<uint32_t> lowest;
    pb::Optional<uint32_t> highest;
    pb::Optional<uint32_t> has_range_data;
    pb::Optional<bool> fuzzy;
};

struct ValueRecord {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* name = nullptr;
    const char* value = nullptr;
};

struct ElementRecord {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    pb::Repeated<uint32_t> mapped_mcs;  // further index values it is filed under, never its own mc
    pb::Repeated<uint32_t> child_ids;
    pb::Repeated<ValueRecord*> values;
    const char* display = nullptr;
    pb::Optional<uint32_t> id;
    pb::Optional<uint32_t> mc;
    pb::Optional<uint32_t> index;  // its position in its level; absent for an element left out of its level
    pb::Optional<uint32_t> parent_id;
    pb::Optional<uint32_t> level;
    pb::Optional<uint32_t> low;
    pb::Optional<uint32_t> high;
};

struct GroupRecord {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    pb::Repeated<ElementRecord*> elements;
};

// Every block of a record that the writer builds comes from this allocator, which counts the bytes the record holds:
// the writer cuts groups by that count, so the group size of a stored list depends on it.
struct CountingAllocator {
    CountingAllocator();
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    void* allocate(uint64_t size) { return allocator.allocate(this, size); }
    void free(void* block) { allocator.free(this, block); }

    vorn_pb_allocator allocator;
    uint64_t bytes = 0;
};

// The record's bytes in a new block that the caller frees; none for a size of 0.
vorn_result pack(const vorn_pb_message* message, void** data, uint64_t* size);

}  // namespace vorn::lists::storage
