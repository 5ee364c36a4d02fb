#include <map>
#include <string>

#include "comparison.h"
#include "lists/model/full.h"
#include "lists/model/partial.h"
#include "lists/package.h"
#include "lists/storage/storage.h"
#include "lists/xml/reader.h"
#include "runtime/core/memory.h"

namespace {

// Keeps the groups it is handed, and hands them out again.
struct Kept {
    std::string header;
    std::map<uint32_t, std::string> groups;
};

constexpr sdkmgr_lists_sink keeping_sink{
    .begin = [](void*, const char*, uint32_t, const char*, uint32_t) -> vorn_result { return 0; },
    .commit = [](void*, const char*) -> vorn_result { return 0; },
    .init_data_write = [](void* data, const char*, const void* bytes, uint64_t size) -> vorn_result {
        static_cast<Kept*>(data)->header.assign(static_cast<const char*>(bytes), size);
        return 0;
    },
    .group_write = [](void* data, const char*, uint32_t key, void* bytes, uint64_t size) -> vorn_result {
        static_cast<Kept*>(data)->groups[key].assign(static_cast<const char*>(bytes), size);
        return 0;
    },
};

constexpr sdkmgr_lists_source keeping_source{
    .group_data_get = [](void* data, const char*, uint32_t key, void** bytes, uint64_t* size,
                         vorn_stream_record** stream, void** free_context, sdkmgr_lists_free_function* free_function,
                         uint32_t* format) -> vorn_result {
        Kept& kept = *static_cast<Kept*>(data);
        const auto found = kept.groups.find(key);
        *bytes = found == kept.groups.end() ? nullptr : found->second.data();
        *size = found == kept.groups.end() ? 0 : found->second.size();
        *stream = nullptr;
        *free_context = nullptr;
        *free_function = nullptr;
        *format = 2;
        return 0;
    },
    .group_keys_get = [](void* data, const char*, vorn_result (*each)(void*, uint32_t),
                         void* walk_data) -> vorn_result {
        for (const auto& [key, group] : static_cast<Kept*>(data)->groups) {
            if (const vorn_result result = each(walk_data, key)) return result;
        }
        return 0;
    },
};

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
        text.append("<ITEM ID=\"").append(id).append("\" ORD=\"").append(std::to_string(n)).append("\"><DISPLAY>name");
        text.append(id).append(" w").append(std::to_string(n % 997)).append("</DISPLAY>");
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

// Writes the list of the XML text, read with the load flags, into `kept`, as the list store would keep it.
void store_list(const std::string& text, Kept& kept, uint32_t flags = 0) {
    const vorn_lists_load_context full{"BENCH", nullptr, vorn_lists_full_model(), flags};
    vorn::lists::Lists written;
    bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &written, &full) == 0,
                   "the list XML is read");
    bench::require(
        vorn_lists_storage_write(written.at(0), nullptr, 0, 0x100, &kept, &keeping_sink, nullptr, nullptr) == 0,
        "the records are written");
}

// One parent of `count` children, stored and then walked from the store child by child. Nested, the children are
// written inside the parent, and the first is known only by its mc: a stub among them.
std::string wide_parent_xml(uint32_t count, bool nested) {
    std::string text = R"(<LIST NAME="GENRES-US-DETAILED" REV="1" LANG="1"><ITEM ID="1"><DISPLAY>parent</DISPLAY>)";
    if (nested)
        text.append(R"(<ITEM MC="99999999"><DISPLAY>stub</DISPLAY></ITEM>)");
    else
        text.append("</ITEM>");
    for (uint32_t n = 2; n <= count + 1; ++n) {
        const std::string id = std::to_string(n);
        text.append("<ITEM ID=\"").append(id).append("\"><DISPLAY>child").append(id);
        text.append(nested ? "</DISPLAY></ITEM>" : "</DISPLAY><PARENT_ID>1</PARENT_ID></ITEM>");
    }
    return text + (nested ? "</ITEM></LIST>" : "</LIST>");
}

void store_wide_parent(benchmark::State& state, uint32_t count, bool nested = false) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = wide_parent_xml(count, nested);
    const vorn_lists_load_context full{"BENCH", nullptr, vorn_lists_full_model(), 0};
    const vorn_lists_load_context stored{"BENCH", &keeping_source, vorn_lists_partial_model(),
                                         vorn::lists::load_flags::partial};
    vorn::lists::Lists lists;
    bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &lists, &full) == 0,
                   "the list XML is read");
    for (auto _ : state) {
        Kept kept;
        bench::require(
            vorn_lists_storage_write(lists.at(0), nullptr, 0, 0x100, &kept, &keeping_sink, nullptr, nullptr) == 0,
            "the records are written");
        vorn::lists::Lists read;
        bench::require(
            vorn_lists_parser_storage_read(&kept, kept.header.data(), kept.header.size(), &read, &stored) == 0,
            "the header is read");
        vorn_list* list = read.at(0);
        vorn_lists_element* parent = nullptr;
        bench::require(list->model_table->find_by_id(list->model, &kept, 1, 0, &parent) == 0, "the parent is found");
        uint32_t children = 0;
        for (uint32_t position = 0;; ++position) {
            vorn_lists_element* child = nullptr;
            if (list->model_table->child_get(list->model, parent, &kept, position, 1, &child) != 0 || !child) break;
            ++children;
        }
        bench::require(children == count, "every child is fetched");
    }
}

const bool wide_parent = bench::compare({
    .title = "Store one parent of 10,000 children and fetch each child from the store",
    .library = [](benchmark::State& state) { store_wide_parent(state, 10'000); },
    .reference_title = "1,000 children",
    .reference = [](benchmark::State& state) { store_wide_parent(state, 1'000); },
    .at_most = 15,
});

const bool nested_wide_parent = bench::compare({
    .title = "The same with the children nested in the parent and a stub among them",
    .library = [](benchmark::State& state) { store_wide_parent(state, 10'000, true); },
    .reference_title = "1,000 children",
    .reference = [](benchmark::State& state) { store_wide_parent(state, 1'000, true); },
    .at_most = 15,
});

// Heap bytes of 100,000 elements, as the library counts them (the process's heap reuses what the write freed): as a
// partial list after one look-up, or in the full model.
void heap_of(benchmark::State& state, bool partial) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = list_xml(100'000, 1);
    const vorn_lists_load_context full{"BENCH", nullptr, vorn_lists_full_model(), vorn::lists::load_flags::fuzzy};
    const vorn_lists_load_context stored{"BENCH", &keeping_source, vorn_lists_partial_model(),
                                         vorn::lists::load_flags::fuzzy | vorn::lists::load_flags::partial};
    Kept kept;
    if (partial) store_list(text, kept, vorn::lists::load_flags::fuzzy);
    for (auto _ : state) {
        const auto before = static_cast<double>(vorn_memory_stats_current_bytes());
        vorn::lists::Lists lists;
        if (partial) {
            bench::require(
                vorn_lists_parser_storage_read(&kept, kept.header.data(), kept.header.size(), &lists, &stored) == 0,
                "the header is read");
            vorn_list* list = lists.at(0);
            vorn_lists_element* found = nullptr;
            bench::require(list->model_table->find_by_id(list->model, nullptr, 54'321, 0, &found) == 0,
                           "the id is found");
        } else {
            bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &lists, &full) == 0,
                           "the list XML is read");
        }
        bench::report_bytes(state, static_cast<double>(vorn_memory_stats_current_bytes()) - before);
    }
}

const bool partial_heap = bench::compare({
    .title = "Heap bytes of a stored list of 100,000 elements after one look-up",
    .library = [](benchmark::State& state) { heap_of(state, true); },
    .reference_title = "in the full model",
    .reference = [](benchmark::State& state) { heap_of(state, false); },
    .at_most = 0.1,
    .measure = bench::Measure::bytes,
});

const vorn_lists_load_context stored_context{"BENCH", &keeping_source, vorn_lists_partial_model(),
                                             vorn::lists::load_flags::partial};

// A stored list of 10,000 ids up to 10^9, opened afresh for each find: one id above the highest, or one within.
void find_sparse(benchmark::State& state, bool above) {
    const bench::Running running{vorn::steps::lists};
    Kept kept;
    store_list(list_xml(10'000, 100'000), kept);
    const uint32_t id = above ? 10'000u * 100'000 + 1 : 5'000u * 100'000;
    for (auto _ : state) {
        vorn::lists::Lists lists;
        bench::require(
            vorn_lists_parser_storage_read(&kept, kept.header.data(), kept.header.size(), &lists, &stored_context) == 0,
            "the header is read");
        vorn_list* list = lists.at(0);
        vorn_lists_element* found = nullptr;
        const vorn_result result = list->model_table->find_by_id(list->model, nullptr, id, 0, &found);
        bench::require(above ? result == 0x10170003 : result == 0, "the find answers");
        benchmark::DoNotOptimize(found);
    }
}

const bool above_highest = bench::compare({
    .title = "Find an id above the highest of 10,000 sparse stored ids, the list opened afresh",
    .library = [](benchmark::State& state) { find_sparse(state, true); },
    .reference_title = "an id within them",
    .reference = [](benchmark::State& state) { find_sparse(state, false); },
    .at_most = 3,
});

constexpr uint32_t era_count = 20'000;

// Eras under 200 ages, each era three years from the last and some reaching over the next ones.
std::string eras_xml() {
    std::string text = R"(<LIST NAME="GENRES-US-DETAILED" REV="1" LANG="1">)";
    uint32_t id = 1;
    for (uint32_t age = 1; age <= 200; ++age) {
        text += "<ITEM ID=\"" + std::to_string(id++) + "\" ORD=\"" + std::to_string(age) + "\"><DISPLAY>age " +
                std::to_string(age) + "</DISPLAY>";
        for (uint32_t era = 1; era <= era_count / 200; ++era, ++id) {
            const uint32_t low = 1000 + id * 3, high = low + 2 + (id % 5 == 0 ? 7 : 0);
            text += "<ITEM ID=\"" + std::to_string(id) + "\" ORD=\"" + std::to_string(era) + "\"><DISPLAY>era " +
                    std::to_string(id) + "</DISPLAY><DATE TYPE=\"START\">" + std::to_string(low) + "</DATE><END>" +
                    std::to_string(high) + "</END></ITEM>";
        }
        text += "</ITEM>";
    }
    return text + "</LIST>";
}

// Finds by range over the values of every era, from a stored list whose groups are all loaded, or in memory.
void find_era(benchmark::State& state, bool stored) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = eras_xml();
    Kept kept;
    vorn::lists::Lists lists;
    if (stored) {
        store_list(text, kept);
        bench::require(
            vorn_lists_parser_storage_read(&kept, kept.header.data(), kept.header.size(), &lists, &stored_context) == 0,
            "the header is read");
        bench::require(lists.at(0)->model_table->model_set_option(
                           lists.at(0)->model, vorn::lists::model_option::all_groups, nullptr, 0) == 0,
                       "every group is loaded");
    } else {
        const vorn_lists_load_context full{"BENCH", nullptr, vorn_lists_full_model(), 0};
        bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &lists, &full) == 0,
                       "the list XML is read");
    }
    vorn_list* list = lists.at(0);
    uint32_t value = 1003;
    for (auto _ : state) {
        vorn_lists_element* found = nullptr;
        // The values next to an age, which has no range, find nothing.
        const vorn_result result = list->model_table->find_by_range(list->model, nullptr, value, 0, &found);
        bench::require(result == 0 || result == 0x10170003, "the find answers");
        benchmark::DoNotOptimize(found);
        // A stride that visits the eras out of order.
        value = 1003 + (value - 1003 + 7'919) % (era_count * 3);
    }
}

const bool range_finds = bench::compare({
    .title = "Find a stored era by range among 20,000, every group loaded",
    .library = [](benchmark::State& state) { find_era(state, true); },
    .reference_title = "the same in memory",
    .reference = [](benchmark::State& state) { find_era(state, false); },
    .at_most = 5,
});

}  // namespace
