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

TEST_F(Identifiers, AWellFormedIdMakesAnXmlBackedObject) {
    // A tag padded with blanks, TUI and tag in one text, a vxuid of a video work under a source outside the table.
    const struct {
        const char* id;
        const char* tag;
        const char* source;
        const char* context;
    } forms[] = {
        {" 12345 ", " abcdef\t", "mervo_id_source_album", "mervo_ctx_album"},
        {"12345-ABCDEF", nullptr, "mervo_id_source_track", "mervo_ctx_track"},
        {"04ABCDEF00003039", nullptr, "elsewhere", "mervo_ctx_video_work"},
        {"1+ABCDEF+12345", nullptr, "MERVO_ID_SOURCE_ROVUID", "mervo_ctx_album"},
    };
    for (const auto& row : forms) {
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(mervo_manager_kmo_create_from_id(row.id, row.tag, row.source, &kmo));
        const char* context = nullptr;
        EXPECT_OK(mervo_manager_kmo_get_type(kmo, &context));
        EXPECT_STREQ(context, row.context);
        EXPECT_OK(mervo_manager_kmo_release(kmo));
    }
}

}  // namespace
