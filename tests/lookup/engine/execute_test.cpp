// Look-ups executed through the exported interface against the stand-in service: what is sent, what the cache spares,
// and how failures reach the caller.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "mervo/kmo.h"

namespace {

constexpr char album_type[] = "mervo_lookup_type_album";
constexpr char toc_key[] = "mervo_lookup_data_toc";
constexpr char toc[] = "150 14212 29803 44017 60250";
constexpr char album_answer[] =
    "<ALBUM><TUI><ID>204817</ID><TAG>3fa9c1d2e5b70416</TAG></TUI><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE>"
    "</ALBUM>";

// The text between the first `open` after `from` and the next `close`; empty when there is none.
[[maybe_unused]] std::string between(const std::string& text, const std::string& open, const std::string& close,
                                     size_t from = 0) {
    const size_t start = text.find(open, from);
    if (start == std::string::npos) return {};
    const size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) return {};
    return text.substr(start + open.size(), end - start - open.size());
}

[[maybe_unused]] size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

struct Lookup : support::Lookups {};

TEST_F(Lookup, AnAlbumByTocIsSentWithHelloAndAnsweredByTheService) {
    service.script_query("a1", {.code = 10001, .children = album_answer});
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(run(lookup, album_type, "a1", {{toc_key, toc}}));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"(IDENT="HELLO")"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(R"(IDENT="a1")"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(toc), std::string::npos) << sent[0];
}

}  // namespace
