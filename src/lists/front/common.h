// What the front's files share: the checks of every call, and the calls of a list's model.
#pragma once

#include "lists/lists.h"
#include "lists/package.h"

namespace vorn::lists::front {

inline constexpr vorn_result not_started = failure(Package::lists, Message::not_initialized);
inline constexpr vorn_result bad_argument = failure(Package::lists, Message::invalid_argument);
inline constexpr vorn_result wrong_magic = failure(Package::lists, Message::wrong_handle_type);

// The package runs, the handle is one and its list is there. The result is not yet reported.
inline vorn_result check_handle(const vorn_list_handle* handle) {
    if (!vorn_lists_is_started()) return not_started;
    if (!handle) return bad_argument;
    if (handle->magic != vorn_list_handle::type_value || !handle->list) return wrong_magic;
    return ok;
}

using vorn::lists::ask;

}  // namespace vorn::lists::front
