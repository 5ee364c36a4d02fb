#include <string>

#include "kmo/core/kmo.h"
#include "kmo/exports/render_flags.h"
#include "kmo_fixture.h"
#include "support/allocator.h"
#include "support/no_owner.h"

namespace {

using Record = support::Kmo;

TEST_F(Record, ValuesComeFromTheProviderAndAbsentOnesAreItsStatus) {
    fake::Object& album = object();
    album.values["mervo_val_title"] = {"Blue", "Green"};
    const mervo_kmo_handle kmo = wrap(album);

    EXPECT_EQ(value(kmo, "mervo_val_title", 2), "Green");
    EXPECT_RESULT(mervo_manager_kmo_value_get(kmo, "mervo_val_title", 3, nullptr), 0x90800001);
    EXPECT_RESULT(mervo_manager_kmo_value_get(kmo, "mervo_val_title", 0, nullptr), 0x90800001);
    const char* text = nullptr;
    EXPECT_RESULT(mervo_manager_kmo_value_get(kmo, "mervo_val_title", 3, &text), 0x10800003);
    EXPECT_RESULT(mervo_manager_kmo_value_get(kmo, "", 1, &text), 0x90800001);

    // The interface reads without an out, and has no computed key answer itself.
    EXPECT_OK(kmos->value_get(kmo, "mervo_val_title", 1, nullptr));
    EXPECT_RESULT(kmos->value_get(kmo, "mervo_val_title", 3, nullptr), 0x10800003);
    EXPECT_RESULT(kmos->value_get(kmo, nullptr, 1, nullptr), 0x90800001);

    uint32_t count = 0;
    EXPECT_OK(mervo_manager_kmo_value_count(kmo, "mervo_val_title", &count));
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(mervo_manager_error_info()->api_name, "mervo_manager_kmo_value_count");
}

TEST_F(Record, AProviderWithoutValueSlotsFindsNothingComputedKeysIncluded) {
    fake::Object& bare = object();
    const mervo_kmo_handle kmo = wrap(bare, fake::table_without_values());
    const char* text = nullptr;
    uint32_t count = 7;
    for (const char* key : {"mervo_val_title", "mervo_val_vxid", "mervo_val_serialized"}) {
        SCOPED_TRACE(key);
        EXPECT_RESULT(mervo_manager_kmo_value_get(kmo, key, 1, &text), 0x10800003);
        EXPECT_RESULT(mervo_manager_kmo_value_count(kmo, key, &count), 0x10800003);
        EXPECT_RESULT(mervo_manager_kmo_child_count(kmo, "mervo_ctx_track!", &count), 0x10800003);
        EXPECT_RESULT(mervo_manager_kmo_child_get(kmo, "mervo_ctx_track!", 1, nullptr), 0x10800003);
    }
}

TEST_F(Record, TheProviderObjectIsReleasedOnceAtTheLastReferenceAndAnEmptySlotIsSkipped) {
    fake::Object& album = object();
    fake::Object& other = object();
    const mervo_kmo_handle kmo = wrap(album);
    made.clear();
    EXPECT_OK(mervo_manager_kmo_addref(kmo));
    EXPECT_OK(mervo_manager_kmo_release(kmo));
    EXPECT_EQ(album.released, 0);
    EXPECT_OK(mervo_manager_kmo_release(kmo));
    EXPECT_EQ(album.released, 1);
    EXPECT_RESULT(mervo_manager_kmo_release(kmo), 0x90800320);

    const mervo_kmo_handle unreleasable = wrap(other, fake::table_without_release());
    made.clear();
    EXPECT_OK(mervo_manager_kmo_release(unreleasable));
}

TEST_F(Record, ReleasingNothingSucceedsAndLeavesTheErrorInformation) {
    EXPECT_RESULT(mervo_manager_kmo_addref(nullptr), 0x90800001);
    EXPECT_OK(mervo_manager_kmo_release(nullptr));
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0x90800001u);
    EXPECT_STREQ(mervo_manager_error_info()->api_name, "mervo_manager_kmo_addref");
    mervo_manager_shutdown();
    EXPECT_RESULT(mervo_manager_kmo_release(nullptr), 0x90800007);
}

TEST_F(Record, AChildInheritsUserFlagsAndLocaleOfItsParent) {
    fake::Object& album = object();
    fake::Object& track = object();
    track.context = "mervo_ctx_track";
    album.children["mervo_ctx_track!"] = {&track};
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c", "1f", "1", &text));
    mervo_user_handle user = nullptr;
    ASSERT_OK(mervo_manager_user_create(text, nullptr, &user));
    mervo_manager_string_free(text);

    const mervo_kmo_handle kmo = wrap(album, fake::table(), user, 0x0FF00000);
    const mervo_locale_handle locale = this->locale();
    EXPECT_OK(mervo_manager_kmo_set_locale(kmo, locale));
    EXPECT_EQ(album.told_locale, locale);

    uint32_t count = 0;
    EXPECT_OK(mervo_manager_kmo_child_count(kmo, "mervo_ctx_track!", &count));
    EXPECT_EQ(count, 1u);
    EXPECT_OK(mervo_manager_kmo_child_get(kmo, "mervo_ctx_track!", 1, nullptr));
    EXPECT_EQ(track.released, 1) << "a child that nobody takes is released at once";
    EXPECT_RESULT(mervo_manager_kmo_child_get(kmo, "mervo_ctx_track!", 2, nullptr), 0x10800003);

    mervo_kmo_handle child = nullptr;
    ASSERT_OK(mervo_manager_kmo_child_get(kmo, "mervo_ctx_track!", 1, &child));
    EXPECT_OK(mervo_manager_kmo_is_type(child, "mervo_ctx_track"));
    uint32_t flags = 0;
    EXPECT_OK(kmos->flags_get(child, &flags));
    EXPECT_EQ(flags, 0x0FF00000u);
    mervo_locale_handle inherited = nullptr;
    EXPECT_OK(kmos->locale_get(child, &inherited));
    EXPECT_EQ(inherited, locale);
    EXPECT_OK(mervo_handle_release(inherited));

    // The user lives as long as the child that holds it.
    EXPECT_OK(mervo_manager_user_release(user));
    EXPECT_OK(mervo_manager_kmo_release(kmo));
    made.clear();
    uint8_t local_only = 0;
    EXPECT_OK(mervo_manager_user_is_localonly(user, &local_only)) << "the child still holds it";
    EXPECT_OK(mervo_manager_kmo_release(child));
    EXPECT_EQ(track.released, 2);
    EXPECT_RESULT(mervo_manager_user_is_localonly(user, &local_only), 0x90800320);
}

TEST_F(Record, AChildWithoutTableMustBeADataObject) {
    fake::Object& album = object();
    fake::Object& other = object();
    const mervo_kmo_handle kmo = wrap(album);
    const mervo_kmo_handle handed = wrap(other);
    album.handed_child = handed;

    EXPECT_OK(mervo_manager_kmo_addref(handed));
    mervo_kmo_handle child = nullptr;
    EXPECT_OK(mervo_manager_kmo_child_get(kmo, "handed!", 1, &child));
    EXPECT_EQ(child, handed);
    EXPECT_OK(mervo_manager_kmo_release(child));

    uint32_t not_an_object = 0x12345678;
    album.handed_child = reinterpret_cast<mervo_kmo_handle>(&not_an_object);
    EXPECT_RESULT(mervo_manager_kmo_child_get(kmo, "handed!", 1, &child), 0x90800209);

    // Rendering takes the handed child only as a data object too: a block that merely begins like one is refused, and
    // the row with it.
    static constexpr sdkmgr_kmo_render_field child_rows[] = {
        {"mervo_val_title", "TITLE", 1, 0, 1, nullptr, 0},
    };
    static constexpr sdkmgr_kmo_render_field rows[] = {
        {"handed!", "HANDED", 2, 0, 1, child_rows, 1},
        {"mervo_val_title", "TITLE", 1, 0, 1, nullptr, 0},
    };
    static constexpr sdkmgr_kmo_render_entry entry = {"mervo_ctx_album", "ALBUM", rows, 2};
    album.values["mervo_val_title"] = {"Blue"};
    alignas(8) uint32_t lookalike[64] = {0x1DDDDDD0};
    album.handed_child = reinterpret_cast<mervo_kmo_handle>(lookalike);
    const char* text = nullptr;
    ASSERT_OK(kmos->render(kmo, 0x10000000, &entry, &text));
    EXPECT_STREQ(text, "<ALBUM>\n  <TITLE>Blue</TITLE>\n</ALBUM>\n");
    EXPECT_OK(kmos->render_free(text));
}

TEST_F(Record, AChildThatCannotBeWrappedIsReleasedThroughItsOwnTable) {
    fake::Object& album = object();
    fake::Object& track = object();
    album.children["mervo_ctx_track!"] = {&track};
    const mervo_kmo_handle kmo = wrap(album);
    mervo_kmo_handle child = nullptr;
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(mervo_manager_kmo_child_get(kmo, "mervo_ctx_track!", 1, &child), 0x90800002);
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(track.released, 1);
}

TEST_F(Record, LocalesAreHeldAndTheProviderIsToldOfEachChange) {
    fake::Object& album = object();
    const mervo_kmo_handle kmo = wrap(album);
    const mervo_locale_handle first = locale(), second = locale();

    EXPECT_RESULT(mervo_manager_kmo_set_locale(kmo, nullptr), 0x90800001);
    EXPECT_RESULT(mervo_manager_kmo_set_locale(kmo, reinterpret_cast<mervo_locale_handle>(kmo)), 0x90800321);
    EXPECT_OK(mervo_manager_kmo_set_locale(kmo, first));
    EXPECT_OK(mervo_handle_release(first));
    EXPECT_OK(mervo_manager_kmo_set_locale(kmo, second));
    EXPECT_RESULT(mervo_handle_release(first), 0x90800320) << "the object gave its reference back";

    EXPECT_OK(kmos->locale_set(kmo, nullptr));
    EXPECT_EQ(album.told_locale, nullptr);
    EXPECT_EQ(album.locale_calls, 3);
    mervo_locale_handle now = second;
    EXPECT_OK(kmos->locale_get(kmo, &now));
    EXPECT_EQ(now, nullptr);
    EXPECT_OK(mervo_handle_release(second));
}

TEST_F(Record, ALocaleGroupWithoutDefaultLeavesTheObjectWithoutLocale) {
    fake::Object& album = object();
    mervo_kmo_handle kmo = nullptr;
    ASSERT_OK(kmos->create(support::no_owner(), &album, &fake::table(), nullptr, "mervo_locale_music", 0, &kmo));
    made.push_back(kmo);
    mervo_locale_handle locale = nullptr;
    EXPECT_OK(kmos->locale_get(kmo, &locale));
    EXPECT_EQ(locale, nullptr);
    EXPECT_RESULT(kmos->create(support::no_owner(), nullptr, &fake::table(), nullptr, nullptr, 0, &kmo), 0x90800001);
}

TEST_F(Record, TheCacheKeepsTheFirstTextOfANameAndKeepsNamesAndTextsApart) {
    fake::Object& album = object();
    const mervo_kmo_handle kmo = wrap(album);
    const char *first = nullptr, *second = nullptr, *rock = nullptr, *shouted = nullptr, *named = nullptr;
    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, "url", "http://a", &first));
    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, "url", "http://b", &second));
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "http://a");

    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, nullptr, "Rock", &rock));
    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, nullptr, "ROCK", &shouted));
    EXPECT_STREQ(shouted, "ROCK");
    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, nullptr, "url", &named));
    EXPECT_STREQ(named, "url") << "a text is not an entry filed under a name";

    const char* found = nullptr;
    EXPECT_OK(_sdkmgr_kmo_cache_get(kmo, "url", &found));
    EXPECT_EQ(found, first);
    EXPECT_RESULT(_sdkmgr_kmo_cache_get(kmo, "URL", &found), 0x10800003);
    EXPECT_RESULT(_sdkmgr_kmo_cache_put(kmo, "url", "", &found), 0x90800001);

    const char* emoji = nullptr;
    EXPECT_OK(_sdkmgr_kmo_cache_put(kmo, "title", "\xF0\x9F\x8E\xB8 Riff", &emoji));
    EXPECT_STREQ(emoji, "\xF0\x9F\x8E\xB8 Riff");
}

TEST_F(Record, TypesAreComparedExactly) {
    fake::Object& album = object();
    const mervo_kmo_handle kmo = wrap(album);
    const char* context = nullptr;
    EXPECT_OK(mervo_manager_kmo_get_type(kmo, &context));
    EXPECT_STREQ(context, "mervo_ctx_album");
    EXPECT_OK(mervo_manager_kmo_is_type(kmo, "mervo_ctx_album"));
    EXPECT_RESULT(mervo_manager_kmo_is_type(kmo, "MERVO_CTX_ALBUM"), 0x10800300);
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0x10800300u);
    EXPECT_RESULT(mervo_manager_kmo_is_type(kmo, ""), 0x90800001);
    EXPECT_RESULT(mervo_manager_kmo_get_type(reinterpret_cast<mervo_kmo_handle>(&album), &context), 0x90800320);
}

}  // namespace

namespace {

TEST(RenderFlags, TheApplicationsFlagsAreNormalised) {
    struct Case {
        uint32_t given, rendered;
    };
    constexpr Case cases[] = {
        {0, 1}, {0xFFFFFFFF, 0xEFFFF}, {0x10001, 0x10001}, {0x0FF00002, 0x2}, {0x10, 0x10},
    };
    for (const Case& flags : cases) EXPECT_EQ(sdkmgr::kmo::exported_render_flags(flags.given), flags.rendered);
}

}  // namespace

namespace {

TEST_F(Record, TheInterfaceChecksItsHandles) {
    fake::Object& album = object();
    const char* text = nullptr;
    auto* stranger = reinterpret_cast<mervo_kmo_handle>(&album);
    EXPECT_RESULT(kmos->value_get(stranger, "mervo_val_title", 1, &text), 0x90800320);
    EXPECT_RESULT(kmos->type_get(nullptr, &text), 0x90800001);
    EXPECT_RESULT(kmos->kmo_release(stranger), 0x90800320);
    EXPECT_RESULT(kmos->render(stranger, 1, nullptr, &text), 0x90800320);
}

}  // namespace

namespace {

TEST_F(Record, RenderingWalksTheProvidersOwnValues) {
    fake::Object& album = object();
    album.values["mervo_val_title"] = {"Blue"};
    album.values["mervo_val_tui"] = {"1", "2"};
    const mervo_kmo_handle kmo = wrap(album);
    std::string seen;
    const char *key = nullptr, *text = nullptr;
    for (uint32_t index = 0; sdkmgr::kmo::provider_value_enumerate(kmo, index, &key, &text) == 0; ++index) {
        seen += std::string(key) + "=" + text + ";";
    }
    EXPECT_EQ(seen, "mervo_val_title=Blue;mervo_val_tui=1;mervo_val_tui=2;");
    EXPECT_RESULT(sdkmgr::kmo::provider_value_enumerate(wrap(object(), fake::table_without_values()), 0, &key, &text),
                  0x10800003);
}

}  // namespace
