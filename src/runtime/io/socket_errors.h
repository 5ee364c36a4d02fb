// The message that each socket error is answered with.
#pragma once

#include "runtime/core/codes.h"
#include "runtime/os.h"

namespace vorn {

struct SocketErrorRow {
    os::SocketError error;
    Message message;
};

// clang-format off
inline constexpr SocketErrorRow socket_error_messages[] = {
    {os::SocketError::not_enough_memory, Message::out_of_memory},
    {os::SocketError::interrupted, Message::io_error},
    {os::SocketError::access_denied, Message::unsupported},
    {os::SocketError::bad_address, Message::invalid_argument},
    {os::SocketError::invalid_argument, Message::invalid_argument},
    {os::SocketError::too_many_sockets, Message::no_more_connections},
    {os::SocketError::would_block, Message::io_error},
    {os::SocketError::in_progress, Message::busy},
    {os::SocketError::already_in_progress, Message::busy},
    {os::SocketError::not_a_socket, Message::invalid_argument},
    {os::SocketError::message_too_long, Message::io_error},
    {os::SocketError::wrong_protocol_type, Message::unsupported},
    {os::SocketError::protocol_unsupported, Message::unsupported},
    {os::SocketError::socket_type_unsupported, Message::unsupported},
    {os::SocketError::operation_unsupported, Message::unsupported},
    {os::SocketError::family_unsupported, Message::unsupported},
    {os::SocketError::address_in_use, Message::invalid_connection},
    {os::SocketError::address_unavailable, Message::invalid_address},
    {os::SocketError::network_down, Message::connection_unavailable},
    {os::SocketError::network_unreachable, Message::connection_unavailable},
    {os::SocketError::network_reset, Message::io_error},
    {os::SocketError::connection_aborted, Message::disconnected},
    {os::SocketError::connection_reset, Message::disconnected},
    {os::SocketError::no_buffer_space, Message::out_of_memory},
    {os::SocketError::already_connected, Message::io_error},
    {os::SocketError::not_connected, Message::io_error},
    {os::SocketError::shut_down, Message::io_error},
    {os::SocketError::timed_out, Message::timed_out},
    {os::SocketError::connection_refused, Message::connection_refused},
    {os::SocketError::host_unreachable, Message::host_unreachable},
    {os::SocketError::not_initialized, Message::not_initialized},
    {os::SocketError::service_not_found, Message::connection_unavailable},
    {os::SocketError::host_not_found, Message::invalid_address},
    {os::SocketError::try_again, Message::connection_unavailable},
    {os::SocketError::no_recovery, Message::connection_unavailable},
    {os::SocketError::no_data, Message::invalid_address},
};
// clang-format on

}  // namespace vorn
