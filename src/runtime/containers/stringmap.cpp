#include "runtime/containers/stringmap.h"

#include "runtime/text/string.h"

VORN_SOURCE(datatypes, "vorn_stringmap");

struct vorn_stringmap_record {
    static constexpr uint32_t type_value = 0x1ABCDEF2;

    uint32_t type = 0;
    uint32_t flags = 0;
    vorn::Ref<vorn_hashtable_record> table;
};

namespace {

using namespace vorn::container;

using Map = vorn_stringmap_record;

vorn_result check(const Map* map) { return VORN_REPORT(check_record(map)); }

// A map around the table that `make_table(out)` makes.
vorn_result create_map(Map** map, uint32_t flags, auto make_table) {
    vorn::Owned<Map> created;
    vorn_result result = create_record(map ? created.out() : nullptr, flags);
    if (result == vorn::ok) result = make_table(created->table.out());
    if (result == vorn::ok) *map = created.take();
    return VORN_REPORT(result);
}

// Hands out what `fetch(table, key, data, size)` finds, if it still is a text.
vorn_result read(const Map* map, const char** key, const char** value, auto fetch) {
    VORN_TRY(check(map));

    const char* found_key = nullptr;
    void* data = nullptr;
    uint64_t size = 0;
    if (const vorn_result result = fetch(map->table.get(), &found_key, &data, &size)) return VORN_REPORT(result);

    // A copy cannot have lost its NUL, and outside the lock another thread may be freeing it.
    const auto* text = static_cast<const char*>(data);
    if ((map->flags & borrowed_values) && text && text[size - 1] != '\0') return VORN_FAIL(data_corrupt);
    vorn::set_if_wanted(key, found_key);
    vorn::set_if_wanted(value, text);
    return vorn::ok;
}

}  // namespace

vorn_result vorn_stringmap_create(Map** map, uint32_t flags) {
    return create_map(map, flags, [&](auto** table) { return vorn_hashtable_create(table, flags, nullptr); });
}

vorn_result vorn_stringmap_copy(const Map* map, Map** copy) {
    VORN_TRY(check(map));
    return create_map(copy, map->flags, [&](auto** table) { return vorn_hashtable_copy(map->table.get(), table); });
}

vorn_result vorn_stringmap_destroy(Map* map) {
    if (!map) return vorn::ok;
    VORN_TRY(check(map));
    vorn::destroy(map);
    return vorn::ok;
}

vorn_result vorn_stringmap_insert(Map* map, const char* key, const char* value) {
    VORN_TRY(check(map));
    const bool copy = !(map->flags & borrowed_values);
    return VORN_REPORT(vorn_hashtable_insert(map->table.get(), key, value, vorn_string_size(value), copy));
}

vorn_result vorn_stringmap_remove(Map* map, const char* key) {
    VORN_TRY(check(map));
    return VORN_REPORT(vorn_hashtable_remove(map->table.get(), key));
}

vorn_result vorn_stringmap_lookup(const Map* map, const char* key, uint32_t index, const char** value) {
    return read(map, nullptr, value,
                [&](auto* table, auto, auto... outs) { return vorn_hashtable_lookup(table, key, index, outs...); });
}

vorn_result vorn_stringmap_get_by_index(const Map* map, uint32_t index, const char** key, const char** value) {
    return read(map, key, value,
                [&](auto* table, auto... outs) { return vorn_hashtable_get_by_index(table, index, outs...); });
}

vorn_result vorn_stringmap_next(const Map* map, vorn_hashtable_walk* walk, const char** key, const char** value) {
    if (!map) return past_the_end;
    return read(map, key, value, [&](auto* table, auto... outs) { return vorn_hashtable_next(table, walk, outs...); });
}

vorn_result vorn_stringmap_value_count(const Map* map, const char* key, uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(map));
    *count = 0;
    return VORN_REPORT(vorn_hashtable_value_count(map->table.get(), key, count));
}

vorn_result vorn_stringmap_count(const Map* map, uint32_t* count) {
    VORN_TRY(check(map));
    return VORN_REPORT(vorn_hashtable_count(map->table.get(), count));
}
