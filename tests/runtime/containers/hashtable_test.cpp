/*
 * Drives the hash table through its C functions and checks what a read gives back, which result
 * code comes and which values reach the delete callback. The fixture owns one table; its helpers
 * insert, look up and list pairs as "key=value" texts, while the callback adds to the shared list
 * of released texts. Keys stand in the order of their first insertion, with the values of one key
 * side by side, so whole lists can be compared. Reading is not neutral: in a table made with 0x01
 * it decides whether a replaced value is released at once.
 */
#include "runtime/containers/hashtable.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "containers_fixture.h"
#include "runtime/containers/hash.h"
#include "runtime/text/string.h"

namespace {

struct HashTable : ContainersFixture {
    vorn::Ref<vorn_hashtable_record> table;

    void create(uint32_t flags) {
        ASSERT_OK(vorn_hashtable_create(table.out(), flags, [](void* data, uint64_t) { note(data); }));
        // Emptied after the creation, not before, so that notes made while an earlier table gives
        // way are not counted against the new one.
        released.clear();
    }

    // A copy is made without the NUL, which the table adds.
    vorn_result insert(const char* key, const char* text, bool copy = true) {
        // The text must not be null, since strlen reads it; tests of a null value call the library
        // directly.
        return vorn_hashtable_insert(table.get(), key, text, std::strlen(text), copy);
    }

    // The index counts among the values of this one key. Null means either an absent value or a
    // stored null, as the result code is dropped.
    const char* find(const char* key, uint32_t index = 0) {
        void* data = nullptr;
        vorn_hashtable_lookup(table.get(), key, index, &data, nullptr);
        return static_cast<const char*>(data);
    }

    // A real pair holds at least the "=", so "" can only mean that there is no entry at this
    // index.
    static std::string at(const vorn_hashtable_record* from, uint32_t index) {
        const char* key = nullptr;
        void* data = nullptr;
        uint64_t size = 0;
        if (vorn_hashtable_get_by_index(from, index, &key, &data, &size) != 0) return "";
        return std::string(key).append("=").append(static_cast<const char*>(data), size);
    }

    // This reads every value, which matters to tests of locked tables, and also checks that the
    // index just past the end is refused.
    static std::vector<std::string> contents(const vorn_hashtable_record* from) {
        uint32_t count = 0;
        EXPECT_OK(vorn_hashtable_count(from, &count));
        std::vector<std::string> all;
        for (uint32_t index = 0; index < count; ++index) all.push_back(at(from, index));
        EXPECT_RESULT(vorn_hashtable_get_by_index(from, count, nullptr, nullptr, nullptr), 0x100D0361);
        return all;
    }
};

// The third insert differs from the first only in case. With 0x00 it takes over the place and the
// first spelling of the key, and "1" is released; with 0x10 it is a key of its own; with 0x40 it
// joins the first key, ahead of "b". With 0x20 it is refused and nothing changes, even when 0x40
// is set too, as in 0x60.
TEST_F(HashTable, FlagsDecideWhatASecondValueDoes) {
    const struct {
        uint32_t flags;
        vorn_result result;
        std::vector<std::string> contents, released;
    } cases[] = {
        {0x00, 0, {"A long key=2", "b=x"}, {"1"}},
        {0x10, 0, {"A long key=1", "b=x", "a LONG key=2"}, {}},
        {0x20, 0x900D0368, {"A long key=1", "b=x"}, {}},
        {0x60, 0x900D0368, {"A long key=1", "b=x"}, {}},
        {0x40, 0, {"A long key=1", "A long key=2", "b=x"}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.flags);
        create(row.flags);
        ASSERT_OK(insert("A long key", "1"));
        ASSERT_OK(insert("b", "x"));
        EXPECT_RESULT(insert("a LONG key", "2"), row.result);
        EXPECT_EQ(contents(table.get()), row.contents);
        EXPECT_EQ(released, row.released);
    }
}

TEST_F(HashTable, HashFoldsExactlyTheAsciiLetters) {
    for (uint64_t byte = 0; byte < 256; ++byte) {
        // Multiplying repeats the byte in all eight places: 0x41 becomes 0x4141414141414141 and
        // has to fold to 0x6161616161616161. A carry out of one byte would spoil its neighbour and
        // show up in the comparison.
        constexpr uint64_t each = 0x0101010101010101;
        EXPECT_EQ(vorn::container::to_lower_ascii_bytes(byte * each), vorn::to_lower_ascii(byte) * each);
    }
}

TEST_F(HashTable, CopiesOrBorrowsKeysAndValues) {
    for (const bool borrow : {false, true}) {
        const char key[] = "key", text[] = "text";
        create(borrow ? 0x100 : 0);
        ASSERT_OK(insert(key, text, !borrow));
        const char* held_key = nullptr;
        ASSERT_OK(vorn_hashtable_get_by_index(table.get(), 0, &held_key, nullptr, nullptr));
        // Addresses are compared here, not texts: a borrowed key is the caller's own array, a
        // copied one is not.
        EXPECT_EQ(held_key == key, borrow);
        EXPECT_EQ(find(key) == text, borrow);
        EXPECT_STREQ(find(key), "text");

        // A null value of size 0 is a present entry, yet it never reaches the callback: only
        // "text" is noted below, whether it was copied or borrowed.
        ASSERT_OK(vorn_hashtable_insert(table.get(), "none", nullptr, 0, !borrow));
        EXPECT_OK(vorn_hashtable_lookup(table.get(), "none", 0, nullptr, nullptr));
        table.reset();
        EXPECT_THAT(released, ElementsAre("text"));
    }
}

TEST_F(HashTable, RefusesBadArgumentsAndTellsAbsence) {
    create(0);
    ASSERT_OK(insert("a", "1"));
    EXPECT_RESULT(insert("", "1"), 0x900D0001);
    EXPECT_RESULT(insert(nullptr, "1"), 0x900D0001);
    // Data and size have to agree: a pointer with size 0 is refused, and so is null with size 1.
    EXPECT_RESULT(vorn_hashtable_insert(table.get(), "b", "1", 0, true), 0x900D0001);
    EXPECT_RESULT(vorn_hashtable_insert(table.get(), "b", nullptr, 1, true), 0x900D0001);
    EXPECT_RESULT(vorn_hashtable_remove(nullptr, "a"), 0x900D0001);

    EXPECT_RESULT(vorn_hashtable_lookup(nullptr, "a", 0, nullptr, nullptr), 0x100D0003);
    EXPECT_RESULT(vorn_hashtable_lookup(table.get(), "a", 1, nullptr, nullptr), 0x100D0003);
    EXPECT_RESULT(vorn_hashtable_remove(table.get(), "b"), 0x100D0003);
    EXPECT_RESULT(vorn_hashtable_remove_by_index(table.get(), 1), 0x100D0361);
    EXPECT_RESULT(vorn_hashtable_value_remove(table.get(), "a", 1, nullptr, nullptr), 0x100D0003);
    EXPECT_RESULT(vorn_hashtable_value_replace(table.get(), "a", 1, "2", 1, true), 0x100D0003);

    // Counting the values of an absent key succeeds but leaves the caller's variable alone, so
    // callers must set it beforehand.
    uint32_t count = 77;
    EXPECT_OK(vorn_hashtable_value_count(table.get(), "b", &count));
    EXPECT_EQ(count, 77U);
    EXPECT_THAT(contents(table.get()), ElementsAre("a=1"));
}

TEST_F(HashTable, RemovedValueIsHandedBackOnlyWhenBorrowed) {
    create(0x40);
    const char* borrowed = "borrowed";
    ASSERT_OK(insert("a", "copied"));
    ASSERT_OK(insert("a", borrowed, false));

    // Both variables start with values that the call must overwrite, since a copied value is
    // released and null and 0 are handed back.
    void* data = this;
    uint64_t size = 1;
    ASSERT_OK(vorn_hashtable_value_remove(table.get(), "a", 0, &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0U);
    // Index 0 again, because the second value has moved down. It goes back to the caller and is
    // not noted, and with its last value the key disappears too.
    ASSERT_OK(vorn_hashtable_value_remove(table.get(), "a", 0, &data, &size));
    EXPECT_EQ(data, borrowed);
    EXPECT_EQ(size, 8U);
    EXPECT_THAT(released, ElementsAre("copied"));
    EXPECT_RESULT(vorn_hashtable_remove(table.get(), "a"), 0x100D0003);
}

// Every change is followed by a read at a random index, so the cursor has to survive each kind of change.
TEST_F(HashTable, KeepsItsOrderThroughRandomChanges) {
    create(0x40);
    std::vector<std::string> model;
    std::mt19937 random(1);
    for (int step = 0; step < 20000; ++step) {
        const std::string key = std::to_string(random() % 60), text = std::to_string(step);
        const auto has_key = [&](const std::string& pair) { return pair.starts_with(key + "="); };
        // The model keeps the values of a key adjacent, so [first, last) is the key's whole run.
        // For an absent key both are the end, and inserting at last then appends a new key. The
        // "=" in the test keeps key 1 from matching "10=...".
        const auto first = std::find_if(model.begin(), model.end(), has_key);
        const auto last = std::find_if_not(first, model.end(), has_key);
        const uint32_t action = random() % 1000, within = first == last ? 0 : random() % (last - first);

        if (action < 620 || first == last) {
            ASSERT_OK(insert(key.c_str(), text.c_str()));
            model.insert(last, (key + "=").append(text));
        } else if (action < 700) {
            ASSERT_OK(vorn_hashtable_remove(table.get(), key.c_str()));
            model.erase(first, last);
        } else if (action < 800) {
            ASSERT_OK(vorn_hashtable_remove_by_index(table.get(), first - model.begin() + within));
            model.erase(first + within);
        } else if (action < 900) {
            ASSERT_OK(vorn_hashtable_value_remove(table.get(), key.c_str(), within, nullptr, nullptr));
            model.erase(first + within);
        } else if (action < 999) {
            ASSERT_OK(vorn_hashtable_value_replace(table.get(), key.c_str(), within, text.data(), text.size(), true));
            first[within] = (key + "=").append(text);
        } else {
            ASSERT_EQ(contents(table.get()), model);
            ASSERT_OK(vorn_hashtable_clear(table.get()));
            model.clear();
        }
        // One index past the end can be drawn as well, for which at() has to give "".
        const uint32_t index = random() % (model.size() + 1);
        ASSERT_EQ(at(table.get(), index), index < model.size() ? model[index] : "") << "step " << step;
    }
    EXPECT_EQ(contents(table.get()), model);
}

// Starting from the first key at every step would take some thousand times as long as filling the table.
TEST_F(HashTable, WalkByIndexIsLinearBackwardsAndAcrossChanges) {
    constexpr uint32_t count = 100000;
    ASSERT_OK(vorn_hashtable_create(table.out(), 0x40, nullptr));
    const std::clock_t start = std::clock();
    for (uint32_t n = 0; n < count; ++n) ASSERT_OK(insert(std::to_string(n).c_str(), "x"));
    // The allowance is relative to the time that filling took on this machine; the extra tenth of
    // a second keeps a very short measurement from making it too tight.
    const std::clock_t filled = std::clock(), limit = filled + 30 * (filled - start) + CLOCKS_PER_SEC / 10;

    for (uint32_t n = 0; n < count; ++n) {
        // Every earlier key already has its second value, so key n begins at 2n: after 0=x and
        // 0=y, 1=x stands at index 2. The insert that follows then shifts all later keys by one.
        ASSERT_EQ(at(table.get(), 2 * n), std::to_string(n) + "=x");
        ASSERT_OK(insert(std::to_string(n).c_str(), "y"));
    }
    for (uint32_t index = 2 * count; index-- > 0;) ASSERT_OK(vorn_hashtable_remove_by_index(table.get(), index));
    EXPECT_LT(std::clock(), limit);
}

// A replaced value is parked, that is kept until the table is cleared or destroyed, only if the
// table has 0x01 without 0x80 and the value was read before. Otherwise the callback gets it during
// the insert.
TEST_F(HashTable, ParksOnlyAReadValueOfALockedTable) {
    const struct {
        uint32_t flags;
        bool read, parked;
    } cases[] = {{0x01, true, true}, {0x01, false, false}, {0x81, true, false}, {0x00, true, false}};
    for (const auto& row : cases) {
        create(row.flags);
        for (int round = 0; round < 2; ++round) {
            ASSERT_OK(insert("a", "old"));
            if (row.read) find("a");
            ASSERT_OK(insert("a", "new"));
            EXPECT_EQ(released.empty(), row.parked) << row.flags;
            ASSERT_OK(vorn_hashtable_clear(table.get()));
            EXPECT_THAT(take_released(), ElementsAre("old", "new"));
        }
    }
}

TEST_F(HashTable, ParkedValueOutlivesItsKey) {
    create(0x01);
    ASSERT_OK(insert("a", "old"));
    const char* held = find("a");
    ASSERT_OK(insert("a", "new"));
    ASSERT_OK(vorn_hashtable_remove(table.get(), "a"));
    // This text is as long as "old", so if the parked copy had been freed, its memory could be
    // reused here and the held text would change.
    ASSERT_OK(insert("b", "xyz"));
    EXPECT_STREQ(held, "old");
    table.reset();
    EXPECT_THAT(released, ElementsAre("new", "old", "xyz"));
}

TEST_F(HashTable, InsertWithoutMemoryChangesAndReleasesNothing) {
    for (const uint32_t flags : {0x00, 0x01, 0x41}) {
        support::refuse_each_allocation([&](const auto&) {
            if (vorn_hashtable_create(table.out(), flags, [](void* data, uint64_t) { note(data); }) != 0) return;
            for (const char* key : {"a", "a", "b", "a"}) {
                // Reading the table makes a locked one park what is replaced.
                const auto before = contents(table.get());
                // Drops the notes of earlier successful replacements, so that whatever is found
                // after a failure comes from the failed insert itself.
                released.clear();
                const vorn_result result = insert(key, std::to_string(before.size()).c_str());
                if (result == 0) continue;
                EXPECT_RESULT(result, 0x900D0002);
                EXPECT_EQ(contents(table.get()), before);
                EXPECT_THAT(released, IsEmpty());
            }
            table.reset();
        });
    }
}

TEST_F(HashTable, CopySharesBorrowedValuesAndAFailedCopyReleasesNone) {
    create(0x40);
    ASSERT_OK(insert("a", "1", false));
    ASSERT_OK(insert("b", "2"));
    ASSERT_OK(insert("a", "3"));
    ASSERT_OK(insert("a", "4", false));

    support::refuse_each_allocation([&](const auto& refusal) {
        vorn::Ref<vorn_hashtable_record> copy;
        const vorn_result result = vorn_hashtable_copy(table.get(), copy.out());
        ASSERT_RESULT(result, refusal.happened() ? 0x900D0002 : 0);
        ASSERT_THAT(released, IsEmpty());
        if (!copy) return;

        EXPECT_THAT(contents(copy.get()), ElementsAre("a=1", "a=3", "a=4", "b=2"));
        // Value 0 of "a" was borrowed and has the same address in both tables; value 1 was copied
        // and has to be duplicated.
        for (const uint32_t index : {0, 1}) {
            void* data = nullptr;
            EXPECT_OK(vorn_hashtable_lookup(copy.get(), "A", index, &data, nullptr));
            EXPECT_EQ(data == find("a", index), index == 0);
        }
        // The copy passes the borrowed values to the callback too, although the source table still
        // holds them. A callback that frees would therefore meet such a pointer once per table.
        copy.reset();
        EXPECT_THAT(take_released(), ElementsAre("1", "3", "4", "2"));
    });
}

TEST_F(HashTable, DeleteCallbackMayUseALockedTable) {
    static vorn_hashtable_record* self;
    // The callback asks the table for its count, so the change must already be complete when it
    // runs. Replacing "a" leaves 3 keys, removing "a" leaves 2, removing index 0 leaves 1 and
    // clearing leaves 0.
    const auto note_count = [](void*, uint64_t) {
        uint32_t count = 0;
        vorn_hashtable_count(self, &count);
        released.push_back(std::to_string(count));
    };
    ASSERT_OK(vorn_hashtable_create(table.out(), 0x01, note_count));
    self = table.get();
    for (const char* key : {"a", "b", "c", "a"}) ASSERT_OK(insert(key, "1"));
    ASSERT_OK(vorn_hashtable_remove(self, "a"));
    ASSERT_OK(vorn_hashtable_remove_by_index(self, 0));
    ASSERT_OK(vorn_hashtable_clear(self));
    EXPECT_THAT(released, ElementsAre("3", "2", "1", "0"));
}

TEST_F(HashTable, ThreadsReadATableWithoutALock) {
    create(0x40);
    for (int n = 0; n < 200; ++n) ASSERT_OK(insert(std::to_string(n % 70).c_str(), std::to_string(n).c_str()));
    const auto expected = contents(table.get());

    support::run_on_threads(4, [&](int) {
        for (int round = 0; round < 100; ++round) {
            ASSERT_EQ(contents(table.get()), expected);
            // Key 5 receives the values 5, 75 and 145, the numbers below 200 that leave 5 when
            // divided by 70.
            ASSERT_STREQ(find("5", 1), "75");
        }
    });
}

TEST_F(HashTable, ReadersKeepTheirValuesWhileAWriterReplacesThem) {
    ASSERT_OK(vorn_hashtable_create(table.out(), 0x01, nullptr));
    ASSERT_OK(insert("shared", "value"));
    support::run_on_threads(4, [&](int thread) {
        for (int n = 0; n < 2000; ++n) {
            // Thread 0 keeps replacing the shared value while the others add keys of their own: 4n
            // + thread never coincides between threads.
            ASSERT_OK(insert(thread == 0 ? "shared" : std::to_string(4 * n + thread).c_str(), "value"));
            // The text is compared after the lookup has returned, when thread 0 may already have
            // replaced it; parking keeps the pointer valid.
            ASSERT_STREQ(find("shared"), "value");
            ASSERT_EQ(at(table.get(), 0), "shared=value");
        }
    });
    // Three threads add 2000 keys each, and the shared key makes 6001.
    EXPECT_EQ(contents(table.get()).size(), 6001U);
}

}  // namespace
