#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runtime/io/socket.h"
#include "scripted.h"
#include "support/plain_server.h"

namespace {

using support::PlainPeer;
using support::PlainServer;
using testing::ElementsAre;

// The built-in transport over the library's sockets.
struct Client : support::Fixture {
    Client() : Fixture({vorn::steps::http}) {}

    vorn::Ref<vorn_http_handle> handle(scripted::Seen& seen, uint32_t timeout_ms = 0, const char* proxy = nullptr,
                                       bool asynchronous = false) {
        vorn::Ref<vorn_http_handle> made;
        EXPECT_OK(vorn_http_create(made.out(), proxy, timeout_ms, scripted::on_status, scripted::on_header,
                                   scripted::on_body, &seen, asynchronous));
        return made;
    }

    static vorn_result get(vorn_http_handle* handle, const std::string& url) {
        return vorn_http_request(handle, "GET", url.c_str(), nullptr, nullptr, 0);
    }
};

// What a fault does to the first request; true when the connection goes on.
using Fault = std::function<bool(PlainPeer&)>;

// Answers "fine" to every request but the first, which gets the fault.
struct FaultyServer {
    explicit FaultyServer(Fault fault)
        : fault_(std::move(fault)), server([this](PlainPeer& peer, int) {
              for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
                  if (served_++ == 0 && fault_) {
                      if (!fault_(peer)) return;
                  } else {
                      peer.send(support::response("fine"));
                  }
              }
          }) {}

    Fault fault_;
    std::atomic<int> served_{0};
    PlainServer server;
};

struct FaultCase {
    const char* name;
    Fault fault;
    vorn_result result;
    uint32_t timeout_ms = 5000;
    uint32_t abort_at_event = 0;
    bool refused = false;
    bool with_body = false;
};

const FaultCase fault_cases[] = {
    {"Refused", nullptr, 0x90040088, 5000, 0, true},
    {"Reset",
     [](PlainPeer& peer) {
         peer.reset();
         return false;
     },
     0x9014008B},
    {"CutInTheHead",
     [](PlainPeer& peer) {
         peer.send("HTTP/1.1 200 OK\r\nContent-Le");
         return false;
     },
     0x9014008B},
    {"CutInTheBody",
     [](PlainPeer& peer) {
         peer.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd");
         return false;
     },
     0x9014008B},
    {"SilentUntilTheTimeOut",
     [](PlainPeer& peer) {
         peer.wait_for_close();
         return false;
     },
     0x90140084, 200},
    {"Garbage",
     [](PlainPeer& peer) {
         peer.send("HTTP/1.1 two hundred OK\r\n\r\n");
         peer.wait_for_close();
         return false;
     },
     0x90140089},
    {"OneByteAtATime",
     [](PlainPeer& peer) {
         for (const char byte : support::response("fine")) peer.send(std::string(1, byte));
         return true;
     },
     0},
    {"AbortWhileConnecting", nullptr, 0x101401A0, 5000, 1},
    {"AbortAfterTheHead", nullptr, 0x101401A0, 5000, 2},
    {"AbortWithTheBodyDue", nullptr, 0x101401A0, 5000, 2, false, true},
    {"AbortWhileReceiving", nullptr, 0x101401A0, 5000, 3},
};

TEST_F(Client, EachNetworkFaultEndsInTimeWithItsCodeAndTheNextRequestWorks) {
    for (const FaultCase& row : fault_cases) {
        SCOPED_TRACE(row.name);
        FaultyServer faulty(row.fault);
        support::RefusingPort refusing;
        scripted::Seen seen{.abort_at_event = row.abort_at_event};
        auto http = handle(seen, row.timeout_ms);

        const std::string url =
            row.refused ? "http://127.0.0.1:" + std::to_string(refusing.port()) + "/" : faulty.server.url();
        const auto start = std::chrono::steady_clock::now();
        const vorn_result result =
            row.with_body ? vorn_http_request(http.get(), "POST", url.c_str(), nullptr, "x", 1) : get(http.get(), url);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_RESULT(result, row.result);
        EXPECT_LT(elapsed, std::chrono::milliseconds(row.timeout_ms) * (row.result == 0x90140084 ? 3 : 1));

        seen.lines.clear();
        EXPECT_OK(get(http.get(), faulty.server.url()));
        EXPECT_THAT(scripted::lines_of(seen, "body "), ElementsAre("0+4/4 fine"));
    }
}

TEST_F(Client, RequestThroughAProxyWithCredentials) {
    PlainServer proxy([](PlainPeer& peer, int) {
        const std::string request = peer.read_request();
        const bool proper = request.starts_with("GET http://example.invalid/thing HTTP/1.1\r\n") &&
                            request.find("\r\nProxy-Authorization: Basic dTpw\r\n") != std::string::npos &&
                            request.find("\r\nHost: example.invalid\r\n") != std::string::npos;
        peer.send(support::response(proper ? "proxied" : request, proper ? "200 OK" : "400 Bad Request"));
    });
    scripted::Seen seen;
    auto http = handle(seen, 0, ("127.0.0.1:" + std::to_string(proxy.port())).c_str());
    ASSERT_OK(vorn_http_proxy_credentials_set(http.get(), "u", "p"));
    ASSERT_OK(get(http.get(), "example.invalid/thing"));
    EXPECT_THAT(scripted::lines_of(seen, "body "), ElementsAre("0+7/7 proxied"));
}

TEST_F(Client, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
    PlainServer server([](PlainPeer& peer, int) {
        // All three have come before the first answer goes out.
        std::string answers;
        for (const char* body : {"one", "two", "three"}) {
            if (peer.read_request().empty()) return;
            answers += support::response(body);
        }
        peer.send(answers);
        peer.wait_for_close();
    });
    scripted::Seen seen;
    auto http = handle(seen, 0, nullptr, true);
    for (int i = 0; i < 3; ++i) ASSERT_OK(get(http.get(), server.url()));
    ASSERT_OK(vorn_http_wait(http.get()));
    EXPECT_THAT(scripted::lines_of(seen, "body "), ElementsAre("0+3/3 one", "0+3/3 two", "0+5/5 three"));
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(Client, WaitAnswersWhatWentWrongOnTheWorker) {
    PlainServer server([](PlainPeer& peer, int) { peer.wait_for_close(); });
    scripted::Seen seen;
    auto http = handle(seen, 200, nullptr, true);
    ASSERT_OK(get(http.get(), server.url()));
    EXPECT_RESULT(vorn_http_wait(http.get()), 0x90140084);
    EXPECT_OK(vorn_http_wait(http.get()));
}

// The sends of each connection that the calling thread used in the scope.
std::vector<uint64_t> counted_sends;

void count_sends(void*, const char* host, uint64_t, uint64_t, uint64_t sends, uint64_t, uint64_t, uint64_t, uint64_t,
                 uint64_t, uint8_t, uint8_t) {
    if (host) counted_sends.push_back(sends);
}

TEST_F(Client, SmallRequestsGoOutInOneSend) {
    PlainServer server([](PlainPeer& peer, int) {
        while (!peer.read_request().empty()) peer.send(support::response(""));
    });
    counted_sends.clear();
    vorn_socket_stats_set_callback(count_sends);
    scripted::Seen seen;
    auto http = handle(seen);
    vorn::StringMap headers;
    ASSERT_OK(headers.insert("X-Pad", std::string(330, 'p').c_str()));
    for (const size_t body_size : {700, 800}) {
        const std::string body(body_size, 'b');
        vorn_socket_stats_scope* scope = nullptr;
        vorn_socket_stats_begin(nullptr, &scope);
        ASSERT_OK(
            vorn_http_request(http.get(), "POST", server.url().c_str(), headers.record(), body.data(), body.size()));
        vorn_socket_stats_end(scope);
    }
    vorn_socket_stats_set_callback(nullptr);
    EXPECT_THAT(counted_sends, ElementsAre(1, 2));
}

}  // namespace
