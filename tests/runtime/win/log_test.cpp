// A log on a named pipe, which has one instance: opening the path again, as a roll would, finds it busy.
#include <windows.h>

#include <string>

#include "runtime/io/file.h"
#include "support/logs.h"

namespace {

using testing::HasSubstr;

struct UnusualLogs : support::Logs {
    ~UnusualLogs() override { close_pipes(); }

    void make_pipe() {
        close_pipes();
        pipe =
            CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    }

    void close_pipes() { CloseHandle(std::exchange(pipe, INVALID_HANDLE_VALUE)); }

    // Rolled, were it a file, by each line and each new day.
    Channel open_pipe(bool archive) {
        Channel channel;
        EXPECT_OK(vorn_log_open(channel.out(), path.c_str(), 1, true, archive, false, nullptr));
        EXPECT_OK(vorn_log_enable_package(channel.get(), package, 0xF));
        return channel;
    }

    // What the client wrote, once it has gone.
    std::string read_pipe() const {
        std::string text;
        char piece[4096];
        for (DWORD n = 0; ReadFile(pipe, piece, sizeof piece, &n, nullptr);) text.append(piece, n);
        return text;
    }

    const std::string path = "\\\\.\\pipe\\mervo-test-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = INVALID_HANDLE_VALUE;
};

// Neither its size nor a new day rolls it: its lines keep flowing to the one client.
TEST_F(UnusualLogs, APipeKeepsItsLinesAndItsNameAndIsNeverRolled) {
    for (const bool archive : {false, true}) {
        make_pipe();
        Channel channel = open_pipe(archive);
        say("first");
        clock.advance(std::chrono::hours(24));
        say(", second");
        channel.reset();
        const std::string text = read_pipe();
        EXPECT_THAT(text, testing::StartsWith(rule + "* Logging started:"));
        EXPECT_THAT(text, HasSubstr("\r\n\r\nfirst, second\r\n* Logging stopped:"));
        EXPECT_THAT(text, testing::Not(HasSubstr("Log rolling")));
    }
    bool exists = false;
    EXPECT_OK(vorn_fs_exists(path.c_str(), &exists));
    EXPECT_TRUE(exists);
    EXPECT_RESULT(vorn_fs_delete(path.c_str()), 0x90030046);
    EXPECT_RESULT(vorn_fs_move(path.c_str(), folder.path("moved").c_str()), 0x90030046);
    EXPECT_THAT(folder.names(), testing::IsEmpty());
}

}  // namespace
