#include <string>

#include "fake_lookup.h"
#include "manager/registry/registry.h"
#include "started.h"

namespace {

struct Exports : support::Started {};

TEST(ExportsBeforeTheStart, TextsOfTheBuildAndTheHeapsCountersNeedNoStart) {
    EXPECT_STREQ(mervo_manager_get_version(), "3.06.1.3084");
    EXPECT_EQ(mervo_manager_get_version(), mervo_manager_get_version());
    EXPECT_STREQ(mervo_manager_get_product_version(), "3.06.1.3084");
    EXPECT_STREQ(mervo_manager_get_build_date(), "2015-01-15 20:40-0800");
    EXPECT_STREQ(mervo_manager_get_globalid_magic(), "1448627761");
    EXPECT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BYTES, nullptr, nullptr, 0));
    EXPECT_RESULT(mervo_manager_internals(3, nullptr, nullptr, 0), 0x90800001);
    EXPECT_RESULT(mervo_manager_string_free("x"), 0x90800007);
    EXPECT_RESULT(mervo_handle_release(nullptr), 0);
    int anything = 0;
    EXPECT_RESULT(mervo_handle_addref(&anything), 0x90800320);
    EXPECT_RESULT(mervo_manager_test_tessivane_connection(nullptr), 0x90800007);
    EXPECT_RESULT(mervo_manager_register_storage_provider("s", &anything), 0x90800001);
    EXPECT_RESULT(mervo_manager_register_http_provider("s", nullptr), 0x90800400);
}

TEST_F(Exports, TheHeapsCountersFollowItsBlocks) {
    uint64_t bytes = 0, peak = 0, allocations = 0, live_peak = 0;
    ASSERT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BYTES, &bytes, &peak, 1));
    void* block = vorn_memory_alloc(4096);
    uint64_t more = 0, allocations_after = 0;
    ASSERT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BLOCKS, &allocations, &live_peak, 0));
    ASSERT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BYTES, &more, nullptr, 0));
    EXPECT_GE(more, bytes + 4096);
    vorn_memory_free(block);
    ASSERT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BLOCKS, &allocations_after, nullptr, 0));
    EXPECT_EQ(allocations_after, allocations);
    EXPECT_GE(peak, bytes);
}

TEST_F(Exports, TheMemoryWarningComesAtTheThreshold) {
    static uint64_t warned_at = 0;
    uint64_t bytes = 0;
    ASSERT_OK(mervo_manager_internals(MERVO_INTERNALS_MEMORY_BYTES, &bytes, nullptr, 0));
    ASSERT_OK(
        mervo_manager_memory_warn([](void*, uint64_t now, uint64_t) { warned_at = now; }, nullptr, bytes + 10000));
    void* small = vorn_memory_alloc(100);
    EXPECT_EQ(warned_at, 0u);
    void* large = vorn_memory_alloc(20000);
    EXPECT_GE(warned_at, bytes + 10000);
    vorn_memory_free(large);
    vorn_memory_free(small);
    EXPECT_OK(mervo_manager_memory_warn(nullptr, nullptr, 0));
}

TEST_F(Exports, TextsAndHandlesAreReleasedThroughTheHandleTable) {
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c", "1f", "1", &text));
    mervo_user_handle user = nullptr;
    ASSERT_OK(mervo_manager_user_create(text, nullptr, &user));
    EXPECT_OK(mervo_manager_string_free(nullptr));
    EXPECT_OK(mervo_manager_string_free(text));
    EXPECT_RESULT(mervo_manager_string_free(text), 0x90800320);

    EXPECT_OK(mervo_handle_addref(user));
    EXPECT_OK(mervo_handle_release(user));
    uint8_t local_only = 0;
    EXPECT_OK(mervo_manager_user_is_localonly(user, &local_only));
    EXPECT_OK(mervo_handle_release(user));
    EXPECT_RESULT(mervo_manager_user_is_localonly(user, &local_only), 0x90800320);
}

TEST_F(Exports, TheConnectionTestChecksItsUser) {
    EXPECT_RESULT(mervo_manager_test_tessivane_connection(nullptr), 0x90800001);
    EXPECT_EQ(last_code(), 0x90800001u);
    EXPECT_RESULT(mervo_manager_test_tessivane_connection(reinterpret_cast<mervo_user_handle>(client())), 0x90800321);
}

TEST_F(Exports, TheConnectionTestSendsItsRequestAndReleasesWhatItMade) {
    fake::LookupProvider provider;
    fake::LookupProvider::current = &provider;
    const mervo_lookup_provider_interface table = provider.table();
    ASSERT_OK(manager->interface_register(client(), MERVO_LOOKUP_PROVIDER_INTERFACE, nullptr, &table, sizeof table,
                                          nullptr, nullptr));
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c", "1f", "1", &text));
    mervo_user_handle user = nullptr;
    ASSERT_OK(mervo_manager_user_create(text, nullptr, &user));
    mervo_manager_string_free(text);

    EXPECT_OK(mervo_manager_test_tessivane_connection(user));
    EXPECT_EQ(last_code(), 0u);
    EXPECT_THAT(
        provider.calls,
        testing::ElementsAre("add mervo_lookup_type_test_connection EGG_MAN mgr",
                             "option EGG_MAN mervo_lookup_option_cache_usage mervo_lookup_option_value_nocache"));
    EXPECT_EQ(provider.executed, 1);
    EXPECT_EQ(provider.released, 1);
    EXPECT_EQ(provider.results_released, 1);

    provider.execute_answer = 0x90040083;
    EXPECT_RESULT(mervo_manager_test_tessivane_connection(user), 0x90800400);
    EXPECT_EQ(mervo_manager_error_info()->source_error_code, 0x90040083u);
    EXPECT_EQ(provider.released, 2);
    EXPECT_OK(mervo_manager_user_release(user));
    fake::LookupProvider::current = nullptr;
}

TEST_F(Exports, ProvidersOfTheApplicationAreRegisteredUnderTheirNames) {
    const vorn_memory_provider& heap = support::allocator::provider();
    EXPECT_RESULT(mervo_manager_register_memory_provider("heap", &heap), 0x9080000D);
    EXPECT_RESULT(mervo_manager_register_storage_provider("", &heap), 0x90800001);
    EXPECT_RESULT(mervo_manager_register_http_provider(nullptr, nullptr), 0x90800001);

    void* table[32] = {};
    EXPECT_RESULT(mervo_manager_register_http_provider("sockets", table), 0x90800400);  // functions missing
    EXPECT_OK(mervo_manager_register_http_provider("sockets", nullptr));
    EXPECT_RESULT(_sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_HTTP_PROVIDER_INTERFACE, "sockets", nullptr,
                                              7 * sizeof(void*), nullptr, nullptr),
                  0x90800009);
    EXPECT_OK(mervo_manager_register_storage_provider("sqlite", table));
    void* copy = nullptr;
    EXPECT_OK(mervo_manager_query_interface("sqlite", &copy));
    static_cast<const mervo_handlemanager_interface*>(copy)->release(copy);
}

}  // namespace
