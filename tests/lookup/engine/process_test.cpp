// Reading responses by ident, and the element filter that the reader applies.
#include <string>

#include "answers.h"

namespace {

using engine::Answers;
using engine::Node;

// Two RESPONSE elements stand side by side with no common root, so a reader has to pick one out by
// IDENT. Their codes and titles differ, which shows which of them was read.
constexpr char sent[] =
    R"(<RESPONSE IDENT="a" CODE="10001"><ALBUM><TITLE><DISPLAY>Sent</DISPLAY></TITLE></ALBUM></RESPONSE>)"
    R"(<RESPONSE IDENT="b" CODE="10002"><ALBUM><TITLE><DISPLAY>Sent B</DISPLAY></TITLE></ALBUM></RESPONSE>)";

// The path starts below the given RESPONSE. A missing title becomes "none", which none of the
// samples uses as a title.
std::string title(vorn_hdo_node* response) {
    const char* text = nullptr;
    if (vorn_hdo_vxpath_get_string(response, "ALBUM/TITLE/$DISPLAY", nullptr, 0, &text) != 0 || !text) return "none";
    return text;
}

struct Read : Answers {};

// The ident "a" exists as a kept tree and in the transaction, and "b" as a raw answer and in the
// transaction. All codes and titles differ, so each row shows which source won.
TEST_F(Read, AKeptTreeComesBeforeARawAnswerWhichComesBeforeTheTransaction) {
    const engine::Context context = this->context();
    transaction_answer(context.get(), {"a", "b", "c"}, sent);
    raw_answer(context.get(), "b",
               R"(<RESPONSE IDENT="b" CODE="10004"><ALBUM><TITLE><DISPLAY>Raw</DISPLAY></TITLE></ALBUM></RESPONSE>)");
    Node kept = tree(R"(<RESPONSE CODE="10003"><ALBUM><TITLE><DISPLAY>Kept</DISPLAY></TITLE></ALBUM></RESPONSE>)");
    // The tree is kept under "A" and asked for as "a", so idents must compare without regard to
    // case. The tree has no IDENT attribute; the key alone says whose it is.
    ASSERT_OK(context->parsed.insert("A", std::move(kept)));

    struct Row {
        const char* ident;
        uint32_t code;
        const char* title;
    };
    // "B" finds the raw answer stored as "b", so case is ignored there too.
    for (const Row row : {Row{"a", 10003, "Kept"}, Row{"b", 10004, "Raw"}, Row{"B", 10004, "Raw"}}) {
        Node node;
        uint32_t code = 0;
        ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), row.ident, node.out(), &code)) << row.ident;
        EXPECT_EQ(code, row.code) << row.ident;
        EXPECT_EQ(title(node.get()), row.title) << row.ident;
    }
    // An ident that the answer lacks is absent; so is every ident before a transaction.
    uint32_t code = 0;
    // An absent ident gives a result with the top bit clear, unlike the bad arguments below. A
    // caller that tests that bit alone will not notice the absence.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_response_get(context.get(), "c", nullptr, &code), 0x10160003);
    const engine::Context fresh = this->context();
    EXPECT_RESULT(_sdkmgr_lookup_yelt_response_get(fresh.get(), "a", nullptr, &code), 0x10160003);
    // At least one of the two outputs must be asked for. Even an ident that exists is refused when
    // both are null.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_response_get(context.get(), "a", nullptr, nullptr), 0x90800001);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_response_get(nullptr, "a", nullptr, &code), 0x90800001);
}

// With a null node the code is read straight from the source, and parsed stays empty.
TEST_F(Read, ACodeAloneIsReadWithoutKeepingATree) {
    const engine::Context context = this->context();
    transaction_answer(context.get(), {"a", "b"}, sent);
    raw_answer(context.get(), "r", R"(<?xml version="1.0"?><RESPONSE IDENT="r" CODE="50002"><X><Y/></X></RESPONSE>)");
    // "r" comes from a raw answer that starts with an XML declaration, and "b" from the
    // transaction, where the reader first has to get past the RESPONSE of "a".
    for (const auto& [ident, expected] : {std::pair{"r", 50002u}, std::pair{"b", 10002u}}) {
        uint32_t code = 0;
        ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), ident, nullptr, &code));
        EXPECT_EQ(code, expected) << ident;
    }
    EXPECT_TRUE(context->parsed.empty());

    // The raw answer is rewound for each read, so a tree can still be made of it after the code was read.
    Node node;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "r", node.out(), nullptr));
    EXPECT_EQ(xml(node.get()), R"(<RESPONSE IDENT="r" CODE="50002"><X><Y/></X></RESPONSE>)");
}

// The first read keeps the tree in parsed, and later reads of that ident share it instead of
// making another.
TEST_F(Read, AResponseIsReadOnceAndTheSameTreeHandedOutAgain) {
    const engine::Context context = this->context();
    transaction_answer(context.get(), {"a", "b"}, sent);
    Node first, second;
    uint32_t code = 0;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "b", first.out(), &code));
    EXPECT_EQ(code, 10002u);
    // The tree holds only its own RESPONSE.
    EXPECT_EQ(title(first.get()), "Sent B");
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "b", second.out(), nullptr));
    // Both calls must hand out the very same node, not an equal copy, and the second read must not
    // add another entry.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(context->parsed.size(), 1u);

    // A tree read on changes is what a later reader gets; forgetting the ident goes back to the transaction.
    ASSERT_OK(vorn_hdo_attr_set(first.get(), "CODE", "10004"));
    // Asking for the code alone also goes to the kept tree first, so it sees 10004 and not the
    // 10002 that was sent.
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "b", nullptr, &code));
    EXPECT_EQ(code, 10004u);
    // Forgetting drops the kept tree and with it the change made above. The next read parses the
    // transaction again and gives a new tree with code 10002.
    _sdkmgr_lookup_yelt_response_forget(context.get(), "b");
    Node third;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "b", third.out(), &code));
    EXPECT_EQ(code, 10002u);
    EXPECT_NE(third.get(), first.get());
}

// ALBUM and RESPONSE are never closed, so the parser fails after it has already seen a valid start
// with a code.
TEST_F(Read, ADamagedAnswerReportsTheParserAndKeepsNothing) {
    const engine::Context context = this->context();
    raw_answer(context.get(), "r", R"(<RESPONSE IDENT="r" CODE="10000"><ALBUM>)");
    Node node;
    const vorn_result result = _sdkmgr_lookup_yelt_response_get(context.get(), "r", node.out(), nullptr);
    // Only the upper half is compared; the lower 16 bits are left open, so the test does not
    // depend on which parser error is reported.
    EXPECT_EQ(result & 0xFFFF0000, 0x900C0000u) << code(result);
    EXPECT_FALSE(node);
    // No half-built tree may stay behind, since a later read would take it for the finished
    // answer.
    EXPECT_TRUE(context->parsed.empty());
}

// An XID is renamed by its source: vx-content becomes CONTENT, vxglobalid becomes GLOBALID, and
// others keep their name. A CREDIT with neither a role nor a participation becomes ARTIST, and a
// ROLE without ID counts as no role.
TEST_F(Read, TheFilterDropsTranscriptionsAndNamesSourcesAndRolelessCredits) {
    const engine::Context context = this->context();
    raw_answer(context.get(), "f",
               R"(<RESPONSE IDENT="f" CODE="10000"><ALBUM>)"
               R"(<XID DATASOURCE="vx-content" DATATYPE="cover"><IDSTR>c1</IDSTR></XID>)"
               R"(<XID DATASOURCE="vxglobalid"><IDSTR>g1</IDSTR></XID>)"
               R"(<XID DATASOURCE="other"><IDSTR>o1</IDSTR></XID>)"
               R"(<TRANSCRIPTION><TEXT>gone</TEXT><XID DATASOURCE="vx-content"><IDSTR>t</IDSTR></XID></TRANSCRIPTION>)"
               R"(<CREDIT><NAME><DISPLAY>Plain</DISPLAY></NAME></CREDIT>)"
               R"(<CREDIT><ROLE ID="7"/><NAME><DISPLAY>Role</DISPLAY></NAME></CREDIT>)"
               R"(<CREDIT><PARTICIPATION ID="2"/><NAME><DISPLAY>Part</DISPLAY></NAME></CREDIT>)"
               R"(<CREDIT><ROLE/><NAME><DISPLAY>Empty role</DISPLAY></NAME></CREDIT>)"
               R"(</ALBUM></RESPONSE>)");
    Node node;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "f", node.out(), nullptr));
    struct Row {
        const char* path;
        const char* expected;
    };
    // Ordinals count elements of one name after the renaming. The fourth credit, with its empty
    // ROLE, is therefore ARTIST(2), and the second and third are CREDIT(1) and CREDIT(2).
    for (const Row row :
         {Row{"ALBUM/CONTENT/$IDSTR", "c1"}, Row{"ALBUM/GLOBALID/$IDSTR", "g1"}, Row{"ALBUM/XID/$IDSTR", "o1"},
          Row{"ALBUM/ARTIST(1)/NAME/$DISPLAY", "Plain"}, Row{"ALBUM/ARTIST(2)/NAME/$DISPLAY", "Empty role"},
          Row{"ALBUM/CREDIT(1)/NAME/$DISPLAY", "Role"}, Row{"ALBUM/CREDIT(2)/NAME/$DISPLAY", "Part"}}) {
        const char* text = nullptr;
        EXPECT_OK(vorn_hdo_vxpath_get_string(node.get(), row.path, nullptr, 0, &text)) << row.path;
        EXPECT_STREQ(text ? text : "none", row.expected) << row.path;
    }
    // The XID inside TRANSCRIPTION is also from vx-content. A count of one CONTENT shows that it
    // went with its parent and was not lifted into the album; one XID shows that the renamed ones
    // did not stay behind as well.
    for (const auto& [name, expected] :
         {std::pair{"TRANSCRIPTION", 0u}, std::pair{"CONTENT", 1u}, std::pair{"XID", 1u}}) {
        Node album;
        ASSERT_OK(vorn_hdo_child_get(node.get(), "ALBUM", 0, album.out()));
        uint32_t count = 0;
        // Counting a name that does not occur succeeds with 0, as for TRANSCRIPTION here.
        ASSERT_OK(vorn_hdo_child_count(album.get(), name, &count));
        EXPECT_EQ(count, expected) << name;
    }
}

}  // namespace
