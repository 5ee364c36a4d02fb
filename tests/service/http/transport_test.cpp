#include "service/http/transport.h"

#include <string>

#include "service/http/http.h"
#include "support/fixture.h"
#include "support/plain_server.h"

namespace {

using support::PlainPeer;
using support::PlainServer;
using vorn::http::builtin_transport;

struct Transport : support::Fixture {
    Transport() : Fixture({vorn::steps::http}) {}

    static std::string receive(void* connection, vorn_result expected = 0) {
        char buffer[256];
        uint64_t received = 0;
        EXPECT_RESULT(builtin_transport.receive(connection, buffer, sizeof buffer, &received), expected);
        return {buffer, received};
    }
};

TEST_F(Transport, ReconnectsAfterAFailedReceiveButNotAfterATimeOut) {
    // The first connection answers once and hangs up; the second answers everything.
    PlainServer server([](PlainPeer& peer, int number) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(request.substr(0, request.find("\r\n")));
            if (number == 0) return;
        }
    });
    void* connection = nullptr;
    ASSERT_OK(builtin_transport.connect(&connection, "127.0.0.1", server.port(), 0, 100, nullptr));

    ASSERT_OK(builtin_transport.send_head(connection, "GET", "\r\n", "/first", 0));
    EXPECT_EQ(receive(connection), "GET /first HTTP/1.1");
    receive(connection, 0x9004008B);

    ASSERT_OK(builtin_transport.send_head(connection, "GET", "\r\n", "/second", 0));
    EXPECT_EQ(receive(connection), "GET /second HTTP/1.1");
    receive(connection, 0x10040084);
    ASSERT_OK(builtin_transport.send_head(connection, "POST", "\r\n", "/third", 4));
    ASSERT_OK(builtin_transport.send_body(connection, "body", 4));
    EXPECT_EQ(receive(connection), "POST /third HTTP/1.1");
    EXPECT_EQ(server.connections(), 2);

    EXPECT_RESULT(builtin_transport.send_body(connection, "", 0), 0x90140001);
    builtin_transport.disconnect(connection);
    EXPECT_RESULT(builtin_transport.connect(&connection, "", server.port(), 0, 0, nullptr), 0x90140001);
}

}  // namespace
