// The library started with the SQLite provider registered, and a folder for its stores.
#pragma once

#include <string>

#include "mervo/storage.h"
#include "support/folder.h"
#include "support/manager.h"
#include "support/storage/provider.h"

namespace support {

class Stores : public Manager {
protected:
    Stores() {
        EXPECT_OK(manager->interface_register(MERVO_NO_OWNER, MERVO_STORAGE_PROVIDER_INTERFACE, "test_sqlite",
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

    const char* where() const { return location.c_str(); }

    TestStorage provider;
    mervo_interface_record* registration = nullptr;
    const mervo_storage_interface* storage = nullptr;
    TemporaryFolder folder;
    std::string location = folder.path();
};

}  // namespace support
