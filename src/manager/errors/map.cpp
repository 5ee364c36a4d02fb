#include <algorithm>

#include "manager/errors/errors.h"
#include "manager/errors/map_table.h"

namespace {

using vorn::Message;
using vorn::Package;
namespace table = sdkmgr::error_map;

constexpr vorn_result manager_failure(Message message) { return vorn::failure(Package::manager, message); }

constexpr bool holds(const auto& messages, Message message) {
    return std::ranges::find(messages, message) != std::end(messages);
}

}  // namespace

uint32_t _sdkmgr_error_map(uint32_t code) {
    if (code == vorn::ok || vorn::package_of(code) == Package::manager) return code;

    const Message message = vorn::message_of(code);
    if (holds(table::kept_messages, message)) {
        return vorn_failed(code) ? manager_failure(message) : vorn::status(Package::manager, message);
    }
    if (message == Message::timed_out) return manager_failure(message);

    const Package package = vorn::package_of(code);
    if (package == Package::yelt) {
        if (holds(table::server_messages, message)) return manager_failure(Message::server_error);
        if (message == Message::aborted) return vorn::status(Package::manager, message);
        return manager_failure(Message::query_error);
    }
    const auto fold = std::ranges::find(table::package_folds, package, &table::PackageFold::package);
    return manager_failure(fold != std::end(table::package_folds) ? fold->message : message);
}
