#include <string>

#include "comparison.h"
#include "lists/model/full.h"
#include "lists/package.h"
#include "lists/storage/storage.h"
#include "lists/xml/reader.h"

namespace {

// Counts what it is handed and keeps nothing.
struct Counting {
    uint64_t bytes = 0;
};

constexpr sdkmgr_lists_sink sink{
    .begin = [](void*, const char*, uint32_t, const char*, uint32_t) -> vorn_result { return 0; },
    .commit = [](void*, const char*) -> vorn_result { return 0; },
    .init_data_write = [](void* data, const char*, const void*, uint64_t size) -> vorn_result {
        static_cast<Counting*>(data)->bytes += size;
        return 0;
    },
    .group_write = [](void* data, const char*, uint32_t, void*, uint64_t size) -> vorn_result {
        static_cast<Counting*>(data)->bytes += size;
        return 0;
    },
};

// A list of two levels whose ids are `step` apart: a tenth of the elements are parents, each of the others a child of
// one, with texts that share few words.
std::string list_xml(uint32_t count, uint32_t step) {
    std::string text = R"(<LIST NAME="GENRES-US-DETAILED" REV="1" LANG="1">)";
    const uint32_t parents = count / 10;
    for (uint32_t n = 1; n <= count; ++n) {
        const std::string id = std::to_string(uint64_t{n} * step);
        text += "<ITEM ID=\"" + id + "\" ORD=\"" + std::to_string(n) + "\"><DISPLAY>name" + id + " w" +
                std::to_string(n % 997) + "</DISPLAY>";
        if (n > parents) text += "<PARENT_ID>" + std::to_string(uint64_t{1 + n % parents} * step) + "</PARENT_ID>";
        text += "</ITEM>";
    }
    return text + "</LIST>";
}

void write_records(benchmark::State& state, uint32_t count, uint32_t step) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = list_xml(count, step);
    const vorn_lists_load_context context{"BENCH", nullptr, vorn_lists_full_model(), 0};
    vorn::lists::Lists lists;
    bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &lists, &context) == 0,
                   "the list XML is read");
    for (auto _ : state) {
        Counting written;
        bench::require(vorn_lists_storage_write(lists.at(0), nullptr, 0, 0x100, &written, &sink, nullptr, nullptr) == 0,
                       "the records are written");
        benchmark::DoNotOptimize(written.bytes);
    }
}

const bool writing = bench::compare({
    .title = "Write 100,000 list elements as storage records",
    .library = [](benchmark::State& state) { write_records(state, 100'000, 1); },
    .reference_title = "10,000",
    .reference = [](benchmark::State& state) { write_records(state, 10'000, 1); },
    .at_most = 15,
});

const bool sparse = bench::compare({
    .title = "Write 10,000 list elements whose ids reach 10^9 as storage records",
    .library = [](benchmark::State& state) { write_records(state, 10'000, 100'000); },
    .reference_title = "dense ids",
    .reference = [](benchmark::State& state) { write_records(state, 10'000, 1); },
    .at_most = 2,
});

}  // namespace
