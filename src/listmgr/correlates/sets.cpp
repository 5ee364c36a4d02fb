// What callers read of correlates: their revision, an item's correlations as a text or as a set, and the text form
// that locales keep.
#include <string_view>

#include "listmgr/correlates/correlates.h"
#include "listmgr/sources.h"
#include "manager/exports/texts.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_correlates");

namespace {

// Sets are trusted as they come.
vorn_lists_correlate_set* set_of(void* set) { return static_cast<sdkmgr_correlate_set*>(set)->set; }

}  // namespace

vorn_result _sdkmgr_lists_correlates_revision_get(void* data, uint32_t* revision) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!revision) return VORN_FAIL(invalid_argument);
    return vorn_lists_correlates_get_revision(record->handle, revision);
}

vorn_result _sdkmgr_lists_correlates_item_render(void* data, uint32_t item, void** text) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!text) return VORN_FAIL(invalid_argument);
    char* rendered = nullptr;
    VORN_TRY(vorn_lists_correlates_render_item(record->handle, item, &rendered));
    const char* entered = nullptr;
    VORN_TRY(sdkmgr::texts::hand_out(rendered, &entered));
    *text = const_cast<char*>(entered);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlate_set_open(void* data, uint32_t item, void** set) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!set) return VORN_FAIL(invalid_argument);
    vorn::Owned<sdkmgr_correlate_set> made = vorn::create<sdkmgr_correlate_set>();
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_lists_correlates_get_set(record->handle, item, &made->set));
    // The set keeps the correlates alive, and with them whatever they read through.
    if (record->context) {
        _sdkmgr_lists_load_ctx_addref(record->context);
        made->context = record->context;
    }
    *set = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlate_set_weight_get(void* set, uint32_t id, uint32_t* weight) {
    if (!set || !weight) return VORN_FAIL(invalid_argument);
    return vorn_lists_correlates_set_get_weight(set_of(set), id, weight);
}

vorn_result _sdkmgr_lists_correlate_set_size_get(void* set, uint32_t* size) {
    if (!set || !size) return VORN_FAIL(invalid_argument);
    return vorn_lists_correlates_set_get_count(set_of(set), size);
}

vorn_result _sdkmgr_lists_correlate_set_pair_get(void* set, uint32_t index, uint32_t* id, uint32_t* weight) {
    if (!set || !id) return VORN_FAIL(invalid_argument);
    return vorn_lists_correlates_set_get_entry(set_of(set), index, id, weight);
}

vorn_result _sdkmgr_lists_correlate_set_release(void* set) {
    if (!set) return vorn::ok;
    auto* record = static_cast<sdkmgr_correlate_set*>(set);
    vorn_lists_correlates_set_release(record->set);
    _sdkmgr_lists_load_ctx_release(record->context, 0);
    record->magic = 0;
    vorn::destroy(record);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_text_load(const char* text, vorn::Vector<vorn_correlates_handle>* handles) {
    if (vorn_string_is_empty(text) || !handles) return VORN_FAIL(invalid_argument);
    constexpr std::string_view root = "<LIST";
    const std::string_view all(text);
    size_t at = all.find(root);
    while (at != std::string_view::npos) {
        const size_t next = all.find(root, at + root.size());
        const std::string_view piece = all.substr(at, next == std::string_view::npos ? all.size() - at : next - at);
        vorn::Block<char> copy(vorn_string_dup_n(piece.data(), piece.size()));
        if (!copy) return VORN_FAIL(out_of_memory);
        sdkmgr_list_text_source_data source{.text = copy.get()};
        vorn_correlates_handle* handle = nullptr;
        VORN_TRY(vorn_lists_correlates_open_source_handle(&source, &sdkmgr_lists_text_source, 1, &handle));
        // What a text holds is read at once: nothing reads through the source afterwards.
        handle->context = nullptr;
        if (const vorn_result added = handles->add(handle)) {
            vorn_lists_correlates_handle_release(handle);
            return VORN_REPORT(added);
        }
        at = next;
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_render_text(void* data, uint32_t option, char** text) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!text) return VORN_FAIL(invalid_argument);
    char* captured = nullptr;
    const vorn_result rendered =
        vorn_lists_correlates_render(record->handle, vorn::lists::correlates::render_kind::xml, option, &captured,
                                     &sdkmgr_lists_capture_sink, nullptr, nullptr);
    if (rendered != vorn::ok) {
        vorn_memory_free_if_set(captured);
        return VORN_REPORT(rendered);
    }
    *text = captured;
    return vorn::ok;
}
