/*
 * Interns texts: the bytes are copied into heap pages, an array keeps a pointer to each copy, and
 * a hash index leads from a text back to its id. Adding looks the text up first and appends only
 * on a miss, so equal texts share one id. Finding uses the same look-up, while fetching by id goes
 * straight to the array. Single texts are never removed; the pages go together when the table is
 * destroyed.
 */
#include "runtime/containers/stringtable.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/containers/elements.h"
#include "runtime/containers/hash.h"
#include "runtime/containers/slots.h"
#include "runtime/core/chain.h"
#include "runtime/text/string.h"

VORN_SOURCE(datatypes, "vorn_stringtable");

namespace {

using namespace vorn::container;

constexpr uint64_t first_page_size = 256;
constexpr uint64_t largest_page_size = uint64_t{64} * 1024;

struct Slot {
    uint32_t text_hash = 0;
    uint32_t id = 0;

    bool empty() const { return id == 0; }
    uint64_t hash() const { return text_hash; }
};

// Texts lie back to back behind the record.
struct Page {
    vorn::Link<Page> link;
};

}  // namespace

struct vorn_stringtable_record {
    static constexpr uint32_t type_value = 0x2ABCDEF3;

    uint32_t type = 0;
    uint32_t flags = 0;

    Elements texts{sizeof(const char*)};  // by id - 1
    Slots<Slot> slots;

    vorn::Chain<Page, &Page::link> pages;
    uint64_t next_page_size = first_page_size;
    std::span<char> room;  // the unused end of the latest page

    const char* text_of(uint32_t id) const { return texts.as<const char*>()[id - 1]; }
};

namespace {

using Table = vorn_stringtable_record;

vorn_result check(const Table* table) { return VORN_REPORT(check_record(table)); }

// 0 when the text is absent.
uint32_t id_of(const Table& table, const char* text, uint32_t hash) {
    const Slot* found = table.slots.find(hash, [&](const Slot& slot) {
        // The stored hash is compared first, so that strcmp runs only when the hashes agree and
        // then settles collisions.
        return slot.text_hash == hash && std::strcmp(table.text_of(slot.id), text) == 0;
    });
    return found ? found->id : 0;
}

// A text that needs more than the next page size gets a page of exactly its own size. With 256
// next and 300 bytes needed, the page has 300 bytes and the next size becomes 512. What was left
// of the former page stays unused.
bool make_room_in_page(Table& table, uint64_t size) {
    if (size <= table.room.size()) return true;

    const uint64_t page_size = std::max(size, table.next_page_size);
    Page* page = vorn::create_with_tail<Page>(page_size).take();
    if (!page) return false;
    table.pages.push_front(*page);
    table.room = {vorn::tail(page), page_size};
    table.next_page_size = std::min(2 * table.next_page_size, largest_page_size);
    return true;
}

// The new id; 0 when memory runs out.
uint32_t append(Table& table, std::string_view text, uint32_t hash) {
    // Whatever can fail comes before `room` and the slots change. If the array cannot grow, the
    // copied bytes still lie in room that counts as unused, and the next text overwrites them.
    if (!table.slots.make_room(uint64_t{table.texts.count()} + 1)) return 0;
    if (!make_room_in_page(table, text.size() + 1)) return 0;
    const char* copy = vorn::copy_terminated(table.room.data(), text);
    if (!table.texts.append(&copy)) return 0;

    table.room = table.room.subspan(text.size() + 1);
    // The count already includes the new text, so it is the id: the first text gets 1 and lies at
    // index 0.
    table.slots.add({hash, table.texts.count()});
    return table.texts.count();
}

}  // namespace

vorn_result vorn_stringtable_create(Table** table, uint32_t flags) { return VORN_REPORT(create_record(table, flags)); }

vorn_result vorn_stringtable_destroy(Table* table) {
    if (!table) return vorn::ok;
    VORN_TRY(check(table));

    while (Page* page = table->pages.pop_front()) vorn::destroy(page);
    vorn::destroy(table);
    return vorn::ok;
}

namespace {

// Empty, or beginning with an invalid sequence; a four-byte character is kept, as display texts hold them.
bool unusable(const char* text) { return vorn_string_is_empty(text) && vorn_utf_four_byte_length(text) == 0; }

}  // namespace

vorn_result vorn_stringtable_add(Table* table, const char* text, uint32_t* id) {
    if (unusable(text)) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table));

    const std::string_view bytes = text;
    const uint32_t hash = hash_text(bytes, false);
    uint32_t found = id_of(*table, text, hash);
    if (found == 0) found = append(*table, bytes, hash);
    if (found == 0) return VORN_FAIL(out_of_memory);
    vorn::set_if_wanted(id, found);
    return vorn::ok;
}

vorn_result vorn_stringtable_find(const Table* table, const char* text, uint32_t* id) {
    if (unusable(text) || !id) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table));

    // The hash must be made with the same arguments as in adding, or a stored text would not be
    // found.
    const uint32_t found = id_of(*table, text, hash_text(text, false));
    if (found == 0) return absent;
    *id = found;
    return vorn::ok;
}

vorn_result vorn_stringtable_get(const Table* table, uint32_t id, const char** text) {
    if (id == 0 || !text) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table));

    // Ids have no gaps, so one comparison is enough: with 3 texts, id 3 is the last and id 4 is
    // past the end.
    if (id > table->texts.count()) return past_the_end;
    *text = table->text_of(id);
    return vorn::ok;
}
