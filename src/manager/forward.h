// The forwarding call of every provider wrapper: a hold of the provider's table, the slot, the mapping.
//
//   return sdkmgr::forward<mervo_lookup_provider_interface>(*lookup->record, [&](const auto& provider) {
//       return provider.request_add(lookup->object, type, identifier, source, flags);
//   });
#pragma once

#include "manager/errors/errors.h"
#include "manager/registry/registry.h"
#include "runtime/core/codes.h"

namespace sdkmgr {

inline constexpr vorn_result interface_deregistered =
    vorn::failure(vorn::Package::manager, vorn::Message::interface_deregistered);

// Calls `call(provider table)` unless the record has been unregistered (0x9080003B), and answers what it answers.
template <class Table, class Call>
vorn_result forward_unmapped(const sdkmgr_interface_record& record, Call call) {
    const SharedHold<Table> provider(record);
    if (!provider) return interface_deregistered;
    return call(*provider);
}

// The same, mapping what it answers.
template <class Table, class Call>
vorn_result forward(const sdkmgr_interface_record& record, Call call) {
    return _sdkmgr_error_map(forward_unmapped<Table>(record, call));
}

inline constexpr vorn_result unsupported = vorn::failure(vorn::Package::manager, vorn::Message::unsupported);

// Calls one slot of a provider's table with these arguments; a slot that the provider left empty is 0x9080000B.
template <class Table, class Function, class... Arguments>
vorn_result call_slot(const Table& provider, Function* Table::*slot, Arguments... arguments) {
    const auto function = provider.*slot;
    return function ? function(arguments...) : unsupported;
}

// The same through the record, unmapped, unless it has been unregistered.
template <class Table, class Function, class... Arguments>
vorn_result forward_slot(const sdkmgr_interface_record& record, Function* Table::*slot, Arguments... arguments) {
    return forward_unmapped<Table>(record,
                                   [&](const Table& provider) { return call_slot(provider, slot, arguments...); });
}

}  // namespace sdkmgr
