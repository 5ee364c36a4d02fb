/*
 * Drives the element calls against a small hand-built model that stands behind a table of
 * callbacks. The fixture creates and registers a list with that table; creating it runs create(),
 * and later element calls go through the list to the table and end in the two nodes. Elements,
 * finders and the fixture hold references, and two counters, releases and models_destroyed, show
 * when an element is let go and when a list ends. Stopping the package destroys the registered
 * list even while an element is held.
 */
#include "lists/elements/element.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/registry/registry.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

// A model of two elements: a root and its child, which has one custom value.
struct Node : vorn_lists_element {
    uint32_t id = 0, level = 1;
    const char* display = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::map<std::string, std::string> values;
};

struct Model {
    // The nodes are held by value, so every element pointer handed out points into the model and
    // dies with it.
    Node root, child;
    int releases = 0;
    int destroyed = 0;
};

Model* model_of(vorn_lists_model* instance) { return reinterpret_cast<Model*>(instance); }
Node* node(vorn_lists_element* element) { return static_cast<Node*>(element); }

vorn_result create(vorn_lists_model** instance, vorn_list* list, uint32_t) {
    auto* model = new Model;
    // The list pointer is the one base field set here. The orphan in RefusesWhatIsNoElement goes
    // without it and is refused with 0x90170321.
    for (Node* each : {&model->root, &model->child}) each->list = list;
    model->root.id = 1;
    model->root.display = "Rock";
    model->root.children = {&model->child};
    model->child.id = 2;
    model->child.level = 2;
    model->child.parent = &model->root;
    model->child.values = {{"mood", "calm"}};
    *instance = reinterpret_cast<vorn_lists_model*>(model);
    return 0;
}

// Kept outside Model because it is read after the model is gone, and atomic because either thread
// of the two-thread test may destroy one.
std::atomic<int> models_destroyed{0};

constexpr vorn_lists_ram_model table{
    .model_create = create,
    .model_destroy = [](vorn_lists_model* instance) -> vorn_result {
        ++models_destroyed;
        delete model_of(instance);
        return 0;
    },
    .element_release = [](vorn_lists_model* instance, vorn_lists_element*) -> vorn_result {
        // Runs when the last reference to an element goes, not at each release. Nothing is freed,
        // since the node belongs to the model.
        ++model_of(instance)->releases;
        return 0;
    },
    .id_get = [](vorn_lists_model*, vorn_lists_element* element, uint32_t* id) -> vorn_result {
        *id = node(element)->id;
        return 0;
    },
    .level_get = [](vorn_lists_model*, vorn_lists_element* element, uint32_t* level) -> vorn_result {
        *level = node(element)->level;
        return 0;
    },
    .display_get = [](vorn_lists_model*, vorn_lists_element* element, const char** text) -> vorn_result {
        *text = node(element)->display;
        return 0;
    },
    .parent_get = [](vorn_lists_model*, vorn_lists_element* element, void*,
                     vorn_lists_element** parent) -> vorn_result {
        // The root has no parent, and this result reaches the caller of
        // vorn_lists_element_get_parent unchanged.
        if (!node(element)->parent) return 0x10170003;
        *parent = node(element)->parent;
        return 0;
    },
    .child_count_get = [](vorn_lists_model*, vorn_lists_element* element, uint8_t, uint32_t* count) -> vorn_result {
        *count = static_cast<uint32_t>(node(element)->children.size());
        return 0;
    },
    .child_get = [](vorn_lists_model*, vorn_lists_element* element, void*, uint32_t position, uint8_t,
                    vorn_lists_element** child) -> vorn_result {
        // Positions count from 0: the root has one child, so 0 finds it and 1 is already past the
        // end.
        if (position >= node(element)->children.size()) return 0x10170361;
        *child = node(element)->children[position];
        return 0;
    },
    .value_get_by_name = [](vorn_lists_model*, vorn_lists_element* element, const char* name,
                            const char** text) -> vorn_result {
        // A miss leaves here as 0x90170002 but reaches the caller as 0x10170003, as the "tempo"
        // look-up shows. A text that is found stays owned by the map.
        const auto found = node(element)->values.find(name);
        if (found == node(element)->values.end()) return 0x90170002;  // any failure reads as "no such value"
        *text = found->second.c_str();
        return 0;
    },
};

struct Elements : support::Fixture {
    Elements() : Fixture({vorn::steps::lists}) {
        // The counter outlives a single test, and the destructor compares it with zero, so it has
        // to start afresh here.
        models_destroyed = 0;
        const vorn_lists_load_context context{"MOODS-VX-DEFAULT", nullptr, &table, 0};
        EXPECT_OK(vorn_list_create(&list, &context));
        // vorn_lists_manager_find_newest looks the list up by this name, so it is set before the
        // list is registered.
        list->name.reset(vorn_string_dup("MOODS-VX-DEFAULT"));
        list->list_key = "vorn_list_moods";
        EXPECT_OK(vorn_lists_manager_register(list, nullptr, vorn_list_destroy_cb));
        model = model_of(list->model);
    }
    ~Elements() override {
        // Skipped once a model has been destroyed. After
        // TheLastElementEndsAListThatNothingElseHolds, for example, the test has already given up
        // this reference, and a release here would reach a list that is gone.
        if (models_destroyed == 0) vorn_list_release(list);
        stop_packages();
    }

    // The root, as a look-up of the engine hands it out.
    vorn_lists_element* root() {
        // The caller owns this reference and has to release it. While it is held, it also keeps
        // the list alive.
        vorn_lists_element_addref(&model->root);
        return &model->root;
    }

    vorn_list* list = nullptr;
    Model* model = nullptr;
};

TEST_F(Elements, AnswersThroughTheModel) {
    vorn_lists_element* element = root();
    uint32_t number = 0;
    ASSERT_OK(vorn_lists_element_get_id(element, &number));
    EXPECT_EQ(number, 1u);
    ASSERT_OK(vorn_lists_element_get_child_count(element, &number));
    EXPECT_EQ(number, 1u);
    const char* text = nullptr;
    ASSERT_OK(vorn_lists_element_get_display(element, &text));
    EXPECT_STREQ(text, "Rock");
    ASSERT_OK(vorn_lists_element_get_list_type(element, &text));
    EXPECT_STREQ(text, "vorn_list_moods");

    vorn_lists_element* child = nullptr;
    ASSERT_OK(vorn_lists_element_get_child(element, 0, &child));
    ASSERT_OK(vorn_lists_element_get_level(child, &number));
    EXPECT_EQ(number, 2u);
    ASSERT_OK(vorn_lists_element_get_value(child, "mood", &text));
    EXPECT_STREQ(text, "calm");
    EXPECT_RESULT(vorn_lists_element_get_value(child, "tempo", &text), 0x10170003);
    EXPECT_RESULT(vorn_lists_element_get_value(child, "", &text), 0x90170001);
    vorn_lists_element* parent = nullptr;
    // The parent comes with a reference of its own although it is the same pointer as element,
    // which is why the loop at the end releases that pointer twice.
    ASSERT_OK(vorn_lists_element_get_parent(child, &parent));
    EXPECT_EQ(parent, element);
    EXPECT_RESULT(vorn_lists_element_get_parent(element, &parent), 0x10170003);
    EXPECT_RESULT(vorn_lists_element_get_child(element, 1, &child), 0x10170361);

    list->list_key = nullptr;
    EXPECT_RESULT(vorn_lists_element_get_list_type(element, &text), 0x10170003);
    for (vorn_lists_element* held : {element, child, parent}) EXPECT_OK(vorn_lists_element_release(held));
}

TEST_F(Elements, CountsEveryReference) {
    vorn_lists_element* element = root();
    vorn_lists_element *first = nullptr, *second = nullptr;
    ASSERT_OK(vorn_lists_element_get_child(element, 0, &first));
    ASSERT_OK(vorn_lists_element_get_child(element, 0, &second));
    // Both calls give the same node, now with two references. The list counts distinct held
    // elements, so element_count is 2 although three references are out.
    EXPECT_EQ(first, second);
    EXPECT_EQ(list->element_count, 2u);  // the root and the child
    EXPECT_OK(vorn_lists_element_release(first));
    // The child went from two references to one, so the model has not been told yet; the next
    // release takes it to zero and calls element_release.
    EXPECT_EQ(model->releases, 0);
    EXPECT_OK(vorn_lists_element_release(second));
    EXPECT_EQ(model->releases, 1);
    // A reference that is not there changes nothing.
    EXPECT_OK(vorn_lists_element_release(second));
    EXPECT_EQ(model->releases, 1);
    EXPECT_EQ(list->element_count, 1u);
    EXPECT_OK(vorn_lists_element_release(element));
    EXPECT_OK(vorn_lists_element_release(nullptr));
}

TEST_F(Elements, TheLastElementEndsAListThatNothingElseHolds) {
    vorn_lists_element* element = root();
    // Gives up the fixture's own reference. From here the held root alone keeps the list and its
    // model.
    vorn_list_release(list);
    EXPECT_EQ(models_destroyed, 0);
    // A finder that takes the list meanwhile keeps it.
    vorn_lists_registered* found = nullptr;
    ASSERT_OK(vorn_lists_manager_find_newest("MOODS-VX-DEFAULT", nullptr, vorn::lists::magic::list, &found));
    EXPECT_OK(vorn_lists_element_release(element));
    EXPECT_EQ(models_destroyed, 0);
    element = root();
    // Lets go of the reference that the finder took, as found is the same list. The new reference
    // to the root is then the last holder.
    vorn_list_release(list);
    EXPECT_OK(vorn_lists_element_release(element));
    EXPECT_EQ(models_destroyed, 1);
}

TEST_F(Elements, TheLastElementAndAFinderThatLetsGoAtOnceEndTheListOnce) {
    // On two threads at once: the last element of a list that no holder keeps goes, and a finder takes the list and
    // lets it go. Whichever comes last ends the list, and nothing touches it after that.
    const vorn_lists_load_context context{"TEMPO-DEFAULT", nullptr, &table, 0};
    // Rounds are measured as a difference from here, so models destroyed earlier in the test do
    // not count.
    const int before = models_destroyed;
    constexpr int rounds = 500;
    for (int round = 0; round < rounds; ++round) {
        vorn_list* other = nullptr;
        ASSERT_OK(vorn_list_create(&other, &context));
        other->name.reset(vorn_string_dup("TEMPO-DEFAULT"));
        ASSERT_OK(vorn_lists_manager_register(other, nullptr, vorn_list_destroy_cb));
        vorn_lists_element* element = &model_of(other->model)->root;
        vorn_lists_element_addref(element);
        vorn_list_release(other);
        support::run_on_threads(2, [&](int index) {
            if (index == 0) {
                EXPECT_OK(vorn_lists_element_release(element));
                return;
            }
            vorn_lists_registered* found = nullptr;
            // Finding nothing is a valid outcome: the other thread may have released the last
            // element first. So a failed look-up is not reported as an error.
            if (vorn_lists_manager_find_newest("TEMPO-DEFAULT", nullptr, vorn::lists::magic::list, &found) == 0) {
                EXPECT_OK(vorn_lists_manager_release(found));
            }
        });
    }
    // A smaller number would mean a list that was never ended, a larger one a list ended twice.
    EXPECT_EQ(models_destroyed - before, rounds);
}

TEST_F(Elements, RefusesWhatIsNoElement) {
    vorn_lists_element* element = root();
    uint32_t id = 0;
    EXPECT_RESULT(vorn_lists_element_get_id(element, nullptr), 0x90170001);
    EXPECT_RESULT(vorn_lists_element_get_id(nullptr, &id), 0x90170001);
    uint32_t low = 0;
    EXPECT_RESULT(vorn_lists_element_get_range(element, &low, nullptr), 0x90170001);
    vorn_lists_element stranger;
    stranger.magic = 0x12345678;
    EXPECT_RESULT(vorn_lists_element_get_id(&stranger, &id), 0x90170321);
    EXPECT_RESULT(vorn_lists_element_release(&stranger), 0x90170321);
    // Its magic is left at the default, as in the model's nodes; what it lacks is a list.
    vorn_lists_element orphan;
    EXPECT_RESULT(vorn_lists_element_get_id(&orphan, &id), 0x90170321);
    EXPECT_OK(vorn_lists_element_release(element));
}

TEST_F(Elements, RefusesCallsWhileThePackageIsStopped) {
    vorn_lists_element* element = root();
    ASSERT_OK(vorn_lists_shutdown());
    uint32_t id = 0;
    // The root was destroyed together with its model, so the call has to refuse on the package
    // state before it reads the element. For the same reason the element is not released
    // afterwards.
    EXPECT_RESULT(vorn_lists_element_get_id(element, &id), 0x90170007);
    ASSERT_OK(vorn_lists_initialize());
    // The stop destroyed the registered list.
    EXPECT_EQ(models_destroyed, 1);
}

}  // namespace
