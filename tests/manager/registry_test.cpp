#include "manager/registry/registry.h"

#include <string>
#include <vector>

#include "manager/forward.h"
#include "mervo/lookup.h"
#include "support/manager.h"
#include "support/no_owner.h"

namespace {

// A sibling library's own interface.
struct Greeter {
    mervo_interface_release release;
    int32_t (*greet)(int32_t);
};
MERVO_TABLE_SIZE(Greeter, 16);

constexpr Greeter greeter{.release = nullptr, .greet = [](int32_t n) { return n + 1; }};

struct Registry : support::Manager {
    // The look-up providers of these tests are the only ones.
    Registry() { withdraw_built_in_lookup(); }

    vorn_result enroll(const char* name, const char* implementation = nullptr,
                       mervo_interface_record** record = nullptr, void* context = nullptr,
                       mervo_client_handle owner = support::no_owner()) {
        return manager->interface_register(owner, name, implementation, &greeter, sizeof greeter, context, record);
    }

    vorn_result query(const char* name, uint32_t index, const Greeter** got) {
        void* table = nullptr;
        const vorn_result result = manager->interface_query(name, 0, index, &table);
        *got = static_cast<const Greeter*>(table);
        return result;
    }
};

TEST_F(Registry, HandsOutCopiesThatReleaseThemselves) {
    ASSERT_OK(enroll("_test_greeter_interface", "test_greeter_impl"));
    for (const char* name : {"_test_greeter_interface", "_TEST_Greeter_Interface", "test_greeter_impl"}) {
        const Greeter* got = nullptr;
        ASSERT_OK(query(name, 0, &got)) << name;
        EXPECT_NE(got, &greeter);
        EXPECT_EQ(got->greet(41), 42);
        got->release(got);
    }
    const Greeter* got = nullptr;
    EXPECT_RESULT(query("_test_greeter_interface", 1, &got), 0x10800003);
    EXPECT_RESULT(query("_test_nobody_interface", 0, &got), 0x10800003);
    EXPECT_EQ(got, nullptr);
}

TEST_F(Registry, KeepsRegistrationsOfANameInOrder) {
    mervo_interface_record *first = nullptr, *second = nullptr;
    ASSERT_OK(enroll("_test_greeter_interface", nullptr, &first, reinterpret_cast<void*>(1)));
    ASSERT_OK(enroll("_test_greeter_interface", nullptr, &second, reinterpret_cast<void*>(2)));
    const Greeter* got = nullptr;
    ASSERT_OK(query("_test_greeter_interface", 1, &got));
    got->release(got);

    void* context = nullptr;
    ASSERT_OK(manager->interface_unregister(first, &context));
    EXPECT_EQ(context, reinterpret_cast<void*>(1));
    ASSERT_OK(query("_test_greeter_interface", 0, &got));
    got->release(got);
    EXPECT_RESULT(query("_test_greeter_interface", 1, &got), 0x10800003);
    EXPECT_RESULT(manager->interface_unregister(first, nullptr), 0x10800003);
    EXPECT_OK(manager->interface_unregister(second, nullptr));
}

// The capability words of two look-up providers; one that cannot be read fails.
constexpr uint32_t unreadable = 0xFFFFFFFF;
uint32_t words[2];

template <int provider>
vorn_result offer(uint32_t* word) {
    *word = words[provider];
    return *word == unreadable ? 0x90800009 : 0;
}

// A word of 0 matches every query, and required bits of 0 every word; a word that cannot be read ends the query.
TEST_F(Registry, FindsProvidersByTheirCapabilities) {
    mervo_lookup_provider_interface first{}, second{};
    first.capabilities = offer<0>;
    second.capabilities = offer<1>;
    for (const auto* table : {&first, &second}) {
        ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_LOOKUP_PROVIDER_INTERFACE, nullptr, table,
                                              sizeof *table, nullptr, nullptr));
    }

    const struct {
        uint32_t first, second, required;
        std::vector<uint32_t> found;
        vorn_result end;
    } cases[] = {
        {0x17, 0x08, 0x05, {0x17}, 0x10800003}, {0x17, 0x08, 0x08, {0x08}, 0x10800003},
        {0x17, 0x00, 0x08, {0x00}, 0x10800003}, {0x17, 0x08, 0x00, {0x17, 0x08}, 0x10800003},
        {0x17, 0x08, 0x20, {}, 0x10800003},     {unreadable, 0x08, 0x08, {}, 0x90800009},
    };
    for (const auto& row : cases) {
        words[0] = row.first;
        words[1] = row.second;
        std::vector<uint32_t> found;
        for (uint32_t index = 0;; ++index) {
            void* got = nullptr;
            const vorn_result result = manager->interface_query(MERVO_LOOKUP_INTERFACE, row.required, index, &got);
            if (result != 0) {
                EXPECT_RESULT(result, row.end) << std::hex << row.required;
                break;
            }
            auto* lookups = static_cast<mervo_lookup_interface*>(got);
            uint32_t word = 0;
            EXPECT_OK(lookups->capabilities(lookups, &word));
            found.push_back(word);
            lookups->release(lookups);
        }
        EXPECT_EQ(found, row.found) << std::hex << row.first << " " << row.second << " " << row.required;
    }
}

// The sizes, getters and filing names of the table are found by the name as written; queries fold its case.
TEST_F(Registry, KnowsTheNamesOfItsTableOnlyAsWritten) {
    ASSERT_OK(enroll("_MERVO_LOOKUP_PROVIDER_INTERFACE"));
    void* got = nullptr;
    EXPECT_RESULT(manager->interface_query(MERVO_LOOKUP_INTERFACE, 0, 0, &got), 0x10800003);
    const Greeter* copy = nullptr;
    ASSERT_OK(query(MERVO_LOOKUP_PROVIDER_INTERFACE, 0, &copy));
    EXPECT_EQ(copy->greet(1), 2);
    copy->release(copy);
}

TEST_F(Registry, RefusesWhatDoesNotFitTheName) {
    const uint8_t table[88] = {};
    const struct {
        const char* name;
        const void* table;
        uint64_t size;
        vorn_result answer;
    } cases[] = {
        {MERVO_HANDLEMANAGER_INTERFACE, table, 80, 0x90800009},
        {MERVO_ERRORINFO_INTERFACE, table, 88, 0x90800009},
        {"_test_other_interface", table, 0, 0x90800009},
        {"_test_other_interface", table, 4, 0x90800009},
        {"_test_other_interface", nullptr, 16, 0x90800001},
        {"", table, 16, 0x90800001},
        {nullptr, table, 16, 0x90800001},
        {MERVO_MEMORY_PROVIDER_INTERFACE, table, 72, 0x90800009},
        {MERVO_MEMORY_PROVIDER_INTERFACE, table, 80, 0x9080000D},
    };
    for (const auto& row : cases) {
        EXPECT_RESULT(
            manager->interface_register(support::no_owner(), row.name, nullptr, row.table, row.size, nullptr, nullptr),
            row.answer)
            << (row.name ? row.name : "NULL") << " " << row.size;
    }
}

TEST_F(Registry, RefusesRegistrationsWhileStopped) {
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_RESULT(_sdkmgr_interfaces_register(sdkmgr_no_owner(), "_test_greeter_interface", nullptr, &greeter,
                                              sizeof greeter, nullptr, nullptr),
                  0x90800001);
}

// A holder of the record keeps it after it is withdrawn, and its calls no longer reach the provider.
TEST_F(Registry, CallsThroughAWithdrawnRecordAnswerThatItIsGone) {
    mervo_interface_record* record = nullptr;
    ASSERT_OK(enroll("_test_greeter_interface", nullptr, &record));
    const sdkmgr::RecordRef held = sdkmgr::share(record);

    int calls = 0;
    const auto call = [&](const Greeter& table) {
        ++calls;
        return static_cast<vorn_result>(table.greet(-1));
    };
    EXPECT_OK(sdkmgr::forward<Greeter>(*held, call));
    ASSERT_OK(manager->interface_unregister(record, nullptr));
    EXPECT_RESULT(sdkmgr::forward<Greeter>(*held, call), 0x9080003B);
    EXPECT_EQ(calls, 1);
}

TEST_F(Registry, FetchesItsOwnInterfacesThroughTheManagerHandle) {
    const auto* errors = fetch<mervo_errorinfo_interface>(MERVO_ERRORINFO_INTERFACE);
    ASSERT_NE(errors, nullptr);
    const char* text = nullptr;
    EXPECT_OK(errors->description(0x90800002, &text));
    EXPECT_STREQ(text, "Out of memory");
    give_back(errors);

    void* table = nullptr;
    EXPECT_OK(mervo_manager_query_interface(MERVO_HANDLEMANAGER_INTERFACE, &table));
    give_back(static_cast<const mervo_handlemanager_interface*>(table));
    EXPECT_RESULT(mervo_manager_query_interface("", &table), 0x90800001);
    EXPECT_RESULT(mervo_manager_query_interface(MERVO_HANDLEMANAGER_INTERFACE, nullptr), 0x90800001);
}

TEST_F(Registry, RefusesToReleaseAClientWhoseInterfacesAreInUse) {
    mervo_client_handle client = nullptr;
    ASSERT_OK(manager->client_register(60, "Tester", nullptr, &client));
    _sdkmgr_interfaces_client_addref(client);
    EXPECT_RESULT(manager->client_release(client), 0x90800006);
    _sdkmgr_interfaces_client_unref(client);
    EXPECT_OK(manager->client_release(client));
    EXPECT_RESULT(manager->client_release(client), 0x90800320);
    EXPECT_RESULT(manager->client_release(nullptr), 0x90800001);
    EXPECT_RESULT(
        manager->client_release(reinterpret_cast<mervo_client_handle>(const_cast<mervo_manager_interface*>(manager))),
        0x90800321);
}

TEST_F(Registry, RefusesClientsOfIdsThatCannotBeNamed) {
    mervo_client_handle client = nullptr;
    EXPECT_RESULT(manager->client_register(10, "Tester", nullptr, &client), 0x90800001);
    EXPECT_RESULT(manager->client_register(60, "", nullptr, &client), 0x90800001);
    EXPECT_RESULT(manager->client_register(60, "Tester", nullptr, nullptr), 0x90800001);
    EXPECT_EQ(client, nullptr);
}

// The client's memory stays while a registration names it, so withdrawing it later reads nothing freed.
TEST_F(Registry, OutlivesTheClientThatOwnsIt) {
    mervo_client_handle client = nullptr;
    ASSERT_OK(manager->client_register(60, "Tester", nullptr, &client));
    mervo_interface_record* record = nullptr;
    ASSERT_OK(enroll("_test_greeter_interface", nullptr, &record, nullptr, client));
    ASSERT_OK(manager->client_release(client));
    const Greeter* got = nullptr;
    ASSERT_OK(query("_test_greeter_interface", 0, &got));
    got->release(got);
    EXPECT_OK(manager->interface_unregister(record, nullptr));
}

// Display names live until the last stop, so only the answers are checked here, not the blocks.
TEST_F(Registry, MakesClientsWholeOrNotAtAll) {
    for (uint64_t nth = 1;; ++nth) {
        const support::allocator::Refusal refusal(nth, support::allocator::Refusal::once);
        mervo_client_handle client = nullptr;
        const vorn_result result = manager->client_register(60, "Tester", nullptr, &client);
        if (!refusal.happened()) {
            ASSERT_OK(result);
            EXPECT_OK(manager->client_release(client));
            break;
        }
        EXPECT_RESULT(result, 0x90800002) << "refusing allocation " << nth;
        EXPECT_EQ(client, nullptr);
    }
}

TEST_F(Registry, RegistersEvenWhenMemoryRunsShort) {
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        mervo_interface_record* record = nullptr;
        const vorn_result result = enroll("_test_greeter_interface", "test_greeter_impl", &record);
        if (result != 0) {
            EXPECT_RESULT(result, 0x90800002);
            const Greeter* got = nullptr;
            EXPECT_RESULT(query("test_greeter_impl", 0, &got), 0x10800003);
            return;
        }
        EXPECT_OK(manager->interface_unregister(record, nullptr));
    });
}

}  // namespace
