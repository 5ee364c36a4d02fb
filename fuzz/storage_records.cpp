// The input as a stored list: a header record (its length in the first two bytes) and one group record, which the
// source hands out under the lowest key. However wide the header says the values are, a read fetches that one group.
// Whatever reads is written again, and the written records read back.
#include <string>

#include "lists/model/full.h"
#include "lists/model/partial.h"
#include "lists/package.h"
#include "lists/storage/memory_store.h"
#include "lists/storage/records.h"
#include "lists/storage/storage.h"
#include "support/target.h"

namespace {

using storage_test::sink;
using storage_test::source;
using storage_test::Store;

const vorn_lists_load_context context{"FUZZ", &source, vorn_lists_full_model(), 0};
const vorn_lists_load_context partial{"FUZZ", &source, vorn_lists_partial_model(), vorn::lists::load_flags::partial};

// Look-ups of a partial list fetch what they need, and answer an element or a result.
void look_up(vorn_list* list) {
    const vorn_lists_ram_model* model = list->model_table;
    // The last is far above any highest value that a store of this size holds.
    for (const uint32_t value : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 0xFFFFFFF5u}) {
        for (uint32_t level = 0; level < 3; ++level) {
            vorn_lists_element* found = nullptr;
            if (model->find_by_id(list->model, nullptr, value, level, &found) == 0) FUZZ_CHECK(found);
            found = nullptr;
            if (model->find_by_range(list->model, nullptr, value, level, &found) == 0) FUZZ_CHECK(found);
            found = nullptr;
            if (level != 0 && model->find_by_level_index(list->model, nullptr, level, value, &found) == 0) {
                FUZZ_CHECK(found);
                uint32_t children = 0;
                FUZZ_CHECK(model->child_count_get(list->model, found, 0, &children) == 0);
                vorn_lists_element* other = nullptr;
                for (uint32_t n = 0; n < children; ++n) model->child_get(list->model, found, nullptr, n, 0, &other);
                model->parent_get(list->model, found, nullptr, &other);
            }
        }
    }
}

// The writer files a range under each of its values up to the highest value, so a list whose header claims values far
// beyond what a store of this size can hold is read, but not written again.
bool few_values(const vorn::lists::storage::HeaderRecord* record) {
    return record && uint64_t{record->highest.value} - std::min(record->lowest.value, record->highest.value) < 1 << 20;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::lists) {
    if (input.size() < 2) return;
    const size_t length =
        std::min<size_t>(input.size() - 2, static_cast<uint8_t>(input[0]) * 256u + static_cast<uint8_t>(input[1]));
    const std::string_view header = input.substr(2, length);
    Store store;
    vorn::pb::Unpacked<vorn::lists::storage::HeaderRecord> record;
    static_cast<void>(vorn::pb::unpack(header.data(), header.size(), record.out()));
    store.groups[record ? record->lowest.value : 0] = std::string(input.substr(2 + length));

    vorn::lists::Lists lists;
    if (vorn_lists_parser_storage_read(&store, header.data(), header.size(), &lists, &partial) == 0) {
        look_up(lists.at(0));
    }
    lists.clear();
    const vorn_result result = vorn_lists_parser_storage_read(&store, header.data(), header.size(), &lists, &context);
    FUZZ_CHECK(result == 0 || lists.empty());
    if (result != 0) return;
    FUZZ_CHECK(lists.size() == 1);
    if (!few_values(record.get())) return;
    Store written;
    FUZZ_CHECK(vorn_lists_storage_write(lists.at(0), &store, 0, 0x100, &written, &sink, nullptr, nullptr) == 0);
    vorn::lists::Lists again;
    FUZZ_CHECK(
        vorn_lists_parser_storage_read(&written, written.header.data(), written.header.size(), &again, &context) == 0);
    FUZZ_CHECK(again.size() == 1);
}
