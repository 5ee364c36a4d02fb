#include "service/content/content.h"

#include <map>
#include <string>
#include <vector>

#include "runtime/codec/blob.h"
#include "runtime/containers/stringmap.h"
#include "settings.h"
#include "support/fixture.h"
#include "support/output.h"
#include "support/plain_server.h"

namespace {

using support::PlainPeer;
using support::PlainServer;

struct Content : support::Fixture {
    Content() : Fixture({vorn::steps::cds}) {}

    // Answers each request by the first line of `answers` whose key its request line holds.
    PlainServer server{[this](PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            server.note(request);
            const std::string line = request.substr(0, request.find("\r\n"));
            std::string answer = support::response("no route", "500 Internal Server Error");
            for (const auto& [key, reply] : answers) {
                if (line.find(key) != std::string::npos) answer = reply;
            }
            answer.replace(answer.find("$PORT") == std::string::npos ? 0 : answer.find("$PORT"),
                           answer.find("$PORT") == std::string::npos ? 0 : 5, std::to_string(server.port()));
            peer.send(answer);
            if (answer.find("Connection: close") != std::string::npos) return;
        }
    }};
    std::map<std::string, std::string> answers;

    static vorn::StringMap values(const std::vector<std::pair<const char*, const char*>>& pairs) {
        vorn::StringMap map{vorn::container::case_sensitive};
        for (const auto& [name, value] : pairs) EXPECT_OK(map.insert(name, value));
        return map;
    }

    vorn::StringMap options(const std::vector<std::pair<const char*, const char*>>& more = {}) {
        vorn::StringMap map = values(more);
        override_host = "127.0.0.1:" + std::to_string(server.port());
        EXPECT_OK(map.insert(vorn_cds_override_host, override_host.c_str()));
        return map;
    }

    support::Output fetch(const char* id, const vorn::StringMap& given_options,
                          vorn_cds_progress_callback progress = nullptr, void* data = nullptr) {
        vorn::Ref<vorn_cds_request> request;
        const vorn::StringMap named = values({{"class", "cover"}, {"id", id}, {"tag", "AB"}});
        EXPECT_OK(vorn_cds_create(request.out(), named.record(), "1234", progress, data, given_options.record()));
        return support::output_of(
            [&](void** body, uint64_t* size) { return vorn_cds_fetch(request.get(), body, size); });
    }

    std::string override_host;
};

std::string url_of(const vorn::StringMap& named, const vorn::StringMap& given_options, const char* client = "1234") {
    vorn::Ref<vorn_cds_request> request;
    EXPECT_OK(vorn_cds_create(request.out(), named.record(), client, nullptr, nullptr, given_options.record()));
    char* url = nullptr;
    EXPECT_OK(vorn_cds_get_url(request.get(), &url));
    return support::take_text(url);
}

}  // namespace

inline void vorn_dispose(vorn_cds_request* request) { vorn_cds_release(request); }

namespace {

TEST_F(Content, UrlNamesTheContentAndItsValues) {
    const vorn::StringMap named =
        values({{"class", "cover"}, {"id", "12"}, {"tag", "AB"}, {"size", "300x300"}, {"list", "a,b/c"}});
    EXPECT_EQ(url_of(named, {}), std::string("c1234.cover.") + vorn::settings::content_host +
                                     "/content?id=12&class=cover&tag=AB&size=300x300&list=a%2Cb%2Fc");

    const vorn::StringMap balanced = values({{vorn_cds_network_loadbalance, "yes"}});
    EXPECT_EQ(url_of(named, balanced, "12.34/x"), std::string("c12-34-x.cover.") +
                                                      vorn::settings::content_host_balanced +
                                                      "/content?id=12&class=cover&tag=AB&size=300x300&list=a%2Cb%2Fc");
}

// Every byte but the unreserved ones is encoded: distinct texts give distinct addresses, and none can end its
// parameter, start another or end the request line.
TEST_F(Content, EachNameAndValueHasAnAddressOfItsOwn) {
    struct Case {
        const char* id;
        const char* tail;  // the extra value
        const char* query;
    };
    const Case cases[] = {
        {"a&b", nullptr, "id=a%26b&class=cover&tag=AB"},
        {"a%26b", nullptr, "id=a%2526b&class=cover&tag=AB"},
        {"a+b", nullptr, "id=a%2Bb&class=cover&tag=AB"},
        {"a b", nullptr, "id=a%20b&class=cover&tag=AB"},
        {"x://other/&tag=z#f", nullptr, "id=x%3A%2F%2Fother%2F%26tag%3Dz%23f&class=cover&tag=AB"},
        {"Az09-._~", nullptr, "id=Az09-._~&class=cover&tag=AB"},
        {"\r\n\x7F\xC3\xA9", nullptr, "id=%0D%0A%7F%C3%A9&class=cover&tag=AB"},
        {"12", "n=1&x", "id=12&class=cover&tag=AB&n%3D1%26x=v"},
    };
    const vorn::StringMap host = values({{vorn_cds_override_host, "content.invalid"}});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id);
        vorn::StringMap named = values({{"class", "cover"}, {"id", each.id}, {"tag", "AB"}});
        if (each.tail) {
            EXPECT_OK(named.insert(each.tail, "v"));
        }
        EXPECT_EQ(url_of(named, host), std::string("content.invalid/content?") + each.query);
    }
}

TEST_F(Content, CreateNeedsClassIdAndTag) {
    vorn::Ref<vorn_cds_request> request;
    const vorn::StringMap named = values({{"class", "cover"}, {"id", "12"}});
    EXPECT_RESULT(vorn_cds_create(request.out(), named.record(), "1234", nullptr, nullptr, nullptr), 0x90150001);
    EXPECT_RESULT(vorn_cds_release(reinterpret_cast<vorn_cds_request*>(&answers)), 0x90150321);
    EXPECT_OK(vorn_cds_release(nullptr));
}

struct FetchCase {
    const char* id;
    std::string answer;
    support::Output output;
};

const std::string redirect_to_found =
    "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:$PORT/content?id=found&next\r\n"
    "Content-Length: 0\r\n\r\n";

const FetchCase fetch_cases[] = {
    {"plain", support::response("picture"), {0, "picture"}},
    {"empty", support::response(""), {0, ""}},
    {"found", support::response("moved picture"), {0, "moved picture"}},
    {"redirected", redirect_to_found, {0, "moved picture"}},
    {"nowhere", support::response("", "302 Found"), {0x9015008A, ""}},
    {"absent", support::response("not here", "404 Not Found"), {0x10150003, ""}},
    {"broken", support::response("oops", "500 Internal Server Error"), {0x90150086, ""}},
    {"odd", support::response("", "600 Odd"), {0x90150089, ""}},
    {"unmeasured", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\npicture", {0x90150089, ""}},
    {"cut", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 10\r\n\r\npic", {0x9014008B, ""}},
    {"huge", "HTTP/1.1 200 OK\r\nContent-Length: 4294967297\r\n\r\n", {0x90150048, ""}},
    {"large",
     "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
         std::to_string(vorn::settings::content_answer_limit + 1) + "\r\n\r\npic",
     {0x90150048, ""}},
    {"long",
     "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'p'),
     {0, std::string(200000, 'p')}},
    {"relative", "HTTP/1.1 302 Found\r\nLocation: /content?id=plain\r\nContent-Length: 0\r\n\r\n", {0x90140087, ""}},
};

TEST_F(Content, FetchFollowsRedirectsAndJudgesTheStatus) {
    for (const FetchCase& row : fetch_cases) answers[std::string("id=") + row.id + "&"] = row.answer;
    const vorn::StringMap given = options();
    for (const FetchCase& row : fetch_cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(fetch(row.id, given), row.output);
    }
    EXPECT_NE(server.requests().at(0).find("\r\nUser-Agent: VORN_CDS 3.06.1.3084\r\n"), std::string::npos);
}

TEST_F(Content, RedirectsEndAtTheLimit) {
    answers["id=loop"] =
        "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:$PORT/content?id=loop\r\n"
        "Content-Length: 0\r\n\r\n";
    // Above 10 is the default of 3: the fourth Location is one too many.
    EXPECT_RESULT(fetch("loop", options({{vorn_cds_max_redirects, "20"}})).result, 0x90150164);
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_RESULT(fetch("loop", options({{vorn_cds_max_redirects, "0"}})).result, 0x90150164);
    EXPECT_EQ(server.requests().size(), 5u);
}

struct Progress {
    std::vector<std::string> events;
    uint32_t abort_at = 0;
};

void on_progress(void* data, uint32_t event, uint64_t step, uint64_t received, uint64_t length, uint8_t* abort) {
    auto& progress = *static_cast<Progress*>(data);
    progress.events.push_back(std::to_string(event) + " " + std::to_string(step) + " " + std::to_string(received) +
                              " " + std::to_string(length));
    if (event == progress.abort_at) *abort = 1;
}

TEST_F(Content, ProgressReportsEachStepAndCanAbort) {
    answers["id=plain&"] = support::response("picture");
    Progress progress;
    ASSERT_EQ(fetch("plain", options(), on_progress, &progress), (support::Output{0, "picture"}));
    ASSERT_EQ(progress.events.size(), 3u);
    EXPECT_EQ(progress.events[0], "1 0 0 0");
    EXPECT_TRUE(progress.events[1].starts_with("2 "));
    EXPECT_EQ(progress.events[2], "3 50 50 0");

    Progress aborting{.abort_at = 3};
    EXPECT_EQ(fetch("plain", options(), on_progress, &aborting), (support::Output{0x101401A0, ""}));
}

TEST_F(Content, DecodeOpensBlobsWithTheContentKey) {
    const std::string plain = "the picture";
    void* blob = nullptr;
    uint64_t blob_size = 0;
    ASSERT_OK(vorn_dataencode_encode(plain.data(), plain.size(), &blob, &blob_size,
                                     vorn::blob_flag::enciphered | vorn::blob_flag::compressed,
                                     vorn::settings::content_key.data(), vorn::settings::content_key.size()));

    // The slot holds the input, which goes once its content is out.
    void* decoded = blob;
    uint64_t decoded_size = blob_size;
    ASSERT_OK(vorn_cds_decode(blob, blob_size, &decoded, &decoded_size));
    EXPECT_EQ(std::string(static_cast<char*>(decoded), decoded_size), plain);

    // Not a blob: a slot holding the input keeps it, another slot is emptied.
    void* kept = decoded;
    EXPECT_OK(vorn_cds_decode(decoded, decoded_size, &kept, &decoded_size));
    EXPECT_EQ(kept, decoded);
    void* other = &decoded_size;
    uint64_t other_size = 9;
    EXPECT_OK(vorn_cds_decode(decoded, decoded_size, &other, &other_size));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(other_size, 0u);
    vorn_cds_free_buffer(decoded);

    // A damaged blob fails and leaves the slots alone.
    std::string damaged = "XV1\x03" + std::string(20, 'x');
    void* untouched = nullptr;
    uint64_t untouched_size = 7;
    EXPECT_TRUE(vorn_failed(vorn_cds_decode(damaged.data(), damaged.size(), &untouched, &untouched_size)));
    EXPECT_EQ(untouched_size, 7u);
}

}  // namespace
