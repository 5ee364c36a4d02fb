// The fixture of the tests of log files.
#pragma once

#include <chrono>
#include <string>

#include "runtime/log/log.h"
#include "support/clock.h"
#include "support/fixture.h"
#include "support/folder.h"

namespace support {

struct Logs : Fixture {
    using Channel = vorn::Ref<vorn_log_channel>;

    static constexpr uint16_t package = 0x80;
    static constexpr uint64_t large = 1 << 30;

    // The pieces of the banners, at the time that the clock starts with.
    static inline const std::string now = "2015-01-16 04:40:59.120 \t";
    static inline const std::string rule = "\r\n" + std::string(51, '*') + "\r\n";
    static inline const std::string started = rule + "* Logging started:\t" + now + "\r\n\r\n";
    static inline const std::string stopped = "\r\n* Logging stopped:\t" + now + rule;
    static inline const std::string continued = rule + "* Logging continued:\t" + now + "\r\n";

    struct Opening {
        std::string name = "log";
        uint64_t max_size = large;
        bool daily = false, archive = false, asynchronous = false;
        const char* header = nullptr;
        vorn_log_options mask = 0xF;  // of `package`
    };

    Logs() : Fixture({vorn::steps::logging}) {}
    ~Logs() override { vorn_memory_set_warn(nullptr, nullptr, 0); }

    vorn_result try_open(Channel& channel, const Opening& how) {
        const vorn_result result = vorn_log_open(channel.out(), folder.path(how.name).c_str(), how.max_size, how.daily,
                                                 how.archive, how.asynchronous, how.header);
        return result != 0 ? result : vorn_log_enable_package(channel.get(), package, how.mask);
    }

    Channel open(const Opening& how) {
        Channel channel;
        EXPECT_OK(try_open(channel, how));
        return channel;
    }

    // What a file holds between the banners of its opening and, if it is there, its closing.
    std::string lines_of(const std::string& name = "log") const {
        std::string text = folder.read(name);
        if (text.ends_with(stopped)) text.resize(text.size() - stopped.size());
        return text.starts_with(started) ? text.substr(started.size()) : "no banner: " + text;
    }

    // As a module does: through the enable table and the slot.
    template <class... Arguments>
    static void say(const char* format, Arguments... arguments) {
        vorn::Source{vorn::Package::manager, "test.cpp"}.log(1, vorn::log_level::info, format, arguments...);
    }

    static vorn_result write(const Channel& channel, uint16_t id, uint32_t level, uint32_t line, const char* source,
                             const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        const vorn_result result = vorn_log_write(channel.get(), id, level, line, source, format, arguments);
        va_end(arguments);
        return result;
    }

    static vorn_result write_error(vorn_log_channel* channel, vorn_result code, const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        const vorn_result result = vorn_log_write_error_to(channel, 1, "test.cpp", code, format, arguments);
        va_end(arguments);
        return result;
    }

    Clock clock{std::chrono::sys_seconds(std::chrono::seconds(1421383259)) + std::chrono::milliseconds(120)};
    TemporaryFolder folder;
};

}  // namespace support
