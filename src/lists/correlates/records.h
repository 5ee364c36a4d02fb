// The records in which the local store keeps correlates: one header and one record per item, in the Protocol Buffers
// wire format. Stored data relies on the field numbers and types, so they never change.
#pragma once

#include <cstdint>

#include "runtime/codec/protobuf/schema.h"

struct correlates_local_storage_correlation {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    vorn::pb::Optional<uint32_t> mc;     // the correlated id
    vorn::pb::Optional<int32_t> weight;  // zigzag on the wire
};

// One item's pairs, in the order of its set.
struct correlates_local_storage_set {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    vorn::pb::Repeated<correlates_local_storage_correlation*> correlation;
    vorn::pb::Optional<uint32_t> mc;  // the item
};

// The header. The double s belongs to the name.
struct correlatess_local_storage_init_data {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* yelt_list_name = nullptr;
    vorn::pb::Optional<uint32_t> yelt_list_id;
    vorn::pb::Optional<uint32_t> yelt_list_rev_level;  // the combined revision
    vorn::pb::Optional<uint32_t> lowest_index;         // items of value 0 do not count
    vorn::pb::Optional<uint32_t> highest_index;
};

// Each answers 0x90210001 for a message of another kind. Unpacking goes onto the library's heap (the allocator is
// NULL); free_unpacked frees what it made.
void correlates_local_storage_correlation_init(correlates_local_storage_correlation* message);

void correlates_local_storage_set_init(correlates_local_storage_set* message);
vorn_result correlates_local_storage_set_get_packed_size(const correlates_local_storage_set* message, uint64_t* size);
vorn_result correlates_local_storage_set_pack(const correlates_local_storage_set* message, void* buffer,
                                              uint64_t* written);
vorn_result correlates_local_storage_set_unpack(const vorn_pb_allocator* allocator, uint64_t size, const void* data,
                                                correlates_local_storage_set** message);
vorn_result correlates_local_storage_set_free_unpacked(correlates_local_storage_set* message,
                                                       const vorn_pb_allocator* allocator);

void correlatess_local_storage_init_data_init(correlatess_local_storage_init_data* message);
vorn_result correlatess_local_storage_init_data_get_packed_size(const correlatess_local_storage_init_data* message,
                                                                uint64_t* size);
vorn_result correlatess_local_storage_init_data_pack(const correlatess_local_storage_init_data* message, void* buffer,
                                                     uint64_t* written);
vorn_result correlatess_local_storage_init_data_unpack(const vorn_pb_allocator* allocator, uint64_t size,
                                                       const void* data, correlatess_local_storage_init_data** message);
vorn_result correlatess_local_storage_init_data_free_unpacked(correlatess_local_storage_init_data* message,
                                                              const vorn_pb_allocator* allocator);

namespace vorn::lists::correlates {

// A packed message in a new block of the library's heap.
vorn_result pack(const vorn_pb_message& message, Block<uint8_t>& buffer, uint64_t& size);

}  // namespace vorn::lists::correlates
