#include <algorithm>

#include "manager/errors/errors.h"

namespace {

using vorn::Message;
using vorn::Package;

// Messages that keep their number, and their severity, in the manager package.
constexpr Message kept_messages[] = {
    Message::out_of_memory,     Message::not_found,         Message::unsupported,        Message::file_not_found,
    Message::invalid_client_id, Message::invalid_user_id,   Message::quota_exceeded,     Message::list_unavailable,
    Message::locale_not_set,    Message::wrong_handle_type, Message::index_out_of_range, Message::store_not_found,
};

// Messages of the query protocol that mean the service answered badly.
constexpr Message server_messages[] = {
    Message::invalid_http_header, Message::bad_xml,      Message::syntax_error,
    Message::illegal_character,   Message::server_error,
};

struct PackageFold {
    Package package;
    Message message;
};

// Packages whose every other failure becomes one message of the manager.
constexpr PackageFold package_folds[] = {
    {Package::socket, Message::communications_error},
    {Package::http, Message::communications_error},
    {Package::compression, Message::compression_error},
    {Package::xml, Message::server_error},
    {Package::encryption, Message::encryption_error},
    {Package::data_encode, Message::data_encode_error},
    {Package::cds, Message::content_error},
};

constexpr vorn_result manager_failure(Message message) { return vorn::failure(Package::manager, message); }

constexpr bool holds(const auto& messages, Message message) {
    return std::ranges::find(messages, message) != std::end(messages);
}

}  // namespace

uint32_t _sdkmgr_error_map(uint32_t code) {
    if (code == vorn::ok || vorn::package_of(code) == Package::manager) return code;

    const Message message = vorn::message_of(code);
    if (holds(kept_messages, message)) {
        return vorn_failed(code) ? manager_failure(message) : vorn::status(Package::manager, message);
    }
    if (message == Message::timed_out) return manager_failure(message);

    const Package package = vorn::package_of(code);
    if (package == Package::yelt) {
        if (holds(server_messages, message)) return manager_failure(Message::server_error);
        if (message == Message::aborted) return vorn::status(Package::manager, message);
        return manager_failure(Message::query_error);
    }
    const auto fold = std::ranges::find(package_folds, package, &PackageFold::package);
    return manager_failure(fold != std::end(package_folds) ? fold->message : message);
}
