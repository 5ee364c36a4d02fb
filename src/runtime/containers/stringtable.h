// The string table: each distinct text once, under an id that counts from 1 in the order of arrival. Case counts, and a
// text that vorn_string_is_empty takes for empty is refused. It has no lock.
#pragma once

#include <cstdint>

#include "runtime/containers/view.h"

struct vorn_stringtable_record;

// No flag has a meaning.
vorn_result vorn_stringtable_create(vorn_stringtable_record** table, uint32_t flags);
vorn_result vorn_stringtable_destroy(vorn_stringtable_record* table);
inline void vorn_dispose(vorn_stringtable_record* table) { vorn_stringtable_destroy(table); }

// `id` (may be NULL) takes that of an equal text, or the next one.
vorn_result vorn_stringtable_add(vorn_stringtable_record* table, const char* text, uint32_t* id);
vorn_result vorn_stringtable_find(const vorn_stringtable_record* table, const char* text, uint32_t* id);

// The text never moves and lives as long as the table. Id 0 is an invalid argument.
vorn_result vorn_stringtable_get(const vorn_stringtable_record* table, uint32_t id, const char** text);

namespace vorn::container {

class BasicStringTable : public View<vorn_stringtable_record> {
public:
    vorn_result create() { return make(vorn_stringtable_create); }

    vorn_result add(const char* text, uint32_t* id) {
        const vorn_result result = create();
        return result != ok ? result : vorn_stringtable_add(record(), text, id);
    }

    // 0 when the text is absent.
    uint32_t find(const char* text) const {
        uint32_t id = 0;
        if (record()) vorn_stringtable_find(record(), text, &id);
        return id;
    }

    // NULL for 0, which so can stand for no text, and for an id that was never given.
    const char* at(uint32_t id) const {
        const char* text = nullptr;
        if (record() && id != 0) vorn_stringtable_get(record(), id, &text);
        return text;
    }
};

}  // namespace vorn::container

namespace vorn {

using StringTable = container::Scoped<container::BasicStringTable>;

}  // namespace vorn
