#include "manager/wrappers/passthrough.h"

#include "manager/wrappers/instance.h"
#include "mervo/passthrough.h"

VORN_SOURCE(manager, "sdkmgr_interfaces");

namespace {

// The provider's slots, with the instance's own release in slot 0.
template <class Slots>
vorn_result copy_get(sdkmgr_interface_record* record, void** out) {
    if (!record) return VORN_FAIL(invalid_argument);
    const Slots* provider = record->provider<Slots>();
    if (!provider) return VORN_FAIL(interface_deregistered);
    Slots copy = *provider;
    copy.release = sdkmgr::wrapper::release<Slots>;
    return sdkmgr::wrapper::make(record, copy, out);
}

}  // namespace

vorn_result _sdkmgr_dsp_interface_get(sdkmgr_interface_record* record, void** copy) {
    return copy_get<mervo_dsp_interface>(record, copy);
}

vorn_result _sdkmgr_edb_consumer_interface_get(sdkmgr_interface_record* record, void** copy) {
    return copy_get<mervo_edb_consumer_interface>(record, copy);
}
