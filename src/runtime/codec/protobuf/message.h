// Packs and unpacks messages in the Protocol Buffers wire format. Repeated fields take one key for each element: the
// packed encoding is neither written nor read. There is no state and nothing to start.
#pragma once

#include <cstdint>

#include "runtime/codec/protobuf/descriptor.h"
#include "runtime/core/result.h"

// Blocks must be aligned to 8 bytes. The runtime never asks for 0 bytes, and never frees NULL.
struct vorn_pb_allocator {
    void* (*allocate)(void* context, uint64_t size);
    void (*free)(void* context, void* block);
    void* context;
};
static_assert(sizeof(vorn_pb_allocator) == 3 * sizeof(void*));

// `buffer` has at least the packed size. A NULL string or message that has to be written is written as an empty one.
vorn_result vorn_pb_message_get_packed_size(const vorn_pb_message* message, uint64_t* size);
vorn_result vorn_pb_message_pack(const vorn_pb_message* message, void* buffer, uint64_t* written);

// A new record that borrows nothing from the data; NULL after a failure. A NULL allocator is the library's heap. The
// last occurrence of a field wins, also of a message, and nobody checks that required fields are there.
vorn_result vorn_pb_message_unpack(const vorn_pb_message_descriptor* descriptor, const vorn_pb_allocator* allocator,
                                   uint64_t size, const void* data, vorn_pb_message** message);

// Frees the record and all that it points to, except defaults. It also suits a record that was built by hand from
// blocks of the allocator; a sub-message with a broken descriptor is reported and left alone.
vorn_result vorn_pb_message_free_unpacked(vorn_pb_message* message, const vorn_pb_allocator* allocator);

namespace vorn::pb {

// Data that nests messages deeper is a parsing error. The outermost has depth 1.
inline constexpr uint32_t max_depth = 64;

}  // namespace vorn::pb
