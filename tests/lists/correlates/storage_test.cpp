/*
 * Checks correlates that are read from packed records instead of XML lists. The fixture fills a
 * memory store with one header and two set records, and the tests open handles on it, take sets
 * from them and compare ids, weights, revisions and error results. Others render a handle through
 * a sink into a second store or into text, and compare that with records packed by the same
 * helpers. Handles and sets both keep the shared, registered object alive, so the tests about its
 * end release them by hand in a fixed order. The store's counters show whether the source was
 * called and whether its blocks came back.
 */
#include <string>

#include "held.h"
#include "lists/correlates/correlates.h"
#include "lists/correlates/records.h"
#include "lists/correlates/render.h"
#include "lists/package.h"
#include "lists/registry/registry.h"
#include "memory_store.h"
#include "support/fixture.h"

namespace {

using correlates_test::Handle;
using correlates_test::MemoryStore;
using correlates_test::Set;

// Header and records are filed under this name, while handles are opened and registered under
// `genre`. A record stored under `genre` would not be found.
constexpr const char* micro = "GENRECORRELATES-DEFAULT-MICRO";
constexpr const char* genre = "vorn_correlates_genre";

// Takes ints so that a value such as 0xAC needs no cast, and appends them one at a time so that a
// zero byte does not end the string.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// A set record: each pair is (mc, weight), and a weight below -1000 leaves the field out.
std::string set_record(uint32_t item, std::vector<std::pair<uint32_t, int32_t>> pairs) {
    // Sized once, before pointers into it are taken; growing it later would leave those pointers
    // dangling.
    std::vector<correlates_local_storage_correlation> correlations(pairs.size());
    std::vector<correlates_local_storage_correlation*> pointers;
    for (size_t i = 0; i < pairs.size(); ++i) {
        correlations[i].mc = pairs[i].first;
        // With {40, -2000} the pair keeps its mc and its weight stays unset, while {30, -1} writes
        // a real negative weight. The lowest weight that can be written this way is -999.
        if (pairs[i].second > -1000) correlations[i].weight = pairs[i].second;
        pointers.push_back(&correlations[i]);
    }
    correlates_local_storage_set record;
    record.mc = item;
    // The record borrows the pointers, so both vectors have to live until the pack call is done.
    record.correlation.items = pointers.data();
    record.correlation.count = pointers.size();
    // The size is asked for first because the pack call writes into a buffer that the caller
    // provides.
    uint64_t size = 0;
    EXPECT_EQ(correlates_local_storage_set_get_packed_size(&record, &size), 0u);
    std::string packed(size, '\0');
    EXPECT_EQ(correlates_local_storage_set_pack(&record, packed.data(), &size), 0u);
    return packed;
}

std::string header_record(const char* name, uint32_t id, uint32_t revision, uint32_t lowest, uint32_t highest) {
    correlatess_local_storage_init_data header;
    header.yelt_list_name = name;
    header.yelt_list_id = id;
    header.yelt_list_rev_level = revision;
    header.lowest_index = lowest;
    header.highest_index = highest;
    uint64_t size = 0;
    EXPECT_EQ(correlatess_local_storage_init_data_get_packed_size(&header, &size), 0u);
    std::string packed(size, '\0');
    EXPECT_EQ(correlatess_local_storage_init_data_pack(&header, packed.data(), &size), 0u);
    return packed;
}

// Stores a range of 3 to 6 in which items 3 and 5 have records and items 4 and 6 have none, so
// that tests meet both kinds inside the range.
struct StoredCorrelates : support::Fixture {
    StoredCorrelates() : Fixture({vorn::steps::lists}) {
        // Revisions: maps 5, macro 8, micro 3.
        store.headers[micro] = header_record(micro, 77, 5 | 8 << 10 | 3 << 20, 3, 6);
        // The ids are deliberately out of order and one weight is 0: reading has to keep both as
        // they are, while rendering drops the zero.
        store.records[{micro, 3}] = set_record(3, {{20, 7}, {10, 0}, {30, 2}});
        store.records[{micro, 5}] = set_record(5, {{40, -2000}});
    }

    // Loaded objects read their records from here later on, so it has to outlive the handles and
    // sets of a test.
    MemoryStore store;
};

TEST_F(StoredCorrelates, RecordsHaveTheirWireFormat) {
    // 0x0A 0x04 opens a pair of four bytes: 0x08 0x14 is mc 20, and 0x10 0x0E is weight 7, since
    // signed weights are zigzag-coded and 7 becomes 14. Likewise -1 becomes 1. The item's own mc
    // comes last, as 0x10 0x0A.
    EXPECT_EQ(set_record(10, {{20, 7}, {30, -1}}),
              bytes({0x0A, 0x04, 0x08, 0x14, 0x10, 0x0E, 0x0A, 0x04, 0x08, 0x1E, 0x10, 0x01, 0x10, 0x0A}));
    // 300 is 2 * 128 + 44, sent low group first: 44 with the continuation bit is 0xAC, then 0x02.
    // A lowest index of 0 is written out and not skipped.
    EXPECT_EQ(header_record("AB", 1, 2, 0, 300),
              bytes({0x0A, 0x02, 'A', 'B', 0x10, 0x01, 0x18, 0x02, 0x20, 0x00, 0x28, 0xAC, 0x02}));

    correlates_local_storage_set set;
    uint64_t size = 0;
    // The cast passes a set to the header's function, which has to notice the wrong type from the
    // object itself and answer an error.
    EXPECT_RESULT(correlatess_local_storage_init_data_get_packed_size(
                      reinterpret_cast<const correlatess_local_storage_init_data*>(&set), &size),
                  0x90210001);
}

TEST_F(StoredCorrelates, OpenReadsTheHeaderAndSetsReadTheirRecords) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // 2 is the value for correlates that read stored records; those built from XML lists have 0.
    EXPECT_EQ(handle.handle->object->flags, 2u);

    uint32_t value = 0;
    const char* text = nullptr;
    EXPECT_OK(vorn_lists_correlates_get_id(handle.handle, &value));
    EXPECT_EQ(value, 77u);
    // The revision holds three fields of ten bits, but the part numbers do not follow their order:
    // part 0 is the lowest field, part 1 the highest and part 2 the middle one.
    const std::pair<uint32_t, uint32_t> parts[] = {{0, 5}, {1, 3}, {2, 8}};
    for (const auto& [part, expected] : parts) {
        EXPECT_OK(vorn_lists_correlates_get_revision_part(handle.handle, part, &value));
        EXPECT_EQ(value, expected) << part;
    }
    EXPECT_RESULT(vorn_lists_correlates_get_revision_part(handle.handle, 3, &value), 0x90170001);
    EXPECT_OK(vorn_lists_correlates_get_name(handle.handle, &text));
    EXPECT_STREQ(text, genre);
    // List names are numbered like the revision parts, so 2 is the macro list and 3 is out of
    // range.
    EXPECT_OK(vorn_lists_correlates_get_list_name(handle.handle, 2, &text));
    EXPECT_STREQ(text, "GENRECORRELATES-DEFAULT-MACRO");
    EXPECT_RESULT(vorn_lists_correlates_get_list_name(handle.handle, 3, &text), 0x90170001);

    Set set;
    ASSERT_OK(vorn_lists_correlates_get_set(handle.handle, 3, &set.set));
    EXPECT_OK(vorn_lists_correlates_set_get_count(set.set, &value));
    EXPECT_EQ(value, 3u);
    // Id 99 is not in the record, yet its weight is read with success as 0, just like the stored 0
    // of id 10. A caller who must tell the two apart has to go through the entries.
    const std::pair<uint32_t, uint32_t> weights[] = {{20, 7}, {10, 0}, {30, 2}, {99, 0}};
    for (const auto& [id, expected] : weights) {
        EXPECT_OK(vorn_lists_correlates_set_get_weight(set.set, id, &value));
        EXPECT_EQ(value, expected) << id;
    }
    uint32_t id = 0;
    // Entries count from 0 in the order of the record, not by id: 20, 10, 30. Index 3 equals the
    // count and fails.
    EXPECT_OK(vorn_lists_correlates_set_get_entry(set.set, 2, &id, &value));
    EXPECT_EQ(std::make_pair(id, value), std::make_pair(30u, 2u));
    EXPECT_RESULT(vorn_lists_correlates_set_get_entry(set.set, 3, &id, &value), 0x90170361);

    // A correlation without weight is counted, but has no entry and no weight.
    Set partial;
    ASSERT_OK(vorn_lists_correlates_get_set(handle.handle, 5, &partial.set));
    EXPECT_OK(vorn_lists_correlates_set_get_count(partial.set, &value));
    EXPECT_EQ(value, 1u);
    // The count includes this pair, so a loop up to the count must be ready for an entry that
    // fails.
    EXPECT_RESULT(vorn_lists_correlates_set_get_entry(partial.set, 0, &id, &value), 0x10170003);
    EXPECT_OK(vorn_lists_correlates_set_get_weight(partial.set, 40, &value));
    EXPECT_EQ(value, 0u);

    // An item without record has an empty set.
    Set empty;
    // Getting the set succeeds although there is no record. After that a weight reads as 0, while
    // the count and the entries answer an error.
    ASSERT_OK(vorn_lists_correlates_get_set(handle.handle, 4, &empty.set));
    EXPECT_OK(vorn_lists_correlates_set_get_weight(empty.set, 20, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_RESULT(vorn_lists_correlates_set_get_count(empty.set, &value), 0x90170003);
    EXPECT_RESULT(vorn_lists_correlates_set_get_entry(empty.set, 0, &id, &value), 0x90170003);

    // Every record handed over went back to the source.
    EXPECT_EQ(store.given, store.freed);
}

TEST_F(StoredCorrelates, ASecondOpenSharesTheObjectWithoutCallingTheSource) {
    Handle first, second;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, first.out()));
    // Taken after the first open, which did call the source; the second must leave both unchanged.
    const int gets = store.gets, opens = store.opens;
    // No source is needed while `first` keeps the object registered.
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, nullptr, nullptr, second.out()));
    EXPECT_EQ(second.handle->object, first.handle->object);
    EXPECT_EQ(store.gets, gets);
    EXPECT_EQ(store.opens, opens);

    // The shared object reads its records with the source data it was loaded with.
    Set set;
    ASSERT_OK(vorn_lists_correlates_get_set(second.handle, 3, &set.set));
    uint32_t count = 0;
    EXPECT_OK(vorn_lists_correlates_set_get_count(set.set, &count));
    EXPECT_EQ(count, 3u);
}

TEST_F(StoredCorrelates, TheLastSetOfAReleasedObjectEndsIt) {
    // Plain pointers instead of `Handle` and `Set`, because the test releases both itself and a
    // holder would release them a second time.
    vorn_correlates_handle* handle = nullptr;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, &handle));
    vorn_lists_correlate_set* set = nullptr;
    ASSERT_OK(vorn_lists_correlates_get_set(handle, 3, &set));
    ASSERT_OK(vorn_lists_correlates_handle_release(handle));

    vorn_lists_registered* found = nullptr;
    // A find adds a reference of its own. It has to be given back, or the object would outlive its
    // last set.
    ASSERT_OK(vorn_lists_manager_find_newest(genre, nullptr, 0x12CD5ACC, &found));
    ASSERT_OK(vorn_lists_manager_release(found));
    uint32_t weight = 0;
    // The handle is gone by now, so the set alone keeps the object and its access to the records.
    EXPECT_OK(vorn_lists_correlates_set_get_weight(set, 20, &weight));
    EXPECT_EQ(weight, 7u);

    ASSERT_OK(vorn_lists_correlates_set_release(set));
    EXPECT_RESULT(vorn_lists_manager_find_newest(genre, nullptr, 0x12CD5ACC, &found), 0x10170003);
}

TEST_F(StoredCorrelates, TheLastSetAndAnOpenerThatLetsGoAtOnceEndTheObjectOnce) {
    // Which thread gets there first is a matter of timing, so the race is repeated to meet many
    // interleavings.
    for (int round = 0; round < 300; ++round) {
        vorn_correlates_handle* handle = nullptr;
        ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, &handle));
        vorn_lists_correlate_set* set = nullptr;
        ASSERT_OK(vorn_lists_correlates_get_set(handle, 3, &set));
        ASSERT_OK(vorn_lists_correlates_handle_release(handle));
        support::run_on_threads(2, [&](int index) {
            if (index == 0) {
                EXPECT_OK(vorn_lists_correlates_set_release(set));
                return;
            }
            vorn_lists_registered* found = nullptr;
            // The result is not checked: the find may come before the set is released or after the
            // object has ended. If it succeeds, this thread may be the one that drops the last
            // reference.
            if (vorn_lists_manager_find_newest(genre, nullptr, 0x12CD5ACC, &found) == 0) {
                EXPECT_OK(vorn_lists_manager_release(found));
            }
        });
        vorn_lists_registered* left = nullptr;
        // Whichever thread was last, nothing may be left registered. A remaining object would also
        // be shared by the next round's open.
        ASSERT_RESULT(vorn_lists_manager_find_newest(genre, nullptr, 0x12CD5ACC, &left), 0x10170003);
    }
}

TEST_F(StoredCorrelates, RecordsAreWrittenInOrderAndReadBack) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    // Declared before `stored`, which reads from it, and therefore destroyed after it.
    MemoryStore copy;
    Handle stored;
    // Form 2 writes records and 3 is the minimum weight. Of item 3's pairs, 7 stays and 0 and 2
    // are dropped.
    ASSERT_OK(vorn_lists_correlates_render(handle.handle, 2, 3, &copy, &correlates_test::sink, &correlates_test::source,
                                           stored.out()));
    // Item 4 has no record and item 6 none either: neither is written.
    EXPECT_EQ(copy.calls, (std::vector<std::string>{"begin GENRECORRELATES-DEFAULT-MICRO 77 3153925", "group 3",
                                                    "group 5", "header", "commit GENRECORRELATES-DEFAULT-MICRO"}));
    // Weight 0 and weights below the minimum are left out; an item without pairs keeps its record.
    EXPECT_EQ(copy.records[std::make_pair(std::string(micro), 3u)], set_record(3, {{20, 7}}));
    // The one pair of item 5 has no weight and is dropped, which leaves a record with the item's
    // mc alone.
    EXPECT_EQ(copy.records[std::make_pair(std::string(micro), 5u)], set_record(5, {}));
    // The header gets the range that was written, 3 to 5, and not the 3 to 6 that was read. It is
    // written after the records.
    EXPECT_EQ(copy.headers[micro], header_record(micro, 77, 3153925, 3, 5));

    // The stored copy reads from where it was written.
    ASSERT_NE(stored.handle, nullptr);
    EXPECT_EQ(stored.handle->object->flags, 2u);
    // Both objects have the same name, but the stored handle must not fall back on the one already
    // registered.
    EXPECT_NE(stored.handle->object, handle.handle->object);
    Set set;
    ASSERT_OK(vorn_lists_correlates_get_set(stored.handle, 3, &set.set));
    uint32_t count = 0;
    EXPECT_OK(vorn_lists_correlates_set_get_count(set.set, &count));
    // One pair is what the copy holds; the first store would give 3.
    EXPECT_EQ(count, 1u);
}

TEST_F(StoredCorrelates, AnItemZeroIsWrittenButNotCountedAsLowest) {
    // The range 0 to 4 takes in items 0 and 3 and shuts out item 5. Both are written, but the new
    // header says 3 to 3.
    store.headers[micro] = header_record(micro, 77, 1, 0, 4);
    store.records[{micro, 0}] = set_record(0, {{20, 7}});
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    MemoryStore copy;
    // Source and output handle may both be null when the written copy is not to be opened.
    ASSERT_OK(vorn_lists_correlates_render(handle.handle, 2, 0, &copy, &correlates_test::sink, nullptr, nullptr));
    EXPECT_EQ(copy.records.count(std::make_pair(std::string(micro), 0u)), 1u);
    EXPECT_EQ(copy.headers[micro], header_record(micro, 77, 1, 3, 3));
}

TEST_F(StoredCorrelates, ASinkThatHoldsTheRevisionStopsTheWriting) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    MemoryStore copy;
    copy.begin_answer = 416;
    EXPECT_RESULT(vorn_lists_correlates_render(handle.handle, 2, 0, &copy, &correlates_test::sink, nullptr, nullptr),
                  416);
    // A refused begin is the last call: no record, header or commit follows.
    EXPECT_EQ(copy.calls.size(), 1u);
    // Form 3 does not exist. The sink would still answer 416, so the different error shows that
    // the form is refused on its own account.
    EXPECT_RESULT(vorn_lists_correlates_render(handle.handle, 3, 0, &copy, &correlates_test::sink, nullptr, nullptr),
                  0x90170001);
}

TEST_F(StoredCorrelates, RendersTheDocumentAndItemTexts) {
    Handle handle;
    ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    MemoryStore sink;
    ASSERT_OK(vorn_lists_correlates_render(handle.handle, 1, 0, &sink, &correlates_test::text_sink, nullptr, nullptr));
    // The whole document goes out as a single group write under key 0, with no header write.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin GENRECORRELATES-DEFAULT-MICRO 77 3153925", "text 0",
                                                    "commit GENRECORRELATES-DEFAULT-MICRO"}));
    // The pair with id 10 is missing although the minimum is 0, because weight 0 is left out of
    // documents too. Item 5 stays as an empty element.
    EXPECT_EQ(sink.texts[0],
              "<LIST NAME=\"GENRECORRELATES-DEFAULT-MICRO\" ID=\"77\" REV=\"3153925\">\n"
              "  <ELEMENT ID=\"3\">\n"
              "    <CORRELATE>\n"
              "      <ID>20</ID>\n"
              "      <WEIGHT>7</WEIGHT>\n"
              "    </CORRELATE>\n"
              "    <CORRELATE>\n"
              "      <ID>30</ID>\n"
              "      <WEIGHT>2</WEIGHT>\n"
              "    </CORRELATE>\n"
              "  </ELEMENT>\n"
              "  <ELEMENT ID=\"5\"/>\n"
              "</LIST>\n");

    // Unlike the document, the text of one item keeps the pair of weight 0 and the order of the
    // record.
    EXPECT_EQ(correlates_test::item_text(handle.handle, 3),
              "<CORRELATES VERSION=\"3153925\" ID=\"3\">\n"
              "  <CORR WEIGHT=\"7\">20</CORR>\n"
              "  <CORR WEIGHT=\"0\">10</CORR>\n"
              "  <CORR WEIGHT=\"2\">30</CORR>\n"
              "</CORRELATES>\n");
    EXPECT_EQ(correlates_test::item_text(handle.handle, 4), "<CORRELATES VERSION=\"3153925\" ID=\"4\"/>\n");
}

TEST_F(StoredCorrelates, AWalkOverTheItemsReadsTheRecordsThereAreWhateverTheHeaderSays) {
    store.records[{micro, 2}] = set_record(2, {{50, 1}});  // below the stored range, so never rendered
    // Each call opens and releases a handle of its own, so the object is loaded anew with the
    // source and header of that moment instead of being shared.
    const auto rendered = [&](const sdkmgr_lists_source* source) {
        Handle handle;
        EXPECT_OK(vorn_lists_correlates_open_handle(genre, &store, source, handle.out()));
        MemoryStore sink;
        EXPECT_OK(
            vorn_lists_correlates_render(handle.handle, 1, 0, &sink, &correlates_test::text_sink, nullptr, nullptr));
        return sink.texts[0];
    };
    sdkmgr_lists_source unlisted = correlates_test::source;
    // Without a way to list the keys, the items have to be found by trying each index of the
    // header's range.
    unlisted.group_keys_get = nullptr;
    const std::string walked = rendered(&unlisted);
    ASSERT_NE(walked.find("ELEMENT ID=\"5\""), std::string::npos);
    EXPECT_EQ(walked.find("ELEMENT ID=\"2\""), std::string::npos);
    // With the keys listed, item 2 turns up as well and has to be filtered by the range to give
    // the same text.
    EXPECT_EQ(rendered(&correlates_test::source), walked);

    // A damaged header: items up to far more than a walk of the range could visit.
    store.headers[micro] = header_record(micro, 77, 5 | 8 << 10 | 3 << 20, 3, 20'000'000);
    // Starts the count again, so that it covers just the next rendering.
    store.gets = 0;
    EXPECT_EQ(rendered(&correlates_test::source), walked);
    EXPECT_LE(store.gets, 3) << "the header and the records of items 3 and 5";
    EXPECT_EQ(store.given, store.freed);
}

TEST_F(StoredCorrelates, EveryAllocationMayBeRefused) {
    // The registry's table, made at the first register, lives until the package stops.
    {
        Handle handle;
        ASSERT_OK(vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, handle.out()));
    }
    // The body is run repeatedly with allocations refused, so each call in it may fail. It expects
    // no particular result, but gives back what it did obtain.
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        vorn_correlates_handle* handle = nullptr;
        if (vorn_lists_correlates_open_handle(genre, &store, &correlates_test::source, &handle) != 0) return;
        vorn_lists_correlate_set* set = nullptr;
        if (vorn_lists_correlates_get_set(handle, 3, &set) == 0) vorn_lists_correlates_set_release(set);
        MemoryStore copy;
        vorn_correlates_handle* stored = nullptr;
        // `stored` is released just when the rendering succeeded; after a failure there is no
        // handle to give back.
        if (vorn_lists_correlates_render(handle, 2, 0, &copy, &correlates_test::sink, &correlates_test::source,
                                         &stored) == 0)
            vorn_lists_correlates_handle_release(stored);
        vorn_lists_correlates_handle_release(handle);
    });
}

TEST_F(StoredCorrelates, ASourceOffersStoredCorrelatesByTheirHeader) {
    MemoryStore offered;
    // The packed header is offered as the whole data, in format 2, while `headers` stays empty.
    // The records keep their micro name as key.
    offered.whole = store.headers[micro];
    offered.whole_format = 2;
    offered.records = store.records;
    Handle handle;
    // No name is passed in, so the one checked below has to be derived from the list name in the
    // header.
    ASSERT_OK(vorn_lists_correlates_open_source_handle(&offered, &correlates_test::source, 0, handle.out()));
    EXPECT_EQ(handle.handle->object->flags, 2u);
    const char* name = nullptr;
    EXPECT_OK(vorn_lists_correlates_get_name(handle.handle, &name));
    EXPECT_STREQ(name, genre);
    Set set;
    ASSERT_OK(vorn_lists_correlates_get_set(handle.handle, 3, &set.set));
    uint32_t weight = 0;
    EXPECT_OK(vorn_lists_correlates_set_get_weight(set.set, 20, &weight));
    EXPECT_EQ(weight, 7u);
}

}  // namespace
