#include "listmgr/names.h"

#include <atomic>
#include <string_view>

#include "listmgr/name_rows.h"
#include "runtime/containers/constant_map.h"
#include "runtime/containers/stringmap.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_lists");

namespace {

namespace names = sdkmgr::lists::names;

constexpr uint32_t borrowed = vorn::container::borrowed_keys | vorn::container::borrowed_values;

constinit vorn::Global<vorn::StringMap> value_key_map{borrowed};

// The name map is constant, made at compile time. Names are matched regardless of case, and where two rows give the
// same name the later row's partner holds.
constexpr size_t name_slots = 512;  // more than twice the names
static_assert(name_slots > 2 * (3 * names::list_row_count + 2 * names::other_pair_count));
using NameMap = vorn::container::ConstantMap<const char*, name_slots>;

constexpr NameMap make_name_map() {
    NameMap map;
    for (const names::ListRow& row : names::list_rows) map.place(row.public_name, row.engine_key);
    for (const names::Pair& pair : names::other_pairs) map.place(pair.public_name, pair.engine_key);
    for (const names::ListRow& row : names::list_rows) map.place(row.engine_key, row.public_name);
    for (const names::Pair& pair : names::other_pairs) map.place(pair.engine_key, pair.public_name);
    for (const names::ListRow& row : names::list_rows) map.place(row.short_name, row.engine_key);
    return map;
}

constexpr NameMap name_map = make_name_map();

// Names pass unchanged outside the package's running time, as they always have.
constinit std::atomic<bool> names_built{false};

}  // namespace

const char* _sdkmgr_lists_name_translate(const char* name) {
    if (vorn_string_is_empty(name)) return nullptr;
    if (!names_built.load(std::memory_order_acquire)) return name;
    const char* const* partner = name_map.find(name);
    return partner ? *partner : name;
}

bool _sdkmgr_lists_names_running() { return names_built.load(std::memory_order_acquire); }

namespace {

// The other side of a row whose `from` side is the key, in both tables of pairs.
vorn_result row_partner(const char* key, const char** out, bool from_public) {
    if (!out) return VORN_FAIL(invalid_argument);
    const std::string_view wanted = vorn::view_of(key);
    for (const names::ListRow& row : names::list_rows) {
        if (wanted == (from_public ? row.public_name : row.engine_key)) {
            *out = from_public ? row.engine_key : row.public_name;
            return vorn::ok;
        }
    }
    for (const names::Pair& pair : names::other_pairs) {
        if (wanted == (from_public ? pair.public_name : pair.engine_key)) {
            *out = from_public ? pair.engine_key : pair.public_name;
            return vorn::ok;
        }
    }
    return VORN_STATUS(not_found);
}

}  // namespace

vorn_result _sdkmgr_lists_engine_key_get(const char* public_key, const char** engine_key) {
    return row_partner(public_key, engine_key, true);
}

vorn_result _sdkmgr_lists_public_key_get(const char* engine_key, const char** public_key) {
    return row_partner(engine_key, public_key, false);
}

vorn_result _sdkmgr_lists_value_key_get(const char* list_type, const char** value_key) {
    if (!value_key) return VORN_FAIL(invalid_argument);
    return value_key_map.lookup(list_type, value_key);
}

vorn_result _sdkmgr_lists_names_build() {
    names_built.store(true, std::memory_order_release);
    VORN_TRY(value_key_map.create());
    vorn_result last = vorn::ok;
    for (const names::ListRow& row : names::list_rows) {
        if (row.value_key) last = value_key_map.insert(row.public_name, row.value_key);
    }
    return VORN_REPORT(last);
}

void _sdkmgr_lists_names_destroy() {
    names_built.store(false, std::memory_order_release);
    value_key_map.reset();
}
