// The query cache over an SQLite store, with look-up contexts filled by hand and a plain peer on 127.0.0.1 that
// answers each REQUEST by its ident.
#include "lookup/cache/query_cache.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "manager/storage/maintenance.h"
#include "mervo/manager.h"
#include "runtime/core/time.h"
#include "service/query/query.h"
#include "support/clock.h"
#include "support/plain_server.h"
#include "support/storage/stores.h"

namespace {

using namespace std::chrono_literals;

struct ContextDelete {
    void operator()(sdkmgr_lookup_yelt_context* context) const { delete context; }
};
using Context = std::unique_ptr<sdkmgr_lookup_yelt_context, ContextDelete>;
using Node = vorn::Ref<vorn_hdo_node>;
using Data = std::vector<std::pair<const char*, std::string>>;

constexpr uint32_t by_toc = 0x203;            // no ident path, no revision
constexpr uint32_t by_tui = 0x103;            // "TUI/$ID", revision at "ALBUM/REV"
constexpr uint32_t by_vxuid = 0x1003;         // revision at "ALBUM/REV", but its request takes none
constexpr uint32_t by_fingerprint = 0x703;    // not cached
constexpr uint32_t without_row = 0x100B;      // no policy row
constexpr uint32_t chained_link = 0x1000503;  // its direct form 0x1000103 is keyed by "TUI/$ID"

std::string album(const std::string& ident, uint32_t code, const std::string& title, const std::string& revision = "") {
    return "<RESPONSE IDENT=\"" + ident + "\" CODE=\"" + std::to_string(code) + "\"><ALBUM><TITLE>" + title +
           "</TITLE>" + revision + "</ALBUM></RESPONSE>";
}

std::string revision(const std::string& level, const std::string& tag) {
    return "<REV><LEVEL>" + level + "</LEVEL><TAG>" + tag + "</TAG></REV>";
}

struct Post {
    std::vector<std::string> idents;
    std::string body;
};

// Runs the cache against a stored table and a local peer. The peer answers on its own thread while
// a test is inside vorn_yelt_transaction_send, so answers and posts are touched only under lock.
// Stores supplies what is used here without a declaration, such as storage, provider and where().
struct QueryCache : support::Stores {
    QueryCache() {
        server = std::make_unique<support::PlainServer>([this](support::PlainPeer& peer, int) { serve(peer); });
        start_cache();
    }
    ~QueryCache() override {
        // A test that releases the cache itself has to start it again, because this release covers
        // the last start.
        EXPECT_OK(_sdkmgr_lookup_yelt_cache_release());
        // The store's clean-up workers end while its provider is there.
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
        // server is declared before lock, answers and posts and would be destroyed after them. It
        // is ended here so that serve cannot run on members that are gone.
        server.reset();
    }

    void start_cache() {
        EXPECT_OK(_sdkmgr_lookup_yelt_cache_init());
        EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, where()));
        EXPECT_OK(_sdkmgr_lookup_yelt_cache_open());
    }

    // Answers each REQUEST of a post with the RESPONSE set for its ident.
    void serve(support::PlainPeer& peer) {
        // The raw string needs the delimiter re because the pattern itself contains a closing
        // bracket followed by a quote. The part [^>]* keeps the search for IDENT inside one tag.
        static const std::regex ident_of(R"re(<REQUEST [^>]*IDENT="([^"]*)")re");
        for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
            Post post;
            post.body = request.substr(request.find("\r\n\r\n") + 4);
            std::string body = "<RESPONSES>";
            {
                // The post is recorded under this lock before the response is sent, so a test that
                // comes back from the send finds it in posts.
                const std::lock_guard held(lock);
                for (std::sregex_iterator it(post.body.begin(), post.body.end(), ident_of), end; it != end; ++it) {
                    const std::string ident = (*it)[1];
                    post.idents.push_back(ident);
                    const auto answer = answers.find(ident);
                    body +=
                        answer != answers.end() ? answer->second : "<RESPONSE IDENT=\"" + ident + "\" CODE=\"40000\"/>";
                }
                posts.push_back(post);
            }
            peer.send(support::response(body + "</RESPONSES>"));
        }
    }

    void answer(const std::string& ident, const std::string& response) {
        const std::lock_guard held(lock);
        answers[ident] = response;
    }

    // The idents of every post so far, and forgets them.
    std::vector<std::vector<std::string>> sent() {
        // The outer vector has one entry for each post, the inner one entry for each REQUEST in
        // it, so {{"a", "l"}} means one post with two requests and an empty result means that the
        // service was not asked. Since the posts are cleared, each call counts from the one
        // before.
        const std::lock_guard held(lock);
        std::vector<std::vector<std::string>> idents;
        for (const Post& post : posts) idents.push_back(post.idents);
        posts.clear();
        return idents;
    }

    // Has to be read before sent(), which empties posts.
    std::string last_body() {
        const std::lock_guard held(lock);
        return posts.empty() ? "" : posts.back().body;
    }

    // The callback gets the status as plain memory and copies it out, which makes no demand on its
    // alignment. The first word has to be 8; the second is the status that the tests compare.
    static mervo_result record_status(void* data, const void* status, uint8_t* abort) {
        uint32_t words[2];
        std::memcpy(words, status, sizeof words);
        EXPECT_EQ(words[0], 8u);
        auto* context = static_cast<sdkmgr_lookup_yelt_context*>(data);
        statuses_of(context).push_back(words[1]);
        *abort = 0;
        return 0;
    }

    // The map lives for the whole process and is keyed by address. Its guard covers the look-up
    // only; the reference stays good because a std::map does not move its entries when others are
    // added. The vector itself is then used without a lock, so one context must not report from
    // two threads at once.
    static std::vector<uint32_t>& statuses_of(sdkmgr_lookup_yelt_context* context) {
        static std::mutex guard;
        static std::map<sdkmgr_lookup_yelt_context*, std::vector<uint32_t>> all;
        const std::lock_guard held(guard);
        return all[context];
    }

    // An expiration of -1 leaves the life to the type's own policy row, and mode 0 both reads and
    // writes the store.
    Context make(int32_t expiration = -1, uint32_t mode = 0) {
        Context context(new sdkmgr_lookup_yelt_context);
        context->cache_expiration = expiration;
        context->mode = mode;
        std::strcpy(context->client, "4711-1f2e3d");
        context->status = record_status;
        context->status_data = context.get();
        // A new context can get the address of a deleted one, so statuses left from that one are
        // dropped.
        statuses_of(context.get()).clear();
        vorn_yelt_transaction* transaction = nullptr;
        EXPECT_OK(vorn_yelt_transaction_create(&transaction, "4711", nullptr, nullptr));
        context->transaction.reset(transaction);
        EXPECT_OK(
            vorn_yelt_transaction_set_option(transaction, yelt_option_override_url, server->url("/yelt/2.0").c_str()));
        // With encryption and compression off, the peer can find the REQUEST tags in the body as
        // plain text.
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction, yelt_option_no_encryption, "1"));
        EXPECT_OK(vorn_yelt_transaction_set_option(transaction, yelt_option_no_compression, "1"));
        EXPECT_OK(vorn_yelt_transaction_set_format(transaction, "eng", nullptr, nullptr));
        return context;
    }

    // Keeps three things in step for each request: its entry in the transaction, the count in
    // pending and the slot for its response. finish sends only while pending is above 0, so a
    // request that is not counted might not go out. ASSERT leaves this function only, not the
    // test.
    static void add(sdkmgr_lookup_yelt_context* context, const char* ident, uint32_t type, const Data& data) {
        Node request;
        ASSERT_OK(vorn_yelt_request_create(type, request.out()));
        for (const auto& [key, value] : data)
            ASSERT_OK(vorn_yelt_request_set_data(request.get(), key, value.c_str(), 0));
        ASSERT_OK(vorn_yelt_transaction_add_request(context->transaction.get(), request.get(), ident, "svc", 0));
        ++context->pending;
        ASSERT_OK(_sdkmgr_lookup_yelt_response_slot_add(context, type, ident));
    }

    struct Asked {
        const char* ident;
        uint32_t type;
        Data data;
    };

    // A context with these requests.
    Context asking_all(const std::vector<Asked>& requests, int32_t expiration = -1, uint32_t mode = 0) {
        Context context = make(expiration, mode);
        for (const Asked& request : requests) add(context.get(), request.ident, request.type, request.data);
        return context;
    }
    Context asking(const char* ident, uint32_t type, const Data& data, int32_t expiration = -1, uint32_t mode = 0) {
        return asking_all({{ident, type, data}}, expiration, mode);
    }

    // One execution as the engine runs it: check, send what is left, write, release.
    static void run(sdkmgr_lookup_yelt_context* context) {
        check(context);
        finish(context);
    }
    // A miss comes back as a not-found result, which is as normal here as 0; other results fail
    // the test. Keys claimed by the check stay with the context until finish, and tests that call
    // the two apart work in that gap.
    static void check(sdkmgr_lookup_yelt_context* context) {
        const vorn_result checked = _sdkmgr_lookup_yelt_cache_check(context);
        EXPECT_TRUE(checked == 0 || vorn_not_found(checked)) << std::hex << checked;
    }
    static void finish(sdkmgr_lookup_yelt_context* context) {
        if (context->pending > 0) {
            EXPECT_OK(vorn_yelt_transaction_send(context->transaction.get()));
        }
        // The write has to come before the release: a context that waits for the key looks in the
        // store once the key is free and would otherwise find nothing.
        EXPECT_OK(_sdkmgr_lookup_yelt_cache_write(context));
        EXPECT_OK(_sdkmgr_lookup_yelt_cache_inflight_release(context));
    }

    // The ident's answer as the caller reads it: CODE and TITLE, or the result.
    static std::string answer_of(sdkmgr_lookup_yelt_context* context, const char* ident) {
        Node node;
        uint32_t code = 0;
        const vorn_result got = _sdkmgr_lookup_yelt_response_get(context, ident, node.out(), &code);
        if (got != 0) return "none";
        const char* title = nullptr;
        // A response without an album leaves the title null and gives the code alone, such as
        // "40000" for a service error.
        vorn_hdo_vxpath_get_string(node.get(), "ALBUM/TITLE", nullptr, 0, &title);
        return std::to_string(code) + (title ? std::string(" ") + title : "");
    }

    // Until the check on another thread waits for a key (or ends without waiting).
    static void wait_until_waiting(std::future<void>& check) {
        // Watches the contend counter of by_toc, so the checking thread must ask for that type and
        // nothing may have waited on it before in the test. The second condition ends the loop
        // when the check finishes without waiting, which would otherwise spin for ever.
        while (audit(by_toc).contend.load() == 0 && check.wait_for(0s) != std::future_status::ready) {
            std::this_thread::yield();
        }
    }

    static sdkmgr_storage_audit& audit(uint32_t type) {
        // The counters are kept under the type written as eight hexadecimal digits: by_toc, 0x203,
        // gives 00000203. Nine characters leave room for the final zero.
        char name[9];
        std::snprintf(name, sizeof name, "%08x", type);
        sdkmgr_storage_audit* counters = nullptr;
        EXPECT_OK(_sdkmgr_storage_audit_get(name, &counters));
        return *counters;
    }

    mervo_storage_table_handle table() {
        mervo_storage_table_handle opened = nullptr;
        EXPECT_OK(
            storage->table_open(storage, "vx_cachq.vxdb", "mervo_queries", where(), MERVO_STORAGE_OPEN_CACHE, &opened));
        return opened;
    }

    // Changes every stored record.
    void change_records(const std::function<void(mervo_storage_record_handle)>& change) {
        mervo_storage_table_handle queries = table();
        mervo_storage_cursor_handle cursor = nullptr;
        ASSERT_OK(storage->table_query(queries, nullptr, &cursor));
        // The handles are collected and the cursor released before the first write, so that no
        // write can change what the cursor still has to walk through. Each record is released here
        // after its write. A callback that only reads can be passed too; the record is then
        // written back as it was.
        std::vector<mervo_storage_record_handle> records;
        for (mervo_storage_record_handle record = nullptr; storage->cursor_next(cursor, &record) == 0;) {
            records.push_back(record);
        }
        EXPECT_OK(storage->cursor_release(cursor));
        for (mervo_storage_record_handle record : records) {
            change(record);
            EXPECT_OK(storage->record_write(queries, record, nullptr));
            EXPECT_OK(storage->record_release(record));
        }
        EXPECT_OK(storage->table_close(queries));
    }

    std::vector<std::string> stored_keys() {
        mervo_storage_table_handle queries = table();
        std::vector<std::string> found = keys(queries);
        EXPECT_OK(storage->table_close(queries));
        return found;
    }

    std::unique_ptr<support::PlainServer> server;
    std::mutex lock;
    std::map<std::string, std::string> answers;
    std::vector<Post> posts;
};

const Data toc(const std::string& offsets) { return {{"yelt_lookup_data_toc", offsets}}; }
const Data tui(const std::string& id) { return {{"yelt_lookup_data_tui", id}}; }

TEST_F(QueryCache, AStoredAnswerIsGivenWithoutAskingTheServiceAndTheRequestLeavesTheTransaction) {
    answer("a", album("a", 10000, "First"));
    Context first = asking("a", by_toc, toc("150 2000 4000"));
    run(first.get());
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"a"}}));
    // Status 4 announces the check, 6 a miss and 5, further down, a hit.
    EXPECT_EQ(statuses_of(first.get()), (std::vector<uint32_t>{4, 6}));
    ASSERT_EQ(stored_keys().size(), 1u);
    EXPECT_EQ(stored_keys()[0].size(), 32u);

    // Another ident and another service change nothing of the key; another language does.
    answer("a", album("a", 10000, "Changed"));
    Context second = asking("b", by_toc, toc("150 2000 4000"));
    // The service would now say Changed, so First can only have come from the store.
    run(second.get());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(second->pending, 0u);
    EXPECT_EQ(answer_of(second.get(), "b"), "10000 First");
    EXPECT_EQ(statuses_of(second.get()), (std::vector<uint32_t>{4, 5}));
    Node left;
    EXPECT_RESULT(vorn_yelt_transaction_get_request(second->transaction.get(), "b", left.out()), 0x90110366);

    Context german = asking("a", by_toc, toc("150 2000 4000"));
    // The key is formed during the check, so a format set after the request was added still
    // counts.
    ASSERT_OK(vorn_yelt_transaction_set_format(german->transaction.get(), "ger", nullptr, nullptr));
    run(german.get());
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(stored_keys().size(), 2u);
    EXPECT_EQ(audit(by_toc).hits.load(), 1u);
    EXPECT_EQ(audit(by_toc).write.load(), 2u);
}

TEST_F(QueryCache, TheContextsExpirationBoundsTheRowsLifetime) {
    // Pairs an expiration with the last second at which a stored answer still serves. The life is
    // bounded on both sides: 600 seconds are raised to 3600, ten days are lowered to seven, and -1
    // takes the seven days as they are.
    struct Case {
        int32_t expiration;
        std::chrono::seconds fresh_until;  // the age at which the answer is still given, one second below its life
    };
    const Case cases[] = {
        {-1, 7 * 24h - 1s},
        {0, 3599s},                      // reading still works, with the shortest life
        {600, 3599s},                    // raised to an hour
        {10 * 24 * 3600, 7 * 24h - 1s},  // lowered to the row's week
    };
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    int number = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.expiration);
        const std::string offsets = "150 " + std::to_string(1000 + number++);
        answer("a", album("a", 10000, "T"));
        // The record is written with the default expiration, so the age limit below comes from the
        // reading context alone. The temporary context lives until the end of the full expression,
        // thus through run.
        run(asking("a", by_toc, toc(offsets)).get());
        EXPECT_EQ(sent().size(), 1u);

        clock.advance(each.fresh_until);
        run(asking("a", by_toc, toc(offsets), each.expiration).get());
        EXPECT_TRUE(sent().empty());
        // One more second reaches the full life, for example 3599 + 1 = 3600, and an answer of
        // exactly that age counts as expired.
        clock.advance(1s);
        Context late = asking("a", by_toc, toc(offsets), each.expiration);
        run(late.get());
        EXPECT_EQ(sent().size(), 1u);
        EXPECT_EQ(answer_of(late.get(), "a"), "10000 T");
    }
    // The expired records went; only those written with expiration 0 were not written again.
    EXPECT_EQ(stored_keys().size(), 3u);
}

TEST_F(QueryCache, ARecordOfAnOlderStoreIsAgedByItsPackedDate) {
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + 12h);
    answer("a", album("a", 10000, "T"));
    run(asking("a", by_toc, toc("150 300")).get());
    sent();

    struct Case {
        uint32_t day;  // of March, from 0
        uint32_t hour;
        bool answered;
    };
    // The clock stands at 10 March, 12:00. Day 9 counted from 0 is 10 March at 10:00, two hours
    // old and still good; day 1 is 2 March at 12:00, eight days old and past the week.
    for (const Case& each : {Case{9, 10, true}, Case{1, 12, false}}) {
        uint32_t packed = 0;
        // The month counts from 0 as well, so 2 is March. The packed value has 32 bits and goes
        // into the same field in which newer records keep milliseconds, so the cache has to tell
        // the two apart.
        ASSERT_OK(vorn_time_pack(2026, 2, each.day, each.hour, 0, &packed));
        change_records(
            [&](mervo_storage_record_handle record) { EXPECT_OK(storage->set_u64(record, "timestamp", packed)); });
        run(asking("a", by_toc, toc("150 300")).get());
        EXPECT_EQ(sent().empty(), each.answered) << each.day;
    }
}

TEST_F(QueryCache, AnExpiredAlbumIsAskedForWithItsRevisionAndRenewedByNoNewRevision) {
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    answer("a", album("a", 10000, "Old", revision("3", "abc")));
    run(asking("a", by_tui, tui("777")).get());
    sent();
    uint64_t written_at = 0;
    change_records([&](mervo_storage_record_handle record) { storage->get_u64(record, "timestamp", &written_at); });

    clock.advance(8 * 24h);
    // Code 10005 tells that there is no new revision and brings no album, so the album for the
    // caller has to come from the record.
    answer("a", "<RESPONSE IDENT=\"a\" CODE=\"10005\"/>");
    Context renewing = asking("a", by_tui, tui("777"));
    run(renewing.get());
    static const std::regex asked_revision(R"(<REV>\s*<LEVEL>3</LEVEL>\s*<TAG>abc</TAG>\s*</REV>)");
    EXPECT_TRUE(std::regex_search(last_body(), asked_revision)) << last_body();
    EXPECT_EQ(sent().size(), 1u);
    // The caller gets the kept answer.
    EXPECT_EQ(answer_of(renewing.get(), "a"), "10000 Old");
    EXPECT_EQ(audit(by_tui).revchk.load(), 1u);
    uint64_t renewed_at = 0;
    change_records([&](mervo_storage_record_handle record) { storage->get_u64(record, "timestamp", &renewed_at); });
    // The timestamp moves by the eight days of the clock, 691200000 milliseconds; the next look-up
    // then finds the record fresh and sends nothing.
    EXPECT_EQ(renewed_at - written_at, uint64_t{8} * 24 * 3600 * 1000);

    run(asking("a", by_tui, tui("777")).get());
    EXPECT_TRUE(sent().empty());
}

TEST_F(QueryCache, ANewRevisionReplacesTheKeptAnswerForTheCaller) {
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    answer("a", album("a", 10000, "Old", revision("3", "abc")));
    run(asking("a", by_tui, tui("777")).get());
    clock.advance(8 * 24h);
    answer("a", album("a", 10000, "New", revision("4", "def")));
    Context renewing = asking("a", by_tui, tui("777"));
    run(renewing.get());
    EXPECT_EQ(answer_of(renewing.get(), "a"), "10000 New");

    Context later = asking("a", by_tui, tui("777"));
    run(later.get());
    EXPECT_EQ(answer_of(later.get(), "a"), "10000 New");
}

TEST_F(QueryCache, AServiceErrorToARevisionCheckReachesTheCallerAndKeepsTheRecord) {
    struct Case {
        uint32_t code;
        const char* id;
    };
    constexpr Case cases[] = {{40000, "777"}, {30001, "778"}};  // a failure, quota exceeded
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.code);
        answer("a", album("a", 10000, "Old", revision("3", "abc")));
        run(asking("a", by_tui, tui(each.id)).get());
        clock.advance(8 * 24h);
        answer("a", "<RESPONSE IDENT=\"a\" CODE=\"" + std::to_string(each.code) +
                        "\"><ERROR><MESSAGE>refused</MESSAGE></ERROR></RESPONSE>");
        // Each try asks again with the stored revision and hands out the service's code, not the old album.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Forgets the earlier posts, so that the count below belongs to this try alone.
            sent();
            // An error does not renew the record, so the second try finds it expired again and
            // repeats the revision check.
            Context again = asking("a", by_tui, tui(each.id));
            run(again.get());
            EXPECT_NE(last_body().find("<REV>"), std::string::npos);
            EXPECT_EQ(sent().size(), 1u);
            EXPECT_EQ(answer_of(again.get(), "a"), std::to_string(each.code));
        }
    }
    EXPECT_EQ(stored_keys().size(), 2u);
}

TEST_F(QueryCache, AnExpiredAnswerWhoseRevisionCannotBeAskedForIsDeletedAndFetchedAgain) {
    struct Case {
        uint32_t type;
        Data data;
        std::string revision;
    };
    // Both records expire, but neither leads to a revision check: the first has no REV in its
    // album, the second has one that its request type cannot carry. In both cases the record is
    // deleted and the request goes out as a first one would.
    const Case cases[] = {
        {by_tui, tui("778"), ""},                                               // no revision stored
        {by_vxuid, {{"yelt_lookup_data_vxuid", "vx1"}}, revision("3", "abc")},  // the request takes none
    };
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        answer("a", album("a", 10000, "Old", each.revision));
        run(asking("a", each.type, each.data).get());
        clock.advance(8 * 24h);
        answer("a", album("a", 10000, "New", each.revision));
        Context again = asking("a", each.type, each.data);
        run(again.get());
        EXPECT_EQ(answer_of(again.get(), "a"), "10000 New");
        EXPECT_EQ(last_body().find("<REV>"), std::string::npos);
        EXPECT_EQ(audit(each.type).deleted.load(), 1u);
        EXPECT_EQ(audit(each.type).revchk.load(), 0u);
    }
}

TEST_F(QueryCache, ARecordThatCannotBeDecodedIsDeletedAndFetchedAgain) {
    answer("a", album("a", 10000, "Old"));
    run(asking("a", by_toc, toc("150 300")).get());
    change_records([&](mervo_storage_record_handle record) {
        const void* data = nullptr;
        uint64_t size = 0;
        ASSERT_OK(storage->get_binary(record, "value", &data, &size));
        std::string bytes(static_cast<const char*>(data), size);
        // XOR with a value other than 0 changes the byte whatever it held, so the damage does not
        // depend on the content.
        bytes[bytes.size() / 2] ^= 0x5A;
        ASSERT_OK(storage->set_binary(record, "value", bytes.data(), bytes.size()));
    });
    sent();
    answer("a", album("a", 10000, "New"));
    Context again = asking("a", by_toc, toc("150 300"));
    run(again.get());
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(answer_of(again.get(), "a"), "10000 New");
    EXPECT_EQ(audit(by_toc).deleted.load(), 1u);
    Context third = asking("a", by_toc, toc("150 300"));
    run(third.get());
    EXPECT_EQ(answer_of(third.get(), "a"), "10000 New");
}

TEST_F(QueryCache, AStoreOfAnotherLayoutIsReplaced) {
    EXPECT_OK(_sdkmgr_lookup_yelt_cache_release());
    EXPECT_OK(storage->table_drop(storage, "vx_cachq.vxdb", "mervo_queries", where()));
    // The three fields have the right names, but the timestamp is text where the cache keeps an
    // integer.
    mervo_storage_table_handle odd = create("vx_cachq.vxdb", "mervo_queries",
                                            {{"key", MERVO_STORAGE_FIELD_TEXT},
                                             {"value", MERVO_STORAGE_FIELD_BINARY},
                                             {"timestamp", MERVO_STORAGE_FIELD_TEXT}});
    EXPECT_OK(storage->table_close(odd));
    start_cache();

    mervo_storage_table_handle queries = table();
    mervo_storage_schema_handle schema = nullptr;
    ASSERT_OK(storage->table_schema_get(queries, &schema));
    const char* name = nullptr;
    uint32_t type = 0;
    uint32_t flags = 0;
    EXPECT_OK(storage->field_get(schema, 2, &name, &type, &flags));
    EXPECT_EQ(type, MERVO_STORAGE_FIELD_INTEGER);
    EXPECT_OK(storage->schema_release(schema));
    EXPECT_OK(storage->table_close(queries));

    answer("a", album("a", 10000, "T"));
    run(asking("a", by_toc, toc("150 300")).get());
    run(asking("a", by_toc, toc("150 300")).get());
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(QueryCache, TheExportedStorageFamilyOpensAndCleansTheQueryCache) {
    EXPECT_OK(_sdkmgr_lookup_yelt_cache_release());
    // After the release the clean-up has no cache to work on and fails until the init is called
    // again.
    EXPECT_RESULT(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0), 0x9080000B);
    EXPECT_OK(_sdkmgr_lookup_yelt_cache_init());
    EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, where()));
    // The clean-up opens the store, which is made empty.
    EXPECT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_TRUE(stored_keys().empty());

    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    answer("a", album("a", 10000, "T"));
    run(asking("a", by_toc, toc("150 300")).get());
    run(asking("a", by_toc, toc("150 400")).get());
    EXPECT_EQ(stored_keys().size(), 2u);
    clock.advance(8 * 24h);
    sdkmgr::storage::next_due_set(0);
    EXPECT_OK(mervo_manager_storage_cleanup(MERVO_STORAGE_QUERYCACHE, 0));
    EXPECT_TRUE(stored_keys().empty());
    mervo_storage_validation validation{};
    EXPECT_OK(mervo_manager_storage_validate(MERVO_STORAGE_QUERYCACHE, &validation));
    EXPECT_EQ(validation.code, 0u);

    // No folder is refused, and the next opening takes the provider's default.
    const sdkmgr::storage::StoreHooks* hooks = sdkmgr::storage::hooks_get(sdkmgr::storage::StoreId::query_cache);
    ASSERT_NE(hooks, nullptr);
    EXPECT_RESULT(hooks->location_set(nullptr), 0x90A50002);
    // Starts as a pointer that is not null, so the check proves that location_copy wrote null. It
    // must never be read through.
    char* kept = reinterpret_cast<char*>(1);
    EXPECT_OK(hooks->location_copy(&kept));
    EXPECT_EQ(kept, nullptr);
}

TEST_F(QueryCache, TypesThatAreNotCachedAreSentEachTimeAndTheCheckStopsAtATypeWithoutRow) {
    answer("f", "<RESPONSE IDENT=\"f\" CODE=\"10000\"/>");
    answer("n", "<RESPONSE IDENT=\"n\" CODE=\"10000\"/>");
    answer("a", album("a", 10000, "T"));
    const Data fingerprint = {{"yelt_lookup_data_fpx_algname", "fp"}};
    for (int round = 0; round < 2; ++round) {
        // The check passes over f, stops at n and so does not reach a. In the second round a is in
        // the store already and is still sent again.
        Context context =
            asking_all({{"f", by_fingerprint, fingerprint}, {"n", without_row, {}}, {"a", by_toc, toc("150 300")}});
        run(context.get());
        // The album behind the type without row is never checked, but its answer is written.
        EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"f", "n", "a"}})) << round;
        EXPECT_EQ(stored_keys().size(), 1u);
    }
    Context alone = asking("a", by_toc, toc("150 300"));
    run(alone.get());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(audit(by_fingerprint).total.load(), 0u);
}

TEST_F(QueryCache, NothingIsWrittenUnderExpirationZeroOrWithoutWritingButTheAnswerIsRead) {
    answer("a", album("a", 10000, "T"));
    for (const auto& [expiration, mode] : {std::pair{0, 0u}, std::pair{-1, sdkmgr::lookup::mode::no_cache_write}}) {
        Context context = asking("a", by_toc, toc("150 300"), expiration, mode);
        run(context.get());
        EXPECT_EQ(answer_of(context.get(), "a"), "10000 T");
    }
    EXPECT_TRUE(stored_keys().empty());
    Context writing = asking("a", by_toc, toc("150 300"));
    run(writing.get());
    // Nor is anything read without reading.
    Context blind = asking("a", by_toc, toc("150 300"), -1, sdkmgr::lookup::mode::no_cache_read);
    run(blind.get());
    // Two runs without writing, the one that writes and the one that does not read make four
    // posts.
    EXPECT_EQ(sent().size(), 4u);
    // The run without reading does not look in the store and is not counted, which leaves three.
    EXPECT_EQ(audit(by_toc).total.load(), 3u);
}

TEST_F(QueryCache, TheSecondContextAskingTheSameWaitsAndIsThenAnsweredFromTheStore) {
    answer("a", album("a", 10000, "T"));
    Context first = asking("a", by_toc, toc("150 300"));
    check(first.get());
    Context second = asking("b", by_toc, toc("150 300"));
    auto waiting = std::async(std::launch::async, [&] { check(second.get()); });
    wait_until_waiting(waiting);
    EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
    // Writes the answer and releases the key, which lets the other thread go on; its check then
    // hits, and finish has nothing to send for it.
    finish(first.get());
    waiting.get();
    finish(second.get());
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(answer_of(second.get(), "b"), "10000 T");
    EXPECT_EQ(audit(by_toc).contend.load(), 1u);
    EXPECT_EQ(audit(by_toc).hits.load(), 1u);
}

TEST_F(QueryCache, AContextThatBecomesOwnerReadsTheStoreOnceMore) {
    answer("a", album("a", 10000, "T"));
    Context first = asking("a", by_toc, toc("150 300"));
    check(first.get());
    // The first context's answer lands between the second's miss and its claim of the key.
    bool landed = false;
    // The hook runs after the first finished query of second, which found nothing, and completes
    // first at that moment. landed is set before finish is entered, so the storage calls that
    // finish makes do not start it again.
    provider.after_each([&](const char* slot) {
        if (std::string(slot) == "query" && !std::exchange(landed, true)) finish(first.get());
    });
    Context second = asking("b", by_toc, toc("150 300"));
    check(second.get());
    // The hook refers to local variables and is taken off before they end.
    provider.after_each(nullptr);
    finish(second.get());
    EXPECT_TRUE(landed);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(answer_of(second.get(), "b"), "10000 T");
    // The first miss is not reported, since the second look, taken as owner of the key, found the
    // answer.
    EXPECT_EQ(statuses_of(second.get()), (std::vector<uint32_t>{4, 5}));
}

TEST_F(QueryCache, OnlyWholeSuccessfulAnswersAreStored) {
    // The first body is whole but carries a failure code; the second has a success code but leaves
    // its ALBUM tag open.
    for (const std::string& body :
         {album("a", 20000, "Failed"), std::string(R"(<RESPONSE IDENT="a" CODE="10000"><ALBUM>)")}) {
        answer("a", body);
        Context context = asking("a", by_toc, toc("150 300"));
        run(context.get());
        EXPECT_TRUE(stored_keys().empty()) << body;
    }
    // The answer after a cut one is not part of what is stored for it.
    answer("a", album("a", 10000, "A"));
    answer("b", album("b", 10000, "B"));
    // Both answers arrive in one body. A single ALBUM in the stored answer of a shows that its
    // record ends where it should and did not take in that of b.
    Context both = asking_all({{"a", by_toc, toc("150 300")}, {"b", by_toc, toc("150 400")}});
    run(both.get());
    Context again = asking("a", by_toc, toc("150 300"));
    run(again.get());
    Node stored;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(again.get(), "a", stored.out(), nullptr));
    uint32_t albums = 0;
    EXPECT_OK(vorn_hdo_child_count(stored.get(), "ALBUM", &albums));
    EXPECT_EQ(albums, 1u);
    EXPECT_EQ(answer_of(again.get(), "a"), "10000 A");
}

TEST_F(QueryCache, TwoRequestsOfOneContextWithOneKeyAreBothSent) {
    answer("a", album("a", 10000, "T"));
    answer("b", album("b", 10000, "T"));
    // The first request claims the key for the context. If the second waited for the same key, it
    // would wait for its own context, which releases only in finish.
    Context context = asking_all({{"a", by_toc, toc("150 300")}, {"b", by_toc, toc("150 300")}});
    run(context.get());
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"a", "b"}}));
}

// Each context's status callback holds it before its second check until the other has claimed its first key.
struct Crossing {
    std::mutex lock;
    std::condition_variable changed;
    std::map<sdkmgr_lookup_yelt_context*, int> misses;
    std::map<sdkmgr_lookup_yelt_context*, int> checks;
    std::map<sdkmgr_lookup_yelt_context*, sdkmgr_lookup_yelt_context*> other;
};

// The callback gets just the context as its data, so the shared state is reached through this
// pointer. It has to be set before the first check starts and is cleared when both threads are
// done.
Crossing* crossing = nullptr;

mervo_result crossing_status(void* data, const void* record, uint8_t* abort) {
    *abort = 0;
    uint32_t words[2];
    std::memcpy(words, record, sizeof words);
    auto* context = static_cast<sdkmgr_lookup_yelt_context*>(data);
    std::unique_lock held(crossing->lock);
    if (words[1] == sdkmgr::lookup::status::cache_miss) ++crossing->misses[context];
    if (words[1] == sdkmgr::lookup::status::cache_check && ++crossing->checks[context] == 2) {
        // Waiting gives up the lock, so the other context can enter the callback and count its
        // miss. Without the notify_all below, that count would not wake this thread.
        crossing->changed.wait(held, [&] { return crossing->misses[crossing->other[context]] >= 1; });
    }
    crossing->changed.notify_all();
    return 0;
}

TEST_F(QueryCache, ContextsAskingTwoKeysInOppositeOrderNeverWaitForEachOther) {
    Crossing shared;
    crossing = &shared;
    answer("a", album("a", 10000, "A"));
    answer("b", album("b", 10000, "B"));
    // first takes key 150 1 and then wants 150 2, second the other way round. If a context waited
    // while owning a key, the two would block each other; one that owns a key sends its request
    // without waiting instead, and contend stays 0.
    Context first = asking_all({{"a", by_toc, toc("150 1")}, {"b", by_toc, toc("150 2")}});
    Context second = asking_all({{"b", by_toc, toc("150 2")}, {"a", by_toc, toc("150 1")}});
    for (sdkmgr_lookup_yelt_context* context : {first.get(), second.get()}) {
        context->status = crossing_status;
        context->status_data = context;
    }
    // The pairs have to be complete before the threads start, because the callback reads them.
    shared.other[first.get()] = second.get();
    shared.other[second.get()] = first.get();

    auto one = std::async(std::launch::async, [&] { check(first.get()); });
    auto two = std::async(std::launch::async, [&] { check(second.get()); });
    ASSERT_EQ(one.wait_for(30s), std::future_status::ready);
    ASSERT_EQ(two.wait_for(30s), std::future_status::ready);
    one.get();
    two.get();
    EXPECT_EQ(audit(by_toc).contend.load(), 0u);
    finish(first.get());
    finish(second.get());
    EXPECT_EQ(answer_of(first.get(), "b"), "10000 B");
    EXPECT_EQ(answer_of(second.get(), "a"), "10000 A");
    crossing = nullptr;
}

TEST_F(QueryCache, AContextReleasesOnlyTheKeysThatItOwns) {
    answer("a", album("a", 10000, "A"));
    answer("b", album("b", 10000, "B"));
    Context owner = asking("a", by_toc, toc("150 1"));
    check(owner.get());
    // This one owns b, so it sends a as well without waiting, and writes nothing.
    Context other = asking_all({{"b", by_toc, toc("150 2")}, {"a", by_toc, toc("150 1")}}, -1,
                               sdkmgr::lookup::mode::no_cache_write);
    // The store stays empty because this context may not write. Its release gives back 150 2 and
    // has to leave 150 1 alone, although it asked for that too; the wait of third below shows that
    // 150 1 is still claimed.
    run(other.get());
    EXPECT_EQ(audit(by_toc).contend.load(), 0u);

    Context third = asking("c", by_toc, toc("150 1"));
    auto waiting = std::async(std::launch::async, [&] { check(third.get()); });
    wait_until_waiting(waiting);
    EXPECT_EQ(audit(by_toc).contend.load(), 1u);
    finish(owner.get());
    waiting.get();
    finish(third.get());
    EXPECT_EQ(answer_of(third.get(), "c"), "10000 A");
    // One post came from other and one from owner; third read what owner wrote.
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(QueryCache, AChainedRequestWhoseInputHasNoMatchIsAnsweredWithChainedInputNotFound) {
    answer("a", "<RESPONSE IDENT=\"a\" CODE=\"10004\"/>");
    // Stores the answer with code 10004, which says that nothing matched; the chained request
    // below names it by its ident.
    run(asking("a", by_toc, toc("150 300")).get());
    sent();
    Context context = asking_all(
        {{"a", by_toc, toc("150 300")}, {"l", chained_link, {{"yelt_lookup_data_chained_input_ident", "a"}}}});
    run(context.get());
    EXPECT_TRUE(sent().empty());
    // Both requests are settled without the service: a from the store, and l with an answer that
    // the cache makes itself, code 50002.
    EXPECT_EQ(context->pending, 0u);
    Node answer;
    uint32_t code = 0;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_get(context.get(), "l", answer.out(), &code));
    EXPECT_EQ(code, 50002u);
    const char* message = nullptr;
    EXPECT_OK(vorn_hdo_vxpath_get_string(answer.get(), "ERROR/MESSAGE", nullptr, 0, &message));
    EXPECT_STREQ(message, "YELT: Chained input not found");
}

TEST_F(QueryCache, AChainedRequestSentWithoutItsInputIsStoredUnderItsDirectForm) {
    struct Case {
        uint32_t chained;
        uint32_t direct;  // kinds 19 and 20 become 11
    };
    const std::string matched = "<ALBUM_MATCH><ALBUM_LOCATOR><TUI><ID>777</ID></TUI></ALBUM_LOCATOR></ALBUM_MATCH>";
    answer("a", "<RESPONSE IDENT=\"a\" CODE=\"10001\">" + matched + "</RESPONSE>");
    answer("l", album("l", 10000, "Linked"));
    answer("d", album("d", 10000, "Direct"));
    int number = 0;
    // The types change in two places: the 05 in the second lowest byte becomes 01, and the lowest
    // byte stays at 03 or goes from 0x13, which is 19, to 0x0B, which is 11.
    for (const Case& each : {Case{chained_link, 0x1000103}, Case{0x1000513, 0x100010B}}) {
        SCOPED_TRACE(each.chained);
        const std::string offsets = "150 " + std::to_string(300 + number++);
        const auto chain = [&] {
            Context context = asking_all(
                {{"a", by_toc, toc(offsets)}, {"l", each.chained, {{"yelt_lookup_data_chained_input_ident", "a"}}}});
            run(context.get());
            return context;
        };
        // Nothing is stored yet, so the chained request goes out with its input unresolved. Once
        // the answer of a is there, its TUI 777 gives the key under which the answer of l is
        // written.
        const Context cold = chain();
        EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"a", "l"}}));

        const Context warm = chain();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(answer_of(warm.get(), "l"), "10000 Linked");
        // The same answer serves the direct request for that TUI.
        Context direct = asking("d", each.direct, tui("777"));
        run(direct.get());
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(answer_of(direct.get(), "d"), "10000 Linked");
    }
}

// A chained request that misses does not keep the ones after it from the store.
TEST_F(QueryCache, EachChainedRequestIsCheckedWhenAnEarlierOneMisses) {
    const auto matched = [](const std::string& ident, const std::string& tui) {
        return "<RESPONSE IDENT=\"" + ident + "\" CODE=\"10001\"><ALBUM_MATCH><ALBUM_LOCATOR><TUI><ID>" + tui +
               "</ID></TUI></ALBUM_LOCATOR></ALBUM_MATCH></RESPONSE>";
    };
    answer("a", matched("a", "777"));
    answer("b", matched("b", "888"));
    answer("la", album("la", 10000, "Linked A"));
    answer("lb", album("lb", 10000, "Linked B"));
    const Data from_a = {{"yelt_lookup_data_chained_input_ident", "a"}};
    const Data from_b = {{"yelt_lookup_data_chained_input_ident", "b"}};
    run(asking_all({{"a", by_toc, toc("150 300")}, {"la", chained_link, from_a}}).get());
    run(asking("b", by_toc, toc("150 400")).get());
    sent();

    // Both albums and the link of "a" are stored; only the link of "b" is not.
    Context context = asking_all({{"b", by_toc, toc("150 400")},
                                  {"lb", chained_link, from_b},
                                  {"a", by_toc, toc("150 300")},
                                  {"la", chained_link, from_a}});
    run(context.get());
    // lb misses and is the only request sent; la comes after it and is still answered from the
    // store.
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"lb"}}));
    EXPECT_EQ(answer_of(context.get(), "la"), "10000 Linked A");
    EXPECT_EQ(answer_of(context.get(), "lb"), "10000 Linked B");
}

TEST_F(QueryCache, AnExpiredInputUnderARevisionCheckResolvesItsChainedRequest) {
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    // The answer carries both things the test needs: the TUI of the match for the chained request,
    // and a revision at ALBUM/REV with which the expired record can be checked.
    answer("a",
           "<RESPONSE IDENT=\"a\" CODE=\"10001\"><ALBUM_MATCH><ALBUM_LOCATOR><TUI><ID>777</ID></TUI>"
           "</ALBUM_LOCATOR></ALBUM_MATCH><ALBUM>" +
               revision("3", "abc") + "</ALBUM></RESPONSE>");
    answer("l", album("l", 10000, "Linked"));
    const std::vector<Asked> asked = {{"a", by_tui, tui("777")},
                                      {"l", chained_link, {{"yelt_lookup_data_chained_input_ident", "a"}}}};
    run(asking_all(asked).get());
    sent();
    clock.advance(8 * 24h);
    // Both records are past their week now. The input is asked for again with its revision, and
    // the TUI is taken from the kept answer before the service has replied.
    run(asking_all(asked).get());
    // The chained request went out with the TUI that the kept answer gave.
    static const std::regex chained_by_tui(R"re(<REQUEST [^>]*INPUT="TUI_ID"[^>]*IDENT="l">\s*<TUI>\s*<ID>777)re");
    EXPECT_TRUE(std::regex_search(last_body(), chained_by_tui)) << last_body();
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"a", "l"}}));
}

TEST_F(QueryCache, AFullStoreIsReportedAndCleanedWhileTheLookUpGoesOn) {
    answer("a", album("a", 10000, "A"));
    answer("b", album("b", 10000, "B"));
    run(asking("a", by_toc, toc("150 1")).get());
    // The clean-up works on a thread of its own, so the deletion is passed on through a promise
    // and the flag is atomic.
    std::promise<void> deleted;
    std::atomic<bool> armed{false};
    provider.before_each([&](const char* slot) {
        const std::string name = slot;
        // Only the first set_integer arms the failure, since exchange returns the old value. From
        // then on a deletion counts as the forced clean-up; the store holds the one record of a,
        // so the promise is set once.
        if (name == "set_integer" && !armed.exchange(true)) provider.fail_call(1, 0x90A50048);
        if (name == "record_delete" && armed) deleted.set_value();
    });
    Context full = asking("b", by_toc, toc("150 2"));
    run(full.get());
    EXPECT_EQ(answer_of(full.get(), "b"), "10000 B");
    // After the check and the miss, 7 reports the full store; the caller still gets the answer.
    EXPECT_EQ(statuses_of(full.get()), (std::vector<uint32_t>{4, 6, 7}));
    EXPECT_EQ(audit(by_toc).full.load(), 1u);
    // The forced clean-up removes the oldest record.
    ASSERT_EQ(deleted.get_future().wait_for(30s), std::future_status::ready);
    // The hook holds references to deleted and armed and must go before they do.
    provider.before_each(nullptr);
}

}  // namespace
