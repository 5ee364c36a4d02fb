#include <windows.h>

#include <algorithm>
#include <climits>

#include "runtime/core/result.h"
#include "runtime/os.h"
#include "runtime/win/wide.h"

VORN_SILENT_SOURCE(file_system);

namespace vorn::os {
namespace {

HANDLE handle_of(File file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }

vorn_result error_code(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
        case ERROR_IO_PENDING: return ok;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NO_MORE_FILES: return VORN_FAIL(file_not_found);
        case ERROR_TOO_MANY_OPEN_FILES: return VORN_FAIL(too_many_files);
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return VORN_FAIL(invalid_file_access);
        case ERROR_INVALID_HANDLE: return VORN_FAIL(invalid_file_handle);
        case ERROR_NOT_ENOUGH_MEMORY: return VORN_FAIL(device_full);
        case ERROR_OUTOFMEMORY: return VORN_FAIL(out_of_memory);
        case ERROR_NOT_READY: return VORN_FAIL(not_ready);
        case ERROR_SHARING_VIOLATION: return VORN_FAIL(busy);
        case ERROR_HANDLE_EOF: return VORN_STATUS(end_of_file);
        case ERROR_FILE_EXISTS: return VORN_FAIL(file_exists);
        case ERROR_INVALID_PARAMETER: return VORN_FAIL(invalid_argument);
        case ERROR_INVALID_NAME: return VORN_FAIL(invalid_file_name);
        case ERROR_DIR_NOT_EMPTY: return VORN_STATUS(empty_directory);
        case ERROR_ALREADY_EXISTS: return VORN_STATUS(file_exists);
        default: return VORN_FAIL(unknown_error);
    }
}

vorn_result last_error() { return error_code(GetLastError()); }

vorn_result check(BOOL answer) { return answer ? ok : last_error(); }

DWORD disposition(const FileMode& mode) {
    if (mode.create) return mode.truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
    return mode.truncate ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

bool reads(const FileMode& mode) { return mode.read || (!mode.write && !mode.append); }
bool writes(const FileMode& mode) { return mode.write || mode.append || mode.truncate; }

DWORD access(const FileMode& mode) {
    DWORD access = reads(mode) ? GENERIC_READ : 0;
    if (mode.write || mode.truncate) access |= GENERIC_WRITE;
    if (mode.append) access |= FILE_APPEND_DATA;
    return access;
}

// Others may do what this open does: read beside a reader, write beside a writer. An exclusive open shares nothing.
DWORD sharing(const FileMode& mode) {
    if (mode.exclusive) return 0;
    return (reads(mode) ? FILE_SHARE_READ : 0) | (writes(mode) ? FILE_SHARE_WRITE : 0);
}

bool in_device_namespace(const wchar_t* path) {
    const bool slash = path[0] == L'\\' || path[0] == L'/';
    return slash && path[1] == path[0] && path[2] == L'.' && path[3] == path[0];
}

// Opens what is at the path without reading or writing it, for its type. Pipes and other devices of the "\\.\"
// namespace are told by their name: opening one would take the place of its client.
PathKind kind_of(const wchar_t* path) {
    if (in_device_namespace(path)) return PathKind::device;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::absent;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::folder;

    const HANDLE opened = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return PathKind::file;
    const DWORD type = GetFileType(opened);
    CloseHandle(opened);
    return type == FILE_TYPE_DISK ? PathKind::file : PathKind::device;
}

}  // namespace

File standard_stream(StandardStream stream) {
    constexpr DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return File{reinterpret_cast<intptr_t>(GetStdHandle(handles[static_cast<size_t>(stream)]))};
}

// Sharing stands for what locks do elsewhere: an open that others' sharing does not allow is refused, 0x90030006,
// and truncates nothing.
vorn_result file_open(const char* path, const FileMode& mode, File* file) {
    WideText wide;
    VORN_TRY(to_wide(path, &wide));
    const DWORD attributes = mode.read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE opened =
        CreateFileW(wide.get(), access(mode), sharing(mode), nullptr, disposition(mode), attributes, nullptr);
    // A folder cannot be opened as a file: the system denies access to it.
    if (opened == INVALID_HANDLE_VALUE) return last_error();
    *file = File{reinterpret_cast<intptr_t>(opened)};
    return ok;
}

vorn_result file_close(File file) { return check(CloseHandle(handle_of(file))); }

// A position on a file on disk goes with the write; a pipe or console takes the bytes as they come.
vorn_result file_write(File file, std::span<const std::byte> bytes, uint64_t position) {
    const HANDLE handle = handle_of(file);
    const bool positioned = GetFileType(handle) == FILE_TYPE_DISK;
    while (!bytes.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), INT32_MAX));
        OVERLAPPED where{};
        const uint64_t offset = position != at_end ? position : UINT64_MAX;
        where.Offset = static_cast<DWORD>(offset);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        VORN_TRY(check(WriteFile(handle, bytes.data(), part, &written, positioned ? &where : nullptr)));
        if (written == 0) return VORN_FAIL(unknown_error);
        bytes = bytes.subspan(written);
        if (position != at_end) position += written;
    }
    return ok;
}

// Consoles and pipes have nothing to flush.
vorn_result file_flush(File file) {
    const HANDLE handle = handle_of(file);
    if (GetFileType(handle) != FILE_TYPE_DISK) return ok;
    return check(FlushFileBuffers(handle));
}

vorn_result file_size(File file, uint64_t* size) {
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(handle_of(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return last_error();
    *size = uint64_t{high} << 32 | low;
    return ok;
}

vorn_result path_kind(const char* path, PathKind* kind) {
    WideText wide;
    VORN_TRY(to_wide(path, &wide));
    *kind = kind_of(wide.get());
    return ok;
}

vorn_result file_delete(const char* path) {
    WideText wide;
    VORN_TRY(to_wide(path, &wide));
    if (kind_of(wide.get()) == PathKind::device) return VORN_FAIL(invalid_file_name);
    return check(DeleteFileW(wide.get()));
}

// Without the flag to replace, a move never replaces.
vorn_result file_move(const char* from, const char* to) {
    WideText wide_from;
    WideText wide_to;
    VORN_TRY(to_wide(from, &wide_from));
    VORN_TRY(to_wide(to, &wide_to));
    if (kind_of(wide_from.get()) == PathKind::device) return VORN_FAIL(invalid_file_name);
    return check(MoveFileW(wide_from.get(), wide_to.get()));
}

}  // namespace vorn::os
