// A look-up of a list model as text, so that two answers compare at a glance.
#pragma once

#include <string>

#include "lists/records/list.h"
#include "support/fixture.h"

namespace storage_test {

// What a look-up answers, as text: the result, or the id, level and display of the element.
inline std::string answer(vorn_list* list, vorn_result result, vorn_lists_element* element) {
    if (result != 0) return "result " + std::to_string(result & 0xFFFF);
    if (!element) return "no element";
    const vorn_lists_ram_model* model = list->model_table;
    uint32_t id = 0, level = 0;
    const char* display = nullptr;
    EXPECT_OK(model->id_get(list->model, element, &id));
    EXPECT_OK(model->level_get(list->model, element, &level));
    EXPECT_OK(model->display_get(list->model, element, &display));
    return std::to_string(id) + "/" + std::to_string(level) + "/" + (display ? display : "");
}

}  // namespace storage_test
