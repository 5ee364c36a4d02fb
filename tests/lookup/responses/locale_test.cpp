/*
 * Checks answers that depend on a language or on a service list. Each test encodes list text,
 * deserializes it into a handle that the fixture keeps, and then queries a response. The locale
 * acts through the object it is set on, while the genre map is never passed to the album and is
 * found once loaded.
 */
#include <string>

#include "manager/interfaces/serialization.h"
#include "mervo/lists.h"
#include "responses.h"

namespace {

using support::Ask;
using support::Handle;

// The ratings with their rating types, and the map of version-1 genres, as a locale and a list hold them.
std::string ratings(const std::string& legacy_language) {
    // The item ids match the CERT_CODE ids of work_xml; the types differ, so each typed key
    // selects one rating.
    return R"(<LIST ID="5" NAME="RATINGS" LANG=")" + legacy_language +
           R"(" REV="2">)"
           R"(<ITEM ID="11"><DISPLAY>PG</DISPLAY><RATING_TYPE_ID>2</RATING_TYPE_ID></ITEM>)"
           R"(<ITEM ID="12"><DISPLAY>R</DISPLAY><RATING_TYPE_ID>1</RATING_TYPE_ID></ITEM></LIST>)";
}
// Maps id 7 alone, which leaves 8 as the id without a conversion.
const std::string genre_map =
    R"(<LIST ID="9" NAME="GENRES-V1-TO-V2" REV="1"><ITEM ID="7"><DISPLAY>2501</DISPLAY></ITEM></LIST>)";

// The LANG 30 title stands second, so answering it proves that the locale chose.
const char* work_xml = R"(<RESPONSE CODE="10000"><MEDIA_OBJECT><AV_WORK>
    <TITLE LANG="1" TYPE="official"><DISPLAY>The Voyage</DISPLAY></TITLE>
    <TITLE LANG="30" TYPE="official"><DISPLAY>Die Reise</DISPLAY></TITLE>
    <CERT><CERT_CODE ID="11"/></CERT><CERT><CERT_CODE ID="12"/></CERT>
  </AV_WORK></MEDIA_OBJECT></RESPONSE>)";

// The look-up engine reads locales through the list manager's table, which it holds once it has started.
struct LocaleResponses : support::Responses {
    // Each test loads only one of the two handles, so these checks also expect that releasing a
    // null handle succeeds.
    ~LocaleResponses() override {
        EXPECT_OK(mervo_manager_locale_release(locale));
        EXPECT_OK(mervo_manager_list_release(map));
    }

    // A video locale of the ratings alone.
    void load(const char* language, const char* legacy_language) {
        const std::string text = std::string("MERVO_LOCALE|1.0|VIDEO|DEFAULT|DEFAULT|") + language + "\n<LIST_SET>" +
                                 ratings(legacy_language) + "</LIST_SET>";
        char* serialized = nullptr;
        ASSERT_OK(_sdkmgr_serialization_encode_string(text.c_str(), &serialized));
        EXPECT_OK(mervo_manager_locale_deserialize(serialized, &locale));
        // The encoded text is the caller's to free, whether or not deserializing succeeded.
        vorn_memory_free(serialized);
    }

    mervo_locale_handle locale = nullptr;
    mervo_list_handle map = nullptr;
};

TEST_F(LocaleResponses, HandlersReadTheLocalesLanguageAndLists) {
    load("ger", "30");
    Handle top = response("mervo_ctx_response_video_work", work_xml);
    // Set before the walk, since a child takes its locale from its parent.
    ASSERT_OK(mervo_manager_kmo_set_locale(top.get(), locale));
    Handle work = walk(top, {{"mervo_ctx_video_work!"}});
    ASSERT_TRUE(work);
    Handle title = walk(work, {{"mervo_ctx_title!off"}});
    ASSERT_TRUE(title);
    EXPECT_EQ(value(title, "mervo_val_display"), "Die Reise");

    // The rating of the type that the key names, from the locale's ratings list.
    EXPECT_EQ(value(work, "mervo_val_list_rating_typed_mpaa"), "R");
    EXPECT_EQ(value(work, "mervo_val_list_rating_typed_mpaa_tv"), "PG");
    EXPECT_EQ(value_count(work, "mervo_val_list_rating_typed_mpaa"), "1");
    // Neither rating has this type, so the list is present but the value is not found.
    EXPECT_EQ(value(work, "mervo_val_list_rating_typed_fab"), "0x10800003");
}

TEST_F(LocaleResponses, AVersionOneGenreIsConvertedByTheMapList) {
    char* serialized = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode_string(genre_map.c_str(), &serialized));
    ASSERT_OK(mervo_manager_list_deserialize(serialized, &map));
    vorn_memory_free(serialized);
    Handle album = response("mervo_ctx_album", R"(<ALBUM><GENRE ID="7" PRIMARY="Y"/></ALBUM>)");
    EXPECT_EQ(value(album, "_sdkmgr_val_list_genre_id"), "2501");
    // The map is loaded here too, so the miss comes from the id and not from a missing list.
    Handle unknown = response("mervo_ctx_album", R"(<ALBUM><GENRE ID="8" PRIMARY="Y"/></ALBUM>)");
    EXPECT_EQ(value(unknown, "_sdkmgr_val_list_genre_id"), "0x10800003");
}

}  // namespace
