// The full model and the partial model over the same stored list answer every look-up alike: lists of several shapes,
// made at random from a seed, asked shuffled queries by id, range, level index, text, parent and child.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "answer.h"
#include "lists/lists.h"
#include "lists/model/full.h"
#include "lists/model/partial.h"
#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/storage/storage.h"
#include "lists/xml/reader.h"
#include "memory_store.h"
#include "support/fixture.h"

namespace {

using Element = vorn_lists_element;
using Random = std::mt19937;

// Fields that a shape leaves out are zero or false, which switches the feature off.
struct Shape {
    const char* name;
    uint32_t roots;
    uint32_t levels;  // deepest level
    uint32_t fanout;  // most children of an element above the deepest level
    uint32_t gap;     // most distance between neighbouring ids
    uint32_t wide;    // children of the first root beyond the fanout
    bool mcs;         // some elements have an mc of their own
    bool ranges;      // leaves have ranges and mapped ids
};

constexpr Shape shapes[] = {
    {.name = "one level", .roots = 400, .levels = 1, .fanout = 0, .gap = 1},
    {.name = "three levels", .roots = 8, .levels = 3, .fanout = 6, .gap = 1},
    {.name = "four levels, sparse ids", .roots = 5, .levels = 4, .fanout = 4, .gap = 1'000'000},
    {.name = "a wide parent", .roots = 3, .levels = 2, .fanout = 3, .gap = 3, .wide = 1500},
    {.name = "ranges and mapped ids", .roots = 6, .levels = 3, .fanout = 5, .gap = 7, .ranges = true},
    {.name = "mcs of their own", .roots = 6, .levels = 3, .fanout = 4, .gap = 2, .mcs = true},
};

struct Item {
    uint32_t id = 0;
    uint32_t mc = 0;  // 0: the id
    uint32_t parent = 0;
    uint32_t level = 1;
    uint32_t order = 0;
    uint32_t low = 0, high = 0, mapped = 0;  // on leaves of lists with ranges
    std::string display;
};

// Gives 0 to bound - 1. A bound of 0 needs its own case, since bound - 1 would wrap round to the
// largest value.
uint32_t below(Random& random, uint32_t bound) {
    return bound == 0 ? 0 : std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
}

// A tree of the shape, parents before their children, with ids rising by random gaps.
std::vector<Item> make_items(const Shape& shape, Random& random) {
    std::vector<Item> items;
    uint32_t next_id = 1;
    const auto add = [&](uint32_t parent, uint32_t level) {
        Item item;
        // Steps by 1 to gap, so a gap of 1 gives 2, 3, 4 and so on. Ids never repeat, and 0 stays
        // free to mean "no parent".
        next_id += 1 + below(random, shape.gap);
        item.id = next_id;
        item.parent = parent;
        item.level = level;
        item.order = 1 + below(random, 1000);
        // The id in the text makes each display unique, so a look-up by text has one exact match.
        item.display = "item " + std::to_string(item.id) + (below(random, 4) == 0 ? " b" : "");
        items.push_back(item);
        return items.size() - 1;
    };
    // Holds positions and not pointers, because items may move in memory as it grows. The parent
    // is copied in the loop below for the same reason.
    std::vector<size_t> open;
    for (uint32_t root = 0; root < shape.roots; ++root) open.push_back(add(0, 1));
    // The loop appends to the vector that it walks, so it works through the tree level by level
    // until only elements of the deepest level are left.
    for (size_t at = 0; at < open.size(); ++at) {
        const Item parent = items[open[at]];
        if (parent.level >= shape.levels) continue;
        uint32_t children = 1 + below(random, shape.fanout);
        // Position 0 is the first root, the only element that gets the extra children.
        if (at == 0) children += shape.wide;
        for (uint32_t child = 0; child < children; ++child) open.push_back(add(parent.id, parent.level + 1));
    }
    uint32_t highest_id = next_id;
    // A second pass, because the values below must lie above the highest id, which is known only
    // once the tree is complete.
    for (Item& item : items) {
        // An mc of its own is mostly shared with other elements, and sometimes the id of another element.
        if (shape.mcs && below(random, 3) == 0) {
            item.mc = below(random, 4) == 0 ? items[below(random, static_cast<uint32_t>(items.size()))].id
                                            : highest_id + 1 + below(random, 50);
        }
        const bool leaf = item.level == shape.levels;
        if (shape.ranges && leaf) {
            // Ranges cannot overlap: id 10 covers at most 40 to 43, and id 11 starts at 44.
            item.low = item.id * 4;
            item.high = item.low + below(random, 4);
            // Lies above every id and is unique. With a highest id of 100, id 10 is mapped to 210.
            item.mapped = highest_id * 2 + item.id;
        }
    }
    return items;
}

// Writes the displays unescaped, which works because they hold only letters, digits and spaces.
// Zero fields are left out of the text.
std::string list_xml(const std::vector<Item>& items) {
    std::string text = R"(<LIST ID="12" NAME="GENRES-US-DETAILED" LANG="1" REV="5">)";
    for (const Item& item : items) {
        text += "<ITEM ID=\"" + std::to_string(item.id) + "\" ORD=\"" + std::to_string(item.order) + "\"";
        if (item.mc != 0) text += " MC=\"" + std::to_string(item.mc) + "\"";
        text += "><DISPLAY>" + item.display + "</DISPLAY>";
        if (item.parent != 0) text += "<PARENT_ID>" + std::to_string(item.parent) + "</PARENT_ID>";
        // Ids start at 2, so a leaf with a range has a high of at least 8, and zero can stand for
        // "no range".
        if (item.high != 0) {
            text += "<DATE TYPE=\"START\">" + std::to_string(item.low) + "</DATE><END>" + std::to_string(item.high) +
                    "</END><MAPPING>" + std::to_string(item.mapped) + "</MAPPING>";
        }
        text += "</ITEM>";
    }
    return text + "</LIST>";
}

// The names in name_of follow this order and are picked by position, so a new kind needs its name
// in the same place.
enum class Kind { id, range, index, text, parent, child };

// The value is an id, a number to look for in the ranges or a position, depending on the kind.
// Queries by text use only the text.
struct Query {
    Kind kind;
    uint32_t value;
    uint32_t level;
    std::string text;
};

const char* name_of(Kind kind) {
    constexpr const char* names[] = {"id", "range", "index", "text", "parent", "child"};
    return names[static_cast<int>(kind)];
}

// Ids, mcs and mapped ids with misses between them, range values, positions and texts, at every level and one below
// the deepest; parents and children of what ids find; values above the list's highest.
std::vector<Query> make_queries(const Shape& shape, const std::vector<Item>& items, Random& random) {
    std::vector<uint32_t> values;
    uint32_t highest = 0;
    for (const Item& item : items) {
        for (const uint32_t value : {item.id, item.mc, item.mapped}) {
            // A zero mc or mapped id means that the item has none, so it is not asked for.
            if (value != 0) values.push_back(value);
            highest = std::max(highest, value);
        }
    }
    std::vector<Query> queries;
    for (uint32_t level = 0; level <= shape.levels + 1; ++level) {
        for (const uint32_t value : values) {
            for (const Kind kind : {Kind::id, Kind::parent, Kind::child}) queries.push_back({kind, value, level, {}});
        }
        // Drawn from 1 to the highest value, so with sparse ids most of these miss, while with
        // dense ids many hit.
        for (int miss = 0; miss < 40; ++miss) queries.push_back({Kind::id, 1 + below(random, highest), level, {}});
        for (const uint32_t above : {highest + 1, highest + 1 + below(random, 1'000'000)}) {
            queries.push_back({Kind::id, above, level, {}});
            queries.push_back({Kind::range, above, level, {}});
        }
        for (const Item& item : items) {
            if (item.high == 0) continue;
            queries.push_back({Kind::range, item.low + below(random, item.high - item.low + 1), level, {}});
            // One past the range may be a gap or the start of the next one: after 40 to 43, the
            // value 44 belongs to id 11 if that is a leaf too.
            queries.push_back({Kind::range, item.high + 1, level, {}});
        }
        if (level != 0) {
            for (uint32_t index = 0; index < 12; ++index) queries.push_back({Kind::index, index, level, {}});
            // No level holds more than all the items, so this position is past the end at each
            // level.
            queries.push_back({Kind::index, static_cast<uint32_t>(items.size()), level, {}});
        }
        for (int text = 0; text < 30; ++text) {
            queries.push_back(
                {Kind::text, 0, level, items[below(random, static_cast<uint32_t>(items.size()))].display});
        }
        queries.push_back({Kind::text, 0, level, "no such item"});
    }
    // Mixes kinds and levels, so the partial model's answers are tested in an order that has
    // nothing to do with how the list is stored.
    std::shuffle(queries.begin(), queries.end(), random);
    return queries;
}

// What a list answers, as text: the result, or the id, level and display of each element.
struct Asker {
    // The context goes along with each look-up. It is null for the list in memory and the store
    // for the partial list, whose source reads its groups from there.
    vorn_list* list;
    void* context;

    std::string element(vorn_result result, Element* found) const { return storage_test::answer(list, result, found); }

    // `find` fills the element that it is given.
    std::string element(auto find) const {
        // Starts as null, so a look-up that succeeds without setting it reads as "no element".
        Element* found = nullptr;
        const vorn_result result = find(&found);
        return element(result, found);
    }

    std::string answer(const Query& query) const {
        const vorn_lists_ram_model* model = list->model_table;
        vorn_lists_model* instance = list->model;
        switch (query.kind) {
            case Kind::range:
                return element([&](Element** found) {
                    return model->find_by_range(instance, context, query.value, query.level, found);
                });
            case Kind::index:
                return element([&](Element** found) {
                    return model->find_by_level_index(instance, context, query.level, query.value, found);
                });
            case Kind::text:
                return element([&](Element** found) {
                    return model->find_by_string(instance, context, query.text.c_str(), query.level, nullptr, found);
                });
            case Kind::id:
            case Kind::parent:
            case Kind::child: break;
        }
        Element* found = nullptr;
        const vorn_result result = model->find_by_id(instance, context, query.value, query.level, &found);
        std::string text = element(result, found);
        // Parent and child queries go on only from an element that was found; otherwise the failed
        // look-up is the whole answer.
        if (result != 0 || !found || query.kind == Kind::id) return text;
        if (query.kind == Kind::parent) {
            return text + " parent " +
                   element([&](Element** parent) { return model->parent_get(instance, found, context, parent); });
        }
        uint32_t count = 0;
        const vorn_result counted = model->child_count_get(instance, found, 1, &count);
        // A failed count becomes part of the text, so the two models must fail alike as well.
        text += " children " + (counted == 0 ? std::to_string(count) : element(counted, nullptr));
        // Runs one position past the last child: with a count of 3 it asks for 0 to 3, and both
        // models must answer the last one the same way.
        for (uint32_t position = 0; position <= count; ++position) {
            text += " " + element([&](Element** child) {
                        return model->child_get(instance, found, context, position, 1, child);
                    });
        }
        return text;
    }
};

struct TwoModels : support::Fixture {
    TwoModels() : Fixture({vorn::steps::lists}) {}
    ~TwoModels() override {
        // A member is destroyed only after this body has run, so without the clear the lists would
        // outlive the packages that they need.
        lists.clear();
        stop_packages();
    }

    vorn::lists::Lists lists;
};

// A failure names the seed; MERVO_MODELS_SEED runs one other seed for each shape.
TEST_F(TwoModels, AnswerShuffledQueriesAlikeOnListsOfEveryShape) {
    std::vector<uint32_t> seeds = {1, 2, 3};
    // The chosen seed replaces all three. A text that is not a number becomes seed 0.
    if (const char* chosen = std::getenv("MERVO_MODELS_SEED")) seeds = {static_cast<uint32_t>(std::atoi(chosen))};
    const vorn_lists_load_context full{"TEST", nullptr, vorn_lists_full_model(), 0};
    const vorn_lists_load_context partial{"TEST", &storage_test::source, vorn_lists_partial_model(),
                                          vorn::lists::load_flags::partial};
    for (const Shape& shape : shapes) {
        for (const uint32_t seed : seeds) {
            SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed));
            // One generator makes both the items and the queries, so the seed alone repeats a
            // whole round, given the same standard library.
            Random random(seed);
            const std::vector<Item> items = make_items(shape, random);
            const std::string text = list_xml(items);
            // New for each round. The partial list reads from it on demand, so the lists are
            // cleared at the end of the round, before the store goes.
            storage_test::Store store;
            ASSERT_OK(vorn_lists_parser_xml_read_text(nullptr, text.c_str(), text.size(), &lists, &full));
            // Each read appends to lists, so the last entry is the one just read. The same holds
            // for the partial list below.
            vorn_list* in_memory = lists.at(lists.size() - 1);
            ASSERT_OK(
                vorn_lists_storage_write(in_memory, nullptr, 0, 0x100, &store, &storage_test::sink, nullptr, nullptr));
            ASSERT_OK(
                vorn_lists_parser_storage_read(&store, store.header.data(), store.header.size(), &lists, &partial));
            const Asker both[] = {{in_memory, nullptr}, {lists.at(lists.size() - 1), &store}};
            const std::vector<Query> queries = make_queries(shape, items, random);
            size_t found = 0, differ = 0;
            for (const Query& query : queries) {
                const std::string answers[] = {both[0].answer(query), both[1].answer(query)};
                found += answers[0].starts_with("result") ? 0 : 1;
                if (answers[0] == answers[1]) continue;
                // The first few differences say enough.
                if (++differ <= 5) {
                    ADD_FAILURE() << name_of(query.kind) << " " << query.value << query.text << " at level "
                                  << query.level << ": in memory " << answers[0] << ", from the store " << answers[1];
                }
            }
            EXPECT_EQ(differ, 0u) << "of " << queries.size() << " queries";
            // Two models that failed every query in the same way would also agree, so more than
            // half of the answers must be something other than a failure result.
            EXPECT_GT(found, queries.size() / 2) << "most look-ups find an element";
            lists.clear();
        }
    }
}

}  // namespace
