#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/core/result.h"
#include "runtime/os.h"
#include "runtime/win/wide.h"

VORN_SILENT_SOURCE(process);

namespace vorn::os {
namespace {

vorn_result process_error(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
        case ERROR_PIPE_CONNECTED:
        case ERROR_IO_PENDING: return ok;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_MOD_NOT_FOUND:
        case ERROR_ENVVAR_NOT_FOUND: return VORN_STATUS(not_found);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_PROC_NOT_FOUND: return VORN_FAIL(not_found);
        case ERROR_OUTOFMEMORY: return VORN_FAIL(out_of_memory);
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME: return VORN_FAIL(invalid_argument);
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return VORN_FAIL(disconnected);
        case ERROR_SEM_TIMEOUT: return VORN_FAIL(timed_out);
        case ERROR_BAD_EXE_FORMAT: return VORN_FAIL(unsupported);
        case ERROR_PIPE_BUSY: return VORN_FAIL(busy);
        default: return VORN_FAIL(unknown_error);
    }
}

// Starts with 300 units, and takes as many as the system asks for.
vorn_result read_variable(const wchar_t* name, WideText* value) {
    DWORD units = 300;
    for (;;) {
        wchar_t* room = value->room(units);
        if (!room) return VORN_FAIL(out_of_memory);
        SetLastError(ERROR_SUCCESS);
        const DWORD needed = GetEnvironmentVariableW(name, room, units);
        if (needed == 0) {
            // An empty value is none, as elsewhere.
            const DWORD error = GetLastError();
            return error != ERROR_SUCCESS ? process_error(error) : VORN_STATUS(not_found);
        }
        if (needed < units) return ok;
        units = needed;
    }
}

}  // namespace

// Names and values must be valid UTF-8 and UTF-16, so that both platforms accept the same.
vorn_result environment_get(const char* name, std::span<char> value) {
    WideText wide_name;
    VORN_TRY(to_wide(name, &wide_name));
    WideText wide_value;
    VORN_TRY(read_variable(wide_name.get(), &wide_value));
    Block<char> found;
    VORN_TRY(from_wide(wide_value.get(), &found));

    const size_t size = std::strlen(found.get()) + 1;
    if (size > value.size()) return failure(Package::string, Message::buffer_too_small);
    std::memcpy(value.data(), found.get(), size);
    return ok;
}

// One context a call, of the full RSA type for verification only; a missing key set is made once.
bool random_bytes(std::span<std::byte> bytes) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET) ||
            !CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
            return false;
        }
    }
    bool filled = true;
    while (filled && !bytes.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), UINT32_MAX));
        filled = CryptGenRandom(provider, part, reinterpret_cast<BYTE*>(bytes.data()));
        bytes = bytes.subspan(part);
    }
    CryptReleaseContext(provider, 0);
    return filled;
}

uint32_t process_id() { return GetCurrentProcessId(); }

// Undecorated names, loaded when first asked for. A missing library or function is no error.
void load_symbols() {
    using SetOptions = DWORD(WINAPI*)(DWORD);
    using Initialize = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
    const HMODULE help = LoadLibraryA("Dbghelp.dll");
    if (!help) return;
    const auto set_options =
        reinterpret_cast<SetOptions>(reinterpret_cast<void*>(GetProcAddress(help, "SymSetOptions")));
    const auto initialize =
        reinterpret_cast<Initialize>(reinterpret_cast<void*>(GetProcAddress(help, "SymInitialize")));
    if (!initialize) return;
    constexpr DWORD undecorated_and_deferred = 6;
    if (set_options) set_options(undecorated_and_deferred);
    initialize(GetCurrentProcess(), nullptr, TRUE);
}

}  // namespace vorn::os
