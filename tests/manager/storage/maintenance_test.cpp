#include "manager/storage/maintenance.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "manager/users/user.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"
#include "support/clock.h"
#include "support/storage/stores.h"

namespace {

using namespace std::chrono_literals;
using sdkmgr::storage::StoreHooks;
using sdkmgr::storage::StoreId;

// A query cache of the test's own: its table in the test's folder, opened as the caches open theirs.
struct Cache {
    static inline std::string folder;
    static inline mervo_result open_answer = 0;
    static inline int compacts = 0;

    static vorn_result open() { return open_answer; }
    static vorn_result location_copy(char** copy) {
        *copy = vorn_string_dup(folder.c_str());
        return 0;
    }
    static vorn_result location_set(const char* given) {
        folder = given ? given : "";
        return 0;
    }
    static vorn_result compact() {
        ++compacts;
        return 0;
    }
};

constexpr StoreHooks cache_hooks{
    .open = Cache::open, .location_copy = Cache::location_copy, .location_set = Cache::location_set};
constexpr StoreHooks list_hooks{.compact = Cache::compact};

// "k" and 7 gives "k7".
std::string numbered(std::string prefix, int number) {
    prefix += std::to_string(number);
    return prefix;
}

const auto start_time = std::chrono::sys_days{2026y / 3 / 10} + 12h;
constexpr uint64_t to_ms(std::chrono::sys_time<std::chrono::milliseconds> time) {
    return static_cast<uint64_t>(time.time_since_epoch().count());
}

struct Maintenance : support::Stores {
    Maintenance() {
        Cache::folder = location;
        Cache::open_answer = 0;
        Cache::compacts = 0;
        sdkmgr::storage::hooks_set(StoreId::query_cache, &cache_hooks);
        sdkmgr::storage::hooks_set(StoreId::list_store, &list_hooks);
        sdkmgr::storage::next_due_set(0);
        table = create("vx_cachq.vxdb", "mervo_queries",
                       {{"key", MERVO_STORAGE_FIELD_TEXT}, {"timestamp", MERVO_STORAGE_FIELD_INTEGER}});
    }
    ~Maintenance() override {
        if (storage) storage->table_close(table);
        sdkmgr::storage::hooks_set(StoreId::query_cache, nullptr);
        sdkmgr::storage::hooks_set(StoreId::list_store, nullptr);
    }

    void expiry(const char* seconds) {
        ASSERT_OK(_sdkmgr_user_option_store(nullptr, mervo_useroption_cache_expiration, seconds));
    }

    void put(const std::string& key, uint64_t timestamp, mervo_storage_transaction_handle transaction = nullptr) {
        mervo_storage_record_handle record = nullptr;
        ASSERT_OK(storage->record_create(storage, &record));
        ASSERT_OK(storage->set_text(record, "key", key.c_str()));
        ASSERT_OK(storage->set_u64(record, "timestamp", timestamp));
        ASSERT_OK(storage->record_write(table, record, transaction));
        ASSERT_OK(storage->record_release(record));
    }

    // Many records in one transaction.
    void put_many(int count, const std::string& prefix, uint64_t timestamp) {
        mervo_storage_transaction_handle transaction = nullptr;
        ASSERT_OK(storage->transaction_begin(storage, &transaction));
        for (int i = 0; i < count; ++i) put(numbered(prefix, i), timestamp + static_cast<uint64_t>(i), transaction);
        ASSERT_OK(storage->transaction_end(transaction));
    }

    static uint32_t packed(std::chrono::sys_time<std::chrono::minutes> time) {
        const auto day = std::chrono::floor<std::chrono::days>(time);
        const std::chrono::year_month_day date(day);
        const std::chrono::hh_mm_ss clock(time - day);
        uint32_t word = 0;
        EXPECT_OK(vorn_time_pack(static_cast<uint32_t>(int{date.year()}), unsigned{date.month()} - 1,
                                 unsigned{date.day()} - 1, static_cast<uint32_t>(clock.hours().count()),
                                 static_cast<uint32_t>(clock.minutes().count()), &word));
        return word;
    }

    support::Clock clock{start_time};
    mervo_storage_table_handle table = nullptr;
};

using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(Maintenance, RemovesExpiredRecordsOnceInAnExpiryPeriod) {
    expiry("86400");
    put("fresh", to_ms(start_time - 10s));
    put("stale", to_ms(start_time - 25h));
    put("fresh date", packed(std::chrono::floor<std::chrono::minutes>(start_time - 1h)));
    put("stale date", packed(std::chrono::floor<std::chrono::minutes>(start_time - 48h)));
    put("first millisecond", 2222222222);  // 1970, in milliseconds
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_THAT(keys(table), ElementsAre("fresh", "fresh date"));

    // Not due again for a whole expiry period.
    put("stale again", to_ms(start_time - 30h));
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_THAT(keys(table), ElementsAre("fresh", "fresh date", "stale again"));
    clock.advance(24h + 1s);
    put("newest", to_ms(start_time + 24h));
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_THAT(keys(table), ElementsAre("newest"));

    sdkmgr_storage_audit* audit = nullptr;
    ASSERT_OK(_sdkmgr_storage_audit_get("mervo_storage_querycache_cleanup", &audit));
    EXPECT_EQ(audit->total.load(), 9u);
    EXPECT_EQ(audit->deleted.load(), 6u);
    EXPECT_EQ(audit->expire.load(), 6u);
}

TEST_F(Maintenance, ReadsExpiryZeroAsEverythingOlderThanNow) {
    for (const char* seconds : {"0", "-5"}) {
        SCOPED_TRACE(seconds);
        expiry(seconds);
        put("now", to_ms(start_time));
        put("a moment ago", to_ms(start_time - 1ms));
        put("last week", to_ms(start_time - std::chrono::days(7) - 1ms));
        sdkmgr::storage::next_due_set(0);
        ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    }
    // "0" removed the two older; "-5" counts as unset, a week. The second "now" took the first one's place.
    EXPECT_THAT(keys(table), ElementsAre("now", "a moment ago"));
}

TEST_F(Maintenance, ForcedCleanupRemovesTheOldestWhenNothingExpired) {
    // 25 fresh records, written newest first.
    for (int i = 25; i > 0; --i) put(numbered("k", i), to_ms(start_time - std::chrono::minutes(i)));
    ASSERT_OK(_sdkmgr_storage_cleanup_start(0, where(), "forced", 0, 1));
    EXPECT_THAT(keys(table), ElementsAre("k5", "k4", "k3", "k2", "k1"));
    // Fewer than 20: all of them.
    ASSERT_OK(_sdkmgr_storage_cleanup_start(0, where(), "forced", 0, 1));
    EXPECT_THAT(keys(table), IsEmpty());
    // The least remaining life of those seen decides when the next unforced clean-up is due.
    EXPECT_EQ(sdkmgr::storage::next_due_ms(), to_ms(start_time + std::chrono::days(7) - 5min));
}

TEST_F(Maintenance, DeletesAHundredRecordsToATransaction) {
    expiry("60");
    put_many(250, "old", to_ms(start_time - 1h));
    const uint64_t begun = provider.calls("transaction_begin");
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_EQ(provider.calls("transaction_begin") - begun, 3u);
    EXPECT_THAT(keys(table), IsEmpty());
}

// Keeps its promise when the thread that set it ends, after all that the thread ran.
struct ThreadEnd {
    std::promise<void>* ended = nullptr;
    ~ThreadEnd() {
        if (ended) ended->set_value();
    }
};

TEST_F(Maintenance, RunsOneTaskOfAStoreAtATime) {
    std::promise<void> entered, released, worker_ended;
    auto release_worker = released.get_future().share();
    provider.before_each([&, armed = true](const char* slot) mutable {
        if (std::string_view(slot) != "table_open" || !std::exchange(armed, false)) return;
        thread_local ThreadEnd end;
        end.ended = &worker_ended;
        entered.set_value();
        release_worker.wait();
    });
    ASSERT_OK(mervo_manager_storage_flush(MERVO_STORAGE_QUERYCACHE, 1));
    entered.get_future().wait();
    EXPECT_RESULT(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 1), 0x90800006);
    EXPECT_RESULT(mervo_manager_storage_compact(MERVO_STORAGE_QUERYCACHE, 0), 0x90800006);
    EXPECT_OK(mervo_manager_storage_compact(MERVO_STORAGE_LISTSCACHE, 0));
    EXPECT_EQ(Cache::compacts, 1);
    released.set_value();
    // Once the worker has ended, the next task joins it and runs.
    worker_ended.get_future().wait();
    EXPECT_OK(mervo_manager_storage_compact(MERVO_STORAGE_QUERYCACHE, 0));
    provider.before_each(nullptr);
}

TEST_F(Maintenance, TeardownJoinsAWorkerThatStillRuns) {
    put_many(50, "k", to_ms(start_time - 1h));
    expiry("1");
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 1));
    storage->table_close(table);
    table = nullptr;
    give_back(std::exchange(storage, nullptr));
    ASSERT_OK(mervo_manager_shutdown());
}

TEST_F(Maintenance, ValidatesAStoreOrReportsWhyItCannotBeOpened) {
    mervo_storage_validation validation{};
    ASSERT_OK(mervo_manager_storage_validate(MERVO_STORAGE_QUERYCACHE, &validation));
    EXPECT_EQ(validation.code, 0u);

    Cache::open_answer = 0x10800500;
    validation = {};
    ASSERT_OK(mervo_manager_storage_validate(MERVO_STORAGE_QUERYCACHE, &validation));
    EXPECT_EQ(validation.code, 0x10800500u);
    EXPECT_STREQ(validation.description, "Local data store not found");
    // The other tasks answer the opening's failure.
    Cache::open_answer = 0x90800526;
    EXPECT_RESULT(mervo_manager_storage_flush(MERVO_STORAGE_QUERYCACHE, 0), 0x90800526);
}

TEST_F(Maintenance, SetsTheFolderThroughTheStoresOwner) {
    support::TemporaryFolder other;
    ASSERT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, other.path().c_str()));
    EXPECT_EQ(Cache::folder, other.path());
    // The next task works in the new folder, where there is no store yet.
    mervo_storage_validation validation{};
    ASSERT_OK(mervo_manager_storage_validate(MERVO_STORAGE_QUERYCACHE, &validation));
    EXPECT_EQ(validation.code, 0x10800500u);
}

TEST_F(Maintenance, RefusesUnknownStoresAndCallsBeforeTheStart) {
    mervo_storage_validation validation{};
    const struct {
        const char* store;
        mervo_result answer;
    } cases[] = {
        {nullptr, 0x90800001},
        {"mervo_storage_QUERYCACHE", 0x90800001},
        {"elsewhere", 0x90800001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store ? c.store : "NULL");
        EXPECT_RESULT(mervo_manager_storage_cleanup(c.store, 0), c.answer);
        EXPECT_RESULT(mervo_manager_storage_location_set(c.store, "x"), c.answer);
        EXPECT_RESULT(mervo_manager_storage_validate(c.store, &validation), c.answer);
    }
    EXPECT_RESULT(mervo_manager_storage_validate(MERVO_STORAGE_QUERYCACHE, nullptr), 0x90800001);
    storage->table_close(table);
    table = nullptr;
    give_back(std::exchange(storage, nullptr));
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_RESULT(mervo_manager_storage_flush(MERVO_STORAGE_QUERYCACHE, 0), 0x90800007);
}

TEST_F(Maintenance, WritesTheVersionTableOnce) {
    ASSERT_OK(_sdkmgr_storage_version_table_write(storage, "vx_cachq.vxdb", where(), "1.0.0"));
    mervo_storage_table_handle version = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_cachq.vxdb", "vxdb_info", where(), 1, &version));
    auto rows = [&] {
        std::vector<std::string> found;
        mervo_storage_cursor_handle cursor = nullptr;
        EXPECT_OK(storage->table_query(version, nullptr, &cursor));
        mervo_storage_record_handle record = nullptr;
        while (storage->cursor_next(cursor, &record) == 0) {
            const char *param = nullptr, *value = nullptr;
            EXPECT_OK(storage->get_text(record, "param", &param));
            EXPECT_OK(storage->get_text(record, "value", &value));
            found.push_back(std::string(param) + "=" + value);
            storage->record_release(record);
        }
        storage->cursor_release(cursor);
        return found;
    };
    const auto written = ElementsAre("mervo_product_version=3.06.1.3084", "mervo_library_version=3.06.1.3084",
                                     "mervo_vxdb_format=1.0.0");
    EXPECT_THAT(rows(), written);
    ASSERT_OK(_sdkmgr_storage_version_table_write(storage, "vx_cachq.vxdb", where(), "2.0.0"));
    EXPECT_THAT(rows(), written);
    storage->table_close(version);

    // A failed row write is the answer.
    provider.fail_call(10, 0x90800524);
    EXPECT_RESULT(_sdkmgr_storage_version_table_write(storage, "other.vxdb", where(), "1.0.0"), 0x90800524);
}

TEST_F(Maintenance, WritesTheAuditLinesWhenTheModuleStops) {
    expiry("60");
    put("old", to_ms(start_time - 1h));
    ASSERT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    support::CallbackLines lines(MERVO_LOG_GROUP_ALL, 0xF);
    storage->table_close(table);
    table = nullptr;
    give_back(std::exchange(storage, nullptr));
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_THAT(lines.texts(), testing::Contains("CACHE AUDIT: mervo_storage_querycache_cleanup: total=1 hits=0 "
                                                 "miss=0 contend=0 write=0 expire=1 delete=1 revchk=0"));
    // Started again, so that the lines' callback can be taken back before they go.
    ASSERT_OK(mervo_manager_initialize(nullptr));
}

}  // namespace
