// Album look-ups through the exported interface, against the stand-in service and the query cache in a temporary
// folder.
#include "mervo/lookup.h"

#include <cstdint>
#include <string>
#include <vector>

#include "comparison.h"
#include "mervo/keys.h"
#include "mervo/manager.h"
#include "mervo/storage.h"
#include "runtime/core/memory.h"
#include "service.h"
#include "sqlite_provider.h"
#include "support/folder.h"

namespace {

// Tables of contents that the stand-in's catalogue knows: one match, and two pressings of one.
constexpr const char* tocs[] = {"150 14212 29803 44017 60250", "150 20000 41000 62000"};

// The library started with the SQLite provider, both caches in a temporary folder, the stand-in listening, and a user
// that the stand-in registered.
class Started {
public:
    Started() {
        bench::require(service_.start(), "the stand-in starts");
        const std::string url = service_.url() + "/yelt/2.0";
        bench::require(mervo_manager_initialize(nullptr) == 0, "the library starts");
        bench::require(
            mervo_manager_register_storage_provider("sqlite", mervo_storage_sqlite_provider()) == 0 &&
                mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, folder_.path().c_str()) == 0 &&
                mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, folder_.path().c_str()) == 0 &&
                mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, url.c_str()) == 0,
            "the library is set up");
        const char* text = nullptr;
        bench::require(mervo_manager_user_register(mervo_userregmode_online, "4711", "1f2e3d", "1.0", &text) == 0 &&
                           mervo_manager_user_create(text, "4711", &user_) == 0,
                       "a user registers");
        mervo_manager_string_free(text);
        void* table = nullptr;
        bench::require(mervo_manager_query_interface(MERVO_LOOKUP_INTERFACE, &table) == 0, "the look-up interface");
        lookups_ = static_cast<const mervo_lookup_interface*>(table);
    }

    ~Started() {
        lookups_->release(lookups_);
        mervo_manager_user_release(user_);
        mervo_manager_shutdown();
        service_.stop();
    }

    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // One look-up of `count` album requests by table of contents, each result fetched and its album read.
    void look_up(int count, const char* cache_usage = mervo_lookup_option_value_cache_default) {
        mervo_lookup_handle lookup = nullptr;
        bench::require(lookups_->create(const_cast<mervo_lookup_interface*>(lookups_), nullptr, nullptr, &lookup) == 0,
                       "a look-up");
        for (int i = 0; i < count; ++i) {
            const std::string ident = "album" + std::to_string(i);
            bench::require(lookups_->request_add(lookup, mervo_lookup_type_album, ident.c_str(), "albums", 0) == 0 &&
                               lookups_->request_data_set(lookup, ident.c_str(), mervo_lookup_data_toc,
                                                          tocs[i % std::size(tocs)], 1) == 0 &&
                               lookups_->request_option_set(lookup, ident.c_str(), mervo_lookup_option_cache_usage,
                                                            cache_usage) == 0,
                           "the request is made");
        }
        bench::require(lookups_->execute(lookup, user_, nullptr) == 0, "the look-up succeeds");
        for (int i = 0; i < count; ++i) {
            const std::string ident = "album" + std::to_string(i);
            mervo_kmo_handle response = nullptr, album = nullptr;
            bench::require(lookups_->result_get(lookup, ident.c_str(), &response) == 0 &&
                               mervo_manager_kmo_child_get(response, mervo_ctx_album "!", 1, &album) == 0,
                           "the result holds an album");
            mervo_manager_kmo_release(album);
            mervo_manager_kmo_release(response);
        }
        lookups_->release_lookup(lookup);
    }

    // The look-ups that reached the stand-in: the REQUESTS documents after the registration's.
    size_t sent() const {
        size_t documents = 0;
        for (const mervo::standin::SeenRequest& request : service_.requests()) documents += !request.document.empty();
        return documents;
    }

private:
    support::TemporaryFolder folder_;
    mervo::standin::Service service_{MERVO_STANDIN_CATALOGUE};
    mervo_user_handle user_ = nullptr;
    const mervo_lookup_interface* lookups_ = nullptr;
};

void from_cache(benchmark::State& state) {
    Started started;
    started.look_up(1);
    const size_t sent = started.sent();
    for (auto _ : state) started.look_up(1);
    bench::require(started.sent() == sent, "the cache answers without the service");
}

void from_service(benchmark::State& state) {
    Started started;
    for (auto _ : state) started.look_up(1, mervo_lookup_option_value_nocache);
}

const bool cached = bench::compare({
    .title = "An album look-up answered from the query cache",
    .library = from_cache,
    .reference_title = "the same look-up answered by the stand-in",
    .reference = from_service,
    .at_most = 0.5,
});

const bool many = bench::compare({
    .title = "A look-up of 100 album requests answered by the stand-in",
    .library =
        [](benchmark::State& state) {
            Started started;
            for (auto _ : state) started.look_up(100, mervo_lookup_option_value_nocache);
        },
    .reference_title = "of 10",
    .reference =
        [](benchmark::State& state) {
            Started started;
            for (auto _ : state) started.look_up(10, mervo_lookup_option_value_nocache);
        },
    .at_most = 15,
});

// The library's live bytes after `count` look-ups, each answered from the query cache but every tenth, which asks the
// stand-in and writes the cache again.
void live_bytes_after(benchmark::State& state, int count) {
    double bytes = 0;
    for (auto _ : state) {
        Started started;
        for (int i = 0; i < count; ++i) {
            started.look_up(
                1, i % 10 == 0 ? mervo_lookup_option_value_cache_skip_read : mervo_lookup_option_value_cache_default);
        }
        bytes = static_cast<double>(vorn_memory_stats_current_bytes());
    }
    bench::report_bytes(state, bytes);
}

// The library's own count of the bytes it holds, not the process heap, which holds the stand-in's and SQLite's too.
// Equal up to 2 %, some 3 kB of the 143 kB it holds here: room for a table that grows by steps with its peak use and
// takes a step late. A leak of a byte per look-up adds 9.9 kB, one of 4 bytes per answer of the stand-in 4 kB.
const bool live = bench::compare({
    .title = "Live bytes of the library after 10,000 album look-ups",
    .library = [](benchmark::State& state) { live_bytes_after(state, 10000); },
    .reference_title = "after 100",
    .reference = [](benchmark::State& state) { live_bytes_after(state, 100); },
    .at_most = 1.02,
    .measure = bench::Measure::bytes,
});

}  // namespace
