/*
 * Times storage over the SQLite provider in three rows: a keyed read against a bare prepared
 * statement, the same read in a large table against a small one, and the deletion of written rows
 * in a large table against a smaller one. The reads go through Stored, which uses the library's
 * storage interface and so needs a Started around it. The deletions call the provider's functions
 * directly, without starting the library. Tables are filled before the timed loops begin.
 */
#include "mervo/storage.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "comparison.h"
#include "manager/registry/registry.h"
#include "sqlite_provider.h"
#include "support/folder.h"

namespace {

// Pairs one manager_init_inc with one manager_init_dec. Declare it before a Stored, so that it is
// destroyed after it and the library is still up when the table closes.
struct Started {
    Started() { bench::require(manager_init_inc() == 0, "the library starts"); }
    ~Started() { manager_init_dec(); }
};

// Index 2 gives "key-15838", so neighbouring indexes do not make neighbouring keys. The product
// may wrap, but 7919 is odd, so different 32-bit indexes still give different keys, as the unique
// index in bare_read requires.
std::string key_of(uint32_t index) { return "key-" + std::to_string(index * 7919u); }

// A table of `rows` keyed texts, through the storage interface over the SQLite provider.
class Stored {
public:
    // The count must not be zero, since read() takes its index modulo the rows.
    explicit Stored(uint32_t rows) : rows_(rows) {
        bench::require(
            _sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_STORAGE_PROVIDER_INTERFACE, "bench_sqlite",
                                        mervo_storage_sqlite_provider(), sizeof(mervo_storage_provider_interface),
                                        nullptr, &registration_) == 0,
            "the provider registers");
        void* got = nullptr;
        bench::require(_sdkmgr_interfaces_query(MERVO_STORAGE_INTERFACE, 0, 0, &got) == 0, "the interface is there");
        storage_ = static_cast<const mervo_storage_interface*>(got);

        mervo_storage_schema_handle schema = nullptr;
        storage_->schema_create(storage_, &schema);
        storage_->field_add(schema, "key", MERVO_STORAGE_FIELD_TEXT, 3);
        storage_->field_add(schema, "value", MERVO_STORAGE_FIELD_TEXT, 0);
        bench::require(storage_->table_create(storage_, "bench.db", "entries", where(), schema, &table_) == 0,
                       "the table is made");
        storage_->schema_release(schema);

        // One transaction around all the rows spares a commit for each, which matters when filling
        // 100,000.
        mervo_storage_transaction_handle transaction = nullptr;
        storage_->transaction_begin(storage_, &transaction);
        mervo_storage_record_handle record = nullptr;
        storage_->record_create(storage_, &record);
        // The one record is used for every row: both fields are set again before each write.
        for (uint32_t i = 0; i < rows; ++i) {
            storage_->set_text(record, "key", key_of(i).c_str());
            storage_->set_text(record, "value", "a value of some forty bytes, give or take");
            storage_->record_write(table_, record, transaction);
        }
        storage_->record_release(record);
        bench::require(storage_->transaction_end(transaction) == 0, "the rows are written");
        storage_->record_create(storage_, &key_);
    }

    // Releases in reverse order: record and table while the interface is still held, then the
    // interface, then the provider's registration. The folder is a member, so it goes only after
    // this body has closed the table.
    ~Stored() {
        storage_->record_release(key_);
        storage_->table_close(table_);
        storage_->release(storage_);
        _sdkmgr_interfaces_unregister(registration_, nullptr);
    }

    // One keyed read: query, the first record, its value.
    void read(uint32_t index) {
        // The index wraps, so the caller may count on without end: with 1,000 rows, index 1,000
        // reads row 0 again.
        storage_->set_text(key_, "key", key_of(index % rows_).c_str());
        mervo_storage_cursor_handle cursor = nullptr;
        bench::require(storage_->table_query(table_, key_, &cursor) == 0, "the key is found");
        mervo_storage_record_handle record = nullptr;
        storage_->cursor_next(cursor, &record);
        const char* value = nullptr;
        storage_->get_text(record, "value", &value);
        // Keeps the compiler from discarding the value, and comes before the release of the record
        // it was read from.
        benchmark::DoNotOptimize(value);
        storage_->record_release(record);
        storage_->cursor_release(cursor);
    }

    const char* where() const { return location_.c_str(); }

private:
    uint32_t rows_;
    support::TemporaryFolder folder_;
    // Needs folder_ to be declared above it, as members are initialised in that order. The
    // constructor's body already uses it through where().
    std::string location_ = folder_.path();
    mervo_interface_record* registration_ = nullptr;
    const mervo_storage_interface* storage_ = nullptr;
    mervo_storage_table_handle table_ = nullptr;
    mervo_storage_record_handle key_ = nullptr;
};

void interface_read(benchmark::State& state, uint32_t rows) {
    const Started started;
    Stored stored(rows);
    uint32_t next = 0;
    for (auto _ : state) stored.read(next++);
}

// The same read with one prepared statement of SQLite's own.
void bare_read(benchmark::State& state) {
    // Must match the row count that keyed_read gives to interface_read, or the two sides would
    // read tables of different size.
    constexpr uint32_t rows = 1000;
    const support::TemporaryFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open(folder.path("bare.db").c_str(), &db);
    // The closing BEGIN stays open over the inserts below, until the COMMIT.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE entries (row INTEGER PRIMARY KEY, key TEXT, value TEXT);"
                 "CREATE UNIQUE INDEX entries_key ON entries (key); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries (key, value) VALUES (?, ?)", -1, &insert, nullptr);
    for (uint32_t i = 0; i < rows; ++i) {
        const std::string key = key_of(i);
        // The key dies at the end of this pass, so SQLite is told to copy it; the literal bound
        // next outlives the statement and needs no copy.
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, "a value of some forty bytes, give or take", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?", -1, &select, nullptr);
    uint32_t next = 0;
    for (auto _ : state) {
        const std::string key = key_of(next++ % rows);
        sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        bench::require(sqlite3_step(select) == SQLITE_ROW, "the key is found");
        // The column's text is valid only until the statement is reset, so it is used first. The
        // reset is also what allows the next bind.
        benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
        sqlite3_reset(select);
    }
    // SQLite refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// A hundred rows written and then deleted by the records read back, each group in one transaction, in a table of
// `rows` rows without key fields: how the statistics upload deletes what it sent.
void delete_read_rows(benchmark::State& state, uint32_t rows) {
    constexpr uint32_t group = 100;
    const mervo_storage_provider_interface& db = *mervo_storage_sqlite_provider();
    const support::TemporaryFolder folder;
    void* schema = nullptr;
    db.schema_create(&schema);
    db.field_add(schema, "client_id", MERVO_STORAGE_FIELD_TEXT, 0);
    db.field_add(schema, "scenario_blob", MERVO_STORAGE_FIELD_TEXT, 0);
    void* table = nullptr;
    bench::require(db.table_create("bench.db", "sent", folder.path().c_str(), schema, &table) == 0,
                   "the table is made");
    db.schema_free(schema);
    void* records[group] = {};
    for (void*& record : records) {
        db.record_create(&record);
        // The same in every row, so only the blob tells one row from another.
        db.set_text(record, "client_id", "client");
    }
    const auto write_all = [&](uint32_t first, uint32_t count) {
        void* transaction = nullptr;
        db.transaction_begin(&transaction);
        for (uint32_t i = 0; i < count; ++i) {
            // The records are used in turn. After a call with a count of 100, record i holds the
            // text of row first + i, which is what the deletion below goes by.
            void* record = records[i % group];
            db.set_text(record, "scenario_blob", ("<SCENARIO><ID>" + key_of(first + i) + "</ID></SCENARIO>").c_str());
            db.record_write(table, record, transaction);
        }
        bench::require(db.transaction_end(transaction) == 0, "the rows are written");
    };
    write_all(0, rows);
    // Starts past the filled rows and moves on by a group each pass, so new blobs differ from
    // those already there. Each pass deletes as many rows as it wrote.
    uint32_t next = rows;
    for (auto _ : state) {
        write_all(next, group);
        next += group;
        void* transaction = nullptr;
        db.transaction_begin(&transaction);
        for (void* record : records) db.record_delete(table, record, transaction);
        bench::require(db.transaction_end(transaction) == 0, "the rows are deleted");
    }
    for (void* record : records) db.record_free(record);
    db.table_close(table);
}

const bool keyed_read = bench::compare({
    .title = "Keyed read through the storage interface",
    .library = [](benchmark::State& state) { interface_read(state, 1000); },
    .reference_title = "through a bare prepared statement",
    .reference = bare_read,
    .at_most = 3,
});

// A read that scanned the table would take about 100 times as long here; one through an index
// grows only with the tree's depth and stays under 3.
const bool large_table = bench::compare({
    .title = "Keyed read through the storage interface at 100,000 rows",
    .library = [](benchmark::State& state) { interface_read(state, 100000); },
    .reference_title = "at 1,000 rows",
    .reference = [](benchmark::State& state) { interface_read(state, 1000); },
    .at_most = 3,
});

// With ten times the rows, a scan for each deletion would come near a ratio of 10.
const bool sent_rows = bench::compare({
    .title = "Rows deleted by the records read back, in a table without keys, at 100,000 rows",
    .library = [](benchmark::State& state) { delete_read_rows(state, 100000); },
    .reference_title = "at 10,000 rows",
    .reference = [](benchmark::State& state) { delete_read_rows(state, 10000); },
    .at_most = 3,
});

}  // namespace
