/*
 * Drives the lists model behind vorn_lists_full_model() through its function table, with elements
 * made by hand rather than parsed. A test opens a list, builds elements field by field, hands them
 * over with element_add and then calls load_finish, which settles levels, indexes and the order of
 * children. The fixture holds the shared state: the table, the list and the model taken from it.
 * Expected failures are compared with exact result codes, so a changed code fails a test even
 * where the call still fails.
 */
#include <string>
#include <vector>

#include "lists/model/full.h"
#include "lists/package.h"
#include "lists/records/list.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

using Element = vorn_lists_element;

// One element in terms of the table's setters. The defaults mean absence: a null display is not
// set at all, a parent of 0 makes no link, and low and high both 0 count as no range when the row
// is added. A row with low 0 and high 1000 still has a range.
struct ElementRow {
    uint32_t id;
    uint32_t mc = 0;
    uint32_t level = 1;
    const char* display = nullptr;
    uint32_t index = 0;
    uint32_t low = 0, high = 0;
    uint32_t parent = 0;  // linked by id
};

struct FullModel : support::Fixture {
    FullModel() : Fixture({vorn::steps::lists}) {}
    // The list goes first, while the packages it was created under still run. The model is
    // borrowed from the list and is not destroyed on its own. A test that destroys its list early
    // has to null the pointer, or it would be destroyed twice.
    ~FullModel() override {
        if (list) vorn_list_destroy(list);
        stop_packages();
    }

    void open(uint32_t flags = vorn::lists::load_flags::fuzzy, uint32_t catalog_flags = 0) {
        const vorn_lists_load_context context{"TEST", nullptr, table, flags};
        ASSERT_OK(vorn_list_create(&list, &context));
        list->catalog_flags = catalog_flags;
        model = list->model;
    }

    // Makes an element that the model does not hold yet. The caller still has to pass it to
    // element_add or to element_free.
    Element* build(const ElementRow& row) {
        Element* element = nullptr;
        EXPECT_OK(table->element_create(model, nullptr, &element));
        EXPECT_OK(table->id_set(model, element, row.id));
        EXPECT_OK(table->mc_set(model, element, row.mc));
        EXPECT_OK(table->level_set(model, element, row.level));
        EXPECT_OK(table->index_set(model, element, row.index));
        if (row.display) {
            EXPECT_OK(table->display_set(model, element, row.display));
        }
        EXPECT_OK(table->range_low_set(model, element, row.low));
        EXPECT_OK(table->range_high_set(model, element, row.high));
        if (row.parent) {
            // link_set is told that 8 bytes follow the pointer, so the 32-bit id is first widened
            // into a variable of that size.
            const uint64_t parent = row.parent;
            EXPECT_OK(table->link_set(model, element, nullptr, vorn::lists::link_kind::parent_id, &parent, 8));
        }
        return element;
    }

    // element_add gets the address of the pointer because a second element of a known id is
    // merged, and the pointer is then changed to the earlier element. Tests must go on with the
    // returned pointer. The last argument says whether the row brings a range.
    Element* add(const ElementRow& row) {
        Element* element = build(row);
        EXPECT_OK(table->element_add(model, &element, row.low != 0 || row.high != 0));
        return element;
    }

    void add_all(std::initializer_list<ElementRow> rows) {
        for (const ElementRow& row : rows) add(row);
    }

    uint32_t id_of(Element* element) {
        uint32_t id = 0;
        EXPECT_OK(table->id_get(model, element, &id));
        return id;
    }
    uint32_t level_of(Element* element) {
        uint32_t level = 0;
        EXPECT_OK(table->level_get(model, element, &level));
        return level;
    }

    // The id of what a look-up by id answers, or its result when it fails.
    uint64_t by_id(uint32_t id, uint32_t level) {
        Element* found = nullptr;
        const vorn_result result = table->find_by_id(model, nullptr, id, level, &found);
        // A failing result moves into the upper 32 bits, so it cannot equal an id, which fills
        // only the lower 32: 0x10170003 becomes 0x1017000300000000, the value failed() builds for
        // the expectations.
        return result ? (uint64_t{result} << 32) : id_of(found);
    }
    uint64_t by_range(uint32_t value, uint32_t level = 0) {
        Element* found = nullptr;
        const vorn_result result = table->find_by_range(model, nullptr, value, level, &found);
        return result ? (uint64_t{result} << 32) : id_of(found);
    }
    uint64_t by_text(const char* text, uint32_t level = 0, uint32_t* score = nullptr) {
        Element* found = nullptr;
        const vorn_result result = table->find_by_string(model, nullptr, text, level, score, &found);
        return result ? (uint64_t{result} << 32) : id_of(found);
    }
    static uint64_t failed(vorn_result result) { return uint64_t{result} << 32; }

    std::vector<uint32_t> children_of(Element* element, uint8_t all = 1) {
        std::vector<uint32_t> ids;
        uint32_t count = 0;
        // The count and the look-ups below must get the same value of all, since with 0 the stub
        // children are left out and with 1 they are counted.
        EXPECT_OK(table->child_count_get(model, element, all, &count));
        for (uint32_t at = 0; at < count; ++at) {
            Element* child = nullptr;
            EXPECT_OK(table->child_get(model, element, nullptr, at, all, &child));
            ids.push_back(id_of(child));
        }
        return ids;
    }

    const vorn_lists_ram_model* table = vorn_lists_full_model();
    vorn_list* list = nullptr;
    vorn_lists_model* model = nullptr;
};

// The merge takes from both sides: the first element keeps its mc 70 and index 3, while the range
// 10 to 20 and the display text come from the second.
TEST_F(FullModel, ASecondElementOfOneIdMergesIntoTheFirst) {
    open();
    Element* first = add({.id = 7, .mc = 70, .display = "Jazz", .index = 3, .low = 1, .high = 5});
    Element* second = build({.id = 7, .mc = 71, .display = "Modern Jazz", .index = 4, .low = 10, .high = 20});
    ASSERT_OK(table->element_add(model, &second, 1));
    EXPECT_EQ(second, first);
    ASSERT_OK(table->load_finish(model));

    uint32_t mc = 0, index = 0, low = 0, high = 0;
    const char* display = nullptr;
    EXPECT_OK(table->mc_get(model, first, &mc));
    EXPECT_OK(table->index_get(model, first, &index));
    EXPECT_OK(table->range_get(model, first, &low, &high));
    EXPECT_OK(table->display_get(model, first, &display));
    EXPECT_EQ(mc, 70u);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(low, 10u);
    EXPECT_EQ(high, 20u);
    EXPECT_STREQ(display, "Modern Jazz");
    uint32_t count = 0;
    EXPECT_OK(table->element_count_get(model, &count));
    EXPECT_EQ(count, 1u);
}

// The order matters: the child id is named before element 2 exists, so the model holds a stub for
// it. Adding element 2 fills that stub, and load_finish raises its level from the given 1 to 2,
// one deeper than its parent.
TEST_F(FullModel, AStubFromAChildIdBecomesTheElementAddedLaterAndKeepsItsParent) {
    open();
    Element* root = add({.id = 1, .display = "Rock"});
    ASSERT_OK(table->child_id_add(model, root, nullptr, 2));
    EXPECT_EQ(by_id(2, 0), 1u) << "a stub answers its parent";
    Element* child = add({.id = 2, .level = 1, .display = "Punk"});
    ASSERT_OK(table->load_finish(model));

    uint8_t stub = 1;
    EXPECT_OK(table->stub_get(model, child, &stub));
    EXPECT_EQ(stub, 0);
    EXPECT_EQ(level_of(child), 2u);
    Element* parent = nullptr;
    EXPECT_OK(table->parent_get(model, child, nullptr, &parent));
    EXPECT_EQ(parent, root);
    EXPECT_EQ(children_of(root), std::vector<uint32_t>{2});
    EXPECT_EQ(list->level_count, 2u);
}

TEST_F(FullModel, ANestedElementMergedIntoAnEarlierOneLeavesTheSurvivorAmongItsParentsChildren) {
    open();
    Element* earlier = add({.id = 5, .display = "Blues"});
    ASSERT_OK(table->child_id_add(model, earlier, nullptr, 50));
    Element* parent = add({.id = 1, .display = "All"});
    // A nested element with a known id: its parent lists it before the merge frees it.
    Element* nested = build({.id = 5, .level = 2});
    // The parent knows the nested element before the merge, so its entry has to lead to the
    // survivor afterwards, or children_of would follow a freed element.
    ASSERT_OK(table->parent_set(model, nested, parent));
    ASSERT_OK(table->child_add(model, parent, nested));
    ASSERT_OK(table->child_id_add(model, nested, nullptr, 51));
    ASSERT_OK(table->element_add(model, &nested, 0));
    EXPECT_EQ(nested, earlier);
    ASSERT_OK(table->load_finish(model));

    EXPECT_EQ(children_of(parent), std::vector<uint32_t>{5});
    EXPECT_EQ(children_of(earlier), (std::vector<uint32_t>{50, 51})) << "the child lists are united";
    EXPECT_EQ(level_of(earlier), 2u);
}

TEST_F(FullModel, ChildAndParentLinksListAChildOnceAndLevelsRiseAboveTheirParents) {
    open();
    // The child comes first and names its parent, which also names it.
    Element* child = add({.id = 20, .level = 1, .display = "Child", .parent = 10});
    Element* parent = add({.id = 10, .level = 2, .display = "Parent"});
    ASSERT_OK(table->child_id_add(model, parent, nullptr, 20));
    add({.id = 30, .level = 1, .display = "Top"});
    // This element exists only to carry a parent link: merged into the first id 10, it hangs that
    // one under 30 after the fact. The chain is then 30, 10, 20 at levels 1, 2 and 3, although the
    // row of 20 asked for level 1.
    Element* linked = build({.id = 10});
    const uint64_t top = 30;
    ASSERT_OK(table->link_set(model, linked, nullptr, vorn::lists::link_kind::parent_id, &top, 8));
    ASSERT_OK(table->element_add(model, &linked, 0));
    ASSERT_OK(table->load_finish(model));

    EXPECT_EQ(children_of(parent), std::vector<uint32_t>{20});
    EXPECT_EQ(level_of(parent), 2u);
    EXPECT_EQ(level_of(child), 3u);
    EXPECT_EQ(list->level_count, 3u);
    EXPECT_EQ(by_id(20, 1), 30u) << "a shallower level answers the ancestor";
}

// Rows link by id, so a parent may be named before it exists. Adding the rows therefore succeeds,
// and the loop is refused in load_finish.
TEST_F(FullModel, AnyParentLoopFailsTheFinish) {
    struct Case {
        const char* name;
        std::vector<ElementRow> rows;
    };
    const Case cases[] = {
        {"own parent", {{.id = 1, .parent = 1}}},
        {"two", {{.id = 1, .parent = 2}, {.id = 2, .parent = 1}}},
        {"three", {{.id = 1, .parent = 3}, {.id = 2, .parent = 1}, {.id = 3, .parent = 2}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        open();
        for (const ElementRow& row : each.rows) add(row);
        EXPECT_RESULT(table->load_finish(model), 0x90170009);
        // Each case needs its own list. The exchange leaves list null, so the destructor has
        // nothing to destroy a second time.
        vorn_list_destroy(std::exchange(list, nullptr));
    }
}

TEST_F(FullModel, LevelsDeeperThan255FailTheFinish) {
    open();
    // Builds a single chain: id 1 has no parent, id 2 hangs under 1, and so on, so id n belongs at
    // level n. Id 256 is the first to go past 255.
    for (uint32_t id = 1; id <= 256; ++id) add({.id = id, .parent = id - 1 ? id - 1 : 0});
    EXPECT_RESULT(table->load_finish(model), 0x90170009);
}

TEST_F(FullModel, LookUpsByIdFollowLevelsMcsAndRanges) {
    open();
    add_all({
        {.id = 1, .display = "Electronic"},
        {.id = 2, .display = "House", .parent = 1},
        {.id = 3, .display = "Deep House", .parent = 2},
        {.id = 4, .mc = 3, .level = 2, .display = "Deep House (other)", .parent = 1},
        {.id = 9, .display = "Leaf ranges", .low = 100, .high = 200},
        {.id = 150, .display = "An id inside a range"},
    });
    // The final levels are 1 for ids 1, 9 and 150, 2 for ids 2 and 4, and 3 for id 3. Id 3 gives
    // no mc of its own, yet answers as an element of mc 3 together with id 4.
    ASSERT_OK(table->load_finish(model));

    const struct {
        uint32_t id, level;
        uint64_t answer;
    } cases[] = {
        {3, 0, 3},
        {3, 3, 3},
        {3, 2, 4},  // of mc 3, the element of exactly level 2
        {3, 1, 1},
        {4, 3, 3},
        {4, 0, 4},  // deeper: the deepest of that mc
        {5, 0, failed(0x10170003)},
        {120, 0, 9},
        {150, 0, 150},  // an id goes before a range
        {201, 0, failed(0x10170003)},
    };
    // Asked for id 3 at level 2, the model prefers id 4, which shares the mc and lies exactly
    // there, to the parent, id 2. At level 1 no element has that mc, so the ancestor 1 answers.
    // Value 120 is no id but lies in 100 to 200 and finds 9; 201 is just outside.
    for (const auto& each : cases) {
        EXPECT_EQ(by_id(each.id, each.level), each.answer) << each.id << " at level " << each.level;
    }
}

TEST_F(FullModel, ARangeLookUpTakesTheContainingRangeWithTheHighestLowBound) {
    open();
    add_all({
        {.id = 1, .display = "Wide", .low = 0, .high = 1000},
        {.id = 2, .display = "Narrow", .low = 400, .high = 500},
        {.id = 3, .display = "Narrow too", .low = 400, .high = 450},
        {.id = 4, .display = "Later", .low = 600, .high = 4000000000u},
        {.id = 5, .display = "Parent of a range"},
        {.id = 6, .display = "Deep", .low = 5000, .high = 5000, .parent = 5},
    });
    ASSERT_OK(table->load_finish(model));
    EXPECT_EQ(by_range(10), 1u);
    EXPECT_EQ(by_range(420), 2u) << "of equal low bounds the first added";
    EXPECT_EQ(by_range(480), 2u);
    EXPECT_EQ(by_range(550), 1u);
    // Bounds this high need unsigned comparison: as a signed 32-bit number 4000000000 would be
    // negative, below its own low bound of 600.
    EXPECT_EQ(by_range(3999999999u), 4u);
    EXPECT_EQ(by_range(4000000001u), failed(0x10170003));
    // 5000 lies both in 600 to 4000000000 and in 5000 to 5000; the higher low bound picks id 6 at
    // level 2. Asked for level 1, the look-up climbs to its parent, 5.
    EXPECT_EQ(by_range(5000, 1), 5u);
    EXPECT_EQ(by_range(5000, 2), 6u);
    EXPECT_TRUE(list->has_range_data);
}

TEST_F(FullModel, MappedMcsOfTheDeepestLevelBecomeStubChildrenThatLookUpsAnswerByTheirParent) {
    open();
    // Mapped mcs become children only of an element on the deepest level, so the level count has
    // to say 1 while the leaf is built and added. It is put back to 0 before load_finish.
    list->level_count = 1;
    Element* leaf = build({.id = 1, .display = "Soul"});
    for (uint64_t mapped : {uint64_t{500}, uint64_t{501}}) {
        ASSERT_OK(table->link_set(model, leaf, nullptr, vorn::lists::link_kind::mapped_mc, &mapped, 8));
    }
    ASSERT_OK(table->element_add(model, &leaf, 0));
    list->level_count = 0;
    ASSERT_OK(table->load_finish(model));

    EXPECT_EQ(by_id(500, 0), 1u);
    EXPECT_EQ(children_of(leaf, 0), std::vector<uint32_t>{});
    EXPECT_EQ(children_of(leaf, 1), (std::vector<uint32_t>{500, 501}));
    Element* child = nullptr;
    EXPECT_RESULT(table->child_get(model, leaf, nullptr, 0, 0, &child), 0x10170361);
    EXPECT_EQ(list->highest_index, 501u);
}

TEST_F(FullModel, ExactTextsMatchWithoutCaseAndPreferTheNearestShallowerLevel) {
    open();
    add_all({
        {.id = 1, .display = "Pop"},
        {.id = 2, .display = "Pop Rock", .parent = 1},
        {.id = 3, .display = "Pop", .parent = 2},
        {.id = 4, .display = "Indie", .parent = 2},
    });
    ASSERT_OK(table->load_finish(model));
    uint32_t score = 0;
    EXPECT_EQ(by_text("pOP", 0, &score), 3u) << "level 0 is the deepest level";
    EXPECT_EQ(score, 100u);
    // Level 2 itself has only "Pop Rock", so the search goes towards the root: id 1 at level 1
    // wins over id 3 at level 3.
    EXPECT_EQ(by_text("Pop", 2), 1u);
    EXPECT_EQ(by_text("Pop", 1), 1u);
    EXPECT_EQ(by_text("POP ROCK", 3), 2u);
    Element* found = nullptr;
    EXPECT_RESULT(table->find_by_string(model, nullptr, "", 0, nullptr, &found), 0x90170001);
}

TEST_F(FullModel, FuzzyMatchingSearchesTheWordsOfTheQuery) {
    open(vorn::lists::load_flags::fuzzy, 0x1);
    Element* with_value = build({.id = 3, .display = "Symphony"});
    ASSERT_OK(table->value_add(model, with_value, "ALIAS", "Classical Orchestra"));
    ASSERT_OK(table->element_add(model, &with_value, 0));
    add_all({
        {.id = 1, .display = "The Rolling Stones"},
        {.id = 2, .display = "Rolling Thunder Revue"},
        {.id = 4, .display = "Note \xF0\x9F\x8E\xB5"},  // four bytes: no words, but the load goes on
    });
    ASSERT_OK(table->load_finish(model));

    uint32_t score = 0;
    EXPECT_EQ(by_text("rolling thunder", 0, &score), 2u);
    EXPECT_GT(score, 10u);
    EXPECT_LT(score, 100u);
    EXPECT_EQ(by_text("Orchestra classicals"), 3u) << "custom values are matched too";
    EXPECT_EQ(by_text("note"), failed(0x100D0003)) << "the four-byte text has no words";
    // "rolling" occurs in two elements, yet it is not reached after an unknown word. This failure
    // has another code than the 0x10170003 of a look-up without the fuzzy flag.
    EXPECT_EQ(by_text("zebra rolling"), failed(0x100D0003)) << "the search ends at the first unknown word";
    EXPECT_EQ(by_text("Note \xF0\x9F\x8E\xB5"), 4u) << "its exact text is still found";
}

TEST_F(FullModel, WithoutTheFuzzyFlagOnlyExactTextsAreFound) {
    open(0);
    add({.id = 1, .display = "The Rolling Stones"});
    ASSERT_OK(table->load_finish(model));
    EXPECT_EQ(by_text("rolling stones"), failed(0x10170003));
}

TEST_F(FullModel, LevelsHoldOneElementForEachIndexInTheOrderOfIndexes) {
    open();
    add_all({
        {.id = 10, .display = "c", .index = 3},
        {.id = 11, .display = "a", .index = 1},
        {.id = 12, .display = "b", .index = 2},
        {.id = 13, .display = "b again", .index = 2},
    });
    // Ids 12 and 13 share index 2. The one added first takes the place, so level 1 counts three of
    // the four elements.
    ASSERT_OK(table->load_finish(model));
    uint32_t count = 0;
    EXPECT_OK(table->level_element_count_get(model, 1, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_RESULT(table->level_element_count_get(model, 0, &count), 0x90170001);
    EXPECT_RESULT(table->level_element_count_get(model, 2, &count), 0x10170003);

    std::vector<uint32_t> ids;
    for (uint32_t at = 0; at < 3; ++at) {
        Element* element = nullptr;
        // Level 5 is deeper than this list goes, and the answer comes from the deepest level there
        // is, level 1.
        EXPECT_OK(table->find_by_level_index(model, nullptr, 5, at, &element));
        ids.push_back(id_of(element));
        uint32_t position = 99;
        EXPECT_OK(table->position_get(model, element, &position));
        EXPECT_EQ(position, at);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12, 10}));
    EXPECT_EQ(by_id(13, 0), 13u) << "left out of its level, but found by id";
    Element* left_out = nullptr;
    ASSERT_OK(table->find_by_id(model, nullptr, 13, 0, &left_out));
    uint32_t position = 0;
    EXPECT_RESULT(table->position_get(model, left_out, &position), 0x10170003);
}

TEST_F(FullModel, ChildrenComeInTheOrderOfTheirFinalIndexes) {
    open();
    Element* root = add({.id = 1, .display = "Root"});
    // The children are named before their elements and indexes are given, so their order can only
    // be settled later. Id 3 comes first with index 1. Ids 4 and 2 tie at index 2 and keep the
    // order of these calls, not that of the rows below, where 2 comes before 4.
    for (uint32_t id : {4u, 2u, 3u}) ASSERT_OK(table->child_id_add(model, root, nullptr, id));
    add_all({
        {.id = 2, .display = "b", .index = 2},
        {.id = 3, .display = "a", .index = 1},
        {.id = 4, .display = "tie", .index = 2},
    });
    ASSERT_OK(table->load_finish(model));
    EXPECT_EQ(children_of(root), (std::vector<uint32_t>{3, 4, 2})) << "equal indexes keep the order of adding";
}

TEST_F(FullModel, AnIndexBeyond16BitsKeepsEveryElementInItsLevel) {
    open(0);
    // A 16-bit index would wrap at 65536, so 65537 would collide with 1. Since a level holds one
    // element for each index, the count would then fall short of 70000.
    constexpr uint32_t count = 70'000;
    for (uint32_t id = 1; id <= count; ++id) add({.id = id, .index = id});
    ASSERT_OK(table->load_finish(model));
    EXPECT_EQ(list->level_counts.get()[0], count);
    Element* last = nullptr;
    ASSERT_OK(table->find_by_level_index(model, nullptr, 1, count - 1, &last));
    EXPECT_EQ(id_of(last), count);
}

TEST_F(FullModel, CustomValuesKeepRepeatedNames) {
    open();
    Element* element = build({.id = 1, .display = "x"});
    ASSERT_OK(table->value_add(model, element, "B", "second name"));
    ASSERT_OK(table->value_add(model, element, "A", "first"));
    // The name "A" is given twice: a look-up by name answers with the value added first, while
    // going by index gives both.
    ASSERT_OK(table->value_add(model, element, "A", "again"));
    ASSERT_OK(table->element_add(model, &element, 0));
    ASSERT_OK(table->load_finish(model));

    const char* text = nullptr;
    EXPECT_OK(table->value_get_by_name(model, element, "A", &text));
    EXPECT_STREQ(text, "first");
    EXPECT_RESULT(table->value_get_by_name(model, element, "C", &text), 0x10170003);
    std::vector<std::string> pairs;
    uint32_t count = 0;
    EXPECT_OK(table->value_count_get(model, element, &count));
    for (uint32_t at = 0; at < count; ++at) {
        const char* name = nullptr;
        EXPECT_OK(table->value_get_by_index(model, element, at, &name, &text));
        pairs.push_back(std::string(name) + "=" + text);
    }
    // In the order of the names' string ids: "B" was interned first.
    EXPECT_EQ(pairs, (std::vector<std::string>{"B=second name", "A=first", "A=again"}));
}

TEST_F(FullModel, TheHashIndexServesEveryWriterUntilTheLastDropsIt) {
    open();
    add_all({{.id = 1, .display = "A"}, {.id = 2, .display = "A"}, {.id = 3, .display = "B"}});
    ASSERT_OK(table->load_finish(model));
    // Two builds stand for two writers. Each is paired with a drop below, and the buckets stay
    // until the second drop.
    ASSERT_OK(table->hash_index_build(model));
    ASSERT_OK(table->hash_index_build(model));
    uint32_t count = 0;
    // "A" hashes to 65; its word "a" to 97.
    EXPECT_OK(table->hash_bucket_count(model, 65, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_OK(table->hash_bucket_count(model, 97, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_OK(table->hash_bucket_count(model, 1, &count));
    EXPECT_EQ(count, 0u);
    Element* element = nullptr;
    EXPECT_OK(table->hash_bucket_get(model, 65, 1, &element));
    EXPECT_EQ(id_of(element), 2u);
    EXPECT_GE(list->highest_index, 97u);

    ASSERT_OK(table->hash_index_drop(model));
    EXPECT_OK(table->hash_bucket_count(model, 65, &count));
    EXPECT_EQ(count, 2u) << "the other writer still reads it";
    ASSERT_OK(table->hash_index_drop(model));
    EXPECT_OK(table->hash_bucket_count(model, 65, &count));
    EXPECT_EQ(count, 0u);
}

TEST_F(FullModel, WrongInstancesAndMissingArgumentsAreRefused) {
    open();
    // The zeroed block gives the instance check real memory to read, and it does not pass for a
    // model. That has its own code, apart from the one for a missing argument.
    uint32_t bogus[16] = {};
    auto* other = reinterpret_cast<vorn_lists_model*>(bogus);
    Element* element = nullptr;
    EXPECT_RESULT(table->find_by_id(other, nullptr, 1, 0, &element), 0x90170321);
    EXPECT_RESULT(table->find_by_id(model, nullptr, 1, 0, nullptr), 0x90170001);
    EXPECT_RESULT(table->model_destroy(nullptr), 0x90170001);
    uint8_t whole = 0;
    EXPECT_OK(table->model_is_kind(model, 0, &whole));
    EXPECT_EQ(whole, 1);
}

TEST_F(FullModel, AnElementThatWasNeverAddedIsFreedAndMemoryRunningOutLeavesNothing) {
    open();
    Element* element = build({.id = 1, .display = "x"});
    ASSERT_OK(table->element_free(model, element));
    vorn_list_destroy(std::exchange(list, nullptr));

    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        const vorn_lists_load_context context{"TEST", nullptr, table, vorn::lists::load_flags::fuzzy};
        vorn_list* made = nullptr;
        if (vorn_list_create(&made, &context) != 0) return;
        vorn_lists_model* instance = made->model;
        vorn_result result = 0;
        for (uint32_t id = 1; id <= 3 && result == 0; ++id) {
            Element* each = nullptr;
            result = table->element_create(instance, nullptr, &each);
            if (result) break;
            table->id_set(instance, each, id);
            table->display_set(instance, each, id == 2 ? "Two words" : "One");
            if (id == 3) result = table->child_id_add(instance, each, nullptr, 1);
            if (result == 0) {
                result = table->element_add(instance, &each, 0);  // frees the element when it fails
            } else {
                // When child_id_add fails, the element was never handed to the model, so it is
                // still the caller's to free.
                table->element_free(instance, each);
            }
        }
        if (result == 0) result = table->load_finish(instance);
        // Reached whether or not the loading succeeded, so a list that is only partly loaded has
        // to be destroyable too.
        vorn_list_destroy(made);
    });
}

}  // namespace
