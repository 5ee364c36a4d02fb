#include "lists/records/list.h"

#include <atomic>

#include "lists/records/related.h"
#include "lists/registry/registry.h"
#include "lists/sources/tables.h"
#include "runtime/text/string.h"
#include "runtime/text/utf.h"

VORN_SOURCE(lists, "vorn_lists");

vorn_result vorn_list_create(vorn_list** list, const vorn_lists_load_context* context) {
    if (!list || !context || !context->model || !context->model->model_create) return VORN_FAIL(invalid_argument);
    vorn::Owned<vorn_list> made = vorn::create<vorn_list>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->flags = context->load_flags;
    made->source = context->source;
    made->model_table = context->model;

    vorn::Finally destroy_half_made([&] { vorn_list_destroy(made.take()); });
    VORN_TRY(vorn_lists_load_manager_group_state_init(&made->group_loads));
    VORN_TRY(context->model->model_create(&made->model, made.get(), 0));
    destroy_half_made.cancel();
    *list = made.take();
    return vorn::ok;
}

void vorn_list_release(vorn_list* list) {
    // Whatever the registry cannot release it does not hold.
    if (list && vorn_lists_manager_release(list) != vorn::ok) vorn_list_destroy(list);
}

namespace {

constinit std::atomic<const vorn_lists_source_keeper*> source_keeper{nullptr};

}  // namespace

void vorn_lists_source_keeper_set(const vorn_lists_source_keeper* keeper) {
    source_keeper.store(keeper, std::memory_order_release);
}

void vorn_list_source_data_keep(vorn_list* list, void* source_data) {
    const vorn_lists_source_keeper* keeper = source_keeper.load(std::memory_order_acquire);
    if (!list || list->kept_source_data || !source_data || !keeper || !keeper->keep) return;
    if (keeper->keep(list->source, source_data)) list->kept_source_data = source_data;
}

void vorn_list_destroy(vorn_list* list) {
    if (!list) return;
    vorn_lists_related_clear(list);
    if (list->model && list->model_table->model_destroy) list->model_table->model_destroy(list->model);
    // The model's elements are gone, so nothing fetches through the data any more.
    if (list->kept_source_data) {
        const vorn_lists_source_keeper* keeper = source_keeper.load(std::memory_order_acquire);
        if (keeper && keeper->release) keeper->release(list->source, list->kept_source_data, list->updated ? 1 : 0);
    }
    vorn_lists_load_manager_group_state_free(&list->group_loads);
    list->magic = 0;
    vorn::destroy(list);
}

void vorn_list_destroy_cb(vorn_lists_registered* list) { vorn_list_destroy(static_cast<vorn_list*>(list)); }

vorn_result vorn_lists_handle_create(vorn_list* list, void* context, vorn_list_handle** handle) {
    if (!list || !handle) return VORN_FAIL(invalid_argument);
    vorn::Owned<vorn_list_handle> made = vorn::create<vorn_list_handle>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->list = list;
    made->context = context;
    *handle = made.take();
    return vorn::ok;
}

void vorn_lists_handle_free(vorn_list_handle* handle) {
    if (!handle) return;
    vorn_list_release(handle->list);
    handle->magic = 0;
    vorn::destroy(handle);
}

uint32_t vorn_lists_display_hash(const char* text) {
    uint64_t hash = 0;
    for (const char* byte = text; byte && *byte; ++byte) {
        // Signed bytes: stored lists are filed under this hash.
        const auto value = static_cast<int64_t>(static_cast<int8_t>(*byte));  // NOLINT(bugprone-signed-char-misuse)
        hash = hash * 0x1003F + static_cast<uint64_t>(value);
    }
    return static_cast<uint32_t>(hash & 0xFF);
}

vorn_result vorn_lists_text_is_xml(const char* text, uint64_t length, uint8_t* answer) {
    if (!answer) return VORN_FAIL(invalid_argument);
    *answer = 0;
    if (!text) return vorn::ok;
    const char* const end = text + std::min<uint64_t>(length, 100);
    for (const char* cursor = text; cursor < end && *cursor;) {
        if (*cursor == '<') {
            *answer = 1;
            break;
        }
        if (vorn_utf_next_char(&cursor, nullptr) == 0) break;
    }
    return vorn::ok;
}
