/*
 * Exercises two array containers: one holds pointers to items, the other holds elements of a fixed
 * size by value in one block. Both fixtures create a container from flags and a comparison and
 * render its content as one string, so order, position and loss show together. Several tests
 * disturb the order midway, since whether a later add sorts or appends depends on that history.
 */
#include "runtime/containers/vector.h"

#include <cstring>

#include "containers_fixture.h"
#include "runtime/containers/vector2.h"
#include "support/reports.h"

namespace {

// Items and elements are short texts, ordered by their first byte alone.
int32_t ascending(const void* a, const void* b) { return *static_cast<const char*>(a) - *static_cast<const char*>(b); }
int32_t descending(const void* a, const void* b) { return ascending(b, a); }

// Higher than any index used here; a search that finds nothing must leave it in place.
constexpr uint32_t none = 999;

struct Vector : ContainersFixture {
    // Their addresses rise.
    static constexpr char texts[][3] = {"5", "3a", "1", "3b", "9", "3c"};

    vorn::Ref<vorn_vector_record> vector;

    void create(uint32_t flags, vorn_vector_compare compare, std::initializer_list<int> picks) {
        ASSERT_OK(vorn_vector_create(vector.out(), flags, compare, note));
        released.clear();
        for (const int pick : picks) ASSERT_OK(vorn_vector_add(vector.get(), item(texts[pick])));
    }

    std::string contents() {
        std::string all;
        void* held = nullptr;
        // Ends at the first index that get refuses. A null among the items would break append, so
        // call this only when none is held.
        for (uint32_t index = 0; vorn_vector_get(vector.get(), index, &held) == 0; ++index) {
            all.append(index ? " " : "").append(static_cast<char*>(held));
        }
        return all;
    }

    uint32_t index(decltype(vorn_vector_find) search, const char* key) {
        uint32_t found = none;
        const vorn_result result = search(vector.get(), key, &found);
        EXPECT_RESULT(result, found == none ? 0x100D0003 : 0);
        return found;
    }
};

TEST_F(Vector, OrdersByValueThenByAddress) {
    const struct {
        uint32_t flags;
        vorn_vector_compare compare;
        const char* contents;
        uint32_t first_three, index_of_3b;
    } cases[] = {
        {0x10, ascending, "1 3a 3b 3c 5", 1, 2},
        {0x10, nullptr, "5 3a 1 3b 3c", none, 3},
        {0x00, ascending, "3c 5 3a 1 3b", 0, 4},
        {0x00, nullptr, "3c 5 3a 1 3b", none, 4},
    };
    // The picks arrive as 3c, 5, 3a, 1, 3b. With 0x10 and a comparison the three 3s settle by
    // address, so find gives 1, the first of them. Without a comparison the address alone decides,
    // and the key 3, a separate literal, matches nothing.
    for (const auto& row : cases) {
        create(row.flags, row.compare, {5, 0, 1, 2, 3});
        EXPECT_EQ(contents(), row.contents);
        EXPECT_EQ(index(vorn_vector_find, "3"), row.first_three);
        EXPECT_EQ(index(vorn_vector_index_of, texts[3]), row.index_of_3b);
        // This search wants the very pointer that was added; a text that compares equal is not
        // enough.
        EXPECT_EQ(index(vorn_vector_index_of, "3"), none);
    }
}

TEST_F(Vector, InsertOutOfOrderEndsSortedAdding) {
    const struct {
        uint32_t index;
        int pick;
        const char* after_adding_1;
    } cases[] = {{2, 4, "1 3b 5 9"}, {0, 1, "1 3a 3b 5"}, {0, 4, "9 3b 5 1"}, {1, 1, "3b 3a 5 1"}, {0, 5, "3c 3b 5 1"}};
    for (const auto& row : cases) {
        // Starts as 3b 5. Inserting 9 at 2 keeps the order, so the later 1 goes to the front.
        // Inserting 3a at 1 gives 3b 3a 5, which is out of order by address alone, and the 1 is
        // then appended.
        create(0x10, ascending, {0, 3});
        EXPECT_RESULT(vorn_vector_insert_at(vector.get(), 3, item(texts[row.pick])), 0x100D0361);
        ASSERT_OK(vorn_vector_insert_at(vector.get(), row.index, item(texts[row.pick])));
        ASSERT_OK(vorn_vector_add(vector.get(), item(texts[2])));
        EXPECT_EQ(contents(), row.after_adding_1);
    }
}

TEST_F(Vector, SortsWithoutMemoryWhenTheOrderIsNewOrForced) {
    char changing[] = "4";
    create(0, ascending, {5, 0, 1});
    ASSERT_OK(vorn_vector_add(vector.get(), changing));
    const support::allocator::Refusal refusal;

    ASSERT_OK(vorn_vector_sort(vector.get(), ascending, false));
    changing[0] = '0';
    // The order is the one already in force, so nothing moves although the item that was 4 now
    // reads 0.
    ASSERT_OK(vorn_vector_sort(vector.get(), ascending, false));
    EXPECT_EQ(contents(), "3a 3c 0 5");
    ASSERT_OK(vorn_vector_sort(vector.get(), ascending, true));
    EXPECT_EQ(contents(), "0 3a 3c 5");
    ASSERT_OK(vorn_vector_sort(vector.get(), descending, false));
    EXPECT_EQ(contents(), "5 3a 3c 0");

    // Sorting with no comparison leaves the items where they are and makes add append again.
    ASSERT_OK(vorn_vector_sort(vector.get(), nullptr, true));
    ASSERT_OK(vorn_vector_add(vector.get(), item(texts[2])));
    EXPECT_EQ(contents(), "5 3a 3c 0 1");
    EXPECT_FALSE(refusal.happened());
    // The vector outlives this test's local text, which note reads on release, so it has to let go
    // of it now.
    vector.reset();
}

TEST_F(Vector, ReleasesWhatIsNotHandedBackAndSkipsNull) {
    create(0, nullptr, {0, 1, 2, 3});
    void* removed = nullptr;
    ASSERT_OK(vorn_vector_remove_at(vector.get(), 1, &removed));
    EXPECT_EQ(removed, texts[1]);
    ASSERT_OK(vorn_vector_delete_at(vector.get(), 1));
    EXPECT_RESULT(vorn_vector_delete_at(vector.get(), 2), 0x100D0361);

    support::Reports reports;
    ASSERT_OK(vorn_vector_insert_at(vector.get(), 1, nullptr));
    ASSERT_OK(vorn_vector_clear(vector.get()));
    EXPECT_THAT(released, ElementsAre("1", "5", "3b"));
    EXPECT_THAT(reports.take(), ElementsAre("vorn_vector.cpp: 0x900D0001"));

    // Clearing has kept the eight slots, and the ninth item needs more.
    const support::allocator::Refusal refusal;
    for (int n = 1; n <= 9; ++n) EXPECT_RESULT(vorn_vector_add(vector.get(), item("x")), n < 9 ? 0 : 0x900D0002);
    EXPECT_EQ(contents(), "x x x x x x x x");
}

TEST_F(Vector, SortedOneRefusesNull) {
    create(0x10, ascending, {0});
    EXPECT_RESULT(vorn_vector_add(vector.get(), nullptr), 0x900D0001);
    EXPECT_RESULT(vorn_vector_find(vector.get(), nullptr, nullptr), 0x900D0001);
    EXPECT_RESULT(vorn_vector_index_of(vector.get(), nullptr, nullptr), 0x900D0001);
}

TEST_F(Vector, ItemThatRemovesItselfWhenReleasedMakesClearSkipNone) {
    // The delete callback is handed just the item and can capture nothing, so it reaches the
    // vector through this static.
    static vorn_vector_record* self;
    ASSERT_OK(vorn_vector_create(vector.out(), 0x01, nullptr, [](void* leaving) {
        note(leaving);
        // Removing an item while clear is at work could shift the others under it; a walk by index
        // would then pass over b.
        if (uint32_t at = 0; vorn_vector_index_of(self, leaving, &at) == 0) vorn_vector_remove_at(self, at, nullptr);
    }));
    self = vector.get();
    for (const char* text : {"a", "b", "c"}) ASSERT_OK(vorn_vector_add(self, item(text)));
    ASSERT_OK(vorn_vector_clear(self));
    EXPECT_THAT(released, ElementsAre("a", "b", "c"));
}

struct Vector2 : ContainersFixture {
    // Two characters and a terminator, which lets contents read an element as a string.
    static constexpr uint64_t size = 3;

    vorn::Ref<vorn_vector2_record> vector;

    void create(uint32_t flags, vorn_vector_compare compare) {
        ASSERT_OK(vorn_vector2_create(vector.out(), size, flags, compare, note));
        released.clear();
    }

    uint32_t add(const void* element) {
        uint32_t index = none;
        EXPECT_OK(vorn_vector2_add(vector.get(), element, size, &index));
        return index;
    }

    char* data(uint64_t* bytes = nullptr) {
        void* storage = nullptr;
        EXPECT_OK(vorn_vector2_data(vector.get(), &storage, bytes, nullptr));
        return static_cast<char*>(storage);
    }

    std::string contents() {
        uint64_t bytes = 0;
        const char* storage = data(&bytes);
        std::string all;
        for (uint64_t at = 0; at < bytes; at += size) all.append(at ? " " : "").append(storage + at);
        return all;
    }
};

TEST_F(Vector2, FlagsDecideWhereAnElementGoes) {
    const struct {
        uint32_t flags;
        const char* contents;
        std::vector<uint32_t> indexes;
    } cases[] = {
        {0x00, "5a 1a 5b 3a 5c", {0, 1, 2, 3, 4}},
        {0x20, "5a 1a 3a", {0, 1, 0, 2, 0}},
        {0x10, "1a 3a 5c 5b 5a", {0, 0, 1, 1, 2}},
        {0x30, "1a 3a 5a", {0, 0, 1, 1, 2}},
    };
    // Under 0x20 an equal element is not stored, and add answers with the index of the one
    // present: 5b gets 0. Under 0x10 equals go in front of those present: 1a 5a becomes 1a 5b 5a,
    // and 5c later lands at 2, before 5b.
    for (const auto& row : cases) {
        create(row.flags, ascending);
        EXPECT_EQ((std::vector{add("5a"), add("1a"), add("5b"), add("3a"), add("5c")}), row.indexes);
        EXPECT_RESULT(vorn_vector2_add(vector.get(), "7", 2, nullptr), 0x900D0209);
        EXPECT_EQ(contents(), row.contents);
    }
}

TEST_F(Vector2, FindAnswersTheFirstOfEveryRunOfEquals) {
    // With before = 4 and run = 2 there are four 1s, two 3s and, from 4 % 3, one 5, so the answer
    // must be 4.
    for (uint32_t before = 0; before < 10; ++before) {
        for (uint32_t run = 1; run < 20; ++run) {
            create(0x10, ascending);
            for (uint32_t n = 0; n < before + run + before % 3; ++n)
                add(n < before ? "1 " : n < before + run ? "3 " : "5 ");
            uint32_t index = none;
            ASSERT_OK(vorn_vector2_find(vector.get(), "3 ", &index));
            ASSERT_EQ(index, before) << "in a run of " << run;
            // Below, between and above the values, plus null, which is merely not found here,
            // whereas a sorted Vector refuses it.
            for (const char* key : {"0 ", "2 ", "4 ", "6 ", static_cast<const char*>(nullptr)}) {
                ASSERT_RESULT(vorn_vector2_find(vector.get(), key, nullptr), 0x100D0003);
            }
        }
    }
}

TEST_F(Vector2, WithoutACallbackElementsCompareByTheirPlace) {
    create(0, nullptr);
    for (const char* element : {"6 ", "2 ", "4 ", "1 ", "5 ", "3 "}) add(element);
    const std::string before = contents();
    EXPECT_OK(vorn_vector2_sort(vector.get(), nullptr, true));
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(vector->is_sorted());

    uint32_t index = none;
    EXPECT_RESULT(vorn_vector2_find(vector.get(), "4 ", &index), 0x100D0003);
    // The same text is found once the key points into the storage itself, 2 * 3 = 6 bytes in.
    EXPECT_OK(vorn_vector2_find(vector.get(), data() + 2 * size, &index));
    EXPECT_EQ(index, 2U);

    EXPECT_OK(vorn_vector2_sort(vector.get(), descending, false));
    EXPECT_EQ(contents(), "6  5  4  3  2  1 ");
}

TEST_F(Vector2, AddsAnElementOfItsOwnWhileGrowing) {
    create(0x10, ascending);
    for (const char* element : {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a"}) add(element);
    // The argument, 4a, lies in the storage that this add may move and shift, so its bytes must be
    // secured before they are overwritten.
    add(data() + 3 * size);
    EXPECT_EQ(contents(), "1a 2a 3a 4a 4a 5a 6a 7a 8a");
}

TEST_F(Vector2, AttachedBufferIsUsedInPlaceUntilTheCapacityChanges) {
    create(0x10, ascending);
    add("0a");
    // Nine bytes with the final terminator: three elements of 3. A size of 0 or 5 is refused, and
    // the old content stays.
    char buffer[] =
        "3a\0"
        "1a\0"
        "2a";
    EXPECT_RESULT(vorn_vector2_attach(vector.get(), buffer, sizeof buffer, 0, false), 0x900D0001);
    EXPECT_RESULT(vorn_vector2_attach(vector.get(), buffer, sizeof buffer, 5, false), 0x900D0209);
    EXPECT_EQ(contents(), "0a");

    // Releases 0a but does not sort the buffer, so 3a is the one at index 0.
    ASSERT_OK(vorn_vector2_attach(vector.get(), buffer, sizeof buffer, size, false));
    ASSERT_OK(vorn_vector2_remove_at(vector.get(), 0));
    EXPECT_RESULT(vorn_vector2_remove_at(vector.get(), 2), 0x100D0361);
    EXPECT_THAT(released, ElementsAre("0a", "3a"));
    EXPECT_OK(vorn_vector2_reserve(vector.get(), 1));
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(vorn_vector2_shrink(vector.get()), 0x900D0002);
    }
    EXPECT_EQ(data(), buffer);

    ASSERT_OK(vorn_vector2_shrink(vector.get()));
    EXPECT_EQ(vorn_memory_size(data()), 2 * size);
    // Attaching unordered content has ended sorted adding, so 0b goes last despite 0x10.
    add("0b");
    EXPECT_EQ(contents(), "1a 2a 0b");

    // The fixture sees to it that an owned buffer is freed.
    ASSERT_OK(vorn_vector2_attach(vector.get(), vorn_memory_dup("9a", size), size, size, true));
    ASSERT_OK(vorn_vector2_clear(vector.get()));
    EXPECT_EQ(data(), nullptr);
    EXPECT_EQ(released.back(), "9a");
}

TEST_F(Vector2, GrowsByDoublingAndThenByAFixedStep) {
    const std::pair<uint32_t, uint32_t> cases[] = {{3, 6}, {0x100000, 0x200000}, {0x200000, 0x300000}};
    for (const auto& [full, grown] : cases) {
        std::vector<char> buffer(full);
        ASSERT_OK(vorn_vector2_create(vector.out(), 1, 0, nullptr, nullptr));
        ASSERT_OK(vorn_vector2_attach(vector.get(), buffer.data(), full, 1, false));
        // The full buffer forces a move to the vector's own memory, which must happen before the
        // local buffer goes. A full 0x100000 still doubles; a full 0x200000 grows by 0x100000.
        ASSERT_OK(vorn_vector2_add(vector.get(), "x", 1, nullptr));
        EXPECT_EQ(vorn_memory_size(data()), grown);
    }
}

}  // namespace
