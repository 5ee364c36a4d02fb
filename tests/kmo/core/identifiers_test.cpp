#include <string>

#include "kmo_fixture.h"

namespace {

using Identifiers = support::Kmo;

struct Refused {
    const char* id;
    const char* tag;
    const char* source;
    uint32_t code;
    const char* description;  // NULL: the standard text
};

TEST_F(Identifiers, BadTagsIdsAndSourcesAreRefusedWithTheirReasons) {
    const std::string long_tag(33, 'A');
    const Refused cases[] = {
        {"12345", long_tag.c_str(), "mervo_id_source_album", 0x90800009, "Invalid tag value provided"},
        {"12345", "ABCDEG", "mervo_id_source_album", 0x90800009, "Invalid tag value provided"},
        {"12345", " AB CD ", "mervo_id_source_album", 0x90800009, "Invalid tag value provided"},
        {"no-form-at-all", nullptr, "mervo_id_source_rovuid", 0x90800009, "Invalid id value provided"},
        {"nothing", nullptr, "mervo_id_source_album", 0x90800009, "Invalid id value provided"},
        // A vxuid of a type that names no context.
        {"10ABCDEF00003039", nullptr, "mervo_id_source_album", 0x90800009, "Invalid id value provided"},
        {"12345", "ABCDEF", "mervo_id_source_unknown", 0x90800001, nullptr},
        {"-ABCDEF", nullptr, "mervo_id_source_album", 0x90800001, nullptr},
        {"12345-", nullptr, "mervo_id_source_album", 0x90800001, nullptr},
        {"", "ABCDEF", "mervo_id_source_album", 0x90800001, nullptr},
        {"12345", "ABCDEF", "", 0x90800001, nullptr},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.id);
        mervo_kmo_handle kmo = nullptr;
        EXPECT_RESULT(mervo_manager_kmo_create_from_id(refused.id, refused.tag, refused.source, &kmo), refused.code);
        EXPECT_EQ(kmo, nullptr);
        EXPECT_EQ(mervo_manager_error_info()->error_code, refused.code);
        if (refused.description) {
            EXPECT_STREQ(mervo_manager_error_info()->description, refused.description);
        }
    }
    EXPECT_RESULT(mervo_manager_kmo_create_from_id("12345", "ABCDEF", "mervo_id_source_album", nullptr), 0x90800001);
}

TEST_F(Identifiers, AWellFormedIdGetsAsFarAsTheXmlBackedObjects) {
    mervo_kmo_handle kmo = nullptr;
    // A tag padded with blanks, TUI and tag in one text, a vxuid of a video work under a source outside the table.
    EXPECT_RESULT(mervo_manager_kmo_create_from_id(" 12345 ", " abcdef\t", "mervo_id_source_album", &kmo), 0x9080000B);
    EXPECT_RESULT(mervo_manager_kmo_create_from_id("12345-ABCDEF", nullptr, "mervo_id_source_track", &kmo), 0x9080000B);
    EXPECT_RESULT(mervo_manager_kmo_create_from_id("04ABCDEF00003039", nullptr, "elsewhere", &kmo), 0x9080000B);
    EXPECT_RESULT(mervo_manager_kmo_create_from_id("1+ABCDEF+12345", nullptr, "MERVO_ID_SOURCE_ROVUID", &kmo),
                  0x9080000B);
    EXPECT_EQ(kmo, nullptr);
}

}  // namespace
