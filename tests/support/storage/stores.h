// The library started with the SQLite provider registered, and a folder for its stores.
#pragma once

#include <string>
#include <vector>

#include "mervo/storage.h"
#include "support/folder.h"
#include "support/manager.h"
#include "support/no_owner.h"
#include "support/storage/provider.h"

namespace support {

class Stores : public Manager {
protected:
    Stores() {
        EXPECT_OK(manager->interface_register(support::no_owner(), MERVO_STORAGE_PROVIDER_INTERFACE, "test_sqlite",
                                              provider.table(), sizeof(mervo_storage_provider_interface), nullptr,
                                              &registration));
        storage = fetch<mervo_storage_interface>(MERVO_STORAGE_INTERFACE);
    }
    ~Stores() override { give_back(storage); }

    // A schema of these fields, which the caller releases.
    mervo_storage_schema_handle schema_of(std::initializer_list<std::pair<const char*, uint32_t>> fields,
                                          uint32_t flags_of_first = 3) {
        mervo_storage_schema_handle schema = nullptr;
        EXPECT_OK(storage->schema_create(storage, &schema));
        uint32_t flags = flags_of_first;
        for (const auto& [name, type] : fields) {
            EXPECT_OK(storage->field_add(schema, name, type, flags));
            flags = 0;
        }
        return schema;
    }

    mervo_storage_table_handle create(const char* store, const char* table,
                                      std::initializer_list<std::pair<const char*, uint32_t>> fields) {
        mervo_storage_schema_handle schema = schema_of(fields);
        mervo_storage_table_handle created = nullptr;
        EXPECT_OK(storage->table_create(storage, store, table, where(), schema, &created));
        EXPECT_OK(storage->schema_release(schema));
        return created;
    }

    // The keys of the table's records, in the order of a query without condition.
    std::vector<std::string> keys(mervo_storage_table_handle table) const {
        std::vector<std::string> found;
        mervo_storage_cursor_handle cursor = nullptr;
        if (storage->table_query(table, nullptr, &cursor) != 0) return found;
        mervo_storage_record_handle record = nullptr;
        while (storage->cursor_next(cursor, &record) == 0) {
            const char* key = nullptr;
            EXPECT_OK(storage->get_text(record, "key", &key));
            found.emplace_back(key);
            EXPECT_OK(storage->record_release(record));
        }
        EXPECT_OK(storage->cursor_release(cursor));
        return found;
    }

    const char* where() const { return location.c_str(); }

    TestStorage provider;
    mervo_interface_record* registration = nullptr;
    const mervo_storage_interface* storage = nullptr;
    TemporaryFolder folder;
    std::string location = folder.path();
};

}  // namespace support
