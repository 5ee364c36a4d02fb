// A log on a named pipe. A roll opens the path again, which there is a new client: the pipe has an instance for each.
#include <windows.h>

#include <string>

#include "runtime/io/file.h"
#include "support/logs.h"

namespace {

using testing::HasSubstr;

struct UnusualLogs : support::Logs {
    ~UnusualLogs() override { close_pipes(); }

    void make_pipes() {
        close_pipes();
        for (HANDLE& pipe : pipes) {
            pipe = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 2, 0, 1 << 16, 0,
                                    nullptr);
            ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        }
    }

    void close_pipes() {
        for (HANDLE& pipe : pipes) CloseHandle(std::exchange(pipe, INVALID_HANDLE_VALUE));
    }

    Channel open_pipe(bool archive) {
        Channel channel;
        EXPECT_OK(vorn_log_open(channel.out(), path.c_str(), 1, false, archive, false, nullptr));
        EXPECT_OK(vorn_log_enable_package(channel.get(), package, 0xF));
        return channel;
    }

    // What the two clients wrote, one after the other, once both have gone.
    std::string read_pipes() const {
        std::string text;
        char piece[4096];
        for (const HANDLE pipe : pipes) {
            for (DWORD n = 0; ReadFile(pipe, piece, sizeof piece, &n, nullptr);) text.append(piece, n);
        }
        return text;
    }

    const std::string path = "\\\\.\\pipe\\mervo-test-" + std::to_string(GetCurrentProcessId());
    HANDLE pipes[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
};

TEST_F(UnusualLogs, APipeKeepsItsLinesAndItsNameThroughRolls) {
    for (const bool archive : {false, true}) {
        make_pipes();
        Channel channel = open_pipe(archive);
        say("after a roll");
        channel.reset();
        const std::string text = read_pipes();
        EXPECT_THAT(text, HasSubstr("* Log rolling (max size=1)"));
        EXPECT_THAT(text, HasSubstr("after a roll"));
        EXPECT_THAT(text, testing::EndsWith(stopped));
    }
    bool exists = false;
    EXPECT_OK(vorn_fs_exists(path.c_str(), &exists));
    EXPECT_TRUE(exists);
    EXPECT_RESULT(vorn_fs_delete(path.c_str()), 0x90030046);
    EXPECT_RESULT(vorn_fs_move(path.c_str(), folder.path("moved").c_str()), 0x90030046);
    EXPECT_THAT(folder.names(), testing::IsEmpty());
}

}  // namespace
