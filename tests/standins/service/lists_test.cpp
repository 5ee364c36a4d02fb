// The stand-in's answers to list requests, read straight from its shelf of made-up lists.
#include "lists.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>

namespace {

using mervo::standin::ListShelf;
using mervo::standin::QueryAnswer;

QueryAnswer asked(const ListShelf& shelf, const std::string& name, unsigned held, const std::string& language) {
    pugi::xml_document request;
    const std::string text = "<REQUEST CMD=\"LIST\" TYPE=\"" + name + "\" IDENT=\"LIST_1\"><REV><LEVEL>" +
                             std::to_string(held) + "</LEVEL></REV></REQUEST>";
    EXPECT_TRUE(request.load_string(text.c_str()));
    QueryAnswer answer;
    EXPECT_TRUE(shelf.answer(request.child("REQUEST"), language, answer));
    return answer;
}

// The LIST of an answer's children.
pugi::xml_node list_of(pugi::xml_document& document, const QueryAnswer& answer) {
    document.load_string(answer.children.c_str());
    return document.child("LIST");
}

TEST(ListShelf, ServesTheNewestRevisionInTheLanguageOnlyWhenItIsNewer) {
    const ListShelf shelf(MERVO_STANDIN_CATALOGUE, ~0u);
    struct Case {
        const char* name;
        unsigned held;
        const char* language;
        unsigned code;
        unsigned revision;  // of the LIST sent, 0 for none
        const char* first;  // its first DISPLAY
    } cases[] = {
        {"MOODS-VX-DEFAULT", 0, "1", 10000, 2, "Calm"},
        {"MOODS-VX-DEFAULT", 1, "30", 10000, 2, "Ruhig"},
        {"MOODS-VX-DEFAULT", 2, "1", 10004, 0, nullptr},
        {"MOODS-VX-DEFAULT", 7, "1", 10004, 0, nullptr},
        {"MOODS-VX-DEFAULT", 0, "26", 10004, 0, nullptr},  // no French
        {"NO-SUCH-LIST", 0, "1", 10004, 0, nullptr},
        {"GENRECORRELATES-DEFAULT-MICRO", 0, "30", 10000, 1, nullptr},  // one for every language
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.name) + " held at " + std::to_string(each.held) + " in " + each.language);
        const QueryAnswer answer = asked(shelf, each.name, each.held, each.language);
        EXPECT_EQ(answer.code, each.code);
        pugi::xml_document document;
        const pugi::xml_node list = list_of(document, answer);
        EXPECT_EQ(list.attribute("REV").as_uint(), each.revision);
        if (each.first) {
            EXPECT_STREQ(list.child("ITEM").child_value("DISPLAY"), each.first);
        }
    }
}

TEST(ListShelf, ListsAboveThePublishedRevisionAreNotServed) {
    const ListShelf shelf(MERVO_STANDIN_CATALOGUE, 1);
    pugi::xml_document document;
    EXPECT_EQ(list_of(document, asked(shelf, "MOODS-VX-DEFAULT", 0, "1")).attribute("REV").as_uint(), 1u);
    EXPECT_EQ(asked(shelf, "MOODS-VX-DEFAULT", 1, "1").code, 10004u);
}

TEST(ListShelf, EachListHasAnIdOfItsOwn) {
    pugi::xml_document files[4];
    std::map<std::string, std::string> id_of_name;
    std::set<std::string> ids;
    const char* names[] = {"music", "playlist", "video", "epg"};
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(files[n].load_file((std::string(MERVO_STANDIN_CATALOGUE) + "/lists/" + names[n] + ".xml").c_str()));
        for (const pugi::xml_node list : files[n].child("lists").children("LIST")) {
            const std::string name = list.attribute("NAME").value(), id = list.attribute("ID").value();
            const auto [known, added] = id_of_name.emplace(name, id);
            if (added) {
                EXPECT_TRUE(ids.insert(id).second) << name << " shares id " << id;
            } else {
                EXPECT_EQ(known->second, id) << name << " changes its id";
            }
        }
    }
    EXPECT_GT(ids.size(), 50u);
}

TEST(ListShelf, LeavesOtherCommandsAlone) {
    const ListShelf shelf(MERVO_STANDIN_CATALOGUE, ~0u);
    pugi::xml_document request;
    ASSERT_TRUE(request.load_string("<REQUEST CMD=\"LOOKUP\" TYPE=\"ALBUM\"/>"));
    QueryAnswer answer;
    EXPECT_FALSE(shelf.answer(request.child("REQUEST"), "1", answer));
}

}  // namespace
