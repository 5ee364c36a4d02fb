// Eight threads mix the library's work at once, each for a fixed number of rounds: album look-ups against the stand-in
// service (some answered by the query cache), value reads of answers (plain ones and names read through a locale's
// lists), list updates, locale loads and group defaults, log lines through the log writer, and maintenance of the list
// store and both caches. Every answer is checked; the sanitizers watch the rest.
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "mervo/content.h"
#include "mervo/keys.h"
#include "mervo/lists.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "mervo/storage.h"
#include "service.h"
#include "support/storage/stores.h"

namespace {

constexpr int thread_count = 8;
// Each thread does each of the six kinds of work once in every six rounds.
constexpr int rounds = 120;
enum Work { look_up, read_values, update_list, change_locale, log_lines, maintain_stores, kinds };

// Every thread's lines go to one file and to the callback. Each thread also has a package of its own, which it enables
// and disables on a second file around each of its lines there: that file opens and closes as the threads come and go.
constexpr uint16_t shared_package = MERVO_LOG_PACKAGE_FIRST_OWN;
constexpr uint16_t own_package(int thread) { return shared_package + 1 + thread; }

struct Album {
    const char* toc;
    const char* title;
    const char* first_track;
    const char* cover;  // the bytes of its cover, or NULL when it has none
    const char* tui;
};
constexpr Album albums[] = {
    {"150 14212 29803 44017 60250", "Harbour Lights", "Low Water",
     "made-up cover art of Harbour Lights, 300 pixels square", "204817"},
    {"150 18750 37020", "Lantern Songs", "Wick", nullptr, "420055"},
};
const Album& harbour_lights = albums[0];

// What the first track of "Harbour Lights" is called through the music locale of a language, and the moods at level 1
// of the newest revision.
struct Language {
    const char* code;
    const char* genre;
    const char* mood;
    std::vector<std::string> moods;
};
const Language languages[] = {
    {"eng", "Indie Rock", "Peaceful", {"Calm", "Energetic", "Dark"}},
    {"ger", "Indie-Rock", "Friedlich", {"Ruhig", "Energisch", "Düster"}},
};

std::string line_of(int thread, int round) {
    return "thread " + std::to_string(thread) + " round " + std::to_string(round);
}

// The messages that reach the application's callback.
struct Heard {
    std::mutex lock;
    std::vector<std::string> lines;

    static void record(void* data, uint16_t, uint32_t, uint32_t, const char* message) {
        auto& heard = *static_cast<Heard*>(data);
        const std::lock_guard held(heard.lock);
        heard.lines.emplace_back(message);
    }
};

// What one thread holds across its rounds.
struct Worker {
    int index = 0;
    const Language* language = nullptr;  // of its own locale, and of its list
    mervo_locale_handle locale = nullptr;
    mervo_kmo_handle answer = nullptr;  // of its own, read through the locale it was last given
    const Language* answer_language = nullptr;
    int fresh_lookups = 0;
};

class EightThreads : public support::Stores {
protected:
    EightThreads() {
        EXPECT_TRUE(service.start());
        EXPECT_OK(
            mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, (service.url() + "/yelt/2.0").c_str()));
        const std::string content_host = "127.0.0.1:" + std::to_string(service.port());
        EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useropt_cds_host, content_host.c_str()));
        for (const char* store : {MERVO_STORAGE_QUERYCACHE, MERVO_STORAGE_CONTENTCACHE, MERVO_STORAGE_LISTSCACHE}) {
            EXPECT_OK(mervo_manager_storage_location_set(store, where()));
        }
        user = support::registered_user(mervo_userregmode_online);
        lookups = fetch<mervo_lookup_interface>(MERVO_LOOKUP_INTERFACE);
        contents = fetch<mervo_content_interface>(MERVO_CONTENT_INTERFACE);
    }
    ~EightThreads() override {
        give_back(contents);
        give_back(lookups);
        mervo_manager_user_release(user);
        // The caches close while their store's provider is there.
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
        service.stop();
    }

    // The answer to an album look-up by its table of contents, or NULL; `fresh` bypasses the query cache.
    mervo_kmo_handle album_answer(const Album& album, mervo_locale_handle locale, bool fresh) const {
        mervo_lookup_handle lookup = nullptr;
        EXPECT_OK(lookups->create(const_cast<mervo_lookup_interface*>(lookups), nullptr, nullptr, &lookup));
        if (!lookup) return nullptr;
        EXPECT_OK(lookups->request_add(lookup, mervo_lookup_type_album, "album", "threads", 0));
        EXPECT_OK(lookups->request_data_set(lookup, "album", mervo_lookup_data_toc, album.toc, 1));
        EXPECT_OK(lookups->request_option_set(lookup, "album", mervo_lookup_option_content, "true"));
        if (fresh) {
            EXPECT_OK(lookups->request_option_set(lookup, "album", mervo_lookup_option_cache_usage,
                                                  mervo_lookup_option_value_nocache));
        }
        mervo_kmo_handle response = nullptr;
        EXPECT_OK(lookups->execute(lookup, user, locale));
        EXPECT_OK(lookups->result_get(lookup, "album", &response));
        EXPECT_OK(lookups->release_lookup(lookup));
        return response;
    }

    // A value of a child of `kmo` (at `path`, each step a child key and the first ordinal), copied; "<failed>" when
    // the call failed.
    static std::string value_of(mervo_kmo_handle kmo, std::initializer_list<const char*> path, const char* key) {
        std::vector<mervo_kmo_handle> children;
        mervo_kmo_handle at = kmo;
        std::string found = "<failed>";
        bool reached = true;
        for (const char* child_key : path) {
            mervo_kmo_handle child = nullptr;
            const mervo_result result = mervo_manager_kmo_child_get(at, child_key, 1, &child);
            EXPECT_OK(result) << child_key;
            if (result != 0) {
                reached = false;
                break;
            }
            children.push_back(at = child);
        }
        const char* text = nullptr;
        if (reached) {
            const mervo_result result = mervo_manager_kmo_value_get(at, key, 1, &text);
            EXPECT_OK(result) << key;
            if (result == 0) found = text ? text : "<NULL>";
        }
        for (mervo_kmo_handle child : children) EXPECT_OK(mervo_manager_kmo_release(child));
        return found;
    }

    static std::string title_of(mervo_kmo_handle response) {
        return value_of(response, {mervo_ctx_album "!", mervo_ctx_title "!off"}, mervo_val_display);
    }
    static std::string first_track_title(mervo_kmo_handle response) {
        return value_of(response, {mervo_ctx_album "!", mervo_ctx_track "!", mervo_ctx_title "!off"},
                        mervo_val_display);
    }
    static std::string first_track_value(mervo_kmo_handle response, const char* key) {
        return value_of(response, {mervo_ctx_album "!", mervo_ctx_track "!"}, key);
    }

    // The bytes of the album's cover, fetched through the content cache.
    std::string cover_of(mervo_kmo_handle response) const {
        const std::string id =
            value_of(response, {mervo_ctx_album "!", mervo_ctx_content "!coverart"}, mervo_val_content);
        const std::string tag =
            value_of(response, {mervo_ctx_album "!", mervo_ctx_content "!coverart"}, _sdkmgr_val_xid_token);
        mervo_content_handle content = nullptr;
        EXPECT_OK(contents->create(contents, user, mervo_content_image_cover, nullptr, nullptr, &content));
        if (!content) return "<failed>";
        EXPECT_OK(contents->data_set(content, mervo_content_data_id, id.c_str()));
        EXPECT_OK(contents->data_set(content, mervo_content_data_idtag, tag.c_str()));
        void* bytes = nullptr;
        uint64_t size = 0;
        std::string found = "<failed>";
        const mervo_result fetched = contents->fetch(content, 1, &bytes, &size);
        EXPECT_OK(fetched);
        if (fetched == 0) {
            found.assign(static_cast<const char*>(bytes), size);
            EXPECT_OK(contents->data_free(content, bytes));
        }
        EXPECT_OK(contents->release_content(content));
        return found;
    }

    static mervo_locale_handle music_locale(const Language& language, mervo_user_handle user) {
        mervo_locale_handle locale = nullptr;
        EXPECT_OK(mervo_manager_locale_load(mervo_locale_music, language.code, nullptr, nullptr, user, nullptr, nullptr,
                                            &locale));
        const char* code = nullptr;
        if (locale) {
            EXPECT_OK(mervo_manager_locale_info(locale, nullptr, &code, nullptr, nullptr, nullptr));
        }
        EXPECT_STREQ(code, language.code);
        return locale;
    }

    // The displays at level 1 of a list, in order.
    static std::vector<std::string> displays(mervo_list_handle list) {
        std::vector<std::string> found;
        uint32_t count = 0;
        EXPECT_OK(mervo_manager_list_get_element_count(list, 1, &count));
        for (uint32_t index = 0; index < count; ++index) {
            mervo_list_element_handle element = nullptr;
            EXPECT_OK(mervo_manager_list_get_element(list, 1, index, &element));
            const char* display = nullptr;
            EXPECT_OK(mervo_manager_list_element_get_display_string(element, &display));
            found.emplace_back(display ? display : "<NULL>");
            EXPECT_OK(mervo_manager_list_element_release(element));
        }
        return found;
    }

    void work(Worker& worker, int round) {
        const int thread = worker.index;
        // Alternates between the two albums and the two languages from one pass over the kinds to the next.
        const int turn = round / kinds;
        switch ((thread + round) % kinds) {
            case look_up: {
                const Album& album = albums[(thread + turn) % 2];
                const bool fresh = turn % 3 == 0;
                mervo_kmo_handle response = album_answer(album, worker.locale, fresh);
                worker.fresh_lookups += fresh ? 1 : 0;
                EXPECT_EQ(title_of(response), album.title);
                EXPECT_EQ(first_track_title(response), album.first_track);
                if (album.cover) {
                    EXPECT_EQ(cover_of(response), album.cover);
                }
                EXPECT_OK(mervo_manager_kmo_release(response));
                break;
            }
            case read_values: {
                // The shared answer has no locale of its own: its names come through the music group's default,
                // which the other threads change between the two languages.
                EXPECT_EQ(title_of(shared_answer), harbour_lights.title);
                EXPECT_EQ(value_of(shared_answer, {mervo_ctx_album "!", mervo_ctx_artist "!", mervo_ctx_name "!off"},
                                   mervo_val_display),
                          "The Quiet Tides");
                const std::string genre = first_track_value(shared_answer, mervo_val_list_l3genre);
                EXPECT_TRUE(genre == languages[0].genre || genre == languages[1].genre) << genre;
                // Rendered and serialized as the others read it.
                mervo_kmo_handle album = nullptr;
                ASSERT_OK(mervo_manager_kmo_child_get(shared_answer, mervo_ctx_album "!", 1, &album));
                const char* text = nullptr;
                EXPECT_OK(mervo_manager_kmo_render_to_xml(album, 0, &text));
                EXPECT_NE(std::string(text ? text : "").find(harbour_lights.title), std::string::npos) << text;
                EXPECT_OK(mervo_manager_string_free(text));
                EXPECT_OK(mervo_manager_kmo_serialize(album, &text));
                mervo_kmo_handle kept = nullptr;
                EXPECT_OK(mervo_manager_kmo_deserialize(text, &kept));
                // A serialized album keeps only its identity.
                EXPECT_EQ(value_of(kept, {}, mervo_val_tui), harbour_lights.tui);
                EXPECT_OK(mervo_manager_kmo_release(kept));
                EXPECT_OK(mervo_manager_string_free(text));
                EXPECT_OK(mervo_manager_kmo_release(album));
                EXPECT_EQ(first_track_value(worker.answer, mervo_val_list_l1genre), "Rock");
                EXPECT_EQ(first_track_value(worker.answer, mervo_val_list_l3genre), worker.answer_language->genre);
                EXPECT_EQ(first_track_value(worker.answer, mervo_val_l2mood), worker.answer_language->mood);
                break;
            }
            case update_list: {
                // The store held revision 1 at the start; the service has revision 2.
                mervo_list_handle held = nullptr;
                ASSERT_OK(mervo_manager_list_retrieve("mervo_list_type_moods", worker.language->code, nullptr, nullptr,
                                                      user, nullptr, nullptr, &held));
                mervo_list_handle updated = nullptr;
                uint8_t available = 2;
                EXPECT_OK(mervo_manager_list_update_check(held, user, nullptr, nullptr, &available));
                EXPECT_LE(available, 1);
                EXPECT_OK(mervo_manager_list_update(held, user, nullptr, nullptr, &updated));
                mervo_list_handle newest = updated ? updated : held;
                const char* revision = nullptr;
                EXPECT_OK(mervo_manager_list_get_revision(newest, &revision));
                EXPECT_STREQ(revision, "2");
                EXPECT_EQ(displays(newest), worker.language->moods);
                EXPECT_OK(mervo_manager_list_release(updated));
                EXPECT_OK(mervo_manager_list_release(held));
                break;
            }
            case change_locale: {
                const Language& language = languages[(thread + turn + 1) % 2];
                mervo_locale_handle locale = music_locale(language, user);
                ASSERT_NE(locale, nullptr);
                EXPECT_OK(mervo_manager_locale_set_group_default(locale));
                EXPECT_OK(mervo_manager_kmo_set_locale(worker.answer, locale));
                worker.answer_language = &language;
                EXPECT_EQ(first_track_value(worker.answer, mervo_val_list_l3genre), language.genre);
                EXPECT_OK(mervo_manager_locale_release(locale));

                // The thread's own locale, which no other thread uses, is brought up to date in place.
                uint8_t available = 2, updated = 2;
                EXPECT_OK(mervo_manager_locale_update_check(worker.locale, user, nullptr, nullptr, &available));
                EXPECT_LE(available, 1);
                EXPECT_OK(mervo_manager_locale_update(worker.locale, user, nullptr, nullptr, &updated));
                EXPECT_LE(updated, 1);
                const char* revision = nullptr;
                EXPECT_OK(mervo_manager_locale_info(worker.locale, nullptr, nullptr, nullptr, nullptr, &revision));
                EXPECT_NE(std::string(revision ? revision : "").find(";1013:2"), std::string::npos) << revision;
                break;
            }
            case log_lines: {
                const std::string line = line_of(thread, round);
                EXPECT_OK(mervo_manager_logging_write(__LINE__, "threads", shared_package, MERVO_LOG_LEVEL_INFO, "%s",
                                                      line.c_str()));
                // Opened anew, a file below its maximum size is appended to.
                EXPECT_OK(mervo_manager_logging_enable(comings_and_goings.c_str(), own_package(thread),
                                                       MERVO_LOG_LEVEL_ALL, MERVO_LOG_OPTION_LINE_BREAK, 1 << 20, 0));
                EXPECT_OK(mervo_manager_logging_enable_callback(Heard::record, &heard, own_package(thread),
                                                                MERVO_LOG_LEVEL_ALL, 0));
                EXPECT_OK(mervo_manager_logging_write(__LINE__, "threads", own_package(thread), MERVO_LOG_LEVEL_ERROR,
                                                      "%s", line.c_str()));
                EXPECT_OK(mervo_manager_logging_enable_callback(Heard::record, &heard, own_package(thread), 0, 0));
                EXPECT_OK(mervo_manager_logging_disable(comings_and_goings.c_str(), own_package(thread)));
                break;
            }
            case maintain_stores: {
                using Task = mervo_result (*)(const char* store, uint8_t async);
                constexpr Task tasks[] = {mervo_manager_storage_flush, mervo_manager_storage_compact,
                                          mervo_manager_storage_cleanup};
                const char* stores[] = {MERVO_STORAGE_LISTSCACHE, MERVO_STORAGE_QUERYCACHE, MERVO_STORAGE_CONTENTCACHE};
                const char* store = stores[(thread + turn) % 3];
                // A start and a stop while the library runs only count.
                mervo_manager_handle again = nullptr;
                EXPECT_OK(mervo_manager_initialize(&again));
                EXPECT_EQ(again, manager);
                const mervo_result result = tasks[thread % 3](store, (thread + turn) % 2);
                EXPECT_OK(mervo_manager_shutdown());
                EXPECT_TRUE(result == 0 || result == MERVO_ERR_BUSY) << store << " answers " << support::in_hex(result);
                // Validation waits for no task: a store that is being maintained is busy.
                mervo_storage_validation validation{};
                const mervo_result checked = mervo_manager_storage_validate(store, &validation);
                EXPECT_TRUE(checked == 0 || checked == MERVO_ERR_BUSY)
                    << store << " answers " << support::in_hex(checked);
                if (checked == 0) {
                    EXPECT_EQ(validation.code, 0u) << validation.description;
                }
                break;
            }
        }
    }

    // How many look-ups by table of contents reached the service.
    size_t lookups_served() const {
        size_t served = 0;
        for (const auto& request : service.requests()) served += request.document.find("TOC") != std::string::npos;
        return served;
    }

    static std::vector<std::string> lines_in(const std::string& path) {
        std::vector<std::string> lines;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    mervo::standin::Service service{MERVO_STANDIN_CATALOGUE};
    mervo_user_handle user = nullptr;
    const mervo_lookup_interface* lookups = nullptr;
    const mervo_content_interface* contents = nullptr;
    mervo_kmo_handle shared_answer = nullptr;
    const std::string comings_and_goings = folder.path("packages.log");
    Heard heard;
};

// The lines of a file that name a thread and round, each with how often it is there.
std::multiset<std::string> named_lines(const std::vector<std::string>& lines) {
    std::multiset<std::string> found;
    for (const std::string& line : lines) {
        const size_t at = line.find("thread ");
        if (at == std::string::npos) continue;
        const size_t end = line.find_last_not_of('\r');
        found.insert(line.substr(at, end + 1 - at));
    }
    return found;
}

TEST_F(EightThreads, MixingLookUpsReadsListsLocalesLogsAndStoreWorkGetRightAnswers) {
    const std::string shared_log = folder.path("shared.log");
    ASSERT_OK(mervo_manager_logging_enable(shared_log.c_str(), shared_package, MERVO_LOG_LEVEL_ALL,
                                           MERVO_LOG_OPTION_LINE_BREAK, 0, 0));

    // The list store starts with the first revision of every list of both languages; then the service publishes the
    // second, for the updates to find.
    service.publish_lists_up_to(1);
    for (const Language& language : languages) EXPECT_OK(mervo_manager_locale_release(music_locale(language, user)));
    service.publish_lists_up_to(2);
    mervo_locale_handle first_default = music_locale(languages[0], user);
    EXPECT_OK(mervo_manager_locale_set_group_default(first_default));
    EXPECT_OK(mervo_manager_locale_release(first_default));
    shared_answer = album_answer(harbour_lights, nullptr, true);
    ASSERT_NE(shared_answer, nullptr);

    std::vector<Worker> workers(thread_count);
    std::multiset<std::string> expected_shared;
    ASSERT_OK(mervo_manager_logging_enable_callback(Heard::record, &heard, shared_package, MERVO_LOG_LEVEL_ALL, 0));
    support::run_on_threads(thread_count, [&](int index) {
        Worker& worker = workers[index];
        worker.index = index;
        worker.language = &languages[index % 2];
        worker.locale = music_locale(*worker.language, user);
        worker.answer = album_answer(harbour_lights, worker.locale, false);
        worker.answer_language = worker.language;
        ASSERT_NE(worker.answer, nullptr);
        for (int round = 0; round < rounds; ++round) work(worker, round);
        EXPECT_OK(mervo_manager_kmo_release(worker.answer));
        EXPECT_OK(mervo_manager_locale_release(worker.locale));
    });
    EXPECT_OK(mervo_manager_logging_enable_callback(nullptr, nullptr, MERVO_LOG_GROUP_ALL, 0, 0));
    for (int thread = 0; thread < thread_count; ++thread) {
        for (int round = 0; round < rounds; ++round) {
            if ((thread + round) % kinds != log_lines) continue;
            expected_shared.insert(line_of(thread, round));
        }
    }
    // The callback hears each line twice: through the shared package and through the thread's own.
    std::multiset<std::string> twice = expected_shared;
    twice.insert(expected_shared.begin(), expected_shared.end());
    EXPECT_EQ(named_lines(heard.lines), twice);

    // Identical requests in flight wait for each other, so only the fresh look-ups and the first of each album reach
    // the service.
    int fresh = 1;
    for (const Worker& worker : workers) fresh += worker.fresh_lookups;
    const size_t served = lookups_served();
    EXPECT_GE(served, static_cast<size_t>(fresh));
    EXPECT_LE(served, fresh + std::size(albums));

    EXPECT_OK(mervo_manager_kmo_release(shared_answer));
    EXPECT_OK(mervo_manager_locale_unset_group_default(mervo_locale_music));
    // The last stop drains the log writer.
    give_back(lookups);
    lookups = nullptr;
    give_back(contents);
    contents = nullptr;
    mervo_manager_user_release(user);
    user = nullptr;
    EXPECT_OK(mervo_manager_shutdown());
    EXPECT_EQ(named_lines(lines_in(shared_log)), expected_shared);
    EXPECT_EQ(named_lines(lines_in(comings_and_goings)), expected_shared);
}

}  // namespace
