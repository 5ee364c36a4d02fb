// Look-ups executed through the exported interface against the stand-in service: what is sent, what the cache spares,
// and how failures reach the caller.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "fixture.h"
#include "lookup/engine/engine.h"
#include "manager/users/user.h"
#include "runtime/core/guards.h"
#include "runtime/io/stream.h"
#include "service/query/query.h"
#include "support/clock.h"
#include "support/plain_server.h"

namespace {

constexpr char album_answer[] =
    "<ALBUM><TUI><ID>204817</ID><TAG>3fa9c1d2e5b70416</TAG></TUI><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE>"
    "</ALBUM>";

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
        // An unknown usage is the default, and still keeps the user's mode out.
        {"mervo_lookup_option_value_unknown", mervo_lookupmode_online_cacheonly, 1, 0},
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

    // With auto-registration the service registers the user first, and the application hears of its new text.
    std::vector<std::string> texts;
    ASSERT_OK(mervo_manager_user_set_autoregister(
        local,
        [](void* data, const char*, const char* text) {
            static_cast<std::vector<std::string>*>(data)->push_back(text);
        },
        &texts));
    service.script_query("b", {.code = 10001, .children = album_answer});
    EXPECT_OK(run(make(), album_type, "b", {{toc_key, toc}}, {}, local));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find(R"(CMD="REGISTER")"), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find(R"(IDENT="b")"), std::string::npos) << sent[1];
    EXPECT_EQ(texts.size(), 1u);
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
    const support::RefusingPort refusing;
    struct Row {
        std::string url;
        const char* text;
    };
    const Row rows[] = {
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/yelt/2.0", ""},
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

// Follow-ups are best effort: when their send fails, the primary answers stand and the look-up succeeds. The service
// refuses the HELLO of the second exchange, which the follow-ups make.
TEST_F(Lookup, AFailedFollowUpSendKeepsThePrimaryAnswers) {
    service.script_query("q", {.code = 10002,
                               .children = R"(<ALBUM_MATCH><ALBUM_LOCATOR RANK="1"><XPATH>/ALBUM(1)</XPATH>)"
                                           R"(</ALBUM_LOCATOR></ALBUM_MATCH><ALBUM><TUI><ID>a1</ID><TAG>ta1</TAG>)"
                                           R"(</TUI><TITLE><DISPLAY>Primary Album</DISPLAY></TITLE></ALBUM>)"});
    bool received = false;
    on_status = [&](const support::LookupStatus& status) {
        if (status.status == MERVO_LOOKUP_STATUS_RECEIVING) received = true;
        if (status.status == MERVO_LOOKUP_STATUS_SENDING && received) {
            service.script_query("HELLO", {.code = 50006, .children = "<ERROR><MESSAGE>gone</MESSAGE></ERROR>"});
        }
    };
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(run(lookup, album_type, "q", {{toc_key, toc}}));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("ALBUM_q_0"), std::string::npos) << sent[1];
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, mapped(50006));

    mervo_kmo_handle album = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "q", &album));
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_kmo_render(album, 1, &text));
    EXPECT_NE(std::string(text).find("Primary Album"), std::string::npos) << text;
    mervo_manager_string_free(text);
    mervo_manager_kmo_release(album);
}

// The merges run without the follow-up answers: a track answer is still made of tracks.
TEST_F(Lookup, AFailedFollowUpSendStillRestructuresATrackAnswer) {
    service.script_query("q", {.code = 10002,
                               .children = R"(<ALBUM_MATCH><ALBUM_LOCATOR RANK="1"><XPATH>/ALBUM(1)/TRACK(2)</XPATH>)"
                                           R"(</ALBUM_LOCATOR></ALBUM_MATCH><ALBUM><TUI><ID>a1</ID><TAG>ta1</TAG>)"
                                           R"(</TUI><TITLE><DISPLAY>Primary Album</DISPLAY></TITLE>)"
                                           R"(<TRACK><ORD>1</ORD><TITLE><DISPLAY>One</DISPLAY></TITLE></TRACK>)"
                                           R"(<TRACK><ORD>2</ORD><TITLE><DISPLAY>Two</DISPLAY></TITLE></TRACK>)"
                                           R"(</ALBUM>)"});
    service.script_query("LINK_q", {.code = 10002, .children = {}});
    bool received = false;
    on_status = [&](const support::LookupStatus& status) {
        if (status.status == MERVO_LOOKUP_STATUS_RECEIVING) received = true;
        if (status.status == MERVO_LOOKUP_STATUS_SENDING && received) {
            service.script_query("HELLO", {.code = 50006, .children = "<ERROR><MESSAGE>gone</MESSAGE></ERROR>"});
        }
    };
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(run(lookup, "mervo_lookup_type_track", "q", {{"mervo_lookup_data_track_title", "Two"}},
                  {{"mervo_lookup_option_content", "1"}}));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("LINK_q_0"), std::string::npos) << sent[1];

    mervo_kmo_handle answer = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "q", &answer));
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_kmo_render(answer, 1, &text));
    const std::string rendered = text ? text : "";
    mervo_manager_string_free(text);
    mervo_manager_kmo_release(answer);
    // The matched track stands first, with its album below it; the other track is gone.
    const size_t track = rendered.find("Two"), album = rendered.find("Primary Album");
    ASSERT_NE(track, std::string::npos) << rendered;
    ASSERT_NE(album, std::string::npos) << rendered;
    EXPECT_LT(track, album) << rendered;
    EXPECT_EQ(rendered.find("One"), std::string::npos) << rendered;
}

TEST_F(Lookup, AnOptionStoredWithoutValueFailsTheExecutionBeforeAnythingIsSent) {
    EXPECT_RESULT(run(make(), album_type, "a", {{toc_key, toc}}, {{"mervo_lookup_option_aggressive", ""}}), 0x90800001);
    EXPECT_TRUE(documents().empty());
}

// A second execution starts afresh, while what the first handed out stays readable.
TEST_F(Lookup, ASecondExecutionAnswersAnewAndTheFirstResultStaysValid) {
    const auto title_of = [](mervo_kmo_handle kmo) {
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_kmo_render(kmo, 1, &text));
        std::string rendered = text ? text : "";
        mervo_manager_string_free(text);
        return rendered;
    };
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(lookups->request_add(lookup, album_type, "a", "test", 0));
    ASSERT_OK(lookups->request_data_set(lookup, "a", toc_key, toc, 1));
    ASSERT_OK(lookups->request_option_set(lookup, "a", "mervo_lookup_option_cache_usage",
                                          "mervo_lookup_option_value_nocache"));
    service.script_query("a", {.code = 10001, .children = "<ALBUM><TITLE><DISPLAY>First</DISPLAY></TITLE></ALBUM>"});
    ASSERT_OK(lookups->execute(lookup, user, nullptr));
    mervo_kmo_handle first = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "a", &first));

    service.script_query("a", {.code = 10001, .children = "<ALBUM><TITLE><DISPLAY>Second</DISPLAY></TITLE></ALBUM>"});
    ASSERT_OK(lookups->execute(lookup, user, nullptr));
    mervo_kmo_handle second = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "a", &second));
    EXPECT_NE(title_of(second).find("Second"), std::string::npos);
    EXPECT_NE(title_of(first).find("First"), std::string::npos);
    mervo_manager_kmo_release(first);
    mervo_manager_kmo_release(second);
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].find("IDENT=\"a\""), sent[1].rfind("IDENT=\"a\"")) << sent[1];
}

// The diagnostics options that skip compression and encryption reach the transaction.
TEST_F(Lookup, SkippingCompressionAndEncryptionSendsTheRequestsInTheClear) {
    const auto headers_of_last = [&] { return service.requests().back().headers; };
    service.script_query("a", {.code = 10001, .children = album_answer});
    ASSERT_OK(run(make(), album_type, "a", {{toc_key, toc}}));
    EXPECT_EQ(headers_of_last().count("X-VX-Compression"), 1u);
    EXPECT_EQ(headers_of_last().count("X-VX-Encryption"), 1u);

    ASSERT_OK(_sdkmgr_user_option_store(nullptr, mervo_useropt_skip_compression, "1"));
    ASSERT_OK(_sdkmgr_user_option_store(nullptr, mervo_useropt_skip_encryption, "1"));
    // A user takes the defaults when it is made.
    const mervo_user_handle clear = make_user(mervo_userregmode_online, "4714");
    ASSERT_OK(run(make(), album_type, "b", {{toc_key, "150 300 600"}}, {}, clear));
    EXPECT_EQ(headers_of_last().count("X-VX-Compression"), 0u);
    EXPECT_EQ(headers_of_last().count("X-VX-Encryption"), 0u);
    EXPECT_NE(documents().back().find(R"(IDENT="b")"), std::string::npos);
}

// What a look-up answers for itself: the ident goes into the attribute escaped, the code by the kind of request.
TEST_F(Lookup, AnAnswerMadeHereCarriesItsIdentEscapedAndTheCodeOfItsKind) {
    struct Row {
        uint32_t type;
        const char* code;
    };
    const char* ident = R"(a"b<c&d)";
    for (const Row row : {Row{0x2, "10000"}, Row{0x1000503, "50002"}, Row{0x203, "10004"}}) {
        vorn::Ref<vorn_stream_record> stream;
        ASSERT_OK(_sdkmgr_lookup_yelt_response_synthesize(ident, row.type, stream.out()));
        vorn::Ref<vorn_hdo_node> tree;
        char* root = nullptr;
        ASSERT_OK(vorn_hdo_from_xml_stream(stream.get(), nullptr, tree.out(), &root));
        EXPECT_STREQ(root, "RESPONSE");
        vorn_hdo_free(root);
        const char* read = nullptr;
        ASSERT_OK(vorn_hdo_vxpath_get_string(tree.get(), "@IDENT", nullptr, 0, &read));
        EXPECT_STREQ(read, ident);
        ASSERT_OK(vorn_hdo_vxpath_get_string(tree.get(), "@CODE", nullptr, 0, &read));
        EXPECT_STREQ(read, row.code) << std::hex << row.type;
    }
}

// On a cold cache a cache-only look-up sends nothing, not even its HELLO, and answers that it found nothing.
TEST_F(Lookup, ACacheOnlyLookUpOnAColdCacheSendsNothingAndFindsNothing) {
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(run(lookup, album_type, "a", {{toc_key, toc}},
                  {{"mervo_lookup_option_cache_usage", "mervo_lookup_option_value_cache_only"},
                   {"mervo_lookup_option_content", "1"}}));
    EXPECT_TRUE(documents().empty());
    mervo_kmo_handle answer = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "a", &answer));
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_kmo_render(answer, 1, &text));
    EXPECT_NE(std::string(text).find("<RESULT_COUNT>0</RESULT_COUNT>"), std::string::npos) << text;
    mervo_manager_string_free(text);
    mervo_manager_kmo_release(answer);
}

// An album kept past its lifetime is asked for again with its revision; a refusal of the service then reaches the
// caller as it would without a kept album, on each try, and the kept album waits for a later one.
TEST_F(Lookup, AServiceErrorToARevisionCheckIsTheAnswerAndNotTheKeptAlbum) {
    using namespace std::chrono_literals;
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    const std::vector<std::pair<const char*, const char*>> by_tui = {{"mervo_lookup_data_tui", "204817"},
                                                                     {"mervo_lookup_data_tui_tag", "3fa9c1d2e5b70416"}};
    service.script_query("a1", {.code = 10000,
                                .children = "<ALBUM><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE>"
                                            "<REV><LEVEL>3</LEVEL><TAG>abc</TAG></REV></ALBUM>"});
    ASSERT_OK(run(make(), album_type, "a1", by_tui));
    clock.advance(8 * 24h);
    service.script_query("a1", {.code = 40000, .children = "<ERROR><MESSAGE>quota exceeded</MESSAGE></ERROR>"});
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        statuses.clear();
        const size_t sent = documents().size();
        const mervo_lookup_handle lookup = make();
        EXPECT_OK(run(lookup, album_type, "a1", by_tui));
        ASSERT_EQ(documents().size(), sent + 1);
        EXPECT_NE(documents().back().find("<REV><LEVEL>3</LEVEL><TAG>abc</TAG></REV>"), std::string::npos)
            << documents().back();
        mervo_kmo_handle album = nullptr;
        EXPECT_RESULT(lookups->result_get(lookup, "a1", &album), mapped(40000));
        EXPECT_EQ(album, nullptr);
        if (album) mervo_manager_kmo_release(album);
        const auto reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].code, mapped(40000));
        EXPECT_EQ(reported[0].message, "quota exceeded");
    }
}

}  // namespace
