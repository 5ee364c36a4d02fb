#include "runtime/text/similarity.h"

#include <algorithm>

#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(string);

namespace {

constexpr uint64_t entries_on_stack = 200;
constexpr uint32_t bits_per_character = 16;

// The pairs of one text, on the stack when they fit. Without memory there are none.
class Pairs {
public:
    Pairs(const char* text, bool skip_space) {
        const uint64_t length = vorn_string_length(text);
        if (length >= entries_on_stack) {
            if (vorn_similarity_pairs_new(text, length, on_heap_.out()) != vorn::ok) return;
            list.entries = on_heap_->entries;
        }
        vorn_similarity_pairs_build(text, &list, skip_space);
    }

    vorn_similarity_pairs list{0, on_stack_};

private:
    uint32_t on_stack_[entries_on_stack];
    vorn::Block<vorn_similarity_pairs> on_heap_;
};

uint32_t percent(uint64_t part, uint64_t whole) { return static_cast<uint32_t>(100 * part / whole); }

}  // namespace

uint32_t vorn_string_similarity(const char* a, const char* b, bool skip_space, uint32_t* share_a, uint32_t* share_b) {
    Pairs of_a(a, skip_space), of_b(b, skip_space);
    const uint64_t count_a = of_a.list.count, count_b = of_b.list.count;
    if (count_a == 0 || count_b == 0) return 0;

    const uint64_t common = vorn_similarity_common_pairs(&of_a.list, &of_b.list);
    vorn::set_if_wanted(share_a, percent(common, count_a));
    vorn::set_if_wanted(share_b, percent(common, count_b));
    return percent(2 * common, count_a + count_b);
}

vorn_result vorn_similarity_pairs_new(const char* text, uint64_t length, vorn_similarity_pairs** pairs) {
    if (!pairs) return VORN_FAIL(invalid_argument);
    if (length == 0) length = vorn_string_length(text);
    if (length >= UINT32_MAX) return VORN_FAIL(out_of_memory);

    auto created = vorn::create_with_tail<vorn_similarity_pairs>((length + 1) * sizeof(uint32_t));
    if (!created) return VORN_FAIL(out_of_memory);
    created->entries = reinterpret_cast<uint32_t*>(vorn::tail(created.get()));
    *pairs = created.take();
    return vorn::ok;
}

void vorn_similarity_pairs_build(const char* text, vorn_similarity_pairs* pairs, bool skip_space) {
    pairs->count = 0;
    // Outside a word the character is 0, so the entry of a word's first or last character is that character alone.
    uint32_t previous = 0;
    for (uint32_t read = 0; text && vorn_utf_decode_char(&text, &read) == vorn::ok;) {
        const uint32_t next = skip_space && read <= ' ' ? 0 : vorn::to_lower_ascii(read);
        const uint32_t entry = previous == 0 ? next : next << bits_per_character | previous;
        if (entry != 0) pairs->entries[pairs->count++] = entry;
        if (read == 0) break;
        previous = next;
    }
}

uint32_t vorn_similarity_common_pairs(vorn_similarity_pairs* a, vorn_similarity_pairs* b) {
    std::sort(a->entries, a->entries + a->count);
    std::sort(b->entries, b->entries + b->count);

    uint32_t common = 0;
    for (uint32_t in_a = 0, in_b = 0; in_a < a->count && in_b < b->count;) {
        const uint32_t left = a->entries[in_a], right = b->entries[in_b];
        common += left == right;
        in_a += left <= right;
        in_b += right <= left;
    }
    return common;
}
