/*
 * Checks how error codes of other packages become the manager's own, and what the record of the
 * last error holds. The record is written through an interface table, by exported functions as
 * they return, or by a free function once the table is given back. While the library runs each
 * thread reads its own record; after the last stop a process-wide one answers.
 */
#include "manager/errors/errors.h"

#include <thread>

#include "support/manager.h"

namespace {

// The low 16 bits are the message, the three hex digits above them the package and the top digit
// the severity. So 0x90050002 keeps 9 and 0002 while 005 becomes 080. Some rows replace the
// message too, and 0x10020084 and 0x100D0368 also rise from 1 to 9.
TEST(ErrorMap, FoldsEveryCodeIntoTheManagerPackage) {
    const struct {
        uint32_t code, mapped;
    } cases[] = {
        {0, 0},
        {0x90050002, 0x90800002},  // kept message, kept severity
        {0x10160003, 0x10800003},
        {0x900D0321, 0x90800321},
        {0x10020084, 0x90800084},  // a time-out is a failure
        {0x90160162, 0x90800162},  // the query protocol
        {0x901600C1, 0x90800162},
        {0x101601A0, 0x108001A0},
        {0x90160207, 0x90800401},
        {0x90160166, 0x90800166},
        {0x90140001, 0x90800400},  // by package
        {0x90040088, 0x90800400},
        {0x90070201, 0x90800404},
        {0x900C0120, 0x90800162},
        {0x900E0001, 0x90800405},
        {0x90100001, 0x90800403},
        {0x90150001, 0x90800402},
        {0x900D0001, 0x90800001},  // any other package
        {0x100D0368, 0x90800368},
        {0x908002D1, 0x908002D1},  // the manager's own
        {0x10800049, 0x10800049},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(_sdkmgr_error_map(row.code), row.mapped) << std::hex << row.code;
    }
}

struct ErrorInfo : support::Manager {
    ErrorInfo() : table(fetch<mervo_errorinfo_interface>(MERVO_ERRORINFO_INTERFACE)) {}
    ~ErrorInfo() override { give_back(table); }

    const mervo_errorinfo_interface* table;
};

TEST_F(ErrorInfo, KeepsACustomDescriptionForTheSameMessage) {
    ASSERT_OK(table->set(0x90800001, 0x900D0001, "test_api", "Bad album"));
    const mervo_error_info* info = mervo_manager_error_info();
    EXPECT_STREQ(info->description, "Bad album");
    EXPECT_STREQ(info->api_name, "test_api");
    EXPECT_STREQ(info->module_name, "MERVO Manager");
    // Taken from the package of the second code, 00D, and padded with blanks to 13 characters;
    // module_name follows the first code.
    EXPECT_STREQ(info->source_module_name, "Datatypes    ");

    // A null description keeps the custom text because the message is still 0001, although the
    // source code differs. The next call brings message 0002 and so gets the standard text.
    ASSERT_OK(table->set(0x90800001, 0x90800001, "test_api", nullptr));
    EXPECT_STREQ(mervo_manager_error_info()->description, "Bad album");
    ASSERT_OK(table->set(0x90800002, 0x90800002, "test_api", nullptr));
    EXPECT_STREQ(mervo_manager_error_info()->description, "Out of memory");

    table->set_formatted(0x90800003, 0, "test_api", "%s %d", "track", 7);
    const mervo_error_info* got = nullptr;
    ASSERT_OK(table->get(&got));
    EXPECT_EQ(got, mervo_manager_error_info());
    EXPECT_STREQ(got->description, "track 7");
    EXPECT_EQ(got->error_code, 0x90800003U);
}

TEST_F(ErrorInfo, IsKeptForEachThread) {
    ASSERT_OK(table->set(0x90800006, 0, "main_api", nullptr));
    std::thread([&] {
        const mervo_error_info* got = nullptr;
        // A new thread has no record yet, so get fails although the main thread has just set one.
        EXPECT_RESULT(table->get(&got), 0x90020003);
        EXPECT_OK(table->set(0x90800002, 0, "thread_api", nullptr));
        EXPECT_STREQ(mervo_manager_error_info()->api_name, "thread_api");
    }).join();
    // Read after the join, so the other thread's write has surely happened and still left this
    // record alone.
    EXPECT_STREQ(mervo_manager_error_info()->api_name, "main_api");
}

TEST_F(ErrorInfo, RecordsWhatAnExportAnswered) {
    EXPECT_RESULT(mervo_manager_logging_disable("no such log", 0x80), 0x90800003);
    const mervo_error_info* info = mervo_manager_error_info();
    EXPECT_EQ(info->error_code, 0x90800003U);
    EXPECT_STREQ(info->api_name, "mervo_manager_logging_disable");
    EXPECT_STREQ(info->description, "Item not found");

    // Success is recorded as well, and replaces the earlier failure.
    EXPECT_OK(mervo_manager_logging_register_package(230, "Mine"));
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0U);
    EXPECT_STREQ(mervo_manager_error_info()->description, "No error");
}

TEST_F(ErrorInfo, GoesToTheProcessWideRecordAfterTheLastStop) {
    ASSERT_OK(table->set(0x90800006, 0, "main_api", nullptr));
    // Given back while the library still runs; the exchange leaves null, so the destructor does
    // not hand the same table back twice.
    give_back(std::exchange(table, nullptr));
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_STREQ(mervo_manager_error_info()->api_name, "mervo_manager_shutdown");

    manager_errorinfo_set(0x90800009, 0x90800009, "sibling_api", "Sibling's text");
    EXPECT_STREQ(mervo_manager_error_info()->description, "Sibling's text");
    EXPECT_STREQ(mervo_manager_error_info()->module_name, "MERVO Manager");
}

}  // namespace
