// What the CODE of a RESPONSE stands for: a decimal number whose ten-thousands digit is its class.
#pragma once

#include <cstdint>

#include "runtime/core/codes.h"

namespace vorn::yelt {

// The CODEs that callers tell apart.
namespace code {
inline constexpr uint32_t success = 10000;
inline constexpr uint32_t single_match = 10001;
inline constexpr uint32_t several_matches = 10002;
inline constexpr uint32_t fuzzy_matches = 10003;
inline constexpr uint32_t no_match = 10004;
inline constexpr uint32_t no_new_revision = 10005;
inline constexpr uint32_t several_more = 10006;
inline constexpr uint32_t fuzzy_more = 10007;
inline constexpr uint32_t chained_input_missing = 50002;
}  // namespace code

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
