// The SQLite storage provider. Every store is one database file in write-ahead-log mode, with one connection for the
// process that all callers share; one lock makes them wait for one another, so no call ever answers "busy". A table
// is an SQL table whose fields are columns behind a row number that keeps the order of writing and an indexed digest of
// all fields; its schema is kept in the file beside it, so that an open gives back exactly what the create was given.
#include "sqlite_provider.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---- Answers ----

constexpr mervo_result invalid_argument = 0x90800001;
// The codes that begin with 0x1 tell of something not there (no match, no store, no more records,
// no value), those with 0x9 of a refusal or a failure. All are nonzero, so the `if (result)` tests
// below stop on both kinds.
constexpr mervo_result no_match = 0x10800003;
constexpr mervo_result too_large = 0x90800048;
// Also the answer for a table that its store does not have: table_open and table_drop return it
// when schema_read finds no fields.
constexpr mervo_result store_absent = 0x10800500;
constexpr mervo_result folder_absent = 0x90800500;
constexpr mervo_result invalid_schema = 0x90800501;
constexpr mervo_result end_of_records = 0x10800503;
constexpr mervo_result table_dropped = 0x90800505;
constexpr mervo_result table_exists = 0x90800507;
constexpr mervo_result read_error = 0x90800523;
constexpr mervo_result write_error = 0x90800524;
constexpr mervo_result damaged_file = 0x90800526;
constexpr mervo_result field_missing = 0x90800340;
constexpr mervo_result field_invalid = 0x90800341;
// The same number as no_match, under the name that fits a record without the field.
constexpr mervo_result value_absent = 0x10800003;

// Turns a SQLite code into a provider code. The mask drops the extended part:
// SQLITE_CONSTRAINT_UNIQUE, 2067 or 0x813, becomes 0x13, which is SQLITE_CONSTRAINT. `otherwise`
// is the caller's word on whether it was reading or writing, for codes with no answer of their
// own.
mervo_result sqlite_failure(int code, mervo_result otherwise) {
    switch (code & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return damaged_file;
        case SQLITE_FULL: return too_large;
        case SQLITE_CONSTRAINT: return table_exists;
        default: return otherwise;
    }
}

// ---- Schemas and records ----

struct Field {
    std::string name;
    uint32_t type;
    // A combination of the MERVO_STORAGE_FLAG bits. field_add refuses UNIQUE on its own.
    uint32_t flags;
};

// The order of the fields carries meaning: it is the `ord` column of the stored schema, the order
// of the columns in a select and the order in which the digest runs over them.
struct Schema {
    std::vector<Field> fields;
};

// One field's value. `type` tells which member holds it: `integer` for
// MERVO_STORAGE_FIELD_INTEGER, otherwise `bytes`.
struct Value {
    uint32_t type = 0;
    std::string bytes;  // text or binary
    uint64_t integer = 0;

    uint64_t size() const { return type == MERVO_STORAGE_FIELD_INTEGER ? 8 : bytes.size(); }
};

// Fields in the order in which they were first set. Table::where and apply write one "?" for each
// entry in this order and bind_values binds in the same order, so nothing may reorder a record
// between the two.
struct Record {
    std::vector<std::pair<std::string, Value>> fields;

    // Compares names byte for byte, while the Table methods ignore case. The pointer goes into the
    // vector, so it lasts only until a new field is added.
    Value* find(std::string_view name) {
        const auto found = std::ranges::find(fields, name, &std::pair<std::string, Value>::first);
        return found != fields.end() ? &found->second : nullptr;
    }

    // A field set again keeps its place and takes the new value, with its new type. Pointers that
    // get_text or get_binary gave for the old value end here.
    void set(const char* name, Value value) {
        if (Value* old = find(name)) {
            *old = std::move(value);
        } else {
            fields.emplace_back(name, std::move(value));
        }
    }

    // An estimate for the size limit and the read-ahead, not the size on disk: name, value and 8
    // bytes more for each field. An integer "id" and the text "abc" in "name" make (2 + 8 + 8) +
    // (4 + 3 + 8) = 33.
    uint64_t size() const {
        uint64_t total = 0;
        for (const auto& [name, value] : fields) total += name.size() + value.size() + 8;
        return total;
    }
};

// Names of different length are never equal, as the ranges must match to their ends.
bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Makes a quoted SQL identifier, since names cannot be bound as parameters. A quote inside is
// doubled, so a"b becomes "a""b" and cannot end the name early.
std::string sql_name(std::string_view name) {
    std::string text = "\"";
    for (const char c : name) {
        text += c;
        if (c == '"') text += '"';
    }
    return text + '"';
}

// The column that keeps the order of writing. No field may take its name.
constexpr std::string_view row_column = "_mervo_row";
// The indexed column of a digest over all of a row's fields. A query or delete that sets every field (as a caller does
// that deletes the very rows it read) finds them through it, where fields without a key would mean reading the whole
// table for each. No field may take its name.
constexpr std::string_view digest_column = "_mervo_digest";
// The schemas of a store's tables.
constexpr std::string_view fields_table = "_mervo_fields";

// ---- Stores ----

struct Store {
    // The normalized UTF-8 path, the same text that is this store's key in Shared::stores.
    std::string path;
    sqlite3* db = nullptr;
    // Prepared statements by their SQL text, owned here and lent out by Statement. Each text has
    // one entry, so two live Statements with the same text would step and reset the same object.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements;
    uint64_t changes = 0;                   // writes applied, for cursors that read ahead
    std::map<std::string, uint64_t> drops;  // by lower-case table name: how often it was dropped
    uint64_t pending = 0;                   // bytes gathered by open transactions

    // Runs when the last table, cursor or pending change that holds the store is gone. The
    // statements go first, because sqlite3_close refuses to close a connection that still has
    // some.
    ~Store() {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Looks up without inserting, so a table that was never dropped counts as 0 and leaves no
    // entry.
    uint64_t drop_count(const std::string& key) const {
        const auto found = drops.find(key);
        return found != drops.end() ? found->second : 0;
    }
};

// Table names are compared without regard to case, as SQL does.
std::string lower(std::string_view name) {
    std::string key(name);
    // The unsigned char matters: std::tolower is undefined for negative values, which bytes from
    // 0x80 on would be where char is signed.
    std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// A prepared statement of a store, reset when it goes out of scope.
class Statement {
public:
    // Takes the statement from the store's cache or prepares and caches it. A failed prepare
    // leaves statement_ null and is not cached; its code comes out at the first step(). Cached
    // statements outlive changes of the SQL schema, since SQLite prepares those made with
    // sqlite3_prepare_v2 again by itself.
    Statement(Store& store, const std::string& sql) {
        const auto found = store.statements.find(sql);
        if (found != store.statements.end()) {
            statement_ = found->second;
            return;
        }
        prepared_ = sqlite3_prepare_v2(store.db, sql.c_str(), -1, &statement_, nullptr);
        if (prepared_ == SQLITE_OK) store.statements.emplace(sql, statement_);
    }
    // The statement itself stays in the cache. The reset ends a walk that stopped at a row, which
    // would otherwise keep its read transaction open, and clearing the bindings drops pointers to
    // values that may be freed next.
    ~Statement() {
        if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return prepared_; }
    sqlite3_stmt* get() const { return statement_; }

    // Text and binary are bound with SQLITE_STATIC, so SQLite keeps the pointer and makes no copy:
    // the value must stay unchanged until the Statement is gone.
    void bind(int index, const Value& value) {
        switch (value.type) {
            case MERVO_STORAGE_FIELD_INTEGER:
                // SQLite's integers are signed, so the upper half of the range is stored as
                // negative numbers. 2^64 - 1 goes in as -1, and the cast in Table::read brings it
                // back.
                sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(value.integer));
                break;
            case MERVO_STORAGE_FIELD_TEXT:
                sqlite3_bind_text(statement_, index, value.bytes.data(), static_cast<int>(value.bytes.size()),
                                  SQLITE_STATIC);
                break;
            default:
                // An empty binary goes in as a blob of length 0, not as NULL. Table::read takes
                // NULL for a field that was not set, and "= ?" never matches NULL.
                if (value.bytes.empty()) {
                    sqlite3_bind_zeroblob(statement_, index, 0);
                } else {
                    sqlite3_bind_blob(statement_, index, value.bytes.data(), static_cast<int>(value.bytes.size()),
                                      SQLITE_STATIC);
                }
        }
    }

    // SQLITE_ROW, SQLITE_DONE or a failure.
    int step() { return statement_ ? sqlite3_step(statement_) : prepared_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int prepared_ = SQLITE_OK;
};

// Runs a statement without results.
mervo_result run(Store& store, const std::string& sql, mervo_result otherwise = write_error) {
    Statement statement(store, sql);
    const int stepped = statement.step();
    return stepped == SQLITE_DONE || stepped == SQLITE_ROW ? 0 : sqlite_failure(stepped, otherwise);
}

// Everything shared between callers, under one lock.
struct Shared {
    // Guards all of this and also every Store, its connection and its cached statements. The
    // helpers that touch them take no lock themselves: the provider's entry points hold it, and as
    // the mutex is not recursive, one entry point must not call another that locks.
    std::mutex lock;
    // By normalized path. The pointers are weak, so that a file is closed when its last user lets
    // go; an expired entry stays and is filled again by the next store_get.
    std::map<std::string, std::weak_ptr<Store>> stores;
    // The folder for calls that give no location. Empty means the current directory.
    std::string folder;
    // The most bytes one store may use, as room_for counts them; 0 is no limit.
    uint64_t size_limit = 0;
};

Shared& shared() {
    static Shared state;
    return state;
}

// A store name is one file name directly in its folder. Both separators are refused on every
// system, so "a/b" and "a\b" are no names anywhere.
bool valid_store_name(const char* store) {
    if (!store || !*store) return false;
    const std::string_view name(store);
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// Locations and SQLite's file names are UTF-8, whatever code page the system has (a narrow path on Windows is in it).
std::filesystem::path store_path(const char* store, const char* location) {
    // Reads the shared folder, so the lock must be held. A null location means that folder, while
    // an empty one means the current directory. The reference keeps the temporary string alive to
    // the end of the function.
    const std::string& folder = location ? std::string(location) : shared().folder;
    const auto utf8 = [](std::string_view text) { return std::u8string(text.begin(), text.end()); };
    return std::filesystem::path(utf8(folder.empty() ? "." : folder)) / utf8(store);
}

std::string utf8_name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

// SQLite calls this when another connection, such as one of another process, holds a lock it
// needs. Nonzero means try again, so it waits a millisecond at a time for as long as it takes; 0
// would let SQLITE_BUSY out to the caller. The provider's own lock stays held meanwhile.
int wait_for_others(void*, int) {
    sqlite3_sleep(1);
    return 1;
}

// The store of that file, opened once for all callers. Without `create`, an absent file is the status 0x10800500.
mervo_result store_get(const char* store, const char* location, bool create, std::shared_ptr<Store>* out) {
    if (!valid_store_name(store)) return invalid_argument;
    std::filesystem::path path;
    std::string key;
    try {
        path = store_path(store, location);
        // Normalizing is done on the text alone, so that "data/./a.db" and "data/a.db" find the
        // same open store instead of making a second connection.
        key = utf8_name(path.lexically_normal());
    } catch (const std::filesystem::filesystem_error&) {
        return invalid_argument;  // not UTF-8, or no name of this system
    }
    // A store that is already open is given out without a look at the disk. An unknown key leaves
    // an empty entry here, which is harmless, as an empty weak pointer locks to null just like an
    // expired one.
    if (auto open = shared().stores[key].lock()) {
        *out = std::move(open);
        return 0;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (!create) return store_absent;
        // Only the file is ever created, never its folder.
        if (!std::filesystem::is_directory(path.parent_path(), error)) return folder_absent;
    }
    auto opened = std::make_shared<Store>();
    opened->path = key;
    // Without the create flag, SQLite does not make a new file even if the old one vanished after
    // the check above.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite usually gives a handle even when the open fails, and the destructor of `opened`
    // closes it. When creating, a failure is put down to the folder.
    if (const int code = sqlite3_open_v2(key.c_str(), &opened->db, flags, nullptr); code != SQLITE_OK) {
        return create ? folder_absent : sqlite_failure(code, read_error);
    }
    // Set before the first statement, so that the switch of the journal mode and the setup below
    // already wait for other processes.
    sqlite3_busy_handler(opened->db, wait_for_others, nullptr);
    // The NOCASE collation makes schema_read and table_drop find a table in any spelling of its
    // name, in step with the lower-case keys of Store::drops.
    const std::string setup = "CREATE TABLE IF NOT EXISTS " + sql_name(fields_table) +
                              " (tbl TEXT NOT NULL COLLATE NOCASE, ord INTEGER, name TEXT, type INTEGER,"
                              " flags INTEGER)";
    // SQLite opens files lazily, so this is the first statement that reads the file: one that is
    // not a database shows up here as SQLITE_NOTADB and is answered as damaged_file.
    if (const int code = sqlite3_exec(opened->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) {
        return sqlite_failure(code, read_error);
    }
    if (const mervo_result result = run(*opened, setup)) return result;
    // Entered only once everything has worked. On each earlier return `opened` is dropped and its
    // connection closed, so no half-prepared store can be found later.
    shared().stores[key] = opened;
    *out = std::move(opened);
    return 0;
}

// The fields of a table, empty when it is absent.
mervo_result schema_read(Store& store, std::string_view table, Schema* schema) {
    // An absent table is no failure: the result is 0 and the schema stays empty. Callers can rely
    // on that sign because table_create refuses a schema without fields.
    Statement statement(store,
                        "SELECT name, type, flags FROM " + sql_name(fields_table) + " WHERE tbl = ? ORDER BY ord");
    sqlite3_bind_text(statement.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    for (;;) {
        const int stepped = statement.step();
        if (stepped == SQLITE_DONE) return 0;
        if (stepped != SQLITE_ROW) return sqlite_failure(stepped, read_error);
        // SQLite's text is good only until the next step, and the std::string in Field copies it
        // in time.
        schema->fields.push_back({reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                                  static_cast<uint32_t>(sqlite3_column_int(statement.get(), 1)),
                                  static_cast<uint32_t>(sqlite3_column_int(statement.get(), 2))});
    }
}

// Bytes in use: the pages that are not free.
uint64_t bytes_in_use(Store& store) {
    auto pragma = [&](const char* name) -> uint64_t {
        Statement statement(store, std::string("PRAGMA ") + name);
        return statement.step() == SQLITE_ROW ? static_cast<uint64_t>(sqlite3_column_int64(statement.get(), 0)) : 0;
    };
    const uint64_t pages = pragma("page_count"), free_pages = pragma("freelist_count");
    return (pages > free_pages ? pages - free_pages : 0) * pragma("page_size");
}

// Adds up what the file uses, what open transactions have gathered and the new record. With a
// limit of 1000000, 900000 in use and 60000 pending, a record of 50000 is too large and one of
// 40000 still fits, since reaching the limit exactly is allowed.
mervo_result room_for(Store& store, const Record& record) {
    const uint64_t limit = shared().size_limit;
    if (limit && bytes_in_use(store) + store.pending + record.size() > limit) return too_large;
    return 0;
}

// ---- Tables and the statements over them ----

struct Table {
    // Keeps the connection open for as long as the table is held by a caller, a cursor or a
    // transaction.
    std::shared_ptr<Store> store;
    std::string name;
    std::string key;  // lower case
    uint64_t drops;   // the store's count when it was opened: another means it was dropped since
    Schema schema;
    bool has_digest;  // false for a table that an older provider made: it is searched by its fields alone

    // Stays true even when a table of the same name is created again, because the count only
    // grows. The counts live in memory and start at 0 with a new Store, but every Table holds its
    // Store, so none can outlive the count it compares with.
    bool dropped() const { return store->drop_count(key) != drops; }

    const Field* field(std::string_view field_name) const {
        const auto found =
            std::ranges::find_if(schema.fields, [&](const Field& f) { return same_name(f.name, field_name); });
        return found != schema.fields.end() ? &*found : nullptr;
    }

    // Begins with a comma so that it can follow the row column: for the fields a and b it is `,
    // "a", "b"`. cursor_next, which selects the fields alone, cuts that comma off.
    std::string columns() const {
        std::string text;
        for (const Field& f : schema.fields) text += ", " + sql_name(f.name);
        return text;
    }

    // The value that `record` gives the field, if any.
    static const Value* value_of(const Record& record, const Field& f) {
        const auto found =
            std::ranges::find_if(record.fields, [&](const auto& entry) { return same_name(entry.first, f.name); });
        return found != record.fields.end() ? &found->second : nullptr;
    }

    // FNV-1a over every field in the schema's order, an absent one included. Stored files hold it: it never changes.
    int64_t digest(const Record& record) const {
        // Goes by the schema's order, not the record's, so two records with the same values set in
        // different order get the same digest.
        uint64_t hash = 0xCBF29CE484222325;
        const auto mix = [&](const void* data, size_t size) {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 0x100000001B3;
        };
        for (const Field& f : schema.fields) {
            const Value* value = value_of(record, f);
            const unsigned char present = value ? 1 : 0;
            // The mark and the length keep neighbouring values apart: without lengths, "ab" and
            // "c" would give the same bytes as "a" and "bc", and without marks an absent field
            // would leave no trace.
            mix(&present, 1);
            if (!value) continue;
            const uint64_t size = value->size();
            mix(&size, sizeof size);
            if (value->type == MERVO_STORAGE_FIELD_INTEGER) {
                mix(&value->integer, sizeof value->integer);
            } else {
                mix(value->bytes.data(), value->bytes.size());
            }
        }
        return static_cast<int64_t>(hash);
    }

    // Whether `record` sets every field, so that its digest selects the rows it can be equal to.
    bool selects_by_digest(const Record& record) const {
        // A field missing from a key means that any value will do, but the stored digest covers
        // the value the row has. So the digest of a partial key would miss rows it should match,
        // and only a full one may use it.
        return has_digest && !record.fields.empty() &&
               std::ranges::all_of(schema.fields, [&](const Field& f) { return value_of(record, f) != nullptr; });
    }

    // "WHERE a = ? AND b = ?" over the fields of `record`, which must all be the table's, and the digest's "= ?" last
    // when it sets every field.
    mervo_result where(const Record& record, std::string* text) const {
        // Expects `text` to be empty. A record with both fields of a table set gives ` WHERE "id"
        // = ? AND "name" = ? AND "_mervo_digest" = ?`, one with "id" alone stops after the first.
        // An empty record adds nothing, so it selects the whole table. The names come from the
        // schema, in its spelling.
        for (const auto& [field_name, value] : record.fields) {
            const Field* f = field(field_name);
            if (!f) return field_missing;
            if (f->type != value.type) return field_invalid;
            *text += (text->empty() ? " WHERE " : " AND ") + sql_name(f->name) + " = ?";
        }
        // The digest only narrows the search through its index. The comparisons of the fields stay
        // in the text, so another row that happens to share the digest is not taken.
        if (selects_by_digest(record)) *text += " AND " + sql_name(digest_column) + " = ?";
        return 0;
    }

    // The record of the current row of `statement`, whose columns from `first` are the table's fields.
    Record read(sqlite3_stmt* statement, int first) const {
        Record record;
        int column = first;
        for (const Field& f : schema.fields) {
            const int index = column++;
            // A field that was not set when the row was written is left out of the record, so
            // get_value answers value_absent for it.
            if (sqlite3_column_type(statement, index) == SQLITE_NULL) continue;
            Value value{.type = f.type};
            if (f.type == MERVO_STORAGE_FIELD_INTEGER) {
                value.integer = static_cast<uint64_t>(sqlite3_column_int64(statement, index));
            } else {
                const auto* data = static_cast<const char*>(
                    f.type == MERVO_STORAGE_FIELD_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, index))
                                                       : sqlite3_column_blob(statement, index));
                // The length comes from SQLite, so bytes of zero within a value are kept. For an
                // empty blob SQLite gives a null pointer, which the empty text stands in for.
                value.bytes.assign(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(statement, index)));
            }
            record.fields.emplace_back(f.name, std::move(value));
        }
        return record;
    }
};

// Binds the values of `record` from 1 on, in its order, as `where` and a write name them; then the digest, when
// `where` selects by it or for a write.
void bind_values(Statement& statement, const Table& table, const Record& record, bool write) {
    // SQLite counts parameters from 1. After the loop `index` is the one behind the last value,
    // where both `where` and apply put the digest's mark.
    int index = 1;
    for (const auto& [field_name, value] : record.fields) statement.bind(index++, value);
    // A write stores the digest even for a partial record, with its absent fields counted as
    // absent. This condition must agree with the SQL text, or a mark would stay unbound and read
    // as NULL.
    if (write ? table.has_digest : table.selects_by_digest(record)) {
        sqlite3_bind_int64(statement.get(), index, table.digest(record));
    }
}

enum class Change { write, remove };

// Makes one change, inside the transaction that apply_all has begun. Names and types are checked
// while the SQL is put together, so a bad record fails before anything runs.
mervo_result apply(const Table& table, Change change, const Record& record) {
    if (table.dropped()) return table_dropped;
    Store& store = *table.store;
    std::string sql;
    if (change == Change::write) {
        // An INSERT needs at least one column to name.
        if (record.fields.empty()) return invalid_argument;
        std::string names, marks;
        for (const auto& [field_name, value] : record.fields) {
            const Field* f = table.field(field_name);
            if (!f) return field_missing;
            if (f->type != value.type) return field_invalid;
            names += (names.empty() ? "" : ", ") + sql_name(f->name);
            marks += marks.empty() ? "?" : ", ?";
        }
        if (table.has_digest) {
            names += ", " + sql_name(digest_column);
            marks += ", ?";
        }
        // A row that clashes in the unique index is removed whole and the new one gets a fresh row
        // number, so it moves to the end of the order, and fields the new record leaves out become
        // NULL rather than keep their old value. Without a clash, equal records are simply added
        // as further rows.
        sql = "INSERT OR REPLACE INTO " + sql_name(table.name) + " (" + names + ") VALUES (" + marks + ")";
    } else {
        // An empty record leaves `where` empty, and the delete then takes every row of the table.
        std::string where;
        if (const mervo_result result = table.where(record, &where)) return result;
        sql = "DELETE FROM " + sql_name(table.name) + where;
    }
    Statement statement(store, sql);
    bind_values(statement, table, record, change == Change::write);
    const int stepped = statement.step();
    // A delete that matches no row also ends in SQLITE_DONE and is a success.
    if (stepped != SQLITE_DONE) return sqlite_failure(stepped, write_error);
    // Makes every cursor on the store give up its read-ahead. The count is not taken back on a
    // rollback; cursors then merely read rows again that had not changed.
    ++store.changes;
    return 0;
}

// A change that a transaction gathered: copies, since callers reuse the record and close the table before the end.
struct Pending {
    std::shared_ptr<Table> table;
    Change change;
    Record record;
};

struct Transaction {
    std::vector<Pending> changes;
};

// Borrows table and record, so that a single write needs no copy. The pointers need to hold only
// for the call of apply_all.
struct Step {
    const Table* table;
    Change change;
    const Record* record;
};

// Applies the changes of one store in order, all or none.
mervo_result apply_all(Store& store, const std::vector<Step>& changes) {
    // IMMEDIATE takes the write lock at the start, so any wait for another process happens here
    // and not after some changes have been made.
    if (const mervo_result result = run(store, "BEGIN IMMEDIATE")) return result;
    for (const Step& step : changes) {
        // The changes to a table that has been dropped since went with it.
        if (step.table->dropped()) continue;
        // apply would answer table_dropped for a dropped table and so undo all the others, which
        // is why such steps are passed over before it is called.
        if (const mervo_result result = apply(*step.table, step.change, *step.record)) {
            run(store, "ROLLBACK");
            return result;
        }
    }
    if (const mervo_result result = run(store, "COMMIT")) {
        // A COMMIT that fails can leave the transaction open, and the next BEGIN would then fail.
        // The result of the rollback is ignored, as the first failure is the one to report.
        run(store, "ROLLBACK");
        return result;
    }
    return 0;
}

// Takes back exactly what `change` added, as the gathered records are copies of the same size. It
// must run once for each transaction, at its end or when it is abandoned: the sum is unsigned and
// would wrap below 0.
void release_pending(const Transaction& transaction) {
    for (const Pending& change : transaction.changes) {
        if (change.change == Change::write) change.table->store->pending -= change.record.size();
    }
}

struct Cursor {
    std::shared_ptr<Table> table;
    // The row numbers of all matches at the time of the query. Rows written later do not appear in
    // the walk, and deleted ones are skipped by cursor_next.
    std::vector<int64_t> rows;
    size_t next = 0;
    // Rows read with the query, good while the store has not changed since.
    std::vector<Record> ahead;
    // Store::changes as it was at the query.
    uint64_t changes = 0;
};

// How much a query reads ahead, so that a short walk costs one statement.
constexpr uint64_t read_ahead_bytes = 1 << 20;

// The handles are bare pointers with no mark of their kind, so the cast cannot notice a handle of
// another kind. Each slot depends on the caller passing the object that its own create, open or
// query gave.
template <class T>
T* as(void* object) {
    return static_cast<T*>(object);
}

// What a caller holds of a table; the changes that a transaction gathers hold it too.
struct TableRef {
    std::shared_ptr<Table> table;
};

const Table& table_of(void* object) { return *as<TableRef>(object)->table; }

// Whether the table has the digest column. (A name that SQL cannot find may read as a text, so it is looked up.)
bool digest_kept(Store& store, const char* name) {
    Statement statement(store, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    sqlite3_bind_text(statement.get(), 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement.get(), 2, digest_column.data(), static_cast<int>(digest_column.size()), SQLITE_STATIC);
    return statement.step() == SQLITE_ROW;
}

// Takes the drop count at this moment, so the handle counts as dropped from the next drop on. The
// caller owns the result until table_close.
TableRef* open_table(const std::shared_ptr<Store>& store, const char* name, Schema schema) {
    const std::string key = lower(name);
    const uint64_t drops = store->drop_count(key);
    const bool has_digest = digest_kept(*store, name);
    return new TableRef{std::make_shared<Table>(Table{store, name, key, drops, std::move(schema), has_digest})};
}

// ---- The slots ----

mervo_result capabilities(uint32_t* capabilities) {
    if (!capabilities) return invalid_argument;
    *capabilities = MERVO_STORAGE_CAPABILITY_LISTS;
    return 0;
}

// What is wrong with the store goes into `validation` and the call itself still returns 0; only a
// missing `validation` or an unusable name fails the call.
mervo_result validate(const char* store, const char* location, mervo_storage_validation* validation) {
    if (!validation) return invalid_argument;
    const std::lock_guard held(shared().lock);
    *validation = {};
    std::shared_ptr<Store> opened;
    mervo_result found = store_get(store, location, false, &opened);
    if (found == invalid_argument) return found;
    if (found == 0) {
        // quick_check answers with the single row "ok", or with rows that each describe a problem.
        // The first row is therefore enough.
        Statement check(*opened, "PRAGMA quick_check");
        const int stepped = check.step();
        const char* answer =
            stepped == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)) : nullptr;
        if (!answer || std::string_view(answer) != "ok")
            found = stepped == SQLITE_ROW ? damaged_file : sqlite_failure(stepped, damaged_file);
    }
    validation->code = found;
    // The descriptions are string literals, so they outlast the call and must not be freed.
    validation->description = found == 0              ? "Store is sound"
                              : found == store_absent ? "Local data store not found"
                              : found == damaged_file ? "Store file is damaged"
                                                      : "Store cannot be read";
    return 0;
}

mervo_result compact(const char* store, const char* location) {
    const std::lock_guard held(shared().lock);
    std::shared_ptr<Store> opened;
    if (const mervo_result result = store_get(store, location, false, &opened)) return result;
    // In write-ahead-log mode the rebuilt database goes to the log first. The checkpoint after it
    // moves the pages into the file and cuts the log to nothing, so the order matters. VACUUM
    // cannot run inside a transaction, and none is open here, as gathered changes reach SQLite
    // only in transaction_end.
    if (const mervo_result result = run(*opened, "VACUUM")) return result;
    return run(*opened, "PRAGMA wal_checkpoint(TRUNCATE)");
}

mervo_result table_drop(const char* store, const char* table, const char* location) {
    if (!table || !*table) return invalid_argument;
    const std::lock_guard held(shared().lock);
    std::shared_ptr<Store> opened;
    if (const mervo_result result = store_get(store, location, false, &opened)) return result;
    Schema schema;
    if (const mervo_result result = schema_read(*opened, table, &schema)) return result;
    if (schema.fields.empty()) return store_absent;
    // The table and its entries in the list of schemas go in one transaction, so a failure cannot
    // leave one without the other. SQLite removes the table's indexes along with it.
    if (const mervo_result result = run(*opened, "BEGIN IMMEDIATE")) return result;
    mervo_result result = run(*opened, "DROP TABLE " + sql_name(table));
    if (!result) {
        Statement forget(*opened, "DELETE FROM " + sql_name(fields_table) + " WHERE tbl = ?");
        sqlite3_bind_text(forget.get(), 1, table, -1, SQLITE_STATIC);
        if (forget.step() != SQLITE_DONE) result = write_error;
    }
    if (!result) result = run(*opened, "COMMIT");
    if (result) {
        run(*opened, "ROLLBACK");
        return result;
    }
    // Counted only after the commit, so handles stay usable when a drop fails. The key is in lower
    // case like Table::key, or handles opened under another spelling would not notice.
    ++opened->drops[lower(table)];
    ++opened->changes;
    return 0;
}

// Does not create the store. The unnamed number is ignored.
mervo_result table_open(const char* store, const char* table, const char* location, uint32_t, void** out) {
    if (!table || !*table || !out) return invalid_argument;
    const std::lock_guard held(shared().lock);
    std::shared_ptr<Store> opened;
    if (const mervo_result result = store_get(store, location, false, &opened)) return result;
    Schema schema;
    if (const mervo_result result = schema_read(*opened, table, &schema)) return result;
    if (schema.fields.empty()) return store_absent;
    *out = open_table(opened, table, std::move(schema));
    return 0;
}

// Creates the store too when it is absent, though not its folder. The schema is copied, so the
// caller still owns the one it passed.
mervo_result table_create(const char* store, const char* table, const char* location, void* schema, void** out) {
    if (!table || !*table || !schema || !out) return invalid_argument;
    const Schema& fields = *as<Schema>(schema);
    if (fields.fields.empty()) return invalid_schema;
    const std::lock_guard held(shared().lock);
    std::shared_ptr<Store> opened;
    if (const mervo_result result = store_get(store, location, true, &opened)) return result;
    Schema existing;
    if (const mervo_result result = schema_read(*opened, table, &existing)) return result;
    if (!existing.fields.empty()) return table_exists;

    constexpr const char* column_types[] = {"", "TEXT", "INTEGER", "BLOB"};
    // Being an INTEGER PRIMARY KEY, the row column is SQLite's own row id: it is filled in when a
    // write leaves it out, normally with one more than the highest in use. VACUUM keeps such
    // numbers, where a hidden row id could change, so open cursors still find their rows after
    // `compact`.
    std::string columns = sql_name(row_column) + " INTEGER PRIMARY KEY, " + sql_name(digest_column) + " INTEGER";
    std::string unique;
    // Index names are shared by the whole file, so each starts with its table's name. The index on
    // the digest is what makes deleting rows by all of their fields quick.
    std::vector<std::string> statements{"CREATE INDEX " +
                                        sql_name(std::string(table) + "__" + std::string(digest_column)) + " ON " +
                                        sql_name(table) + " (" + sql_name(digest_column) + ")"};
    for (const Field& f : fields.fields) {
        // The type is the place in column_types, whose first entry is unused. field_add lets in
        // only the types from TEXT to BINARY.
        columns += ", " + sql_name(f.name) + " " + column_types[f.type];
        if (f.flags & MERVO_STORAGE_FLAG_KEY) {
            statements.push_back("CREATE INDEX " + sql_name(std::string(table) + "__" + f.name) + " ON " +
                                 sql_name(table) + " (" + sql_name(f.name) + ")");
        }
        // All UNIQUE fields share one index, so it is their combination that must differ. With a
        // and b unique, rows (1, 2) and (1, 3) live side by side, and a second (1, 2) replaces the
        // first. SQLite holds NULLs to be different, so a row with one of these fields unset never
        // clashes.
        if (f.flags & MERVO_STORAGE_FLAG_UNIQUE) unique += (unique.empty() ? "" : ", ") + sql_name(f.name);
    }
    // Put at the front, because the indexes gathered above need the table to exist.
    statements.insert(statements.begin(), "CREATE TABLE " + sql_name(table) + " (" + columns + ")");
    if (!unique.empty()) {
        statements.push_back("CREATE UNIQUE INDEX " + sql_name(std::string(table) + "__unique") + " ON " +
                             sql_name(table) + " (" + unique + ")");
    }

    // SQLite can roll back the creation of tables and indexes, so the table, its indexes and its
    // stored schema appear together or not at all.
    if (const mervo_result result = run(*opened, "BEGIN IMMEDIATE")) return result;
    mervo_result result = 0;
    for (const std::string& sql : statements) {
        // Each is prepared once only, so it stays out of the cache.
        if (!result) {
            const int code = sqlite3_exec(opened->db, sql.c_str(), nullptr, nullptr, nullptr);
            if (code != SQLITE_OK) result = sqlite_failure(code, write_error);
        }
    }
    for (size_t ordinal = 0; !result && ordinal < fields.fields.size(); ++ordinal) {
        const Field& f = fields.fields[ordinal];
        // The five values follow the column order of the setup statement in store_get: tbl, ord,
        // name, type, flags.
        Statement keep(*opened, "INSERT INTO " + sql_name(fields_table) + " VALUES (?, ?, ?, ?, ?)");
        sqlite3_bind_text(keep.get(), 1, table, -1, SQLITE_STATIC);
        sqlite3_bind_int64(keep.get(), 2, static_cast<sqlite3_int64>(ordinal));
        sqlite3_bind_text(keep.get(), 3, f.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(keep.get(), 4, static_cast<int>(f.type));
        sqlite3_bind_int(keep.get(), 5, static_cast<int>(f.flags));
        if (keep.step() != SQLITE_DONE) result = write_error;
    }
    if (!result) result = run(*opened, "COMMIT");
    if (result) {
        run(*opened, "ROLLBACK");
        return result;
    }
    *out = open_table(opened, table, fields);
    return 0;
}

// Gives a copy that the caller frees with schema_free. Adding fields to it does not touch the
// table.
mervo_result schema_get(void* table, void** schema) {
    if (!table || !schema) return invalid_argument;
    const std::lock_guard held(shared().lock);
    if (table_of(table).dropped()) return table_dropped;
    *schema = new Schema(table_of(table).schema);
    return 0;
}

mervo_result table_flush(void* table) {
    if (!table) return invalid_argument;
    const std::lock_guard held(shared().lock);
    if (table_of(table).dropped()) return table_dropped;
    // A passive checkpoint moves what it can from the log into the file and does not wait for
    // readers or writers. Committed data is already in the log before it.
    return run(*table_of(table).store, "PRAGMA wal_checkpoint(PASSIVE)");
}

mervo_result table_close(void* table) {
    if (!table) return invalid_argument;
    const std::lock_guard held(shared().lock);
    // Drops only the caller's hold: cursors and transactions on the table go on working. The lock
    // is needed because this may be the last hold, which closes the store.
    delete as<TableRef>(table);
    return 0;
}

// Collects the row numbers of all matches at once and the first records along with them, so no
// statement stays open between calls of cursor_next. A null key stands for every row, and no match
// is an answer of its own, not an empty cursor.
mervo_result query(void* table_object, void* key_record, void** out) {
    if (!table_object || !out) return invalid_argument;
    const std::lock_guard held(shared().lock);
    const Table& table = table_of(table_object);
    if (table.dropped()) return table_dropped;
    static const Record everything;
    const Record& key = key_record ? *as<Record>(key_record) : everything;
    std::string where;
    if (const mervo_result result = table.where(key, &where)) return result;
    Statement statement(*table.store, "SELECT " + sql_name(row_column) + table.columns() + " FROM " +
                                          sql_name(table.name) + where + " ORDER BY " + sql_name(row_column));
    bind_values(statement, table, key, false);
    auto cursor =
        std::make_unique<Cursor>(Cursor{.table = as<TableRef>(table_object)->table, .changes = table.store->changes});
    uint64_t read = 0;
    for (;;) {
        const int stepped = statement.step();
        if (stepped == SQLITE_DONE) break;
        if (stepped != SQLITE_ROW) return sqlite_failure(stepped, read_error);
        cursor->rows.push_back(sqlite3_column_int64(statement.get(), 0));
        // The second test keeps `ahead` a run from the first row without gaps, so that ahead[i]
        // belongs to rows[i]. With records of 600000 bytes the first two are kept, as the sum is
        // still below 1048576 before the second, and of the third only the number.
        if (read < read_ahead_bytes && cursor->ahead.size() + 1 == cursor->rows.size()) {
            cursor->ahead.push_back(table.read(statement.get(), 1));
            read += cursor->ahead.back().size();
        }
    }
    if (cursor->rows.empty()) return no_match;
    *out = cursor.release();
    return 0;
}

mervo_result cursor_next(void* cursor_object, void** out) {
    if (!cursor_object) return invalid_argument;
    const std::lock_guard held(shared().lock);
    Cursor& cursor = *as<Cursor>(cursor_object);
    const Table& table = *cursor.table;
    if (table.dropped()) return table_dropped;
    while (cursor.next < cursor.rows.size()) {
        // Moved on before the read, so a row that fails to be read is passed over by the next
        // call.
        const size_t index = cursor.next++;
        // Any write to the store counts, also one to another table, and sends the cursor to the
        // file for each further row.
        if (table.store->changes == cursor.changes && index < cursor.ahead.size()) {
            // Moved out rather than copied, as no index is visited twice. Without `out` the call
            // just steps over a record.
            if (out) *out = new Record(std::move(cursor.ahead[index]));
            return 0;
        }
        Statement statement(*table.store, "SELECT" + table.columns().substr(1) + " FROM " + sql_name(table.name) +
                                              " WHERE " + sql_name(row_column) + " = ?");
        sqlite3_bind_int64(statement.get(), 1, cursor.rows[index]);
        const int stepped = statement.step();
        if (stepped == SQLITE_DONE) continue;  // deleted since the query
        if (stepped != SQLITE_ROW) return sqlite_failure(stepped, read_error);
        if (out) *out = new Record(table.read(statement.get(), 0));
        return 0;
    }
    // Every further call answers the same, since `next` stays at the end.
    return end_of_records;
}

mervo_result cursor_free(void* cursor) {
    const std::lock_guard held(shared().lock);
    // A null cursor is accepted. Freeing may release the last hold on the table and its store,
    // hence the lock.
    delete as<Cursor>(cursor);
    return 0;
}

// Both writes and deletes come through here. Without a transaction the change is committed before
// the call returns; with one it is checked, copied and left for transaction_end.
mervo_result change(void* table_object, void* record, void* transaction_object, Change kind) {
    if (!table_object || !record) return invalid_argument;
    const std::lock_guard held(shared().lock);
    const Table& table = table_of(table_object);
    if (table.dropped()) return table_dropped;
    const Record& values = *as<Record>(record);
    if (kind == Change::write) {
        if (const mervo_result result = room_for(*table.store, values)) return result;
    }
    if (!transaction_object) {
        return apply_all(*table.store, {{&table, kind, &values}});
    }
    // Checked now, applied at the end.
    std::string where;
    // The text is thrown away; the call is made for its check of names and types, so that a bad
    // record is reported now and does not undo the whole transaction later.
    if (const mervo_result result = table.where(values, &where)) return result;
    if (kind == Change::write && values.fields.empty()) return invalid_argument;
    auto& transaction = *as<Transaction>(transaction_object);
    transaction.changes.push_back({as<TableRef>(table_object)->table, kind, values});
    // Lets room_for see the bytes that are promised but not yet in the file. Deletes are not
    // credited before they are applied.
    if (kind == Change::write) table.store->pending += values.size();
    return 0;
}

mervo_result record_write(void* table, void* record, void* transaction) {
    return change(table, record, transaction, Change::write);
}

mervo_result record_delete(void* table, void* record, void* transaction) {
    return change(table, record, transaction, Change::remove);
}

// Only makes an empty list; SQL's own transaction starts in transaction_end. Until then queries do
// not see the gathered changes and other writers are not held up.
mervo_result transaction_begin(void** transaction) {
    if (!transaction) return invalid_argument;
    *transaction = new Transaction;
    return 0;
}

mervo_result transaction_end(void* transaction_object) {
    if (!transaction_object) return invalid_argument;
    const std::lock_guard held(shared().lock);
    // The handle is freed on every path from here, whether the changes succeed or fail, so the
    // caller must not use it again.
    const std::unique_ptr<Transaction> transaction(as<Transaction>(transaction_object));
    // Released before the changes are applied, since from then on the file itself accounts for
    // them.
    release_pending(*transaction);
    // Store by store, in the order of their first change.
    std::vector<Store*> stores;
    // Changes to stores A, B and A again give the list A, B. The bare pointers hold because the
    // transaction's tables keep their stores open.
    for (const Pending& c : transaction->changes) {
        if (std::ranges::find(stores, c.table->store.get()) == stores.end()) stores.push_back(c.table->store.get());
    }
    mervo_result first_failure = 0;
    for (Store* store : stores) {
        std::vector<Step> own;
        for (const Pending& c : transaction->changes) {
            if (c.table->store.get() == store) own.push_back({c.table.get(), c.change, &c.record});
        }
        // Each store commits on its own. A failure undoes the changes of that store alone; the
        // others are still applied, and the first failure is what the caller gets.
        const mervo_result result = apply_all(*store, own);
        if (result && !first_failure) first_failure = result;
    }
    return first_failure;
}

mervo_result schema_create(void** schema) {
    if (!schema) return invalid_argument;
    *schema = new Schema;
    return 0;
}

mervo_result field_count(void* schema, uint32_t* count) {
    if (!schema || !count) return invalid_argument;
    *count = static_cast<uint32_t>(as<Schema>(schema)->fields.size());
    return 0;
}

// Each output may be null when it is not wanted. The name belongs to the schema and is good until
// the schema gains a field or is freed.
mervo_result field_get(void* schema, uint32_t index, const char** name, uint32_t* type, uint32_t* flags) {
    if (!schema) return invalid_argument;
    const auto& fields = as<Schema>(schema)->fields;
    if (index >= fields.size()) return no_match;
    if (name) *name = fields[index].name.c_str();
    if (type) *type = fields[index].type;
    if (flags) *flags = fields[index].flags;
    return 0;
}

mervo_result field_add(void* schema, const char* name, uint32_t type, uint32_t flags) {
    // Besides the range of types and flags this keeps the two column names that the provider
    // itself uses out of the schema, in any mix of cases.
    if (!schema || !name || !*name || type < MERVO_STORAGE_FIELD_TEXT || type > MERVO_STORAGE_FIELD_BINARY ||
        flags > 3 || flags == MERVO_STORAGE_FLAG_UNIQUE || same_name(name, row_column) ||
        same_name(name, digest_column)) {
        return invalid_argument;
    }
    auto& fields = as<Schema>(schema)->fields;
    // "Title" and "title" would be the same column to SQL, so the second is refused before a
    // CREATE TABLE could fail on it.
    if (std::ranges::any_of(fields, [&](const Field& f) { return same_name(f.name, name); })) return invalid_schema;
    fields.push_back({name, type, flags});
    return 0;
}

mervo_result schema_free(void* schema) {
    // No lock here or in the other calls on schemas and records: they belong to their caller alone
    // and share nothing with the stores.
    delete as<Schema>(schema);
    return 0;
}

mervo_result record_create(void** record) {
    if (!record) return invalid_argument;
    *record = new Record;
    return 0;
}

// A record knows no table, so any name and type are taken here. Whether they fit comes out when
// the record is used in a query, write or delete.
mervo_result set_value(void* record, const char* field, Value value) {
    if (!record || !field || !*field) return invalid_argument;
    as<Record>(record)->set(field, std::move(value));
    return 0;
}

mervo_result set_binary(void* record, const char* field, const void* data, uint64_t size) {
    // A null pointer is accepted with size 0 and sets an empty binary, which is not the same as
    // leaving the field out.
    if (!data && size) return invalid_argument;
    return set_value(record, field,
                     {.type = MERVO_STORAGE_FIELD_BINARY, .bytes = std::string(static_cast<const char*>(data), size)});
}

mervo_result set_text(void* record, const char* field, const char* text) {
    if (!text) return invalid_argument;
    // Copies the text up to its terminating zero.
    return set_value(record, field, {.type = MERVO_STORAGE_FIELD_TEXT, .bytes = text});
}

mervo_result set_integer(void* record, const char* field, uint64_t value) {
    return set_value(record, field, {.type = MERVO_STORAGE_FIELD_INTEGER, .integer = value});
}

// Tells a field that is not set (value_absent) from one of another type (field_invalid); nothing
// is converted. The name must be spelled as it was set, which for a record from a cursor is the
// schema's spelling.
mervo_result get_value(void* record, const char* field, uint32_t type, const Value** value) {
    if (!record || !field || !*field) return invalid_argument;
    *value = as<Record>(record)->find(field);
    if (!*value) return value_absent;
    return (*value)->type == type ? 0 : field_invalid;
}

// The pointer goes into the record itself, so the caller must not free it and may use it only
// until the field is set again, another field is added or the record is freed.
mervo_result get_binary(void* record, const char* field, const void** data, uint64_t* size) {
    if (!data || !size) return invalid_argument;
    const Value* value = nullptr;
    if (const mervo_result result = get_value(record, field, MERVO_STORAGE_FIELD_BINARY, &value)) return result;
    *data = value->bytes.data();
    *size = value->bytes.size();
    return 0;
}

// Lends out the record's own text on the same terms as get_binary.
mervo_result get_text(void* record, const char* field, const char** text) {
    if (!text) return invalid_argument;
    const Value* value = nullptr;
    if (const mervo_result result = get_value(record, field, MERVO_STORAGE_FIELD_TEXT, &value)) return result;
    *text = value->bytes.c_str();
    return 0;
}

mervo_result get_integer(void* record, const char* field, uint64_t* integer) {
    if (!integer) return invalid_argument;
    const Value* value = nullptr;
    if (const mervo_result result = get_value(record, field, MERVO_STORAGE_FIELD_INTEGER, &value)) return result;
    *integer = value->integer;
    return 0;
}

mervo_result record_free(void* record) {
    delete as<Record>(record);
    return 0;
}

// The table of slots that callers work through. Designated initializers must follow the order of
// the interface's declaration, and the reserved slots stay null.
constexpr mervo_storage_provider_interface provider{
    .reserved0 = nullptr,
    .capabilities = capabilities,
    .validate = validate,
    .compact = compact,
    .table_drop = table_drop,
    .table_open = table_open,
    .table_create = table_create,
    .schema_get = schema_get,
    .table_flush = table_flush,
    .table_close = table_close,
    .reserved10 = nullptr,
    .reserved11 = nullptr,
    .query = query,
    .record_write = record_write,
    .record_delete = record_delete,
    .transaction_begin = transaction_begin,
    .transaction_end = transaction_end,
    .schema_create = schema_create,
    .field_count = field_count,
    .field_get = field_get,
    .field_add = field_add,
    .schema_free = schema_free,
    .record_create = record_create,
    .set_binary = set_binary,
    .set_text = set_text,
    .set_integer = set_integer,
    .get_binary = get_binary,
    .get_text = get_text,
    .get_integer = get_integer,
    .record_free = record_free,
    .cursor_next = cursor_next,
    .cursor_free = cursor_free,
};

}  // namespace

// The table is a constant that lasts as long as the program, so the pointer never needs to be
// released.
const mervo_storage_provider_interface* mervo_storage_sqlite_provider(void) { return &provider; }

// Takes effect for later calls that give no location. Stores that are open keep their files, and
// null sets the folder back to the current directory.
void mervo_storage_sqlite_set_folder(const char* folder) {
    const std::lock_guard held(shared().lock);
    shared().folder = folder ? folder : "";
}

// Holds for each store separately and is looked at when a record is written, so lowering it
// removes nothing; 0 lifts the limit.
void mervo_storage_sqlite_set_size_limit(uint64_t bytes) {
    const std::lock_guard held(shared().lock);
    shared().size_limit = bytes;
}

// The other way to finish a transaction, in place of transaction_end: the handle is freed and its
// bytes are given back. Nothing has to be undone in a file, as none of the changes has reached
// SQLite.
void mervo_storage_sqlite_transaction_abandon(void* transaction) {
    if (!transaction) return;
    const std::lock_guard held(shared().lock);
    const std::unique_ptr<Transaction> abandoned(as<Transaction>(transaction));
    release_pending(*abandoned);
}
