// The consumer side of tiluma data-source providers: data-source handles over the provider's objects, every call under
// the registration's lock and nothing after the provider was unregistered.
#include "manager/wrappers/tiluma.h"

#include "manager/forward.h"
#include "manager/handles/table.h"
#include "manager/wrappers/instance.h"
#include "mervo/tiluma.h"

VORN_SOURCE(manager, "sdkmgr_intf_tiluma");

namespace {

using Provider = mervo_tiluma_datasource_provider_interface;
using Slots = mervo_tiluma_datasource_interface;

struct DataSource {
    static constexpr auto kind = sdkmgr_handle_type::tiluma_datasource;

    sdkmgr_handle_type type = kind;
    sdkmgr::wrapper::Held held;
};

void destroy(void* handle) {
    const vorn::Owned<DataSource> source(static_cast<DataSource*>(handle));
    sdkmgr::wrapper::end(source->held, &Provider::datasource_release);
}

// The provider's table and the owner context come before the arguments.
template <class Function, class... Arguments>
vorn_result forward_with_table(const sdkmgr_interface_record& record, Function* Provider::*slot,
                               Arguments... arguments) {
    return sdkmgr::forward_unmapped<Provider>(record, [&](const Provider& provider) {
        return sdkmgr::call_slot(provider, slot, &provider, record.owner_context, arguments...);
    });
}

// Slots 2 to 5.
template <auto slot, class... Arguments>
vorn_result forward_instance(Slots* instance, Arguments... arguments) {
    if (!instance) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(forward_with_table(sdkmgr::wrapper::record_of(instance), slot, arguments...));
}

// Slots 7 to 11: the provider's object in place of the handle.
template <auto slot, class... Arguments>
vorn_result forward_source(mervo_tiluma_datasource_handle handle, Arguments... arguments) {
    return VORN_REPORT((sdkmgr::wrapper::forward_to_object<DataSource, slot>(handle, arguments...)));
}

vorn_result capabilities_get(Slots* instance, uint32_t* capabilities) {
    if (!instance || !capabilities) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(sdkmgr::wrapper::capabilities_of<Provider>(sdkmgr::wrapper::record_of(instance), capabilities));
}

vorn_result slot2(Slots* instance, void* a, uint64_t b) { return forward_instance<&Provider::slot2>(instance, a, b); }
vorn_result slot3(Slots* instance, void* a, void* b) { return forward_instance<&Provider::slot3>(instance, a, b); }
vorn_result slot4(Slots* instance, void* a, void* b) { return forward_instance<&Provider::slot4>(instance, a, b); }
vorn_result slot5(Slots* instance, void* a, void* b) { return forward_instance<&Provider::slot5>(instance, a, b); }

vorn_result datasource_create(Slots* instance, mervo_tiluma_datasource_handle* out, void* a, void* b, void* c) {
    if (!instance || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& record = sdkmgr::wrapper::record_of(instance);
    return VORN_REPORT(sdkmgr::wrapper::enter(
        vorn::create<DataSource>(DataSource{.held = {&record}}), DataSource::kind, destroy,
        [&](void** object) { return forward_with_table(record, &Provider::datasource_create, object, a, b, c); },
        reinterpret_cast<DataSource**>(out)));
}

vorn_result slot7(mervo_tiluma_datasource_handle source, void* a, void* b, void* c, void* d) {
    return forward_source<&Provider::slot7>(source, a, b, c, d);
}
vorn_result slot8(mervo_tiluma_datasource_handle source) { return forward_source<&Provider::slot8>(source); }
vorn_result slot9(mervo_tiluma_datasource_handle source, void* a) {
    return forward_source<&Provider::slot9>(source, a);
}
vorn_result slot10(mervo_tiluma_datasource_handle source, void* a) {
    return forward_source<&Provider::slot10>(source, a);
}
vorn_result slot11(mervo_tiluma_datasource_handle source, uint32_t a, void* b, void* c) {
    return forward_source<&Provider::slot11>(source, a, b, c);
}

vorn_result datasource_release(mervo_tiluma_datasource_handle source) {
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(source, DataSource::kind)));
    return VORN_REPORT(_sdkmgr_handle_release(source));
}

constexpr Slots slots{
    .release = sdkmgr::wrapper::release<Slots>,
    .capabilities = capabilities_get,
    .slot2 = slot2,
    .slot3 = slot3,
    .slot4 = slot4,
    .slot5 = slot5,
    .datasource_create = datasource_create,
    .slot7 = slot7,
    .slot8 = slot8,
    .slot9 = slot9,
    .slot10 = slot10,
    .slot11 = slot11,
    .datasource_release = datasource_release,
};

}  // namespace

vorn_result _sdkmgr_tiluma_interface_get(sdkmgr_interface_record* record, void** out) {
    return sdkmgr::wrapper::make(record, slots, out);
}
