#include <random>
#include <string>
#include <vector>

#include "comparison.h"
#include "lists/model/full.h"
#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/xml/reader.h"

namespace {

const vorn_lists_ram_model* const model_table = vorn_lists_full_model();

// A list of two levels: a tenth of the elements are parents, each of the others a child of one, with texts that share
// few words.
vorn_list* load(uint32_t count) {
    const vorn_lists_load_context context{"BENCH", nullptr, model_table, vorn::lists::load_flags::fuzzy};
    vorn_list* list = nullptr;
    bench::require(vorn_list_create(&list, &context) == 0, "the list is made");
    vorn_lists_model* model = list->model;
    const uint32_t parents = count / 10;
    for (uint32_t id = 1; id <= count; ++id) {
        vorn_lists_element* element = nullptr;
        bench::require(model_table->element_create(model, nullptr, &element) == 0, "an element is made");
        model_table->id_set(model, element, id);
        model_table->index_set(model, element, id);
        const std::string display = "name" + std::to_string(id) + " w" + std::to_string(id % 997);
        model_table->display_set(model, element, display.c_str());
        if (id > parents) {
            const uint64_t parent = 1 + id % parents;
            model_table->link_set(model, element, nullptr, vorn::lists::link_kind::parent_id, &parent, 8);
        }
        bench::require(model_table->element_add(model, &element, 0) == 0, "an element is added");
    }
    bench::require(model_table->load_finish(model) == 0, "the list is finished");
    return list;
}

// The same list as the service's list XML.
std::string list_xml(uint32_t count) {
    std::string text = R"(<LIST NAME="GENRES-US-DETAILED" REV="1">)";
    const uint32_t parents = count / 10;
    for (uint32_t id = 1; id <= count; ++id) {
        text += "<ITEM ID=\"" + std::to_string(id) + "\" ORD=\"" + std::to_string(id) + "\"><DISPLAY>name" +
                std::to_string(id) + " w" + std::to_string(id % 997) + "</DISPLAY>";
        if (id > parents) text += "<PARENT_ID>" + std::to_string(1 + id % parents) + "</PARENT_ID>";
        text += "</ITEM>";
    }
    return text + "</LIST>";
}

void load_elements(benchmark::State& state, uint32_t count) {
    const bench::Running running{vorn::steps::lists};
    const std::string text = list_xml(count);
    const vorn_lists_load_context context{"BENCH", nullptr, model_table, vorn::lists::load_flags::fuzzy};
    for (auto _ : state) {
        vorn::lists::Lists lists;
        bench::require(vorn_lists_parser_xml_read_text(nullptr, text.data(), text.size(), &lists, &context) == 0,
                       "the list XML is read");
        bench::require(lists.size() == 1, "it holds one list");
    }
}

const bool loading = bench::compare({
    .title = "Read 100,000 list elements from list XML",
    .library = [](benchmark::State& state) { load_elements(state, 100'000); },
    .reference_title = "10,000",
    .reference = [](benchmark::State& state) { load_elements(state, 10'000); },
    .at_most = 15,
});

void find_by_id(benchmark::State& state, uint32_t count) {
    const bench::Running running{vorn::steps::lists};
    vorn_list* list = load(count);
    std::mt19937 random(7);
    std::vector<uint32_t> ids(4096);
    for (uint32_t& id : ids) id = 1 + static_cast<uint32_t>(random() % count);
    size_t next = 0;
    for (auto _ : state) {
        vorn_lists_element* found = nullptr;
        const uint32_t id = ids[next++ % ids.size()];
        bench::require(model_table->find_by_id(list->model, nullptr, id, 0, &found) == 0, "the id is found");
        benchmark::DoNotOptimize(found);
    }
    vorn_list_destroy(list);
}

const bool by_id = bench::compare({
    .title = "Find a list element by id among 100,000",
    .library = [](benchmark::State& state) { find_by_id(state, 100'000); },
    .reference_title = "among 1,000",
    .reference = [](benchmark::State& state) { find_by_id(state, 1'000); },
    .at_most = 3,
});

}  // namespace
