// The correlates consumer: notes the correlates that a description's "locale" and "correlates" children select, and
// writes the correlates that it is handed for one of them into the correlates store.
#include "listmgr/correlates/correlates.h"
#include "listmgr/install/description.h"
#include "listmgr/install/install.h"
#include "listmgr/install/tables.h"
#include "manager/interfaces/iostream.h"
#include "runtime/containers/hashtable.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_edb_consumer");

namespace {

using sdkmgr::install::Kind;
using sdkmgr::install::kinds;
using sdkmgr::install::Object;

struct CorrelatesContext {
    sdkmgr::install::KmoTable kmo;
    Object description;
    vorn::Table<uint8_t> install;  // the install flag by the engine's correlates key
};

vorn_result note(CorrelatesContext& context, const char* key, uint8_t install) {
    if (uint8_t* present = context.install.find(key)) {
        *present = install;
        return vorn::ok;
    }
    return context.install.insert_copy(key, install);
}

// Each child of `key` with its "install" flag and "type"; a child where either is absent ends the walk.
template <class Each>
vorn_result for_children(const Object& description, const char* key, Each each) {
    return description.for_each_child(key, [&](const Object& child, bool& go_on) -> vorn_result {
        const char* install = nullptr;
        const char* type = nullptr;
        const vorn_result installed = child.value("install", &install);
        const vorn_result typed = installed == vorn::ok ? child.value("type", &type) : installed;
        if (vorn_not_found(typed) || (typed == vorn::ok && !type)) {
            go_on = false;
            return vorn::ok;
        }
        VORN_TRY(typed);
        // "install" present without a text counts as true.
        return each(type, vorn_string_is_empty(install) || vorn_string_to_bool(install) ? uint8_t{1} : uint8_t{0});
    });
}

vorn_result read_description(CorrelatesContext& context) {
    const auto locale = [&](const char* type, uint8_t flag) -> vorn_result {
        if (!vorn_string_equal(type, "playlist", true)) return vorn::ok;
        for (const Kind& kind : kinds) VORN_TRY(note(context, kind.key, flag));
        return vorn::ok;
    };
    VORN_TRY(for_children(context.description, "locale", locale));
    return for_children(context.description, "correlates", [&](const char* type, uint8_t flag) -> vorn_result {
        for (const Kind& kind : kinds) {
            if (kind.child_type == type) return note(context, kind.key, flag);
        }
        return vorn::ok;
    });
}

// ---- Slots ----

vorn_result capabilities(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);
    *word = MERVO_EDB_CONSUMER_CORRELATES;
    return vorn::ok;
}

vorn_result begin(mervo_kmo_handle description, void*, void** out) {
    if (!out) return VORN_FAIL(invalid_argument);
    vorn::Owned<CorrelatesContext> context = vorn::create<CorrelatesContext>();
    if (!context) return VORN_FAIL(out_of_memory);
    VORN_TRY(sdkmgr::install::kmo_table_get(context->kmo));
    VORN_TRY(Object::share(context->kmo.get(), description, context->description));
    VORN_TRY(read_description(*context));
    *out = context.take();
    return vorn::ok;
}

vorn_result end(void* data) {
    vorn::destroy(static_cast<CorrelatesContext*>(data));
    return vorn::ok;
}

// A data stream over a handle that may be absent.
vorn_result stream_of(mervo_iostream_handle stream, vorn::Ref<vorn_stream_record>& read) {
    return stream ? _sdkmgr_iostream_to_stream(stream, read.out()) : vorn::ok;
}

vorn_result correlates_install(void* data, mervo_iostream_handle first, mervo_iostream_handle second,
                               mervo_iostream_handle third, const char* name) {
    auto* context = static_cast<CorrelatesContext*>(data);
    if (!context) return VORN_FAIL(invalid_argument);
    const Kind* kind = nullptr;
    for (const Kind& each : kinds) {
        if (name && each.stream_name == name) kind = &each;
    }
    if (!kind) return VORN_FAIL(not_found);
    const uint8_t* install = context->install.find(kind->key);
    if (!install || !*install) return vorn::ok;

    vorn::Ref<vorn_stream_record> streams[3];
    VORN_TRY(stream_of(first, streams[0]));
    VORN_TRY(stream_of(second, streams[1]));
    VORN_TRY(stream_of(third, streams[2]));
    sdkmgr::install::InstallStreams source{
        .first = streams[0].get(), .second = streams[1].get(), .third = streams[2].get()};
    vorn_correlates_handle* handle = nullptr;
    VORN_TRY(vorn_lists_correlates_open_handle(kind->key, &source, &sdkmgr::install::install_source, &handle));
    // Nothing reads through the streams once the correlates are open.
    handle->context = nullptr;
    void* record = nullptr;
    if (const vorn_result wrapped = _sdkmgr_lists_correlates_wrap(handle, &record)) {
        vorn_lists_correlates_handle_release(handle);
        return VORN_REPORT(wrapped);
    }
    const vorn_result written = _sdkmgr_lists_correlates_render_to_storage(record, 0, nullptr);
    _sdkmgr_lists_correlates_release(record);
    // A store that holds this revision already is as good as a write.
    return written == vorn::lists::sink_holds_revision ? vorn::ok : VORN_REPORT(written);
}

constexpr sdkmgr::install::ConsumerSlots slots{
    .release = nullptr,
    .capabilities = capabilities,
    .begin = begin,
    .end = end,
    .notify = nullptr,
    .data_install = nullptr,
    .correlates_install = correlates_install,
    .pass = nullptr,
};

}  // namespace

// Only a description that was read whole, by every consumer, replaces what the store holds.
vorn_result sdkmgr::install::correlates_replace(mervo_edb_consumer_begin begin, void* context) {
    if (begin != slots.begin || !context) return VORN_STATUS(not_found);
    _sdkmgr_lists_correlates_store_delete();
    return vorn::ok;
}

vorn_result _sdkmgr_correlates_edb_consumer_register() {
    return sdkmgr::install::consumer_register(sdkmgr::install::correlates_consumer_name, slots);
}
