#include "runtime/io/file.h"

#include <atomic>
#include <optional>

#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/io/stream.h"
#include "runtime/io/usage.h"
#include "runtime/os.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(file_system);

namespace os = vorn::os;
namespace usage = vorn::usage;

// The path lies behind the record.
struct vorn_fs_file {
    os::File handle{};
    bool is_standard_stream = false;
    uint64_t position = 0;  // os::at_end when every write goes there
    usage::Subject usage;
};

namespace {

constexpr size_t local_text_size = 1024;

constinit std::atomic<vorn_fs_stats_callback> statistics_callback = nullptr;

void report(void* tag, const char* name, const usage::Counters& counters) {
    const auto callback = statistics_callback.load();
    const auto& [writes, bytes, largest] = counters.out;
    if (!callback || writes == 0) return;
    callback(tag, name, writes, bytes, largest, 0, 0, 0, 0, counters.opened_within_scope, counters.is_closed);
}

constinit usage::Tracker tracker{report};

vorn_result start_tracker() { return tracker.start(); }

vorn_result stop_tracker() {
    tracker.stop();
    return vorn::ok;
}

constexpr vorn::Step steps[] = {
    vorn::steps::memory,
    vorn::steps::threads,
    vorn::steps::string,
    vorn::steps::stream,
    {.start = start_tracker, .stop = stop_tracker},
};
constinit vorn::CountedStart package{steps};

std::optional<os::StandardStream> standard_stream_named(std::string_view path) {
    if (path == vorn_fsname_stdin) return os::StandardStream::input;
    if (path == vorn_fsname_stdout) return os::StandardStream::output;
    if (path == vorn_fsname_stderr) return os::StandardStream::error;
    return std::nullopt;
}

vorn_result check_path(const char* path) {
    if (vorn_string_is_empty(path) || standard_stream_named(path)) return VORN_FAIL(invalid_file_name);
    return vorn_utf_validate(path);
}

os::FileMode mode_for(uint32_t flags, uint32_t attributes) {
    const auto has = [&](uint32_t flag) { return (flags & flag) != 0; };
    return {
        .read = has(vorn::file_flag::read),
        .write = has(vorn::file_flag::write),
        .append = has(vorn::file_flag::append),
        .create = has(vorn::file_flag::create),
        .truncate = has(vorn::file_flag::truncate),
        .exclusive = has(vorn::file_flag::exclusive),
        .read_only = (attributes & vorn::file_attribute::readable) && !(attributes & vorn::file_attribute::writable),
    };
}

}  // namespace

vorn_result vorn_fs_initialize() { return package.initialize(); }
vorn_result vorn_fs_shutdown() { return package.shutdown(); }

vorn_result vorn_fs_open(const char* path, uint32_t flags, uint32_t attributes, vorn_fs_file** file) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!path || !file) return VORN_FAIL(invalid_argument);
    VORN_TRY(vorn_utf_validate(path));

    auto opened = vorn::create_with_tail<vorn_fs_file>(vorn_string_size(path));
    if (!opened) return VORN_FAIL(out_of_memory);

    if (const auto stream = standard_stream_named(path)) {
        opened->handle = os::standard_stream(*stream);
        opened->is_standard_stream = true;
    } else {
        VORN_TRY(os::file_open(path, mode_for(flags, attributes), &opened->handle));
    }
    if (opened->is_standard_stream || (flags & vorn::file_flag::append)) opened->position = os::at_end;

    tracker.open(opened->usage, vorn::copy_terminated(vorn::tail(opened.get()), path));
    *file = opened.take();
    return vorn::ok;
}

vorn_result vorn_fs_close(vorn_fs_file* file) {
    if (!file) return vorn::ok;

    const vorn::Owned<vorn_fs_file> closed(file);
    tracker.close(file->usage);
    return file->is_standard_stream ? vorn::ok : os::file_close(file->handle);
}

vorn_result vorn_fs_write(vorn_fs_file* file, const void* data, uint64_t n, uint64_t* written) {
    if (!file || !data) return VORN_FAIL(invalid_argument);

    VORN_TRY(os::file_write(file->handle, {static_cast<const std::byte*>(data), n}, file->position));
    if (file->position != os::at_end) file->position += n;
    tracker.count(file->usage, &usage::Counters::out, n);
    vorn::set_if_wanted(written, n);
    return vorn::ok;
}

vorn_result vorn_fs_printf(vorn_fs_file* file, const char* format, va_list arguments, uint64_t* written) {
    if (!file || !format) return VORN_FAIL(invalid_argument);

    vorn::TextBuilder<local_text_size> text;
    text.vprintf(format, arguments);
    if (text.result() != vorn::ok) return VORN_FAIL(out_of_memory);
    return vorn_fs_write(file, text.c_str(), text.view().size(), written);
}

vorn_result vorn_fs_flush(vorn_fs_file* file) {
    return file ? os::file_flush(file->handle) : VORN_FAIL(invalid_argument);
}

vorn_result vorn_fs_size(vorn_fs_file* file, uint64_t* size) {
    return file && size ? os::file_size(file->handle, size) : VORN_FAIL(invalid_argument);
}

const char* vorn_fs_file_name(const vorn_fs_file* file) { return file ? vorn::tail(file) : nullptr; }

vorn_result vorn_fs_exists(const char* path, bool* exists) {
    VORN_TRY(check_path(path));
    if (!exists) return VORN_FAIL(invalid_argument);

    os::PathKind kind{};
    VORN_TRY(os::path_kind(path, &kind));
    *exists = kind != os::PathKind::absent;
    return kind == os::PathKind::folder ? VORN_FAIL(invalid_file_name) : vorn::ok;
}

vorn_result vorn_fs_is_device(const char* path, bool* device) {
    if (!device) return VORN_FAIL(invalid_argument);
    // A standard stream has a name of its own, where no path is looked at.
    if (!vorn_string_is_empty(path) && standard_stream_named(path)) {
        *device = true;
        return vorn::ok;
    }
    VORN_TRY(check_path(path));

    os::PathKind kind{};
    VORN_TRY(os::path_kind(path, &kind));
    *device = kind == os::PathKind::device;
    return vorn::ok;
}

vorn_result vorn_fs_delete(const char* path) {
    VORN_TRY(check_path(path));
    return os::file_delete(path);
}

vorn_result vorn_fs_move(const char* old_path, const char* new_path) {
    VORN_TRY(check_path(old_path));
    VORN_TRY(check_path(new_path));
    return os::file_move(old_path, new_path);
}

void vorn_fs_stats_set_callback(vorn_fs_stats_callback callback) {
    statistics_callback = callback;
    if (callback) tracker.watch_process();
}

void vorn_fs_stats_begin(void* tag, vorn_fs_stats_scope** scope) {
    if (scope) *scope = statistics_callback ? tracker.begin(tag) : nullptr;
}

void vorn_fs_stats_end(vorn_fs_stats_scope* scope) { tracker.end(scope); }
