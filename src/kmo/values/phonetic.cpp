// Phonetic names. The service's raw reading (yomi) and alternative names (betsumei) become plain katakana: kana
// variants folded to their standard forms, digits spelled out, everything else dropped. The work is on UTF-16 units.
#include "kmo/values/phonetic.h"

#include <span>
#include <string_view>

#include "kmo/core/computed.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/text/utf.h"

VORN_SOURCE(manager, "sdkmgr_kmo_phonetic");

namespace {

using Units = std::span<const char16_t>;

constexpr std::string_view yomi_mode = "_sdkmgr_val_yomi";
constexpr std::string_view primary_mode = "_sdkmgr_val_betsumei-primary";
constexpr std::string_view all_mode = "_sdkmgr_val_betsumei-all";

constexpr char16_t solidus = 0xFF0F;            // full-width: separates kinds
constexpr char16_t ideographic_comma = 0x3001;  // separates names of one kind
constexpr char16_t commercial_at = 0xFF20;
constexpr char16_t number_sign = 0xFF03;

// Kana variants and their standard forms. A row with a second unit matches the pair; pairs come first.
struct KanaRow {
    // In both arrays a zero second unit means there is none: the row matches, or writes, a single
    // unit.
    char16_t match[2];
    char16_t replacement[2];
};
// `kana_normalise` takes the first row that matches, so the lone 0x30F4 has to stay below its
// pairs. Above them it would win every time: 0x30F4 0x30A1 would give 0x30D6 0x30A1 in place of
// 0x30D0.
constexpr KanaRow kana_rows[] = {
    {{0x30F4, 0x30A1}, {0x30D0, 0}},      {{0x30F4, 0x30A3}, {0x30D3, 0}},      {{0x30F4, 0x30A5}, {0x30D6, 0}},
    {{0x30F4, 0x30A7}, {0x30D9, 0}},      {{0x30F4, 0x30A9}, {0x30DC, 0}},      {{0x30F4, 0x30E3}, {0x30D3, 0x30E3}},
    {{0x30F4, 0x30E5}, {0x30D3, 0x30E5}}, {{0x30F4, 0x30E7}, {0x30D3, 0x30E7}}, {{0x30F4, 0}, {0x30D6, 0}},
    {{0x30F5, 0}, {0x30AB, 0}},           {{0x30F6, 0}, {0x30B1, 0}},           {{0x30C2, 0}, {0x30B8, 0}},
    {{0x30F0, 0}, {0x30A4, 0}},           {{0x30F1, 0}, {0x30A8, 0}},
};

// The readings of the digits 0 to 9 in katakana.
constexpr std::u16string_view digit_readings[] = {
    u"\u30BC\u30ED", u"\u30A4\u30C1", u"\u30CB",       u"\u30B5\u30F3", u"\u30E8\u30F3",
    u"\u30B4",       u"\u30ED\u30AF", u"\u30CA\u30CA", u"\u30CF\u30C1", u"\u30AD\u30E5\u30A6",
};

// Kinds of alternative name in the order that they are joined; the primary form ends after kind 6.
constexpr uint32_t kind_order[] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10};
// The loop in `betsumei` stops at the first kind above this, which works because `kind_order`
// lists no kind up to 6 after a greater one.
constexpr uint32_t last_primary_kind = 6;

// ASCII and full-width digits count alike: '7' and 0xFF17 both give 7, an index into
// `digit_readings`. No digit gives -1.
int32_t digit_of(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= 0xFF10 && unit <= 0xFF19) return unit - 0xFF10;
    return -1;
}

// The range ends at 0x30F6, so the middle dot 0x30FB is dropped, while the long-vowel mark 0x30FC
// needs its own test. Hiragana lies below the range and is dropped, not converted.
bool kept(char16_t unit) { return (unit >= 0x30A0 && unit <= 0x30F6) || unit == 0x30FC || digit_of(unit) >= 0; }

// A growing text of units from the library's heap.
class Text {
public:
    bool add(char16_t unit) {
        if (size_ == capacity_) {
            const uint64_t grown = capacity_ ? capacity_ * 2 : 32;
            if (!vorn::resize(units_, grown)) return false;
            capacity_ = grown;
        }
        units_.get()[size_++] = unit;
        return true;
    }
    // Stops at the first failure with the earlier units already added. The units must not be a
    // view of this same text, since growth may move its storage.
    bool add(Units units) {
        for (const char16_t unit : units) {
            if (!add(unit)) return false;
        }
        return true;
    }
    Units units() const { return {units_.get(), size_}; }
    bool empty() const { return size_ == 0; }

private:
    vorn::Block<char16_t> units_;
    uint64_t size_ = 0, capacity_ = 0;
};

constexpr vorn_result no_memory = vorn::failure(vorn::Package::manager, vorn::Message::out_of_memory);

vorn_result kana_normalise(Units in, Text& out) {
    // A leading number sign of either width voids the whole segment: `out` stays empty with an ok
    // result, and the later steps pass the emptiness on.
    if (!in.empty() && (in[0] == u'#' || in[0] == number_sign)) return vorn::ok;
    for (size_t i = 0; i < in.size();) {
        const KanaRow* row = nullptr;
        for (const KanaRow& candidate : kana_rows) {
            const bool pair = candidate.match[1] != 0;
            // The bound is tested before the next unit is read, so a 0x30F4 that ends the segment
            // matches no pair and falls to its single row, giving 0x30D6.
            if (in[i] == candidate.match[0] && (!pair || (i + 1 < in.size() && in[i + 1] == candidate.match[1]))) {
                row = &candidate;
                break;
            }
        }
        if (!row) {
            if (!out.add(in[i++])) return no_memory;
            continue;
        }
        if (!out.add(row->replacement[0]) || (row->replacement[1] && !out.add(row->replacement[1]))) return no_memory;
        i += row->match[1] ? 2 : 1;
    }
    return vorn::ok;
}

// Digits are read one by one, not as a number: "10" gives the readings of 1 and 0, which are
// 0x30A4 0x30C1 0x30BC 0x30ED.
vorn_result digits_to_kana(Units in, Text& out) {
    for (const char16_t unit : in) {
        const int32_t digit = digit_of(unit);
        const bool added = digit < 0 ? out.add(unit) : out.add(Units(digit_readings[digit]));
        if (!added) return no_memory;
    }
    return vorn::ok;
}

vorn_result kana_filter(Units in, Text& out) {
    for (const char16_t unit : in) {
        if (kept(unit) && !out.add(unit)) return no_memory;
    }
    return vorn::ok;
}

// One segment through the three steps; an empty `out` means that it yields nothing.
vorn_result phonetic_pipeline(Units segment, Text& out) {
    // The filter has to come last. Run first, it would drop the leading number sign that voids a
    // segment, and would bring together units that a dropped one had parted, making false pairs.
    Text normalised, spelled;
    VORN_TRY(kana_normalise(segment, normalised));
    VORN_TRY(digits_to_kana(normalised.units(), spelled));
    return kana_filter(spelled.units(), out);
}

bool separator(char16_t unit) { return unit == solidus || unit == ideographic_comma; }

vorn_result yomi(Units text, Text& out) {
    if (text.empty() || text[0] == commercial_at) return vorn::ok;
    size_t end = 0;
    while (end < text.size() && !separator(text[end])) ++end;
    return phonetic_pipeline(text.first(end), out);
}

struct Segment {
    Units units;
    uint32_t kind;
};

// Cuts the names out and gives each its kind; the joined names go to `out` with "|" between them.
vorn_result betsumei(Units text, bool primary, Text& out) {
    // At most one segment per unit and one more.
    auto segments = vorn::allocate<Segment>(text.size() + 1);
    if (!segments) return no_memory;
    uint64_t count = 0;
    // The count starts at 2 and each solidus adds one; kind 1 arises only from a kind 3 name with
    // a leading commercial at. With a to d standing for katakana names, "a／b、＠c／d" gives a kind 2,
    // b kind 3, ＠c kind 1 and d kind 4. They are joined as a|c|b|d, the ＠ dropped by the filter.
    uint32_t kind = 2;
    size_t start = 0;
    // Runs one step past the last unit, so that the end of the text closes the last name as a
    // separator would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separator(text[i])) continue;
        const Units cut = text.subspan(start, i - start);
        if (!cut.empty()) segments.get()[count++] = {cut, kind == 3 && cut[0] == commercial_at ? 1 : kind};
        if (i < text.size() && text[i] == solidus) ++kind;
        start = i + 1;
    }

    // One pass for each kind, so names of one kind keep their order in the text. A kind above 10
    // is not in the order, and its names are left out.
    for (const uint32_t wanted : kind_order) {
        if (primary && wanted > last_primary_kind) break;
        for (const Segment& segment : std::span(segments.get(), count)) {
            if (segment.kind != wanted) continue;
            Text name;
            VORN_TRY(phonetic_pipeline(segment.units, name));
            if (name.empty()) continue;
            // The bar is written only between names that yielded something, so none leads, trails
            // or doubles.
            if ((!out.empty() && !out.add(u'|')) || !out.add(name.units())) return no_memory;
        }
    }
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_kmo_phonetic_convert(const char* text, const char* mode, char** converted) {
    if (!text || !mode || !converted) return VORN_FAIL(invalid_argument);
    const std::string_view how(mode);
    if (how != yomi_mode && how != primary_mode && how != all_mode) return VORN_FAIL(unsupported);
    *converted = nullptr;

    vorn::Block<char16_t> wide;
    VORN_TRY(vorn_utf_to_wide_alloc(text, wide.out(), false));
    // The size is in bytes and counts the terminator: three units take 8 bytes, and 8 / 2 - 1 is
    // 3. The view depends on `wide`, which lives to the end of the call.
    const Units units(wide.get(), vorn_utf_wide_size(wide.get()) / sizeof(char16_t) - 1);

    Text result;
    VORN_TRY(how == yomi_mode ? yomi(units, result) : betsumei(units, how == primary_mode, result));
    if (result.empty()) return vorn::ok;
    if (!result.add(u'\0')) return VORN_FAIL(out_of_memory);
    return vorn_utf_from_wide_alloc(result.units().data(), converted, false);
}

vorn_result _sdkmgr_kmo_val_phonetic(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                     const char** value) {
    const std::string_view name(key);
    const char* raw_key = name == yomi_mode                          ? "_sdkmgr_val_aimyomi"
                          : name == primary_mode || name == all_mode ? "_sdkmgr_val_aimbetsumei"
                                                                     : nullptr;
    if (!raw_key) {
        // The raw values themselves.
        if (count) return sdkmgr::kmo::provider_value_count(kmo, key, count);
        return sdkmgr::kmo::provider_value_get(kmo, key, ordinal, value);
    }
    // Counts the raw values without converting them, so an ordinal within the count can still
    // answer not_found below when its value yields nothing.
    if (count) return sdkmgr::kmo::provider_value_count(kmo, raw_key, count);

    const char* raw = nullptr;
    VORN_TRY(sdkmgr::kmo::provider_value_get(kmo, raw_key, ordinal, &raw));
    vorn::Block<char> converted;
    VORN_TRY(_sdkmgr_kmo_phonetic_convert(raw, key, converted.out()));
    if (!converted) return VORN_STATUS(not_found);
    return VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, nullptr, converted.get(), value));
}
