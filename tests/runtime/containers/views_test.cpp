// The fixture fails a test in which a view forgets to release an item that it owns.
#include <algorithm>
#include <set>

#include "containers_fixture.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/queue.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/stringtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "support/reports.h"

namespace {

using namespace vorn::container;

using Views = ContainersFixture;

// A track owns its parts, kept in order of number, so releasing one releases a whole tree.
struct Track {
    uint32_t number;
    const char* title;
    vorn::Vector<vorn::Owned<Track>, &Track::number> parts{sorted};
};

vorn::Owned<Track> track(uint32_t number, const char* title = "") { return vorn::create<Track>(number, title); }

std::vector<uint32_t> numbers(const auto& tracks) {
    std::vector<uint32_t> all;
    for (const Track* each : tracks) all.push_back(each->number);
    return all;
}

TEST_F(Views, ReadAsEmptyWithoutAContainer) {
    // Reading a view must not create the container behind it, so not one allocation may be asked
    // for.
    const support::allocator::Refusal refusal;
    support::Reports reports;
    vorn::Table<Track> table;
    vorn::StringMap texts;
    vorn::Map64<Track> map;
    vorn::Vector<Track, &Track::number> vector;
    vorn::Array<int> array;
    vorn::Queue<Track> queue;
    vorn::StringTable strings;

    EXPECT_TRUE(table.empty() && texts.empty() && vector.empty() && array.empty() && queue.empty());
    EXPECT_FALSE(table.find("a") || texts.find("a") || map.find(1) || vector.find(1U) || array.find(1) ||
                 strings.find("a"));
    EXPECT_FALSE(table.at(0).key || texts.at(0).key || vector.at(0) || array.at(0) || strings.at(1));
    EXPECT_FALSE(table.take("a") || map.take(1) || vector.take_at(0) || queue.pop());
    EXPECT_TRUE(table.begin() == table.end() && texts.begin() == texts.end() && map.begin() == map.end());
    EXPECT_TRUE(vector.begin() == vector.end() && array.begin() == array.end());
    // The answer is the one for a missing key, and it is not reported.
    for (const vorn_result result : {table.remove("a"), texts.remove("a"), map.remove(1), vector.remove(nullptr)}) {
        EXPECT_RESULT(result, 0x100D0003);
    }
    EXPECT_FALSE(refusal.happened());
    EXPECT_THAT(reports.take(), IsEmpty());
}

TEST_F(Views, GuardKeepsItsItemUnlessTheInsertionSucceedsAndAnEmptyOneIsRefused) {
    support::refuse_each_allocation([](const auto&) {
        vorn::Table<vorn::Owned<Track>> table{unique};
        vorn::Map64<vorn::Owned<Track>> map{unique};
        vorn::Vector<vorn::Owned<Track>> vector;
        vorn::Stack<vorn::Owned<Track>> stack;
        const auto offer = [](auto insert) {
            auto item = track(1);
            // Asked before the move; afterwards an empty guard could mean either that it was taken
            // or that nothing was made.
            const bool made = item.get();
            const vorn_result result = insert(std::move(item));
            if (made) {
                EXPECT_EQ(!item, result == 0);  // NOLINT(bugprone-use-after-move): taken only on success
            } else {
                EXPECT_RESULT(result, 0x900D0002);
            }
        };
        // In the second round the unique table and map refuse the repeated key, so guards must
        // keep their items on failures other than memory as well.
        for (int round = 0; round < 2; ++round) {
            offer([&](auto&& item) { return table.insert("a", std::forward<decltype(item)>(item)); });
            offer([&](auto&& item) { return map.insert(1, std::forward<decltype(item)>(item)); });
            offer([&](auto&& item) { return vector.add(std::forward<decltype(item)>(item)); });
            offer([&](auto&& item) { return stack.push(std::forward<decltype(item)>(item)); });
        }
    });
}

TEST_F(Views, TableLendsAndGivesBackTypedValues) {
    vorn::Table<vorn::Guarded<char, note>> table{multi_value};
    // The guard's release function is note, which records the text instead of freeing it, so
    // literals can serve as owned values.
    const auto text = [](const char* literal) { return vorn::Guarded<char, note>(const_cast<char*>(literal)); };
    ASSERT_OK(table.insert("a", text("1")));
    ASSERT_OK(table.insert("b", text("2")));
    // Keys ignore case: 3 joins 1 under a, and the key keeps its first spelling. Positions run
    // across the values of all keys, so b is at 2.
    ASSERT_OK(table.insert("A", text("3")));
    ASSERT_OK(table.replace("b", 0, text("4")));

    std::string seen;
    for (const auto [key, value] : table) seen += std::string(key) + value;
    for (const char* value : table.values("a")) seen += value;
    for (const char* value : table.values("c")) seen += value;
    EXPECT_EQ(seen, "a1a3b413");
    EXPECT_EQ(table.count("a"), 2U);
    EXPECT_STREQ(table.find("a", 1), "3");
    EXPECT_STREQ(table.at(2).key, "b");

    // The guard now owns 1, leaving 3 under a and 4 under b. Removing at 1 releases 4 and clearing
    // releases 3; the 1 comes last, when the guard lets go.
    auto taken = table.take("a");
    ASSERT_OK(table.remove_at(1));
    table.clear();
    taken.reset();
    EXPECT_THAT(released, ElementsAre("2", "4", "3", "1"));
}

TEST_F(Views, WalkSurvivesChangesToItsTable) {
    vorn::Table<const int> table{locked | multi_value};
    // Here a holds 0, 1, 2 and b holds 3, 4, 5. Removing a at 1 ends the first walk before 2. The
    // second walk starts at 3, still meets the 6 that was added on the way, and ends when the
    // table is cleared.
    for (int n = 0; n < 6; ++n) ASSERT_OK(table.insert_copy(n < 3 ? "a" : "b", n));

    std::vector<int> seen;
    for (const int* value : table.values("a")) {
        seen.push_back(*value);
        if (*value == 1) table.remove("a");
    }
    for (const auto [key, value] : table) {
        seen.push_back(*value);
        if (*value == 3) table.insert_copy("c", 6);
        if (seen.back() == 6) table.clear();
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 3, 4, 5, 6));
}

TEST_F(Views, StringMapCopiesAndMovesWithItsOptions) {
    vorn::StringMap original{multi_value}, copy, moved;
    ASSERT_OK(original.insert("a", "1"));
    ASSERT_OK(original.insert("b", "2"));
    ASSERT_OK(moved.insert("old", "0"));
    ASSERT_OK(copy.copy_from(original));
    // Accepted because copying took over multi_value from the original; this map was created
    // without it.
    ASSERT_OK(copy.insert("a", "3"));
    moved = std::move(copy);

    std::string seen;
    for (const auto [key, value] : moved) seen += std::string(key) + value;
    for (const char* value : moved.values("a")) seen += value;
    EXPECT_EQ(seen, "a1a3b213");
    EXPECT_EQ(original.size(), 2U);

    // Empties the map but keeps its options, so a second a is accepted again.
    moved.reset();
    ASSERT_OK(moved.insert("a", "4"));
    ASSERT_OK(moved.insert("a", "5"));
    EXPECT_STREQ(moved.find("a", 1), "5");
}

int32_t by_falling_number(const Track* a, const Track* b) { return three_way(b->number, a->number); }

TEST_F(Views, VectorIsOrderedByAMemberATextOrAFunction) {
    // Declared first and so destroyed last: the other two vectors hold plain pointers to tracks
    // that its parts own.
    auto album = track(0);
    vorn::Vector<const Track, &Track::title> by_title{sorted};
    vorn::Vector<Track, by_falling_number> falling;
    // 0xFFFFFFFF shows up a comparison by subtraction: cast to int32_t it would read as -1 and
    // sort before 1.
    for (const auto& [number, title] : {std::pair(2U, "c"), {0xFFFFFFFFU, "b"}, {1U, "a"}}) {
        ASSERT_OK(album->parts.add(track(number, title)));
        ASSERT_OK(by_title.add(album->parts.find(number)));
        ASSERT_OK(falling.insert_at(0, album->parts.find(number)));
    }
    ASSERT_OK(falling.sort());
    EXPECT_THAT(numbers(album->parts), ElementsAre(1, 2, 0xFFFFFFFF));
    EXPECT_THAT(numbers(by_title), ElementsAre(1, 0xFFFFFFFF, 2));
    EXPECT_THAT(numbers(falling), ElementsAre(0xFFFFFFFF, 2, 1));

    Track* second = album->parts[1];
    // The copy of the text lies at another address, so the match is by content.
    EXPECT_EQ(by_title.find(std::string("c").c_str()), second);
    EXPECT_EQ(falling.find(track(2).get()), second);
    EXPECT_EQ(falling.find_if([](const Track* each) { return each->number < 3; }), second);
    EXPECT_EQ(album->parts.find(3U), nullptr);

    // Deletes the track, which by_title and falling still point to; they are not read after this.
    ASSERT_OK(album->parts.remove(second));
    EXPECT_EQ(album->parts.take_at(0)->number, 1U);
    EXPECT_THAT(numbers(album->parts), ElementsAre(0xFFFFFFFF));
}

TEST_F(Views, LoopSurvivesChangesToItsVector) {
    vorn::Vector<vorn::Owned<Track>> tracks;
    ASSERT_OK(tracks.add(track(1)));
    uint32_t sum = 0;
    // The loop reaches what is added on the way: a track appends its successor until 100, and the
    // numbers 1 to 100 add up to 5050. After the clearing, the loop variable points to a deleted
    // track, hence the continue.
    for (const Track* each : tracks) {
        sum += each->number;
        if (each->number == 100) {
            tracks.clear();
            continue;
        }
        ASSERT_OK(tracks.add(track(each->number + 1)));
    }
    EXPECT_EQ(sum, 5050U);
}

TEST_F(Views, ThreadsLoopOverALockedVectorWhileItGrows) {
    const int number = 7;
    vorn::Vector<const int> vector{locked};
    support::run_on_threads(4, [&](int) {
        for (int n = 0; n < 200; ++n) {
            ASSERT_OK(vector.add(&number));
            // After its own n + 1 adds a thread must count more than n, however many the others
            // have added meanwhile.
            ASSERT_GT(std::ranges::count(vector, &number), n);
        }
    });
    EXPECT_EQ(vector.size(), 800U);
}

TEST_F(Views, HoldSaysWhenThereIsNoLockToTake) {
    support::refuse_each_allocation([](const auto& refusal) {
        vorn::Array<int> array{locked};
        // Holding needs a container with its lock, which a refused allocation can deny; the range
        // must then still be a valid, empty one.
        const auto held = array.hold();
        EXPECT_EQ(held.result() != 0, refusal.happened());
        EXPECT_EQ(held.begin(), held.end());
    });
}

TEST_F(Views, KeyOfAnotherIntegerTypeIsComparedByValue) {
    vorn::Array<int32_t> array{sorted};
    for (const int32_t n : {5, -1, -2, -3}) ASSERT_OK(array.add(n));
    // The order is -3, -2, -1, 5. Converted to unsigned, the negatives would be huge, could send
    // the search for 5 the wrong way, and would make 0xFFFFFFFF match -1.
    EXPECT_EQ(array.find(5U), array.at(3));
    EXPECT_EQ(array.find(0xFFFFFFFFU), nullptr);
}

TEST_F(Views, ArrayElementsMayOwnThings) {
    struct Item {
        uint32_t id;
        vorn::Block<char> name;
        vorn::Array<uint32_t> weights{sorted};
    };
    support::refuse_each_allocation([](const auto& refusal) {
        vorn::Array<Item, &Item::id> items{sorted | unique};
        uint32_t weight = 20;
        for (const uint32_t id : {5, 1, 9, 5, 2, 3, 4, 6, 7, 8}) {
            Item* placed = nullptr;
            // For a repeated id, add succeeds, stores nothing and points placed at the element
            // present. The first 5 gets weight 19 and the second 16, so id 5 ends with 16 and 19.
            if (items.add({id, vorn::Block<char>(vorn_string_dup("name"))}, &placed) == 0)
                placed->weights.add(--weight);
        }
        // Which adds failed depends on the refusal, so in those runs the fixture's check for
        // unreleased items is what counts.
        if (refusal.happened()) return;

        EXPECT_OK(items.remove(items.find(1U)));
        EXPECT_RESULT(items.remove(items.find(1U)), 0x100D0003);
        EXPECT_EQ(items.size(), 8U);
        EXPECT_STREQ(items[0].name.get(), "name");
        EXPECT_THAT(items.find(5U)->weights.span(), ElementsAre(16, 19));
    });
}

TEST_F(Views, ArrayOfValuesWithoutAnOrderIsSearchedByATest) {
    struct Point {
        int x, y;
    };
    vorn::Array<Point> points;
    ASSERT_OK(points.reserve(5));
    for (const int n : {3, 1, 2}) ASSERT_OK(points.add({n, -n}));
    ASSERT_OK(points.shrink());
    EXPECT_EQ(points.find_if([](const Point& point) { return point.y == -1; }), points.at(1));

    // Point has no order of its own, so either flag that needs one makes add fail.
    for (const uint32_t needs_order : {sorted, unique}) {
        EXPECT_RESULT(vorn::Array<Point>(needs_order).add({1, 1}), 0x900D0209);
    }
}

// These are initialized at compile time and have trivial destructors, which free nothing, so a
// test that fills them must reset them.
constinit vorn::Global<vorn::Map64<vorn::Owned<Track>>> shared_map{locked | unique};
constinit vorn::Global<vorn::Queue<Track>> shared_queue{locked};
constinit vorn::Global<vorn::Array<uint32_t>> shared_numbers{locked};
constinit vorn::Global<vorn::StringTable> shared_strings;
static_assert(std::is_trivially_destructible_v<decltype(shared_map)>);
static_assert(std::is_trivially_destructible_v<decltype(shared_numbers)>);

TEST_F(Views, ThreadsMayRaceToFillAGlobal) {
    constexpr uint32_t threads = 4, each = 25;
    for (int round = 0; round < 50; ++round) {
        support::run_on_threads(threads, [](uint32_t thread) {
            for (uint32_t n = 0; n < each; ++n) {
                // Unique across threads: thread 3 at n = 2 gets 11, and the numbers run from 0 to
                // 99.
                const uint32_t number = n * threads + thread;
                ASSERT_OK(shared_map.insert(number, track(number)));
                ASSERT_OK(shared_queue.push(shared_map.find(number)));

                // Held to the end of the iteration, so no other thread can add n between the find
                // and the add. It also covers the additions to shared_strings, which is created
                // without the locked option.
                const auto held = shared_numbers.hold();
                ASSERT_OK(held.result());
                if (!shared_numbers.find(n)) shared_numbers.add(n);
                uint32_t id = 0;
                ASSERT_OK(shared_strings.add(std::to_string(n).c_str(), &id));
                // Ids start at 1. A thread adds the texts 0 to n - 1 before n, so n is new text
                // number n + 1 whichever thread comes first.
                ASSERT_EQ(shared_strings.find(shared_strings.at(id)), n + 1);
            }
        });
        EXPECT_EQ(shared_numbers.size(), each);

        // The set ends empty only if the queue gives out all 100 tracks that the map holds.
        std::set<Track*> tracks;
        for (const auto [key, value] : shared_map) tracks.insert(value);
        EXPECT_EQ(tracks.size(), threads * each);
        while (Track* next = shared_queue.pop()) tracks.erase(shared_map.take(next->number).get());
        EXPECT_THAT(tracks, IsEmpty());

        // Back to nothing, so that the next round races again to create the containers.
        shared_map.reset();
        shared_queue.reset();
        shared_numbers.reset();
        shared_strings.reset();
    }
}

}  // namespace
