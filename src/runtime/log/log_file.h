// One log file: the form of its lines and banners, and its rolling. Its channel does the locking.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/core/guards.h"
#include "runtime/io/file.h"
#include "runtime/log/log.h"

namespace vorn::log {

struct Line {
    Package package;
    vorn_log_options options;  // the call's level, and the columns of call and channel
    uint32_t source_line;
    const char* source;
    uint32_t thread = 0;
    std::string_view message{};
};

// The level column; NULL unless the word has exactly one of the four levels.
const char* level_text(vorn_log_options options);

class LogFile {
public:
    struct Rolling {
        uint64_t max_size;
        bool daily;
        bool archive;
    };

    // `path` must live as long as this object.
    vorn_result open(const char* path, Rolling rolling, const char* header);
    void close();

    // Rolls first when that is due. Only a failed roll is answered.
    vorn_result write(const Line& line);
    void flush();

private:
    vorn_result open_file(uint32_t flags);
    void close_file();
    void put(std::string_view bytes);
    void put(std::initializer_list<std::string_view> pieces);

    bool roll_is_due() const;
    vorn_result roll(bool with_banners);
    Block<char> move_to_archive();

    const char* path_ = nullptr;
    Rolling rolling_{};
    Ref<vorn_fs_file> file_;
    uint64_t size_ = 0;             // what counts towards the next roll
    bool has_older_lines_ = false;  // or may have: an archiving roll did not move them, and `size_` leaves them out
    bool is_device_ = false;        // a pipe or a terminal, which never rolls
    uint32_t date_ = 0;             // packed: the day that the file belongs to
};

}  // namespace vorn::log
