// The version table that each store carries, written when a store has none yet.
#include "manager/storage/interface.h"
#include "manager/storage/maintenance.h"
#include "manager/version.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_storage_common");

using sdkmgr::storage::Handle;

vorn_result _sdkmgr_storage_version_table_write(const mervo_storage_interface* storage, const char* store,
                                                const char* location, const char* format) {
    if (!storage || vorn_string_is_empty(store) || !format) return VORN_FAIL(invalid_argument);
    constexpr const char* table_name = "vxdb_info";
    Handle<mervo_storage_table_s> table;
    if (storage->table_open(storage, store, table_name, location, MERVO_STORAGE_OPEN_VERSION, table.out()) ==
        vorn::ok) {
        return vorn::ok;
    }
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage->schema_create(storage, schema.out()));
    VORN_TRY(storage->field_add(schema.get(), "param", MERVO_STORAGE_FIELD_TEXT, 0));
    VORN_TRY(storage->field_add(schema.get(), "value", MERVO_STORAGE_FIELD_TEXT, 0));
    VORN_TRY(storage->table_create(storage, store, table_name, location, schema.get(), table.out()));
    Handle<mervo_storage_record_s> row;
    VORN_TRY(storage->record_create(storage, row.out()));

    const struct {
        const char* param;
        const char* value;
    } rows[] = {
        {"mervo_product_version", sdkmgr::version::full},
        {"mervo_library_version", sdkmgr::version::full},
        {"mervo_vxdb_format", format},
    };
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage->transaction_begin(storage, &transaction));
    vorn_result first_failure = vorn::ok;
    for (const auto& [param, value] : rows) {
        vorn_result result = storage->set_text(row.get(), "param", param);
        if (result == vorn::ok) result = storage->set_text(row.get(), "value", value);
        if (result == vorn::ok) result = storage->record_write(table.get(), row.get(), transaction);
        if (result != vorn::ok && first_failure == vorn::ok) first_failure = result;
    }
    const vorn_result ended = storage->transaction_end(transaction);
    return first_failure != vorn::ok ? first_failure : ended;
}
