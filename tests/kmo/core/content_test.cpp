// Image addresses of data objects, made by the built-in content provider from the objects' content children.
#include "mervo/content.h"

#include <cstdio>
#include <memory>
#include <string>

#include "kmo/core/kmo.h"
#include "mervo/manager.h"
#include "support/manager.h"

namespace {

struct ReleaseObject {
    void operator()(mervo_kmo_s* kmo) const { _sdkmgr_kmo_release(kmo); }
};
using Object = std::unique_ptr<mervo_kmo_s, ReleaseObject>;

std::string code(vorn_result result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", result);
    return text;
}

struct ImageAddresses : support::Manager {
    ImageAddresses() {
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "4711", "1f2e3d", "1.0", &text));
        EXPECT_OK(mervo_manager_user_create(text, "4711", &user));
        mervo_manager_string_free(text);
        EXPECT_OK(mervo_manager_user_option_set(user, mervo_useropt_cds_host, "127.0.0.1:9"));
    }
    ~ImageAddresses() override { mervo_manager_user_release(user); }

    Object object(const std::string& xml, bool with_user = true) {
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(
            _sdkmgr_kmo_create_from_xml(sdkmgr_no_owner(), xml.c_str(), with_user ? user : nullptr, nullptr, &kmo));
        return Object(kmo);
    }

    // The value, or the code that says why there is none.
    static std::string value(const Object& kmo, const char* key, uint32_t ordinal = 1) {
        const char* text = nullptr;
        const vorn_result result = _sdkmgr_kmo_value_get(kmo.get(), key, ordinal, &text);
        return result == 0 ? std::string(text) : code(result);
    }

    static std::string value_count(const Object& kmo, const char* key) {
        uint32_t count = 0;
        const vorn_result result = _sdkmgr_kmo_value_count(kmo.get(), key, &count);
        return result == 0 ? std::to_string(count) : code(result);
    }

    static std::string content(const char* type, const char* id, const char* token) {
        std::string xml = "<CONTENT><TYPE>" + std::string(type) + "</TYPE>";
        if (id) xml += "<ID>" + std::string(id) + "</ID>";
        if (token) xml += "<TOKEN>" + std::string(token) + "</TOKEN>";
        return xml + "</CONTENT>";
    }

    mervo_user_handle user = nullptr;
};

constexpr const char* address = "127.0.0.1:9/content?";

TEST_F(ImageAddresses, KeysAskForTheirContentInTheirSizes) {
    const Object album = object("<ALBUM>" + content(mervo_content_text_review, "R1", "RT") +
                                content(mervo_content_image_cover, "C1", "CT") + "</ALBUM>");
    const Object track = object("<TRACK>" + content(mervo_content_image_video, "V1", "VT") + "</TRACK>");
    const Object artist = object("<CONTRIBUTOR>" + content(mervo_content_image_artist, "A1", "AT") + "</CONTRIBUTOR>");
    const struct {
        const Object& kmo;
        const char* key;
        std::string answer;
    } cases[] = {
        {album, "mervo_val_url_image_300", "id=C1&class=cover&tag=CT&origin=front&size=300x300&type=image%2Fjpeg"},
        {album, "mervo_val_url_image_170_or_sm",
         "id=C1&class=cover&tag=CT&origin=front&size=small%2Cthumbnail&type=image%2Fjpeg"},
        {album, "mervo_val_url_image_170_or_lg",
         "id=C1&class=cover&tag=CT&origin=front&size=small%2C300x300%2Cmedium%2Clarge%2Cxlarge&type=image%2Fjpeg"},
        {album, "mervo_val_url_image_1080_or_sm",
         "id=C1&class=cover&tag=CT&origin=front&size=xlarge%2Clarge%2Cmedium%2C300x300%2Csmall%2Cthumbnail&type=image%"
         "2Fjpeg"},
        // An album has no video image, and no channel key applies to it.
        {album, "mervo_val_url_vid_contrib_75", "0x10800003"},
        {album, "mervo_val_url_ch_220", "0x90800003"},
        // Without a row for its context a track asks for a video image.
        {track, "mervo_val_url_image_720", "id=V1&class=image&tag=VT&size=large&type=image%2Fjpeg"},
        {artist, "mervo_val_url_music_contrib_75_or_lg",
         "id=A1&class=image-artist&tag=AT&size=thumbnail%2Csmall%2C300x300%2Cmedium%2Clarge%2Cxlarge&type=image%"
         "2Fjpeg"},
    };
    for (const auto& [kmo, key, answer] : cases) {
        const std::string got = value(kmo, key);
        EXPECT_EQ(got, answer.starts_with("0x") ? answer : address + answer) << key;
        // Asked again, the object answers what it kept.
        EXPECT_EQ(value(kmo, key), got) << key;
        EXPECT_EQ(value_count(kmo, key), got.starts_with("0x") ? "0" : "1") << key;
    }
    EXPECT_EQ(value(album, "mervo_val_url_image_300", 2), "0x10800003");
}

TEST_F(ImageAddresses, FirstContentWithAnIdentifierDecides) {
    const struct {
        std::string children;
        std::string answer;
    } cases[] = {
        {content(mervo_content_image_cover, nullptr, "T0") + content(mervo_content_image_cover, "C2", "T2"),
         std::string(address) + "id=C2&class=cover&tag=T2&origin=front&size=thumbnail&type=image%2Fjpeg"},
        {content(mervo_content_image_cover, "C1", nullptr) + content(mervo_content_image_cover, "C2", "T2"),
         "0x10800003"},
        {"", "0x10800003"},
    };
    for (const auto& [children, answer] : cases) {
        const Object album = object("<ALBUM>" + children + "</ALBUM>");
        EXPECT_EQ(value(album, "mervo_val_url_image_75"), answer) << children;
    }
    // An object without a user has no image.
    const Object alone = object("<ALBUM>" + content(mervo_content_image_cover, "C1", "T1") + "</ALBUM>", false);
    EXPECT_EQ(value(alone, "mervo_val_url_image_75"), "0x10800003");
    EXPECT_EQ(value_count(alone, "mervo_val_url_image_75"), "0");
}

}  // namespace
