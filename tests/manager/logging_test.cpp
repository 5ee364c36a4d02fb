#include "manager/logging/logging.h"

#include <string>

#include "runtime/core/result.h"
#include "support/folder.h"
#include "support/manager.h"

namespace {

struct Logging : support::Manager {
    ~Logging() override { _sdkmgr_logging_async_set(true); }

    // As a module of the library reports, through the runtime's slot.
    template <class... Arguments>
    static void report(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format = nullptr,
                       Arguments... arguments) {
        vorn_log_callback_slot(line, source, level, code, format, arguments...);
    }

    vorn_result enable(uint16_t package, uint32_t options = MERVO_LOG_OPTION_SYNCHRONOUS) {
        return mervo_manager_logging_enable(folder.path("log").c_str(), package, MERVO_LOG_LEVEL_ALL, options, 0, 0);
    }

    vorn_result disable(uint16_t package) { return mervo_manager_logging_disable(folder.path("log").c_str(), package); }

    support::TemporaryFolder folder;
};

TEST_F(Logging, GivesTheCallbackAFailureWithItsPlaceAndText) {
    support::CallbackLines lines(0x80, MERVO_LOG_LEVEL_ALL);
    report(12, "C:\\src\\manager\\handles.cpp", 1, 0x90800320);
    report(13, "handles.cpp", 1, 0x90800001, "of %s", "the table");
    report(14, nullptr, 1, 0x90800002);
    EXPECT_EQ(lines.texts(),
              (std::vector<std::string>{
                  "handles.cpp[12] Error 0x90800320 (Given handle value does not refer to a valid handle)",
                  "handles.cpp[13] Error 0x90800001 (Invalid argument): of the table",
                  "Error 0x90800002 (Out of memory)",
              }));
}

TEST_F(Logging, WritesTheApplicationsLinesPlain) {
    support::CallbackLines lines(0xE0, MERVO_LOG_LEVEL_ALL);
    EXPECT_OK(mervo_manager_logging_write(7, "app.c", 0xE0, MERVO_LOG_LEVEL_ERROR, "%d albums", 3));
    const auto seen = lines.take();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].text, "3 albums");
    EXPECT_EQ(seen[0].code, 0U);
    EXPECT_RESULT(mervo_manager_logging_write(7, "app.c", 255, MERVO_LOG_LEVEL_ERROR, "x"), 0x90800001);
}

TEST_F(Logging, MasksTheCallbackByPackageGroup) {
    support::CallbackLines lines(MERVO_LOG_GROUP_KIT, MERVO_LOG_LEVEL_ERROR | MERVO_LOG_LEVEL_WARNING);
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0xE0, MERVO_LOG_LEVEL_WARNING, "kit"));
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0x20, MERVO_LOG_LEVEL_WARNING, "support"));
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0xE0, MERVO_LOG_LEVEL_INFO, "info"));
    EXPECT_EQ(lines.texts(), std::vector<std::string>{"kit"});
    EXPECT_RESULT(mervo_manager_logging_enable_callback(nullptr, nullptr, 512, 1, 0), 0x90800001);
}

TEST_F(Logging, SharesOneFileAmongPackagesUntilTheLastLeaves) {
    ASSERT_OK(enable(0x80));
    ASSERT_OK(enable(0x16));
    report(12, "handles.cpp", 1, 0x90800320);
    EXPECT_OK(disable(0x80));
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0x16, MERVO_LOG_LEVEL_INFO, "still open"));
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0x80, MERVO_LOG_LEVEL_INFO, "not for this file"));
    EXPECT_OK(disable(0x16));
    EXPECT_RESULT(disable(0x16), 0x90800003);

    const std::string text = folder.read("log");
    EXPECT_NE(text.find("still open"), std::string::npos);
    EXPECT_NE(text.find("Error 0x90800320 (Given handle value does not refer to a valid handle)"), std::string::npos);
    EXPECT_EQ(text.find("not for this file"), std::string::npos);
    EXPECT_NE(text.find("Logging stopped"), std::string::npos);
}

// Closing a file needs a new view of the files for the sink; without memory for it the file stays open, and the sink
// never writes into a closed one.
TEST_F(Logging, KeepsAFileOpenUntilTheSinkCanLetItGo) {
    ASSERT_OK(enable(0x80));
    ASSERT_OK(mervo_manager_logging_enable(folder.path("other").c_str(), 0x16, MERVO_LOG_LEVEL_ALL,
                                           MERVO_LOG_OPTION_SYNCHRONOUS, 0, 0));
    {
        const support::allocator::Refusal refused;
        EXPECT_RESULT(disable(0x80), 0x90800002);
    }
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0x16, MERVO_LOG_LEVEL_INFO, "both files are walked"));
    EXPECT_OK(disable(0x80));
    EXPECT_RESULT(disable(0x80), 0x90800003);
    EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0x16, MERVO_LOG_LEVEL_INFO, "one file is walked"));
    EXPECT_NE(folder.read("log").find("Logging stopped"), std::string::npos);
    EXPECT_NE(folder.read("other").find("one file is walked"), std::string::npos);
}

TEST_F(Logging, HeadsFilesByHowTheyAreWritten) {
    ASSERT_OK(enable(0x80, 0));
    ASSERT_OK(disable(0x80));
    EXPECT_NE(folder.read("log").find("MERVO 3.06.1 for Windows (x64)\r\n"), std::string::npos);

    _sdkmgr_logging_async_set(false);
    ASSERT_OK(mervo_manager_logging_enable(folder.path("sync").c_str(), 0x80, MERVO_LOG_LEVEL_ALL, 0, 0, 0));
    ASSERT_OK(mervo_manager_logging_disable(folder.path("sync").c_str(), 0x80));
    EXPECT_NE(folder.read("sync").find("MERVO 3.06.1 for Windows (x64) (sync)"), std::string::npos);
}

TEST_F(Logging, RefusesFilesItCannotOpen) {
    EXPECT_RESULT(mervo_manager_logging_enable(nullptr, 0x80, MERVO_LOG_LEVEL_ALL, 0, 0, 0), 0x90800001);
    EXPECT_RESULT(
        mervo_manager_logging_enable(folder.path("no/such/folder/log").c_str(), 0x80, MERVO_LOG_LEVEL_ALL, 0, 0, 0),
        0x90800041);
    EXPECT_RESULT(disable(0x80), 0x90800003);
}

TEST_F(Logging, ClosesItsFilesAtTheLastStop) {
    ASSERT_OK(enable(0x80));
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_NE(folder.read("log").find("Logging stopped"), std::string::npos);
}

TEST_F(Logging, NamesOnlyTheApplicationsIds) {
    EXPECT_RESULT(mervo_manager_logging_register_package(253, "Mine"), 0x90800001);
    EXPECT_RESULT(mervo_manager_logging_register_package(223, "Mine"), 0x90800001);
    EXPECT_RESULT(mervo_manager_logging_register_package(240, ""), 0x90800001);
    EXPECT_OK(mervo_manager_logging_register_package(252, "Mine"));
}

// Files open and close while other threads log into them.
TEST_F(Logging, LogsWhileFilesComeAndGo) {
    support::CallbackLines lines(0xE1, MERVO_LOG_LEVEL_INFO);
    constexpr int writers = 3, lines_each = 300;
    support::run_on_threads(writers + 1, [&](int index) {
        for (int i = 0; i < lines_each; ++i) {
            if (index == writers) {
                EXPECT_OK(enable(0xE1));
                EXPECT_OK(disable(0xE1));
            } else {
                EXPECT_OK(mervo_manager_logging_write(1, nullptr, 0xE1, MERVO_LOG_LEVEL_INFO, "line %d", i));
            }
        }
    });
    EXPECT_EQ(lines.take().size(), size_t{writers} * lines_each);
}

}  // namespace
