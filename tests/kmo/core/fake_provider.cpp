#include "fake_provider.h"

namespace fake {
namespace {

Object& object_of(void* object) { return *static_cast<Object*>(object); }

mervo_result context_name_get(void* object, const char** name) {
    *name = object_of(object).context.c_str();
    return 0;
}

template <class Map>
mervo_result count_of(const Map& map, const char* key, uint32_t* count) {
    const auto found = map.find(key);
    *count = found == map.end() ? 0 : static_cast<uint32_t>(found->second.size());
    return 0;
}

mervo_result child_count(void* object, const char* key, uint32_t* count) {
    return count_of(object_of(object).children, key, count);
}

mervo_result value_count(void* object, const char* key, uint32_t* count) {
    return count_of(object_of(object).values, key, count);
}

mervo_result child_get(void* object, const char* key, uint32_t ordinal, uint8_t, void** child,
                       const sdkmgr_kmo_provider** child_table) {
    Object& parent = object_of(object);
    if (std::string(key) == "handed!") {
        *child = parent.handed_child;
        *child_table = nullptr;
        return 0;
    }
    const auto found = parent.children.find(key);
    if (found == parent.children.end() || ordinal > found->second.size()) return 0x10800003;
    *child = found->second[ordinal - 1];
    *child_table = &table();
    return 0;
}

mervo_result value_get(void* object, const char* key, uint32_t ordinal, const char** value) {
    const auto& values = object_of(object).values;
    const auto found = values.find(key);
    if (found == values.end() || ordinal > found->second.size()) return 0x10800003;
    *value = found->second[ordinal - 1].c_str();
    return 0;
}

mervo_result value_enumerate(void* object, uint32_t index, const char** key, const char** value) {
    for (const auto& [name, texts] : object_of(object).values) {
        if (index < texts.size()) {
            *key = name.c_str();
            *value = texts[index].c_str();
            return 0;
        }
        index -= static_cast<uint32_t>(texts.size());
    }
    return 0x10800003;
}

mervo_result locale_set(void* object, mervo_locale_handle locale) {
    object_of(object).told_locale = locale;
    ++object_of(object).locale_calls;
    return 0;
}

mervo_result object_release(void* object) {
    ++object_of(object).released;
    return 0;
}

constexpr sdkmgr_kmo_provider full{
    .context_name_get = context_name_get,
    .child_count = child_count,
    .child_get = child_get,
    .value_count = value_count,
    .value_get = value_get,
    .value_enumerate = value_enumerate,
    .locale_set = locale_set,
    .object_release = object_release,
};

constexpr sdkmgr_kmo_provider without_values{
    .context_name_get = context_name_get,
    .object_release = object_release,
};

constexpr sdkmgr_kmo_provider without_release{
    .context_name_get = context_name_get,
    .value_count = value_count,
    .value_get = value_get,
};

}  // namespace

const sdkmgr_kmo_provider& table() { return full; }
const sdkmgr_kmo_provider& table_without_values() { return without_values; }
const sdkmgr_kmo_provider& table_without_release() { return without_release; }

}  // namespace fake
