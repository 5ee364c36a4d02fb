// Submits of opaque data above 1 MiB: how the text is cut, in what order the chunks travel, and what a refusal leaves.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr uint64_t mib = 0x100000;
constexpr char euro[] = "\xE2\x82\xAC";

// One submit as the service saw it: the chunk's ORD (empty when the data went whole) and its DATA.
struct Part {
    std::string ord;
    std::string data;
    std::string id;
};

bool whole_characters(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        if ((lead & 0xC0) == 0x80 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

struct Chunks : support::Lookups {
    static Part part_of(const std::string& document) {
        const std::string submit = between(document, R"(CMD="SUBMIT")", "</REQUEST>");
        const size_t data = submit.find("<DATA");
        const size_t opened = submit.find('>', data);
        const size_t closed = submit.find("</DATA>", opened);
        Part part{between(submit, "<ORD>", "</ORD>"), {}, between(submit, "<MULTIPART><ID>", "</ID>")};
        if (data != std::string::npos && closed != std::string::npos)
            part.data = submit.substr(opened + 1, closed - opened - 1);
        return part;
    }

    mervo_result submit(const std::string& data, const char* ident = "s") {
        const mervo_lookup_handle lookup = make();
        EXPECT_OK(lookups->request_add(lookup, "mervo_lookup_type_submit", ident, "test", 0));
        EXPECT_OK(lookups->request_data_set(lookup, ident, "mervo_lookup_data_opaque_data", data.c_str(), 1));
        last = lookup;
        return lookups->execute(lookup, user, nullptr);
    }

    // The submits sent since `from` documents, in the order they travelled.
    std::vector<Part> parts(size_t from = 0) const {
        std::vector<Part> found;
        const auto sent = documents();
        for (size_t i = from; i < sent.size(); ++i) found.push_back(part_of(sent[i]));
        return found;
    }

    mervo_lookup_handle last = nullptr;
};

TEST_F(Chunks, DataUpToOneMebibyteGoesWholeAndMoreInChunksTheFirstOneLast) {
    ASSERT_OK(submit(std::string(mib, 'a'), "whole"));
    auto sent = parts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ord, "");
    EXPECT_EQ(sent[0].data.size(), mib);

    const std::string text = "xy" + std::string(mib - 1, 'b');
    ASSERT_OK(submit(text, "split"));
    sent = parts(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ord, "2");
    EXPECT_EQ(sent[0].data, text.substr(2));
    EXPECT_EQ(sent[1].ord, "1");
    EXPECT_EQ(sent[1].data, "xy");
    EXPECT_EQ(sent[0].id, sent[1].id);
    EXPECT_EQ(documents().back().find(R"(IDENT="HELLO")") != std::string::npos, true);
}

// The cut falls on the second byte of a three-byte character: it moves to the character's end.
TEST_F(Chunks, ACutNeverSplitsACharacter) {
    const std::string text = "aa" + std::string(euro) + std::string(mib - 2, 'c');
    ASSERT_EQ(text.size(), mib + 3);
    ASSERT_OK(submit(text));
    const auto sent = parts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].data, "aa" + std::string(euro));
    EXPECT_TRUE(whole_characters(sent[0].data));
    EXPECT_EQ(sent[1].data + sent[0].data, text);
}

// A chunk that the service refuses ends the submit with its result, and the text is whole again for the next try.
TEST_F(Chunks, ARefusedChunkEndsTheSubmitAndLeavesTheTextWhole) {
    const std::string text = std::string(mib, 'd') + std::string(mib, 'e') + "f";
    service.script_query("s", {.code = 50004, .children = {}});
    EXPECT_RESULT(submit(text), mapped(50004));
    const auto refused = parts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].ord, "3");

    service.script_query("s", {.code = 10000, .children = {}});
    ASSERT_OK(lookups->execute(last, user, nullptr));
    const auto sent = parts(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].ord, "3");
    EXPECT_EQ(sent[1].ord, "2");
    EXPECT_EQ(sent[2].ord, "1");
    EXPECT_EQ(sent[2].data + sent[1].data + sent[0].data, text);
}

}  // namespace
