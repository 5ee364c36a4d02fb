// Loading a locale from the local list store against loading it from the service the first time.
#include <memory>
#include <string>

#include "comparison.h"
#include "lists/records/list.h"
#include "lists/registry/registry.h"
#include "mervo/lists.h"
#include "mervo/manager.h"
#include "mervo/storage.h"
#include "service.h"
#include "sqlite_provider.h"
#include "support/folder.h"

namespace {

// The library with the SQLite provider, a list store in a folder of its own, and a user registered with the stand-in.
class Library {
public:
    explicit Library(const std::string& url) {
        bench::require(mervo_manager_initialize(nullptr) == 0, "the library starts");
        bench::require(mervo_manager_register_storage_provider("sqlite", mervo_storage_sqlite_provider()) == 0,
                       "the provider registers");
        bench::require(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, folder.path().c_str()) == 0,
                       "the list store is set");
        bench::require(mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, url.c_str()) == 0,
                       "the service is set");
        const char* text = nullptr;
        bench::require(mervo_manager_user_register(mervo_userregmode_online, "4711", "1f2e3d", "1.0", &text) == 0,
                       "the user registers");
        bench::require(mervo_manager_user_create(text, "4711", &user) == 0, "the user is made");
        mervo_manager_string_free(text);
    }
    ~Library() {
        mervo_manager_user_release(user);
        mervo_manager_shutdown();
    }

    void load_music() const {
        mervo_locale_handle locale = nullptr;
        bench::require(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, user, nullptr, nullptr,
                                                 &locale) == 0,
                       "the music locale loads");
        mervo_manager_locale_release(locale);
    }

    // A released locale leaves none of its lists behind in memory.
    static void require_nothing_held() {
        vorn_lists_registered* found = nullptr;
        bench::require(vorn_lists_manager_find_newest("MOODS-VX-DEFAULT", "1", vorn_list::type_value, &found) != 0,
                       "no list stays in memory");
    }

    support::TemporaryFolder folder;
    mervo_user_handle user = nullptr;
};

// Each load is the first for its store: a new folder, so every list comes from the service and is stored.
void first_load_from_the_service(benchmark::State& state) {
    mervo::standin::Service service(MERVO_STANDIN_CATALOGUE);
    bench::require(service.start(), "the stand-in starts");
    {
        Library library(service.url() + "/yelt/2.0");
        for (auto _ : state) {
            state.PauseTiming();
            const auto fresh = std::make_unique<support::TemporaryFolder>();
            bench::require(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, fresh->path().c_str()) == 0,
                           "a new list store is set");
            state.ResumeTiming();
            library.load_music();
            Library::require_nothing_held();
        }
    }
    service.stop();
}

// Every list comes from the store: the service is gone once the first load has stored them.
void load_from_the_store(benchmark::State& state) {
    mervo::standin::Service service(MERVO_STANDIN_CATALOGUE);
    bench::require(service.start(), "the stand-in starts");
    Library library(service.url() + "/yelt/2.0");
    library.load_music();
    service.stop();
    Library::require_nothing_held();
    for (auto _ : state) library.load_music();
    Library::require_nothing_held();
}

const bool stored = bench::compare({
    .title = "Load the music locale from the list store, none of its lists in memory",
    .library = load_from_the_store,
    .reference_title = "its first load from the stand-in service over HTTP",
    .reference = first_load_from_the_service,
    .at_most = 0.2,
});

}  // namespace
