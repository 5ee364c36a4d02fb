/*
 * Checks correlates that are built from XML lists. The parser is tested alone first: it turns a
 * list of items and correlates into pairs filed under both ids. The fixture then serves three
 * lists, a hierarchy, macro pairs and micro pairs, from a memory store, and handles opened on it
 * combine them into one set per item. Further tests write these sets out as records and read them
 * back, look for newer lists, share an object between threads and refuse allocations. The object
 * found under `genre` is shared as long as somebody holds it, so several tests end a handle in an
 * inner scope or open one without a source.
 */
#include <string>
#include <utility>
#include <vector>

#include "held.h"
#include "lists/correlates/correlates.h"
#include "lists/correlates/correlation_list.h"
#include "lists/package.h"
#include "lists/registry/registry.h"
#include "memory_store.h"
#include "support/fixture.h"
#include "support/source.h"

namespace {

using correlates_test::Handle;
using correlates_test::MemoryStore;
using correlates_test::Set;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr const char* genre = "vorn_correlates_genre";
// The three lists behind `genre`. In the combined revision the maps list is part 0, the micro list
// part 1 and the macro list part 2.
constexpr const char* maps = "GENRES-DEFAULT-MACRO";
constexpr const char* macro = "GENRECORRELATES-DEFAULT-MACRO";
constexpr const char* micro = "GENRECORRELATES-DEFAULT-MICRO";

// Keeps the order in which the pairs are filed. An item that is not in the list gives the same
// empty result as one without pairs.
Pairs pairs_of(const vorn_correlation_list* list, uint32_t item) {
    Pairs pairs;
    if (const auto* found = vorn_correlation_list_item(list, item)) {
        for (const auto& pair : found->pairs) pairs.emplace_back(pair.id, pair.weight);
    }
    return pairs;
}

// The items are pasted in as they are, without escaping, so they have to be markup already.
std::string correlations(const char* name, uint32_t revision, const std::string& items) {
    return "<LIST NAME=\"" + std::string(name) + "\" ID=\"9\" REV=\"" + std::to_string(revision) + "\">" + items +
           "</LIST>";
}

std::string correlate(uint32_t id, uint32_t weight) {
    return "<CORRELATE><ID>" + std::to_string(id) + "</ID><WEIGHT>" + std::to_string(weight) + "</WEIGHT></CORRELATE>";
}

// Items 1 and 2 are children of 100, and 3 is the child of 200. The macro list joins the two
// parents at 40, and the micro list names single pairs, one of them with id 9, which the maps list
// does not have.
struct CorrelatesXml : support::Fixture {
    CorrelatesXml() : Fixture({vorn::steps::lists}) {
        // Just whole lists are stored and no header, so the header get answers format 0 without
        // data and the lists are read as XML.
        store.wholes[maps] = std::string("<LIST NAME=\"") + maps + "\" LANG=\"1\" REV=\"5\">" +
                             "<ITEM ID=\"100\"><DISPLAY>Rock</DISPLAY></ITEM>"
                             "<ITEM ID=\"200\"><DISPLAY>Jazz</DISPLAY></ITEM>"
                             "<ITEM ID=\"1\"><DISPLAY>Punk</DISPLAY><PARENT_ID>100</PARENT_ID></ITEM>"
                             "<ITEM ID=\"2\"><DISPLAY>Metal</DISPLAY><PARENT_ID>100</PARENT_ID></ITEM>"
                             "<ITEM ID=\"3\"><DISPLAY>Bebop</DISPLAY><PARENT_ID>200</PARENT_ID></ITEM>"
                             "</LIST>";
        store.wholes[macro] = correlations(macro, 8, "<ITEM ID=\"100\">" + correlate(200, 40) + "</ITEM>");
        store.wholes[micro] =
            correlations(micro, 3,
                         "<ITEM ID=\"1\">" + correlate(3, 90) + correlate(2, 5) + "</ITEM><ITEM ID=\"200\">" +
                             correlate(2, 70) + correlate(9, 1) + "</ITEM>");
    }

    // Reads a set through its count and entries, in the set's order. The checks are EXPECT and not
    // ASSERT because the function returns a value; after a failure the count stays 0 and the
    // result is empty.
    Pairs set_of(vorn_correlates_handle* handle, uint32_t item) {
        Set set;
        Pairs pairs;
        EXPECT_OK(vorn_lists_correlates_get_set(handle, item, &set.set));
        uint32_t count = 0;
        EXPECT_OK(vorn_lists_correlates_set_get_count(set.set, &count));
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0, weight = 0;
            EXPECT_OK(vorn_lists_correlates_set_get_entry(set.set, i, &id, &weight));
            pairs.emplace_back(id, weight);
        }
        return pairs;
    }

    MemoryStore store;
};

TEST_F(CorrelatesXml, PairsAreFiledBothWays) {
    struct Case {
        const char* name;
        std::string items;
        std::vector<std::pair<uint32_t, Pairs>> expected;
    };
    // In the fourth case item 20 first files {10, 1}, which gives item 10 the reverse pair {20,
    // 1}. Item 10 then names 20 with 7: this replaces its own weight of 1, but is added to item 20
    // as a second pair, {10, 7}. Forward pairs replace, reverse pairs are appended.
    const Case cases[] = {
        {"one pair", "<ITEM ID=\"10\">" + correlate(20, 7) + "</ITEM>", {{10, {{20, 7}}}, {20, {{10, 7}}}}},
        {"a repeat replaces the weight here and adds a pair there",
         "<ITEM ID=\"10\">" + correlate(20, 7) + correlate(20, 9) + "</ITEM>",
         {{10, {{20, 9}}}, {20, {{10, 7}, {10, 9}}}}},
        {"lower-case names",
         "<item ID=\"10\"><correlate><id>20</id><weight>3</weight></correlate></item>",
         {{10, {{20, 3}}}, {20, {{10, 3}}}}},
        {"a reverse pair meets a forward one",
         "<ITEM ID=\"20\">" + correlate(10, 1) + "</ITEM><ITEM ID=\"10\">" + correlate(20, 7) + correlate(30, 2) +
             "</ITEM>",
         {{10, {{20, 7}, {30, 2}}}, {20, {{10, 1}, {10, 7}}}, {30, {{10, 2}}}}},
        {"a pair with itself is filed once", "<ITEM ID=\"10\">" + correlate(10, 4) + "</ITEM>", {{10, {{10, 4}}}}},
    };
    for (const Case& each : cases) {
        const std::string text = correlations(micro, 1, each.items);
        vorn::Ref<vorn_correlation_list> list;
        ASSERT_OK(vorn_correlation_list_parse(text.c_str(), text.size(), nullptr, list)) << each.name;
        // `pairs_of` cannot show an item that should not be there, so the number of items is
        // compared too.
        EXPECT_EQ(list->items.size(), each.expected.size()) << each.name;
        for (const auto& [item, pairs] : each.expected) EXPECT_EQ(pairs_of(list.get(), item), pairs) << each.name;
        EXPECT_STREQ(list->name.get(), micro);
    }
}

TEST_F(CorrelatesXml, AListInsideTheListQuerysAnswerIsRead) {
    // The list query's stream leaves its RESPONSES open.
    const std::string text = "<RESPONSES><RESPONSE CODE=\"10000\" IDENT=\"1\">" +
                             correlations(micro, 4, "<ITEM ID=\"10\">" + correlate(20, 7) + "</ITEM>") + "</RESPONSE>";
    vorn::Ref<vorn_correlation_list> list;
    // With null text the list is read from the source. That source is a temporary which ends with
    // this statement, so the parse must have taken what it needs by then.
    ASSERT_OK(vorn_correlation_list_parse(nullptr, 0, support::source_of(text).get(), list));
    EXPECT_STREQ(list->name.get(), micro);
    // The revision comes from the LIST element inside the response, not from the elements around
    // it.
    EXPECT_EQ(list->revision, 4u);
    EXPECT_EQ(pairs_of(list.get(), 20), (Pairs{{10, 7}}));
}

TEST_F(CorrelatesXml, ACutListFailsAndOtherDataIsNotRead) {
    // A stream that ends early parses, so its reader must see the end of the list itself.
    const std::string cut = "<LIST NAME=\"X\"><ITEM ID=\"10\">" + correlate(20, 7);
    vorn::Ref<vorn_correlation_list> list;
    // The same cut text fails in both ways of reading, but with different results: the stream
    // reader misses the end of the list, while the text in memory fails as markup.
    EXPECT_RESULT(vorn_correlation_list_parse(nullptr, 0, support::source_of(cut).get(), list), 0x900C0122);
    EXPECT_RESULT(vorn_correlation_list_parse(cut.c_str(), cut.size(), nullptr, list), 0x900C0120);
    // Neither failure leaves a half-read list behind.
    EXPECT_FALSE(list);
    // Text without markup has a result of its own, distinct from that of a broken list.
    EXPECT_RESULT(vorn_correlation_list_parse("no markup", 9, nullptr, list), 0x1017000B);
}

TEST_F(CorrelatesXml, SetsExpandMacroCorrelationsAndMicroOnesOverride) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // 0 marks an object built from lists; one that reads stored records has 2.
    EXPECT_EQ(handle.handle->object->flags, 0u);
    // The macro pair of 100 with 200 stands for 200's children.
    EXPECT_EQ(set_of(handle.handle, 100), (Pairs{{3, 40}}));
    // 200's macro pair gives 100's children 1 and 2; its micro pair overrides 2 and adds 9.
    EXPECT_EQ(set_of(handle.handle, 200), (Pairs{{1, 40}, {2, 70}, {9, 1}}));
    // The micro list names 3 before 2, but the set is ordered by id.
    EXPECT_EQ(set_of(handle.handle, 1), (Pairs{{2, 5}, {3, 90}}));
    Set absent;
    // An id that none of the lists knows has no set at all. This differs from stored correlates,
    // where an item without a record still gives an empty set.
    EXPECT_RESULT(vorn_lists_correlates_get_set(handle.handle, 77, &absent.set), 0x10170003);

    uint32_t value = 0;
    const std::pair<uint32_t, uint32_t> parts[] = {{0, 5}, {1, 3}, {2, 8}};
    for (const auto& [part, expected] : parts) {
        EXPECT_OK(vorn_lists_correlates_get_revision_part(handle.handle, part, &value));
        EXPECT_EQ(value, expected) << part;
    }
    // VERSION is the combined revision: 5 + 8 * 1024 + 3 * 1048576 = 3153925.
    EXPECT_EQ(correlates_test::item_text(handle.handle, 1),
              "<CORRELATES VERSION=\"3153925\" ID=\"1\">\n"
              "  <CORR WEIGHT=\"5\">2</CORR>\n"
              "  <CORR WEIGHT=\"90\">3</CORR>\n"
              "</CORRELATES>\n");
}

TEST_F(CorrelatesXml, EachMicroPairOverridesItsIdOnceInMemoryAndInTheStore) {
    // Item 100 expands to 200's child 3 at 40; its micro pair of 2 sorts in before the one that overrides 3.
    store.wholes[micro] = correlations(micro, 3, "<ITEM ID=\"100\">" + correlate(2, 6) + correlate(3, 80) + "</ITEM>");
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // The macro pair alone gives {3, 40}. Merging by id puts {2, 6} in front and then has to meet
    // 3 again, to replace 40 by 80. A merge that lost its place would list 3 twice or keep 40.
    const Pairs expected{{2, 6}, {3, 80}};
    EXPECT_EQ(set_of(handle.handle, 100), expected);
    MemoryStore copy;
    Handle stored;
    ASSERT_OK(vorn_lists_correlates_render(handle.handle, 2, 0, &copy, &correlates_test::sink, &correlates_test::source,
                                           stored.out()));
    // The records are written from the merged set, so the stored copy needs no macro list to give
    // the same pairs.
    EXPECT_EQ(set_of(stored.handle, 100), expected);
    EXPECT_EQ(correlates_test::item_text(handle.handle, 100),
              "<CORRELATES VERSION=\"3153925\" ID=\"100\">\n"
              "  <CORR WEIGHT=\"6\">2</CORR>\n"
              "  <CORR WEIGHT=\"80\">3</CORR>\n"
              "</CORRELATES>\n");
}

TEST_F(CorrelatesXml, ListDataGoesFromTheStorageStoreToTheXmlStoreWithoutASecondFetch) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // Header and whole data of the micro list, then each of the others once.
    EXPECT_EQ(store.given, 3);
    // The blocks are back while the handle is still open, so the object does not lean on the
    // source's memory.
    EXPECT_EQ(store.freed, 3);

    Handle again;
    const int gets = store.gets;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, again.out()));
    EXPECT_EQ(again.handle->object, handle.handle->object);
    // Even with a source at hand, the second open finds the registered object and asks for
    // nothing.
    EXPECT_EQ(store.gets, gets);
}

TEST_F(CorrelatesXml, StorageRecordsReadBackAsTheSameSets) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    MemoryStore copy;
    Handle stored;
    ASSERT_OK(vorn_lists_correlates_render(handle.handle, 2, 0, &copy, &correlates_test::sink, &correlates_test::source,
                                           stored.out()));
    ASSERT_NE(stored.handle, nullptr);
    EXPECT_EQ(stored.handle->object->flags, 2u);
    // These are the items of the maps list, parents as well as children. Stored sets hold the
    // expanded pairs, so both ways of reading have to agree.
    for (const uint32_t item : {1u, 2u, 3u, 100u, 200u}) {
        EXPECT_EQ(set_of(stored.handle, item), set_of(handle.handle, item)) << item;
    }
    uint32_t revision = 0;
    EXPECT_OK(vorn_lists_correlates_get_revision(stored.handle, &revision));
    // Shifts bind tighter than the bitwise or, so this is 3153925, the same value the XML object
    // had.
    EXPECT_EQ(revision, 5u | 8u << 10 | 3u << 20);
}

TEST_F(CorrelatesXml, AnUpdateFindsNewerListsOrNothing) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));

    MemoryStore empty;
    Handle none;
    // Finding nothing newer is a success with a null handle, so a caller has to look at the handle
    // and not just at the result.
    ASSERT_OK(vorn_lists_correlates_update_from_xml(handle.handle, &empty, &correlates_test::source, none.out()));
    EXPECT_EQ(none.handle, nullptr);
    // Starts at 9 so that the check for 0 shows the call has written it.
    uint8_t updated = 9;
    EXPECT_OK(vorn_lists_correlates_get_updated(handle.handle, &updated));
    EXPECT_EQ(updated, 0);

    MemoryStore newer;
    // Just the micro list is on offer, at 4 against the 3 in use; the store has nothing for the
    // other two names.
    newer.wholes[micro] = correlations(micro, 4, "<ITEM ID=\"1\">" + correlate(3, 60) + "</ITEM>");
    Handle fresh;
    ASSERT_OK(vorn_lists_correlates_update_from_xml(handle.handle, &newer, &correlates_test::source, fresh.out()));
    ASSERT_NE(fresh.handle, nullptr);
    EXPECT_OK(vorn_lists_correlates_get_updated(handle.handle, &updated));
    // The mark is set on the old object, which stays usable beside the fresh one.
    EXPECT_EQ(updated, 1);
    uint32_t part = 0;
    EXPECT_OK(vorn_lists_correlates_get_revision_part(fresh.handle, 1, &part));
    EXPECT_EQ(part, 4u);
    // The newer list replaces the old micro pairs as a whole: the pair with 2 at weight 5 is gone,
    // not merged in.
    EXPECT_EQ(set_of(fresh.handle, 1), (Pairs{{3, 60}}));
    // The lists that are not newer are shared with the old object.
    EXPECT_EQ(set_of(fresh.handle, 100), (Pairs{{3, 40}}));
}

TEST_F(CorrelatesXml, AnUpdateOfStoredCorrelatesAsksForANewerMapsListAtItsStoredRevision) {
    // Stored correlates, and no list of them left in the registry.
    MemoryStore copy;
    // Declared outside the block, so that the stored correlates outlive the handle, and with it
    // the lists, that they were written from.
    Handle stored;
    {
        Handle handle;
        ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
        ASSERT_OK(vorn_lists_correlates_render(handle.handle, 2, 0, &copy, &correlates_test::sink,
                                               &correlates_test::source, stored.out()));
    }
    ASSERT_NE(stored.handle, nullptr);
    vorn_lists_registered* left = nullptr;
    // Confirms that the maps list is gone from the registry, so the update can learn its revision
    // just from the stored correlates.
    ASSERT_EQ(vorn_lists_manager_find_newest(maps, "1", vorn::lists::magic::list, &left), 0x10170003u);

    MemoryStore newer;
    newer.wholes[maps] = std::string("<LIST NAME=\"") + maps + "\" LANG=\"1\" REV=\"6\">" +
                         "<ITEM ID=\"100\"><DISPLAY>Rock</DISPLAY></ITEM></LIST>";
    Handle fresh;
    ASSERT_OK(vorn_lists_correlates_update_from_xml(stored.handle, &newer, &correlates_test::source, fresh.out()));
    // 5 is part 0 of the stored revision 3153925, its low ten bits.
    EXPECT_EQ(newer.opened[maps], 5u) << "the source is asked for what is newer than the stored maps list";
    ASSERT_NE(fresh.handle, nullptr);
    uint32_t part = 0;
    EXPECT_OK(vorn_lists_correlates_get_revision_part(fresh.handle, 0, &part));
    EXPECT_EQ(part, 6u);
    uint8_t updated = 0;
    EXPECT_OK(vorn_lists_correlates_get_updated(stored.handle, &updated));
    EXPECT_EQ(updated, 1);
}

TEST_F(CorrelatesXml, ThreadsShareOneObjectAndReadItsSetsAtOnce) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // Sized before the threads start; each writes to its own element, so no lock is needed.
    std::vector<Pairs> sets(6);
    support::run_on_threads(6, [&](int index) {
        Handle own;
        // Opens without a source, which works because the outer handle keeps the object registered
        // while the threads run.
        EXPECT_OK(vorn_lists_correlates_open_handle(genre, nullptr, nullptr, own.out()));
        sets[index] = set_of(own.handle, 200);
    });
    EXPECT_EQ(sets, std::vector<Pairs>(6, Pairs{{1, 40}, {2, 70}, {9, 1}}));
}

TEST_F(CorrelatesXml, EveryAllocationMayBeRefused) {
    // The registry's table, made at the first register, lives until the package stops.
    {
        Handle handle;
        ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    }
    // Each call may fail here, so nothing is expected of the results. What was obtained is given
    // back, and a failed open ends the run with nothing to release.
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        vorn_correlates_handle* handle = nullptr;
        if (vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, &handle) != 0) return;
        vorn_lists_correlate_set* set = nullptr;
        // The set of item 200 goes through both the macro expansion and the micro override, so
        // refusals reach the allocations of either step.
        if (vorn_lists_correlates_get_set(handle, 200, &set) == 0) vorn_lists_correlates_set_release(set);
        char* text = nullptr;
        if (vorn_lists_correlates_render_item(handle, 1, &text) == 0) vorn_memory_free(text);
        vorn_lists_correlates_handle_release(handle);
    });
}

TEST_F(CorrelatesXml, TheLastStopEndsCorrelatesBeforeTheListsTheyHold) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // A holder that nobody gives back: the stop of the package ends the object, which releases its lists.
    vorn_lists_registered* kept = nullptr;
    // The find adds a reference that is deliberately not released, so the object is still
    // registered after `handle` has let go.
    ASSERT_OK(vorn_lists_manager_find_newest(genre, nullptr, 0x12CD5ACC, &kept));
    EXPECT_EQ(kept, handle.handle->object);
}

TEST_F(CorrelatesXml, ASourceOffersMicroCorrelationsWithTheirWholeRevision) {
    MemoryStore offered;
    // 1500 does not fit into ten bits. Split like a combined revision it would read as 476 for the
    // maps list and 1 for the macro list, but a micro list on its own has to keep it whole.
    offered.whole = correlations(micro, 1500, "<ITEM ID=\"1\">" + correlate(3, 90) + "</ITEM>");
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_source_handle(&offered, &correlates_test::source, 0, handle.out()));
    const char* name = nullptr;
    EXPECT_OK(vorn_lists_correlates_get_name(handle.handle, &name));
    EXPECT_STREQ(name, genre);
    uint32_t revision = 0;
    EXPECT_OK(vorn_lists_correlates_get_revision(handle.handle, &revision));
    EXPECT_EQ(revision, 1500u);
    // Item 3 is known just through the reverse of item 1's pair, and there is no maps or macro
    // list to expand.
    EXPECT_EQ(set_of(handle.handle, 3), (Pairs{{1, 90}}));
    EXPECT_EQ(offered.given, offered.freed);
}

}  // namespace
