/*
 * Checks how long lists live as they are created, registered, found, linked to companions, held by
 * handles and released, along with the display hash and the XML check. The lists made here use the
 * empty model, so live_models stands for the number of lists still alive. The helper registered
 * gives a list its first holder, and newest adds a holder at each hit, so a test owes one release
 * for each. A test balances these by hand and then compares live_models and registry_count with
 * the number that it expects.
 */
#include <string>

#include "list_model.h"
#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/records/related.h"
#include "lists/registry/registry.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

using lists_test::live_models;

struct Lists : support::Fixture {
    Lists() : Fixture({vorn::steps::lists}) {}
    // The test of the last stop has already called stop_packages when this runs, so a second call
    // has to be harmless.
    ~Lists() override { stop_packages(); }

    // A list that is not registered yet.
    static vorn_list* make(const char* name, uint32_t revision = 0, const char* language = nullptr) {
        const vorn_lists_load_context context{name, nullptr, &lists_test::empty_model, 0};
        vorn_list* list = nullptr;
        EXPECT_OK(vorn_list_create(&list, &context));
        list->name.reset(vorn_string_dup(name));
        // Without a language the id stays unset. Such a list is found by a look-up with a null
        // language, while a list of language "1" is not.
        if (language) list->language_id.reset(vorn_string_dup(language));
        list->revision = revision;
        return list;
    }

    // Hands back the list with one holder in the registry, which the test has to release. The
    // destroy callback runs once the last holder is gone, and the link callback ties the list to
    // its companions.
    static vorn_list* registered(const char* name, uint32_t revision = 0, const char* language = nullptr) {
        vorn_list* list = make(name, revision, language);
        EXPECT_OK(vorn_lists_manager_register(list, vorn_lists_related_link, vorn_list_destroy_cb));
        return list;
    }

    // Each list returned carries a new holder that the caller must release; a failed look-up
    // returns null and adds none. Asking for the list magic is what makes the downcast valid,
    // since the registry holds objects of other kinds behind the same base.
    static vorn_list* newest(const char* name, const char* language = nullptr) {
        vorn_lists_registered* found = nullptr;
        if (vorn_lists_manager_find_newest(name, language, vorn::lists::magic::list, &found) != 0) return nullptr;
        return static_cast<vorn_list*>(found);
    }
};

TEST_F(Lists, AListThatIsNotRegisteredGoesAtItsRelease) {
    vorn_list* list = make("GENRES-US-DETAILED");
    EXPECT_EQ(list->magic, 0x01151AAAu);
    EXPECT_EQ(live_models, 1);
    vorn_list_release(list);
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, CreateRefusesAContextWithoutModelAndLeavesNothingWhenMemoryRunsOut) {
    vorn_list* list = nullptr;
    const vorn_lists_load_context no_model{"X", nullptr, nullptr, 0};
    EXPECT_RESULT(vorn_list_create(&list, &no_model), 0x90170001);
    // Creation may fail at different points here. A failed call hands over nothing, so the body
    // just returns, and the count of zero after the loop shows that a model made before the
    // failure was taken down again.
    support::refuse_each_allocation([](const support::allocator::Refusal&) {
        const vorn_lists_load_context context{"X", nullptr, &lists_test::empty_model, 0x3};
        vorn_list* made = nullptr;
        if (vorn_list_create(&made, &context) != 0) return;
        EXPECT_EQ(made->flags, 0x3u);
        vorn_list_destroy(made);
    });
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, RegistryCountsHoldersAndDestroysAtTheLast) {
    vorn_list* list = registered("MOODS-VX-DEFAULT", 1, "1");
    // Registering the same list again adds a holder instead of failing or making a second entry.
    ASSERT_OK(vorn_lists_manager_register(list, vorn_lists_related_link, vorn_list_destroy_cb));
    EXPECT_EQ(list->registry_count, 2u);
    EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(newest("MOODS-VX-DEFAULT", "1"), list);  // a holder more
    EXPECT_EQ(newest("moods-vx-default", "1"), list);  // keys ignore case
    EXPECT_EQ(newest("MOODS-VX-DEFAULT"), nullptr);    // another language
    EXPECT_EQ(list->registry_count, 3u);
    // Two registrations less one release leave 1, and the two look-ups that hit bring it to 3. The
    // look-up without a language missed and added nothing, so three releases destroy the list.
    for (int i = 0; i < 3; ++i) EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(live_models, 0);
    EXPECT_EQ(newest("MOODS-VX-DEFAULT", "1"), nullptr);
}

TEST_F(Lists, RefusesWhatItCannotHold) {
    vorn_list* unnamed = make("");
    EXPECT_RESULT(vorn_lists_manager_register(unnamed, nullptr, vorn_list_destroy_cb), 0x90170001);
    EXPECT_RESULT(vorn_lists_manager_register(nullptr, nullptr, nullptr), 0x90170001);
    EXPECT_RESULT(vorn_lists_manager_release(unnamed), 0x90170001);
    // This list has a name but was never registered, so its release is answered with the same
    // result as a look-up that finds nothing, not with the bad-argument result of the unnamed one.
    vorn_list* stray = make("TEMPO-DEFAULT");
    EXPECT_RESULT(vorn_lists_manager_release(stray), 0x10170003);
    // A refused call takes nothing over, so both lists still belong to the test.
    vorn_list_release(stray);
    vorn_list_release(unnamed);
    vorn_lists_registered* found = nullptr;
    EXPECT_RESULT(vorn_lists_manager_find_newest("", nullptr, vorn::lists::magic::list, &found), 0x90170001);
}

TEST_F(Lists, FindsTheNewestRevision) {
    vorn_list* third = registered("ROLES", 3, "1");
    vorn_list* fifth = registered("ROLES", 5, "1");
    vorn_list* other = registered("ROLES", 9, "30");
    EXPECT_EQ(newest("ROLES", "1"), fifth);
    // Gives back the holder that the look-up above added. The registration's own holder goes in
    // the loop below.
    EXPECT_OK(vorn_lists_manager_release(fifth));
    vorn_lists_registered* found = nullptr;
    // Name and language match two lists here, but the magic asks for another kind of object, so
    // nothing is found.
    EXPECT_RESULT(vorn_lists_manager_find_newest("ROLES", "1", vorn::lists::magic::correlates, &found), 0x10170003);
    for (vorn_list* list : {third, fifth, other}) EXPECT_OK(vorn_lists_manager_release(list));

    // An object of revision 0 gives way to any later one.
    vorn_list* unknown = registered("ROLES", 0);
    vorn_list* first = registered("ROLES", 1);
    EXPECT_EQ(newest("ROLES"), first);
    EXPECT_OK(vorn_lists_manager_release(first));
    for (vorn_list* list : {unknown, first}) EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, AHeldElementKeepsTheListUntilItsLastRelease) {
    vorn_list* list = registered("RATINGS");
    // Set by hand, in place of an element handed out. With a count of 1 the release below drops
    // the registration's holder yet leaves the list alive and still findable.
    list->element_count = 1;
    EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(live_models, 1);
    EXPECT_EQ(newest("RATINGS"), list);
    // A finder's holder is not taken away by the element's release.
    list->element_count = 0;
    // No element is held any more, but the look-up above added a holder, so this call must leave
    // the list alone. The plain release after it drops that holder and destroys the list.
    EXPECT_OK(vorn_lists_manager_release_unused(list));
    EXPECT_EQ(live_models, 1);
    EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(live_models, 0);
}

// Joins the names with spaces and ends at the first position that fails, so a list without
// companions of the kind gives an empty text. The position counts within one kind, and each hit
// adds a holder, which is released once the name is copied.
std::string related_names(vorn_list* list, uint32_t kind) {
    std::string names;
    vorn_list* other = nullptr;
    for (uint32_t n = 0; vorn_lists_related_get_by_kind(list, kind, n, &other) == 0; ++n) {
        names += std::string(names.empty() ? "" : " ") + other->name.get();
        vorn_list_release(other);
    }
    return names;
}

TEST_F(Lists, LinksCatalogCompanionsPastNamesThatTheCatalogLacks) {
    vorn_list* unknown = registered("NOT-IN-THE-CATALOG");
    vorn_list* maps = registered("GENREMAPS");
    vorn_list* v1 = registered("GENRES-V1-TO-V2");
    vorn_list* genres = registered("GENRES-US-DETAILED");
    EXPECT_EQ(related_names(genres, vorn::lists::related_kind::first), "GENRES-V1-TO-V2");
    EXPECT_EQ(related_names(genres, vorn::lists::related_kind::second), "GENREMAPS");
    // Links run one way: the genre list knows the maps, but the maps list has no entry back.
    EXPECT_EQ(related_names(maps, 0) + related_names(maps, 1), "");
    // One holder is the registration and the other is the link from the genre list.
    EXPECT_EQ(maps->registry_count, 2u);

    // Companions registered after the list are linked as well, a newer copy in place of an older one, which goes
    // when nothing else holds it.
    vorn_list* cds = registered("GENRE_CDS_MAP");
    // Drops only the registration's holder. The genre list still holds v1, so all five lists stay
    // alive.
    EXPECT_OK(vorn_lists_manager_release(v1));
    EXPECT_EQ(live_models, 5);
    // The new copy takes the old one's place in the genre list, which was the old one's last
    // holder. One list comes and one goes, so the count stays at 5.
    vorn_list* v1_again = registered("GENRES-V1-TO-V2", 2);
    EXPECT_EQ(live_models, 5);
    EXPECT_EQ(related_names(genres, vorn::lists::related_kind::first), "GENRES-V1-TO-V2 GENRE_CDS_MAP");
    vorn_list* held = nullptr;
    ASSERT_OK(vorn_lists_related_get(genres, 0, &held));
    EXPECT_EQ(held, v1_again);
    vorn_list_release(held);
    // Three companions fill positions 0 to 2 across both kinds, so 3 is the first position past
    // the end.
    EXPECT_RESULT(vorn_lists_related_get(genres, 3, &held), 0x10170003);

    // Only the unknown list is destroyed here, 5 down to 4, as no other list links to it.
    for (vorn_list* list : {unknown, maps, cds, v1_again}) EXPECT_OK(vorn_lists_manager_release(list));
    EXPECT_EQ(live_models, 4);  // the genre list holds its three companions
    EXPECT_OK(vorn_lists_manager_release(genres));
    EXPECT_EQ(live_models, 0);
}

// A registration that fails while it links the companions leaves the list to its caller, not in the registry.
TEST_F(Lists, ARegistrationThatRunsOutOfMemoryLeavesTheListUnregistered) {
    // Both companions are registered first, so that registering the genre list has links to make
    // and can fail among them.
    vorn_list* maps = registered("GENREMAPS");
    vorn_list* v1 = registered("GENRES-V1-TO-V2");
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        const vorn_lists_load_context context{"GENRES-US-DETAILED", nullptr, &lists_test::empty_model, 0};
        vorn_list* genres = nullptr;
        if (vorn_list_create(&genres, &context) != 0) return;
        genres->name.reset(vorn_string_dup("GENRES-US-DETAILED"));
        if (!genres->name) return vorn_list_release(genres);
        if (vorn_lists_manager_register(genres, vorn_lists_related_link, vorn_list_destroy_cb) != 0) {
            EXPECT_EQ(newest("GENRES-US-DETAILED"), nullptr);
            EXPECT_EQ(genres->registry_count, 0u);
        }
        // Right on both paths: after a failed registration it destroys the unregistered list, and
        // after a good one it gives back the only holder.
        vorn_list_release(genres);
    });
    EXPECT_OK(vorn_lists_manager_release(maps));
    EXPECT_OK(vorn_lists_manager_release(v1));
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, TheLastStopDestroysWhatIsLeftEvenWhenListsHoldEachOther) {
    vorn_list* a = registered("GENRES-US-DETAILED");
    vorn_list* b = registered("GENREMAPS");
    // Registration has already linked the genre list to the maps. This link back closes a circle,
    // so dropping the registrations' holders alone could not bring either count to zero.
    ASSERT_OK(vorn_lists_related_add(b, a, vorn::lists::related_kind::first));
    EXPECT_EQ(live_models, 2);
    stop_packages();
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, ThreadsThatFindAndReleaseShareOneList) {
    vorn_list* list = registered("TEMPO-DEFAULT", 1);
    support::run_on_threads(8, [](int) {
        for (int i = 0; i < 200; ++i) {
            vorn_list* found = newest("TEMPO-DEFAULT");
            ASSERT_NE(found, nullptr);
            vorn_list_release(found);
        }
    });
    // Each of the 1600 look-ups was paired with a release, so only the registration's holder may
    // remain; a lost update would show as another number.
    EXPECT_EQ(list->registry_count, 1u);
    vorn_list_release(list);
    EXPECT_EQ(live_models, 0);
}

TEST_F(Lists, AHandleHoldsOneReference) {
    vorn_list* list = registered("LANGUAGES");
    vorn_list_handle* handle = nullptr;
    int source_data = 0;
    // The handle takes over the registration's holder instead of adding one, which is why freeing
    // the handle destroys the list with no other release.
    ASSERT_OK(vorn_lists_handle_create(list, &source_data, &handle));
    EXPECT_EQ(handle->magic, 0x01151AABu);
    EXPECT_EQ(handle->context, &source_data);
    vorn_lists_handle_free(handle);
    EXPECT_EQ(live_models, 0);
    vorn_lists_handle_free(nullptr);
}

TEST_F(Lists, HashesDisplayTextsAndSniffsXml) {
    const struct {
        const char* text;
        uint32_t hash;
    } hashes[] = {{"", 0}, {"A", 65}, {"AB", 65}, {"\xFF", 255}, {"Rock", 229}, {"\xC3\xA9t\xC3\xA9", 244}};
    for (const auto& row : hashes) EXPECT_EQ(vorn_lists_display_hash(row.text), row.hash) << row.text;
    EXPECT_EQ(vorn_lists_display_hash(nullptr), 0u);

    // With 100 spaces the bracket sits at offset 100 and is missed; with 99 it sits at offset 99
    // and is found. The check thus looks at the first 100 bytes.
    const std::string late = std::string(100, ' ') + "<LIST/>";
    const std::string in_time = std::string(99, ' ') + "<LIST/>";
    const struct {
        std::string text;
        uint64_t length;
        uint8_t xml;
    } sniffs[] = {{"<LIST/>", 7, 1}, {"  <LIST/>", 2, 0}, {late, late.size(), 0}, {in_time, in_time.size(), 1},
                  {"\xFF<", 2, 0},   {"", 0, 0},          {"a,b", 3, 0}};
    for (const auto& row : sniffs) {
        // Starts as neither 0 nor 1, so an answer that was never written fails the comparison.
        uint8_t answer = 9;
        EXPECT_OK(vorn_lists_text_is_xml(row.text.c_str(), row.length, &answer));
        EXPECT_EQ(answer, row.xml) << row.text;
    }
    EXPECT_RESULT(vorn_lists_text_is_xml("<", 1, nullptr), 0x90170001);
}

}  // namespace
