// Whole transactions: against the stand-in service, whose HTTP, XML and key exchange are not the library's, and
// against a plain peer for what a service should not do.
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "service.h"
#include "service/crypt/cipher_state.h"
#include "service/crypt/crypt.h"
#include "service/http/http.h"
#include "service/query/connection.h"
#include "settings.h"
#include "support/folder.h"
#include "support/plain_server.h"
#include "support/reports.h"

namespace {

using Transaction = vorn::Ref<vorn_yelt_transaction>;

Transaction transaction_to(const std::string& url,
                           const std::vector<std::pair<const char*, const char*>>& options = {}) {
    Transaction made;
    EXPECT_OK(vorn_yelt_transaction_create(made.out(), "1234", nullptr, nullptr));
    EXPECT_OK(vorn_yelt_transaction_set_option(made.get(), yelt_option_override_url, url.c_str()));
    for (const auto& [key, value] : options) EXPECT_OK(vorn_yelt_transaction_set_option(made.get(), key, value));
    return made;
}

void add(vorn_yelt_transaction* transaction, uint32_t type, const char* ident,
         const std::vector<std::pair<const char*, const char*>>& data = {}) {
    vorn::Ref<vorn_hdo_node> request;
    ASSERT_OK(vorn_yelt_request_create(type, request.out()));
    for (const auto& [key, value] : data) EXPECT_OK(vorn_yelt_request_set_data(request.get(), key, value, 0));
    EXPECT_OK(vorn_yelt_transaction_add_request(transaction, request.get(), ident, "svc", 0));
}

std::string response(vorn_yelt_transaction* transaction, const char* ident, uint32_t* code = nullptr) {
    vorn_stream_record* stream = nullptr;
    const vorn_result result = vorn_yelt_transaction_get_response(transaction, ident, &stream, code);
    return result == 0 ? query::drain(stream) : "none";
}

struct StandIn : query::Fixture {
    StandIn() { EXPECT_TRUE(service.start()); }
    ~StandIn() override { service.stop(); }

    std::string url() const { return service.url() + "/yelt/2.0"; }

    support::TemporaryFolder folder;
    mervo::standin::Service service{folder.path()};
};

TEST_F(StandIn, ExchangesKeysOnceAndSendsCompressedAndEnciphered) {
    folder.write("query.xml",
                 R"(<query><answer cmd="LOOKUP" code="10000"><ALBUM><TITLE>A</TITLE></ALBUM></answer></query>)");
    for (int round = 0; round < 2; ++round) {
        const Transaction transaction = transaction_to(url());
        add(transaction.get(), 0x02, "h", {{"yelt_request_data_clientid", "1234"}, {"yelt_request_data_userid", "u7"}});
        add(transaction.get(), 0x01, "r", {{"yelt_request_data_clientid", "1234"}});
        add(transaction.get(), 0x103, "a", {{"yelt_lookup_data_tui", "42"}});
        ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));

        uint32_t code = 0;
        const std::string user = std::to_string(round + 1);
        const std::string registered = support::joined(R"(<RESPONSE IDENT="r" CODE="10000"><USER><IDENT>u)", user,
                                                       "</IDENT><IDENT_TAG>t", user, "</IDENT_TAG></USER></RESPONSE>");
        EXPECT_EQ(response(transaction.get(), "r", &code).substr(0, registered.size()), registered);
        EXPECT_EQ(code, 10000u);
        EXPECT_EQ(response(transaction.get(), "a").substr(0, 75),
                  R"(<RESPONSE IDENT="a" CODE="10000"><ALBUM><TITLE>A</TITLE></ALBUM></RESPONSE>)");
        EXPECT_EQ(response(transaction.get(), "x"), "none");
    }

    // The first transaction of the process exchanged keys; the second did not.
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[0].headers.at("X-VX-Encryption"), "vx-crypt-4; version=2");
    EXPECT_EQ(seen[0].headers.count("X-VX-Compression"), 0u);
    EXPECT_EQ(seen[1].headers.at("X-VX-Encryption"), "vx-crypt-4; version=2; key=" + service.public_key());
    EXPECT_EQ(seen[1].headers.at("X-VX-Compression"), "vx-zip");
    EXPECT_EQ(seen[1].headers.at("User-Agent"), "VORN_YELT 3.06.1.3084");
    EXPECT_EQ(seen[1].headers.at("X-VX-Protocol"), "yelt; version=2");
    EXPECT_EQ(seen[1].body.find("REQUESTS"), std::string::npos);
    EXPECT_NE(seen[1].document.find(R"(<REQUEST CMD="HELLO" IDENT="h">)"), std::string::npos) << seen[1].document;
    EXPECT_NE(seen[1].document.find("<USER>"), std::string::npos);
}

TEST_F(StandIn, WithoutEncryptionNoKeyIsExchangedAndTheBodyIsOnlyCompressed) {
    const Transaction transaction = transaction_to(url(), {{yelt_option_no_encryption, "yes"}});
    add(transaction.get(), 0x12, "n");
    ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
    EXPECT_EQ(response(transaction.get(), "n"), R"(<RESPONSE IDENT="n" CODE="10000"/>)");
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.count("X-VX-Encryption") + seen[0].headers.count("X-VX-Encryption-Accept"), 0u);
    EXPECT_NE(seen[0].document.find(R"(<REQUEST CMD="NOOP" IDENT="n"/>)"), std::string::npos);
}

TEST_F(StandIn, AKeyExchangeWithoutAUsableKeyPostsNothingInTheClear) {
    for (const std::string accept : {"vx-crypt-4; version=2", "vx-crypt-4; version=2; key=00ff"}) {
        service.script_key_exchange(accept);
        const Transaction transaction = transaction_to(url());
        add(transaction.get(), 0x02, "h", {{"yelt_request_data_userid", "secret"}});
        EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x900E0001) << accept;
        yelt_cipher_state* state = nullptr;
        ASSERT_OK(yelt_cipher_state_get(&state));
        EXPECT_EQ(state->server_public_key, nullptr);
        yelt_cipher_state_release(state);
    }
    for (const auto& seen : service.requests()) EXPECT_EQ(seen.body, "");
}

TEST_F(StandIn, RequestsAreFoundByIdentWithoutWildcards) {
    const Transaction transaction = transaction_to(url());
    add(transaction.get(), 0x02, "Hello");
    add(transaction.get(), 0x12, "*");
    vorn_hdo_node* request = nullptr;
    ASSERT_OK(vorn_yelt_transaction_get_request(transaction.get(), "HELLO", &request));
    EXPECT_EQ(query::rendered(request), R"(<REQUEST CMD="HELLO" IDENT="Hello"/>)");
    vorn_hdo_release(request);
    EXPECT_RESULT(vorn_yelt_transaction_get_request(transaction.get(), "?", &request), 0x90110366);
    ASSERT_OK(vorn_yelt_transaction_remove_request(transaction.get(), "*", &request));
    EXPECT_EQ(query::rendered(request), R"(<REQUEST CMD="NOOP" IDENT="*"/>)");
    vorn_hdo_release(request);
    EXPECT_RESULT(vorn_yelt_transaction_get_request(transaction.get(), "*", &request), 0x90110366);
    EXPECT_EQ(response(transaction.get(), "Hello"), "none");
}

TEST_F(StandIn, AFollowUpKeepsHelloOptionsAndServiceNames) {
    const Transaction transaction = transaction_to(url(), {{yelt_option_no_compression, "1"}});
    add(transaction.get(), 0x02, "h");
    add(transaction.get(), 0x12, "n");
    EXPECT_OK(vorn_yelt_transaction_set_format(transaction.get(), "2001", "p", "utf-8"));
    const char *language = nullptr, *preset = nullptr;
    EXPECT_OK(vorn_yelt_transaction_get_format(transaction.get(), &language, &preset, nullptr));
    EXPECT_EQ(language, nullptr);
    EXPECT_STREQ(preset, "p");

    Transaction followup;
    ASSERT_OK(vorn_yelt_transaction_create_followup(transaction.get(), followup.out()));
    add(followup.get(), 0x12, "m");
    ASSERT_OK(vorn_yelt_transaction_send(followup.get()));
    const auto seen = service.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().headers.count("X-VX-Compression"), 0u);
    EXPECT_NE(seen.back().document.find(R"(<REQUEST CMD="HELLO" IDENT="h"/>)"), std::string::npos);
    EXPECT_EQ(seen.back().document.find("NOOP\" IDENT=\"n\""), std::string::npos);
}

struct Plain : query::Fixture {};

std::string found(vorn_yelt_transaction* transaction, const char* ident) {
    vorn_hdo_node* request = nullptr;
    const vorn_result result = vorn_yelt_transaction_get_request(transaction, ident, &request);
    if (result != 0) return "none";
    std::string text = query::rendered(request);
    vorn_hdo_release(request);
    return text;
}

TEST_F(Plain, RequestsOfAnIdentAreFoundInDocumentOrderThoughTheCallerChangesThem) {
    const Transaction transaction = transaction_to("http://127.0.0.1:1/");
    add(transaction.get(), 0x12, "x");
    add(transaction.get(), 0x02, "X");
    vorn::Ref<vorn_hdo_node> renamed;
    ASSERT_OK(vorn_yelt_request_create(0x09, renamed.out()));
    ASSERT_OK(vorn_yelt_transaction_add_request(transaction.get(), renamed.get(), "c", "svc", 0));

    EXPECT_EQ(found(transaction.get(), "X"), R"(<REQUEST CMD="NOOP" IDENT="x"/>)");
    ASSERT_OK(vorn_yelt_transaction_remove_request(transaction.get(), "x", nullptr));
    EXPECT_EQ(found(transaction.get(), "x"), R"(<REQUEST CMD="HELLO" IDENT="X"/>)");

    ASSERT_OK(vorn_hdo_attr_set(renamed.get(), "IDENT", "d"));
    EXPECT_EQ(found(transaction.get(), "c"), "none");
    EXPECT_EQ(found(transaction.get(), "d"), R"(<REQUEST CMD="LIST" IDENT="d"/>)");

    Transaction followup;
    ASSERT_OK(vorn_yelt_transaction_create_followup(transaction.get(), followup.out()));
    EXPECT_EQ(found(followup.get(), "X"), R"(<REQUEST CMD="HELLO" IDENT="X"/>)");

    vorn_hdo_node* taken = nullptr;
    ASSERT_OK(vorn_yelt_transaction_get_request(transaction.get(), "X", &taken));
    ASSERT_OK(vorn_hdo_detach(taken));
    vorn_hdo_release(taken);
    EXPECT_EQ(found(transaction.get(), "X"), "none");
    ASSERT_OK(vorn_yelt_transaction_remove_request(transaction.get(), "d", nullptr));
    EXPECT_EQ(found(transaction.get(), "d"), "none");
}

TEST_F(Plain, AnAnswerThatNeverCompletesIsAServerError) {
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(support::response(""));
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x90160162);
    EXPECT_EQ(response(transaction.get(), "n"), "none");
}

TEST_F(Plain, AConnectionThatTheServiceClosedWhileIdleIsMadeAgain) {
    const std::string answer = support::response(R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"/></RESPONSES>)");
    // Each connection answers one request and is then closed, as an idle one would be.
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        if (!peer.read_request().empty()) peer.send(answer);
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    for (int round = 0; round < 3; ++round) {
        ASSERT_OK(vorn_yelt_transaction_send(transaction.get())) << round;
        EXPECT_EQ(response(transaction.get(), "n").substr(0, 20), R"(<RESPONSE IDENT="n" )");
    }
    EXPECT_EQ(server.connections(), 3);
}

TEST_F(Plain, RefusedMemoryLeavesRequestsFoundOrCleanlyRefused) {
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        Transaction transaction;
        vorn_result result = vorn_yelt_transaction_create(transaction.out(), "1234", nullptr, nullptr);
        for (const char* ident : {"h", "a", "A"}) {
            vorn::Ref<vorn_hdo_node> request;
            if (result == 0) result = vorn_yelt_request_create(ident[0] == 'h' ? 0x02 : 0x12, request.out());
            if (result == 0)
                result = vorn_yelt_transaction_add_request(transaction.get(), request.get(), ident, "s", 0);
        }
        vorn_hdo_node* found = nullptr;
        if (result == 0) result = vorn_yelt_transaction_get_request(transaction.get(), "a", &found);
        vorn_hdo_release(std::exchange(found, nullptr));
        if (result == 0) result = vorn_yelt_transaction_remove_request(transaction.get(), "A", nullptr);
        Transaction followup;
        if (result == 0) result = vorn_yelt_transaction_create_followup(transaction.get(), followup.out());
        if (result == 0) result = vorn_yelt_transaction_get_request(followup.get(), "h", &found);
        vorn_hdo_release(found);
        if (!refusal.happened()) {
            EXPECT_OK(result);
        } else if (result != 0) {
            EXPECT_TRUE(vorn_failed(result)) << std::hex << result;
        }
    });
}

TEST_F(Plain, ARequestWhoseAnswerHadBegunIsNotPostedAgain) {
    const std::string answer = support::response(R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"/></RESPONSES>)");
    std::atomic<int> requests{0};
    // The first connection answers its first request and breaks off in the answer to the second.
    support::PlainServer server([&](support::PlainPeer& peer, int number) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            if (++requests == 2 && number == 0) return peer.send(answer.substr(0, 20));
            peer.send(answer);
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
    EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x9014008B);
    EXPECT_EQ(requests, 2);
    ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(Plain, AnAnswerWithoutKeyIsPlainAndOneThatDoesNotDecipherLeavesTheLastInPlace) {
    std::string long_answer = R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"><PAD>)";
    long_answer += std::string(5000, 'p') + "</PAD></RESPONSE></RESPONSES>";
    const std::vector<std::string> answers = {
        support::response(long_answer, "200 OK", "X-VX-Encryption: vx-crypt-4; version=2\r\n"),
        support::response("not a blob at all", "200 OK", "X-VX-Encryption: vx-crypt-4; version=2; key=00\r\n"),
    };
    std::atomic<size_t> next{0};
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(answers[next++]);
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
    EXPECT_EQ(response(transaction.get(), "n").size(), long_answer.size() - 23);
    EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x101401A0);
    EXPECT_EQ(response(transaction.get(), "n").size(), long_answer.size() - 23);
}

TEST_F(Plain, ArgumentsAreCheckedAsEachOperationOrdersThem) {
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(support::response(R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"/></RESPONSES>)"));
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    vorn_yelt_transaction* const given = transaction.get();
    vorn_stream_record* stream = nullptr;
    vorn_hdo_node* node = nullptr;
    vorn_yelt_transaction* made = nullptr;
    uint32_t word = 0;
    const auto bad = reinterpret_cast<vorn_yelt_transaction*>(&word);
    struct Case {
        const char* what;
        std::function<vorn_result()> call;
        vorn_result expected;
    };
    // Before any answer, get_response tells only that there is none, whatever it is given.
    const std::vector<Case> before = {
        {"no answer yet", [&] { return vorn_yelt_transaction_get_response(given, "n", &stream, nullptr); }, 0x10160003},
        {"no answer, empty ident", [&] { return vorn_yelt_transaction_get_response(given, "", &stream, nullptr); },
         0x10160003},
        {"no answer, no out", [&] { return vorn_yelt_transaction_get_response(given, "n", nullptr, nullptr); },
         0x10160003},
        {"wrong kind", [&] { return vorn_yelt_transaction_get_response(bad, "", nullptr, nullptr); }, 0x90160321},
        {"no transaction", [&] { return vorn_yelt_transaction_get_response(nullptr, "n", &stream, nullptr); },
         0x90160001},
        {"create without out", [&] { return vorn_yelt_transaction_create(nullptr, "1", nullptr, nullptr); },
         0x90160001},
        {"create without client", [&] { return vorn_yelt_transaction_create(&made, nullptr, nullptr, nullptr); },
         0x90160001},
        {"option without key", [&] { return vorn_yelt_transaction_set_option(given, nullptr, "v"); }, 0x90160001},
        {"format without language", [&] { return vorn_yelt_transaction_set_format(given, "", "p", nullptr); },
         0x90160001},
        {"request without ident", [&] { return vorn_yelt_transaction_get_request(given, nullptr, &node); }, 0x90160001},
        {"request without out", [&] { return vorn_yelt_transaction_get_request(given, "n", nullptr); }, 0x90160001},
        {"absent request", [&] { return vorn_yelt_transaction_get_request(given, "z", &node); }, 0x90110366},
        {"remove absent request", [&] { return vorn_yelt_transaction_remove_request(given, "z", nullptr); },
         0x90110366},
        {"follow-up without out", [&] { return vorn_yelt_transaction_create_followup(given, nullptr); }, 0x90160001},
        {"code without out", [&] { return vorn_yelt_response_code_to_error(10000, nullptr); }, 0x90160001},
        {"release wrong kind", [&] { return vorn_yelt_transaction_release(bad); }, 0x90160321},
    };
    for (const Case& given_case : before) EXPECT_RESULT(given_case.call(), given_case.expected) << given_case.what;

    add(given, 0x12, "n");
    ASSERT_OK(vorn_yelt_transaction_send(given));
    const std::vector<Case> after = {
        {"empty ident", [&] { return vorn_yelt_transaction_get_response(given, "", &stream, nullptr); }, 0x90160001},
        {"no out", [&] { return vorn_yelt_transaction_get_response(given, "n", nullptr, nullptr); }, 0x90160001},
        {"absent ident", [&] { return vorn_yelt_transaction_get_response(given, "z", &stream, nullptr); }, 0x10160003},
    };
    for (const Case& given_case : after) EXPECT_RESULT(given_case.call(), given_case.expected) << given_case.what;
    uint32_t code = 0;
    EXPECT_EQ(response(given, "n", &code), R"(<RESPONSE IDENT="n" CODE="10000"/>)");
    EXPECT_EQ(code, 10000u);
}

TEST_F(Plain, APostWritesItsTimingLine) {
    const std::string answer = support::response(R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"/></RESPONSES>)");
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(answer);
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    support::Reports reports;
    ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
    std::vector<std::string> timed;
    for (const std::string& line : reports.take()) {
        if (line.find("http post") != std::string::npos) timed.push_back(line);
    }
    ASSERT_EQ(timed.size(), 1u);
    // Microseconds right-aligned in ten places, the length of the plain document, the result and no text.
    EXPECT_THAT(timed[0],
                testing::MatchesRegex(
                    R"(vorn_yelt_transaction\.cpp: CNT\| *[0-9]{1,10}\|http post\|[1-9][0-9]*\|0x00000000\|\(null\))"));
}

std::string server_key() {
    yelt_cipher_state* state = nullptr;
    EXPECT_OK(yelt_cipher_state_get(&state));
    std::string key = state && state->server_public_key ? state->server_public_key : "none";
    yelt_cipher_state_release(state);
    return key;
}

TEST_F(Plain, AnAnnouncedKeyIsTakenUnlessTheClientCannotUseItAndNoKeyClearsIt) {
    char *public_key = nullptr, *private_key = nullptr;
    ASSERT_OK(vorn_crypt_generate_keypair("vx-crypt-4", 2, &public_key, &private_key));
    const std::string key = support::take_text(public_key);
    support::take_text(private_key);
    const std::string bad_filler = key.substr(0, key.size() - 2) + "\rX";
    const std::vector<std::string> announced = {"key=" + key, "key=" + key.substr(1), "key=" + bad_filler, "key=zz",
                                                "rnd=1"};
    std::atomic<size_t> next{0};
    support::PlainServer server([&](support::PlainPeer& peer, int) {
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            peer.send(
                support::response(R"(<RESPONSES><RESPONSE IDENT="n" CODE="10000"/></RESPONSES>)", "200 OK",
                                  "X-VX-Encryption-Accept: vx-crypt-4; version=2; " + announced[next++] + "\r\n"));
        }
    });
    const Transaction transaction = transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}});
    add(transaction.get(), 0x12, "n");
    for (const std::string& expected : {key, key, key, key, std::string("none")}) {
        ASSERT_OK(vorn_yelt_transaction_send(transaction.get()));
        EXPECT_EQ(server_key(), expected) << next;
    }
}

TEST_F(StandIn, PipelinedTransactionsReportProgressAndCanBeAborted) {
    struct Seen {
        std::vector<uint32_t> events;
        uint32_t abort_at = 0;
    } seen;
    const auto progress = [](void* data, uint32_t event, uint64_t, uint64_t, uint64_t, uint8_t* abort) {
        auto& into = *static_cast<Seen*>(data);
        into.events.push_back(event);
        if (event == into.abort_at) *abort = 1;
    };
    for (const uint32_t abort_at : {0u, 3u}) {
        seen = {.events = {}, .abort_at = abort_at};
        Transaction transaction;
        ASSERT_OK(vorn_yelt_transaction_create(transaction.out(), "1234", progress, &seen));
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction.get(), yelt_option_override_url, url().c_str()));
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction.get(), yelt_option_pipelining, "on"));
        add(transaction.get(), 0x12, "n");
        EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), abort_at ? 0x101401A0 : 0);
        ASSERT_FALSE(seen.events.empty());
        EXPECT_EQ(seen.events.front(), 1u);
        EXPECT_NE(std::find(seen.events.begin(), seen.events.end(), 3u), seen.events.end());
        EXPECT_EQ(response(transaction.get(), "n") != "none", abort_at == 0);
    }
}

// The host that a transaction asks for, as a transport sees it.
std::string asked_host;

vorn_result refuse(void**, const char* address, uint16_t, uint8_t, uint32_t, const char*) {
    asked_host = address;
    return 0x90040088;
}
void none(void*) {}
vorn_result no_head(void*, const char*, const char*, const char*, uint64_t) { return 0; }
vorn_result no_body(void*, const void*, uint64_t) { return 0; }
vorn_result nothing(void*, void*, uint64_t, uint64_t*) { return 0; }
constexpr vorn_http_provider refusing{refuse, none, no_head, no_body, nothing, nullptr};

vorn_result two_addresses(const char*, char* buffer, uint64_t size) {
    vorn_string_copy(buffer, size, "127.0.0.2,127.0.0.3");
    return 0;
}
constexpr vorn_http_provider refusing_two{refuse, none, no_head, no_body, nothing, two_addresses};

// The transaction repeats a post while the HTTP client allows another attempt: a post that fails before it reaches
// the client must not leave the answer of an earlier one standing, or failures of that kind would repeat for ever.
TEST_F(Plain, APostThatFailsBeforeItsRequestAllowsNoOtherAttempt) {
    ASSERT_OK(vorn_http_set_provider(&refusing_two));
    vorn::Owned<vorn::yelt::Connection> connection;
    ASSERT_OK(vorn::yelt::connection_create(connection, "1234", nullptr, nullptr));
    ASSERT_OK(connection->options.insert(yelt_option_no_encryption, "1"));
    ASSERT_OK(vorn::yelt::connection_prepare(*connection));
    const auto ignore = [](void*, yelt_response_record* record, uint8_t*) { yelt_response_record_release(record); };
    const auto can_retry = [&] {
        uint8_t retry = 9;
        EXPECT_OK(vorn_http_can_retry(connection->http.get(), &retry));
        return retry != 0;
    };
    EXPECT_RESULT(vorn::yelt::connection_send(*connection, vorn::yelt::send::finish_multipart | vorn::yelt::send::wait,
                                              nullptr, "<REQUESTS/>", 11, ignore, nullptr),
                  0x90040088);
    ASSERT_TRUE(can_retry());
    EXPECT_RESULT(vorn::yelt::connection_send(*connection, vorn::yelt::send::continue_multipart, nullptr, "<REQUESTS/>",
                                              11, ignore, nullptr),
                  0x90160202);
    EXPECT_FALSE(can_retry());
    connection.reset();
    EXPECT_OK(vorn_http_set_provider(nullptr));
}

TEST_F(Plain, ServiceNamesJoinTheHostName) {
    struct Case {
        std::vector<std::pair<const char*, uint8_t>> added;
        const char* host;
    };
    const std::vector<Case> cases = {
        {{}, "c1234.nil.query.mervo.invalid"},
        {{{"a", 0}, {"b", 0}, {"a", 0}}, "c1234.a-b.query.mervo.invalid"},
        {{{"abc", 0}, {"ab", 0}}, "c1234.abc.query.mervo.invalid"},
        {{{"a", 0}, {"b", 1}, {"c", 0}}, "c1234.b.query.mervo.invalid"},
    };
    ASSERT_OK(vorn_http_set_provider(&refusing));
    for (const Case& given : cases) {
        Transaction transaction;
        ASSERT_OK(vorn_yelt_transaction_create(transaction.out(), "1234", nullptr, nullptr));
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction.get(), yelt_option_no_encryption, "1"));
        for (const auto& [name, replace] : given.added) {
            vorn::Ref<vorn_hdo_node> request;
            ASSERT_OK(vorn_yelt_request_create(0x12, request.out()));
            EXPECT_OK(vorn_yelt_transaction_add_request(transaction.get(), request.get(), "n", name, replace));
        }
        EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x90040088);
        EXPECT_EQ(asked_host, given.host);
    }
    EXPECT_OK(vorn_http_set_provider(nullptr));

    const Transaction transaction = transaction_to("");
    vorn::Ref<vorn_hdo_node> request;
    ASSERT_OK(vorn_yelt_request_create(0x12, request.out()));
    EXPECT_RESULT(vorn_yelt_transaction_add_request(transaction.get(), request.get(), "", "a", 0), 0x90160001);
    EXPECT_RESULT(vorn_yelt_transaction_add_request(transaction.get(), request.get(), "n", nullptr, 0), 0x90160001);
}

// An answer is refused as soon as its declared length passes the largest, without waiting for a byte of its body: the
// peer sends nothing more and keeps the connection open.
TEST_F(Plain, AnAnswerDeclaredAboveTheLargestFailsAtOnce) {
    for (const uint64_t declared : {vorn::settings::query_answer_limit + 1, uint64_t{1} << 40}) {
        SCOPED_TRACE(declared);
        support::PlainServer server([&](support::PlainPeer& peer, int) {
            if (peer.read_request().empty()) return;
            peer.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\n<RESPONSES>");
            peer.wait_for_close();
        });
        const Transaction transaction =
            transaction_to(server.url("/yelt/2.0"), {{yelt_option_no_encryption, "1"}, {yelt_option_timeout, "20000"}});
        add(transaction.get(), 0x12, "n");
        EXPECT_RESULT(vorn_yelt_transaction_send(transaction.get()), 0x90160048);
        EXPECT_EQ(response(transaction.get(), "n"), "none");
    }
}

}  // namespace
