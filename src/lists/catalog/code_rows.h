// The shapes of the rows of the code tables.
#pragma once

namespace vorn::lists::codes {

// One language under its codes. Any column but the first may be NULL.
struct Language {
    const char* iso_639_2;
    const char* iso_639_1;
    const char* legacy_number;
    const char* service_id;
};

// Two codes that map to each other.
struct Pair {
    const char* code;
    const char* mapped;
};

}  // namespace vorn::lists::codes
