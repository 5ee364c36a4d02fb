#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sqlite_provider.h"
#include "support/fixture.h"
#include "support/folder.h"

namespace {

const mervo_storage_provider_interface& db = *mervo_storage_sqlite_provider();

// The provider's objects, freed by their slots.
struct Object {
    void* object = nullptr;
    mervo_result (*mervo_storage_provider_interface::*free)(void*);
    explicit Object(mervo_result (*mervo_storage_provider_interface::*slot)(void*)) : free(slot) {}
    ~Object() { reset(); }
    void reset() {
        if (object) (db.*free)(std::exchange(object, nullptr));
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    void** out() { return &object; }
    void* get() const { return object; }
};

struct Table : Object {
    Table() : Object(&mervo_storage_provider_interface::table_close) {}
};
struct Record : Object {
    Record() : Object(&mervo_storage_provider_interface::record_free) {}
};
struct Cursor : Object {
    Cursor() : Object(&mervo_storage_provider_interface::cursor_free) {}
};
struct Schema : Object {
    Schema() : Object(&mervo_storage_provider_interface::schema_free) {}
};

struct FieldLayout {
    const char* name;
    uint32_t type;
    uint32_t flags;
};

// One row as text: "field=value,..." in the order of the record, integers in decimal.
using Row = std::vector<std::pair<std::string, std::string>>;

struct Sqlite : testing::Test {
    ~Sqlite() override { mervo_storage_sqlite_set_size_limit(0); }

    mervo_result create(const char* table_name, std::initializer_list<FieldLayout> fields, Table& table,
                        const char* store = "store.db") {
        Schema schema;
        EXPECT_OK(db.schema_create(schema.out()));
        for (const FieldLayout& f : fields) EXPECT_OK(db.field_add(schema.get(), f.name, f.type, f.flags));
        return db.table_create(store, table_name, where(), schema.get(), table.out());
    }

    // A table of keyed texts: "key" unique, "value" text, "count" integer.
    void create_keyed(Table& table, const char* name = "entries") {
        ASSERT_OK(create(name,
                         {{"key", MERVO_STORAGE_FIELD_TEXT, 3},
                          {"value", MERVO_STORAGE_FIELD_TEXT, 0},
                          {"count", MERVO_STORAGE_FIELD_INTEGER, 0}},
                         table));
    }

    static void fill(Record& record, const char* key, const char* value, uint64_t count) {
        ASSERT_OK(db.record_create(record.out()));
        ASSERT_OK(db.set_text(record.get(), "key", key));
        if (value) {
            ASSERT_OK(db.set_text(record.get(), "value", value));
        }
        ASSERT_OK(db.set_integer(record.get(), "count", count));
    }

    static mervo_result put(const Table& table, const char* key, const char* value, uint64_t count = 0,
                            void* transaction = nullptr) {
        Record record;
        fill(record, key, value, count);
        return db.record_write(table.get(), record.get(), transaction);
    }

    // Every row that the key record selects, as "key:value".
    static std::vector<std::string> rows(const Table& table, void* key = nullptr) {
        std::vector<std::string> found;
        Cursor cursor;
        const mervo_result queried = db.query(table.get(), key, cursor.out());
        if (queried != 0) {
            EXPECT_RESULT(queried, 0x10800003);
            return found;
        }
        for (;;) {
            Record record;
            const mervo_result next = db.cursor_next(cursor.get(), record.out());
            if (next != 0) {
                EXPECT_RESULT(next, 0x10800503);
                return found;
            }
            const char *key_text = "", *value = "-";
            db.get_text(record.get(), "key", &key_text);
            db.get_text(record.get(), "value", &value);
            // Long values by their length alone, so that a failure stays readable.
            std::string text(value);
            if (text.size() > 20) text = std::to_string(text.size()).insert(0, 1, '#');
            found.push_back(std::string(key_text) + ":" + text);
        }
    }

    const char* where() const { return location.c_str(); }

    support::TemporaryFolder folder;
    std::string location = folder.path();
};

using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(Sqlite, OpensOnlyWhatExistsAndCreatesOnlyWhereTheFolderIs) {
    Table table;
    EXPECT_RESULT(db.table_open("store.db", "entries", where(), 2, table.out()), 0x10800500);
    EXPECT_RESULT(db.table_drop("store.db", "entries", where()), 0x10800500);
    EXPECT_FALSE(std::filesystem::exists(folder.path("store.db")));

    const std::string missing = folder.path("missing");
    Schema schema;
    ASSERT_OK(db.schema_create(schema.out()));
    ASSERT_OK(db.field_add(schema.get(), "key", MERVO_STORAGE_FIELD_TEXT, 1));
    EXPECT_RESULT(db.table_create("store.db", "entries", missing.c_str(), schema.get(), table.out()), 0x90800500);
    EXPECT_RESULT(db.table_create("../store.db", "entries", where(), schema.get(), table.out()), 0x90800001);

    create_keyed(table);
    ASSERT_OK(put(table, "a", "first"));
    Table other;
    EXPECT_RESULT(db.table_open("store.db", "others", where(), 6, other.out()), 0x10800500);
    EXPECT_RESULT(db.table_drop("store.db", "others", where()), 0x10800500);
    {
        Table again;
        const mervo_result answer = create("entries", {{"other", MERVO_STORAGE_FIELD_BINARY, 0}}, again);
        EXPECT_TRUE(vorn_failed(answer)) << std::hex << answer;
    }
    EXPECT_THAT(rows(table), ElementsAre("a:first"));
}

TEST_F(Sqlite, GivesBackTheSchemaOfTheCreate) {
    Table created;
    ASSERT_OK(create("mixed",
                     {{"zeta", MERVO_STORAGE_FIELD_BINARY, 0},
                      {"Alpha", MERVO_STORAGE_FIELD_TEXT, 3},
                      {"with \"quote\"", MERVO_STORAGE_FIELD_INTEGER, 1}},
                     created));
    created.reset();
    Table opened;
    ASSERT_OK(db.table_open("store.db", "mixed", where(), 1, opened.out()));
    Schema schema;
    ASSERT_OK(db.schema_get(opened.get(), schema.out()));
    uint32_t count = 0;
    ASSERT_OK(db.field_count(schema.get(), &count));
    ASSERT_EQ(count, 3u);
    std::vector<std::string> fields;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        uint32_t type = 0, flags = 0;
        ASSERT_OK(db.field_get(schema.get(), i, &name, &type, &flags));
        fields.push_back(std::string(name) + "/" + std::to_string(type) + "/" + std::to_string(flags));
    }
    EXPECT_THAT(fields, ElementsAre("zeta/3/0", "Alpha/1/3", "with \"quote\"/2/1"));
}

TEST_F(Sqlite, SelectsByEveryFieldSetAndReplacesByTheUniqueKey) {
    Table table;
    create_keyed(table);
    ASSERT_OK(put(table, "b", "x", 1));
    ASSERT_OK(put(table, "a", "y", 1));
    ASSERT_OK(put(table, "c", "x", 2));
    ASSERT_OK(put(table, "it's'; DROP TABLE entries; --", "x", 1));
    EXPECT_THAT(rows(table), ElementsAre("b:x", "a:y", "c:x", "it's'; DROP TABLE entries; --:x"));

    Record key;
    ASSERT_OK(db.record_create(key.out()));
    ASSERT_OK(db.set_text(key.get(), "value", "x"));
    ASSERT_OK(db.set_integer(key.get(), "count", 1));
    EXPECT_THAT(rows(table, key.get()), ElementsAre("b:x", "it's'; DROP TABLE entries; --:x"));

    // A write of an existing unique key takes the row's place; one of nothing that matches deletes nothing.
    ASSERT_OK(put(table, "b", "z", 1));
    EXPECT_THAT(rows(table), ElementsAre("a:y", "c:x", "it's'; DROP TABLE entries; --:x", "b:z"));
    Record none;
    ASSERT_OK(db.record_create(none.out()));
    ASSERT_OK(db.set_text(none.get(), "key", "nobody"));
    EXPECT_OK(db.record_delete(table.get(), none.get(), nullptr));
    EXPECT_THAT(rows(table, none.get()), IsEmpty());
    EXPECT_OK(db.record_delete(table.get(), key.get(), nullptr));
    EXPECT_THAT(rows(table), ElementsAre("a:y", "c:x", "b:z"));

    // Without a unique field every write appends.
    Table log;
    ASSERT_OK(create("log", {{"key", MERVO_STORAGE_FIELD_TEXT, 1}, {"value", MERVO_STORAGE_FIELD_TEXT, 0}}, log));
    for (const char* value : {"1", "2", "3"}) {
        Record row;
        ASSERT_OK(db.record_create(row.out()));
        ASSERT_OK(db.set_text(row.get(), "key", "same"));
        ASSERT_OK(db.set_text(row.get(), "value", value));
        ASSERT_OK(db.record_write(log.get(), row.get(), nullptr));
    }
    EXPECT_THAT(rows(log), ElementsAre("same:1", "same:2", "same:3"));
}

// Rows read back and passed to delete, as the statistics upload deletes what it sent, in a table without keys.
TEST_F(Sqlite, DeletesEveryRowEqualToARecordThatSetsAllFields) {
    Table table;
    ASSERT_OK(
        create("sent", {{"client", MERVO_STORAGE_FIELD_TEXT, 0}, {"blob", MERVO_STORAGE_FIELD_BINARY, 0}}, table));
    const auto write = [&](const char* client, const char* blob) {
        Record row;
        ASSERT_OK(db.record_create(row.out()));
        if (client) {
            ASSERT_OK(db.set_text(row.get(), "client", client));
        }
        ASSERT_OK(db.set_binary(row.get(), "blob", blob, std::strlen(blob)));
        ASSERT_OK(db.record_write(table.get(), row.get(), nullptr));
    };
    write("c1", "same");
    write("c1", "same");
    write("c1", "other");
    write("c2", "same");
    write(nullptr, "same");

    Record read;
    {
        Cursor cursor;
        ASSERT_OK(db.query(table.get(), nullptr, cursor.out()));
        ASSERT_OK(db.cursor_next(cursor.get(), read.out()));
    }
    ASSERT_OK(db.record_delete(table.get(), read.get(), nullptr));
    // The same fields under names of another case select the same rows.
    Record spelled;
    ASSERT_OK(db.record_create(spelled.out()));
    ASSERT_OK(db.set_text(spelled.get(), "CLIENT", "c2"));
    ASSERT_OK(db.set_binary(spelled.get(), "Blob", "same", 4));
    ASSERT_OK(db.record_delete(table.get(), spelled.get(), nullptr));

    std::vector<std::string> left;
    Cursor cursor;
    ASSERT_OK(db.query(table.get(), nullptr, cursor.out()));
    for (Record row; db.cursor_next(cursor.get(), row.out()) == 0; row.reset()) {
        const char* client = "-";
        const void* blob = nullptr;
        uint64_t size = 0;
        db.get_text(row.get(), "client", &client);
        ASSERT_OK(db.get_binary(row.get(), "blob", &blob, &size));
        left.push_back(std::string(client) + ":" + std::string(static_cast<const char*>(blob), size));
    }
    EXPECT_THAT(left, ElementsAre("c1:other", "-:same"));
}

// A table as the provider made it before rows had a digest: it is still written, searched and deleted from.
TEST_F(Sqlite, KeepsUsingATableWithoutTheDigestColumn) {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(folder.path("old.db").c_str(), &file), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(file,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE \"_mervo_fields\" (tbl TEXT NOT NULL COLLATE NOCASE, ord INTEGER, name TEXT,"
                           " type INTEGER, flags INTEGER);"
                           "CREATE TABLE \"old\" (\"_mervo_row\" INTEGER PRIMARY KEY, \"key\" TEXT);"
                           "INSERT INTO \"_mervo_fields\" VALUES ('old', 0, 'key', 1, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(file);

    Table table;
    ASSERT_OK(db.table_open("old.db", "old", where(), 2, table.out()));
    for (const char* key : {"a", "b"}) {
        Record row;
        ASSERT_OK(db.record_create(row.out()));
        ASSERT_OK(db.set_text(row.get(), "key", key));
        ASSERT_OK(db.record_write(table.get(), row.get(), nullptr));
    }
    EXPECT_THAT(rows(table), ElementsAre("a:-", "b:-"));
    Record key;
    ASSERT_OK(db.record_create(key.out()));
    ASSERT_OK(db.set_text(key.get(), "key", "a"));
    EXPECT_THAT(rows(table, key.get()), ElementsAre("a:-"));
    ASSERT_OK(db.record_delete(table.get(), key.get(), nullptr));
    EXPECT_THAT(rows(table), ElementsAre("b:-"));
}

TEST_F(Sqlite, RefusesFieldsAndValuesThatTheTableDoesNotHave) {
    Table table;
    create_keyed(table);
    Record record;
    ASSERT_OK(db.record_create(record.out()));
    ASSERT_OK(db.set_text(record.get(), "unknown", "x"));
    EXPECT_RESULT(db.record_write(table.get(), record.get(), nullptr), 0x90800340);
    Record wrong;
    ASSERT_OK(db.record_create(wrong.out()));
    ASSERT_OK(db.set_integer(wrong.get(), "key", 5));
    Cursor cursor;
    EXPECT_RESULT(db.query(table.get(), wrong.get(), cursor.out()), 0x90800341);

    const char* text = nullptr;
    uint64_t number = 0;
    EXPECT_RESULT(db.get_text(wrong.get(), "value", &text), 0x10800003);
    EXPECT_RESULT(db.get_text(wrong.get(), "key", &text), 0x90800341);
    EXPECT_OK(db.get_integer(wrong.get(), "key", &number));
    EXPECT_EQ(number, 5u);

    Schema schema;
    ASSERT_OK(db.schema_create(schema.out()));
    EXPECT_RESULT(db.field_add(schema.get(), "_mervo_row", MERVO_STORAGE_FIELD_TEXT, 0), 0x90800001);
    ASSERT_OK(db.field_add(schema.get(), "twice", MERVO_STORAGE_FIELD_TEXT, 0));
    EXPECT_RESULT(db.field_add(schema.get(), "TWICE", MERVO_STORAGE_FIELD_TEXT, 0), 0x90800501);
}

TEST_F(Sqlite, KeepsRecordsAndCursorsApartFromTheirTables) {
    Table table;
    create_keyed(table);
    for (const char* key : {"a", "b", "c"}) ASSERT_OK(put(table, key, "v"));

    Cursor outer;
    ASSERT_OK(db.query(table.get(), nullptr, outer.out()));
    Record first;
    ASSERT_OK(db.cursor_next(outer.get(), first.out()));
    // Another walk inside the first, and writes while both are open.
    EXPECT_THAT(rows(table), ElementsAre("a:v", "b:v", "c:v"));
    Record doomed;
    ASSERT_OK(db.record_create(doomed.out()));
    ASSERT_OK(db.set_text(doomed.get(), "key", "b"));
    ASSERT_OK(db.record_delete(table.get(), doomed.get(), nullptr));
    ASSERT_OK(put(table, "d", "v"));
    ASSERT_OK(db.compact("store.db", where()));
    Record next;
    ASSERT_OK(db.cursor_next(outer.get(), next.out()));
    const char* key = nullptr;
    ASSERT_OK(db.get_text(next.get(), "key", &key));
    EXPECT_STREQ(key, "c");
    EXPECT_RESULT(db.cursor_next(outer.get(), nullptr), 0x10800503);

    // The record read outlives cursor and table, and can be changed and written again.
    outer.reset();
    table.reset();
    ASSERT_OK(db.set_text(first.get(), "value", "changed"));
    Table reopened;
    ASSERT_OK(db.table_open("store.db", "entries", where(), 2, reopened.out()));
    Table twice;
    ASSERT_OK(db.table_open("store.db", "entries", where(), 2, twice.out()));
    ASSERT_OK(db.record_write(reopened.get(), first.get(), nullptr));
    EXPECT_THAT(rows(twice), ElementsAre("c:v", "d:v", "a:changed"));
    ASSERT_OK(db.record_delete(twice.get(), first.get(), nullptr));
    EXPECT_THAT(rows(reopened), ElementsAre("c:v", "d:v"));

    // A dropped table's handles answer a failure, also once a table of the name is made again.
    Cursor open_walk;
    ASSERT_OK(db.query(twice.get(), nullptr, open_walk.out()));
    ASSERT_OK(db.table_drop("store.db", "ENTRIES", where()));
    Table remade;
    create_keyed(remade);
    EXPECT_RESULT(put(reopened, "e", "v"), 0x90800505);
    EXPECT_RESULT(db.cursor_next(open_walk.get(), nullptr), 0x90800505);
    EXPECT_RESULT(db.table_flush(twice.get()), 0x90800505);
    EXPECT_THAT(rows(remade), IsEmpty());
}

TEST_F(Sqlite, AppliesATransactionAtItsEndStoreByStore) {
    Table table, other;
    create_keyed(table);
    ASSERT_OK(create("entries", {{"key", MERVO_STORAGE_FIELD_TEXT, 3}, {"value", MERVO_STORAGE_FIELD_TEXT, 0}}, other,
                     "other.db"));
    ASSERT_OK(put(table, "kept", "v"));

    void* transaction = nullptr;
    ASSERT_OK(db.transaction_begin(&transaction));
    // One record, reused for each write; the table is closed before the end.
    Record record;
    fill(record, "a", "1", 0);
    ASSERT_OK(db.record_write(table.get(), record.get(), transaction));
    ASSERT_OK(db.set_text(record.get(), "key", "b"));
    ASSERT_OK(db.record_write(table.get(), record.get(), transaction));
    Record key;
    ASSERT_OK(db.record_create(key.out()));
    ASSERT_OK(db.set_text(key.get(), "key", "kept"));
    ASSERT_OK(db.record_delete(table.get(), key.get(), transaction));
    Record row;
    ASSERT_OK(db.record_create(row.out()));
    ASSERT_OK(db.set_text(row.get(), "key", "x"));
    ASSERT_OK(db.record_write(other.get(), row.get(), transaction));

    // Meanwhile other tables come and go, and another transaction runs.
    Table scratch;
    ASSERT_OK(create("scratch", {{"key", MERVO_STORAGE_FIELD_TEXT, 1}}, scratch));
    void* inner = nullptr;
    ASSERT_OK(db.transaction_begin(&inner));
    ASSERT_OK(db.record_write(scratch.get(), row.get(), inner));
    ASSERT_OK(db.transaction_end(inner));
    scratch.reset();
    ASSERT_OK(db.table_drop("store.db", "scratch", where()));

    EXPECT_THAT(rows(table), ElementsAre("kept:v"));
    table.reset();
    ASSERT_OK(db.transaction_end(transaction));
    Table reopened;
    ASSERT_OK(db.table_open("store.db", "entries", where(), 2, reopened.out()));
    EXPECT_THAT(rows(reopened), ElementsAre("a:1", "b:1"));
    EXPECT_THAT(rows(other), ElementsAre("x:-"));

    // A store whose part fails applies none of it; the other store's part stands.
    ASSERT_OK(db.transaction_begin(&transaction));
    ASSERT_OK(put(reopened, "c", "1", 0, transaction));
    Record unknown;
    ASSERT_OK(db.record_create(unknown.out()));
    ASSERT_OK(db.set_text(unknown.get(), "key", "y"));
    ASSERT_OK(db.record_write(other.get(), unknown.get(), transaction));
    Record clash;
    ASSERT_OK(db.record_create(clash.out()));
    ASSERT_OK(db.set_text(clash.get(), "key", "z"));
    ASSERT_OK(db.record_write(other.get(), clash.get(), transaction));
    ASSERT_OK(db.table_drop("other.db", "entries", where()));
    Table remade;
    ASSERT_OK(create("entries", {{"key", MERVO_STORAGE_FIELD_INTEGER, 1}}, remade, "other.db"));
    EXPECT_OK(db.transaction_end(transaction));  // the dropped table's writes went with it
    EXPECT_THAT(rows(reopened), ElementsAre("a:1", "b:1", "c:1"));
}

TEST_F(Sqlite, RollsBackTheStoreOfAFailedChange) {
    Table table;
    create_keyed(table);
    void* transaction = nullptr;
    ASSERT_OK(db.transaction_begin(&transaction));
    ASSERT_OK(put(table, "a", "1", 0, transaction));
    Record empty;
    ASSERT_OK(db.record_create(empty.out()));
    EXPECT_RESULT(db.record_write(table.get(), empty.get(), transaction), 0x90800001);
    void* abandoned = nullptr;
    ASSERT_OK(db.transaction_begin(&abandoned));
    ASSERT_OK(put(table, "never", "1", 0, abandoned));
    mervo_storage_sqlite_transaction_abandon(abandoned);
    ASSERT_OK(db.transaction_end(transaction));
    EXPECT_THAT(rows(table), ElementsAre("a:1"));
}

TEST_F(Sqlite, RefusesWritesPastTheSizeLimitButNeverDeletes) {
    Table table;
    create_keyed(table);
    const std::string chunk(size_t{40} * 1024, 'x');
    mervo_storage_sqlite_set_size_limit(uint64_t{256} * 1024);
    int stored = 0;
    mervo_result answer = 0;
    while (stored < 10 && (answer = put(table, std::to_string(stored).c_str(), chunk.c_str())) == 0) ++stored;
    EXPECT_RESULT(answer, 0x90800048);
    EXPECT_GE(stored, 3);

    // Full, the store refuses a write at once also in a transaction, but deletes; a delete makes room.
    void* transaction = nullptr;
    ASSERT_OK(db.transaction_begin(&transaction));
    EXPECT_RESULT(put(table, "late", chunk.c_str(), 0, transaction), 0x90800048);
    Record key;
    ASSERT_OK(db.record_create(key.out()));
    ASSERT_OK(db.set_text(key.get(), "key", "0"));
    EXPECT_OK(db.record_delete(table.get(), key.get(), transaction));
    ASSERT_OK(db.transaction_end(transaction));
    EXPECT_OK(put(table, "late", chunk.c_str()));
    EXPECT_RESULT(put(table, "later", chunk.c_str()), 0x90800048);
    EXPECT_EQ(rows(table).size(), size_t(stored));
}

TEST_F(Sqlite, ReportsADamagedFileAsNeitherAbsentNorEmpty) {
    folder.write("store.db", std::string(8192, 'j'));
    Table table;
    const mervo_result opened = db.table_open("store.db", "entries", where(), 2, table.out());
    EXPECT_TRUE(vorn_failed(opened));
    EXPECT_NE(opened & 0xFFFF, 0x0003u);
    EXPECT_NE(opened & 0xFFFF, 0x0500u);

    mervo_storage_validation validation{};
    ASSERT_OK(db.validate("store.db", where(), &validation));
    EXPECT_EQ(validation.code, 0x90800526u);
    EXPECT_STREQ(validation.description, "Store file is damaged");
    ASSERT_OK(db.validate("absent.db", where(), &validation));
    EXPECT_EQ(validation.code, 0x10800500u);
}

// A location is UTF-8, as every text of the interface, whatever code page the system has.
TEST_F(Sqlite, OpensStoresInAFolderNamedBeyondAscii) {
    const std::u8string name = u8"St\u00f6res \u20ac \u65e5\u672c";
    const std::filesystem::path beyond = std::filesystem::path(folder.path()) / name;
    ASSERT_TRUE(std::filesystem::create_directory(beyond));
    location = folder.path() + "/" + std::string(name.begin(), name.end());
    {
        Table table;
        create_keyed(table);
        ASSERT_OK(put(table, "a", "first"));
    }
    EXPECT_TRUE(std::filesystem::exists(beyond / "store.db"));
    Table opened;
    ASSERT_OK(db.table_open("store.db", "entries", where(), 2, opened.out()));
    EXPECT_THAT(rows(opened), ElementsAre("a:first"));

    // A location that is not UTF-8 is refused (on Windows it names no path), not thrown.
    location = folder.path() + "/\xff\xfe";
    Table refused;
    const mervo_result answer = create("entries", {{"key", MERVO_STORAGE_FIELD_TEXT, 1}}, refused);
    EXPECT_TRUE(vorn_failed(answer)) << std::hex << answer;
}

TEST_F(Sqlite, UsesTheDefaultFolderForANullLocation) {
    Schema schema;
    ASSERT_OK(db.schema_create(schema.out()));
    ASSERT_OK(db.field_add(schema.get(), "key", MERVO_STORAGE_FIELD_TEXT, 1));
    mervo_storage_sqlite_set_folder(where());
    Table table;
    ASSERT_OK(db.table_create("default.db", "entries", nullptr, schema.get(), table.out()));
    mervo_storage_sqlite_set_folder(nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.path("default.db")));

    // Unset, it is the current folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    Table opened;
    EXPECT_OK(db.table_open("default.db", "entries", nullptr, 2, opened.out()));
    std::filesystem::current_path(before);
}

TEST_F(Sqlite, LetsThreadsWaitForOneAnother) {
    Table table;
    create_keyed(table);
    constexpr int threads = 8, writes = 50;
    support::run_on_threads(threads, [&](int index) {
        Table own;
        ASSERT_OK(db.table_open("store.db", "entries", where(), 2, own.out()));
        for (int i = 0; i < writes; ++i) {
            const std::string key = std::to_string(index) + "-" + std::to_string(i);
            void* transaction = nullptr;
            ASSERT_OK(db.transaction_begin(&transaction));
            ASSERT_OK(put(own, key.c_str(), "v", 0, i % 2 ? transaction : nullptr));
            ASSERT_OK(db.transaction_end(transaction));
            EXPECT_FALSE(rows(own).empty());
        }
    });
    EXPECT_EQ(rows(table).size(), size_t{threads} * writes);
}

}  // namespace
