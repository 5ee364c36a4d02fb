// Files by UTF-8 path, for writing. The statistics hooks are in mervo/runtime.h.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/core/package.h"

struct vorn_fs_file;

// In place of a path: the process's standard streams, which closing leaves open.
inline constexpr char vorn_fsname_stdin[] = "vorn_fsname_stdin";
inline constexpr char vorn_fsname_stdout[] = "vorn_fsname_stdout";
inline constexpr char vorn_fsname_stderr[] = "vorn_fsname_stderr";

namespace vorn::file_flag {
inline constexpr uint32_t read = 0x001;
inline constexpr uint32_t write = 0x002;
inline constexpr uint32_t append = 0x004;
inline constexpr uint32_t create = 0x010;  // when it does not exist
inline constexpr uint32_t truncate = 0x020;
inline constexpr uint32_t exclusive = 0x100;
}  // namespace vorn::file_flag

// Of a file that is created. It is read-only when `readable` stands alone.
namespace vorn::file_attribute {
inline constexpr uint32_t readable = 0x1;
inline constexpr uint32_t writable = 0x2;
}  // namespace vorn::file_attribute

vorn_result vorn_fs_initialize();
vorn_result vorn_fs_shutdown();

namespace vorn::steps {
inline constexpr Step file_system{vorn_fs_initialize, vorn_fs_shutdown};
}

vorn_result vorn_fs_open(const char* path, uint32_t flags, uint32_t attributes, vorn_fs_file** file);
vorn_result vorn_fs_close(vorn_fs_file* file);
inline void vorn_dispose(vorn_fs_file* file) { vorn_fs_close(file); }

// Threads that write one file take turns by a lock of their own. `written` may be NULL.
vorn_result vorn_fs_write(vorn_fs_file* file, const void* data, uint64_t n, uint64_t* written);
vorn_result vorn_fs_printf(vorn_fs_file* file, const char* format, va_list arguments, uint64_t* written);
vorn_result vorn_fs_flush(vorn_fs_file* file);

vorn_result vorn_fs_size(vorn_fs_file* file, uint64_t* size);

// The path that it was opened by, borrowed from the file.
const char* vorn_fs_file_name(const vorn_fs_file* file);

// A folder exists, but is answered with "invalid file name".
vorn_result vorn_fs_exists(const char* path, bool* exists);

// Whether the path names a device (a pipe, a terminal, a standard stream) rather than a file or a folder.
vorn_result vorn_fs_is_device(const char* path, bool* device);

// A device, like a standard stream, is neither deleted nor moved.
vorn_result vorn_fs_delete(const char* path);
// Never replaces a file: that is the status "file exists".
vorn_result vorn_fs_move(const char* old_path, const char* new_path);
