// Content through the content interface, from the stand-in service and the content cache in an SQLite store.
#include "mervo/content.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "lookup/responses/response.h"
#include "manager/storage/maintenance.h"
#include "mervo/manager.h"
#include "service.h"
#include "sqlite_provider.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/no_owner.h"
#include "support/reports.h"
#include "support/storage/stores.h"

namespace {

using mervo::standin::ContentAnswer;

// Holds the code and the bytes of one fetch together, so that one EXPECT_EQ checks both. A failed
// fetch compares equal to its code with an empty string.
struct Fetched {
    mervo_result result;
    std::string bytes;
    bool operator==(const Fetched&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch with the result in hex,
// the form in which the tests write their codes.
std::ostream& operator<<(std::ostream& out, const Fetched& fetched) {
    return out << std::hex << "0x" << fetched.result << " \"" << fetched.bytes << "\"";
}

// Joins a scripted service, a user pointed at it and a content cache kept in the test's own
// folder. Most tests script an answer, fetch through cover() or make() and take(), and then judge
// by the result, the number of requests the service saw and the statuses the callback noted. The
// user and the interface can be replaced in mid-test, which is how a second run of the library is
// played.
struct Content : support::Stores {
    Content() {
        // Comes before make_user, which writes the service's port into the user's host option.
        EXPECT_TRUE(service.start());
        make_user();
        content = fetch<mervo_content_interface>(MERVO_CONTENT_INTERFACE);
    }

    // A user of the stand-in's content host, and the cache in the test's folder.
    void make_user() {
        const char* text = nullptr;
        // The text that registration hands out is what creates the user, and it is freed as soon
        // as the user exists.
        EXPECT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "4711", "1f2e3d", "1.0", &text));
        EXPECT_OK(mervo_manager_user_create(text, "4711", &user));
        mervo_manager_string_free(text);
        const std::string host = "127.0.0.1:" + std::to_string(service.port());
        EXPECT_OK(mervo_manager_user_option_set(user, mervo_useropt_cds_host, host.c_str()));
        // Set here and not in the constructor alone, because a test that restarts the library
        // calls make_user again and must reach the same folder.
        EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, where()));
    }
    // Goes from the inside out: first the interface and the user, then the library, and the
    // service last. The user may already be null, since a test can release it early and leave null
    // behind.
    ~Content() override {
        give_back(content);
        mervo_manager_user_release(user);
        // The cache closes while its store's provider is there.
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
        // Also runs after tests that have stopped the service themselves.
        service.stop();
    }

    // Status callback for handles from make(), with the fixture passed as `data`. The first 32-bit
    // word of a status record is its size and the second its number; both lists grow together, so
    // equal positions belong to the same record.
    static mervo_result record_status(void* data, const void* status, uint8_t* abort) {
        uint32_t words[2];
        // Copies just the two leading words, which the shorter records of 8 bytes have as well as
        // the longer ones.
        std::memcpy(words, status, sizeof words);
        static_cast<Content*>(data)->statuses.push_back(words[1]);
        static_cast<Content*>(data)->record_sizes.push_back(words[0]);
        *abort = 0;
        return 0;
    }

    // Gives a handle ready to fetch, which the caller must release. It uses EXPECT_OK because the
    // ASSERT macros of GoogleTest can only be used in functions that return void.
    mervo_content_handle make(const char* type, const char* id, const char* tag = "AB") {
        mervo_content_handle handle = nullptr;
        EXPECT_OK(content->create(content, user, type, record_status, this, &handle));
        EXPECT_OK(content->data_set(handle, mervo_content_data_id, id));
        EXPECT_OK(content->data_set(handle, mervo_content_data_idtag, tag));
        return handle;
    }

    // Fetches without releasing the handle, so the caller still owns it. With decode 0 the bytes
    // come back undecoded.
    Fetched take(mervo_content_handle handle, uint8_t decode = 1) {
        void* data = nullptr;
        uint64_t size = 0;
        Fetched fetched{content->fetch(handle, decode, &data, &size), {}};
        // The bytes are copied out before data_free gives them back through the same handle. If
        // fetch leaves `data` null, there is nothing to free and the string stays empty.
        if (data) {
            fetched.bytes.assign(static_cast<const char*>(data), size);
            EXPECT_OK(content->data_free(handle, data));
        }
        return fetched;
    }

    // A whole fetch of a cover, with options.
    Fetched cover(const char* id, const std::vector<std::pair<const char*, const char*>>& options = {},
                  const char* tag = "AB") {
        mervo_content_handle handle = make(mervo_content_image_cover, id, tag);
        // The handle is new on every call, so options given to one cover() do not carry over to
        // the next.
        for (const auto& [key, value] : options) EXPECT_OK(content->option_set(handle, key, value));
        Fetched fetched = take(handle);
        EXPECT_OK(content->release_content(handle));
        return fetched;
    }

    // Counts over the whole test and is not reset between fetches, so the expected numbers add up
    // from one step to the next.
    size_t content_requests() const { return service.requests().size(); }

    // The stored bytes of the only record of the cache, changed by `change`.
    void damage_record(const std::function<void(std::string&)>& change) {
        mervo_storage_table_handle table = nullptr;
        // Opens the cache's own table by its file and table name, in the folder that make_user set
        // as the cache location.
        ASSERT_OK(
            storage->table_open(storage, "vx_cachc.vxdb", "mervo_content", where(), MERVO_STORAGE_OPEN_CACHE, &table));
        mervo_storage_cursor_handle cursor = nullptr;
        ASSERT_OK(storage->table_query(table, nullptr, &cursor));
        mervo_storage_record_handle record = nullptr;
        ASSERT_OK(storage->cursor_next(cursor, &record));
        const void* data = nullptr;
        uint64_t size = 0;
        ASSERT_OK(storage->get_binary(record, "value", &data, &size));
        // A copy, so that `change` may shorten it freely and set_binary is not handed memory that
        // belongs to the record it is changing.
        std::string bytes(static_cast<const char*>(data), size);
        change(bytes);
        ASSERT_OK(storage->set_binary(record, "value", bytes.data(), bytes.size()));
        // Only the value was replaced, so the record goes back under its old key and the next
        // fetch of that content meets the damaged bytes.
        ASSERT_OK(storage->record_write(table, record, nullptr));
        EXPECT_OK(storage->record_release(record));
        EXPECT_OK(storage->cursor_release(cursor));
        EXPECT_OK(storage->table_close(table));
    }

    support::TemporaryFolder data_folder;
    // Declared after data_folder because it is constructed from that folder's path; members are
    // built in order of declaration and destroyed in reverse.
    mervo::standin::Service service{data_folder.path()};
    mervo_user_handle user = nullptr;
    const mervo_content_interface* content = nullptr;
    // Filled by record_status and not emptied between fetches; a test that wants the statuses of
    // one fetch alone clears it first.
    std::vector<uint32_t> statuses;
    std::vector<uint32_t> record_sizes;
};

// Shows the cache at work in three steps: a download that fills it, a decoded answer from it, and
// a raw one. Stopping the service in between means that the later answers can come from nowhere
// else.
TEST_F(Content, SecondFetchIsAnsweredFromTheCacheWithTheServiceStopped) {
    service.script_content("12", {.status = 200, .body = "cover bytes", .location = {}, .encoded = true});
    EXPECT_EQ(cover("12"), (Fetched{0, "cover bytes"}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/content?id=12&class=cover&tag=AB");
    // Makes sure that begin() + 5 below stays inside the vector. Statuses after the fifth are left
    // open.
    ASSERT_GE(statuses.size(), 5u);
    EXPECT_EQ(std::vector<uint32_t>(statuses.begin(), statuses.begin() + 5), (std::vector<uint32_t>{4, 6, 8, 9, 10}));
    // Sending and receiving carry the bytes.
    EXPECT_EQ(std::vector<uint32_t>(record_sizes.begin(), record_sizes.begin() + 5),
              (std::vector<uint32_t>{8, 8, 8, 32, 32}));

    service.stop();
    // Without this the statuses of the download would stand in front of those of the cached fetch.
    statuses.clear();
    // The tag is not part of what the cache files content under.
    EXPECT_EQ(cover("12", {}, "another tag"), (Fetched{0, "cover bytes"}));
    // The whole list is compared here: after 4 comes 5 and nothing more, where the download went
    // on from 4 to 6, 8, 9 and 10.
    EXPECT_EQ(statuses, (std::vector<uint32_t>{4, 5}));
    // Raw, the stored blob comes back as it was received.
    mervo_content_handle handle = make(mervo_content_image_cover, "12");
    const Fetched raw = take(handle, 0);
    EXPECT_OK(raw.result);
    // The body was scripted as encoded, so the undecoded blob differs from the text that decoding
    // gives.
    EXPECT_NE(raw.bytes, "cover bytes");
    EXPECT_OK(content->release_content(handle));
}

// The cover of an album object: its content child names it, the content interface fetches it. A second run of the
// library, with the service stopped, is answered from the cache in the same folder.
TEST_F(Content, AlbumCoverComesFromTheServiceThenFromTheCacheOfTheNextRun) {
    service.script_content("c-77", {.status = 200, .body = "the cover", .location = {}, .encoded = true});
    const std::string xml =
        "<ALBUM><CONTENT><TYPE>mervo_content_image_cover</TYPE><ID>c-77</ID><TOKEN>t-77</TOKEN></CONTENT></ALBUM>";
    // Captures by reference, so the call after the restart uses the new user and the new content
    // interface rather than those of the first run.
    auto album_cover = [&] {
        mervo_kmo_handle album = nullptr;
        EXPECT_OK(_sdkmgr_kmo_create_from_xml(sdkmgr_no_owner(), xml.c_str(), user, nullptr, &album));
        mervo_kmo_handle child = nullptr;
        EXPECT_OK(_sdkmgr_kmo_child_get(album, "mervo_ctx_content!", 1, 0, &child));
        const char* id = nullptr;
        const char* tag = nullptr;
        EXPECT_OK(_sdkmgr_kmo_value_get(child, "mervo_val_content", 1, &id));
        EXPECT_OK(_sdkmgr_kmo_value_get(child, "_sdkmgr_val_xid_token", 1, &tag));
        // Runs before the child is released, because `id` and `tag` were obtained from it.
        Fetched fetched = cover(id, {}, tag);
        _sdkmgr_kmo_release(child);
        _sdkmgr_kmo_release(album);
        return fetched;
    };
    EXPECT_EQ(album_cover(), (Fetched{0, "the cover"}));
    ASSERT_EQ(content_requests(), 1u);
    // Shows the path of the values: the child's ID became `id` and its TOKEN became `tag`.
    EXPECT_EQ(service.requests()[0].target, "/content?id=c-77&class=cover&tag=t-77");

    // The next run: the library started again over the same folder, without the service.
    service.stop();
    // Each member is set to null as it is given up. If an assertion ends the test before the new
    // ones are in place, the destructor does not find a pointer from the finished run.
    give_back(std::exchange(content, nullptr));
    give_back(std::exchange(storage, nullptr));
    mervo_manager_user_release(std::exchange(user, nullptr));
    ASSERT_OK(mervo_manager_shutdown());
    ASSERT_OK(mervo_manager_initialize(&manager));
    // The restarted library needs the SQLite provider registered again before the storage and
    // content interfaces are fetched, as the cache reads its records through it.
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_STORAGE_PROVIDER_INTERFACE, "test_sqlite",
                                          provider.table(), sizeof(mervo_storage_provider_interface), nullptr,
                                          &registration));
    storage = fetch<mervo_storage_interface>(MERVO_STORAGE_INTERFACE);
    make_user();
    content = fetch<mervo_content_interface>(MERVO_CONTENT_INTERFACE);
    statuses.clear();
    EXPECT_EQ(album_cover(), (Fetched{0, "the cover"}));
    // The same two statuses as for a cached fetch within one run, so the record outlived the
    // shutdown.
    EXPECT_EQ(statuses, (std::vector<uint32_t>{4, 5}));
}

// A television channel of a look-up answer asks for its video image as PNG, in the channel sizes.
TEST_F(Content, ChannelImageAddressesAskForPngInChannelSizes) {
    vorn_hdo_node* root = nullptr;
    ASSERT_OK(vorn_hdo_from_xml(R"(<RESPONSE CODE="10000"><TVCHANNEL><NAME><DISPLAY>Nine</DISPLAY></NAME>
        <CONTENT DATATYPE="image"><IDSTR>ch-9</IDSTR><TOKEN>tk-9</TOKEN></CONTENT></TVCHANNEL></RESPONSE>)",
                                &root, nullptr));
    sdkmgr_yelt_response* object = nullptr;
    // Builds the response object straight from the parsed XML, without executing a look-up; the
    // channel is then reached as its child.
    ASSERT_OK(
        _sdkmgr_lookup_yelt_response_create(&object, "mervo_ctx_response_tvchannel", nullptr, root, nullptr, nullptr));
    vorn_hdo_release(root);
    object->match_count = 1;
    mervo_kmo_handle response = nullptr;
    ASSERT_OK(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, _sdkmgr_lookup_yelt_response_provider(), user, nullptr, 0,
                                 &response));
    mervo_kmo_handle channel = nullptr;
    ASSERT_OK(_sdkmgr_kmo_child_get(response, "mervo_ctx_tvchannel!", 1, 0, &channel));
    // The part common to all three addresses. In the endings %2F is an encoded slash and %2C an
    // encoded comma, so the key for 220 or smaller asks for "220,110", while the one for 110 has
    // no smaller size to add.
    const std::string host = "127.0.0.1:" + std::to_string(service.port()) + "/content?id=ch-9&class=image&tag=tk-9";
    const struct {
        const char* key;
        std::string answer;
    } cases[] = {
        {"mervo_val_url_ch_220", host + "&size=220&type=image%2Fpng"},
        {"mervo_val_url_ch_220_or_sm", host + "&size=220%2C110&type=image%2Fpng"},
        {"mervo_val_url_ch_110_or_sm", host + "&size=110&type=image%2Fpng"},
    };
    for (const auto& [key, answer] : cases) {
        const char* url = nullptr;
        EXPECT_OK(_sdkmgr_kmo_value_get(channel, key, 1, &url)) << key;
        // The null check matters because constructing a std::string from a null pointer is
        // undefined; a missing address then shows as an empty string beside its key.
        EXPECT_EQ(std::string(url ? url : ""), answer) << key;
    }
    _sdkmgr_kmo_release(channel);
    _sdkmgr_kmo_release(response);
    // Reading an address only builds it; no image is downloaded.
    EXPECT_EQ(content_requests(), 0u);
}

// A record that can be read from the store but not decoded must not fail the fetch. It is deleted,
// reported and replaced by a new download.
TEST_F(Content, DamagedRecordIsDroppedAndFetchedAgain) {
    service.script_content("12", {.status = 200, .body = std::string(200, 'x'), .location = {}, .encoded = true});
    ASSERT_EQ(cover("12").result, 0u);
    // Half of the blob is cut off, while the record around it stays whole.
    damage_record([](std::string& bytes) { bytes.resize(bytes.size() / 2); });
    // Created after the damage is done, so the reports gathered belong to the fetch that finds it.
    support::Reports reports;
    EXPECT_EQ(cover("12"), (Fetched{0, std::string(200, 'x')}));
    // One request filled the cache and one replaced the damaged record.
    EXPECT_EQ(content_requests(), 2u);
    // The record is filed under the MD5 of the kind and the identifier, in hex.
    const auto said = reports.take();
    EXPECT_NE(
        std::find(said.begin(), said.end(),
                  "sdkmgr_content_cache.cpp: Failed decoding response from CDS content cache. Deleting bad record "
                  "(key: 43c5da87e86666a4f9073f215cfda017)"),
        said.end());
    // The new download replaced the damaged record.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0, std::string(200, 'x')}));
    // Still two: the cache-only fetch was answered by the record just written.
    EXPECT_EQ(content_requests(), 2u);
}

// Puts a table with the cache's name but other fields in its place before the first fetch. The
// fetch must succeed, store its content and leave a table of the cache's own layout.
TEST_F(Content, TableOfAnotherLayoutIsDroppedAndMadeAnew) {
    // Closed at once, so that no handle of the test is open on the table when the cache drops it.
    EXPECT_OK(storage->table_close(create("vx_cachc.vxdb", "mervo_content",
                                          {{"key", MERVO_STORAGE_FIELD_TEXT}, {"value", MERVO_STORAGE_FIELD_TEXT}})));
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    EXPECT_EQ(cover("12"), (Fetched{0, "cover"}));
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0, "cover"}));
    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(
        storage->table_open(storage, "vx_cachc.vxdb", "mervo_content", where(), MERVO_STORAGE_OPEN_CACHE, &table));
    mervo_storage_schema_handle schema = nullptr;
    ASSERT_OK(storage->table_schema_get(table, &schema));
    uint32_t fields = 0;
    EXPECT_OK(storage->field_count(schema, &fields));
    // The table made above had two fields; three show that it was replaced and not merely reused.
    EXPECT_EQ(fields, 3u);
    EXPECT_OK(storage->schema_release(schema));
    EXPECT_OK(storage->table_close(table));
}

// The second request for content that the first is downloading waits for it and reads the first one's record.
TEST_F(Content, RequestsForContentBeingDownloadedWaitForIt) {
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    sdkmgr_storage_audit* audit = nullptr;
    std::thread second;
    Fetched waited{};
    // The status callback must be a plain function pointer, so its lambda cannot capture; what it
    // needs travels through `data` in this struct.
    struct Scene {
        Content* test;
        std::thread* second;
        Fetched* waited;
        sdkmgr_storage_audit** audit;
    } scene{this, &second, &waited, &audit};
    mervo_content_handle first = nullptr;
    // The first handle is created by hand with its own callback. Only the second fetch goes
    // through make(), so the fixture's status lists are written by one thread alone.
    ASSERT_OK(content->create(
        content, user, mervo_content_image_cover,
        [](void* data, const void* status, uint8_t* abort) -> mervo_result {
            Scene& scene_of = *static_cast<Scene*>(data);
            uint32_t words[2];
            std::memcpy(words, status, sizeof words);
            *abort = 0;
            // Status 8 comes before 9 and 10, so the first fetch is held before those statuses are
            // reached. The joinable() check lets the second thread start once only: assigning to a
            // std::thread that is still joinable would end the program.
            if (words[1] != 8 || scene_of.second->joinable()) return 0;
            *scene_of.second = std::thread([&scene_of] { *scene_of.waited = scene_of.test->cover("12"); });
            // The callback does not return until the cache's contend counter has risen, that is,
            // until the second fetch has met the first. Returning earlier could let the first
            // finish before the two overlap.
            sdkmgr_storage_audit** counters = scene_of.audit;
            EXPECT_OK(_sdkmgr_storage_audit_get("mervo_content_cache", counters));
            while ((*counters)->contend.load() == 0) std::this_thread::yield();
            return 0;
        },
        &scene, &first));
    ASSERT_OK(content->data_set(first, mervo_content_data_id, "12"));
    ASSERT_OK(content->data_set(first, mervo_content_data_idtag, "AB"));
    EXPECT_EQ(take(first), (Fetched{0, "cover"}));
    // Joined before `waited` is read, since the second thread writes it.
    second.join();
    EXPECT_EQ(waited, (Fetched{0, "cover"}));
    // Two fetches got the bytes with a single request between them.
    EXPECT_EQ(content_requests(), 1u);
    EXPECT_OK(content->release_content(first));
}

// The steps build on each other: each one relies on what the earlier ones left in the cache, and
// the number of requests adds up. Changing their order changes the expected results.
TEST_F(Content, CacheOptionsDecideWhatIsReadWrittenAndDownloaded) {
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    // The answer of a cache-only fetch that finds no record it may use.
    const Fetched missing{0x10800003, ""};
    // Nothing cached: cache_only never downloads, also when the cache is not to be read.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), missing);
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}, {mervo_content_option_cache_skip, "1"}}), missing);
    EXPECT_EQ(content_requests(), 0u);

    // Skipping the write leaves nothing; skipping the read still stores.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_skip_write, "1"}}), (Fetched{0, "cover"}));
    // Proves that the fetch before, which skipped the write, left no record.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), missing);
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_skip_read, "1"}}), (Fetched{0, "cover"}));
    // The fetch before has stored a record, yet this one downloads again because it may not read
    // it.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_skip_read, "1"}}), (Fetched{0, "cover"}));
    // One request from the fetch that skipped the write and two from those that skipped the read;
    // the cache-only ones add none.
    EXPECT_EQ(content_requests(), 3u);
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0, "cover"}));
    // A record that is there is not read past cache_skip or skip_read.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}, {mervo_content_option_cache_skip_read, "1"}}),
              missing);

    // Content that is not there is not stored.
    EXPECT_EQ(cover("absent"), (Fetched{0x10150003, ""}));
    // If the failed answer had been stored, this would not be the plain miss.
    EXPECT_EQ(cover("absent", {{mervo_content_option_cache_only, "1"}}), missing);
}

// A cache folder that is not there fails the fetch, says why, and is tried again at the next fetch.
TEST_F(Content, CacheInAnAbsentFolderFailsTheFetchAndSaysWhy) {
    const std::string absent = data_folder.path() + "/absent";
    // Replaces the location set by the fixture before any fetch has opened the cache.
    ASSERT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, absent.c_str()));
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    support::Reports reports;
    mervo_content_handle handle = make(mervo_content_image_cover, "12");
    EXPECT_EQ(take(handle), (Fetched{0x90800500, ""}));
    // Read straight after the failed fetch, so that it describes this failure.
    const mervo_error_info* info = mervo_manager_error_info();
    EXPECT_EQ(info->error_code, 0x90800500u);
    EXPECT_STREQ(info->description, "Content-Cache could not set storage location");
    const auto said = reports.take();
    // The report carries the same sentence as the description, but with the source file in front
    // and a line break at its end.
    EXPECT_NE(
        std::find(said.begin(), said.end(), "sdkmgr_content_cds.cpp: Content-Cache could not set storage location.\n"),
        said.end());
    EXPECT_OK(content->release_content(handle));
    // The fetch failed at the cache, before the service was asked.
    EXPECT_EQ(content_requests(), 0u);
    // Past the cache the content still comes.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_skip, "1"}}), (Fetched{0, "cover"}));

    // Correcting the location is enough: the next fetch opens the cache without a restart of the
    // library.
    ASSERT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, where()));
    EXPECT_EQ(cover("12"), (Fetched{0, "cover"}));
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0, "cover"}));
}

// A store without room keeps nothing, starts its clean-up and says so; the fetch still answers the download.
TEST_F(Content, FullStoreStartsItsCleanUpAndTheFetchStillAnswers) {
    service.script_content("11", {.status = 200, .body = "first", .location = {}, .encoded = false});
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    // Stored while there is still room, so the cache and its table exist before the limit takes
    // hold.
    ASSERT_EQ(cover("11"), (Fetched{0, "first"}));
    // The limit is set by a call that names no store or handle, so it is not tied to this fixture.
    // No ASSERT stands between here and the call that puts it back to 0, so a failed check cannot
    // leave it on for later tests.
    mervo_storage_sqlite_set_size_limit(1);
    statuses.clear();
    support::Reports reports;
    EXPECT_EQ(cover("12"), (Fetched{0, "cover"}));
    const auto said = reports.take();
    mervo_storage_sqlite_set_size_limit(0);
    // Status 7 is only looked for, not placed, because the statuses of the download surround it.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), 7u), statuses.end());
    // The text is matched exactly, including the two spaces after "full." and the lack of a line
    // break at the end.
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "sdkmgr_content_cds.cpp: Fail to write to content cache because cache is full.  Content type: "
                        "cover Content id: 12 Clean up thread launch to clean up cache!"),
              said.end());
    // The caller got the cover, but no record of it was kept.
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0x10800003, ""}));
}

// Moves a test clock instead of waiting. Each part begins once the record of the part before has
// expired, so its first fetch downloads and stores under the expiration then in force.
TEST_F(Content, RecordsExpireAfterTheLongestLifetime) {
    support::Clock clock(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    ASSERT_EQ(cover("12").result, 0u);
    // 604800 seconds are 7 * 24 * 3600, seven days. A record of exactly that age is already too
    // old to be served.
    clock.advance(std::chrono::seconds(604800));
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0x10800003, ""}));

    // An expiration below an hour counts as an hour; 0 stores nothing.
    EXPECT_OK(mervo_manager_user_option_set(user, mervo_useroption_cache_expiration, "60"));
    ASSERT_EQ(cover("12").result, 0u);
    clock.advance(std::chrono::minutes(30));
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0, "cover"}));
    clock.advance(std::chrono::minutes(31));
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0x10800003, ""}));
    // With 0 the fetch itself still succeeds; just the record is left out, as the cache-only fetch
    // shows without any move of the clock.
    EXPECT_OK(mervo_manager_user_option_set(user, mervo_useroption_cache_expiration, "0"));
    ASSERT_EQ(cover("12").result, 0u);
    EXPECT_EQ(cover("12", {{mervo_content_option_cache_only, "1"}}), (Fetched{0x10800003, ""}));
}

// Checks how the constants turn into a query. Several sizes are joined by an encoded comma in the
// order they were set, and "no such size" is left out although data_set accepts it. Origin stands
// before size and type even though it was set last. A content type without a word of its own goes
// out under its own name.
TEST_F(Content, TypesAndDataBecomeTheServicesWords) {
    const struct {
        const char* type;
        std::vector<std::pair<const char*, const char*>> data;
        std::string query;
    } cases[] = {
        {mervo_content_image_cover,
         {{mervo_content_data_size, mervo_content_sz_75},
          {mervo_content_data_size, "no such size"},
          {mervo_content_data_size, mervo_content_sz_300},
          {mervo_content_data_type, mrevo_content_jpeg},
          {mervo_content_data_origin, mrevo_content_front}},
         "id=7&class=cover&tag=AB&origin=front&size=thumbnail%2C300x300&type=image%2Fjpeg"},
        {mervo_content_image_genre,
         {{mervo_content_data_type, "unmapped"}},
         "id=7&class=mervo_content_image_genre&tag=AB"},
    };
    for (const auto& [type, data, query] : cases) {
        mervo_content_handle handle = make(type, "7");
        for (const auto& [key, value] : data) EXPECT_OK(content->data_set(handle, key, value));
        char* url = nullptr;
        ASSERT_OK(content->url_get(handle, &url));
        EXPECT_EQ(std::string(url), "127.0.0.1:" + std::to_string(service.port()) + "/content?" + query) << type;
        // The address was allocated by the interface, so it goes back through the handle that gave
        // it.
        EXPECT_OK(content->url_free(handle, url));
        EXPECT_OK(content->release_content(handle));
    }
    EXPECT_EQ(content_requests(), 0u);
}

// Walks through the checks on arguments and handles, then shows that a handle works on after its
// interface and user have been released by the test. A null or empty argument, a handle of the
// wrong kind and a handle already released each have their own code.
TEST_F(Content, HandlesAreCheckedAndOutliveTheirInstance) {
    mervo_content_handle handle = nullptr;
    EXPECT_RESULT(content->create(content, nullptr, mervo_content_image_cover, nullptr, nullptr, &handle), 0x90800001);
    EXPECT_RESULT(content->create(content, user, "", nullptr, nullptr, &handle), 0x90800001);
    handle = make(mervo_content_image_cover, "12");
    // A content handle is not a user.
    mervo_content_handle other = nullptr;
    EXPECT_RESULT(content->create(content, reinterpret_cast<mervo_user_handle>(handle), mervo_content_image_cover,
                                  nullptr, nullptr, &other),
                  0x90800321);
    EXPECT_RESULT(content->data_set(handle, mervo_content_data_id, ""), 0x90800001);
    EXPECT_RESULT(content->option_set(handle, nullptr, "1"), 0x90800001);
    // The reverse of the mix-up above: a user passed where a content handle belongs gets the same
    // code.
    EXPECT_RESULT(content->fetch(reinterpret_cast<mervo_content_handle>(user), 0, nullptr, nullptr), 0x90800321);

    uint32_t capabilities = 0;
    EXPECT_OK(content->capabilities(content, &capabilities));
    // Compared as a whole: 0x15 is binary 10101, so bits 0, 2 and 4 are set and no others.
    EXPECT_EQ(capabilities, 0x15u);

    // The handle holds its user and its provider on its own.
    const mervo_content_interface* made_by =
        std::exchange(content, fetch<mervo_content_interface>(MERVO_CONTENT_INTERFACE));
    // The new interface was fetched first, so the fixture still has one to fetch and release
    // through when the old one goes.
    give_back(made_by);
    // Leaves null in the member, so the destructor does not release this user a second time.
    EXPECT_OK(mervo_manager_user_release(std::exchange(user, nullptr)));
    service.script_content("12", {.status = 200, .body = "cover", .location = {}, .encoded = false});
    EXPECT_EQ(take(handle), (Fetched{0, "cover"}));
    EXPECT_OK(content->release_content(handle));
    EXPECT_RESULT(content->release_content(handle), 0x90800320);
    // Releasing null counts as success, unlike releasing a handle twice.
    EXPECT_OK(content->release_content(nullptr));
}

// A sibling library's provider, which has no address slot and counts its requests.
struct Sibling {
    // Requests created and not yet released. It is shared by all tests of the process, and they
    // count from 0, so a test that leaves a request open must set it back.
    static inline int live = 0;
    // Hands out the address of the counter as its object; the other functions ignore that pointer,
    // so any address that is not null would serve.
    static mervo_result create(mervo_user_handle, const char*, mervo_content_status_callback, void*, void** object) {
        ++live;
        *object = &live;
        return 0;
    }
    // Succeeds with no data, so tests can tell a call that reached the provider from one the
    // library answered with an error code.
    static mervo_result fetch(void*, uint8_t, void** data, uint64_t* size) {
        *data = nullptr;
        *size = 0;
        return 0;
    }
    static mervo_result release(void*) {
        --live;
        return 0;
    }
    // Static, because its address is registered and must stay valid for as long as the provider
    // is. The empty slots let tests see how the interface answers for a provider that lacks a
    // function.
    static constexpr mervo_content_provider_interface table{
        .reserved = nullptr,
        .capabilities = nullptr,
        .create = create,
        .data_set = nullptr,
        .option_set = nullptr,
        .fetch = fetch,
        .data_free = nullptr,
        .url_get = nullptr,
        .url_free = nullptr,
        .release = release,
    };
};

// Follows one handle through the loss of everything around it: the interface is given back, the
// registering client is released, and at last the provider is withdrawn. Only the last of these
// stops it from fetching.
TEST_F(Content, HandlesOfAWithdrawnProviderAnswerThatItWasWithdrawn) {
    mervo_client_handle client = nullptr;
    ASSERT_OK(manager->client_register(60, "Sibling", nullptr, &client));
    mervo_interface_record* sibling = nullptr;
    ASSERT_OK(manager->interface_register(client, MERVO_CONTENT_PROVIDER_INTERFACE, "sibling_content", &Sibling::table,
                                          sizeof Sibling::table, nullptr, &sibling));
    void* got = nullptr;
    ASSERT_OK(manager->interface_query(MERVO_CONTENT_INTERFACE, 0, 1, &got));
    const auto* through = static_cast<const mervo_content_interface*>(got);
    // A copy of the function pointers, because `through` is given back below while the handle is
    // still to be fetched from and released.
    const mervo_content_interface slots = *through;
    // Starts at 7 so that the 0 expected below must have been written by the call.
    uint32_t capabilities = 7;
    EXPECT_OK(through->capabilities(through, &capabilities));
    EXPECT_EQ(capabilities, 0u);

    mervo_content_handle handle = nullptr;
    ASSERT_OK(through->create(through, user, mervo_content_image_cover, nullptr, nullptr, &handle));
    // Also proves that the query gave the interface of the sibling and not the library's own.
    EXPECT_EQ(Sibling::live, 1);
    char* url = nullptr;
    // The sibling has no url_get, which gives an error code and not a call through a null pointer.
    EXPECT_RESULT(through->url_get(handle, &url), 0x9080000B);
    void* data = nullptr;
    uint64_t size = 0;
    EXPECT_OK(through->fetch(handle, 0, &data, &size));
    give_back(through);

    // The handle belongs to nobody: the provider's client goes, and the handle stays.
    ASSERT_OK(manager->client_release(client));
    // Releasing the client neither ends the request nor withdraws the provider, as the fetch after
    // it shows.
    EXPECT_EQ(Sibling::live, 1);
    EXPECT_OK(slots.fetch(handle, 0, &data, &size));

    ASSERT_OK(manager->interface_unregister(sibling, nullptr));
    EXPECT_RESULT(slots.fetch(handle, 0, &data, &size), 0x9080003B);
    EXPECT_OK(slots.release_content(handle));
    // A withdrawn provider is not called to end its request.
    EXPECT_EQ(Sibling::live, 1);
    // Put back by hand, since the sibling's release was not called and the tests that follow
    // expect to start from 0.
    Sibling::live = 0;
}

// A withdrawn provider is not asked for new requests either.
TEST_F(Content, CreateThroughAWithdrawnProviderAnswersThatItWasWithdrawn) {
    mervo_interface_record* sibling = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_CONTENT_PROVIDER_INTERFACE, "sibling_content",
                                          &Sibling::table, sizeof Sibling::table, nullptr, &sibling));
    void* got = nullptr;
    ASSERT_OK(manager->interface_query(MERVO_CONTENT_INTERFACE, 0, 1, &got));
    const auto* through = static_cast<const mervo_content_interface*>(got);
    // Withdrawn while the test still holds its interface, so the create below meets a valid
    // interface with no provider behind it.
    ASSERT_OK(manager->interface_unregister(sibling, nullptr));
    mervo_content_handle handle = nullptr;
    EXPECT_RESULT(through->create(through, user, mervo_content_image_cover, nullptr, nullptr, &handle), 0x9080003B);
    // The error came from the library; the sibling's create was not called.
    EXPECT_EQ(Sibling::live, 0);
    give_back(through);
}

// Whichever allocation is refused, a create that fails leaves no request of the provider behind.
TEST_F(Content, CreateThatCannotEnterItsHandleEndsTheProvidersRequest) {
    mervo_interface_record* sibling = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_CONTENT_PROVIDER_INTERFACE, "sibling_content",
                                          &Sibling::table, sizeof Sibling::table, nullptr, &sibling));
    void* got = nullptr;
    ASSERT_OK(manager->interface_query(MERVO_CONTENT_INTERFACE, 0, 1, &got));
    const auto* through = static_cast<const mervo_content_interface*>(got);
    bool made = false;
    // Refuses the first allocation, then the second and so on, until a create gets through. If
    // create made five allocations, rounds 1 to 5 would fail and round 6 succeed, so each point of
    // failure is visited once.
    for (uint64_t nth = 1; nth < 20 && !made; ++nth) {
        mervo_content_handle handle = nullptr;
        mervo_result result = 0;
        {
            // Lives in a block of its own, so the refusal is over before the checks below, which
            // may allocate too.
            const support::allocator::Refusal refusal(nth, support::allocator::Refusal::once);
            result = through->create(through, user, mervo_content_image_cover, nullptr, nullptr, &handle);
        }
        made = result == 0;
        if (made) {
            EXPECT_EQ(Sibling::live, 1);
            EXPECT_OK(through->release_content(handle));
        } else {
            // Looks at the low 16 bits alone, so a refusal may be reported with different upper
            // bits depending on where it struck.
            EXPECT_EQ(result & 0xFFFF, 0x0002u) << nth;
        }
        // Holds after both outcomes: a failed create has ended the request it began, and a
        // successful one was ended by release_content.
        EXPECT_EQ(Sibling::live, 0) << nth;
    }
    // Guards against a loop that runs out at 19 rounds without having seen a create succeed.
    EXPECT_TRUE(made);
    give_back(through);
    ASSERT_OK(manager->interface_unregister(sibling, nullptr));
}

TEST_F(Content, AbortDuringReceivingStopsTheDownload) {
    service.script_content("12", {.status = 200, .body = std::string(5000, 'c'), .location = {}, .encoded = false});
    mervo_content_handle handle = nullptr;
    // The callback needs no state, so `data` is null; it asks for the abort at status 10, when
    // bytes are being received.
    ASSERT_OK(content->create(
        content, user, mervo_content_image_cover,
        [](void*, const void* status, uint8_t* abort) -> mervo_result {
            uint32_t words[2];
            std::memcpy(words, status, sizeof words);
            *abort = words[1] == 10 ? 1 : 0;
            return 0;
        },
        nullptr, &handle));
    ASSERT_OK(content->data_set(handle, mervo_content_data_id, "12"));
    ASSERT_OK(content->data_set(handle, mervo_content_data_idtag, "AB"));
    // An abort has a code of its own, and no part of the 5000 bytes is handed out.
    EXPECT_EQ(take(handle), (Fetched{0x101401A0, ""}));
    EXPECT_OK(content->release_content(handle));
    // Nothing was stored, and the next request is not kept waiting.
    EXPECT_EQ(cover("12"), (Fetched{0, std::string(5000, 'c')}));
}

}  // namespace
