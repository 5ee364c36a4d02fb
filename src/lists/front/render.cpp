// Render: a list written through a caller's sink.
#include "lists/front/common.h"
#include "lists/records/related.h"
#include "lists/sources/calls.h"
#include "lists/storage/storage.h"
#include "lists/xml/writer.h"
#include "runtime/text/string_buffer.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

using vorn::lists::front::check_handle;

vorn_result append_list(vorn_list* list, void* context, uint32_t level, uint32_t flags, vorn_string_buffer* text) {
    vorn::Block<char> written;
    VORN_TRY(vorn_lists_xml_write(list, context, level, flags, written.out()));
    return vorn_strbuf_append(text, written.get(), nullptr);
}

vorn_result render_xml(vorn_list_handle* handle, uint32_t level, uint32_t flags, void* sink_data,
                       const sdkmgr_lists_sink* sink) {
    vorn_list* list = handle->list;
    const char* name = list->name.get();
    VORN_TRY(vorn::lists::sink_begin(sink, sink_data, name, list->id, list->language_id.get(), list->revision));

    vorn::Ref<vorn_string_buffer> text;
    VORN_TRY(vorn_strbuf_create(text.out(), nullptr, 0));
    VORN_TRY(append_list(list, handle->context, level, flags, text.get()));
    for (uint32_t at = 0; flags & vorn::lists::render_flags::identities; ++at) {
        vorn::Ref<vorn_list> related;
        if (vorn_lists_related_get(list, at, related.out()) != vorn::ok) break;
        const vorn_result result = append_list(related.get(), handle->context, level, flags, text.get());
        if (vorn_not_found(result)) break;
        VORN_TRY(result);
    }
    vorn::Block<char> whole;
    uint64_t size = 0;
    VORN_TRY(vorn_strbuf_detach(text.get(), whole.out(), &size));
    // The text belongs to the sink once it takes it.
    VORN_TRY(vorn::lists::sink_group_write(sink, sink_data, name, 0, whole.get(), size));
    if (sink && sink->group_write) static_cast<void>(whole.take());
    return vorn::lists::sink_commit(sink, sink_data, name);
}

// The list, then each related list the same way without reading it back. A related list whose stored copy is current
// is passed over; the list's own stored copy being current still lets each related list decide for itself, so that a
// newer companion is stored.
vorn_result render_records(vorn_list_handle* handle, uint32_t level, uint32_t flags, void* sink_data,
                           const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                           vorn_list_handle** stored) {
    using vorn::lists::sink_holds_revision;
    vorn_list* list = handle->list;
    const vorn_result own =
        vorn_lists_storage_write(list, handle->context, level, flags, sink_data, sink, store_source, stored);
    if (own != vorn::ok && own != sink_holds_revision) return own;
    vorn::Guarded<vorn_list_handle, vorn_lists_handle_free> made(stored ? *stored : nullptr);
    vorn::set_if_wanted(stored, nullptr);
    // A copy to hand back needs a source to read it through.
    if (own == vorn::ok && stored && !store_source) return VORN_FAIL(invalid_argument);
    for (uint32_t at = 0;; ++at) {
        vorn::Ref<vorn_list> related;
        if (vorn_lists_related_get(list, at, related.out()) != vorn::ok) break;
        const vorn_result written = vorn_lists_storage_write(related.get(), handle->context, level, flags, sink_data,
                                                             sink, store_source, nullptr);
        if (written != vorn::ok && written != sink_holds_revision) return written;
    }
    if (stored) *stored = made.take();
    return own;
}

}  // namespace

vorn_result vorn_lists_render(vorn_list_handle* handle, uint32_t kind, uint32_t level, uint32_t flags, void* sink_data,
                              const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                              vorn_list_handle** stored) {
    VORN_TRY(VORN_REPORT(check_handle(handle)));
    vorn::set_if_wanted(stored, nullptr);
    if (kind == vorn::lists::render_kind::list_xml) return render_xml(handle, level, flags, sink_data, sink);
    if (kind != vorn::lists::render_kind::records) return VORN_FAIL(invalid_argument);
    return render_records(handle, level, flags, sink_data, sink, store_source, stored);
}
