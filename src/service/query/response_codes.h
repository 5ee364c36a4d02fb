// What the CODE of a RESPONSE stands for: a decimal number whose ten-thousands digit is its class.
#pragma once

#include <cstdint>

#include "runtime/core/codes.h"

namespace vorn::yelt {

struct CodeRow {
    uint32_t code;
    Message message;
};

// These go before their class.
inline constexpr CodeRow exact_codes[] = {
    {30001, Message::quota_exceeded},
    {50003, Message::wrong_client_key},
    {50005, Message::invalid_client_id},
    {50006, Message::invalid_user_id},
};

// By class, from class 1 (success) to class 5; any other is an unknown code.
inline constexpr Message class_messages[] = {
    Message::none, Message::command_error, Message::general_error, Message::server_error, Message::client_error,
};

}  // namespace vorn::yelt
