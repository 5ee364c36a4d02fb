#include "lists/storage/records.h"

#include "runtime/core/memory.h"

VORN_SOURCE(lists, "vorn_lists_storage_data");

namespace vorn::lists::storage {

namespace {

constexpr pb::Fields level_fields{VORN_PB_FIELD(LevelRecord, element_count, 1, uint32)};

constexpr pb::Fields header_fields{
    VORN_PB_FIELD(HeaderRecord, name, 1, string),
    VORN_PB_FIELD(HeaderRecord, levels, 2, message),
    VORN_PB_FIELD(HeaderRecord, id, 3, uint32),
    VORN_PB_FIELD(HeaderRecord, revision, 4, uint32),
    VORN_PB_FIELD(HeaderRecord, language_id, 5, uint32),
    VORN_PB_FIELD(HeaderRecord, group_size, 6, uint32),
    VORN_PB_FIELD(HeaderRecord, lowest, 7, uint32),
    VORN_PB_FIELD(HeaderRecord, highest, 8, uint32),
    VORN_PB_FIELD(HeaderRecord, has_range_data, 9, uint32),
    VORN_PB_FIELD(HeaderRecord, fuzzy, 10, boolean),
};

constexpr pb::Fields value_fields{
    VORN_PB_FIELD(ValueRecord, name, 1, string),
    VORN_PB_FIELD(ValueRecord, value, 2, string),
};

constexpr pb::Fields element_fields{
    VORN_PB_FIELD(ElementRecord, mapped_mcs, 1, uint32), VORN_PB_FIELD(ElementRecord, child_ids, 2, uint32),
    VORN_PB_FIELD(ElementRecord, values, 3, message),    VORN_PB_FIELD(ElementRecord, display, 4, string),
    VORN_PB_FIELD(ElementRecord, id, 5, uint32),         VORN_PB_FIELD(ElementRecord, mc, 6, uint32),
    VORN_PB_FIELD(ElementRecord, index, 7, uint32),      VORN_PB_FIELD(ElementRecord, parent_id, 8, uint32),
    VORN_PB_FIELD(ElementRecord, level, 9, uint32),      VORN_PB_FIELD(ElementRecord, low, 10, uint32),
    VORN_PB_FIELD(ElementRecord, high, 11, uint32),
};

constexpr pb::Fields group_fields{VORN_PB_FIELD(GroupRecord, elements, 1, message)};

// Each block carries its size in the 8 bytes ahead of it, so that a free counts what the allocation counted.
constexpr uint64_t size_field = 8;

void* counted_allocate(void* context, uint64_t size) {
    if (size > UINT64_MAX - size_field) return nullptr;
    auto* block = static_cast<uint64_t*>(vorn_memory_alloc(size + size_field));
    if (!block) return nullptr;
    *block = size;
    static_cast<CountingAllocator*>(context)->bytes += size + size_field;
    return block + 1;
}

void counted_free(void* context, void* given) {
    uint64_t* block = static_cast<uint64_t*>(given) - 1;
    static_cast<CountingAllocator*>(context)->bytes -= *block + size_field;
    vorn_memory_free(block);
}

}  // namespace

constinit const vorn_pb_message_descriptor LevelRecord::descriptor = level_fields.describe();
constinit const vorn_pb_message_descriptor HeaderRecord::descriptor = header_fields.describe();
constinit const vorn_pb_message_descriptor ValueRecord::descriptor = value_fields.describe();
constinit const vorn_pb_message_descriptor ElementRecord::descriptor = element_fields.describe();
constinit const vorn_pb_message_descriptor GroupRecord::descriptor = group_fields.describe();

CountingAllocator::CountingAllocator() : allocator{counted_allocate, counted_free, this} {}

vorn_result pack(const vorn_pb_message* message, void** data, uint64_t* size) {
    *data = nullptr;
    *size = 0;
    uint64_t needed = 0;
    VORN_TRY(vorn_pb_message_get_packed_size(message, &needed));
    if (needed == 0) return ok;
    Block<char> buffer(static_cast<char*>(vorn_memory_alloc(needed)));
    if (!buffer) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_pb_message_pack(message, buffer.get(), size));
    *data = buffer.take();
    return ok;
}

}  // namespace vorn::lists::storage
