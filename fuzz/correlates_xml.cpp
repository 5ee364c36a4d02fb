// The input as correlates XML, read as a text and as a stream. A list that is read has its items and each item's
// pairs in ascending order, and every item that a pair names is an item of the list.
#include <string>

#include "lists/correlates/correlation_list.h"
#include "lists/package.h"
#include "runtime/io/stream.h"
#include "support/target.h"

namespace {

void check_list(const vorn_correlation_list& list) {
    uint64_t before = 0;
    bool first = true;
    for (const auto& item : list.items) {
        FUZZ_CHECK(first || item.id > before);
        first = false;
        before = item.id;
        uint32_t last_id = 0;
        for (const auto& pair : item.pairs) {
            FUZZ_CHECK(pair.id >= last_id);
            last_id = pair.id;
            FUZZ_CHECK(vorn_correlation_list_item(&list, pair.id) != nullptr);
        }
    }
}

void read(const char* text, uint64_t size, vorn_stream_record* stream) {
    vorn::Ref<vorn_correlation_list> list;
    const vorn_result result = vorn_correlation_list_parse(text, size, stream, list);
    FUZZ_CHECK(result == 0 || vorn_failed(result) || result == 0x1017000B);
    FUZZ_CHECK(result == 0 || !list);
    if (list) check_list(*list);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::lists, vorn::steps::stream) {
    const std::string text(input.substr(0, input.find('\0')));
    read(text.c_str(), text.size(), nullptr);

    if (input.empty()) return;
    vorn_stream_record* stream = nullptr;
    FUZZ_CHECK(vorn_stream_create_memory(&stream, input.data(), input.size(), nullptr, nullptr) == 0);
    read(nullptr, 0, stream);
    vorn_stream_release(stream);
}
