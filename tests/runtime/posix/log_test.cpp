// Logs on pipes and on file systems that refuse.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/io/file.h"
#include "support/logs.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Holds a named pipe open for reading and writing on the test's side, so that a log finds a reader
// and its text outlives the closed channel. Without a pipe the descriptor stays -1, on which close
// merely fails.
struct UnusualLogs : support::Logs {
    ~UnusualLogs() override { close(pipe); }

    void make_pipe() {
        ASSERT_EQ(mkfifo(folder.path("pipe").c_str(), 0600), 0);
        pipe = ::open(folder.path("pipe").c_str(), O_RDWR);
    }

    // Blocks until the wanted text has arrived. The search covers all that was read so far, so the
    // text may be split between two reads; what follows it in the last piece is taken from the
    // pipe too.
    std::string read_pipe_until(std::string_view end) const {
        std::string text;
        for (char piece[4096]; text.find(end) == std::string::npos;)
            text.append(piece, read(pipe, piece, sizeof piece));
        return text;
    }

    int pipe = -1;
};

TEST_F(UnusualLogs, APipeKeepsItsLinesAndItsNameThroughRolls) {
    make_pipe();
    for (const bool archive : {false, true}) {
        // The opening banner alone passes a limit of 1, so a regular file would roll at the line
        // below.
        Channel channel = open({.name = "pipe", .max_size = 1, .archive = archive});
        say("after a roll");
        channel.reset();
        EXPECT_THAT(read_pipe_until(stopped), HasSubstr("after a roll"));
    }
    EXPECT_RESULT(vorn_fs_delete(folder.path("pipe").c_str()), 0x90030046);
    EXPECT_THAT(folder.names(), ElementsAre("pipe"));

    vorn::Ref<vorn_fs_file> file;
    ASSERT_OK(vorn_fs_open(folder.path("pipe").c_str(), 0x17, 0x3, file.out()));
    // The system refuses to sync a pipe, and the flush has to pass over that.
    EXPECT_OK(vorn_fs_flush(file.get()));
}

// A roll would end the reader's stream, and a pipe opened again for reading and writing takes lines with nobody to
// read them until it is full: lines flow to the one pipe, however large and old the log grows.
TEST_F(UnusualLogs, APipeIsNeverRolled) {
    struct Case {
        const char* name;
        Opening how;
    };
    const Case cases[] = {
        {"by size", {.name = "pipe", .max_size = 100000}},
        {"by size, archiving", {.name = "pipe", .max_size = 100000, .archive = true}},
        {"daily", {.name = "pipe", .daily = true}},
        {"by size, on the writer thread", {.name = "pipe", .max_size = 100000, .asynchronous = true}},
    };
    ASSERT_EQ(mkfifo(folder.path("pipe").c_str(), 0600), 0);
    // 300000 bytes in all: three times the size limit, and more than the 65536 a Linux pipe holds
    // by default, so a thread has to read along.
    constexpr int line_count = 1500;
    const std::string line(200, 'x');
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Only the reader's end, held throughout: an end of stream shows that the log closed the pipe.
        const int reader = ::open(folder.path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        Channel channel = open(each.how);
        // The reader had to be non-blocking to open before there was a writer. From here on a read
        // waits for text, and a return of 0 means that the writing end was closed.
        ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
        int ends = 0;
        std::string text;
        std::thread reading([&] {
            for (char piece[4096]; text.find("* Logging stopped:") == std::string::npos;) {
                const ssize_t got = read(reader, piece, sizeof piece);
                if (got <= 0) {
                    ++ends;
                    continue;
                }
                text.append(piece, static_cast<size_t>(got));
            }
        });
        for (int i = 0; i < line_count; ++i) {
            // A new day halfway through gives the daily log its reason to roll.
            if (i == line_count / 2) clock.advance(std::chrono::hours(24));
            say("%s", line.c_str());
        }
        // The closing banner ends the reading loop, so the channel must be closed before the join.
        channel.reset();
        reading.join();
        close(reader);
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(text.find("Log rolling"), std::string::npos);
        size_t lines = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++lines;
        EXPECT_EQ(lines, size_t{line_count});
    }
    EXPECT_THAT(folder.names(), ElementsAre("pipe"));
}

TEST_F(UnusualLogs, OnlyTheFirstOfARunOfErrorsWaitsForTheWriter) {
    make_pipe();
    // The masks divide the lines: say goes to the pipe and errors go to the file, while one writer
    // thread serves both.
    const Channel blocking = open({.name = "pipe", .asynchronous = true, .mask = 0x4});
    const Channel errors = open({.asynchronous = true, .mask = 0x1});
    write_error(errors.get(), 0x90800001, "first");

    // More than the pipe holds: the writer is stuck until it is read.
    say("%2000000s", "end");
    // This has to return while the writer is stuck. The same thread empties the pipe further down,
    // so waiting here would never end.
    write_error(errors.get(), 0x90800001, "second");
    EXPECT_THAT(lines_of(), testing::EndsWith("first"));

    read_pipe_until("end");
    EXPECT_OK(vorn_log_disable_package(errors.get(), package));
    EXPECT_THAT(lines_of(), testing::EndsWith("second"));
}

TEST_F(UnusualLogs, OnAFullDiskOnlyAFileWithoutAnyLineIsDeleted) {
    const std::string too_long_to_be_dated(250, 'n');
    folder.write(too_long_to_be_dated, "older");
    {
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // With a limit of 0 no file can grow, which acts like a full disk. The signal for passing
        // the limit would end the process unless ignored. The hard limit is kept, so that the soft
        // one can be raised again.
        const rlimit nothing{.rlim_cur = 0, .rlim_max = before.rlim_max};
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &nothing);

        // Not even the first banner gets in, so no file may remain.
        open({.name = "new"}).reset();
        // This file cannot move to a dated name and already has text, so it has to stay as it was.
        open({.name = too_long_to_be_dated, .max_size = 0, .archive = true}).reset();

        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_THAT(folder.names(), ElementsAre(too_long_to_be_dated));
    EXPECT_EQ(folder.read(too_long_to_be_dated), "older");
}

TEST_F(UnusualLogs, ADanglingLinkTakesItsArchiveName) {
    // A check that follows the link finds no file, yet the name is in use.
    std::filesystem::create_symlink("nowhere", folder.path("log.20150116"));
    folder.write("log", "older");
    open({.max_size = 0, .archive = true}).reset();
    EXPECT_EQ(folder.read("log.20150116-01"), "older");
}

TEST_F(UnusualLogs, WithoutAFreeDescriptorNoLogOpensAndNoFileIsMade) {
    {
        rlimit before{};
        getrlimit(RLIMIT_NOFILE, &before);
        std::vector<int> taken;
        // Gives the descriptors back even when an assertion returns early. The inner block ends
        // before the folder is listed, because listing needs a descriptor itself.
        const vorn::Finally restore([&] {
            for (const int descriptor : taken) close(descriptor);
            setrlimit(RLIMIT_NOFILE, &before);
        });
        const rlimit lowered{.rlim_cur = 64, .rlim_max = before.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        for (int descriptor = 0; (descriptor = fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0;) taken.push_back(descriptor);

        Channel channel;
        EXPECT_RESULT(try_open(channel, {}), 0x90030044);
        EXPECT_EQ(channel.get(), nullptr);
    }
    EXPECT_THAT(folder.names(), ElementsAre());
}

}  // namespace
