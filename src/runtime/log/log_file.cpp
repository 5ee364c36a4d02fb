#include "runtime/log/log_file.h"

#include "runtime/core/memory.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(logging);

namespace vorn::log {
namespace {

constexpr uint32_t for_appending = file_flag::read | file_flag::write | file_flag::append | file_flag::create;
constexpr uint32_t emptied = file_flag::read | file_flag::write | file_flag::create | file_flag::truncate;

constexpr uint32_t last_archive_number = 100;

// Log files have CR LF on every platform.
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view rule = "\r\n***************************************************\r\n";

// A short text that is formatted on the stack: writing a line must not depend on the heap.
class Field {
public:
    Field() { bytes_[0] = '\0'; }

    template <class... Arguments>
    explicit Field(const char* format, Arguments... arguments) {
        vorn_string_snprintf(bytes_, sizeof bytes_, format, arguments...);
    }

    operator std::string_view() const { return bytes_; }

private:
    char bytes_[64];
};

Field time_text() {
    char now[sizeof "2015-01-16 04:40:59.120"];
    vorn_time_format(vorn_time_now_us(), true, "yyyy-MM-dd HH:mm:ss", now, sizeof now);
    return Field("%s \t", now);
}

Field level_column(vorn_log_options options) {
    const char* text = level_text(options);
    return Field("%s\t", text ? text : "       ");
}

Field thread_column(uint32_t id) { return id != 0 ? Field("0x%.8lX\t", id) : Field("[missing_thread_id]\t"); }

// Only a backslash ends a folder, so that a name such as "win/vorn_socket.cpp" stays whole.
std::string_view source_name(const char* source) {
    if (!source) return "[no_source]";
    const std::string_view path = source;
    return path.substr(path.rfind('\\') + 1);
}

Field source_line(const Line& line) {
    return line.source && static_cast<int32_t>(line.source_line) >= 1 ? Field("[%d]\t", line.source_line) : Field("\t");
}

bool exists(const char* path) {
    bool found = false;
    vorn_fs_exists(path, &found);
    return found;
}

uint32_t today() {
    uint32_t packed = 0;
    vorn_time_local_packed(&packed);
    return packed;
}

}  // namespace

const char* level_text(vorn_log_options options) {
    switch (options & log_option::levels) {
        case log_level::error: return "ERROR    ";
        case log_level::warning: return "WARNING  ";
        case log_level::info: return "INFO     ";
        case log_level::debug: return "DEBUG    ";
        default: return nullptr;
    }
}

vorn_result LogFile::open(const char* path, Rolling rolling, const char* header) {
    path_ = path;
    rolling_ = rolling;

    VORN_TRY(open_file(for_appending));
    // A device is written as it is: closing a pipe ends its reader's stream, and one opened again with nobody reading
    // fills up and stops the writer.
    vorn_fs_is_device(path_, &is_device_);
    vorn_fs_size(file_.get(), &size_);
    if (size_ != 0 && size_ >= rolling_.max_size && !is_device_) VORN_TRY(roll(false));

    put(rule);
    if (header) put({"* ", header, line_end});
    put({"* Logging started:\t", time_text(), line_end, line_end});
    return ok;
}

void LogFile::close() {
    if (!file_) return;
    put({"\r\n* Logging stopped:\t", time_text(), rule});
    close_file();
}

vorn_result LogFile::write(const Line& line) {
    if (roll_is_due()) VORN_TRY(roll(true));

    const auto has = [&](vorn_log_options column) { return (line.options & column) != 0; };
    const auto package = static_cast<uint16_t>(line.package);
    put({
        has(log_option::time_column) ? time_text() : Field(),
        has(log_option::level_column) ? level_column(line.options) : Field(),
        has(log_option::package_column) ? Field("%s\t", vorn_log_package_name(package)) : Field(),
        has(log_option::thread_column) ? thread_column(line.thread) : Field(),
        has(log_option::source_column) ? source_name(line.source) : "",
        has(log_option::source_column) ? source_line(line) : Field(),
        line.message,
        has(log_option::line_break) ? line_end : "",
    });
    return ok;
}

void LogFile::flush() { vorn_fs_flush(file_.get()); }

vorn_result LogFile::open_file(uint32_t flags) {
    VORN_TRY(vorn_fs_open(path_, flags, file_attribute::readable | file_attribute::writable, file_.out()));
    size_ = 0;
    date_ = today();
    return ok;
}

void LogFile::close_file() {
    flush();
    file_.reset();
    if (size_ == 0 && !has_older_lines_ && !is_device_) vorn_fs_delete(path_);
}

// A log has nowhere to report its own errors: what cannot be written is only not counted.
void LogFile::put(std::string_view bytes) {
    if (!bytes.empty() && vorn_fs_write(file_.get(), bytes.data(), bytes.size(), nullptr) == ok) size_ += bytes.size();
}

// Gathers the pieces, so that a line of usual length is one write, which no other process can come between.
void LogFile::put(std::initializer_list<std::string_view> pieces) {
    char gathered[1024];
    size_t length = 0;
    for (const std::string_view piece : pieces) {
        if (piece.size() > sizeof gathered - length) put(std::string_view(gathered, std::exchange(length, 0)));
        if (piece.size() > sizeof gathered) {
            put(piece);
        } else {
            length += piece.copy(gathered + length, piece.size());
        }
    }
    put(std::string_view(gathered, length));
}

bool LogFile::roll_is_due() const {
    if (is_device_) return false;
    return (rolling_.max_size != 0 && size_ >= rolling_.max_size) || (rolling_.daily && !same_day(today(), date_));
}

vorn_result LogFile::roll(bool with_banners) {
    if (!file_) return VORN_FAIL(invalid_argument);
    // A warning callback that logs would find this channel locked and without a file.
    const PostponeMemoryWarning postponed;

    const auto shown_size = static_cast<int32_t>(rolling_.max_size);
    if (with_banners) put({Field("\r\n* Log rolling (max size=%d):\t", shown_size), time_text(), rule});
    close_file();

    const bool existed = exists(path_);
    const Block<char> archived = rolling_.archive ? move_to_archive() : Block<char>();
    has_older_lines_ = rolling_.archive && !archived;
    VORN_TRY(open_file(has_older_lines_ ? for_appending : emptied));

    if (!with_banners || !existed) return ok;
    put({rule, "* Logging continued:\t", time_text(), line_end});
    if (archived) put({"*      Previous log:\t", archived.get(), line_end});
    return ok;
}

// Answers the file's new name, or nothing when it is still where it was.
Block<char> LogFile::move_to_archive() {
    char date[sizeof "20150116"];
    if (vorn_time_now_text("yyyyMMdd", date, sizeof date) != ok) return {};

    for (uint32_t number = 0; number <= last_archive_number; ++number) {
        Block<char> name(vorn_string_printf_alloc(number == 0 ? "%s.%s" : "%s.%s-%02d", path_, date, number));
        if (!name) break;
        const vorn_result moved = vorn_fs_move(path_, name.get());
        if (moved == ok) return name;
        if (message_of(moved) != Message::file_exists) break;
    }
    return {};
}

}  // namespace vorn::log
