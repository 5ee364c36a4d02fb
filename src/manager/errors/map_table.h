// How codes of other packages are folded into the manager's package. Applications test the codes that come out.
#pragma once

#include "runtime/core/codes.h"

namespace sdkmgr::error_map {

using vorn::Message;
using vorn::Package;

// Messages that keep their number, and their severity, in the manager package.
inline constexpr Message kept_messages[] = {
    Message::out_of_memory,     Message::not_found,         Message::unsupported,        Message::file_not_found,
    Message::invalid_client_id, Message::invalid_user_id,   Message::quota_exceeded,     Message::list_unavailable,
    Message::locale_not_set,    Message::wrong_handle_type, Message::index_out_of_range, Message::store_not_found,
};

// Messages of the query protocol that mean the service answered badly.
inline constexpr Message server_messages[] = {
    Message::invalid_http_header, Message::bad_xml,      Message::syntax_error,
    Message::illegal_character,   Message::server_error,
};

struct PackageFold {
    Package package;
    Message message;
};

// Packages whose every other failure becomes one message of the manager.
inline constexpr PackageFold package_folds[] = {
    {Package::socket, Message::communications_error},
    {Package::http, Message::communications_error},
    {Package::compression, Message::compression_error},
    {Package::xml, Message::server_error},
    {Package::encryption, Message::encryption_error},
    {Package::data_encode, Message::data_encode_error},
    {Package::cds, Message::content_error},
};

}  // namespace sdkmgr::error_map
