#include <string>

#include "manager/registry/registry.h"
#include "mervo/interfaces.h"
#include "runtime/core/memory.h"
#include "support/manager.h"

namespace {

struct Starts : support::Fixture {
    Starts() : Fixture({}) {}
    ~Starts() override {
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
    }

    static bool running() {
        void* table = nullptr;
        const vorn_result result = mervo_manager_query_interface(MERVO_ERRORINFO_INTERFACE, &table);
        if (table) static_cast<const mervo_errorinfo_interface*>(table)->release(table);
        return result == 0;
    }
};

TEST_F(Starts, AllFourFunctionsShareOneCount) {
    mervo_manager_handle first = nullptr, second = nullptr;
    ASSERT_OK(mervo_manager_initialize(&first));
    ASSERT_OK(mervo_manager_initialize(&second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->type, 0x1EEEEEE1U);
    EXPECT_STREQ(first->version, "3.06.1");

    EXPECT_OK(mervo_manager_shutdown());
    EXPECT_TRUE(running());
    EXPECT_EQ(manager_init_inc(), 0U);
    EXPECT_EQ(manager_init_dec(), 1U);
    EXPECT_OK(mervo_manager_shutdown());
    EXPECT_FALSE(running());

    EXPECT_EQ(manager_init_inc(), 0U);
    EXPECT_OK(mervo_manager_shutdown());
    EXPECT_FALSE(running());
    EXPECT_EQ(manager_init_dec(), 0U);

    EXPECT_OK(mervo_manager_initialize(nullptr));
    EXPECT_TRUE(running());
}

TEST_F(Starts, StartsAndStopsRecordInTheProcessWideRecord) {
    ASSERT_OK(mervo_manager_initialize(nullptr));
    ASSERT_OK(mervo_manager_shutdown());
    const mervo_error_info* info = mervo_manager_error_info();
    EXPECT_EQ(info->error_code, 0U);
    EXPECT_STREQ(info->api_name, "mervo_manager_shutdown");
    EXPECT_STREQ(info->description, "No error");

    EXPECT_RESULT(mervo_manager_shutdown(), 7);
    info = mervo_manager_error_info();
    EXPECT_EQ(info->error_code, 0x90800007U);
    EXPECT_EQ(info->source_error_code, 7U);
    EXPECT_STREQ(info->description, "Shutdown called when manager was not initialized");
}

TEST_F(Starts, ExportsRefuseWhileStopped) {
    EXPECT_RESULT(mervo_manager_logging_disable("log", 0x80), 0x90800007);
    const mervo_error_info* info = mervo_manager_error_info();
    EXPECT_EQ(info->error_code, 0x90800007U);
    EXPECT_STREQ(info->api_name, "mervo_manager_logging_disable");
    EXPECT_STREQ(info->description, "Manager not initialized");

    void* table = nullptr;
    EXPECT_RESULT(mervo_manager_query_interface(MERVO_HANDLEMANAGER_INTERFACE, &table), 0x90800001);
    EXPECT_EQ(table, nullptr);
}

// The start needs every allocation but those of its log lines; refused, it fails whole and the next start works.
TEST_F(Starts, FailsWholeWhenAnAllocationIsRefused) {
    support::refuse_each_allocation([](const support::allocator::Refusal&) {
        const vorn_result result = mervo_manager_initialize(nullptr);
        if (result == 0) {
            EXPECT_OK(mervo_manager_shutdown());
            return;
        }
        EXPECT_RESULT(result, 0x9080000A);
        EXPECT_EQ(_sdkmgr_manager_is_initialized(), 0U);
        const mervo_error_info* info = mervo_manager_error_info();
        EXPECT_EQ(info->error_code, 0x9080000AU);
        EXPECT_NE(info->source_error_code, 0U);
        EXPECT_STREQ(info->description, "Initialization failed");
        EXPECT_RESULT(vorn_memory_shutdown(), 7) << "a support package was left running";
    });
    EXPECT_OK(mervo_manager_initialize(nullptr));
    EXPECT_TRUE(running());
}

// An application's allocator is handed to the heap, and only before the heap runs.
TEST_F(Starts, TakesAnAllocatorBeforeTheStartOnly) {
    mervo_memory_provider_interface table{support::allocator::provider(), {}};
    const auto enroll = [&](const void* provider) {
        return _sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_MEMORY_PROVIDER_INTERFACE, "test_allocator",
                                           provider, sizeof table, nullptr, nullptr);
    };
    EXPECT_RESULT(enroll(nullptr), 0x90800001);
    table.allocator.free = nullptr;
    EXPECT_RESULT(enroll(&table), 0x90800009);
    table.allocator = support::allocator::provider();
    ASSERT_OK(enroll(&table));

    const int64_t blocks = support::allocator::live_blocks();
    ASSERT_OK(mervo_manager_initialize(nullptr));
    EXPECT_GT(support::allocator::live_blocks(), blocks);
    EXPECT_RESULT(enroll(&table), 0x9080000D);
}

struct Started : support::Manager {};

TEST_F(Started, LogsItsStartAndStop) {
    {
        support::CallbackLines lines(0x80, MERVO_LOG_LEVEL_INFO);
        ASSERT_OK(mervo_manager_shutdown());
        ASSERT_OK(mervo_manager_initialize(nullptr));  // the callback stays set across a stop

        const auto seen = lines.take();
        ASSERT_EQ(seen.size(), 2U);
        EXPECT_EQ(seen[0].text, "Manager Shutdown");
        EXPECT_EQ(seen[1].text, "Manager Initialize: Version 3.06.1.3084  Built 2015-01-15 20:40-0800");
        EXPECT_EQ(seen[1].package, 0x80);
        EXPECT_EQ(seen[1].level, 4U);
    }
}

std::vector<std::string> shutdown_calls;

TEST_F(Started, LastStopReleasesIdleClientsFirstAndBusyOnesAfterTheComponents) {
    shutdown_calls.clear();
    mervo_client_handle idle = nullptr, busy = nullptr;
    ASSERT_OK(manager->client_register(
        60, "Idle", [] { shutdown_calls.push_back("idle"); }, &idle));
    ASSERT_OK(manager->client_register(
        61, "Busy", [] { shutdown_calls.push_back("busy"); }, &busy));
    _sdkmgr_interfaces_client_addref(busy);

    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_EQ(shutdown_calls, (std::vector<std::string>{"idle", "busy"}));
}

// Shutdown callbacks may release clients, their own among them.
TEST_F(Started, LetsShutdownCallbacksReleaseClients) {
    static mervo_manager_handle seen_manager;
    static mervo_client_handle first, second;
    seen_manager = manager;
    ASSERT_OK(manager->client_register(
        60, "First",
        [] {
            EXPECT_OK(seen_manager->client_release(second));
            EXPECT_OK(seen_manager->client_release(first));
        },
        &first));
    ASSERT_OK(manager->client_register(
        61, "Second", [] { ADD_FAILURE() << "a released client is called"; }, &second));
    EXPECT_OK(mervo_manager_shutdown());
}

}  // namespace
