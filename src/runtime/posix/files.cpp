/*
 * Carries out file operations on POSIX descriptors, a File being the descriptor number itself.
 * Failures arrive as a negative answer with errno, which check and last_error turn into a
 * vorn_result, so no other system call may come between. Opening a regular file also tries for an
 * advisory lock, which lasts until the descriptor is closed.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "runtime/core/guards.h"
#include "runtime/core/result.h"
#include "runtime/os.h"

VORN_SILENT_SOURCE(file_system);

namespace vorn::os {
namespace {

int descriptor(File file) { return static_cast<int>(file); }

vorn_result last_error() {
    switch (errno) {
        case EISDIR:
        case EACCES:
        case EPERM:
        case EROFS: return VORN_FAIL(invalid_file_access);
        case ENOENT:
        case ENOTDIR: return VORN_FAIL(file_not_found);
        case EEXIST: return VORN_STATUS(file_exists);
        case EMFILE: return VORN_FAIL(too_many_files);
        case EBADF: return VORN_FAIL(invalid_file_handle);
        case ENOMEM: return VORN_FAIL(out_of_memory);
        default: return VORN_FAIL(unknown_error);
    }
}

vorn_result check(ssize_t answer) { return answer < 0 ? last_error() : ok; }

auto uninterrupted(auto call) {
    auto answer = call();
    while (answer < 0 && errno == EINTR) answer = call();
    return answer;
}

// Truncating takes write access, as it does on Windows.
int open_flags(const FileMode& mode) {
    // Append alone gives O_WRONLY with O_APPEND, read with truncate gives O_RDWR. O_TRUNC is not
    // among the flags, because file_open truncates only once it has tried for the lock.
    const bool writes = mode.write || mode.append || mode.truncate;
    const int access = !writes ? O_RDONLY : mode.read ? O_RDWR : O_WRONLY;
    return O_CLOEXEC | access | (mode.append ? O_APPEND : 0) | (mode.create ? O_CREAT : 0);
}

PathKind kind_of(const char* path) {
    struct stat about {};
    // stat follows symbolic links, so a link to a folder is a folder and a dangling link is
    // absent. Other failures count as absent too.
    if (stat(path, &about) < 0) return PathKind::absent;
    if (S_ISDIR(about.st_mode)) return PathKind::folder;
    return S_ISREG(about.st_mode) ? PathKind::file : PathKind::device;
}

ssize_t write_some(File file, std::span<const std::byte> bytes, uint64_t position) {
    if (position != at_end) {
        const ssize_t written = pwrite(descriptor(file), bytes.data(), bytes.size(), static_cast<off_t>(position));
        // Pipes have no positions and answer ESPIPE; for them the plain write below does the work.
        if (written >= 0 || errno != ESPIPE) return written;
    }
    return write(descriptor(file), bytes.data(), bytes.size());
}

}  // namespace

File standard_stream(StandardStream stream) {
    constexpr int descriptors[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    return File{descriptors[static_cast<size_t>(stream)]};
}

vorn_result file_open(const char* path, const FileMode& mode, File* file) {
    const int opened = uninterrupted([&] { return open(path, open_flags(mode), mode.read_only ? 0444 : 0666); });
    VORN_TRY(check(opened));
    Finally close_on_failure([&] { close(opened); });

    struct stat about {};
    VORN_TRY(check(fstat(opened, &about)));
    // A folder opens for reading without an error, so it has to be turned away here.
    if (S_ISDIR(about.st_mode)) return VORN_FAIL(invalid_file_access);

    if (S_ISREG(about.st_mode)) {
        // The lock stands for Windows' sharing modes. It comes first, so that a refused open truncates nothing.
        const int sharing = mode.exclusive ? LOCK_EX : LOCK_SH;
        // LOCK_NB refuses instead of waiting. Failures other than EWOULDBLOCK are let pass, so a
        // file that cannot be locked at all still opens.
        if (flock(opened, sharing | LOCK_NB) < 0 && errno == EWOULDBLOCK) return VORN_FAIL(busy);
        if (mode.truncate && about.st_size != 0) VORN_TRY(check(uninterrupted([&] { return ftruncate(opened, 0); })));
    }
    close_on_failure.cancel();
    *file = File{opened};
    return ok;
}

// An interrupted close has closed the descriptor all the same.
vorn_result file_close(File file) { return close(descriptor(file)) < 0 && errno != EINTR ? last_error() : ok; }

vorn_result file_write(File file, std::span<const std::byte> bytes, uint64_t position) {
    // The system may take less than it is given: if 4 of 10 bytes go out at position 100, the next
    // round writes 6 at 104. On failure the earlier bytes stay written.
    while (!bytes.empty()) {
        const ssize_t written = uninterrupted([&] { return write_some(file, bytes, position); });
        VORN_TRY(check(written));
        if (written == 0) return VORN_FAIL(unknown_error);
        bytes = bytes.subspan(static_cast<size_t>(written));
        if (position != at_end) position += static_cast<uint64_t>(written);
    }
    return ok;
}

// Terminals and pipes have nothing to flush, and say so with EINVAL.
vorn_result file_flush(File file) {
    return uninterrupted([&] { return fsync(descriptor(file)); }) < 0 && errno != EINVAL ? last_error() : ok;
}

vorn_result file_size(File file, uint64_t* size) {
    struct stat about {};
    VORN_TRY(check(fstat(descriptor(file), &about)));
    *size = static_cast<uint64_t>(about.st_size);
    return ok;
}

vorn_result path_kind(const char* path, PathKind* kind) {
    *kind = kind_of(path);
    return ok;
}

vorn_result file_delete(const char* path) {
    // An absent path goes on to unlink, whose ENOENT becomes file_not_found. A folder fails there
    // too, with EISDIR on Linux, which becomes invalid_file_access.
    return kind_of(path) != PathKind::device ? check(unlink(path)) : VORN_FAIL(invalid_file_name);
}

vorn_result file_move(const char* from, const char* to) {
    if (kind_of(from) == PathKind::device) return VORN_FAIL(invalid_file_name);
    // The flag makes the test for an existing target and the renaming one step; an existing target
    // fails with EEXIST.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return ok;
    if (errno != EINVAL && errno != ENOSYS) return last_error();

    // The file system does not know the flag. A link never replaces either.
    VORN_TRY(check(link(from, to)));
    const vorn_result unlinked = check(unlink(from));
    // Takes the new name away again, so that a failed move leaves the old one. The error was read
    // before, since this call may change errno.
    if (unlinked != ok) unlink(to);
    return unlinked;
}

}  // namespace vorn::os
