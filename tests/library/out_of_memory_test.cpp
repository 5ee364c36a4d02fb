// The main road of an application, walked through the exports with each allocation refused in turn: start with the
// test allocator, register a user, load the music locale, look up an album against the stand-in service, read it,
// render it, serialize it and read it back, fetch its cover, release every handle and stop. The road starts once from
// an empty folder, answered by the service, and once over the stores that earlier roads filled. Each refused run gives
// the whole answer of a run without refusal or a failure code; afterwards nothing stays allocated, and the road walks
// again over the stores that the refused run left, to the same answer.
//
// The stand-in runs as a process of its own, so that its allocations neither count nor get refused. The sweep is cut
// into shards: MERVO_SWEEP_SHARD=<k>/<count> takes the n with n % count == k % count (all of them without it), and
// MERVO_SWEEP_STRIDE=<s> keeps every s-th of those, for the slow builds of the sanitizers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mervo/content.h"
#include "mervo/interfaces.h"
#include "mervo/keys.h"
#include "mervo/lists.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "sqlite_provider.h"
#include "support/allocator.h"
#include "support/fixture.h"
#include "support/folder.h"
#include "support/service_process.h"

namespace {

using support::allocator::Refusal;

using support::ServiceProcess;

// Where a road stopped, or 0 and the whole answer: every text it read, rendered, serialized and fetched.
struct Outcome {
    mervo_result code = 0;
    std::string step;
    std::vector<std::string> answer;
};

// Runs `release` at the end of the scope.
class Finally {
public:
    explicit Finally(std::function<void()> release) : release_(std::move(release)) {}
    ~Finally() { release_(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> release_;
};

std::string take(const char* text) {
    std::string taken = text ? text : "<NULL>";
    mervo_manager_string_free(text);
    return taken;
}

class Road {
public:
    Road(std::string folder, std::string service_url)
        : folder_(std::move(folder)), service_url_(std::move(service_url)) {}

    // Start to stop. A step that fails ends the road with its code; the handles are released and the library stopped
    // whichever way it ends.
    Outcome walk() {
        outcome_ = {};
        static const mervo_memory_provider_interface memory{support::allocator::provider(), {}};
        if (step(mervo_manager_register_memory_provider("test", &memory), "the memory provider") &&
            step(mervo_manager_initialize(nullptr), "the start")) {
            use();
            const mervo_result stopped = mervo_manager_shutdown();
            if (outcome_.code == 0) step(stopped, "the stop");
        }
        return outcome_;
    }

private:
    // False, with the code kept, unless the call succeeded.
    bool step(mervo_result result, const char* what) {
        if (!MERVO_FAILED(result)) return true;
        outcome_.code = result;
        outcome_.step = what;
        return false;
    }

    void read(const std::string& what, const char* text) {
        outcome_.answer.push_back(what + ": " + (text ? text : "<NULL>"));
    }

    // The display of a child's title or name.
    bool display(mervo_kmo_handle kmo, const char* child_key, const std::string& what) {
        mervo_kmo_handle child = nullptr;
        const Finally release([&] { mervo_manager_kmo_release(child); });
        const char* text = nullptr;
        if (!step(mervo_manager_kmo_child_get(kmo, child_key, 1, &child), what.c_str()) ||
            !step(mervo_manager_kmo_value_get(child, mervo_val_display, 1, &text), what.c_str())) {
            return false;
        }
        read(what, text);
        return true;
    }

    void use() {
        const std::string location = folder_;
        const std::string service = service_url_ + "/yelt/2.0";
        const std::string content_host = service_url_.substr(service_url_.find("//") + 2);
        if (!step(mervo_manager_register_storage_provider("sqlite", mervo_storage_sqlite_provider()), "storage") ||
            !step(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, location.c_str()), "query cache") ||
            !step(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, location.c_str()), "content cache") ||
            !step(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, location.c_str()), "list store") ||
            !step(mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, service.c_str()), "service") ||
            !step(mervo_manager_user_option_set(nullptr, mervo_useropt_cds_host, content_host.c_str()), "host")) {
            return;
        }
        mervo_user_handle user = nullptr;
        mervo_locale_handle locale = nullptr;
        const Finally release([&] {
            mervo_manager_locale_release(locale);
            mervo_manager_user_release(user);
        });
        const std::string text = user_text();
        if (outcome_.code != 0 || !step(mervo_manager_user_create(text.c_str(), "4711", &user), "the user") ||
            !step(
                mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, user, nullptr, nullptr, &locale),
                "the locale")) {
            return;
        }
        look_up(user, locale);
    }

    // The user that an earlier road saved in the folder, or one registered with the service now and saved.
    std::string user_text() {
        const std::string path = folder_ + "/user.txt";
        std::ifstream saved(path);
        std::stringstream text;
        text << saved.rdbuf();
        if (!text.str().empty()) return text.str();
        const char* registered = nullptr;
        if (!step(mervo_manager_user_register(mervo_userregmode_online, "4711", "1f2e3d4c", "1.0", &registered),
                  "registering")) {
            return "";
        }
        std::string taken = take(registered);
        std::ofstream(path) << taken;
        return taken;
    }

    void look_up(mervo_user_handle user, mervo_locale_handle locale) {
        void* table = nullptr;
        if (!step(mervo_manager_query_interface(MERVO_LOOKUP_INTERFACE, &table), "the look-up interface")) return;
        const auto* lookups = static_cast<const mervo_lookup_interface*>(table);
        mervo_lookup_handle lookup = nullptr;
        mervo_kmo_handle response = nullptr;
        const Finally release([&] {
            mervo_manager_kmo_release(response);
            if (lookup) lookups->release_lookup(lookup);
            lookups->release(lookups);
        });
        if (!step(lookups->create(const_cast<mervo_lookup_interface*>(lookups), nullptr, nullptr, &lookup),
                  "look-up") ||
            !step(lookups->request_add(lookup, mervo_lookup_type_album, "album", "albums", 0), "the request") ||
            !step(lookups->request_data_set(lookup, "album", mervo_lookup_data_toc, "150 14212 29803 44017 60250", 1),
                  "the toc") ||
            !step(lookups->request_option_set(lookup, "album", mervo_lookup_option_content, "true"), "the option") ||
            !step(lookups->execute(lookup, user, locale), "the look-up") ||
            !step(lookups->result_get(lookup, "album", &response), "the result")) {
            return;
        }
        mervo_kmo_handle album = nullptr;
        const Finally release_album([&] { mervo_manager_kmo_release(album); });
        if (step(mervo_manager_kmo_child_get(response, mervo_ctx_album "!", 1, &album), "the album") &&
            read_album(album) && render(album) && serialize(album)) {
            fetch_cover(user, album);
        }
    }

    bool read_album(mervo_kmo_handle album) {
        if (!display(album, mervo_ctx_title "!off", "album") || !artist(album)) return false;
        uint32_t tracks = 0;
        if (!step(mervo_manager_kmo_child_count(album, mervo_ctx_track "!", &tracks), "the tracks")) return false;
        read("tracks", std::to_string(tracks).c_str());
        for (uint32_t ordinal = 1; ordinal <= tracks; ++ordinal) {
            mervo_kmo_handle track = nullptr;
            const Finally release([&] { mervo_manager_kmo_release(track); });
            const std::string what = "track " + std::to_string(ordinal);
            if (!step(mervo_manager_kmo_child_get(album, mervo_ctx_track "!", ordinal, &track), what.c_str()) ||
                !display(track, mervo_ctx_title "!off", what)) {
                return false;
            }
            for (const char* key :
                 {mervo_val_list_l1genre, mervo_val_list_l3genre, mervo_val_l1mood, mervo_val_l2mood}) {
                const char* text = nullptr;
                if (!step(mervo_manager_kmo_value_get(track, key, 1, &text), key)) return false;
                read(what + " " + key, text);
            }
        }
        return true;
    }

    bool artist(mervo_kmo_handle album) {
        mervo_kmo_handle artist = nullptr;
        const Finally release([&] { mervo_manager_kmo_release(artist); });
        return step(mervo_manager_kmo_child_get(album, mervo_ctx_artist "!", 1, &artist), "the artist") &&
               display(artist, mervo_ctx_name "!off", "artist");
    }

    bool render(mervo_kmo_handle album) {
        for (const uint32_t flags : {MERVO_KMO_RENDER_DEFAULT, MERVO_KMO_RENDER_JSON}) {
            const char* text = nullptr;
            if (!step(mervo_manager_kmo_render(album, flags, &text), "the rendering")) return false;
            outcome_.answer.push_back(take(text));
        }
        return true;
    }

    // The album serialized and read back: the identifier and rendering of what it reads back into.
    bool serialize(mervo_kmo_handle album) {
        const char* text = nullptr;
        if (!step(mervo_manager_kmo_serialize(album, &text), "serializing")) return false;
        // Each text is enciphered afresh: what it reads back into is the answer.
        const std::string serialized = take(text);
        mervo_kmo_handle again = nullptr;
        const Finally release([&] { mervo_manager_kmo_release(again); });
        const char* tui = nullptr;
        if (!step(mervo_manager_kmo_deserialize(serialized.c_str(), &again), "reading it back") ||
            !step(mervo_manager_kmo_value_get(again, mervo_val_tui, 1, &tui), "its identifier")) {
            return false;
        }
        read("read back", tui);
        const char* rendered = nullptr;
        if (!step(mervo_manager_kmo_render(again, MERVO_KMO_RENDER_DEFAULT, &rendered), "its rendering")) return false;
        outcome_.answer.push_back(take(rendered));
        return true;
    }

    void fetch_cover(mervo_user_handle user, mervo_kmo_handle album) {
        mervo_kmo_handle cover = nullptr;
        const char* id = nullptr;
        const char* token = nullptr;
        void* table = nullptr;
        const Finally release_cover([&] { mervo_manager_kmo_release(cover); });
        if (!step(mervo_manager_kmo_child_get(album, mervo_ctx_content "!coverart", 1, &cover), "the cover") ||
            !step(mervo_manager_kmo_value_get(cover, mervo_val_content, 1, &id), "the cover's id") ||
            !step(mervo_manager_kmo_value_get(cover, _sdkmgr_val_xid_token, 1, &token), "the cover's tag") ||
            !step(mervo_manager_query_interface(MERVO_CONTENT_INTERFACE, &table), "the content interface")) {
            return;
        }
        const auto* contents = static_cast<const mervo_content_interface*>(table);
        mervo_content_handle content = nullptr;
        void* bytes = nullptr;
        uint64_t size = 0;
        const Finally release([&] {
            if (bytes) contents->data_free(content, bytes);
            if (content) contents->release_content(content);
            contents->release(contents);
        });
        if (step(contents->create(contents, user, mervo_content_image_cover, nullptr, nullptr, &content), "content") &&
            step(contents->data_set(content, mervo_content_data_id, id), "the content id") &&
            step(contents->data_set(content, mervo_content_data_idtag, token), "the content tag") &&
            step(contents->fetch(content, 1, &bytes, &size), "fetching the cover")) {
            outcome_.answer.push_back(std::string(id) + ": " + std::string(static_cast<const char*>(bytes), size));
        }
    }

    std::string folder_;
    std::string service_url_;
    Outcome outcome_;
};

// The figures of a road: its requests to the allocator and its time.
struct Measured {
    Outcome outcome;
    uint64_t requests = 0;
    double seconds = 0;
};

Measured measure(Road road) {
    const uint64_t before = support::allocator::requests();
    const auto start = std::chrono::steady_clock::now();
    Measured measured{road.walk()};
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.requests = support::allocator::requests() - before;
    return measured;
}

uint64_t from_environment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

std::string describe(const Outcome& outcome) {
    std::string text = outcome.step + " answers ";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", outcome.code);
    return text + code;
}

testing::AssertionResult whole(const Outcome& outcome, const Outcome& expected) {
    if (outcome.code != 0) return testing::AssertionFailure() << describe(outcome);
    if (outcome.answer == expected.answer) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "the answer differs";
    for (size_t i = 0; i < std::max(outcome.answer.size(), expected.answer.size()); ++i) {
        const std::string got = i < outcome.answer.size() ? outcome.answer[i] : "<missing>";
        const std::string wanted = i < expected.answer.size() ? expected.answer[i] : "<missing>";
        if (got != wanted) return failure << " at line " << i << ": \"" << got << "\", not \"" << wanted << "\"";
    }
    return failure;
}

class OutOfMemory : public testing::Test {
protected:
    ServiceProcess service;
};

TEST_F(OutOfMemory, EachRefusalAlongTheMainRoadGivesTheWholeAnswerOrACodeAndLeavesNothingBehind) {
    ASSERT_FALSE(service.url().empty()) << "the stand-in service did not start";
    const int64_t blocks = support::allocator::live_blocks();

    // Without refusal: the service answers the first road, the stores the second.
    const support::TemporaryFolder reference_folder;
    const Measured first = measure(Road(reference_folder.path(), service.url()));
    ASSERT_TRUE(whole(first.outcome, first.outcome)) << "the road without refusal";
    ASSERT_EQ(support::allocator::live_blocks(), blocks);
    const Measured second = measure(Road(reference_folder.path(), service.url()));
    ASSERT_TRUE(whole(second.outcome, first.outcome)) << "the road over the stores";
    std::printf("the road: %llu requests in %.3f s; over the stores %llu requests in %.3f s\n",
                static_cast<unsigned long long>(first.requests), first.seconds,
                static_cast<unsigned long long>(second.requests), second.seconds);

    uint64_t shard = 1, shards = 1;
    if (const char* text = std::getenv("MERVO_SWEEP_SHARD")) {
        ASSERT_EQ(std::sscanf(text, "%llu/%llu", reinterpret_cast<unsigned long long*>(&shard),
                              reinterpret_cast<unsigned long long*>(&shards)),
                  2);
        ASSERT_TRUE(shard >= 1 && shard <= shards) << text;
    }
    // With a stride, each shard keeps every stride-th of its n from a phase of its own, so that the shards together
    // still reach every remainder.
    const uint64_t stride = from_environment("MERVO_SWEEP_STRIDE", 1);
    const uint64_t first_n = shard + shards * (shard % stride);

    // Each road starts in a folder of its own: empty, or with the stores that the roads without refusal left.
    struct Sweep {
        const char* name;
        uint64_t requests;
        bool from_the_stores;
    };
    const Sweep sweeps[] = {{"from the service", first.requests, false}, {"from the stores", second.requests, true}};
    uint64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Sweep& sweep : sweeps) {
        for (const auto extent : {Refusal::once, Refusal::from_then_on}) {
            for (uint64_t nth = first_n; nth <= sweep.requests; nth += stride * shards) {
                SCOPED_TRACE(testing::Message() << "the road " << sweep.name << ", refusing request " << nth
                                                << (extent ? " and all after it" : ""));
                const support::TemporaryFolder folder;
                if (sweep.from_the_stores) {
                    // Entry by entry: the C++ library of MinGW-w64 refuses to copy a folder into one that exists.
                    for (const auto& entry : std::filesystem::directory_iterator(reference_folder.path())) {
                        std::filesystem::copy(entry.path(), folder.path(entry.path().filename().string()),
                                              std::filesystem::copy_options::recursive);
                    }
                }
                Outcome refused;
                bool happened = false;
                {
                    const Refusal refusal(nth, extent);
                    refused = Road(folder.path(), service.url()).walk();
                    happened = refusal.happened();
                }
                ++runs;
                // How the answers arrive from the socket may save a request or cost one more.
                if (refused.code == 0 || !happened) {
                    EXPECT_TRUE(whole(refused, first.outcome))
                        << (happened ? "an answer given as success" : "a road that got all it asked for");
                }
                ASSERT_EQ(support::allocator::live_blocks(), blocks)
                    << "blocks were left allocated after " << describe(refused);
                // The stores that the refused road left open and read back.
                EXPECT_TRUE(whole(Road(folder.path(), service.url()).walk(), first.outcome))
                    << "the road after " << describe(refused);
                ASSERT_EQ(support::allocator::live_blocks(), blocks);
            }
        }
    }
    std::printf("%llu refused runs in %.1f s\n", static_cast<unsigned long long>(runs),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
