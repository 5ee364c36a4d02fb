#include <string>
#include <thread>
#include <vector>

#include "kmo_fixture.h"

namespace {

using ComputedValues = support::Kmo;

fake::Object& identified(fake::Object& object, const char* context = "mervo_ctx_album") {
    object.context = context;
    object.values["mervo_val_tui"] = {"12345", "7"};
    object.values["mervo_val_tui_tag"] = {"ABCDEF", "0123456789"};
    return object;
}

uint32_t count_of(mervo_kmo_handle kmo, const char* key) {
    uint32_t count = 99;
    EXPECT_OK(mervo_manager_kmo_value_count(kmo, key, &count));
    return count;
}

TEST_F(ComputedValues, IdentifiersComeFromTuiAndTag) {
    fake::Object& album = identified(object());
    fake::Object& track = identified(object(), "mervo_ctx_track");
    fake::Object& shouted = identified(object(), "MERVO_CTX_TRACK");
    fake::Object& response = identified(object(), "mervo_ctx_x");
    const mervo_kmo_handle kmo = wrap(album);

    EXPECT_EQ(value(kmo, "mervo_val_vxid"), "12345-ABCDEF");
    EXPECT_EQ(value(kmo, "mervo_val_vxid", 2), "7-0123456789");
    EXPECT_EQ(value(kmo, "mervo_val_vxuid"), "01ABCDEF00003039");
    EXPECT_EQ(value(wrap(track), "mervo_val_vxuid"), "0AABCDEF00003039");
    EXPECT_EQ(value(wrap(shouted), "mervo_val_vxuid"), "0AABCDEF00003039");
    EXPECT_EQ(value(wrap(response), "mervo_val_vxuid"), "result " + std::to_string(0x10800003));
    EXPECT_EQ(value(kmo, "mervo_val_discoverseed"), "result " + std::to_string(0x10800003));
    for (const char* key : {"mervo_val_vxid", "mervo_val_vxuid", "mervo_val_productid", "mervo_val_discoverseed"}) {
        EXPECT_EQ(count_of(kmo, key), 2u) << key;
    }

    // The provider's own vxuid wins, and counts.
    album.values["mervo_val_vxuid"] = {"0100000000000001"};
    EXPECT_EQ(value(kmo, "mervo_val_vxuid"), "0100000000000001");
    EXPECT_EQ(count_of(kmo, "mervo_val_vxuid"), 1u);

    // Without a TUI its status comes first.
    fake::Object& bare = object();
    const mervo_kmo_handle nameless = wrap(bare);
    EXPECT_EQ(value(nameless, "mervo_val_discoverseed"), "result " + std::to_string(0x10800003));
    EXPECT_EQ(count_of(nameless, "mervo_val_vxid"), 0u);
}

TEST_F(ComputedValues, AProductIdReadsTheSameEachTimeAndLivesWithTheObject) {
    fake::Object& album = identified(object());
    const mervo_kmo_handle kmo = wrap(album);
    const char *first = nullptr, *second = nullptr;
    ASSERT_OK(mervo_manager_kmo_value_get(kmo, "mervo_val_productid", 1, &first));
    ASSERT_OK(mervo_manager_kmo_value_get(kmo, "mervo_val_productid", 1, &second));
    EXPECT_EQ(first, second);
    EXPECT_GT(std::string(first).size(), 5u);
}

TEST_F(ComputedValues, TheSerializedFormIsOneValue) {
    fake::Object& album = identified(object());
    const mervo_kmo_handle kmo = wrap(album);
    EXPECT_EQ(count_of(kmo, "mervo_val_serialized"), 1u);
    EXPECT_EQ(value(kmo, "mervo_val_serialized", 2), "result " + std::to_string(0x10800003));
}

TEST_F(ComputedValues, SortableNamesAreReadInTheirScheme) {
    fake::Object& plain = object();
    fake::Object& yomi = object();
    fake::Object& other = object();
    plain.values["_sdkmgr_val_sort_raw"] = {"Beatles, The"};
    yomi.values["_sdkmgr_val_sort_raw"] = {"\xE3\x83\x93\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xAB\xE3\x82\xBA 2"};
    yomi.values["mervo_val_name_sortable_scheme"] = {"mervo_sortscheme_yomi"};
    other.values["_sdkmgr_val_sort_raw"] = {"Raw"};
    other.values["mervo_val_name_sortable_scheme"] = {"mervo_sortscheme_other"};
    fake::Object& unread = object();
    unread.values["_sdkmgr_val_sort_raw"] = {"Abc", ""};
    unread.values["mervo_val_name_sortable_scheme"] = {"mervo_sortscheme_yomi", "mervo_sortscheme_yomi"};

    EXPECT_EQ(value(wrap(plain), "mervo_val_name_sortable"), "Beatles, The");
    EXPECT_EQ(count_of(wrap(plain), "mervo_val_name_sortable"), 1u);
    EXPECT_EQ(count_of(wrap(plain), "mervo_val_name_sortable_scheme"), 0u);
    // The blank goes, the digit is spelled out.
    EXPECT_EQ(value(wrap(yomi), "mervo_val_name_sortable"),
              "\xE3\x83\x93\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xAB\xE3\x82\xBA\xE3\x83\x8B");
    EXPECT_EQ(value(wrap(other), "mervo_val_name_sortable"), "Raw");
    EXPECT_EQ(value(wrap(other), "mervo_val_name_sortable_scheme"), "mervo_sortscheme_other");
    // A reading that yields nothing leaves the raw text, an empty one too.
    EXPECT_EQ(value(wrap(unread), "mervo_val_name_sortable"), "Abc");
    EXPECT_EQ(value(wrap(unread), "mervo_val_name_sortable", 2), "");
}

TEST_F(ComputedValues, ImageAndListKeysAnswerWhatTheirSourcesCannotGiveYet) {
    fake::Object& album = identified(object());
    album.values["mervo_val_url_image_300"] = {"http://hidden"};
    const mervo_kmo_handle kmo = wrap(album);
    EXPECT_EQ(value(kmo, "mervo_val_url_image_300"), "result " + std::to_string(0x10800003));
    EXPECT_EQ(count_of(kmo, "mervo_val_url_image_300"), 0u);
    EXPECT_EQ(value(kmo, "mervo_val_list_l1genre"), "result " + std::to_string(0x108002D3));
    // A key that is only like a computed one goes to the provider.
    album.values["MERVO_VAL_VXID"] = {"own"};
    EXPECT_EQ(value(kmo, "MERVO_VAL_VXID"), "own");
}

TEST_F(ComputedValues, ThreadsReadingOneObjectShareOneText) {
    fake::Object& album = identified(object());
    const mervo_kmo_handle kmo = wrap(album);
    std::vector<const char*> seen(4);
    std::vector<std::thread> readers;
    readers.reserve(seen.size());
    for (const char*& text : seen) {
        readers.emplace_back([&text, kmo] {
            for (int i = 0; i < 200; ++i) mervo_manager_kmo_value_get(kmo, "mervo_val_vxid", 1, &text);
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (const char* text : seen) EXPECT_EQ(text, seen[0]);
    EXPECT_STREQ(seen[0], "12345-ABCDEF");
}

}  // namespace
