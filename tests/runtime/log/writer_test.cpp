/*
 * Stresses the queue and the thread behind asynchronous logs: order and completeness across
 * threads and rolls, the last stop, error lines, failed allocations and memory warnings. A line
 * from say reaches the open channels whose mask admits it, and an asynchronous channel leaves the
 * writing to the writer thread. Tests of queued lines therefore make something wait for that
 * thread before they read a file: disabling the package, shutting down or writing an error.
 */
#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>

#include "runtime/os.h"
#include "support/logs.h"

namespace {

using testing::HasSubstr;

using LogWriter = support::Logs;

TEST_F(LogWriter, NoLineIsLostOrOutOfOrderAcrossThreadsAndRolls) {
    // Without line ends a thread's lines take 20890 bytes and those of all eight 167120: more than
    // 101 archives of 1500 bytes can hold, but only about nine files of 20000.
    constexpr int threads = 8, lines = 2000;
    // The smaller size uses up the archive names, the larger does not.
    for (const auto& [asynchronous, max_size] : {std::pair(true, 20000), {true, 1500}, {false, 20000}}) {
        const std::string name = std::to_string(max_size) + (asynchronous ? "a" : "s");
        Channel channel = open({.name = name,
                                .max_size = uint64_t(max_size),
                                .archive = true,
                                .asynchronous = asynchronous,
                                .mask = 0x20000004});
        support::run_on_threads(threads, [](int thread) {
            for (int line = 0; line < lines; ++line) say("line %d %d", thread, line);
        });
        EXPECT_OK(vorn_log_disable_package(channel.get(), package));

        // Archives are joined in the order they were made and the live file comes last, so the
        // numbers of a thread must count up through the whole text.
        std::string all = folder.read(name + ".20150116");
        for (int number = 1; number <= 100; ++number) {
            all += folder.read(name + ".20150116-" + (number < 10 ? "0" : "") + std::to_string(number));
        }
        // This banner opens a file that follows an archived one, so finding it inside an archive
        // proves at least two rolls.
        ASSERT_THAT(all, HasSubstr("Previous log"));
        std::istringstream text(all + folder.read(name));
        std::vector<int> next(threads);
        int thread = 0, line = 0;
        for (std::string row; std::getline(text, row);) {
            if (std::sscanf(row.c_str(), "line %d %d", &thread, &line) != 2) continue;
            // Threads may interleave freely, but a lost, repeated or swapped line breaks its own
            // thread's count.
            ASSERT_EQ(line, next.at(thread)++);
        }
        EXPECT_THAT(next, testing::Each(lines));
    }
}

TEST_F(LogWriter, TheLastStopWritesWhatIsQueuedAndThenTheBanner) {
    // Ends the fixture's own use of the packages, so that the shutdown in the loop is the last
    // one.
    stop_packages();
    for (int round = 0; round < 50; ++round) {
        ASSERT_OK(vorn_log_initialize());
        // The limit of 0 empties the file at opening, so a round does not see the text of the
        // round before.
        Channel channel = open({.max_size = 0, .asynchronous = true});
        for (int line = 0; line < round * 20; ++line) say("x");
        channel.reset();
        EXPECT_OK(vorn_log_shutdown());
        ASSERT_EQ(folder.read("log"),
                  std::string(started).append(static_cast<size_t>(round) * 20, 'x').append(stopped));
    }
}

TEST_F(LogWriter, AnErrorLineIsInTheFileOnReturnEvenWhileOthersKeepTheQueueFull) {
#ifdef _WIN32
    GTEST_SKIP() << "where a write costs more than queuing a line, as under Wine, the flood outgrows the writer";
#endif
    const Channel busy = open({.name = "busy", .max_size = 100000, .asynchronous = true});
    // 0x9 admits the 8 and the errors but not the 4 of say, so the noise keeps the writer busy
    // without entering this file.
    const Channel channel = open({.asynchronous = true, .mask = 0x9});
    std::atomic<bool> done = false;
    const std::jthread flood([&] {
        while (!done) {
            say("noise");
            std::this_thread::yield();
        }
    });

    // No ASSERT in this loop: a return before done is set would leave the join of flood waiting
    // forever.
    for (int round = 0; round < 3; ++round) {
        // This line is queued without a wait. The error behind it has to bring it into the file as
        // well, and in order.
        write(channel, package, 8, 0, nullptr, "plain;");
        write_error(channel.get(), 0x90800001, "round %d", round);
        EXPECT_THAT(lines_of(),
                    testing::EndsWith("plain;Error 0x90800001 (Invalid argument): round " + std::to_string(round)));
    }
    done = true;
}

TEST_F(LogWriter, WithoutAWriterThreadTheChannelWritesDirectly) {
    // The channel and its file are the first two allocations; the writer's event and its thread follow.
    for (const uint64_t nth : {3, 4}) {
        const support::allocator::Refusal refusal(nth);
        const Channel channel = open({.max_size = large, .asynchronous = true});
        ASSERT_TRUE(refusal.happened());
        say("direct");
        EXPECT_THAT(folder.read("log"), testing::EndsWith("direct"));
    }
}

TEST_F(LogWriter, ChannelsComeAndGoWhileOthersLog) {
    const Channel lasting = open({});
    std::atomic<int> said = 0;
    support::run_on_threads(6, [&](int thread) {
        for (int round = 0; round < 20; ++round) {
            const Channel channel =
                open({.name = std::to_string(thread * 100 + round), .asynchronous = thread % 2 == 0});
            // Lines also reach whatever channels other threads have open, but lasting takes them
            // all: 6 threads, 20 rounds and 20 lines make 2400.
            for (int line = 0; line < 20; ++line, ++said) say("x");
        }
    });
    EXPECT_EQ(lines_of(), std::string(said, 'x'));
}

TEST_F(LogWriter, AMemoryWarningMayLogFromAnyThreadAtAnyMoment) {
    Channel direct = open({.name = "direct", .max_size = 3000, .archive = true});
    Channel queued = open({.name = "queued", .max_size = 3000, .archive = true, .asynchronous = true});
    static std::atomic<int> warnings;
    warnings = 0;
    // The callback runs inside an allocation that passes the threshold, so it enters logging again
    // while a line is still being made or queued. Holding a plain lock of the log across an
    // allocation would deadlock here.
    vorn_memory_set_warn(
        [](void* channel, uint64_t, uint64_t) {
            ++warnings;
            say("warned;");
            write_error(static_cast<vorn_log_channel*>(channel), 0x90800002, nullptr);
        },
        queued.get(), vorn_memory_stats_current_bytes() + 1);

    support::run_on_threads(4, [](int) {
        for (int line = 0; line < 20; ++line) say("%400s", "long enough for the heap;");
    });
    vorn_memory_set_warn(nullptr, nullptr, 0);
    EXPECT_OK(vorn_log_disable_package(queued.get(), package));

    size_t logged = 0;
    // Archives are searched too, because the 32000 bytes of long lines alone roll each channel
    // several times. A warning says one line and both channels take it, hence twice the number of
    // warnings.
    for (const std::string& name : folder.names()) {
        const std::string text = folder.read(name);
        for (size_t at = 0; (at = text.find("warned;", at)) != std::string::npos; ++at) ++logged;
    }
    EXPECT_GT(warnings, 0);
    EXPECT_EQ(logged, 2U * warnings);
}

// Else a callback that takes a lock would deadlock with a thread that holds it while it waits for the writer.
TEST_F(LogWriter, TheMemoryWarningNeverRunsOnTheWriterThread) {
    const Channel channel = open({.asynchronous = true});
    static std::atomic<uint32_t> warned_on;
    const auto note_thread = [](void*, uint64_t, uint64_t) { warned_on = vorn::os::thread_id(); };
    vorn_memory_set_warn(note_thread, nullptr, vorn_memory_stats_current_bytes() + 1);

    // Cleared after the setup, so that a thread noted later comes from the line below. Zero
    // remains if no warning is given.
    warned_on = 0;
    say("queuing this passes the threshold, and freeing it falls back");
    EXPECT_OK(vorn_log_disable_package(channel.get(), package));
    EXPECT_THAT(warned_on.load(), testing::AnyOf(0U, vorn::os::thread_id()));
    vorn_memory_set_warn(nullptr, nullptr, 0);
}

}  // namespace
