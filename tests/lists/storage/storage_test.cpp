/*
 * Writes lists given as XML into an in-memory store, reads them back, and checks that look-ups
 * still give the same answers. One fixture holds the lists and the store, and its helpers build
 * the XML, write the header and groups through the sink, and load them again. Some tests unpack a
 * stored record, change it and pack it again, to see how the readers take it. Later tests load the
 * same store with the partial model, which fetches groups on demand, and compare its answers with
 * the full model's and its fetches with the count kept for each key.
 */
#include "lists/storage/storage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "answer.h"
#include "lists/elements/element.h"
#include "lists/lists.h"
#include "lists/model/full.h"
#include "lists/model/partial.h"
#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/storage/records.h"
#include "lists/xml/reader.h"
#include "lists/xml/writer.h"
#include "memory_store.h"
#include "support/fixture.h"

namespace {

using Element = vorn_lists_element;
using storage_test::sink;
using storage_test::source;
using storage_test::Store;

// Builds flat ITEM elements without the surrounding LIST. The step spreads the ids while ORD stays
// dense: items(3, 1000) gives ids 1000, 2000 and 3000 with ORD 1, 2 and 3. Padding goes behind the
// display text to make the records bigger, which is how tests force a list into several groups.
std::string items(uint32_t count, uint32_t step = 1, const std::string& padding = "") {
    std::string text;
    for (uint32_t n = 1; n <= count; ++n) {
        const std::string id = std::to_string(n * step);
        text += support::joined("<ITEM ID=\"", id, "\" ORD=\"", std::to_string(n), "\"><DISPLAY>item", id, padding,
                                "</DISPLAY></ITEM>");
    }
    return text;
}

// Holds what a test writes and reads. Lists read from XML and lists read from the store go into
// the same container in the order of reading, so a test that reads one XML list and stores it
// finds the original at 0 and the copy at 1.
struct StorageRecords : support::Fixture {
    StorageRecords() : Fixture({vorn::steps::lists}) {}
    ~StorageRecords() override {
        // The lists go first, while the packages still run and the store still exists. Members are
        // destroyed in reverse order of declaration, so without this line the store would be gone
        // before the partial lists that fetch from it.
        lists.clear();
        stop_packages();
    }

    // Wraps the body in a LIST with id 12 and revision 5, the values that the header checks
    // expect, and returns the list that stands last in the container. The container keeps the
    // list, so callers must not free it. Without a load context of its own, a test gets the full
    // model with no load flags.
    vorn_list* read_xml(const std::string& body, const char* lang = "1", const vorn_lists_load_context* with = nullptr,
                        const char* name = "GENRES-US-DETAILED") {
        const std::string text =
            std::string("<LIST ID=\"12\" NAME=\"") + name + "\" LANG=\"" + lang + "\" REV=\"5\">" + body + "</LIST>";
        EXPECT_OK(vorn_lists_parser_xml_read_text(nullptr, text.c_str(), text.size(), &lists, with ? with : &context));
        return lists.empty() ? nullptr : lists.at(lists.size() - 1);
    }

    // Writes the list to the store of the fixture with flags 0x100, which the writer accepts.
    // Level 0 stores the whole hierarchy; level 1 stores the top level alone. No source and no
    // handle are passed, so no stored copy is handed back.
    vorn_result write(vorn_list* list, uint32_t level = 0) {
        return vorn_lists_storage_write(list, nullptr, level, 0x100, &store, &sink, nullptr, nullptr);
    }

    // Reads the stored header and groups into the full model and appends the new list to the
    // container. A failed read leaves the container as it was, and tests check its size for that.
    vorn_result read_back() {
        return vorn_lists_parser_storage_read(&store, store.header.data(), store.header.size(), &lists, &context);
    }

    // Unpacks a fresh copy of the header. Changes to the result do not reach the store until
    // repack writes them into its bytes.
    vorn::pb::Unpacked<vorn::lists::storage::HeaderRecord> header() {
        vorn::pb::Unpacked<vorn::lists::storage::HeaderRecord> record;
        EXPECT_OK(vorn::pb::unpack(store.header.data(), store.header.size(), record.out()));
        return record;
    }

    // A record that the test changed, packed into the bytes that the store keeps.
    static void repack(const vorn_pb_message& record, std::string& bytes) {
        void* data = nullptr;
        uint64_t size = 0;
        ASSERT_OK(vorn::lists::storage::pack(&record, &data, &size));
        bytes.assign(static_cast<char*>(data), size);
        // The packed buffer belongs to the caller, and the string has its own copy by now, so the
        // buffer can go.
        vorn_memory_free(data);
    }

    // Gives the display text of the element that answers an id at a level, which need not be the
    // element with that id: at level 1, the id of a nested element answers its top ancestor. A
    // miss gives a marker text instead of a failure, so a comparison shows it.
    std::string display_of(vorn_list* list, uint32_t id, uint32_t level = 0) {
        Element* found = nullptr;
        if (list->model_table->find_by_id(list->model, nullptr, id, level, &found) != 0) return "<none>";
        const char* text = nullptr;
        EXPECT_OK(list->model_table->display_get(list->model, found, &text));
        return text ? text : "";
    }

    // Must stay above the two contexts: members are initialised in the order of declaration, and
    // both contexts copy this pointer.
    const vorn_lists_ram_model* table = vorn_lists_full_model();
    const vorn_lists_load_context context{"TEST", &source, table, 0};
    const vorn_lists_load_context fuzzy{"TEST", &source, table, vorn::lists::load_flags::fuzzy};
    vorn::lists::Lists lists;
    Store store;
};

// Ids 1 to 10 all lie below the group size of 0x10000, so they share the group with key 0. The
// highest value is checked with a lower bound alone, since values other than ids may be filed too.
TEST_F(StorageRecords, SmallListIsOneGroupAndReadsBack) {
    vorn_list* list = read_xml(items(10));
    ASSERT_OK(write(list));
    EXPECT_EQ(store.commits, 1);
    ASSERT_EQ(store.groups.size(), 1u);
    EXPECT_EQ(store.groups.begin()->first, 0u);
    const auto record = header();
    EXPECT_EQ(record->group_size.value, 0x10000u);
    ASSERT_EQ(record->levels.count, 1u);
    EXPECT_EQ(record->levels.items[0]->element_count.value, 10u);
    EXPECT_GE(record->highest.value, 10u);
    EXPECT_EQ(record->id.value, 12u);
    EXPECT_EQ(record->revision.value, 5u);
    EXPECT_EQ(record->language_id.value, 1u);

    ASSERT_OK(read_back());
    // Index 0 is the list read from XML, index 1 the one read from the store.
    vorn_list* again = lists.at(1);
    EXPECT_EQ(again->id, 12u);
    EXPECT_EQ(again->revision, 5u);
    EXPECT_STREQ(again->language_id.get(), "1");
    for (uint32_t id = 1; id <= 10; ++id) EXPECT_EQ(display_of(again, id), "item" + std::to_string(id));
    uint32_t count = 0;
    EXPECT_OK(table->level_element_count_get(again->model, 1, &count));
    EXPECT_EQ(count, 10u);
}

// The padding makes 3000 elements too big for one group, so the writer has to pick a size below
// 0x10000.
TEST_F(StorageRecords, BigListTakesASmallerPowerOfTwo) {
    vorn_list* list = read_xml(items(3000, 1, std::string(60, 'x')));
    ASSERT_OK(write(list));
    const uint32_t size = header()->group_size.value;
    EXPECT_LT(size, 0x10000u);
    // A power of two has one bit set, so it shares none with the number below it: 1024 & 1023 is
    // 0, while 1000 & 999 is not.
    EXPECT_EQ(size & (size - 1), 0u);
    EXPECT_GT(store.groups.size(), 1u);
    // A key is the first value of its group, hence a multiple of the group size. With a size of
    // 1024 the keys would be 0, 1024, 2048 and so on.
    for (const auto& [key, bytes] : store.groups) EXPECT_EQ(key % size, 0u) << key;
    ASSERT_OK(read_back());
    // The first, a middle and the last id, so that the check reaches across several groups.
    for (uint32_t id : {1u, 1500u, 3000u}) {
        EXPECT_EQ(display_of(lists.at(1), id), "item" + std::to_string(id) + std::string(60, 'x'));
    }
}

// Each group that files a child holds a copy of the parent with all its child ids: the groups stay few enough that the
// copies do not outweigh the children.
TEST_F(StorageRecords, AWideParentIsCopiedIntoFewGroups) {
    // The children have ids 2 to 2001, directly behind the parent's id 1, and all of them hang
    // from that one parent.
    constexpr uint32_t children = 2000;
    std::string body = "<ITEM ID=\"1\" ORD=\"1\"><DISPLAY>parent</DISPLAY>";
    for (uint32_t n = 2; n <= children + 1; ++n) {
        body += support::joined("<ITEM ID=\"", std::to_string(n), "\" ORD=\"", std::to_string(n), "\"><DISPLAY>child",
                                std::to_string(n), "</DISPLAY></ITEM>");
    }
    ASSERT_OK(write(read_xml(body + "</ITEM>")));
    size_t copies = 0, bytes = 0;
    for (const auto& [key, group] : store.groups) {
        vorn::pb::Unpacked<vorn::lists::storage::GroupRecord> record;
        ASSERT_OK(vorn::pb::unpack(group.data(), group.size(), record.out()));
        // A group holds the parent at most as a copy beside its children, so counting the elements
        // with id 1 over all groups gives the number of copies.
        for (auto* element : record->elements) copies += element->id.value == 1 ? 1 : 0;
        bytes += group.size();
    }
    EXPECT_LE(copies, 64u);
    // The bound is 2000 * 200 = 400,000 bytes for the whole store. Small groups would break it,
    // because the list of 2000 child ids is repeated in each group that files a child.
    EXPECT_LT(bytes, size_t{children} * 200) << copies << " copies of the parent";
    ASSERT_OK(read_back());
    Element* parent = nullptr;
    ASSERT_OK(table->find_by_id(lists.at(1)->model, nullptr, 1, 0, &parent));
    uint32_t count = 0;
    // Reading has to merge the copies into one parent. If each copy added its child ids again, the
    // count would be a multiple of 2000.
    ASSERT_OK(table->child_count_get(lists.at(1)->model, parent, 1, &count));
    EXPECT_EQ(count, children);
}

// The id of a descendant is stored on its ancestor as well, so that a look-up of 5000 at level 1
// can answer the top element. The descendant itself carries no mapped mc, as it has nothing below
// it.
TEST_F(StorageRecords, AncestorCarriesDescendantIdAsMappedMc) {
    vorn_list* list = read_xml(R"(<ITEM ID="1" ORD="1"><DISPLAY>top</DISPLAY>
        <ITEM ID="5000" ORD="1"><DISPLAY>deep</DISPLAY></ITEM></ITEM>)");
    ASSERT_OK(write(list));
    vorn::pb::Unpacked<vorn::lists::storage::GroupRecord> group;
    // Both ids, 1 and 5000, are below 0x10000, so one group with key 0 holds the two elements.
    ASSERT_OK(vorn::pb::unpack(store.groups[0].data(), store.groups[0].size(), group.out()));
    std::map<uint32_t, std::vector<uint32_t>> mapped;
    for (auto* element : group->elements) {
        mapped[element->id.value].assign(element->mapped_mcs.begin(), element->mapped_mcs.end());
    }
    EXPECT_EQ(mapped[1], std::vector<uint32_t>{5000});
    EXPECT_TRUE(mapped[5000].empty());

    ASSERT_OK(read_back());
    // Level 0 answers the element that has the id, level 1 the ancestor that carries it.
    EXPECT_EQ(display_of(lists.at(1), 5000), "deep");
    EXPECT_EQ(display_of(lists.at(1), 5000, 1), "top");
}

TEST_F(StorageRecords, LevelOneStoresOneLevel) {
    vorn_list* list = read_xml(R"(<ITEM ID="1" ORD="1"><DISPLAY>top</DISPLAY>
        <ITEM ID="2" ORD="1"><DISPLAY>deep</DISPLAY></ITEM></ITEM>)");
    // Level 1 cuts the hierarchy below the top elements: the header then counts one level, and
    // element 2 is not among the stored elements.
    ASSERT_OK(write(list, 1));
    EXPECT_EQ(header()->levels.count, 1u);
    vorn::pb::Unpacked<vorn::lists::storage::GroupRecord> group;
    ASSERT_OK(vorn::pb::unpack(store.groups[0].data(), store.groups[0].size(), group.out()));
    for (auto* element : group->elements) EXPECT_EQ(element->level.value, 1u);

    const vorn_lists_load_context partial{"TEST", &source, vorn_lists_partial_model(),
                                          vorn::lists::load_flags::partial};
    ASSERT_OK(vorn_lists_parser_storage_read(&store, store.header.data(), store.header.size(), &lists, &partial));
    vorn_list* again = lists.at(1);
    Element* top = nullptr;
    ASSERT_OK(again->model_table->find_by_id(again->model, nullptr, 1, 0, &top));
    // Starts at a value that is not the expected one, so a call that succeeds without setting the
    // count fails the check.
    uint32_t children = 9;
    EXPECT_OK(again->model_table->child_count_get(again->model, top, 0, &children));
    EXPECT_EQ(children, 0u) << "the last level stored has no children";
}

// Tells a missing language from a language of zero. Without the field the read ends with
// 0x10170003 and adds no list; with the field set to 0 the read succeeds and the list has a null
// language.
TEST_F(StorageRecords, HeaderWithoutLanguageOrWithLanguageZero) {
    vorn::lists::storage::HeaderRecord record;
    record.name = "GENRES-US-DETAILED";
    record.id = 12;
    record.revision = 5;
    // The header is built by hand and no group is stored. With lowest and highest both 0 there is
    // nothing to load, so the result depends on the header alone.
    record.group_size = 0x10000;
    record.lowest = 0;
    record.highest = 0;
    record.has_range_data = 0u;
    repack(record.header, store.header);
    EXPECT_EQ(read_back(), 0x10170003u);
    EXPECT_TRUE(lists.empty());

    record.language_id = 0u;
    repack(record.header, store.header);
    ASSERT_OK(read_back());
    EXPECT_EQ(lists.at(0)->language_id.get(), nullptr);
}

// The same group is met in two ways: asked for directly, its format is an error, while a read of
// the whole list passes over it and still succeeds with the other groups.
TEST_F(StorageRecords, GroupInAnotherFormatIsRefusedAndSkipped) {
    vorn_list* list = read_xml(items(3000, 1, std::string(60, 'x')));
    ASSERT_OK(write(list));
    // The map is sorted by key, so this is the last group. Element 1, which is looked up at the
    // end, lies in the first group and is not affected.
    const uint32_t skipped = store.groups.rbegin()->first;
    store.formats[skipped] = 1;
    EXPECT_EQ(vorn_lists_parser_storage_group_load(list, 0, skipped, 0, nullptr, nullptr, &store), 0x9017000Bu);
    ASSERT_OK(read_back());
    EXPECT_EQ(display_of(lists.at(1), 1), "item1" + std::string(60, 'x'));
}

// Bad flags and an incomplete sink give different results, 0x9017000B and 0x90170001. Neither may
// get as far as a commit, which the count at the end checks.
TEST_F(StorageRecords, RefusedFlagsAndMissingSinkSlots) {
    vorn_list* list = read_xml(items(2));
    for (uint32_t flags : {0u, 0x02u, 0x10u}) {
        EXPECT_EQ(vorn_lists_storage_write(list, nullptr, 0, flags, &store, &sink, nullptr, nullptr), 0x9017000Bu);
    }
    // A copy, because the sink is shared by all tests here and must keep its commit slot.
    sdkmgr_lists_sink partial = sink;
    partial.commit = nullptr;
    EXPECT_EQ(vorn_lists_storage_write(list, nullptr, 0, 0x100, &store, &partial, nullptr, nullptr), 0x90170001u);
    EXPECT_EQ(store.commits, 0);
}

// Compares the stored list with its original instead of with fixed answers, so that both the
// ranges of the leaves and what their parents answer at level 1 must survive the store.
TEST_F(StorageRecords, RangesAndHierarchyReadBackAlike) {
    vorn_list* list = read_xml(R"(<ITEM ID="1" ORD="1"><DISPLAY>old</DISPLAY>
        <ITEM ID="3" ORD="1"><DISPLAY>sixties</DISPLAY><DATE TYPE="START">1960</DATE><END>1969</END></ITEM>
        <ITEM ID="4" ORD="2"><DISPLAY>seventies</DISPLAY><DATE TYPE="START">1970</DATE><END>1979</END></ITEM></ITEM>
        <ITEM ID="2" ORD="2"><DISPLAY>new</DISPLAY>
        <ITEM ID="5" ORD="1"><DISPLAY>noughties</DISPLAY><DATE TYPE="START">2000</DATE><END>2009</END></ITEM></ITEM>)");
    ASSERT_OK(write(list));
    ASSERT_OK(read_back());
    vorn_list* again = lists.at(1);
    EXPECT_TRUE(again->has_range_data);
    // 1960 and 2009 are the outer bounds of leaf ranges, 1965 and 1975 lie inside, and 1990 falls
    // in the gap between 1979 and 2000.
    for (uint32_t value : {1960u, 1965u, 1975u, 2009u, 1990u}) {
        for (uint32_t level : {0u, 1u, 2u}) {
            Element* first = nullptr;
            Element* second = nullptr;
            const vorn_result a = table->find_by_range(list->model, nullptr, value, level, &first);
            const vorn_result b = table->find_by_range(again->model, nullptr, value, level, &second);
            EXPECT_EQ(a, b) << value << " at level " << level;
            // After a miss there is no element to take an id from. That both lists miss alike has
            // been checked just above.
            if (a != 0 || b != 0) continue;
            uint32_t id = 0, other = 0;
            EXPECT_OK(table->id_get(list->model, first, &id));
            EXPECT_OK(table->id_get(again->model, second, &other));
            EXPECT_EQ(id, other) << value << " at level " << level;
        }
    }
    // At level 1 the ids 3 and 4 must answer the same element as in the original list, and so must
    // 5, which hangs from the other top element.
    for (uint32_t id = 1; id <= 5; ++id) EXPECT_EQ(display_of(again, id, 1), display_of(list, id, 1)) << id;
}

// Keys are worked out by dividing by the group size, so a header that says zero has to be refused
// before any group is sought. The refused list is not added, which leaves the XML list alone in
// the container.
TEST_F(StorageRecords, HeaderWithGroupSizeZeroFails) {
    vorn_list* list = read_xml(items(3));
    ASSERT_OK(write(list));
    auto record = header();
    record->group_size = 0u;
    repack(record->header, store.header);
    EXPECT_EQ(read_back(), 0x90170009u);
    EXPECT_EQ(lists.size(), 1u);
}

// The ids are 1000, 2000 and 3000 in one group. The header is changed so that its range covers one
// key, the key of that group, yet the elements inside reach up to 3000. The read must stop at the
// range and still keep what the group holds.
TEST_F(StorageRecords, ElementsAboveTheStoredRangeDoNotLengthenTheRead) {
    ASSERT_OK(write(read_xml(items(3, 1000))));
    auto record = header();
    ASSERT_EQ(store.groups.size(), 1u);
    // The changed header relies on this: lowest has to be a key that exists, since it becomes the
    // whole range.
    ASSERT_EQ(store.groups.begin()->first, record->lowest.value);
    // A damaged header: its one group holds elements far above its highest value, one value to a group.
    record->highest = record->lowest.value;
    record->group_size = 1u;
    repack(record->header, store.header);
    ASSERT_OK(read_back());
    EXPECT_EQ(store.fetches.size(), 1u) << "the keys of the stored range alone are fetched";
    EXPECT_EQ(display_of(lists.at(1), 3000), "item3000");
}

// Goes through the public calls: the list is retrieved from the store by its descriptors and
// rendered into a second store. Ids run from 7 to 2100 in steps of 7, so 700 is the hundredth
// element.
TEST_F(StorageRecords, StoredListIsRetrievedAndRenderedAgainAlike) {
    ASSERT_OK(write(read_xml(items(300, 7))));
    vorn_list_handle* handle = nullptr;
    ASSERT_OK(vorn_lists_retrieve("vorn_list_genres", nullptr, "vorn_list_region_us", "vorn_list_desc_detailed", &store,
                                  &source, 0, &handle));
    vorn_lists_element* element = nullptr;
    ASSERT_OK(vorn_lists_get_element_by_id(handle, 700, 0, &element));
    const char* display = nullptr;
    EXPECT_OK(vorn_lists_element_get_display(element, &display));
    EXPECT_STREQ(display, "item700");
    // The element and the handle are released by the caller, the element before the handle that it
    // came from.
    EXPECT_OK(vorn_lists_element_release(element));

    Store again;
    ASSERT_OK(vorn_lists_render(handle, 2, 0, 0x100, &again, &sink, nullptr, nullptr));
    // The copy is filed alike, though ties within a group may come in another order.
    EXPECT_TRUE(again.header == store.header);
    ASSERT_EQ(again.groups.size(), store.groups.size());
    for (const auto& [key, bytes] : store.groups) {
        // The key is tested first, and the bracket operator is not reached without it, so a
        // missing group is reported instead of being inserted as an empty one. Sizes are compared
        // because the order of ties may change the bytes but not their number.
        EXPECT_TRUE(again.groups.count(key) && again.groups[key].size() == bytes.size()) << key;
    }
    EXPECT_OK(vorn_lists_handle_release(handle));
}

// Adds a way to load the stored list with the partial model, so that a test can hold it beside the
// full list and compare the two.
struct PartialModel : StorageRecords {
    // Needs a header in the store, so a test writes first. The list refers to the store for later
    // fetches: what a test changes in the groups afterwards can still be seen by a look-up.
    vorn_list* read_partial() {
        const vorn_lists_load_context partial{"TEST", &source, vorn_lists_partial_model(),
                                              vorn::lists::load_flags::partial};
        EXPECT_OK(vorn_lists_parser_storage_read(&store, store.header.data(), store.header.size(), &lists, &partial));
        return lists.at(lists.size() - 1);
    }

    // Turns a look-up into text, so that a hit and a miss can be compared with one check. A hit
    // reads as id, level and display, such as 1101/3/leaf 1101; a miss begins with the word result
    // and its number, such as result 3.
    static std::string answer(vorn_list* list, vorn_result result, Element* element) {
        return storage_test::answer(list, result, element);
    }
};

TEST_F(PartialModel, LookUpLoadsOnlyTheGroupOfItsValue) {
    ASSERT_OK(write(read_xml(items(3000, 1, std::string(60, 'x')))));
    const uint32_t size = header()->group_size.value;
    ASSERT_GT(store.groups.size(), 2u);
    vorn_list* list = read_partial();
    EXPECT_TRUE(store.fetches.empty()) << "a partial list fetches nothing until a look-up";
    Element* found = nullptr;
    // The second value of the third group. Ids are dense and there are more than two groups, so
    // the third group exists.
    const uint32_t id = 2 * size + 1;
    ASSERT_OK(list->model_table->find_by_id(list->model, nullptr, id, 0, &found));
    EXPECT_EQ(answer(list, 0, found), std::to_string(id) + "/1/item" + std::to_string(id) + std::string(60, 'x'));
    // Integer division rounds the id down to the start of its group: with a size of 1024, 2049 /
    // 1024 * 1024 is 2048.
    const uint32_t key = id / size * size;
    EXPECT_EQ(store.fetches, (std::map<uint32_t, int>{{key, 1}}));
    EXPECT_OK(list->model_table->find_by_id(list->model, nullptr, id, 0, &found));
    EXPECT_EQ(store.fetches[key], 1) << "a loaded group is not fetched again";
    // An absent id inside the list's values: its group is fetched once, and the miss answers not found.
    store.groups.erase(2000);
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(list->model_table->find_by_id(list->model, nullptr, 2000, 0, &found) & 0xFFFF, 0x0003u);
    }
    EXPECT_EQ(store.fetches[2000 / size * size], 1);
}

// Runs the same look-ups on the full and the partial list and compares the answers. The partial
// list starts empty and fills as the queries go, so its answers must not depend on what happens to
// be loaded.
TEST_F(PartialModel, TwoModelsAnswerAlike) {
    // Three levels, ranges on the leaves, leaves with mapped ids, and ids that are far from dense.
    std::string body;
    std::vector<uint32_t> ids;
    std::vector<std::string> texts;
    for (uint32_t top = 1; top <= 6; ++top) {
        const uint32_t top_id = top * 1000;
        body += "<ITEM ID=\"" + std::to_string(top_id) + "\" ORD=\"" + std::to_string(top) + "\"><DISPLAY>top " +
                std::to_string(top) + "</DISPLAY>";
        for (uint32_t middle = 1; middle <= 5; ++middle) {
            // Top 1 has id 1000, its middles 1100 to 1500, and the leaves of the first middle 1101
            // to 1104. Leaf 1101 covers the values 11010 to 11015 and maps 501101, far from its
            // own id and so likely in another group.
            const uint32_t middle_id = top_id + middle * 100;
            body += "<ITEM ID=\"" + std::to_string(middle_id) + "\" ORD=\"" + std::to_string(middle) +
                    "\"><DISPLAY>middle " + std::to_string(middle_id) + "</DISPLAY>";
            for (uint32_t leaf = 1; leaf <= 4; ++leaf) {
                const uint32_t leaf_id = middle_id + leaf;
                const uint32_t low = leaf_id * 10;
                body += "<ITEM ID=\"" + std::to_string(leaf_id) + "\" ORD=\"" + std::to_string(leaf) +
                        "\"><DISPLAY>leaf " + std::to_string(leaf_id) + "</DISPLAY><DATE TYPE=\"START\">" +
                        std::to_string(low) + "</DATE><END>" + std::to_string(low + 5) + "</END><MAPPING>" +
                        std::to_string(500000 + leaf_id) + "</MAPPING></ITEM>";
                ids.push_back(leaf_id);
                ids.push_back(500000 + leaf_id);
                texts.push_back("leaf " + std::to_string(leaf_id));
            }
            body += "</ITEM>";
            ids.push_back(middle_id);
            texts.push_back("middle " + std::to_string(middle_id));
        }
        body += "</ITEM>";
        ids.push_back(top_id);
        texts.push_back("top " + std::to_string(top));
    }
    vorn_list* full = read_xml(body, "1", &fuzzy);
    ASSERT_OK(write(full));
    vorn_list* partial = read_partial();
    ASSERT_TRUE(partial->flags & vorn::lists::list_flags::fuzzy);

    // (kind, value, level)
    std::vector<std::tuple<int, uint32_t, uint32_t>> queries;
    // Level 0 leaves the level open, and 1 to 3 name one. Each id and text is asked at all of
    // them, also at levels where its own element does not stand.
    for (uint32_t level = 0; level <= 3; ++level) {
        for (uint32_t id : ids) queries.emplace_back(0, id, level);
        for (uint32_t id : {1u, 999u, 7000u, 600000u}) queries.emplace_back(0, id, level);
        for (uint32_t id : ids) {
            // Leaves alone have a date range: tops and middles end in 00, and the mapped ids start
            // above 500000. Leaf 1101 gives 11013, inside its range of 11010 to 11015.
            if (id < 500000 && id % 100 != 0) queries.emplace_back(1, id * 10 + 3, level);
        }
        // 5 lies below all ranges, 11015 is the upper bound of the first leaf, and 70000 lies
        // above the last range, which ends at 65045.
        for (uint32_t value : {5u, 11015u, 70000u}) queries.emplace_back(1, value, level);
        // An index counts within a level, so level 0 is left out. There are six tops, so at level
        // 1 the indexes 6 and 7 run past the end and ask for a miss.
        for (uint32_t index = 0; index < 8 && level != 0; ++index) queries.emplace_back(2, index, level);
        for (uint32_t at = 0; at < texts.size(); ++at) queries.emplace_back(3, at, level);
    }
    // Mixes the kinds and levels, so that groups are loaded in no helpful order. The fixed seed
    // makes a failure repeatable.
    std::shuffle(queries.begin(), queries.end(), std::mt19937(11));
    size_t elements = 0;
    for (const auto& [kind, value, level] : queries) {
        std::string answers[2];
        vorn_list* both[] = {full, partial};
        for (int which = 0; which < 2; ++which) {
            vorn_list* list = both[which];
            const vorn_lists_ram_model* model = list->model_table;
            Element* found = nullptr;
            vorn_result result = 0;
            if (kind == 0) result = model->find_by_id(list->model, nullptr, value, level, &found);
            if (kind == 1) result = model->find_by_range(list->model, nullptr, value, level, &found);
            if (kind == 2) result = model->find_by_level_index(list->model, nullptr, level, value, &found);
            if (kind == 3) {
                result = model->find_by_string(list->model, nullptr, texts[value].c_str(), level, nullptr, &found);
            }
            answers[which] = answer(list, result, found);
        }
        EXPECT_EQ(answers[0], answers[1]) << "kind " << kind << " value " << value << " level " << level;
        elements += answers[1].starts_with("result") ? 0 : 1;
    }
    // Two lists that both miss would agree as well, so this makes sure that the comparison is
    // mostly made on real hits.
    EXPECT_GT(elements, queries.size() * 3 / 4) << "most look-ups find an element";

    // A fuzzy search sees what is loaded: once every group is, texts that are no display text find the same element
    // with the same score in both, at every level, as long as no two candidates score alike (the texts here are
    // chosen so; the similarity does not weigh the order of characters much).
    ASSERT_OK(
        partial->model_table->model_set_option(partial->model, vorn::lists::model_option::all_groups, nullptr, 0));
    // Each text with its expected answer, the same at all levels. Case does not count, as the
    // upper-case text for top 4 shows, and the last text is too far from any display to be matched
    // at all.
    const std::pair<const char*, const char*> near[] = {
        {"leaf 1101 9", "1101/3/leaf 1101"}, {"middle 1100 leaves", "1100/2/middle 1100"},
        {"TOP 4 again", "4000/1/top 4"},     {"leaf 6404 b", "6404/3/leaf 6404"},
        {"unheard leaf 1101", "result 3"},
    };
    for (const auto& [text, expected] : near) {
        for (uint32_t level = 0; level <= 3; ++level) {
            std::string answers[2];
            uint32_t scores[2] = {};
            vorn_list* both[] = {full, partial};
            for (int which = 0; which < 2; ++which) {
                vorn_list* list = both[which];
                Element* found = nullptr;
                const vorn_result result =
                    list->model_table->find_by_string(list->model, nullptr, text, level, &scores[which], &found);
                answers[which] = answer(list, result, found);
            }
            EXPECT_EQ(answers[0], expected) << text << " at level " << level;
            EXPECT_EQ(answers[1], answers[0]) << text << " at level " << level;
            EXPECT_EQ(scores[1], scores[0]) << text;
            if (answers[0].starts_with("result")) continue;
            // A near text must score below 100, the score of an exact match.
            EXPECT_GE(scores[0], 10u) << text;
            EXPECT_LT(scores[0], 100u) << text;
        }
    }
}

// Whether a custom value can be found depends on the name of the list: GENREMAPS matches values,
// GENRES-US-DETAILED does not and answers a miss for the same body. Both models have to agree on
// this.
TEST_F(PartialModel, CustomValueTextsAreFoundWhereTheCatalogMatchesValues) {
    // Elements over several groups, each with a custom value that is no display text.
    std::string body;
    for (uint32_t n = 1; n <= 3000; ++n) {
        const std::string id = std::to_string(n);
        body += support::joined("<ITEM ID=\"", id, "\" ORD=\"", id, "\"><DISPLAY>item", id, std::string(40, 'x'),
                                "</DISPLAY><ALIAS>alias ", id, "</ALIAS></ITEM>");
    }
    struct Case {
        const char* name;
        bool values_match;
    };
    for (const Case& each : {Case{"GENREMAPS", true}, Case{"GENRES-US-DETAILED", false}}) {
        // Groups are kept by key, so a group of the list before could stay behind among those of
        // the next one.
        store.header.clear();
        store.groups.clear();
        vorn_list* full = read_xml(body, "1", nullptr, each.name);
        ASSERT_OK(write(full));
        ASSERT_GT(store.groups.size(), 2u);
        vorn_list* partial = read_partial();
        for (const uint32_t n : {1u, 1777u, 2999u}) {
            // The upper-case form must be found like the other, and with the full score.
            for (const std::string& text : {"alias " + std::to_string(n), "ALIAS " + std::to_string(n)}) {
                std::string answers[2];
                vorn_list* both[] = {full, partial};
                for (int which = 0; which < 2; ++which) {
                    vorn_list* list = both[which];
                    Element* found = nullptr;
                    uint32_t score = 0;
                    const vorn_result result =
                        list->model_table->find_by_string(list->model, nullptr, text.c_str(), 0, &score, &found);
                    answers[which] = answer(list, result, found);
                    if (result == 0) {
                        // Neither list is fuzzy, so a hit here can come from an exact match alone.
                        EXPECT_EQ(score, 100u) << text;
                    }
                }
                const std::string expected =
                    each.values_match ? std::to_string(n) + "/1/item" + std::to_string(n) + std::string(40, 'x')
                                      : "result 3";
                EXPECT_EQ(answers[0], expected) << each.name << " " << text;
                EXPECT_EQ(answers[1], expected) << each.name << " " << text;
            }
        }
    }
}

// The header decides, not the flags given at loading. In both cases the two disagree, so an answer
// that followed the load flags would be the wrong one.
TEST_F(PartialModel, AStoredListMatchesFuzzilyAsItsHeaderSaysInBothModels) {
    struct Case {
        bool written_fuzzy;
        bool read_fuzzy;
    };
    const vorn_lists_load_context partial{"TEST", &source, vorn_lists_partial_model(),
                                          vorn::lists::load_flags::partial};
    const vorn_lists_load_context fuzzy_partial{"TEST", &source, vorn_lists_partial_model(),
                                                vorn::lists::load_flags::partial | vorn::lists::load_flags::fuzzy};
    for (const Case& each : {Case{true, false}, Case{false, true}}) {
        store.header.clear();
        store.groups.clear();
        ASSERT_OK(write(read_xml(items(3), "1", each.written_fuzzy ? &fuzzy : &context)));
        // The text looked up is no display text, so a list that is not fuzzy misses, while a fuzzy
        // one finds item2.
        const std::string expected = each.written_fuzzy ? "2/1/item2" : "result 3";
        for (const vorn_lists_load_context* with :
             {each.read_fuzzy ? &fuzzy : &context, each.read_fuzzy ? &fuzzy_partial : &partial}) {
            ASSERT_OK(vorn_lists_parser_storage_read(&store, store.header.data(), store.header.size(), &lists, with));
            vorn_list* list = lists.at(lists.size() - 1);
            EXPECT_EQ((list->flags & vorn::lists::list_flags::fuzzy) != 0, each.written_fuzzy);
            Element* found = nullptr;
            uint32_t score = 0;
            const vorn_result result =
                list->model_table->find_by_string(list->model, nullptr, "item2 again", 0, &score, &found);
            EXPECT_EQ(answer(list, result, found), expected)
                << each.written_fuzzy << each.read_fuzzy << (with->model == table ? " full" : " partial");
        }
    }
}

// Builds a list by hand, with no store behind it, to follow one child through its link to a
// parent. The parent keeps the child's id, and the record of the child is given up on the way.
TEST_F(PartialModel, ALinkedChildIsKeptByItsIdAndItsRecordGoes) {
    const vorn_lists_load_context partial{"TEST", nullptr, vorn_lists_partial_model(),
                                          vorn::lists::load_flags::partial};
    vorn_list* list = nullptr;
    ASSERT_OK(vorn_list_create(&list, &partial));
    // From here on the container owns the list, so it is cleaned up with the others even if a
    // later assertion ends the test.
    ASSERT_OK(lists.add(vorn::Ref<vorn_list>(list)));
    list->level_count = 3;
    const vorn_lists_ram_model* model = list->model_table;
    Element *parent = nullptr, *child = nullptr;
    // The child is given level 1, above its parent at level 2, on purpose: setting the parent has
    // to correct it to 3.
    for (const auto& [element, id, level] : {std::tuple{&parent, 10u, 2u}, std::tuple{&child, 20u, 1u}}) {
        ASSERT_OK(model->element_create(list->model, nullptr, element));
        ASSERT_OK(model->id_set(list->model, *element, id));
        ASSERT_OK(model->level_set(list->model, *element, level));
    }
    ASSERT_OK(model->parent_set(list->model, child, parent));
    uint32_t level = 0;
    ASSERT_OK(model->level_get(list->model, child, &level));
    EXPECT_EQ(level, 3u) << "a child sits below its parent";
    // The fixture finds the child's record left over if it is not freed here.
    ASSERT_OK(model->child_add(list->model, parent, child));
    ASSERT_OK(model->element_add(list->model, &parent, 0));
    // Only the parent is added to the list. The child is counted by the id that the parent keeps,
    // and the child pointer must not be used any more.
    uint32_t children = 0;
    ASSERT_OK(model->child_count_get(list->model, parent, 1, &children));
    EXPECT_EQ(children, 1u);
}

// Shows the limit of a fuzzy search in a partial list: it compares the text with loaded elements
// and does not fetch groups to find more.
TEST_F(PartialModel, FuzzySearchSeesOnlyTheLoadedGroups) {
    ASSERT_OK(write(read_xml(items(3000), "1", &fuzzy)));
    const uint32_t size = header()->group_size.value;
    ASSERT_GE(store.groups.size(), 3u);
    vorn_list* list = read_partial();
    const vorn_lists_ram_model* model = list->model_table;
    // Two ids in neighbouring groups: with a size of 1024 they would be 2049 in the third group
    // and 1025 in the second.
    const uint32_t loaded = 2 * size + 1, unloaded = size + 1;
    Element* found = nullptr;
    ASSERT_OK(model->find_by_id(list->model, nullptr, loaded, 0, &found));

    uint32_t score = 0;
    const std::string near = "item" + std::to_string(loaded) + " again";
    ASSERT_OK(model->find_by_string(list->model, nullptr, near.c_str(), 0, &score, &found));
    EXPECT_EQ(answer(list, 0, found), std::to_string(loaded) + "/1/item" + std::to_string(loaded));
    EXPECT_LT(score, 100u);
    // The text's own group is fetched for the exact search, but not the group of the element it is near to.
    const std::string far = "item" + std::to_string(unloaded) + " again";
    EXPECT_EQ(model->find_by_string(list->model, nullptr, far.c_str(), 0, &score, &found), 0x10170003u);
    // The miss proves something only if the group of the unloaded element was really not fetched,
    // so the test stops here otherwise.
    ASSERT_EQ(store.fetches.count(unloaded / size * size), 0u) << "the fixture must leave that group alone";
    ASSERT_OK(model->find_by_id(list->model, nullptr, unloaded, 0, &found));
    // The same text that missed before is found now, since the look-up by id has loaded the group
    // of its element.
    ASSERT_OK(model->find_by_string(list->model, nullptr, far.c_str(), 0, &score, &found));
    EXPECT_EQ(answer(list, 0, found), std::to_string(unloaded) + "/1/item" + std::to_string(unloaded));
}

// The query scores alpha one and alpha two alike, as they differ in the last word alone. The
// partial model uses the wanted level to choose between them, the full model does not.
TEST_F(PartialModel, EqualFuzzyScoresGoToTheWantedLevelAndChildrenKeepTheirOrder) {
    // Children listed against the order of their ids; two texts that a query scores alike, one level apart.
    ASSERT_OK(write(read_xml(R"(<ITEM ID="10" ORD="1"><DISPLAY>alpha one</DISPLAY>
        <ITEM ID="30" ORD="1"><DISPLAY>alpha two</DISPLAY></ITEM>
        <ITEM ID="20" ORD="2"><DISPLAY>beta</DISPLAY></ITEM></ITEM>)",
                             "1", &fuzzy)));
    vorn_list* full = lists.at(0);
    vorn_list* partial = read_partial();
    struct Case {
        vorn_list* list;
        uint32_t level;
        const char* expected;
    };
    // The full model leaves the level out of a fuzzy search: the first best stays.
    for (const Case& each : {Case{full, 1, "30/2/alpha two"}, Case{full, 2, "30/2/alpha two"},
                             Case{partial, 1, "10/1/alpha one"}, Case{partial, 2, "30/2/alpha two"}}) {
        Element* found = nullptr;
        uint32_t score = 0;
        const vorn_result result =
            each.list->model_table->find_by_string(each.list->model, nullptr, "alpha", each.level, &score, &found);
        EXPECT_EQ(answer(each.list, result, found), each.expected) << each.level;
        EXPECT_LT(score, 100u);
    }

    // Both models give the children in the order of the list, not of their ids.
    for (vorn_list* list : {full, partial}) {
        const vorn_lists_ram_model* model = list->model_table;
        Element* top = nullptr;
        ASSERT_OK(model->find_by_id(list->model, nullptr, 10, 1, &top));
        std::string children;
        // Element 30 has ORD 1 and element 20 has ORD 2, so sorting by id would turn the result
        // round.
        for (uint32_t at = 0; at < 2; ++at) {
            Element* child = nullptr;
            uint32_t id = 0;
            ASSERT_OK(model->child_get(list->model, top, nullptr, at, 1, &child));
            ASSERT_OK(model->id_get(list->model, child, &id));
            children += (at ? " " : "") + std::to_string(id);
        }
        EXPECT_EQ(children, "30 20");
    }
}

// An ancestor's mapped mcs may lie in groups that no look-up has touched, so writing a partial
// list has to load all groups before it starts.
TEST_F(PartialModel, WritingIdentitiesLoadsEveryGroupFirst) {
    // Stored at one level, the ancestors carry their descendants' ids as mapped mcs, filed in groups far away.
    std::string body;
    for (uint32_t top = 1; top <= 400; ++top) {
        body += "<ITEM ID=\"" + std::to_string(top) + "\" ORD=\"" + std::to_string(top) + "\"><DISPLAY>top " +
                std::to_string(top) + std::string(40, 'x') + "</DISPLAY>";
        for (uint32_t leaf = 1; leaf <= 2; ++leaf) {
            // Ids run from 100011 to 104002, far above the tops 1 to 400, which puts the mapped
            // mcs into other groups than the tops.
            const std::string id = std::to_string(100000 + top * 10 + leaf);
            body += support::joined("<ITEM ID=\"", id, "\" ORD=\"", std::to_string(leaf), "\"><DISPLAY>leaf ", id,
                                    "</DISPLAY></ITEM>");
        }
        body += "</ITEM>";
    }
    // Stored at level 1, the leaves are gone as elements and their ids survive only on their
    // parents.
    ASSERT_OK(write(read_xml(body), 1));
    ASSERT_GE(store.groups.size(), 3u);
    vorn_list* partial = read_partial();

    char* text = nullptr;
    ASSERT_OK(vorn_lists_xml_write(partial, nullptr, 0, 0x100, &text));
    // The written text belongs to the caller, so it is copied and then freed before the checks.
    const std::string written = text;
    vorn_memory_free(text);
    uint32_t missing = 0;
    for (uint32_t top = 1; top <= 400; ++top) {
        for (uint32_t leaf = 1; leaf <= 2; ++leaf) {
            const std::string mapping = "<ELEMENT MC=\"" + std::to_string(100000 + top * 10 + leaf) + "\"/>";
            // Counts the missing ones instead of failing for each, so that a fault gives one
            // message and not up to 800.
            missing += written.find(mapping) == std::string::npos ? 1 : 0;
        }
    }
    EXPECT_EQ(missing, 0u) << "every mapped mc is written, wherever it is filed";
    // A group that was not fetched gets a count of 0 from the bracket operator and fails too, so
    // this checks both that all groups were loaded and that none was loaded twice.
    for (const auto& [key, group] : store.groups) EXPECT_EQ(store.fetches[key], 1) << key;
}

// With a source and a place for a handle, render returns the stored copy as well. That copy is a
// partial list on the new store: nothing is fetched until the first look-up, which must then go to
// that store.
TEST_F(PartialModel, RenderHandsOutTheStoredCopyAfterTheCommit) {
    ASSERT_OK(write(read_xml(items(300, 7))));
    vorn_list_handle* handle = nullptr;
    ASSERT_OK(vorn_lists_retrieve("vorn_list_genres", nullptr, "vorn_list_region_us", "vorn_list_desc_detailed", &store,
                                  &source, 0, &handle));
    Store copy;
    vorn_list_handle* stored = nullptr;
    ASSERT_OK(vorn_lists_render(handle, 2, 0, 0x100, &copy, &sink, &source, &stored));
    EXPECT_EQ(copy.commits, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->list->flags & vorn::lists::list_flags::stored);
    EXPECT_TRUE(copy.fetches.empty());
    vorn_lists_element* element = nullptr;
    // 2100 is the last id, 300 * 7.
    ASSERT_OK(vorn_lists_get_element_by_id(stored, 2100, 0, &element));
    const char* display = nullptr;
    EXPECT_OK(vorn_lists_element_get_display(element, &display));
    EXPECT_STREQ(display, "item2100");
    EXPECT_OK(vorn_lists_element_release(element));
    EXPECT_FALSE(copy.fetches.empty()) << "the copy fetches from the store it was written to";
    // The stored handle is released while the store it fetches from still exists.
    EXPECT_OK(vorn_lists_handle_release(stored));
    EXPECT_OK(vorn_lists_handle_release(handle));
}

// Eight threads share one partial list that has loaded nothing yet, so they compete for the same
// groups from the start. However many ask for a group at once, it may be fetched one time.
TEST_F(PartialModel, ThreadsThatLookUpAtOnceFetchEachGroupOnce) {
    ASSERT_OK(write(read_xml(items(2000, 1, std::string(40, 'x')))));
    vorn_list* list = read_partial();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (uint32_t thread = 0; thread < 8; ++thread) {
        // The thread number is captured by value, as the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, thread] {
            // Even threads take the odd ids and odd threads the even ones, so each id is looked up
            // by four threads at about the same time.
            for (uint32_t id = 1 + thread % 2; id <= 2000; id += 2) {
                Element* found = nullptr;
                uint32_t got = 0;
                if (list->model_table->find_by_id(list->model, nullptr, id, 0, &found) != 0 ||
                    list->model_table->id_get(list->model, found, &got) != 0 || got != id) {
                    // Threads only count their errors in an atomic. The check is made after all of
                    // them have been joined.
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& each : threads) each.join();
    EXPECT_EQ(wrong, 0);
    for (const auto& [key, count] : store.fetches) EXPECT_EQ(count, 1) << key;
}

TEST_F(PartialModel, AFindAboveTheHighestIdFetchesNothing) {
    // Ids a million apart: their groups are far from one another, and most keys in between hold nothing.
    ASSERT_OK(write(read_xml(items(200, 1'000'000))));
    // Taken from the header, because values other than ids can lie above the last id of
    // 200,000,000.
    const uint32_t highest = header()->highest.value;
    ASSERT_GE(highest, 200'000'000u);
    vorn_list* list = read_partial();
    // Asked twice, so that neither the first miss nor a repeated one leads to a fetch. The
    // header's highest value is enough to answer.
    for (int twice = 0; twice < 2; ++twice) {
        Element* found = nullptr;
        EXPECT_EQ(list->model_table->find_by_id(list->model, nullptr, highest + 1, 0, &found), 0x10170003u);
    }
    EXPECT_TRUE(store.fetches.empty());
    EXPECT_EQ(display_of(list, 7'000'000), "item7000000");
    EXPECT_EQ(store.fetches.size(), 1u);
}

// The header is changed to claim one value to a group and a range of about four billion values. A
// reader that stepped through the keys would ask for each of them, so it has to go by the keys
// that the store really holds.
TEST_F(PartialModel, EveryGroupIsReadFromWhatTheStoreHoldsWhateverTheHeaderSays) {
    ASSERT_OK(write(read_xml(items(200, 1'000'000))));
    const size_t stored = store.groups.size();
    // A damaged header: one value to a group, and values that reach almost as far as they can.
    auto record = header();
    record->group_size = 1u;
    record->highest = 0xFFFFFFF0u;
    repack(record->header, store.header);
    // One more than the number of stored groups, so a reader that asks for each stored group once
    // stays below it.
    store.fetch_limit = stored + 1;

    const char* const readings[] = {"full", "partial, every group", "partial, a find above the highest"};
    for (const char* reading : readings) {
        SCOPED_TRACE(reading);
        store.fetches.clear();
        vorn_list* list = nullptr;
        // Compares pointers, not texts. That works because the loop variable is copied from the
        // same array.
        if (reading == readings[0]) {
            ASSERT_OK(read_back());
            list = lists.at(lists.size() - 1);
        } else {
            list = read_partial();
            Element* found = nullptr;
            if (reading == readings[1]) {
                ASSERT_OK(list->model_table->model_set_option(list->model, vorn::lists::model_option::all_groups,
                                                              nullptr, 0));
            } else {
                // The id lies above even the raised highest value of 0xFFFFFFF0, so the answer is
                // a plain miss.
                EXPECT_EQ(list->model_table->find_by_id(list->model, nullptr, 0xFFFFFFF5u, 0, &found), 0x10170003u);
            }
        }
        EXPECT_LE(store.fetches.size(), stored);
        for (const auto& [key, count] : store.fetches) EXPECT_TRUE(store.groups.count(key)) << key;
        // The first two readings took in the groups, so an element must be found in them. The
        // third asked for nothing but a miss.
        if (reading != readings[2]) {
            EXPECT_EQ(display_of(list, 9'000'000, 1), "item9000000");
        }
    }
}

TEST_F(PartialModel, AnIdThatIsAnMcAnswersTheElementOfTheLevelElseTheDeepest) {
    // Each list with the id answered for levels 0 to 3. The second has mc 30 at two levels, in either order, so that
    // neither the first element of the mc nor the first loaded decides.
    const std::pair<const char*, std::array<uint32_t, 4>> cases[] = {
        {R"(<ITEM ID="1" ORD="1"><DISPLAY>one</DISPLAY>
            <ITEM ID="2" ORD="1"><DISPLAY>two</DISPLAY>
                <ITEM ID="3" MC="30" ORD="1"><DISPLAY>three</DISPLAY></ITEM>
                <ITEM ID="4" ORD="2"><DISPLAY>four</DISPLAY></ITEM></ITEM></ITEM>)",
         {3, 1, 2, 3}},
        {R"(<ITEM ID="5" MC="30" ORD="1"><DISPLAY>five</DISPLAY><ITEM ID="3" ORD="1"><DISPLAY>three</DISPLAY></ITEM></ITEM>
            <ITEM ID="6" ORD="2"><DISPLAY>six</DISPLAY><ITEM ID="7" MC="30" ORD="1"><DISPLAY>seven</DISPLAY></ITEM></ITEM>)",
         {7, 5, 7, 7}},
        {R"(<ITEM ID="6" ORD="2"><DISPLAY>six</DISPLAY><ITEM ID="7" MC="30" ORD="1"><DISPLAY>seven</DISPLAY></ITEM></ITEM>
            <ITEM ID="5" MC="30" ORD="1"><DISPLAY>five</DISPLAY><ITEM ID="3" ORD="1"><DISPLAY>three</DISPLAY></ITEM></ITEM>)",
         {7, 5, 7, 7}},
    };
    for (const auto& [body, answers] : cases) {
        SCOPED_TRACE(body);
        store.header.clear();
        store.groups.clear();
        vorn_list* full = read_xml(body);
        ASSERT_OK(write(full));
        vorn_list* partial = read_partial();
        // In the second list, 5 at level 1 and 7 at level 2 share mc 30. Level 1 gives 5 and level
        // 2 gives 7; level 0 names no level and level 3 has no element, so both fall back to the
        // deepest, 7. In the first list, levels 1 and 2 give the ancestors of element 3.
        for (uint32_t level = 0; level < answers.size(); ++level) {
            for (vorn_list* list : {full, partial}) {
                Element* found = nullptr;
                const vorn_result result = list->model_table->find_by_id(list->model, nullptr, 30, level, &found);
                // Stays 0 after a miss, which is no id in these lists, so a miss fails the
                // comparison below.
                uint32_t got = 0;
                if (result == 0) {
                    EXPECT_OK(list->model_table->id_get(list->model, found, &got));
                }
                EXPECT_EQ(got, answers[level])
                    << "level " << level << (list == full ? " in memory" : " from the store");
            }
        }
    }
}

// Within a level the order of the list decides between elements that share an mc: ORD 5000 comes
// before 5001, so 8000 wins although 4000 stands first in the XML.
TEST_F(PartialModel, ElementsOfOneLevelSharingAnMcAnswerTheFirstOfTheLevelWhicheverLoadsFirst) {
    // 4000 comes first in the list, 8000 first in the level. Each id's group holds its element alone, and the mc's
    // group the one that it answers, so that either element can be loaded before the other.
    const std::string body = items(3000, 1, std::string(60, 'x')) +
                             R"(<ITEM ID="4000" MC="9000" ORD="5001"><DISPLAY>late</DISPLAY></ITEM>
                                <ITEM ID="8000" MC="9000" ORD="5000"><DISPLAY>early</DISPLAY></ITEM>)";
    vorn_list* full = read_xml(body);
    ASSERT_OK(write(full));
    const uint32_t size = header()->group_size.value;
    ASSERT_NE(size, 0u);
    // The test needs these four values in four different groups. With a size of 1024 they are in
    // groups 3, 7, 8 and 2; with 2048, 4000 and 3000 would share group 1 and the check would stop
    // the test.
    ASSERT_EQ(std::set<uint32_t>({4000 / size, 8000 / size, 9000 / size, 3000 / size}).size(), 4u);
    for (const uint32_t first : {4000u, 8000u}) {
        SCOPED_TRACE(first);
        // A new partial list for each round, so that the element looked up first is really the
        // first one loaded.
        vorn_list* partial = read_partial();
        EXPECT_EQ(display_of(partial, first), first == 4000 ? "late" : "early");
        for (uint32_t level = 0; level <= 2; ++level) {
            EXPECT_EQ(display_of(full, 9000, level), "early") << "level " << level << " in memory";
            EXPECT_EQ(display_of(partial, 9000, level), "early") << "level " << level << " from the store";
        }
    }
}

// Changed records make the parents form a ring. The full model refuses such a list, while the
// partial model loads it and has to end a walk by itself.
TEST_F(PartialModel, LoopsInStoredRecordsEndAWalkUpOrDown) {
    ASSERT_OK(write(read_xml(R"(<ITEM ID="1" ORD="1"><DISPLAY>one</DISPLAY>
        <ITEM ID="2" ORD="1"><DISPLAY>two</DISPLAY>
            <ITEM ID="3" ORD="1"><DISPLAY>three</DISPLAY></ITEM></ITEM></ITEM>)")));
    ASSERT_EQ(store.groups.size(), 1u);
    // The top element names the leaf as its parent, 3 > 2 > 1 > 3, and the middle one the top as its child.
    vorn::pb::Unpacked<vorn::lists::storage::GroupRecord> group;
    // A reference into the map, so packing the changed group writes straight back into the store.
    std::string& bytes = store.groups.begin()->second;
    ASSERT_OK(vorn::pb::unpack(bytes.data(), bytes.size(), group.out()));
    for (uint64_t at = 0; at < group->elements.count; ++at) {
        auto& element = *group->elements.items[at];
        if (element.id.value == 1) element.parent_id = 3u;
        if (element.id.value == 2) {
            ASSERT_EQ(element.child_ids.count, 1u);
            element.child_ids.items[0] = 1;
        }
    }
    repack(group->header, bytes);

    EXPECT_EQ(read_back(), 0x90170009u) << "the full model refuses a list whose parents loop";
    vorn_list* list = read_partial();
    for (uint32_t id = 1; id <= 3; ++id) {
        Element* element = nullptr;
        ASSERT_OK(list->model_table->find_by_id(list->model, nullptr, id, 0, &element));
        uint32_t steps = 0;
        vorn_result result = 0;
        // The limit of ten steps turns an endless walk into a failed check instead of a test that
        // hangs. Ending in 0x10170003 means that no further parent was found.
        while (steps < 10 && (result = list->model_table->parent_get(list->model, element, nullptr, &element)) == 0) {
            ++steps;
        }
        EXPECT_EQ(result, 0x10170003u) << "the walk up from " << id << " reaches a root";
        EXPECT_LT(steps, 3u) << id;
    }
    Element* element = nullptr;
    ASSERT_OK(list->model_table->find_by_id(list->model, nullptr, 1, 0, &element));
    uint32_t steps = 0;
    vorn_result result = 0;
    // From 1 the walk goes down to 2. The child of 2 is now 1, which would lead back up, so the
    // walk ends there after one step.
    while (steps < 10 && (result = list->model_table->child_get(list->model, element, nullptr, 0, 0, &element)) == 0) {
        ++steps;
    }
    EXPECT_EQ(result & 0xFFFF, 0x0003u) << "the walk down reaches a leaf";
    EXPECT_EQ(steps, 1u);
}

// Checks look-ups by range where the answer is not obvious, because several eras can hold the same
// value and their elements lie in different groups from each other.
TEST_F(PartialModel, RangeFindsAnswerAsInMemoryAcrossGroups) {
    // Eras whose ranges overlap, nest and share low bounds, spread over many groups, with ranges far above the ids.
    std::string body;
    uint32_t id = 1;
    for (uint32_t top = 1; top <= 8; ++top) {
        body += "<ITEM ID=\"" + std::to_string(id++) + "\" ORD=\"" + std::to_string(top) + "\"><DISPLAY>age " +
                std::to_string(top) + "</DISPLAY>";
        for (uint32_t leaf = 1; leaf <= 60; ++leaf) {
            // Leaves 1 and 2 of top 1 share the low bound 1040 and end at 1047 and 1054. Leaf 4,
            // from 1041 to 1046, lies inside leaf 3, from 1041 to 1062. Leaf 59 ends at 1081, past
            // 1080, where the eras of top 2 begin.
            const uint32_t low = 1000 + top * 40 + leaf / 3, high = low + (leaf * 7) % 23;
            body += support::joined("<ITEM ID=\"", std::to_string(id), "\" ORD=\"", std::to_string(leaf),
                                    "\"><DISPLAY>era ", std::to_string(id), std::string(80, 'x'),
                                    "</DISPLAY><DATE TYPE=\"START\">", std::to_string(low), "</DATE><END>",
                                    std::to_string(high), "</END></ITEM>");
            ++id;
        }
        body += "</ITEM>";
    }
    vorn_list* full = read_xml(body);
    ASSERT_OK(write(full));
    ASSERT_GT(store.groups.size(), 2u);
    vorn_list* partial = read_partial();
    // Starts below the lowest bound of 1040 and ends above all ranges, so misses on both sides are
    // compared as well.
    for (uint32_t value = 1030; value <= 1400; value += 3) {
        for (uint32_t level = 0; level <= 2; ++level) {
            std::string answers[2];
            vorn_list* both[] = {full, partial};
            for (int which = 0; which < 2; ++which) {
                Element* found = nullptr;
                const vorn_result result =
                    both[which]->model_table->find_by_range(both[which]->model, nullptr, value, level, &found);
                answers[which] = answer(both[which], result, found);
            }
            EXPECT_EQ(answers[1], answers[0]) << "value " << value << " level " << level;
        }
    }
    // However many range look-ups pass over a group, it is fetched once and then kept.
    for (const auto& [key, count] : store.fetches) EXPECT_EQ(count, 1) << key;
}

}  // namespace
