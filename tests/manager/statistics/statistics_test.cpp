#include "manager/statistics/statistics.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mervo/lookup.h"
#include "sqlite_provider.h"
#include "support/clock.h"
#include "support/no_owner.h"
#include "support/reports.h"
#include "support/storage/stores.h"

namespace {

using namespace std::chrono_literals;

// A look-up provider of the test's own: it keeps what a submit carries, and lets a test wait for an execution.
struct Submits {
    std::mutex lock;
    std::condition_variable executed_changed;
    int executed = 0;
    mervo_result answer = 0;
    std::vector<std::string> calls;
    std::string document;

    void wait_for(int count) {
        std::unique_lock held(lock);
        executed_changed.wait(held, [&] { return executed >= count; });
    }

    static inline Submits* current = nullptr;
    static inline int object = 0;

    static mervo_lookup_provider_interface table() {
        mervo_lookup_provider_interface table{};
        table.create = [](mervo_lookup_status_callback, void*, void** made) {
            *made = &object;
            return mervo_result{0};
        };
        table.request_add = [](void*, const char* type, const char* id, const char* source, uint8_t flag) {
            const std::lock_guard held(current->lock);
            current->calls.push_back(std::string("add ") + type + " " + id + " " + source + " " + std::to_string(flag));
            return mervo_result{0};
        };
        table.request_data_set = [](void*, const char* id, const char* key, const char* value, uint32_t ordinal) {
            const std::lock_guard held(current->lock);
            if (std::string_view(key) == "mervo_lookup_data_opaque_data") {
                current->document = value;
                value = "...";
            }
            current->calls.push_back(std::string("data ") + id + " " + key + " " + value + " " +
                                     std::to_string(ordinal));
            return mervo_result{0};
        };
        table.option_set = [](void*, const char* key, const char* value) {
            const std::lock_guard held(current->lock);
            current->calls.push_back(std::string("option ") + key + " " + value);
            return mervo_result{0};
        };
        table.execute = [](void*, mervo_user_handle, mervo_locale_handle) {
            const std::lock_guard held(current->lock);
            ++current->executed;
            current->executed_changed.notify_all();
            return current->answer;
        };
        table.release = [](void*) { return mervo_result{0}; };
        return table;
    }
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct Statistics : support::Stores {
    Statistics() {
        Submits::current = &submits;
        mervo_storage_sqlite_set_folder(where());
        begin_using();
    }

    // The uploads go to the provider of these tests alone.
    void begin_using() {
        withdraw_built_in_lookup();
        const mervo_lookup_provider_interface table = Submits::table();
        EXPECT_OK(manager->interface_register(support::no_owner(), MERVO_LOOKUP_PROVIDER_INTERFACE, nullptr, &table,
                                              sizeof table, nullptr, nullptr));
        stats = fetch<mervo_stats_interface>(MERVO_STATS_INTERFACE);
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c7", "1f", "1", &text));
        EXPECT_OK(mervo_manager_user_create(text, nullptr, &user));
        mervo_manager_string_free(text);
    }
    ~Statistics() override {
        mervo_manager_user_release(user);
        give_back(stats);
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
        mervo_storage_sqlite_set_folder(nullptr);
        Submits::current = nullptr;
    }

    // A scenario with one detail, and the same event twice within it.
    void record_a_use() {
        const char* id = nullptr;
        mervo_stats_record scenario = nullptr;
        ASSERT_OK(stats->scenario_begin(user, &id, &scenario));
        ASSERT_OK(stats->scenario_set(scenario, "APP", "player"));
        for (int i = 0; i < 2; ++i) {
            mervo_stats_record event = nullptr;
            ASSERT_OK(stats->event_begin(user, id, "lookup", "album", &event));
            ASSERT_OK(stats->event_set(event, "INPUT", "toc"));
            ASSERT_OK(stats->match_add(event, 1, "ALBUM", "a1", "b1"));
            ASSERT_OK(stats->event_end(event));
            ASSERT_OK(stats->event_free(event));
            clock.advance(1500ms);
        }
        ASSERT_OK(stats->scenario_end(scenario));
        ASSERT_OK(stats->scenario_free(scenario));
    }

    // The rows of a table of the statistics store.
    size_t rows(const char* table_name) {
        mervo_storage_table_handle table = nullptr;
        EXPECT_OK(storage->table_open(storage, "vx_stats.vxdb", table_name, nullptr, 2, &table));
        mervo_storage_cursor_handle cursor = nullptr;
        size_t count = 0;
        if (storage->table_query(table, nullptr, &cursor) == 0) {
            while (storage->cursor_next(cursor, nullptr) == 0) ++count;
            storage->cursor_release(cursor);
        }
        storage->table_close(table);
        return count;
    }

    support::Clock clock{std::chrono::sys_days{2026y / 3 / 10} + 12h};
    Submits submits;
    const mervo_stats_interface* stats = nullptr;
    mervo_user_handle user = nullptr;
};

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Statistics, RefusesDetailsOfAnEndedRecordAndNamesThatXmlCannotCarry) {
    const char* id = nullptr;
    mervo_stats_record scenario = nullptr;
    ASSERT_OK(stats->scenario_begin(user, &id, &scenario));
    EXPECT_STREQ(id, "1773144000.000000");
    for (const char* key : {"a-b", "a><b", "", "with space"}) {
        EXPECT_RESULT(stats->scenario_set(scenario, key, "v"), 0x90800001) << key;
    }
    mervo_stats_record event = nullptr;
    ASSERT_OK(stats->event_begin(user, id, "m", "t", &event));
    EXPECT_RESULT(stats->match_add(event, 0, "a><b", "x", nullptr), 0x90800001);
    EXPECT_OK(stats->match_add(event, 0, "", "", ""));
    EXPECT_OK(stats->event_set(event, "DURATION", "9.5"));
    ASSERT_OK(stats->event_end(event));
    EXPECT_RESULT(stats->event_end(event), 0x90800209);
    EXPECT_RESULT(stats->event_set(event, "INPUT", "v"), 0x90800209);
    EXPECT_RESULT(stats->match_add(event, 2, "ALBUM", "a2", nullptr), 0x90800209);
    ASSERT_OK(stats->scenario_end(scenario));
    EXPECT_RESULT(stats->scenario_end(scenario), 0x90800209);
    EXPECT_RESULT(stats->scenario_set(scenario, "APP", "v"), 0x90800209);
    EXPECT_OK(stats->event_free(event));
    EXPECT_OK(stats->scenario_free(scenario));

    EXPECT_OK(stats->option_set(mervo_queryopt_service_url, "http://127.0.0.1:1/"));
    EXPECT_RESULT(stats->option_set("mervo_queryopt_other", "x"), 0x90800001);

    ASSERT_OK(stats->upload(user, 1, nullptr, nullptr));
    EXPECT_THAT(submits.document, HasSubstr("DURATION=\"9.5\""));
}

TEST_F(Statistics, UploadsWhatIsStoredAndDeletesWhatItSent) {
    record_a_use();
    ASSERT_OK(stats->option_set(mervo_queryopt_network_intf, "lo"));
    ASSERT_OK(stats->upload(user, 1, nullptr, nullptr));
    EXPECT_THAT(submits.calls, ElementsAre("add mervo_lookup_type_submit SBMT_STATS acr-stats 1",
                                           "data SBMT_STATS mervo_lookup_data_opaque_data ... 1",
                                           "data SBMT_STATS mervo_lookup_data_encoding PREDEF-ENTITY 1",
                                           "data SBMT_STATS mervo_lookup_data_type CLIENTSTATS 1",
                                           "option mervo_lookup_option_networkintf lo"));
    const std::string& document = submits.document;
    EXPECT_THAT(document, HasSubstr("<CLIENT_ID>c7-1f</CLIENT_ID>"));
    EXPECT_EQ(count_of(document, "<SCENARIO>"), 1u);
    EXPECT_THAT(document, HasSubstr("<APP>player</APP>"));
    // An identical event is one event with two occurrences.
    EXPECT_EQ(count_of(document, "<EVENT "), 1u);
    EXPECT_EQ(count_of(document, "<OCCURRENCE "), 2u);
    EXPECT_THAT(document, HasSubstr("START_TIME=\"2026-03-10 12:00:01.500\""));
    EXPECT_THAT(document, HasSubstr("<ALBUM_VX_ID>a1</ALBUM_VX_ID>"));
    EXPECT_THAT(document, HasSubstr("ORD=\"1\""));

    for (const char* table : {"vx_stats_scenario", "vx_stats_event", "vx_stats_occurrence"}) {
        EXPECT_EQ(rows(table), 0u) << table;
    }
    EXPECT_RESULT(stats->upload(user, 1, nullptr, nullptr), 0x10800003);
    EXPECT_EQ(submits.executed, 1);
}

TEST_F(Statistics, KeepsTheRowsOfAFailedUploadAndOfALocalUser) {
    record_a_use();
    submits.answer = 0x90800400;
    EXPECT_RESULT(stats->upload(user, 1, nullptr, nullptr), 0x90800400);
    EXPECT_EQ(rows("vx_stats_occurrence"), 2u);

    submits.answer = 0;
    EXPECT_OK(stats->upload(user, 1, nullptr, nullptr));
    EXPECT_EQ(rows("vx_stats_event"), 0u);

    // A user who looks up locally sends nothing, and the rows wait.
    record_a_use();
    ASSERT_OK(mervo_manager_user_option_set(user, mervo_useroption_lookup_mode, mervo_lookupmode_local));
    EXPECT_RESULT(stats->upload(user, 1, nullptr, nullptr), 0x90800209);
    EXPECT_EQ(submits.executed, 2);
    EXPECT_EQ(rows("vx_stats_scenario"), 1u);
}

TEST_F(Statistics, DeletesJustTheRowsThatAnUploadSent) {
    // Another client's rows, and more of this client's than one upload takes.
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c8", "2f", "1", &text));
    mervo_user_handle other = nullptr;
    ASSERT_OK(mervo_manager_user_create(text, nullptr, &other));
    mervo_manager_string_free(text);
    const std::string large(120000, 'x');
    for (mervo_user_handle owner : {user, user, user, user, other}) {
        const char* id = nullptr;
        mervo_stats_record scenario = nullptr;
        ASSERT_OK(stats->scenario_begin(owner, &id, &scenario));
        ASSERT_OK(stats->scenario_set(scenario, "DETAIL", large.c_str()));
        ASSERT_OK(stats->scenario_end(scenario));
        ASSERT_OK(stats->scenario_free(scenario));
        clock.advance(1ms);
    }

    // The limit is tested before each scenario: the third passes it and the rest waits.
    ASSERT_OK(stats->upload(user, 1, nullptr, nullptr));
    EXPECT_EQ(count_of(submits.document, "<SCENARIO>"), 3u);
    EXPECT_EQ(rows("vx_stats_scenario"), 2u);
    ASSERT_OK(stats->upload(other, 1, nullptr, nullptr));
    EXPECT_THAT(submits.document, HasSubstr("<CLIENT_ID>c8-2f</CLIENT_ID>"));
    EXPECT_EQ(count_of(submits.document, "<SCENARIO>"), 1u);
    EXPECT_EQ(rows("vx_stats_scenario"), 1u);
    ASSERT_OK(stats->upload(user, 1, nullptr, nullptr));
    EXPECT_EQ(count_of(submits.document, "<SCENARIO>"), 1u);
    EXPECT_EQ(rows("vx_stats_scenario"), 0u);
    mervo_manager_user_release(other);
}

TEST_F(Statistics, UploadsAQueuedUserAtMostEveryFiveMinutes) {
    EXPECT_RESULT(stats->upload_queue_user(user), 0x90800209);  // no record ended yet
    record_a_use();
    ASSERT_OK(stats->upload_queue_user(user));
    submits.wait_for(1);

    // The next upload is due five minutes after the first began; a user queued before waits for a signal after.
    record_a_use();
    clock.advance(100s);
    ASSERT_OK(stats->upload(user, 0, nullptr, nullptr));
    clock.advance(200s);
    ASSERT_OK(stats->upload_queue_user(user));
    submits.wait_for(2);
    EXPECT_EQ(submits.executed, 2);
}

TEST_F(Statistics, StoresEndedRecordsWhenTheWorkerWaitsInVain) {
    std::promise<void> stored;
    provider.after_each([&, done = false](const char* slot) mutable {
        if (std::string_view(slot) == "transaction_end" && !std::exchange(done, true)) stored.set_value();
    });
    sdkmgr::stats::wait_set(20);
    // One record: the first transaction of the worker's is the one that stores it.
    mervo_stats_record event = nullptr;
    ASSERT_OK(stats->event_begin(user, "1.5", "lookup", "album", &event));
    ASSERT_OK(stats->event_end(event));
    ASSERT_OK(stats->event_free(event));
    stored.get_future().wait();
    provider.after_each(nullptr);
    sdkmgr::stats::wait_set(60000);
    EXPECT_EQ(rows("vx_stats_event"), 1u);
    EXPECT_EQ(rows("vx_stats_occurrence"), 1u);
    EXPECT_EQ(submits.executed, 0);
}

// Records still queued at the last stop are stored without an upload; a store that fails then ends nothing but them.
TEST_F(Statistics, StoresWhatWasEndedBeforeTheLastStop) {
    for (const bool store_fails : {true, false}) {
        SCOPED_TRACE(store_fails);
        record_a_use();
        mervo_manager_user_release(std::exchange(user, nullptr));
        give_back(std::exchange(stats, nullptr));
        give_back(std::exchange(storage, nullptr));
        support::Reports reports;
        if (store_fails) provider.fail_call(1, 0x90800524);
        while (_sdkmgr_manager_is_initialized()) ASSERT_OK(mervo_manager_shutdown());
        provider.fail_call(0, 0);  // unless the stop took it
        const std::vector<std::string> reported = reports.take();
        const bool told = std::ranges::any_of(reported, [](const std::string& line) {
            return line.starts_with("sdkmgr_intf_stats.cpp: ") && line.find("0x90800524") != std::string::npos;
        });
        EXPECT_EQ(told, store_fails) << testing::PrintToString(reported);

        // Started again over the same store.
        ASSERT_OK(mervo_manager_initialize(&manager));
        ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_STORAGE_PROVIDER_INTERFACE, "test_sqlite",
                                              provider.table(), sizeof(mervo_storage_provider_interface), nullptr,
                                              nullptr));
        storage = fetch<mervo_storage_interface>(MERVO_STORAGE_INTERFACE);
        ASSERT_NE(storage, nullptr);
        begin_using();
        EXPECT_EQ(rows("vx_stats_scenario"), store_fails ? 0u : 1u);
        EXPECT_EQ(rows("vx_stats_event"), store_fails ? 0u : 1u);
        EXPECT_EQ(rows("vx_stats_occurrence"), store_fails ? 0u : 2u);
    }
    EXPECT_EQ(submits.executed, 0);
}

TEST_F(Statistics, TriesTheOpeningOfTheStoreAgainAfterAFailure) {
    // The scenario table's schema cannot be made: the query's capability call, the open, then the schema.
    provider.fail_call(3, 0x90800524);
    const char* id = nullptr;
    mervo_stats_record scenario = nullptr;
    EXPECT_RESULT(stats->scenario_begin(user, &id, &scenario), 0x90800524);
    EXPECT_EQ(scenario, nullptr);
    ASSERT_OK(stats->scenario_begin(user, &id, &scenario));
    EXPECT_OK(stats->scenario_free(scenario));
}

TEST_F(Statistics, MakesAStoredTableOfAnotherLayoutAnew) {
    mervo_storage_schema_handle schema = schema_of({{"client_id", MERVO_STORAGE_FIELD_TEXT},
                                                    {"scenario_id", MERVO_STORAGE_FIELD_TEXT},
                                                    {"scenario_blob", MERVO_STORAGE_FIELD_TEXT},
                                                    {"extra", MERVO_STORAGE_FIELD_TEXT}},
                                                   0);
    mervo_storage_table_handle old = nullptr;
    ASSERT_OK(storage->table_create(storage, "vx_stats.vxdb", "vx_stats_scenario", nullptr, schema, &old));
    storage->schema_release(schema);
    storage->table_close(old);

    record_a_use();
    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_stats.vxdb", "vx_stats_scenario", nullptr, 2, &table));
    ASSERT_OK(storage->table_schema_get(table, &schema));
    uint32_t fields = 0;
    ASSERT_OK(storage->field_count(schema, &fields));
    EXPECT_EQ(fields, 3u);
    storage->schema_release(schema);
    storage->table_close(table);
}

struct StatisticsWithoutStorage : support::Manager {};

TEST_F(StatisticsWithoutStorage, BeginsAnswerNotFound) {
    const auto* stats = fetch<mervo_stats_interface>(MERVO_STATS_INTERFACE);
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c7", "1f", "1", &text));
    mervo_user_handle user = nullptr;
    ASSERT_OK(mervo_manager_user_create(text, nullptr, &user));
    mervo_manager_string_free(text);
    const char* id = "x";
    mervo_stats_record record = reinterpret_cast<mervo_stats_record>(&id);
    EXPECT_RESULT(stats->scenario_begin(user, &id, &record), 0x10800003);
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(record, nullptr);
    EXPECT_RESULT(stats->upload(user, 1, nullptr, nullptr), 0x90800209);
    mervo_manager_user_release(user);
    give_back(stats);
}

}  // namespace
