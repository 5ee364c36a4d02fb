#include <string>
#include <vector>

#include "manager/handles/table.h"
#include "support/no_owner.h"
#include "support/storage/stores.h"

namespace {

struct StorageInterface : support::Stores {
    mervo_storage_record_handle record_of(const char* key, uint64_t count) {
        mervo_storage_record_handle record = nullptr;
        EXPECT_OK(storage->record_create(storage, &record));
        EXPECT_OK(storage->set_text(record, "key", key));
        EXPECT_OK(storage->set_u64(record, "count", count));
        return record;
    }
};

TEST_F(StorageInterface, HandsOutTheProvidersObjectsAsHandles) {
    uint32_t capabilities = 0;
    ASSERT_OK(storage->capabilities(storage, &capabilities));
    EXPECT_EQ(capabilities, 0x1u);
    mervo_storage_table_handle table =
        create("store.db", "entries", {{"key", MERVO_STORAGE_FIELD_TEXT}, {"count", MERVO_STORAGE_FIELD_INTEGER}});
    ASSERT_OK(_sdkmgr_handle_validate(table, sdkmgr_handle_type::storage_table));

    for (const char* key : {"a", "b", "c"}) {
        mervo_storage_record_handle record = record_of(key, 0x1'0000'0007);
        ASSERT_OK(_sdkmgr_handle_validate(record, sdkmgr_handle_type::storage_record));
        ASSERT_OK(storage->record_write(table, record, nullptr));
        ASSERT_OK(storage->record_release(record));
    }
    EXPECT_THAT(keys(table), testing::ElementsAre("a", "b", "c"));

    mervo_storage_cursor_handle cursor = nullptr;
    ASSERT_OK(storage->table_query(table, nullptr, &cursor));
    ASSERT_OK(storage->cursor_next(cursor, nullptr));
    mervo_storage_record_handle second = nullptr;
    ASSERT_OK(storage->cursor_next(cursor, &second));
    const char* key = nullptr;
    uint32_t low = 0;
    ASSERT_OK(storage->get_text(second, "key", &key));
    ASSERT_OK(storage->get_u32(second, "count", &low));
    EXPECT_STREQ(key, "b");
    EXPECT_EQ(low, 7u);
    // Handles are checked by kind before the provider is reached.
    EXPECT_RESULT(storage->record_release(reinterpret_cast<mervo_storage_record_handle>(cursor)), 0x90800321);
    EXPECT_RESULT(storage->table_flush(reinterpret_cast<mervo_storage_table_handle>(&low)), 0x90800320);
    EXPECT_OK(storage->record_release(second));
    EXPECT_OK(storage->cursor_release(cursor));

    mervo_storage_schema_handle schema = nullptr;
    ASSERT_OK(storage->table_schema_get(table, &schema));
    const char* name = nullptr;
    uint32_t flags = 9;
    ASSERT_OK(storage->field_get(schema, 0, &name, nullptr, &flags));
    EXPECT_STREQ(name, "key");
    EXPECT_EQ(flags, 3u);
    EXPECT_RESULT(storage->field_get(schema, 0, nullptr, nullptr, nullptr), 0x90800001);
    EXPECT_OK(storage->schema_release(schema));
    EXPECT_OK(storage->table_close(table));
}

TEST_F(StorageInterface, ChecksFieldFlagsAndNames) {
    mervo_storage_schema_handle schema = nullptr;
    ASSERT_OK(storage->schema_create(storage, &schema));
    const struct {
        const char* name;
        uint32_t type;
        uint32_t flags;
        mervo_result answer;
    } cases[] = {
        {"unique alone", 1, 2, 0x90800001},
        {"flag 8", 1, 8, 0x90800001},
        {"no type", 0, 0, 0x90800001},
        {"", 1, 0, 0x90800001},
        {"key", 1, 3, 0},
        {"plain", 2, 0, 0},
    };
    for (const auto& c : cases) EXPECT_RESULT(storage->field_add(schema, c.name, c.type, c.flags), c.answer) << c.name;
    uint32_t fields = 0;
    ASSERT_OK(storage->field_count(schema, &fields));
    EXPECT_EQ(fields, 2u);
    mervo_storage_table_handle table = nullptr;
    EXPECT_RESULT(storage->table_create(storage, "", "t", where(), schema, &table), 0x90800001);
    EXPECT_RESULT(storage->table_open(storage, "store.db", "t", where(), 2, &table), 0x10800500);
    EXPECT_EQ(table, nullptr);
    EXPECT_OK(storage->schema_release(schema));
}

TEST_F(StorageInterface, KeepsOptionsBesideATable) {
    mervo_storage_table_handle table = create("store.db", "entries", {{"key", MERVO_STORAGE_FIELD_TEXT}});
    const char* value = nullptr;
    EXPECT_RESULT(storage->table_option_get(table, "size", &value), 0x10800003);
    ASSERT_OK(storage->table_option_set(table, "Size", "10"));
    ASSERT_OK(storage->table_option_set(table, "size", "20"));
    EXPECT_RESULT(storage->table_option_get(table, "other", &value), 0x10800003);
    ASSERT_OK(storage->table_option_get(table, "SIZE", &value));
    EXPECT_STREQ(value, "20");
    EXPECT_EQ(provider.calls("table_flush"), 0u);
    EXPECT_OK(storage->table_close(table));
}

TEST_F(StorageInterface, AnswersWhatTheProviderAnsweredForATransactionsEnd) {
    mervo_storage_table_handle table =
        create("store.db", "entries", {{"key", MERVO_STORAGE_FIELD_TEXT}, {"count", MERVO_STORAGE_FIELD_INTEGER}});
    mervo_storage_record_handle record = record_of("a", 1);
    mervo_storage_transaction_handle transaction = nullptr;
    ASSERT_OK(storage->transaction_begin(storage, &transaction));
    ASSERT_OK(storage->record_write(table, record, transaction));
    provider.fail_call(1, 0x90800524);
    EXPECT_RESULT(storage->transaction_end(transaction), 0x90800524);
    EXPECT_RESULT(_sdkmgr_handle_validate(transaction, sdkmgr_handle_type::storage_transaction), 0x90800320);
    EXPECT_TRUE(keys(table).empty());

    ASSERT_OK(storage->transaction_begin(storage, &transaction));
    ASSERT_OK(storage->record_write(table, record, transaction));
    EXPECT_OK(storage->transaction_end(transaction));
    EXPECT_THAT(keys(table), testing::ElementsAre("a"));

    // A failed begin makes no handle.
    provider.fail_call(1, 0x90800002);
    transaction = nullptr;
    EXPECT_RESULT(storage->transaction_begin(storage, &transaction), 0x90800002);
    EXPECT_EQ(transaction, nullptr);
    EXPECT_OK(storage->record_release(record));
    EXPECT_OK(storage->table_close(table));
}

// A provider whose objects are static: once it is unregistered, nothing ends them.
uint64_t object_word = 0;
mervo_result make_object(void** object) {
    *object = &object_word;
    return 0;
}
mervo_result end_object(void*) { return 0; }

constexpr mervo_storage_provider_interface static_provider{
    .table_open = [](const char*, const char*, const char*, uint32_t, void** table) { return make_object(table); },
    .table_close = end_object,
    .transaction_begin = make_object,
    .transaction_end = end_object,
    .record_create = make_object,
    .set_text = [](void*, const char*, const char*) { return mervo_result{0}; },
    .record_free = end_object,
};

TEST_F(StorageInterface, AnswersDeregisteredOnceTheProviderIsGone) {
    mervo_interface_record* second = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_STORAGE_PROVIDER_INTERFACE, nullptr,
                                          &static_provider, sizeof static_provider, nullptr, &second));
    void* got = nullptr;
    ASSERT_OK(manager->interface_query(MERVO_STORAGE_INTERFACE, 0, 1, &got));
    const auto* gone = static_cast<const mervo_storage_interface*>(got);
    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(gone->table_open(gone, "store.db", "entries", where(), 2, &table));
    mervo_storage_record_handle record = nullptr;
    ASSERT_OK(gone->record_create(gone, &record));
    ASSERT_OK(gone->set_text(record, "key", "a"));
    mervo_storage_transaction_handle transaction = nullptr;
    ASSERT_OK(gone->transaction_begin(gone, &transaction));
    ASSERT_OK(manager->interface_unregister(second, nullptr));

    EXPECT_RESULT(gone->set_text(record, "key", "a"), 0x9080003B);
    EXPECT_RESULT(gone->record_write(table, record, nullptr), 0x9080003B);
    mervo_storage_table_handle another = nullptr;
    EXPECT_RESULT(gone->table_open(gone, "store.db", "entries", where(), 2, &another), 0x9080003B);
    const char* value = nullptr;
    EXPECT_RESULT(gone->table_option_get(table, "key", &value), 0x9080003B);
    uint32_t capabilities = 5;
    EXPECT_OK(gone->capabilities(gone, &capabilities));
    EXPECT_EQ(capabilities, 0u);

    EXPECT_RESULT(gone->transaction_end(transaction), 0x9080003B);
    EXPECT_OK(gone->record_release(record));
    EXPECT_OK(gone->table_close(table));
    give_back(gone);
    EXPECT_RESULT(manager->interface_query(MERVO_STORAGE_INTERFACE, 0, 1, &got), 0x10800003);
}

}  // namespace
