/*
 * Answers questions about the process: environment variables, copied out once they pass
 * validation, random bytes from the kernel, and the process id.
 */
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/core/result.h"
#include "runtime/os.h"
#include "runtime/text/utf.h"

VORN_SILENT_SOURCE(process);

namespace vorn::os {

// Names and values must be what Windows could hold, so that both platforms accept the same.
vorn_result environment_get(const char* name, std::span<char> value) {
    VORN_TRY(vorn_utf_validate(name));
    const char* found = std::getenv(name);
    // A variable that is set but empty counts as not found.
    if (!found || !*found) return VORN_STATUS(not_found);
    VORN_TRY(vorn_utf_validate(found));

    // Counts the terminator: a value of 5 bytes needs room for 6.
    const size_t size = std::strlen(found) + 1;
    if (size > value.size()) return failure(Package::string, Message::buffer_too_small);
    std::memcpy(value.data(), found, size);
    return ok;
}

bool random_bytes(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        // May deliver fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
        if (got < 0 && errno != EINTR) return false;
        if (got > 0) bytes = bytes.subspan(static_cast<size_t>(got));
    }
    return true;
}

uint32_t process_id() { return static_cast<uint32_t>(getpid()); }

void load_symbols() {}

}  // namespace vorn::os
