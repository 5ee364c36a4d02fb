// Look-ups executed through the exported interface against the stand-in service: what is sent, what the cache spares,
// and how failures reach the caller.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "lookup/engine/engine.h"
#include "runtime/core/guards.h"
#include "service/query/query.h"
#include "support/plain_server.h"

namespace {

constexpr char album_type[] = "mervo_lookup_type_album";
constexpr char toc_key[] = "mervo_lookup_data_toc";
constexpr char toc[] = "150 14212 29803 44017 60250";
constexpr char album_answer[] =
    "<ALBUM><TUI><ID>204817</ID><TAG>3fa9c1d2e5b70416</TAG></TUI><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE>"
    "</ALBUM>";

// The text between the first `open` after `from` and the next `close`; empty when there is none.
std::string between(const std::string& text, const std::string& open, const std::string& close, size_t from = 0) {
    const size_t start = text.find(open, from);
    if (start == std::string::npos) return {};
    const size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) return {};
    return text.substr(start + open.size(), end - start - open.size());
}

// The result that the service's CODE stands for.
mervo_result mapped(uint32_t code) {
    uint32_t result = 0;
    vorn_yelt_response_code_to_error(code, &result);
    return result;
}

struct Lookup : support::Lookups {
    // The error records that the status callback received.
    std::vector<support::LookupStatus> errors() const {
        std::vector<support::LookupStatus> found;
        for (const auto& status : statuses) {
            if (status.status == MERVO_LOOKUP_STATUS_ERROR) found.push_back(status);
        }
        return found;
    }
};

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

// The same look-up twice, each in a look-up of its own: the cache usage of the requests, or else the user's look-up
// mode, decides whether the service is asked.
TEST_F(Lookup, CacheUsageOrTheUsersModeDecidesWhatTheServiceIsAsked) {
    struct Row {
        const char* usage;  // NULL: none given
        const char* user_mode;
        size_t first_run;
        size_t second_run;
    };
    const Row rows[] = {
        {nullptr, mervo_lookupmode_online, 1, 0},
        {"mervo_lookup_option_value_cache_default", mervo_lookupmode_online, 1, 0},
        {"mervo_lookup_option_value_nocache", mervo_lookupmode_online, 1, 1},
        {"mervo_lookup_option_value_cache_skip_read", mervo_lookupmode_online, 1, 1},
        {"mervo_lookup_option_value_cache_skip_write", mervo_lookupmode_online, 1, 1},
        {"mervo_lookup_option_value_cache_only", mervo_lookupmode_online, 0, 0},
        {nullptr, mervo_lookupmode_online_nocache, 1, 1},
        {nullptr, mervo_lookupmode_online_cacheonly, 0, 0},
        // Given as an option, the cache usage stands and the user's mode is not read.
        {"mervo_lookup_option_value_cache_default", mervo_lookupmode_online_cacheonly, 1, 0},
        {"mervo_lookup_option_value_nocache", mervo_lookupmode_online_cacheonly, 1, 1},
    };
    int number = 0;
    for (const Row& row : rows) {
        const std::string ident = std::string("r").append(std::to_string(++number));
        const std::string row_toc = "150 1000 " + std::to_string(2000 + number);
        ASSERT_OK(mervo_manager_user_option_set(user, mervo_useroption_lookup_mode, row.user_mode));
        service.script_query(ident, {.code = 10001, .children = album_answer});
        std::vector<std::pair<const char*, const char*>> options;
        if (row.usage) options.emplace_back("mervo_lookup_option_cache_usage", row.usage);
        for (const size_t expected : {row.first_run, row.second_run}) {
            const size_t before = documents().size();
            EXPECT_OK(run(make(), album_type, ident.c_str(), {{toc_key, row_toc.c_str()}}, options)) << ident;
            EXPECT_EQ(documents().size() - before, expected)
                << ident << " " << (row.usage ? row.usage : "-") << " " << row.user_mode;
        }
    }
}

TEST_F(Lookup, AUserWithoutServiceIdentityNeedsAutoRegistrationUnlessTheLookUpIsCacheOnly) {
    const mervo_user_handle local = make_user(mervo_userregmode_localonly, "4712");
    EXPECT_RESULT(run(make(), album_type, "a", {{toc_key, toc}}, {}, local), 0x90800168);
    EXPECT_OK(run(make(), album_type, "a", {{toc_key, toc}},
                  {{"mervo_lookup_option_cache_usage", "mervo_lookup_option_value_cache_only"}}, local));
    EXPECT_TRUE(documents().empty());
}

TEST_F(Lookup, ARegistrationThatTheServiceRefusesGivesItsResultAndItsMessage) {
    service.script_query("HELLO",
                         {.code = 50005, .children = "<ERROR><MESSAGE>client 4713 is unknown</MESSAGE></ERROR>"});
    const char* text = nullptr;
    const mervo_result result = mervo_manager_user_register(mervo_userregmode_online, "4713", "aa", "1.0", &text);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(result & 0x80000000u);
    EXPECT_EQ(result & 0xFFFFu, mapped(50005) & 0xFFFFu);
    const mervo_error_info* info = mervo_manager_error_info();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->description, nullptr);
    EXPECT_STREQ(info->description, "client 4713 is unknown");
}

TEST_F(Lookup, AHelloThatTheServiceRefusesEndsTheLookUpWithItsMessageInTheStatusCallback) {
    service.script_query("HELLO", {.code = 50006, .children = "<ERROR><MESSAGE>user u1 is unknown</MESSAGE></ERROR>"});
    EXPECT_RESULT(run(make(), album_type, "a", {{toc_key, toc}}), mapped(50006));
    const auto reported = errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].size, 24u);
    EXPECT_EQ(reported[0].code, mapped(50006));
    EXPECT_EQ(reported[0].message, "user u1 is unknown");
}

// A look-up by external id reads its object through a chained request; a video object is its own.
TEST_F(Lookup, ALookUpByExternalIdAsksForItsObjectInAChainedRequest) {
    EXPECT_OK(run(make(), "mervo_lookup_type_video_product", "v", {{"mervo_lookup_data_id", "x-77"}}));
    EXPECT_OK(run(make(), "mervo_lookup_type_video_obj", "o", {{"mervo_lookup_data_id", "x-78"}}));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    const std::string chained = between(sent[0], R"(IDENT="OBJECT_v")", "</REQUEST>");
    EXPECT_NE(chained.find("<IDENT>v</IDENT>"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[1].find("OBJECT_"), std::string::npos) << sent[1];
}

TEST_F(Lookup, TheCallbackHearsConnectingSendingAndReceivingAndMayAbort) {
    service.script_query("a", {.code = 10001, .children = album_answer});
    ASSERT_OK(run(make(), album_type, "a", {{toc_key, toc}}));
    std::vector<uint32_t> network;
    for (const auto& status : statuses) {
        if (status.status < 8 || status.status > 11) continue;
        if (network.empty() || network.back() != status.status) network.push_back(status.status);
        const bool progress = status.status == 9 || status.status == 10;
        EXPECT_EQ(status.size, progress ? 32u : 8u) << status.status;
    }
    EXPECT_EQ(network, (std::vector<uint32_t>{8, 9, 10}));
    const auto received = std::ranges::find(statuses, 10u, &support::LookupStatus::status);
    ASSERT_NE(received, statuses.end());
    EXPECT_GT(received->bytes_so_far, 0u);

    abort_asked = true;
    const mervo_result aborted = run(make(), album_type, "b", {{toc_key, "150 300 600"}});
    EXPECT_EQ(aborted & 0xFFFFu, 0x01A0u);
}

// The locale's language and its description go out as the FORMAT of fingerprint look-ups only.
TEST_F(Lookup, OnlyAFingerprintLookUpTakesTheLocaleAsItsFormat) {
    mervo_listmanager_interface lists{};
    lists.locale_info_get = [](mervo_locale_handle, const char** group, const char** language, const char** region,
                               const char** descriptor, const char** revision) -> mervo_result {
        for (const char** out : {group, region, descriptor, revision}) {
            if (out) *out = nullptr;
        }
        *language = "ger";
        return 0;
    };
    auto& kept = sdkmgr::lookup::interfaces().lists;
    const mervo_listmanager_interface* started = kept;
    kept = &lists;
    const vorn::Finally restore([&] { kept = started; });
    int somewhere = 0;
    const auto locale = reinterpret_cast<mervo_locale_handle>(&somewhere);

    const mervo_lookup_handle by_toc = make();
    ASSERT_OK(lookups->request_add(by_toc, album_type, "t", "test", 0));
    ASSERT_OK(lookups->request_data_set(by_toc, "t", toc_key, toc, 1));
    ASSERT_OK(lookups->execute(by_toc, user, locale));
    const mervo_lookup_handle by_print = make();
    ASSERT_OK(lookups->request_add(by_print, album_type, "f", "test", 0));
    ASSERT_OK(lookups->request_data_set(by_print, "f", "mervo_lookup_data_fpx_querydata", "AbCd", 1));
    ASSERT_OK(lookups->execute(by_print, user, locale));

    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].find("<FORMAT"), std::string::npos) << sent[0];
    const std::string format = between(sent[1], "<FORMAT", "</REQUESTS>");
    EXPECT_NE(format.find("Europe/German"), std::string::npos) << sent[1];
}

// A service that cannot be reached, or answers what is no answer, reaches the callback with the result and a text
// that says where to look.
TEST_F(Lookup, TransportFailuresReachTheCallbackWithTheirResultAndAText) {
    support::PlainServer garbage([](support::PlainPeer& peer, int) {
        if (!peer.read_request().empty()) peer.send("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nnot xml");
    });
    support::PlainServer closing([](support::PlainPeer& peer, int) { peer.read_request(); });
    struct Row {
        std::string url;
        const char* text;
    };
    const Row rows[] = {
        {"http://127.0.0.1:1/yelt/2.0", ""},
        {garbage.url("/yelt/2.0"), "The client received an unusual response from the Server"},
        {closing.url("/yelt/2.0"), "The client timed out or was disconnected"},
    };
    int number = 0;
    for (const Row& row : rows) {
        statuses.clear();
        const mervo_lookup_handle lookup = make();
        ASSERT_OK(lookups->option_set(lookup, "mervo_lookup_option_serviceurl", row.url.c_str()));
        const std::string ident = std::string("t").append(std::to_string(++number));
        const mervo_result result = run(lookup, album_type, ident.c_str(), {{toc_key, toc}});
        EXPECT_TRUE(result & 0x80000000u) << row.url;
        const auto reported = errors();
        ASSERT_EQ(reported.size(), 1u) << row.url;
        EXPECT_EQ(reported[0].code, result) << row.url;
        EXPECT_EQ(reported[0].message.rfind(row.text, 0), 0u) << std::hex << result << " " << reported[0].message;
    }
}

}  // namespace
