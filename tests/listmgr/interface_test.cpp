#include <initializer_list>
#include <string>
#include <variant>

#include "lists.h"

namespace {

struct Interface : support::Lists {
    Interface() {
        service.serve("MOODS-VX-DEFAULT", 1, support::moods(1));
        list = retrieve(user());
    }
    ~Interface() override { release(list); }

    sdkmgr_list* list = nullptr;
};

// A slot's answer and the text or number it gave.
struct Answer {
    vorn_result result;
    std::variant<std::monostate, std::string, uint32_t> value;
};

Answer text(vorn_result result, const char* value) {
    if (!value) return {result, {}};
    return {result, std::string(value)};
}

struct Case {
    const char* slot;
    Answer (*ask)(const mervo_listmanager_interface&, void*);
    Answer expected;
};

void check(const mervo_listmanager_interface& table, void* record, std::initializer_list<Case> cases) {
    for (const Case& each : cases) {
        const Answer answer = each.ask(table, record);
        EXPECT_RESULT(answer.result, each.expected.result) << each.slot;
        EXPECT_EQ(answer.value, each.expected.value) << each.slot;
    }
}

TEST_F(Interface, ListSlotsAnswerThroughTheTable) {
    ASSERT_NE(list, nullptr);
    check(*table, list,
          {
              {"type",
               [](auto& t, void* l) {
                   const char* v = nullptr;
                   const vorn_result r = t.list_type_get(l, &v);
                   return text(r, v);
               },
               {0, std::string("mervo_list_type_moods")}},
              {"language",
               [](auto& t, void* l) {
                   const char* v = nullptr;
                   const vorn_result r = t.list_language_get(l, &v);
                   return text(r, v);
               },
               {0, std::string("eng")}},
              {"region of a list without one",
               [](auto& t, void* l) {
                   const char* v = nullptr;
                   const vorn_result r = t.list_region_get(l, &v);
                   return text(r, v);
               },
               {0x10170003, {}}},
              {"levels",
               [](auto& t, void* l) {
                   uint32_t v = 0;
                   return Answer{t.list_level_count_get(l, &v), v};
               },
               {0, 2u}},
              {"elements of level 1",
               [](auto& t, void* l) {
                   uint32_t v = 0;
                   return Answer{t.list_element_count_get(l, 1, &v), v};
               },
               {0, 2u}},
              {"elements of a level it lacks keep the preset",
               [](auto& t, void* l) {
                   uint32_t v = 99;
                   return Answer{t.list_element_count_get(l, 9, &v), v};
               },
               {0, 99u}},
              {"no out",
               [](auto& t, void* l) {
                   return Answer{t.list_level_count_get(l, nullptr), {}};
               },
               {0x90800001, {}}},
              {"revision text",
               [](auto&, void* l) {
                   const char* v = nullptr;
                   const vorn_result r = _sdkmgr_lists_revision_text_get(l, &v);
                   return text(r, v);
               },
               {0, std::string("1")}},
              {"language code find",
               [](auto& t, void*) {
                   const char* v = nullptr;
                   const vorn_result r = t.language_code_find("xxx", &v);
                   return text(r, v);
               },
               {0x10170003, {}}},
              {"language code of nothing",
               [](auto& t, void*) {
                   const char* v = nullptr;
                   const vorn_result r = t.language_code_get("", &v);
                   return text(r, v);
               },
               {0x90800001, {}}},
          });
}

TEST_F(Interface, RenderGivesTheListAsXml) {
    char* xml = nullptr;
    ASSERT_OK(table->list_render(list, 0, 0x100, &xml));
    const std::string rendered = support::take_text(xml);
    EXPECT_NE(rendered.find("<LIST"), std::string::npos);
    EXPECT_NE(rendered.find("Peaceful"), std::string::npos);
    EXPECT_RESULT(table->list_render(list, 0, 0, nullptr), 0x90800001);
}

TEST_F(Interface, ElementSlotsAnswerThroughTheTable) {
    ASSERT_NE(list, nullptr);
    void* calm = nullptr;
    ASSERT_OK(table->element_get(list, 0, 1, &calm)) << "the index comes before the level";
    void* bright = nullptr;
    ASSERT_OK(table->element_get_by_string(list, "Bright", 1, &bright));
    void* child = nullptr;
    ASSERT_OK(table->element_child_get(calm, 0, &child));

    const auto element_cases = [&](void* element, std::initializer_list<Case> cases) { check(*table, element, cases); };
    element_cases(calm, {
                            {"id",
                             [](auto& t, void* e) {
                                 uint32_t v = 0;
                                 return Answer{t.element_id_get(e, &v), v};
                             },
                             {0, 10u}},
                            {"children",
                             [](auto& t, void* e) {
                                 uint32_t v = 0;
                                 return Answer{t.element_child_count_get(e, &v), v};
                             },
                             {0, 1u}},
                            {"public value key",
                             [](auto& t, void* e) {
                                 const char* v = nullptr;
                                 const vorn_result r = t.element_value_get(e, "mervo_list_key_desc", &v);
                                 return text(r, v);
                             },
                             {0, std::string("quiet")}},
                        });
    element_cases(child, {
                             {"level",
                              [](auto& t, void* e) {
                                  uint32_t v = 0;
                                  return Answer{t.element_level_get(e, &v), v};
                              },
                              {0, 2u}},
                             {"list type",
                              [](auto& t, void* e) {
                                  const char* v = nullptr;
                                  const vorn_result r = t.element_list_type_get_again(e, &v);
                                  return text(r, v);
                              },
                              {0, std::string("mervo_list_type_moods")}},
                             {"parent",
                              [](auto& t, void* e) {
                                  void* parent = nullptr;
                                  const vorn_result r = t.element_parent_get(e, &parent);
                                  uint32_t v = 0;
                                  if (r == 0) t.element_id_get(parent, &v);
                                  t.element_release(parent);
                                  return Answer{r, v};
                              },
                              {0, 10u}},
                         });
    element_cases(bright, {
                              {"display",
                               [](auto& t, void* e) {
                                   const char* v = nullptr;
                                   const vorn_result r = t.element_display_get(e, &v);
                                   return text(r, v);
                               },
                               {0, std::string("Bright")}},
                          });
    element_cases(nullptr, {
                               {"a record that is no element",
                                [](auto& t, void*) {
                                    uint32_t not_an_element[4] = {0x12EF5EEE};
                                    uint32_t v = 0;
                                    return Answer{t.element_id_get(not_an_element, &v), {}};
                                },
                                {0x90800321, {}}},
                               {"no element",
                                [](auto& t, void*) {
                                    uint32_t v = 0;
                                    return Answer{t.element_id_get(nullptr, &v), {}};
                                },
                                {0x90800001, {}}},
                               {"releasing none",
                                [](auto& t, void*) {
                                    return Answer{t.element_release(nullptr), {}};
                                },
                                {0, {}}},
                           });

    // A reference more keeps the element past one release.
    ASSERT_OK(table->element_addref(bright));
    EXPECT_OK(table->element_release(bright));
    uint32_t id = 0;
    EXPECT_OK(table->element_id_get(bright, &id));
    EXPECT_EQ(id, 20u);
    for (void* element : {calm, bright, child}) EXPECT_OK(table->element_release(element));
}

TEST_F(Interface, WrappingAListThatNoRecordCanBeMadeForFailsAndLeavesTheHandle) {
    ASSERT_NE(list, nullptr);
    // The engine's handle to the list that the fixture's record holds.
    vorn_list_handle* handle = nullptr;
    ASSERT_OK(vorn_lists_retrieve("vorn_list_moods", "eng", nullptr, nullptr, nullptr, nullptr, 1, &handle));
    void* wrapped = nullptr;
    {
        const support::allocator::Refusal refused;
        EXPECT_RESULT(_sdkmgr_lists_list_wrap(handle, &wrapped), 0x90800002);
    }
    EXPECT_EQ(wrapped, nullptr);
    ASSERT_OK(_sdkmgr_lists_list_wrap(handle, &wrapped)) << "the handle is still the caller's";
    uint8_t updated = 1;
    EXPECT_OK(_sdkmgr_lists_list_updated_get(wrapped, &updated));
    EXPECT_EQ(updated, 0);
    release(static_cast<sdkmgr_list*>(wrapped));
}

TEST_F(Interface, ATextLoadGivesEveryListOfTheText) {
    const std::string text = support::moods(4) + R"(<LIST ID="5" NAME="RATINGS" REV="2"><ITEM ID="1"/></LIST>)";
    vorn::Vector<vorn_list_handle> handles;
    ASSERT_OK(_sdkmgr_lists_text_load(text.c_str(), &handles));
    ASSERT_EQ(handles.size(), 2u);
    const char* name = nullptr;
    EXPECT_OK(vorn_lists_get_name(handles.at(1), &name));
    EXPECT_STREQ(name, "RATINGS");
    while (!handles.empty()) EXPECT_OK(vorn_lists_handle_release(handles.take_at(0)));
    EXPECT_RESULT(_sdkmgr_lists_text_load(nullptr, &handles), 0x90800001);
}

TEST_F(Interface, EverySlotIsFilled) {
    EXPECT_NE(table->correlate_set_release, nullptr);
    EXPECT_NE(table->locale_release, nullptr);
    EXPECT_EQ(table->element_list_type_get, table->element_list_type_get_again);
}

}  // namespace
