#include "lists/correlates/records.h"

VORN_SOURCE(lists, "correlates_local_storage_pb");

namespace pb = vorn::pb;

namespace {

constexpr pb::Fields correlation_fields{
    VORN_PB_FIELD(correlates_local_storage_correlation, mc, 1, uint32),
    VORN_PB_FIELD(correlates_local_storage_correlation, weight, 2, sint32),
};
constexpr pb::Fields set_fields{
    VORN_PB_FIELD(correlates_local_storage_set, correlation, 1, message),
    VORN_PB_FIELD(correlates_local_storage_set, mc, 2, uint32),
};
constexpr pb::Fields init_data_fields{
    VORN_PB_FIELD(correlatess_local_storage_init_data, yelt_list_name, 1, string),
    VORN_PB_FIELD(correlatess_local_storage_init_data, yelt_list_id, 2, uint32),
    VORN_PB_FIELD(correlatess_local_storage_init_data, yelt_list_rev_level, 3, uint32),
    VORN_PB_FIELD(correlatess_local_storage_init_data, lowest_index, 4, uint32),
    VORN_PB_FIELD(correlatess_local_storage_init_data, highest_index, 5, uint32),
};

constexpr vorn_result wrong_message = vorn::failure(vorn::Package::protobuf, vorn::Message::invalid_argument);

template <class Record>
vorn_result check(const Record* message) {
    if (!message || message->header.descriptor != &Record::descriptor) return VORN_REPORT(wrong_message);
    return vorn::ok;
}

template <class Record>
vorn_result packed_size(const Record* message, uint64_t* size) {
    VORN_TRY(check(message));
    return vorn_pb_message_get_packed_size(&message->header, size);
}

template <class Record>
vorn_result pack_into(const Record* message, void* buffer, uint64_t* written) {
    VORN_TRY(check(message));
    return vorn_pb_message_pack(&message->header, buffer, written);
}

template <class Record>
vorn_result unpack(const vorn_pb_allocator* allocator, uint64_t size, const void* data, Record** message) {
    if (!message) return VORN_FAIL(invalid_argument);
    return pb::unpack(data, size, message, allocator);
}

template <class Record>
vorn_result free_unpacked(Record* message, const vorn_pb_allocator* allocator) {
    VORN_TRY(check(message));
    return vorn_pb_message_free_unpacked(&message->header, allocator);
}

}  // namespace

constinit const vorn_pb_message_descriptor correlates_local_storage_correlation::descriptor =
    correlation_fields.describe();
constinit const vorn_pb_message_descriptor correlates_local_storage_set::descriptor = set_fields.describe();
constinit const vorn_pb_message_descriptor correlatess_local_storage_init_data::descriptor =
    init_data_fields.describe();

void correlates_local_storage_correlation_init(correlates_local_storage_correlation* message) {
    if (message) *message = {};
}

void correlates_local_storage_set_init(correlates_local_storage_set* message) {
    if (message) *message = {};
}

vorn_result correlates_local_storage_set_get_packed_size(const correlates_local_storage_set* message, uint64_t* size) {
    return packed_size(message, size);
}

vorn_result correlates_local_storage_set_pack(const correlates_local_storage_set* message, void* buffer,
                                              uint64_t* written) {
    return pack_into(message, buffer, written);
}

vorn_result correlates_local_storage_set_unpack(const vorn_pb_allocator* allocator, uint64_t size, const void* data,
                                                correlates_local_storage_set** message) {
    return unpack(allocator, size, data, message);
}

vorn_result correlates_local_storage_set_free_unpacked(correlates_local_storage_set* message,
                                                       const vorn_pb_allocator* allocator) {
    return free_unpacked(message, allocator);
}

void correlatess_local_storage_init_data_init(correlatess_local_storage_init_data* message) {
    if (message) *message = {};
}

vorn_result correlatess_local_storage_init_data_get_packed_size(const correlatess_local_storage_init_data* message,
                                                                uint64_t* size) {
    return packed_size(message, size);
}

vorn_result correlatess_local_storage_init_data_pack(const correlatess_local_storage_init_data* message, void* buffer,
                                                     uint64_t* written) {
    return pack_into(message, buffer, written);
}

vorn_result correlatess_local_storage_init_data_unpack(const vorn_pb_allocator* allocator, uint64_t size,
                                                       const void* data,
                                                       correlatess_local_storage_init_data** message) {
    return unpack(allocator, size, data, message);
}

vorn_result correlatess_local_storage_init_data_free_unpacked(correlatess_local_storage_init_data* message,
                                                              const vorn_pb_allocator* allocator) {
    return free_unpacked(message, allocator);
}

vorn_result vorn::lists::correlates::pack(const vorn_pb_message& message, Block<uint8_t>& buffer, uint64_t& size) {
    VORN_TRY(vorn_pb_message_get_packed_size(&message, &size));
    // A message without fields packs to nothing: the block still has a byte.
    buffer = allocate<uint8_t>(size == 0 ? 1 : size);
    if (!buffer) return VORN_FAIL(out_of_memory);
    return vorn_pb_message_pack(&message, buffer.get(), &size);
}
