/*
 * Tests three containers: a map from texts to texts, a map from 64-bit numbers to pointers, and a
 * table that numbers distinct texts. They share the fixture's list of released items, though only
 * the number map reports to it. The tests check who owns a value after each call, how null and
 * absence are told apart, and that a refused allocation leaves the contents as they were. Long
 * runs compare the containers with a simple model or with known ids while they grow.
 */
#include <map>
#include <random>

#include "containers_fixture.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/stringtable.h"

namespace {

using StringMap = ContainersFixture;

TEST_F(StringMap, HoldsCopiesAndNull) {
    vorn::Ref<vorn_stringmap_record> map, copy;
    ASSERT_OK(vorn_stringmap_create(map.out(), 0x40));
    char text[] = "x";
    // The three values are "x", null and "", as text + 1 points at the closing NUL. The map has to
    // keep null and the empty text apart.
    for (const char* value : {+text, static_cast<char*>(nullptr), text + 1}) {
        ASSERT_OK(vorn_stringmap_insert(map.get(), "a", value));
    }
    // Neither this change nor the removal below may show in the copy, which is read afterwards.
    text[0] = 'y';
    ASSERT_OK(vorn_stringmap_copy(map.get(), copy.out()));
    ASSERT_OK(vorn_stringmap_remove(map.get(), "A"));

    uint32_t index = 0;
    for (const char* expected : {"x", static_cast<const char*>(nullptr), ""}) {
        const char* value = "unset";
        EXPECT_OK(vorn_stringmap_lookup(copy.get(), "A", index++, &value));
        EXPECT_STREQ(value, expected);
    }
    EXPECT_RESULT(vorn_stringmap_lookup(copy.get(), "a", 3, nullptr), 0x100D0003);
    EXPECT_RESULT(vorn_stringmap_get_by_index(copy.get(), 3, nullptr, nullptr), 0x100D0361);
    // A null map is a bad argument here, whereas a lookup in a null hash table reports absence.
    EXPECT_RESULT(vorn_stringmap_lookup(nullptr, "a", 0, nullptr), 0x900D0001);

    uint32_t count = 77;
    EXPECT_OK(vorn_stringmap_value_count(map.get(), "a", &count));
    // Unlike the hash table, this map writes 0 for an absent key.
    EXPECT_EQ(count, 0U);
}

TEST_F(StringMap, NoticesABorrowedValueThatHasLostItsEnd) {
    vorn::Ref<vorn_stringmap_record> map;
    ASSERT_OK(vorn_stringmap_create(map.out(), 0x1000));
    char text[8] = "abc";
    ASSERT_OK(vorn_stringmap_insert(map.get(), "a", text));

    const char *key = nullptr, *value = nullptr;
    // Overwrites the NUL at the length the text had when inserted. The array still ends in zeros,
    // but "abcd" is longer than what was stored, so both reads fail and hand out neither key nor
    // value.
    text[3] = 'd';
    EXPECT_RESULT(vorn_stringmap_lookup(map.get(), "a", 0, &value), 0x900D0360);
    EXPECT_RESULT(vorn_stringmap_get_by_index(map.get(), 0, &key, &value), 0x900D0360);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);

    // The text may become shorter: with an end inside the original three characters it is accepted
    // again, and the caller's own pointer comes back.
    text[1] = text[3] = '\0';
    EXPECT_OK(vorn_stringmap_lookup(map.get(), "a", 0, &value));
    EXPECT_EQ(value, text);
}

struct HashMap : ContainersFixture {
    vorn::Ref<vorn_hashmap_record> map;

    void create(uint32_t flags) {
        ASSERT_OK(vorn_hashmap_create(map.out(), flags, [](uint64_t key, void* value) {
            note(value);
            // The note just added gets its key, so "a" released under key 7 reads "a@7".
            released.back().append("@").append(std::to_string(key));
        }));
    }
};

TEST_F(HashMap, ReleasesWhatLeavesUnlessItIsHandedBack) {
    for (const uint64_t key : {0, 7}) {
        const std::string at = std::string("@").append(std::to_string(key));
        create(0);
        for (const char* value : {static_cast<const char*>(nullptr), "a", "b"}) {
            ASSERT_OK(vorn_hashmap_put(map.get(), key, item(value)));
        }
        void* value = nullptr;
        ASSERT_OK(vorn_hashmap_remove(map.get(), key, &value));
        EXPECT_STREQ(static_cast<char*>(value), "b");
        EXPECT_RESULT(vorn_hashmap_remove(map.get(), key, nullptr), 0x100D0003);

        ASSERT_OK(vorn_hashmap_put(map.get(), key, nullptr));
        ASSERT_OK(vorn_hashmap_remove(map.get(), key, nullptr));

        create(0x20);
        ASSERT_OK(vorn_hashmap_put(map.get(), key, item("c")));
        EXPECT_RESULT(vorn_hashmap_put(map.get(), key, item("d")), 0x900D0368);
        map.reset();
        // Replacing the null is not reported, but removing one without taking it back is. "b" is
        // missing because it was handed to the caller, and "d" because a refused value stays with
        // the caller.
        EXPECT_THAT(take_released(), ElementsAre("a" + at, "<NULL>" + at, "c" + at));
    }
}

TEST_F(HashMap, FindsAndWalksEveryKeyThroughRandomChanges) {
    // Few keys make runs wrap around the end of the slots; many make them grow.
    for (const uint64_t keys : {11, 1000}) {
        ASSERT_OK(vorn_hashmap_create(map.out(), 0, nullptr));
        std::map<uint64_t, void*> model, walked;
        std::mt19937 random(1);
        for (uintptr_t step = 1; step < 20000; ++step) {
            // The remainder is taken before the shift, so the low 40 bits of every key are zero
            // and keys differ only in their high bits.
            const uint64_t key = random() % keys << 40;
            void* value = nullptr;
            ASSERT_RESULT(vorn_hashmap_get(map.get(), key, &value), model.contains(key) ? 0 : 0x100D0003);
            // Reading the model adds a null entry for an absent key. That does no harm, since a
            // null value leads to the branch that stores the key in both.
            ASSERT_EQ(value, model[key]);
            if (value && step % 2) {
                ASSERT_OK(vorn_hashmap_remove(map.get(), key, nullptr));
                model.erase(key);
            } else {
                // Any address serves as a value: the map never reads it.
                ASSERT_OK(vorn_hashmap_put(
                    map.get(), key, model[key] = reinterpret_cast<void*>(step)));  // NOLINT(performance-no-int-to-ptr)
            }
        }
        // Makes sure that key 0 is present, because the walk below expects it first and the random
        // steps may have removed it.
        ASSERT_OK(vorn_hashmap_put(map.get(), 0, model[0] = this));

        uint64_t cursor = 0, key = 0;
        void* value = nullptr;
        vorn_result result;
        while ((result = vorn_hashmap_next(map.get(), &cursor, &key, &value)) == 0) {
            EXPECT_EQ(key == 0, walked.empty());
            // The insertion fails if the walk meets a key twice.
            EXPECT_TRUE(walked.emplace(key, value).second);
        }
        EXPECT_RESULT(result, 0x100D0003);
        // The end of the walk sets the cursor back to 0, so the same variable can start another
        // one.
        EXPECT_EQ(cursor, 0U);
        EXPECT_EQ(walked, model);
    }
}

TEST_F(HashMap, PutThatCannotGrowChangesNothing) {
    ASSERT_OK(vorn_hashmap_create(map.out(), 0, nullptr));
    ASSERT_OK(vorn_hashmap_put(map.get(), 1, nullptr));
    // From here to the end of the test allocations are refused. Keys 2 to 11 still fit beside key
    // 1; the twelfth needs more room and fails, and the loop below finds the first eleven intact.
    const support::allocator::Refusal refusal;
    for (uint64_t key = 2; key <= 12; ++key) {
        EXPECT_RESULT(vorn_hashmap_put(map.get(), key, nullptr), key < 12 ? 0 : 0x900D0002);
    }
    for (uint64_t key = 1; key <= 12; ++key) {
        EXPECT_RESULT(vorn_hashmap_get(map.get(), key, nullptr), key < 12 ? 0 : 0x100D0003);
    }
}

struct StringTable : ContainersFixture {
    vorn::Ref<vorn_stringtable_record> table;

    StringTable() { EXPECT_OK(vorn_stringtable_create(table.out(), 0)); }

    // Ids start at 1, so 0 stands for a failed add.
    uint32_t add(const char* text) {
        uint32_t id = 0;
        vorn_stringtable_add(table.get(), text, &id);
        return id;
    }

    const char* text_of(uint32_t id) {
        const char* text = nullptr;
        vorn_stringtable_get(table.get(), id, &text);
        return text;
    }
};

TEST_F(StringTable, NumbersDistinctTextsFromOne) {
    uint32_t id = 0;
    EXPECT_RESULT(vorn_stringtable_find(table.get(), "alpha", &id), 0x100D0003);
    // A braced list is evaluated from left to right, which fixes the ids: the second "alpha" gets
    // 1 again, and "Alpha" is a new text with 3.
    EXPECT_THAT((std::vector{add("alpha"), add("beta"), add("alpha"), add("Alpha")}), ElementsAre(1, 2, 1, 3));
    EXPECT_STREQ(text_of(2), "beta");
    EXPECT_RESULT(vorn_stringtable_find(table.get(), "BETA", &id), 0x100D0003);

    const char* text = nullptr;
    EXPECT_RESULT(vorn_stringtable_get(table.get(), 0, &text), 0x900D0001);
    EXPECT_RESULT(vorn_stringtable_get(table.get(), 4, &text), 0x100D0361);
    EXPECT_EQ(add("\xF0\x9F\x8E\xB8 Riff"), 4u) << "a text may begin with a four-byte character";
    // A text whose first character is not valid UTF-8 is refused like an empty one: 0x80 is a lone
    // continuation byte, F0 8F 80 80 an overlong form, and F4 90 80 80 lies beyond U+10FFFF.
    for (const char* empty : {"", "\x80z", "\xF0\x8F\x80\x80", "\xF4\x90\x80\x80", static_cast<const char*>(nullptr)}) {
        EXPECT_RESULT(vorn_stringtable_add(table.get(), empty, nullptr), 0x900D0001);
        EXPECT_RESULT(vorn_stringtable_find(table.get(), empty, &id), 0x900D0001);
    }
}

// Among so many texts, some ten pairs have the same 32-bit hash.
TEST_F(StringTable, KeepsManyTextsApartAndInPlace) {
    const std::string huge(100000, 'x');
    const char* first = text_of(add(huge.c_str()));
    constexpr uint32_t last = 300000;
    for (uint32_t id = 2; id < last; ++id) ASSERT_EQ(add(std::to_string(id).c_str()), id);
    // The argument points into the table's own storage, one character into the huge text, and
    // counts as a new text of 99999 characters.
    EXPECT_EQ(add(first + 1), last);

    for (uint32_t id = 2; id < last; ++id) {
        uint32_t found = 0;
        ASSERT_OK(vorn_stringtable_find(table.get(), std::to_string(id).c_str(), &found));
        ASSERT_EQ(found, id);
        ASSERT_EQ(text_of(id), std::to_string(id));
    }
    // The address must be unchanged after all the growth, since callers keep such pointers.
    EXPECT_EQ(text_of(1), first);
    EXPECT_EQ(first, huge);
}

TEST_F(StringTable, FailedAddSpendsNoId) {
    // The constructor has already made a table; it is dropped so that each round starts with a
    // creation that may itself be refused.
    table.reset();
    support::refuse_each_allocation([&](const auto&) {
        if (vorn_stringtable_create(table.out(), 0) != 0) return;
        uint32_t added = 0;
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const std::string text(30, letter);
            uint32_t id = 0;
            if (const vorn_result result = vorn_stringtable_add(table.get(), text.c_str(), &id)) {
                EXPECT_RESULT(result, 0x900D0002);
                EXPECT_RESULT(vorn_stringtable_find(table.get(), text.c_str(), &id), 0x100D0003);
            } else {
                // The counter advances only on success: if the third letter fails, the fourth has
                // to get id 3.
                EXPECT_EQ(id, ++added);
                EXPECT_EQ(text_of(id), text);
            }
        }
        table.reset();
    });
}

}  // namespace
