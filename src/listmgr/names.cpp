#include "listmgr/names.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "listmgr/name_rows.h"
#include "runtime/containers/hash.h"
#include "runtime/containers/stringmap.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_lists");

namespace {

namespace names = sdkmgr::lists::names;
using vorn::container::BasicStringMap;

constexpr uint32_t borrowed = vorn::container::borrowed_keys | vorn::container::borrowed_values;

constinit vorn::Global<vorn::StringMap> value_key_map{borrowed};

// The name map is constant: a table of open addresses made at compile time. Names are matched regardless of case, and
// where two rows give the same name the later row's partner holds.
struct Slot {
    const char* name = nullptr;
    const char* partner = nullptr;
    uint64_t hash = 0;
};

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Eight bytes a word, low byte first, with the case bits folded.
constexpr uint64_t name_hash(std::string_view name) {
    uint64_t hash = name.size();
    for (size_t done = 0; done < name.size(); done += 8) {
        uint64_t word = 0;
        if (std::endian::native == std::endian::little && !std::is_constant_evaluated() && done + 8 <= name.size()) {
            std::memcpy(&word, name.data() + done, sizeof word);
        } else {
            for (size_t i = 0; i < 8 && done + i < name.size(); ++i) {
                word |= uint64_t{static_cast<uint8_t>(name[done + i])} << (8 * i);
            }
        }
        hash = vorn::container::hash_word(hash ^ vorn::container::to_lower_ascii_bytes(word));
    }
    return hash;
}

constexpr size_t slot_count = 512;  // a power of two, more than twice the names
static_assert(slot_count > 2 * (3 * names::list_row_count + 2 * names::other_pair_count));

constexpr void place(std::array<Slot, slot_count>& slots, const char* name, const char* partner) {
    const uint64_t hash = name_hash(name);
    for (size_t at = hash & (slot_count - 1);; at = (at + 1) & (slot_count - 1)) {
        Slot& slot = slots[at];
        if (!slot.name) {
            slot = Slot{name, partner, hash};
            return;
        }
        if (slot.hash == hash && same_name(slot.name, name)) {
            slot.partner = partner;
            return;
        }
    }
}

constexpr std::array<Slot, slot_count> make_name_slots() {
    std::array<Slot, slot_count> slots{};
    for (const names::ListRow& row : names::list_rows) place(slots, row.public_name, row.engine_key);
    for (const names::Pair& pair : names::other_pairs) place(slots, pair.public_name, pair.engine_key);
    for (const names::ListRow& row : names::list_rows) place(slots, row.engine_key, row.public_name);
    for (const names::Pair& pair : names::other_pairs) place(slots, pair.engine_key, pair.public_name);
    for (const names::ListRow& row : names::list_rows) place(slots, row.short_name, row.engine_key);
    return slots;
}

constexpr std::array<Slot, slot_count> name_slots = make_name_slots();

// Names pass unchanged outside the package's running time, as they always have.
constinit std::atomic<bool> names_built{false};

const char* partner_of(std::string_view name) {
    const uint64_t hash = name_hash(name);
    for (size_t at = hash & (slot_count - 1);; at = (at + 1) & (slot_count - 1)) {
        const Slot& slot = name_slots[at];
        if (!slot.name) return nullptr;
        if (slot.hash == hash && (std::string_view(slot.name) == name || same_name(slot.name, name))) {
            return slot.partner;
        }
    }
}

}  // namespace

const char* _sdkmgr_lists_name_translate(const char* name) {
    if (vorn_string_is_empty(name)) return nullptr;
    if (!names_built.load(std::memory_order_acquire)) return name;
    const char* partner = partner_of(name);
    return partner ? partner : name;
}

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
