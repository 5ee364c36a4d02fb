/*
 * Feeds small XML documents to the list reader and checks the lists that come out, then checks the
 * text that the writer makes of them. Tests pass inline text to read or read_stream, which add
 * their lists at the end of the fixture's one container, and then ask the full model's function
 * table about the elements. The container keeps its lists between the reads of a test, so an index
 * such as list(1) depends on the reads before it. The last test instead uses a container of its
 * own while allocations are refused.
 */
#include <string>
#include <vector>

#include "lists/model/full.h"
#include "lists/package.h"
#include "lists/records/element.h"
#include "lists/records/list.h"
#include "lists/xml/reader.h"
#include "lists/xml/writer.h"
#include "runtime/io/stream.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

using Element = vorn_lists_element;

struct ListXml : support::Fixture {
    ListXml() : Fixture({vorn::steps::lists, vorn::steps::stream}) {}
    ~ListXml() override {
        // Members are destroyed after the destructor body, so without this call the lists would
        // still exist when stop_packages runs.
        lists.clear();
        stop_packages();
    }

    vorn_result read(const std::string& text) {
        return vorn_lists_parser_xml_read_text(nullptr, text.c_str(), text.size(), &lists, &context);
    }

    vorn_result read_stream(const std::string& text) {
        vorn_stream_record* stream = nullptr;
        EXPECT_OK(vorn_stream_create_memory(&stream, text.data(), text.size(), nullptr, nullptr));
        const vorn_result result = vorn_lists_parser_xml_read_stream(nullptr, stream, &lists, &context);
        vorn_stream_release(stream);
        return result;
    }

    vorn_list* list(uint32_t at = 0) { return lists.at(at); }

    Element* by_id(uint32_t id, uint32_t at = 0) {
        Element* found = nullptr;
        const vorn_result result = table->find_by_id(list(at)->model, nullptr, id, 0, &found);
        EXPECT_OK(result) << "id " << id;
        return found;
    }

    std::string display(Element* element) {
        const char* text = nullptr;
        EXPECT_OK(table->display_get(element->list->model, element, &text));
        return text ? text : "<none>";
    }
    std::string value(Element* element, const char* name) {
        const char* text = nullptr;
        if (table->value_get_by_name(list()->model, element, name, &text) != 0) return "<none>";
        return text;
    }
    // The slot is a pointer to a member that is itself a function pointer, so one helper serves
    // each getter with this signature: get(&vorn_lists_ram_model::level_get, delta) calls
    // table->level_get. The answer starts at 0, which is what a failed call gives back if it
    // writes nothing.
    uint32_t get(vorn_result (*const vorn_lists_ram_model::*slot)(vorn_lists_model*, Element*, uint32_t*),
                 Element* element) {
        uint32_t answer = 0;
        EXPECT_OK((table->*slot)(nullptr, element, &answer));
        return answer;
    }

    std::string write(uint32_t level, uint32_t flags, uint32_t at = 0) {
        char* text = nullptr;
        // The caller owns the text that the writer allocates, as the vorn_memory_free in the
        // memory test shows, so the buffer is handed on to take_text and not used here again.
        EXPECT_OK(vorn_lists_xml_write(list(at), nullptr, level, flags, &text));
        return support::take_text(text);
    }

    const vorn_lists_ram_model* table = vorn_lists_full_model();
    // Holds table, so it has to be declared after it: members are initialised in the order of
    // declaration.
    const vorn_lists_load_context context{"TEST", nullptr, table, vorn::lists::load_flags::fuzzy};
    vorn::lists::Lists lists;
};

TEST_F(ListXml, ReadsAListWithItsAttributesItemsAndCustomValues) {
    ASSERT_OK(read(R"(<?xml version="1.0" encoding="UTF-8"?>
<RESPONSE><LIST ID="12" NAME="GENRES-US-DETAILED" LANG="1" REV="5">
  <TAG>tag-text</TAG>
  <ITEM MC="7"><DISPLAY>Rock &amp; Roll</DISPLAY><DATE TYPE="START">1960</DATE><END>1999</END></ITEM>
  <ITEM ID="8" ORD="4"><DISPLAY>Blues</DISPLAY><NAME LANG="eng">Blues</NAME>
    <COORDINATE AXIS="HORIZONTAL">3</COORDINATE><GRIDPOSITION TYPE="main"/>
    <MAPPING>a</MAPPING><MAPPING>b</MAPPING><SYSTEM_LEVEL>9</SYSTEM_LEVEL><MOOD>🎵</MOOD></ITEM>
  <ITEM ID="9"><PARENT_ID>20</PARENT_ID><DISPLAY>Delta</DISPLAY></ITEM>
  <ITEM ID="20"><DISPLAY>Roots</DISPLAY></ITEM>
</LIST></RESPONSE>)"));
    ASSERT_EQ(lists.size(), 1u);
    vorn_list* read_list = list();
    EXPECT_EQ(read_list->id, 12u);
    EXPECT_EQ(read_list->revision, 5u);
    EXPECT_STREQ(read_list->tag.get(), "tag-text");
    EXPECT_STREQ(read_list->language_code, "eng");
    EXPECT_STREQ(read_list->list_key, "vorn_list_genres");
    EXPECT_STREQ(read_list->storage_name, "Genres_Music_Detailed");

    Element* rock = by_id(7);
    EXPECT_EQ(display(rock), "Rock & Roll") << "an item with only an MC takes it as its id";
    // The range comes from two spellings, a DATE with TYPE START and a plain END, which together
    // give 1960 to 1999.
    uint32_t low = 0, high = 0;
    EXPECT_OK(table->range_get(nullptr, rock, &low, &high));
    EXPECT_EQ(low, 1960u);
    EXPECT_EQ(high, 1999u);
    EXPECT_TRUE(read_list->has_range_data);

    Element* blues = by_id(8);
    EXPECT_EQ(get(&vorn_lists_ram_model::mc_get, blues), 8u);
    EXPECT_EQ(get(&vorn_lists_ram_model::index_get, blues), 4u);
    // Custom values are stored under names built from tag and attribute: the LANG becomes part of
    // the name, HORIZONTAL is shortened to HORIZ behind AXIS, and repeated MAPPING tags are
    // numbered from 0.
    EXPECT_EQ(value(blues, "NAME/@LANG=eng"), "Blues");
    EXPECT_EQ(value(blues, "AXISHORIZ"), "3");
    EXPECT_EQ(value(blues, "GRID_TYPE"), "main");
    EXPECT_EQ(value(blues, "MAPPING0"), "a");
    EXPECT_EQ(value(blues, "MAPPING1"), "b");
    EXPECT_EQ(value(blues, "SYSTEM_LEVEL"), "<none>");
    EXPECT_EQ(value(blues, "MOOD"), "<none>") << "a text that begins with a four-byte character is passed over";

    // Delta names its parent 20 before item 20 has been read, so the reader has to make a stub for
    // it and complete the stub when the item comes.
    Element* delta = by_id(9);
    Element* parent = nullptr;
    ASSERT_OK(table->parent_get(nullptr, delta, nullptr, &parent));
    EXPECT_EQ(display(parent), "Roots") << "the stub parent was filled by the later item";
    EXPECT_EQ(get(&vorn_lists_ram_model::level_get, delta), 2u);
    // Starts at 1 so that a call that leaves it unwritten fails the check.
    uint8_t stub = 1;
    EXPECT_OK(table->stub_get(nullptr, parent, &stub));
    EXPECT_EQ(stub, 0);
}

TEST_F(ListXml, NestedElementsAreChildrenAndAKnownIdMergesIntoTheSurvivor) {
    ASSERT_OK(read(R"(<LIST NAME="GENRES-US-DETAILED">
  <ELEMENT ID="2">Jazz<ELEMENT ID="3">Bebop</ELEMENT></ELEMENT>
  <ELEMENT ID="1">Music
    <ELEMENT ID="2">Jazz again<ELEMENT ID="4">Swing</ELEMENT></ELEMENT>
    <ELEMENT ID="5">Pop<PARENT_ID>1</PARENT_ID></ELEMENT>
  </ELEMENT>
</LIST>)"));
    ASSERT_EQ(lists.size(), 1u);
    // Element 2 comes first at the top level with child 3, then again under element 1 with child
    // 4. One element survives: it takes the later text, moves below Music to level 2 and keeps
    // both children, which end at level 3.
    Element* jazz = by_id(2);
    EXPECT_EQ(display(jazz), "Jazz again");
    EXPECT_EQ(get(&vorn_lists_ram_model::level_get, jazz), 2u);
    Element* music = by_id(1);
    std::vector<uint32_t> children;
    // The end is found by the first index that child_get refuses. Pop is nested in Music and also
    // names it in PARENT_ID, so a link made twice would show here as {2, 5, 5}.
    for (uint32_t at = 0;; ++at) {
        Element* child = nullptr;
        if (table->child_get(nullptr, music, nullptr, at, 1, &child) != 0) break;
        children.push_back(get(&vorn_lists_ram_model::id_get, child));
    }
    EXPECT_EQ(children, (std::vector<uint32_t>{2, 5})) << "each child once";
    uint32_t count = 0;
    EXPECT_OK(table->child_count_get(nullptr, jazz, 1, &count));
    EXPECT_EQ(count, 2u) << "Bebop and Swing";
    EXPECT_EQ(get(&vorn_lists_ram_model::level_get, by_id(4)), 3u);
    EXPECT_EQ(get(&vorn_lists_ram_model::level_get, by_id(3)), 3u);
}

TEST_F(ListXml, DocumentsOneAfterAnotherGiveOneListEach) {
    const std::string two = R"(<LIST NAME="GENRES-US-DETAILED"><ITEM ID="1"><DISPLAY>a</DISPLAY></ITEM></LIST>
 <?xml version="1.0"?><LIST NAME="GENRES-US-SIMPLIFIED"><ITEM ID="2"><DISPLAY>b</DISPLAY></ITEM></LIST>
trailing bytes that are not looked at)";
    ASSERT_OK(read(two));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_STREQ(list(1)->name.get(), "GENRES-US-SIMPLIFIED");
    ASSERT_OK(read_stream(two));
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_STREQ(list(3)->name.get(), "GENRES-US-SIMPLIFIED");
}

TEST_F(ListXml, AListInsideAListReplacesItAndAChildListResumesIt) {
    ASSERT_OK(read(R"(<LIST NAME="GENRES-US-DETAILED"><ITEM ID="1"><DISPLAY>x</DISPLAY></ITEM>
  <LIST NAME="GENRES-US-SIMPLIFIED"><ITEM ID="2"><DISPLAY>y</DISPLAY></ITEM></LIST></LIST>)"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_STREQ(list()->name.get(), "GENRES-US-SIMPLIFIED");
    lists.clear();

    ASSERT_OK(read(R"(<LIST NAME="GENRES-US-DETAILED"><ITEM ID="1"><DISPLAY>x</DISPLAY></ITEM>
  <mervo_child_list_v1_to_v2 NAME="GENRES-V1-TO-V2"><ITEM ID="2"><DISPLAY>y</DISPLAY></ITEM></mervo_child_list_v1_to_v2>
  <mervo_child_list_v1_to_v2 NAME="NO-SUCH-LIST"/>
  <ITEM ID="3"><DISPLAY>z</DISPLAY></ITEM></LIST>)"));
    ASSERT_EQ(lists.size(), 2u);
    // Lists are added when they close: the child list ends inside the outer one and gets index 0.
    // Finding item 3 shows that the outer list went on after both child lists, the unknown one
    // included.
    EXPECT_STREQ(list(0)->name.get(), "GENRES-V1-TO-V2");
    EXPECT_STREQ(list(1)->name.get(), "GENRES-US-DETAILED");
    Element* found = nullptr;
    EXPECT_OK(table->find_by_id(list(1)->model, nullptr, 3, 0, &found));
}

TEST_F(ListXml, ListsThatTheCatalogDoesNotHoldAreDroppedAndTheReadGoesOn) {
    // Only the third list survives: the first has an unknown name, the second an unknown language,
    // and ITEM 4 stands outside any list.
    ASSERT_OK(read(R"(<R><LIST NAME="NO-SUCH-LIST"><ITEM ID="1"/></LIST><LIST LANG="999" NAME="GENRES-US-DETAILED"/>
<LIST NAME="GENRES-US-DETAILED"><LANGUAGE>por</LANGUAGE></LIST><ITEM ID="4"/></R>)"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_STREQ(list()->language_id.get(), "61") << "the legacy map comes first";
}

TEST_F(ListXml, ACutListFailsAndLeavesNothing) {
    ASSERT_OK(read(R"(<LIST NAME="GENRES-US-DETAILED"/>)"));
    ASSERT_EQ(lists.size(), 1u);
    const std::string cut =
        R"(<LIST NAME="GENRES-US-SIMPLIFIED"><ITEM ID="1"><DISPLAY>x</DISPLAY></ITEM><ITEM ID="2">)";
    // The first list of this text is complete, yet it goes as well when the second is cut off. The
    // list from the earlier read stays, so the count remains 1.
    EXPECT_RESULT(read_stream(R"(<LIST NAME="GENRES-US-DETAILED"/> )" + cut), 0x900C0122);
    EXPECT_EQ(lists.size(), 1u) << "nothing of the failed read stays";
    EXPECT_NE(read(cut), 0);
    EXPECT_EQ(lists.size(), 1u);
    // A wrapper that is never closed is no list.
    EXPECT_OK(read_stream(R"(<RESPONSES><LIST NAME="GENRES-US-SIMPLIFIED"></LIST><RESPONSE>)"));
    EXPECT_EQ(lists.size(), 2u);
}

TEST_F(ListXml, ALoopOfParentsFailsTheRead) {
    EXPECT_RESULT(read(R"(<LIST NAME="GENRES-US-DETAILED"><ITEM ID="1"><PARENT_ID>2</PARENT_ID></ITEM>
<ITEM ID="2"><PARENT_ID>1</PARENT_ID></ITEM></LIST>)"),
                  0x90170009);
    EXPECT_EQ(lists.size(), 0u);
}

TEST_F(ListXml, WritesTheListWithItsHierarchyValuesAndIdentities) {
    ASSERT_OK(read(R"(<LIST ID="3" REV="2" NAME="GENRES-US-DETAILED" LANG="1">
<ITEM ID="1" ORD="1"><DISPLAY>Rock</DISPLAY><START>10</START><END>20</END><NAME LANG="e&quot;n&lt;g">R</NAME>
  <COORDINATE AXIS="-1">5</COORDINATE></ITEM>
<ITEM ID="2" ORD="1"><DISPLAY>Punk</DISPLAY><PARENT_ID>1</PARENT_ID></ITEM>
<ITEM ID="3"><MASTER_ID>30</MASTER_ID></ITEM>
</LIST>)"));
    // Flag 0x100 adds the identities: ID and REV of the list, MC and ORD of the elements. Element
    // 3 was read without ORD and is written with 2, its place among the roots after Rock. An MC
    // that was not given is written as the ID.
    EXPECT_EQ(write(0, 0x100), R"(<LIST NAME="GENRES-US-DETAILED" ID="3" REV="2">
  <INFO>
    <TYPE>GENRES</TYPE>
    <LANGUAGE>eng</LANGUAGE>
    <REGION>US</REGION>
    <DESCRIPTOR>DETAILED</DESCRIPTOR>
  </INFO>
  <ELEMENT ID="1" MC="1" ORD="1">Rock<RANGE>
      <START>10</START>
      <END>20</END>
    </RANGE>
    <NAME LANG="e&quot;n&lt;g">R</NAME>
    <COORDINATE AXIS="-1">5</COORDINATE>
    <ELEMENT ID="2" MC="2" ORD="1">Punk</ELEMENT>
  </ELEMENT>
  <ELEMENT ID="3" MC="30" ORD="2"/>
</LIST>
)");
    EXPECT_EQ(write(0, 0), R"(<LIST NAME="Genres_Music_Detailed">
  <INFO>
    <TYPE>GENRES</TYPE>
    <LANGUAGE>eng</LANGUAGE>
    <REGION>US</REGION>
    <DESCRIPTOR>DETAILED</DESCRIPTOR>
  </INFO>
  <ELEMENT ID="1">Rock<RANGE>
      <START>10</START>
      <END>20</END>
    </RANGE>
    <NAME LANG="e&quot;n&lt;g">R</NAME>
    <COORDINATE AXIS="-1">5</COORDINATE>
    <ELEMENT ID="2">Punk</ELEMENT>
  </ELEMENT>
</LIST>
)") << "an element without display text and identities is left out";
}

TEST_F(ListXml, WrittenTextReadsBackAsTheSameList) {
    ASSERT_OK(read(R"(<LIST ID="3" REV="2" NAME="GENRES-US-DETAILED" LANG="1">
<ITEM ID="1" ORD="1"><DISPLAY>Rock</DISPLAY><START>10</START><END>20</END><NAME LANG="eng">R</NAME>
  <COORDINATE AXIS="X">5</COORDINATE></ITEM>
<ITEM ID="2" ORD="1"><DISPLAY>Punk</DISPLAY><PARENT_ID>1</PARENT_ID></ITEM>
<ITEM ID="4000000000" ORD="2"><DISPLAY>Far</DISPLAY></ITEM>
<ELEMENT ID="5" ORD="3" SUBMIT_ID="9">kept in a value whose name the writer leaves out</ELEMENT>
<ITEM ID="6" MC="7"/><ITEM ID="7"/>
</LIST>)"));
    // Elements 6 and 7 both end up with MC 7, one by attribute and one taken from its ID, so going
    // by MC alone would mix them up. The id 4000000000 lies above the signed 32-bit limit of
    // 2147483647.
    const std::string first = write(0, 0x100);
    EXPECT_EQ(first.find("SUBMIT_ID"), std::string::npos) << first;
    ASSERT_OK(read(first));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(write(0, 0x100, 1), first);
    Element* far = nullptr;
    EXPECT_OK(table->find_by_id(list(1)->model, nullptr, 4000000000u, 0, &far));
    EXPECT_EQ(get(&vorn_lists_ram_model::mc_get, by_id(6, 1)), 7u)
        << "an element without display text keeps its id beside an mc that another one shares";
    EXPECT_EQ(value(by_id(1, 1), "NAME/@LANG=eng"), "R");
    EXPECT_EQ(value(by_id(1, 1), "AXISX"), "5");
}

TEST_F(ListXml, OneLevelIsWrittenWithoutChildren) {
    ASSERT_OK(read(R"(<LIST NAME="GENRES-US-DETAILED"><ITEM ID="1"><DISPLAY>a</DISPLAY></ITEM>
<ITEM ID="2"><DISPLAY>b</DISPLAY><PARENT_ID>1</PARENT_ID></ITEM>
<ITEM ID="3"><DISPLAY>c</DISPLAY><PARENT_ID>2</PARENT_ID></ITEM></LIST>)"));
    // Asks for level 2 of the three-level chain 1, 2, 3: the parent and the child of element 2 are
    // both left out.
    const std::string text = write(2, 0x10);
    EXPECT_NE(text.find("<LEVEL>2</LEVEL>\n  <ELEMENT ID=\"2\">b</ELEMENT>\n</LIST>"), std::string::npos) << text;
}

TEST_F(ListXml, MemoryRunningOutLeavesNothing) {
    // The text touches several parts of the reader at once: a tag, nested elements, a named value,
    // a stub for parent 9, a child reference and a range.
    const std::string text = R"(<LIST NAME="GENRES-US-DETAILED" LANG="1"><TAG>t</TAG>
<ELEMENT ID="1">a<ELEMENT ID="2">b<NAME LANG="eng">v</NAME></ELEMENT></ELEMENT>
<ITEM ID="3"><PARENT_ID>9</PARENT_ID><CHILD_ID>4</CHILD_ID><START>1</START></ITEM></LIST>)";
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        vorn::lists::Lists read_lists;
        if (vorn_lists_parser_xml_read_text(nullptr, text.c_str(), 0, &read_lists, &context) != 0) {
            // A refusal anywhere in the read must not leave a half-built list in the container.
            EXPECT_EQ(read_lists.size(), 0u);
            return;
        }
        char* written = nullptr;
        if (vorn_lists_xml_write(read_lists.at(0), nullptr, 0, 0x102, &written) == 0) vorn_memory_free(written);
    });
}

}  // namespace
