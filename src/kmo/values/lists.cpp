// List-based values: an item id that the object holds, answered by the display text (or a value) of that item in the
// list of the key, in the object's locale. An id the list lacks may mean a stale list: the list is refreshed once.
#include "kmo/values/lists.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <optional>
#include <span>
#include <string_view>

#include "kmo/core/computed.h"
#include "kmo/core/kmo.h"
#include "kmo/values/list_rows.h"
#include "manager/registry/registry.h"
#include "mervo/listmanager.h"
#include "runtime/containers/constant_map.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_kmo_listval");

namespace {

using sdkmgr::kmo::listval::Row;
using sdkmgr::kmo::listval::rows;
namespace names = sdkmgr::kmo::listval;

constexpr uint32_t row_count = std::size(rows);

// The rows' numbers by key, the rows of one key in table order.
constexpr auto rows_by_key = [] {
    std::array<uint8_t, row_count> order{};
    for (uint32_t at = 0; at < row_count; ++at) order[at] = static_cast<uint8_t>(at);
    std::sort(order.begin(), order.end(),
              [](uint8_t a, uint8_t b) { return rows[a].key != rows[b].key ? rows[a].key < rows[b].key : a < b; });
    return order;
}();

// Each key's run in that order, found by one hash of the key's last eight bytes and its size: the keys differ most at
// their ends, and one multiplication costs less than hashing the whole key.
struct KeyRows {
    uint8_t first = 0;
    uint8_t count = 0;
};
struct KeySlot {
    std::string_view key;  // no text: the slot is free
    KeyRows rows;
};
constexpr size_t key_slots = 256;  // more than twice the keys
static_assert(key_slots > size_t{2} * row_count && std::has_single_bit(key_slots));

constexpr size_t key_slot(std::string_view key) {
    const uint64_t tail = vorn::container::constant_word(key, key.size() < 8 ? 0 : key.size() - 8);
    return static_cast<size_t>(((tail ^ key.size()) * 0x9E3779B97F4A7C15u) >> 56);
}
static_assert(key_slots == 256, "key_slot answers eight bits");

constexpr auto rows_of_key = [] {
    std::array<KeySlot, key_slots> slots{};
    for (uint32_t first = 0, end = 0; first < row_count; first = end) {
        const std::string_view key = rows[rows_by_key[first]].key;
        while (end < row_count && rows[rows_by_key[end]].key == key) ++end;
        size_t at = key_slot(key);
        while (slots[at].key.data()) at = (at + 1) & (key_slots - 1);
        slots[at] = {key, KeyRows{static_cast<uint8_t>(first), static_cast<uint8_t>(end - first)}};
    }
    return slots;
}();

// The rows of a key, whose letters may differ in case from the table's; NULL for a key that has none.
const KeyRows* rows_for(std::string_view key) {
    for (size_t at = key_slot(key);; at = (at + 1) & (key_slots - 1)) {
        const KeySlot& slot = rows_of_key[at];
        if (!slot.key.data()) return nullptr;
        if (slot.key == key || vorn::container::same_text_ignoring_case(slot.key, key)) return &slot.rows;
    }
}
static_assert(row_count <= UINT8_MAX);

// How a row answers, told by its key and id key once, at compile time.
enum class Answered : uint8_t {
    display,         // the element's display text
    description,     // its value "DESC"
    rating_type_id,  // its value "RATING_TYPE_ID", found at level 0
    rating_type,     // the display text of the rating's type
    role,            // the display text, else that of the contributors
    genre_meta,      // the element's own id
    genre_art,       // the map list's value of the level-1 genre
};

constexpr Answered answered_by(const Row& row) {
    const std::string_view key = row.key;
    if (key == "mervo_val_list_rating_desc" || key == "mervo_val_list_vidregion_desc") return Answered::description;
    if (key == "mervo_val_list_rating_type_id") return Answered::rating_type_id;
    if (key == "mervo_val_list_rating_type") return Answered::rating_type;
    if (std::string_view(row.id_key) == names::role_id) return Answered::role;
    if (key == "_sdkmgr_val_genremeta_id") return Answered::genre_meta;
    if (key == "_sdkmgr_val_genre_art_id") return Answered::genre_art;
    return Answered::display;
}

constexpr auto answers = [] {
    std::array<Answered, row_count> made{};
    for (uint32_t at = 0; at < row_count; ++at) made[at] = answered_by(rows[at]);
    return made;
}();

constexpr const char* cds_map = "mervo_desc_cds_map";
constexpr const char* simplified = "mervo_desc_simplified";

constexpr vorn_result locale_not_set = vorn::status(vorn::Package::manager, vorn::Message::locale_not_set);
constexpr vorn_result update_needed = vorn::failure(vorn::Package::manager, vorn::Message::list_update_needed);

// Fetched once the list manager has started, given back before it stops.
constinit std::atomic<const mervo_listmanager_interface*> interface { nullptr };
constinit std::atomic<sdkmgr_kmo_list_refresh> refresh{nullptr};
constinit std::atomic<const sdkmgr_kmo_list_lender*> lender{nullptr};

const mervo_listmanager_interface* lists() { return interface.load(std::memory_order_acquire); }

// A list that the list manager lends for the call, given back at the end of the scope.
class HeldList {
public:
    HeldList() = default;
    ~HeldList() { reset(); }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;

    vorn_result borrow(const char* list_type, const char* language, const char* region, const char* descriptor) {
        reset();
        lender_ = lender.load(std::memory_order_acquire);
        if (!lender_) return locale_not_set;
        return lender_->borrow(list_type, language, region, descriptor, &room_, &list_);
    }
    void* get() const { return list_; }
    void reset() {
        if (list_) lender_->give_back(list_);
        list_ = nullptr;
    }

private:
    const sdkmgr_kmo_list_lender* lender_ = nullptr;
    sdkmgr_kmo_lent_list room_;
    void* list_ = nullptr;
};

// An element that the list manager lends for the call, given back at the end of the scope.
class HeldElement {
public:
    HeldElement() = default;
    ~HeldElement() { reset(); }
    HeldElement(const HeldElement&) = delete;
    HeldElement& operator=(const HeldElement&) = delete;

    vorn_result find(void* list, uint32_t id, uint32_t level) {
        reset();
        lender_ = lender.load(std::memory_order_acquire);
        if (!lender_) return locale_not_set;
        return lender_->element_by_id(list, id, level, &room_, &element_);
    }
    void* get() const { return element_; }
    void reset() {
        if (element_) lender_->element_give_back(element_);
        element_ = nullptr;
    }

private:
    const sdkmgr_kmo_list_lender* lender_ = nullptr;
    sdkmgr_kmo_lent_element room_;
    void* element_ = nullptr;
};

// The locale the object holds, with a reference for the length of one call.
class HeldLocale {
public:
    HeldLocale(const mervo_listmanager_interface& table, mervo_kmo_handle kmo) : table_(table) {
        _sdkmgr_kmo_locale_get(kmo, &locale_);
    }
    ~HeldLocale() {
        if (locale_) table_.locale_release(locale_);
    }
    HeldLocale(const HeldLocale&) = delete;
    HeldLocale& operator=(const HeldLocale&) = delete;

    mervo_locale_handle get() const { return locale_; }

private:
    const mervo_listmanager_interface& table_;
    mervo_locale_handle locale_ = nullptr;
};

struct Keys {
    const char* language = "eng";
    const char* region = nullptr;
    const char* descriptor = simplified;
};

// A retrieve that finds no list: the locale holds none of that type.
vorn_result unavailable_as_locale(vorn_result result) {
    return vorn::message_of(result) == vorn::Message::list_unavailable ? locale_not_set : result;
}

vorn_result retrieve(const char* list_type, const Keys& keys, HeldList& list) {
    return list.borrow(list_type, keys.language, keys.region, keys.descriptor);
}

// The keys of a list that the object's row found, for the lists it leads to.
Keys keys_of(const mervo_listmanager_interface& table, void* list) {
    Keys keys{.language = nullptr, .region = nullptr, .descriptor = nullptr};
    table.list_language_get(list, &keys.language);
    table.list_region_get(list, &keys.region);
    table.list_descriptor_get(list, &keys.descriptor);
    return keys;
}

vorn_result find(void* list, uint32_t id, uint32_t level, HeldElement& element) {
    const vorn_result result = element.find(list, id, level);
    if (!vorn_failed(result) && vorn_not_found(result)) return update_needed;
    return result;
}

// The row of the key that applies to the object's context, and its list.
vorn_result row_and_list(const mervo_listmanager_interface& table, mervo_kmo_handle kmo, std::string_view key,
                         mervo_locale_handle locale, HeldList& list, uint32_t* number) {
    const char* context = nullptr;
    VORN_TRY(_sdkmgr_kmo_type_get(kmo, &context));
    const KeyRows* of_key = rows_for(key);
    if (!of_key) return VORN_FAIL(not_found);
    const std::span candidates = std::span(rows_by_key).subspan(of_key->first, of_key->count);
    const auto applies = std::ranges::find_if(candidates, [&](uint8_t at) {
        return !rows[at].context || vorn_string_equal(rows[at].context, context, false);
    });
    if (applies == candidates.end()) return VORN_FAIL(not_found);
    const uint32_t at = *applies;
    const Row& row = rows[at];

    Keys keys;
    if (locale)
        VORN_TRY(table.locale_info_get(locale, nullptr, &keys.language, &keys.region, &keys.descriptor, nullptr));
    if (answers[at] == Answered::genre_art) {
        keys.language = nullptr;
        keys.descriptor = cds_map;
    }
    const vorn_result result = retrieve(row.list_type, keys, list);
    if (vorn::message_of(result) == vorn::Message::list_unavailable) {
        // A roles list that is not there is read from the contributors.
        if (!vorn_string_equal(row.list_type, names::roles, true)) return locale_not_set;
        VORN_TRY(retrieve(names::contributors, keys, list));
    } else {
        VORN_TRY(result);
    }
    *number = at;
    return vorn::ok;
}

vorn_result id_of(mervo_kmo_handle kmo, const Row& row, uint32_t ordinal, uint32_t* id) {
    const char* text = nullptr;
    VORN_TRY(sdkmgr::kmo::provider_value_get(kmo, row.id_key, ordinal, &text));
    *id = vorn_string_to_uint(text);
    return vorn::ok;
}

vorn_result display_of(const mervo_listmanager_interface& table, void* element, const char** text) {
    return table.element_display_get(element, text);
}

// Where a row's text goes: straight into the object's cache, while the element that holds it is still held. An empty
// text means a stale list.
struct Answer {
    mervo_kmo_handle kmo;
    const char** value;

    vorn_result put(const char* text) const {
        if (vorn_string_is_empty(text)) return update_needed;
        return _sdkmgr_kmo_cache_put(kmo, nullptr, text, value);
    }
};

// A role found in the roles list or, failing that, in the contributors.
vorn_result role_text(const mervo_listmanager_interface& table, void* list, const Row& row, uint32_t id,
                      const Answer& answer) {
    {
        HeldElement element;
        const char* text = nullptr;
        if (find(list, id, row.level, element) == vorn::ok && display_of(table, element.get(), &text) == 0 &&
            !vorn_string_is_empty(text)) {
            return answer.put(text);
        }
    }
    const char* type = nullptr;
    if (table.list_type_get(list, &type) != vorn::ok || !vorn_string_equal(type, names::roles, true)) {
        return update_needed;
    }
    HeldList others;
    VORN_TRY(unavailable_as_locale(retrieve(names::contributors, keys_of(table, list), others)));
    HeldElement element;
    const char* text = nullptr;
    if (find(others.get(), id, row.level, element) != vorn::ok || display_of(table, element.get(), &text) != vorn::ok ||
        vorn_string_is_empty(text)) {
        return update_needed;
    }
    return answer.put(text);
}

vorn_result answer_row(const mervo_listmanager_interface& table, mervo_locale_handle locale, void* list,
                       uint32_t number, mervo_kmo_handle kmo, uint32_t ordinal, uint32_t* count, const char** value);

// The text of one row at an ordinal, put into the object's cache.
vorn_result row_text(const mervo_listmanager_interface& table, mervo_locale_handle locale, void* list, uint32_t number,
                     mervo_kmo_handle kmo, uint32_t id, const Answer& answer) {
    const Row& row = rows[number];
    HeldElement element;
    const char* text = nullptr;
    switch (answers[number]) {
        case Answered::display: break;
        case Answered::description:
            VORN_TRY(find(list, id, row.level, element));
            VORN_TRY(table.element_value_get(element.get(), "DESC", &text));
            return answer.put(text);
        case Answered::rating_type_id:
            VORN_TRY(find(list, id, 0, element));
            VORN_TRY(table.element_value_get(element.get(), "RATING_TYPE_ID", &text));
            return answer.put(text);
        case Answered::rating_type: {
            HeldList rated;
            VORN_TRY(unavailable_as_locale(retrieve(names::ratings, keys_of(table, list), rated)));
            HeldElement rating;
            VORN_TRY(find(rated.get(), id, 0, rating));
            VORN_TRY(table.element_value_get(rating.get(), "RATING_TYPE_ID", &text));
            VORN_TRY(find(list, vorn_string_to_uint(text), row.level, element));
            VORN_TRY(display_of(table, element.get(), &text));
            return answer.put(text);
        }
        case Answered::role: return role_text(table, list, row, id, answer);
        case Answered::genre_meta: {
            VORN_TRY(find(list, id, row.level, element));
            uint32_t found = 0;
            VORN_TRY(table.element_id_get(element.get(), &found));
            char decimal[12];
            vorn_string_snprintf(decimal, sizeof decimal, "%u", found);
            return answer.put(decimal);
        }
        case Answered::genre_art: {
            // The level-1 genre of the object, looked up in the map list.
            HeldList genres;
            uint32_t meta_row = 0;
            VORN_TRY(row_and_list(table, kmo, "_sdkmgr_val_genremeta_id", locale, genres, &meta_row));
            const char* meta = nullptr;
            VORN_TRY(answer_row(table, locale, genres.get(), meta_row, kmo, 1, nullptr, &meta));
            VORN_TRY(find(list, vorn_string_to_uint(meta), row.level, element));
            VORN_TRY(table.element_value_get(element.get(), "mervo_list_key_cds_id", &text));
            return answer.put(text);
        }
    }
    VORN_TRY(find(list, id, row.level, element));
    VORN_TRY(display_of(table, element.get(), &text));
    return answer.put(text);
}

vorn_result answer_row(const mervo_listmanager_interface& table, mervo_locale_handle locale, void* list,
                       uint32_t number, mervo_kmo_handle kmo, uint32_t ordinal, uint32_t* count, const char** value) {
    if (number >= row_count || !list) return VORN_FAIL(invalid_argument);
    const Row& row = rows[number];
    if (count) return sdkmgr::kmo::provider_value_count(kmo, row.id_key, count);
    if (row.limit && ordinal > row.limit) return VORN_STATUS(not_found);
    uint32_t id = 0;
    VORN_TRY(id_of(kmo, row, ordinal, &id));
    return row_text(table, locale, list, number, kmo, id, Answer{kmo, value});
}

}  // namespace

vorn_result _sdkmgr_kmo_val_listval(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                    const char** value) {
    if (!kmo || vorn_string_is_empty(key) || (!count && !value)) return VORN_FAIL(invalid_argument);
    const mervo_listmanager_interface* table = lists();
    if (!table) {
        vorn::set_if_wanted(count, 0);
        return locale_not_set;
    }
    // The object's lock is held across the first answer, so that reading its locale and context and putting the text
    // into its cache re-enter the lock instead of taking it each time. Rendering holds it around its reads the same
    // way. A refresh runs without it.
    std::optional<sdkmgr::kmo::Locked> locked(std::in_place, kmo);
    const HeldLocale locale(*table, kmo);
    HeldList list;
    uint32_t number = 0;
    VORN_TRY(row_and_list(*table, kmo, key, locale.get(), list, &number));
    const vorn_result answered = answer_row(*table, locale.get(), list.get(), number, kmo, ordinal, count, value);
    if (count || vorn::message_of(answered) != vorn::Message::list_update_needed) return answered;
    locked.reset();

    // Once: the list may have been replaced since it was loaded.
    const sdkmgr_kmo_list_refresh refreshing = refresh.load(std::memory_order_acquire);
    uint8_t changed = 0;
    if (!refreshing || refreshing(locale.get(), list.get(), &changed) != vorn::ok || !changed) return answered;
    VORN_TRY(row_and_list(*table, kmo, key, locale.get(), list, &number));
    return answer_row(*table, locale.get(), list.get(), number, kmo, ordinal, nullptr, value);
}

vorn_result _sdkmgr_kmo_group_default_locale(const char* group, mervo_locale_handle* locale) {
    const mervo_listmanager_interface* table = lists();
    if (!table) return locale_not_set;
    return table->locale_group_default_get(group, locale);
}

void _sdkmgr_kmo_list_refresh_set(sdkmgr_kmo_list_refresh call) { refresh.store(call, std::memory_order_release); }

void _sdkmgr_kmo_list_lender_set(const sdkmgr_kmo_list_lender* table) {
    lender.store(table, std::memory_order_release);
}

vorn_result _sdkmgr_kmo_listval_start() {
    void* got = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_LISTMANAGER_INTERFACE, 0, 0, &got));
    if (const auto* before = interface.exchange(static_cast<const mervo_listmanager_interface*>(got))) {
        before->release(before);
    }
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_listval_shutdown() {
    if (const auto* table = interface.exchange(nullptr, std::memory_order_acq_rel)) table->release(table);
    return vorn::ok;
}
