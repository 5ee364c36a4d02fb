// The input as stored correlates records: a header and the record of every item. Whatever unpacks packs to bytes that
// unpack to the same again, and the storage store reads sets from such records without harm.
#include <string>
#include <string_view>

#include "lists/correlates/records.h"
#include "lists/correlates/stores.h"
#include "lists/package.h"
#include "runtime/codec/protobuf/schema.h"
#include "support/target.h"

namespace {

// Tests the two record types on their own, then a store whose source answers every request with
// the input. `unpack_and_pack` compares two packings with each other and not with the input, since
// protobuf allows several encodings of one message: a varint 1 may be stored as 01 or as 81 00.
// Packing asks for the size first and then fills a buffer of just that size.
std::string packed(const vorn_pb_message& message) {
    uint64_t size = 0;
    FUZZ_CHECK(vorn_pb_message_get_packed_size(&message, &size) == 0);
    std::string bytes(size, '\0');
    FUZZ_CHECK(vorn_pb_message_pack(&message, bytes.data(), &size) == 0);
    return bytes;
}

template <class Record>
void unpack_and_pack(std::string_view input) {
    vorn::pb::Unpacked<Record> first, second;
    if (vorn::pb::unpack(input.data(), input.size(), first.out()) != 0) {
        FUZZ_CHECK(!first);
        return;
    }
    const std::string bytes = packed(first->header);
    FUZZ_CHECK(vorn::pb::unpack(bytes.data(), bytes.size(), second.out()) == 0);
    FUZZ_CHECK(packed(second->header) == bytes);
}

// Hands the input over as the record of every item.
constexpr sdkmgr_lists_source source{
    .group_data_get = [](void* data, const char*, uint32_t, void** out, uint64_t* size, vorn_stream_record** stream,
                         void** context, sdkmgr_lists_free_function* free, uint32_t* format) -> vorn_result {
        // `data` is the `&input` that `read_sets` passes when it creates the store. The bytes are
        // lent with no free function, so the input has to outlive the store.
        const auto* input = static_cast<const std::string_view*>(data);
        *out = const_cast<char*>(input->data());
        *size = input->size();
        *stream = nullptr;
        *context = nullptr;
        *free = nullptr;
        *format = 2;
        return 0;
    },
};

void read_sets(std::string_view input) {
    const vorn_lists_correlates_intf& table = *vorn_lists_correlates_storage_store();
    correlatess_local_storage_init_data header;
    header.yelt_list_name = "GENRECORRELATES-DEFAULT-MICRO";
    vorn_lists_correlates_store* store = nullptr;
    // The header is built here and not from the input, so creating the store must succeed whatever
    // the bytes are.
    FUZZ_CHECK(table.store_create_from_header(&header, &input, &source, &store) == 0);
    vorn_lists_correlate_set* set = nullptr;
    // The set may be refused, as the input need not be a valid record; then only the store is left
    // to destroy.
    if (table.store_set_get(store, nullptr, 1, &set) == 0) {
        uint32_t count = 0, id = 0, weight = 0;
        if (table.store_set_count_get(store, set, &count) == 0) {
            for (uint32_t position = 0; position < count; ++position) {
                if (table.store_set_entry_get(store, set, position, &id, &weight) != 0) continue;
                uint32_t found = 0;
                // An id that an entry gave must be found again by id. The weights are not
                // compared, so it stays open which entry answers if an id occurs twice.
                FUZZ_CHECK(table.store_set_weight_get(store, set, id, &found) == 0);
            }
        }
        FUZZ_CHECK(table.store_set_release(store, set) == 0);
        char* text = nullptr;
        // Once the set of item 1 could be read, rendering the same item must succeed too.
        FUZZ_CHECK(table.store_item_render(store, nullptr, 1, &text) == 0);
        vorn_memory_free(text);
    }
    FUZZ_CHECK(table.store_destroy(store) == 0);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::lists) {
    unpack_and_pack<correlates_local_storage_set>(input);
    unpack_and_pack<correlatess_local_storage_init_data>(input);
    read_sets(input);
}
