#include <string>
#include <vector>

#include "scripted.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;

struct Hosts : scripted::Fixture {
    // The addresses that connect was asked for, in order.
    static std::vector<std::string> connects() {
        std::vector<std::string> addresses;
        for (const std::string& call : scripted::script.calls) {
            if (call.starts_with("connect ")) addresses.push_back(call.substr(8, call.find(':') - 8));
        }
        return addresses;
    }

    static bool can_retry(vorn_http_handle* handle) {
        uint8_t retry = 9;
        EXPECT_OK(vorn_http_can_retry(handle, &retry));
        return retry != 0;
    }
};

TEST_F(Hosts, FailedAddressGoesToTriageAndTheRetryTakesTheNext) {
    scripted::script.addresses = "10.0.0.1,10.0.0.2";
    scripted::script.refused = {"10.0.0.1", "10.0.0.2"};
    scripted::Seen seen;
    auto http = handle(seen);

    EXPECT_RESULT(get(http.get(), "http://two.invalid/"), 0x90040088);
    EXPECT_TRUE(can_retry(http.get()));
    EXPECT_RESULT(get(http.get(), "http://two.invalid/"), 0x90040088);
    EXPECT_FALSE(can_retry(http.get()));
    EXPECT_THAT(connects(), ElementsAre("10.0.0.1", "10.0.0.2"));

    // Every address has failed: the host is resolved again, and its addresses leave the list.
    scripted::script.refused.clear();
    scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    EXPECT_OK(get(http.get(), "http://two.invalid/"));
    EXPECT_EQ(scripted::script.resolves, 2);
    EXPECT_EQ(connects().back(), "10.0.0.1");
}

TEST_F(Hosts, AddressesAreHandedOutInTurn) {
    scripted::script.addresses = "10.0.0.1,10.0.0.2,10.0.0.3";
    scripted::script.refused = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    scripted::Seen seen;
    auto first = handle(seen);
    auto second = handle(seen);
    scripted::script.refused.clear();
    for (int i = 0; i < 4; ++i) {
        scripted::script.chunks = {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"};
        EXPECT_OK(get((i % 2 ? second : first).get(), "http://three.invalid/"));
    }
    EXPECT_THAT(connects(), ElementsAre("10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.1"));
    EXPECT_EQ(scripted::script.resolves, 1);
}

TEST_F(Hosts, AConnectThatTimesOutIsTriagedToo) {
    for (const char* proxy : {static_cast<const char*>(nullptr), "proxy.invalid"}) {
        SCOPED_TRACE(proxy ? proxy : "direct");
        scripted::script = {.silent = {"10.0.0.1"}, .addresses = "10.0.0.1,10.0.0.2"};
        scripted::Seen seen;
        auto http = handle(seen, proxy);
        EXPECT_RESULT(get(http.get(), proxy ? "http://example.invalid/" : "http://two.invalid/"), 0x10040084);
        EXPECT_TRUE(can_retry(http.get()));

        scripted::script.chunks = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
        EXPECT_OK(get(http.get(), proxy ? "http://example.invalid/" : "http://two.invalid/"));
        EXPECT_THAT(connects(), ElementsAre("10.0.0.1", "10.0.0.2"));
        // The next round starts with an empty host cache and triage list.
        http.reset();
        ASSERT_OK(vorn_http_shutdown());
        ASSERT_OK(vorn_http_initialize());
        ASSERT_OK(vorn_http_set_provider(&scripted::transport));
    }
}

TEST_F(Hosts, AnotherHostsFailureCountsAgainstTheRetry) {
    scripted::Seen seen;
    auto http = handle(seen);
    scripted::script.addresses = "10.0.1.1";
    scripted::script.refused = {"10.0.1.1", "10.0.0.1"};
    EXPECT_RESULT(get(http.get(), "http://one.invalid/"), 0x90040088);

    scripted::script.addresses = "10.0.0.1,10.0.0.2";
    EXPECT_RESULT(get(http.get(), "http://two.invalid/"), 0x90040088);
    EXPECT_FALSE(can_retry(http.get()));
}

TEST_F(Hosts, AnAddressGivenTwiceCountsOnce) {
    scripted::script.addresses = "10.0.0.1,10.0.0.1";
    scripted::script.refused = {"10.0.0.1"};
    scripted::Seen seen;
    auto http = handle(seen);
    EXPECT_RESULT(get(http.get(), "http://twice.invalid/"), 0x90040088);
    EXPECT_FALSE(can_retry(http.get()));
}

// A caller repeats a request while another attempt is allowed. An abort of the repeated connect ends that, and so does
// a request that fails before it reaches an address: else a caller whose attempts keep failing so would never stop.
TEST_F(Hosts, AbortsAndRequestsThatReachNoAddressEndTheRetries) {
    struct Case {
        const char* what;
        std::string host;  // one of its own for each case: the host cache lives as long as the package
        uint32_t abort_at_event;
        std::string then;
        vorn_result expected;
    };
    const Case cases[] = {
        {"abort at connecting", "http://a.invalid/", 1, "", 0x101401A0},
        {"no address reached", "http://b.invalid/", 0, "\x01", 0x90140087},
    };
    for (const Case& given : cases) {
        scripted::script = {};
        scripted::script.addresses = "10.0.0.1,10.0.0.2";
        scripted::script.refused = {"10.0.0.1"};
        scripted::Seen seen;
        auto http = handle(seen);
        EXPECT_RESULT(get(http.get(), given.host.c_str()), 0x90040088) << given.what;
        ASSERT_TRUE(can_retry(http.get())) << given.what;

        seen.abort_at_event = given.abort_at_event;
        EXPECT_RESULT(get(http.get(), (given.host + given.then).c_str()), given.expected) << given.what;
        EXPECT_FALSE(can_retry(http.get())) << given.what;
        // Neither came as far as the transport's connect.
        EXPECT_THAT(connects(), ElementsAre("10.0.0.1")) << given.what;
    }
}

TEST_F(Hosts, ProxyFailuresAfterConnectingGiveNoRetry) {
    scripted::script.addresses = "10.0.0.9";
    scripted::Seen seen;
    auto http = handle(seen, "proxy.invalid");
    // The proxy hangs up at once, again and again.
    scripted::script.chunks = {};
    EXPECT_RESULT(get(http.get(), "http://example.invalid/"), 0x90140084);
    EXPECT_FALSE(can_retry(http.get()));
    EXPECT_THAT(connects(), ElementsAre("10.0.0.9"));
}

struct UrlCase {
    const char* url;
    vorn_result result;
    const char* host;
    uint16_t port;
    const char* path;
};

const UrlCase url_cases[] = {
    {"example.invalid:8080/path", 0, "example.invalid", 8080, "/path"},
    {"example.invalid/a:b", 0, "example.invalid", 80, "/a:b"},
    {"http://[::1]:81/x", 0, "::1", 81, "/x"},
    {"http://host.invalid", 0, "host.invalid", 80, "/"},
    {"content.invalid/content?id=x://other/", 0, "content.invalid", 80, "/content?id=x://other/"},
    {"http:// spaced.invalid /", 0, "spaced.invalid", 80, "/"},
    {"://", 0x90140087, "", 0, ""},
    {"http://[::1/x", 0x90140087, "", 0, ""},
    {"http://host.invalid:70000/", 0x90140087, "", 0, ""},
    {"", 0x90140001, "", 0, ""},
};

TEST_F(Hosts, UrlsSplitIntoHostPortAndPath) {
    for (const UrlCase& row : url_cases) {
        SCOPED_TRACE(row.url);
        char host[64] = "";
        uint16_t port = 0;
        const char* path = "";
        ASSERT_RESULT(vorn_http_parse_url(row.url, host, sizeof host, &port, &path), row.result);
        EXPECT_STREQ(host, row.host);
        EXPECT_EQ(port, row.port);
        EXPECT_STREQ(path, row.path);
    }
}

TEST_F(Hosts, UrlsWithControlBytesAreRefusedBeforeTheyReachTheLog) {
    scripted::Seen seen;
    auto http = handle(seen);
    support::Reports reports;
    EXPECT_RESULT(get(http.get(), "http://example.invalid/a\r\nX-Injected: 1"), 0x90140087);
    EXPECT_RESULT(get(http.get(), "http://example.invalid/a b"), 0x90140087);
    EXPECT_TRUE(scripted::script.calls.empty());
    for (const std::string& line : reports.take()) EXPECT_EQ(line.find("example.invalid"), std::string::npos) << line;
}

}  // namespace
