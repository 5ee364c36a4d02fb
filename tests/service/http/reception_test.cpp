#include <string>
#include <vector>

#include "scripted.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Reception : scripted::Fixture {};

struct ParseCase {
    const char* name;
    std::vector<std::string> chunks;
    vorn_result result;
    std::vector<std::string> headers;  // after the three pseudo-headers; all of them when the status line fails
    std::vector<std::string> bodies;
};

const std::string long_line = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(70000, 'x');

const ParseCase parse_cases[] = {
    {"EmptyBody", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, 0, {"Content-Length=0"}, {}},
    {"NoReason", {"HTTP/1.1 200\r\n\r\n"}, 0x90140089, {}, {}},
    {"StatusZero", {"HTTP/1.1 0 Nothing\r\n\r\n"}, 0x90140089, {}, {}},
    {"BytesBeforeTheVersionAreDropped", {"junk\r\nHT", "TP/1.0 204 No Content\r\n\r\n"}, 0, {}, {}},
    {"BodyInThreeReads",
     {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", "def", "ghi"},
     0,
     {"Content-Length=9"},
     {"0+3/9 abc", "3+3/9 def", "6+3/9 ghi"}},
    {"LineFeedsAlone", {"HTTP/1.1 200 OK\nContent-Length: 2\n\nhi"}, 0, {"Content-Length=2"}, {"0+2/2 hi"}},
    {"HeaderWithoutColonHasEmptyValue",
     {"HTTP/1.1 200 OK\r\nX-Flag\r\n  Padded  :  value \t\r\nContent-Length: 0\r\n\r\n"},
     0,
     {"X-Flag=", "Padded=value", "Content-Length=0"},
     {}},
    {"NegativeLength", {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"}, 0x90140089, {}, {}},
    {"OverflowingLength", {"HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n"}, 0x90140089, {}, {}},
    {"RepeatedLengthThatAgrees",
     {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi"},
     0,
     {"Content-Length=2", "Content-Length=2"},
     {"0+2/2 hi"}},
    {"LengthsThatDisagree",
     {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\nhello"},
     0x90140089,
     {"Content-Length=2"},
     {}},
    {"LengthsThatDisagreeAfterZero",
     {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nhello"},
     0x90140089,
     {"Content-Length=0"},
     {}},
    {"LineWithoutEndPast64KiB", {long_line}, 0x90140089, {}, {}},
    {"TimeOut", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab"}, 0x90140084, {"Content-Length=5"}, {"0+2/5 ab"}},
};

TEST_F(Reception, ParsesStatusHeadersAndBody) {
    for (const ParseCase& row : parse_cases) {
        SCOPED_TRACE(row.name);
        scripted::script.chunks.assign(row.chunks.begin(), row.chunks.end());
        scripted::Seen seen;
        auto http = handle(seen);
        EXPECT_RESULT(get(http.get()), row.result);

        std::vector<std::string> headers = scripted::lines_of(seen, "header ");
        if (headers.size() >= 3 && headers[0].starts_with("http_version=HTTP/1.")) {
            EXPECT_TRUE(headers[1].starts_with("http_status_code=2"));
            headers.erase(headers.begin(), headers.begin() + 3);
        }
        EXPECT_EQ(headers, row.headers);
        EXPECT_EQ(scripted::lines_of(seen, "body "), row.bodies);
        // A failure closes the connection.
        EXPECT_EQ(scripted::script.calls.back() == "disconnect", row.result != 0);
    }
}

TEST_F(Reception, PseudoHeadersComeFirst) {
    scripted::script.chunks = {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen;
    auto http = handle(seen);
    ASSERT_OK(get(http.get()));
    EXPECT_THAT(scripted::lines_of(seen, "header "), ElementsAre("http_version=HTTP/1.1", "http_status_code=404",
                                                                 "http_status_reason=Not Found", "Content-Length=0"));
}

TEST_F(Reception, SecondResponseOfOneReadServesTheNextRequest) {
    scripted::script.chunks = {
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo"};
    scripted::Seen seen;
    auto http = handle(seen);
    ASSERT_OK(get(http.get()));
    ASSERT_OK(get(http.get()));
    EXPECT_THAT(scripted::lines_of(seen, "body "), ElementsAre("0+3/3 one", "0+3/3 two"));
    EXPECT_THAT(scripted::lines_of(seen, "status 3 "), ElementsAre("82"));
}

TEST_F(Reception, ConnectionCloseEndsTheConnectionAndTheNextRequestConnectsAgain) {
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n",
                               "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen;
    auto http = handle(seen);
    ASSERT_OK(get(http.get()));
    EXPECT_EQ(seen.lines.back(), "status 4 0");
    ASSERT_OK(get(http.get()));

    std::vector<std::string> connects;
    for (const std::string& call : scripted::script.calls) {
        if (call.starts_with("connect") || call == "disconnect") connects.push_back(call.substr(0, 7));
    }
    EXPECT_THAT(connects, ElementsAre("connect", "disconn", "connect"));
}

TEST_F(Reception, AbortFromAHeaderClosesTheConnection) {
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nX-Stop: now\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen{.abort_at_header = "X-Stop"};
    auto http = handle(seen);
    EXPECT_RESULT(get(http.get()), 0x101401A0);
    EXPECT_EQ(scripted::script.calls.back(), "disconnect");
    EXPECT_EQ(seen.lines.back(), "status 4 0");
}

TEST_F(Reception, AbortWhileReceivingKeepsTheConnectionButNotForTheNextRequest) {
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nol", "d!",
                               "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew"};
    scripted::Seen seen{.abort_at_event = 3};
    auto http = handle(seen);
    EXPECT_RESULT(get(http.get()), 0x101401A0);
    EXPECT_NE(scripted::script.calls.back(), "disconnect");
    EXPECT_THAT(scripted::lines_of(seen, "status 4"), IsEmpty());

    // The rest of the old response is not taken for the new one's.
    scripted::script.chunks.pop_front();
    ASSERT_OK(get(http.get()));
    EXPECT_THAT(scripted::lines_of(seen, "body "), ElementsAre("0+3/3 new"));
    EXPECT_EQ(std::count(scripted::script.calls.begin(), scripted::script.calls.end(), "disconnect"), 1);
}

TEST_F(Reception, HeadCarriesHostCredentialsHeadersAndLength) {
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen;
    auto http = handle(seen, "proxy.invalid:3128");
    ASSERT_OK(vorn_http_proxy_credentials_set(http.get(), "u", "p"));
    vorn::StringMap headers;
    ASSERT_OK(headers.insert("User-Agent", "test"));
    ASSERT_OK(vorn_http_request(http.get(), "POST", "example.invalid/q?a=1", headers.record(), "body", 4));

    ASSERT_GE(scripted::script.calls.size(), 3u);
    EXPECT_EQ(scripted::script.calls[0], "connect proxy.invalid:3128 proxy=1 timeout=30000");
    EXPECT_EQ(scripted::script.calls[1],
              "POST http://example.invalid/q?a=1 4\n"
              "Host: example.invalid\r\nProxy-Authorization: Basic dTpw\r\nUser-Agent: test\r\n"
              "Content-Length: 4\r\n\r\n");
    EXPECT_EQ(scripted::script.calls[2], "body body");
    EXPECT_THAT(scripted::lines_of(seen, "status 2 "), ElementsAre("96", "4"));
}

TEST_F(Reception, ATableWithoutReceiveIsRefusedAndNullRestoresTheBuiltIn) {
    vorn_http_provider broken = scripted::transport;
    broken.receive = nullptr;
    EXPECT_RESULT(vorn_http_set_provider(&broken), 0x90140001);

    // The scripted table is still in force.
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen;
    auto http = handle(seen);
    EXPECT_OK(get(http.get()));

    // The built-in one refuses port 0 before it touches the network.
    ASSERT_OK(vorn_http_set_provider(nullptr));
    auto builtin = handle(seen);
    EXPECT_RESULT(get(builtin.get(), "http://127.0.0.1:0/"), 0x90140001);
}

TEST_F(Reception, OptionsReachTheTransport) {
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    scripted::Seen seen;
    auto http = handle(seen);
    ASSERT_OK(vorn_http_option_set(http.get(), vorn_http_option_timeout, "1234"));
    ASSERT_OK(vorn_http_option_set(http.get(), vorn_http_option_timeout, ""));
    ASSERT_OK(vorn_http_option_set(http.get(), vorn_http_option_netintf, "127.0.0.1"));
    ASSERT_OK(vorn_http_option_set(http.get(), "unknown", "1"));
    EXPECT_RESULT(vorn_http_option_set(http.get(), "", "1"), 0x90140001);
    ASSERT_OK(get(http.get()));
    EXPECT_EQ(scripted::script.calls[0], "connect example.invalid:80 proxy=0 timeout=30000 interface=127.0.0.1");
}

TEST_F(Reception, ARecordOfAnotherKindIsNoHandle) {
    // A record of the query protocol, which begins with its own type value.
    uint32_t other[16] = {0xAB12CDEF};
    auto* wrong = reinterpret_cast<vorn_http_handle*>(other);
    uint8_t retry = 0;
    EXPECT_RESULT(vorn_http_can_retry(wrong, &retry), 0x90140321);
    EXPECT_RESULT(get(wrong), 0x90140321);
    EXPECT_RESULT(vorn_http_delete(wrong), 0x90140321);
    EXPECT_RESULT(vorn_http_can_retry(nullptr, &retry), 0x90140001);
}

}  // namespace

namespace {

TEST_F(Reception, RefusedMemoryFailsCleanly) {
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
        scripted::Seen seen;
        vorn::Ref<vorn_http_handle> http;
        vorn_result result = vorn_http_create(http.out(), "proxy.invalid", 0, scripted::on_status, scripted::on_header,
                                              scripted::on_body, &seen, false);
        if (result == 0) result = vorn_http_proxy_credentials_set(http.get(), "u", "p");
        if (result == 0) result = get(http.get());
        if (!refusal.happened()) {
            EXPECT_OK(result);
        } else if (result != 0) {
            EXPECT_TRUE(vorn_failed(result)) << std::hex << result;
        }
    });
}

TEST_F(Reception, NothingWorksBeforeTheStart) {
    stop_packages();
    scripted::Seen seen;
    EXPECT_RESULT(get(reinterpret_cast<vorn_http_handle*>(&seen)), 0x90140007);
    EXPECT_RESULT(vorn_http_set_provider(nullptr), 0x90140007);
    vorn_http_handle* none = nullptr;
    EXPECT_RESULT(vorn_http_create(&none, nullptr, 0, nullptr, nullptr, nullptr, nullptr, false), 0x90140007);
    EXPECT_RESULT(vorn_http_parse_url("host.invalid", nullptr, 0, nullptr, nullptr), 0x90140007);
}

}  // namespace
