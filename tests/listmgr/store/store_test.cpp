#include "listmgr/store/store.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "listmgr/store/manifest.h"
#include "runtime/core/memory.h"
#include "support/folder.h"
#include "support/storage/stores.h"

namespace {

using sdkmgr::lists_store::Event;

constexpr mervo_result store_full = 0x90800048;

// What a stored instance holds, as the test writes and reads it.
struct Stored {
    uint32_t revision = 0;
    std::string init;
    std::map<uint32_t, std::string> groups;
    bool operator==(const Stored&) const = default;
};

// The content of a revision of a list in a language: every record names them, so that a mix shows.
Stored content(const std::string& language, uint32_t revision, uint32_t groups = 3) {
    Stored made{revision, "init " + language + " r" + std::to_string(revision), {}};
    for (uint32_t key = 1; key <= groups; ++key) {
        made.groups[key] = "group " + std::to_string(key) + " " + language + " r" + std::to_string(revision);
    }
    return made;
}

std::vector<int32_t> events;
std::mutex events_lock;

void record_event(int32_t event) {
    const std::lock_guard held(events_lock);
    events.push_back(event);
}

struct ListStore : support::Stores {
    ListStore() {
        EXPECT_OK(_sdkmgr_lists_storage_init());
        EXPECT_OK(_sdkmgr_lists_store_location_set(where()));
        events.clear();
        _sdkmgr_lists_store_change_callback_set(record_event);
    }
    ~ListStore() override {
        _sdkmgr_lists_store_change_callback_set(nullptr);
        provider.fail_call(0, 0);
        provider.before_each(nullptr);
        EXPECT_OK(_sdkmgr_lists_storage_shutdown());
    }

    static sdkmgr_lists_store* open(uint8_t create = 1, uint8_t kind = sdkmgr::lists_store::kind_lists) {
        sdkmgr_lists_store* store = nullptr;
        EXPECT_OK(_sdkmgr_lists_store_get(kind, create, &store, nullptr));
        return store;
    }

    // Writes the whole instance through one writer, as the list manager's sink does; the first failure is answered.
    static mervo_result write(sdkmgr_lists_store* store, const char* name, uint32_t list_id,
                              const std::string& language, const Stored& what, uint8_t kind = 0) {
        sdkmgr_lists_store_writer* writer = nullptr;
        mervo_result result =
            _sdkmgr_lists_writer_create(store, name, list_id, language.c_str(), what.revision, 2, kind, &writer);
        for (const auto& [key, blob] : what.groups) {
            if (result == 0) result = _sdkmgr_lists_writer_group_write(writer, blob.data(), blob.size(), key);
        }
        if (result == 0) result = _sdkmgr_lists_writer_init_write(writer, what.init.data(), what.init.size());
        if (result == 0) result = _sdkmgr_lists_writer_commit(writer, nullptr);
        _sdkmgr_lists_writer_release(writer);
        return result;
    }

    // A store of its own for one write.
    static mervo_result write(const char* name, uint32_t list_id, const std::string& language, const Stored& what) {
        sdkmgr_lists_store* store = nullptr;
        mervo_result result = _sdkmgr_lists_store_lists_get(&store, 1, nullptr);
        if (result == 0) result = write(store, name, list_id, language, what);
        _sdkmgr_lists_store_release(store);
        return result;
    }

    static std::string text_of(sdkmgr_lists_store_view* view) {
        const void* data = nullptr;
        uint64_t size = 0;
        EXPECT_OK(_sdkmgr_lists_view_data_get(view, &data, &size));
        std::string text(static_cast<const char*>(data), size);
        _sdkmgr_lists_view_release(view);
        return text;
    }

    // The newest instance of the list in the language, read through a reader; groups from key 1 until one is absent.
    static Stored read(sdkmgr_lists_store* store, const char* name, const std::string& language,
                       mervo_result* opened = nullptr) {
        Stored found;
        sdkmgr_lists_store_reader* reader = nullptr;
        const mervo_result result = _sdkmgr_lists_reader_open(store, name, language.c_str(), &reader);
        if (opened) *opened = result;
        if (result != 0) return found;
        EXPECT_OK(_sdkmgr_lists_reader_property_get(reader, sdkmgr::lists_store::property_revision, &found.revision));
        sdkmgr_lists_store_view* view = nullptr;
        if (_sdkmgr_lists_reader_init_read(reader, &view) == 0) found.init = text_of(view);
        for (uint32_t key = 1;; ++key) {
            const mervo_result got = _sdkmgr_lists_reader_group_read(reader, key, &view);
            if (got != 0) {
                EXPECT_EQ(got & 0xFFFF, 0x0003u) << "group " << key;
                break;
            }
            found.groups[key] = text_of(view);
        }
        EXPECT_OK(_sdkmgr_lists_reader_release(reader, 0));
        return found;
    }

    // The same through a store opened afresh from the file.
    static Stored reread(const char* name, const std::string& language, mervo_result* opened = nullptr) {
        sdkmgr_lists_store* store = open(0);
        if (!store) return {};
        Stored found = read(store, name, language, opened);
        _sdkmgr_lists_store_release(store);
        return found;
    }

    std::vector<std::string> table_names() {
        std::vector<std::string> names;
        for (const char* table : {"ldata_7_wc1", "ldata_7_wc2", "ldata_7_wc3", "ldata_7_wc4"}) {
            mervo_storage_table_handle opened = nullptr;
            if (storage->table_open(storage, "vx_lists.vxdb", table, where(), MERVO_STORAGE_OPEN_EXISTING, &opened) ==
                0) {
                names.emplace_back(table);
                storage->table_close(opened);
            }
        }
        return names;
    }

    // Counts the calls of the storage slots that can fail, as `fail_call` counts them; with `slot`, `at` takes the
    // numbers of its calls.
    void count_calls(uint64_t* count, const char* slot = nullptr, std::vector<uint64_t>* at = nullptr) {
        provider.before_each([count, slot, at](const char* called) {
            static const std::set<std::string> releasing{"table_close", "schema_free", "record_free", "cursor_free"};
            if (releasing.contains(called)) return;
            ++*count;
            if (slot && std::string(called) == slot) at->push_back(*count);
        });
    }

    // The numbers of the calls of `slot` that `run` makes.
    std::vector<uint64_t> calls_of(const char* slot, const std::function<vorn_result()>& run) {
        uint64_t count = 0;
        std::vector<uint64_t> at;
        count_calls(&count, slot, &at);
        EXPECT_OK(run());
        provider.before_each(nullptr);
        return at;
    }
};

TEST_F(ListStore, FirstWriteCreatesTheStoreAndReadsBackInTwoLanguages) {
    sdkmgr_lists_store* store = nullptr;
    uint8_t created = 0;
    ASSERT_OK(_sdkmgr_lists_store_lists_get(&store, 1, &created));
    EXPECT_EQ(created, 1);
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "30", content("ger", 4, 5)));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "1"), content("eng", 4));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "30"), content("ger", 4, 5));
    EXPECT_OK(_sdkmgr_lists_store_release(store));
    EXPECT_EQ(events, (std::vector<int32_t>{0, 3, 3, 2}));

    // From the file, and the version rows beside.
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 4));
    EXPECT_EQ(reread("GENRES-US-DETAILED", "30"), content("ger", 4, 5));
    mervo_storage_table_handle info = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_lists.vxdb", "vxdb_info", where(), MERVO_STORAGE_OPEN_VERSION, &info));
    storage->table_close(info);

    mervo_result opened = 0;
    reread("GENRES-US-DETAILED", "26", &opened);
    EXPECT_EQ(opened, 0x10800003u);
    reread("MOODS", "1", &opened);
    EXPECT_EQ(opened, 0x10800003u);
}

// A language-free list is read without a language; one that an earlier store filed under a language is read there,
// the newest of its languages.
TEST_F(ListStore, AListAskedForWithoutALanguageIsReadFromAnyLanguageWhenItHasNoneOfItsOwn) {
    ASSERT_OK(write("GENREMAPS", 7, "1", content("eng", 4)));
    ASSERT_OK(write("GENREMAPS", 7, "30", content("ger", 5)));
    EXPECT_EQ(reread("GENREMAPS", sdkmgr::lists_store::no_language), content("ger", 5));
    ASSERT_OK(write("GENREMAPS", 7, sdkmgr::lists_store::no_language, content("none", 6)));
    EXPECT_EQ(reread("GENREMAPS", sdkmgr::lists_store::no_language), content("none", 6));
    EXPECT_EQ(reread("GENREMAPS", "1"), content("eng", 4));
}

TEST_F(ListStore, AbsentStoreOrProviderIsReportedWithoutCreating) {
    sdkmgr_lists_store* store = nullptr;
    const mervo_result absent = _sdkmgr_lists_store_lists_get(&store, 0, nullptr);
    EXPECT_TRUE((absent & 0xFFFF) == 0x0003 || (absent & 0xFFFF) == 0x0500) << std::hex << absent;
    EXPECT_EQ(store, nullptr);

    void* owner = nullptr;
    ASSERT_OK(manager->interface_unregister(registration, &owner));
    registration = nullptr;
    EXPECT_EQ(_sdkmgr_lists_store_lists_get(&store, 1, nullptr), 0x108002D5u);
}

TEST_F(ListStore, CallersShareOneReaderAndSeeTheNewestRevision) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 5)));
    sdkmgr_lists_store_reader* first = nullptr;
    sdkmgr_lists_store_reader* second = nullptr;
    ASSERT_OK(_sdkmgr_lists_reader_open(store, "GENRES-US-DETAILED", "1", &first));
    ASSERT_OK(_sdkmgr_lists_reader_open(store, "GENRES-US-DETAILED", "1", &second));
    EXPECT_EQ(first, second);
    uint32_t value = 0;
    EXPECT_OK(_sdkmgr_lists_reader_property_get(first, sdkmgr::lists_store::property_revision, &value));
    EXPECT_EQ(value, 5u);
    EXPECT_OK(_sdkmgr_lists_reader_property_get(first, sdkmgr::lists_store::property_levels, &value));
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(_sdkmgr_lists_reader_property_get(first, 2, &value), 0x90800003u);
    EXPECT_OK(_sdkmgr_lists_reader_release(first, 0));
    EXPECT_OK(_sdkmgr_lists_reader_release(second, 0));
    _sdkmgr_lists_store_release(store);
}

// The superseded revision goes at the last release marked for pruning; the newest of every language stays.
TEST_F(ListStore, PruneRemovesSupersededInstancesOfEachLanguage) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "30", content("ger", 4)));
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 5)));
    EXPECT_EQ(table_names(), (std::vector<std::string>{"ldata_7_wc1", "ldata_7_wc2", "ldata_7_wc3"}));

    sdkmgr_lists_store_reader* reader = nullptr;
    ASSERT_OK(_sdkmgr_lists_reader_open(store, "GENRES-US-DETAILED", "1", &reader));
    EXPECT_OK(_sdkmgr_lists_reader_release(reader, 1));
    EXPECT_EQ(table_names(), (std::vector<std::string>{"ldata_7_wc2", "ldata_7_wc3"}));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "1"), content("eng", 5));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "30"), content("ger", 4));
    _sdkmgr_lists_store_release(store);

    // The pruned manifest was saved.
    sdkmgr_lists_store_reader* stale = nullptr;
    store = open(0);
    sdkmgr_lists_manifest_iter* walk = nullptr;
    ASSERT_OK(_sdkmgr_lists_manifest_iter_create(store, &walk));
    std::vector<std::string> languages;
    const char* language = nullptr;
    while (_sdkmgr_lists_manifest_iter_next(walk, nullptr, nullptr, nullptr, &language) == 0) {
        languages.emplace_back(language ? language : "(none)");
    }
    EXPECT_EQ(languages, (std::vector<std::string>{"ger", "eng"}));
    EXPECT_OK(_sdkmgr_lists_manifest_iter_free(walk));
    static_cast<void>(stale);
    _sdkmgr_lists_store_release(store);
}

// Every storage call of an update fails in turn, with the store kept open or opened afresh for the update. Afterwards
// the old revision or the new one is there whole, in memory and in the file; the other language keeps its own texts;
// and the next update works.
TEST_F(ListStore, AFailedUpdateLeavesTheOldOrTheNewRevisionWhole) {
    for (const bool kept_open : {false, true}) {
        SCOPED_TRACE(kept_open ? "store kept open" : "store opened by the update");
        ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 1)));
        ASSERT_OK(write("GENRES-US-DETAILED", 7, "30", content("ger", 1)));
        uint32_t revision = 1;
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE("failing call " + std::to_string(n));
            sdkmgr_lists_store* keeper = kept_open ? open() : nullptr;
            uint64_t calls = 0;
            count_calls(&calls);
            provider.fail_call(n, store_full);
            const mervo_result written = write("GENRES-US-DETAILED", 7, "1", content("eng", revision + 1, 4));
            provider.fail_call(0, 0);
            provider.before_each(nullptr);

            if (keeper) {
                // What the open store's manifest says, pruned as a later release would.
                const Stored in_memory = read(keeper, "GENRES-US-DETAILED", "1");
                EXPECT_TRUE(in_memory == content("eng", revision) || in_memory == content("eng", revision + 1, 4))
                    << in_memory.init;
                EXPECT_OK(_sdkmgr_lists_store_prune(keeper));
                _sdkmgr_lists_store_release(keeper);
            }
            const Stored stored = reread("GENRES-US-DETAILED", "1");
            if (stored.revision == revision + 1) {
                EXPECT_EQ(stored, content("eng", revision + 1, 4));
            } else {
                EXPECT_NE(written, 0u);
                EXPECT_EQ(stored, content("eng", revision)) << stored.init;
            }
            EXPECT_EQ(reread("GENRES-US-DETAILED", "30"), content("ger", 1));
            revision = stored.revision;
            if (calls < n) break;
        }
        // The next update, in the other language too.
        ASSERT_OK(write("GENRES-US-DETAILED", 7, "30", content("ger", 9)));
        ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", revision + 1)));
        EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", revision + 1));
        EXPECT_EQ(reread("GENRES-US-DETAILED", "30"), content("ger", 9));
        ASSERT_OK(_sdkmgr_lists_store_lists_delete());
    }
}

#if !defined(_WIN32)
// The process dies at each storage call of an update in turn: after it, the old revision or the new one is there whole,
// and the next update works. The child is a fork of the test, which Windows has not.
TEST_F(ListStore, AnUpdateKilledAtAnyStorageCallLosesNothing) {
    constexpr int killed = 9;
    constexpr int finished = 3;
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 1)));
    uint32_t revision = 1;
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n));
        // Nothing of the store is open here, so the child opens its own files.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            uint64_t calls = 0;
            provider.before_each([&calls, n](const char* slot) {
                static const std::set<std::string> releasing{"table_close", "schema_free", "record_free",
                                                             "cursor_free"};
                if (!releasing.contains(slot) && ++calls == n) _exit(killed);
            });
            write("GENRES-US-DETAILED", 7, "1", content("eng", revision + 1, 4));
            _exit(finished);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const Stored stored = reread("GENRES-US-DETAILED", "1");
        if (stored.revision == revision + 1) {
            EXPECT_EQ(stored, content("eng", revision + 1, 4));
        } else {
            EXPECT_EQ(stored, content("eng", revision)) << stored.init;
        }
        revision = stored.revision;
        if (WEXITSTATUS(status) == finished) break;
        ASSERT_EQ(WEXITSTATUS(status), killed);
    }
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", revision + 1)));
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", revision + 1));
}
#endif

TEST_F(ListStore, AListWithoutGroupsIsStoredAndReadable) {
    sdkmgr_lists_store* store = open();
    const Stored empty{3, "init only", {}};
    ASSERT_OK(write(store, "RATINGS", 9, "0", empty));
    EXPECT_EQ(read(store, "RATINGS", "0"), empty);
    ASSERT_OK(write(store, "RATINGS", 9, "0", Stored{4, "init again", {{1, "one"}}}));
    EXPECT_EQ(read(store, "RATINGS", "0"), (Stored{4, "init again", {{1, "one"}}}));
    _sdkmgr_lists_store_release(store);
}

// After a crash between dropping data tables and saving the manifest, the list is not stored, and storing it again
// works at the same revision.
TEST_F(ListStore, AnInstanceWithoutItsDataTableIsNotStored) {
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(storage->table_drop(storage, "vx_lists.vxdb", "ldata_7_wc1", where()));

    mervo_result opened = 0;
    reread("GENRES-US-DETAILED", "1", &opened);
    EXPECT_EQ(opened, 0x10800003u);
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "1"), content("eng", 4));
    // The prune takes the absent table as dropped, and the stale instance leaves the manifest.
    EXPECT_OK(_sdkmgr_lists_store_prune(store));
    sdkmgr_lists_manifest_iter* walk = nullptr;
    ASSERT_OK(_sdkmgr_lists_manifest_iter_create(store, &walk));
    EXPECT_OK(_sdkmgr_lists_manifest_iter_next(walk, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(_sdkmgr_lists_manifest_iter_next(walk, nullptr, nullptr, nullptr, nullptr), 0x90800361u);
    EXPECT_OK(_sdkmgr_lists_manifest_iter_free(walk));
    _sdkmgr_lists_store_release(store);
}

// A write that failed after its init write left a record of its init key; the next write of the list, in another
// language, must not be read with that header.
TEST_F(ListStore, AnInitRecordLeftByAFailedWriteIsReplaced) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    sdkmgr_lists_store_writer* writer = nullptr;
    ASSERT_OK(_sdkmgr_lists_writer_create(store, "GENRES-US-DETAILED", 7, "30", 4, 2, 0, &writer));
    ASSERT_OK(_sdkmgr_lists_writer_group_write(writer, "g", 1, 1));
    ASSERT_OK(_sdkmgr_lists_writer_init_write(writer, "stale", 5));
    // Released uncommitted: what it wrote is applied under names that no manifest holds.
    EXPECT_OK(_sdkmgr_lists_writer_release(writer));
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "30", content("ger", 4)));
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "30"), content("ger", 4));
    _sdkmgr_lists_store_release(store);
    EXPECT_EQ(reread("GENRES-US-DETAILED", "30"), content("ger", 4));
}

TEST_F(ListStore, DeletingAKindWhileOpenEmptiesItAndSparesTheOther) {
    sdkmgr_lists_store* lists = open();
    sdkmgr_lists_store* correlates = open(1, sdkmgr::lists_store::kind_correlates);
    ASSERT_OK(write(lists, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write(correlates, "GENRECORRELATES-DEFAULT-MICRO", 7, "0", content("none", 2), 1));
    sdkmgr_lists_store_reader* old = nullptr;
    ASSERT_OK(_sdkmgr_lists_reader_open(lists, "GENRES-US-DETAILED", "1", &old));

    ASSERT_OK(_sdkmgr_lists_store_lists_delete());
    sdkmgr_lists_store_view* view = nullptr;
    EXPECT_EQ(_sdkmgr_lists_reader_group_read(old, 1, &view), 0x90800500u);
    EXPECT_EQ(_sdkmgr_lists_reader_init_read(old, &view), 0x90800500u);
    mervo_result opened = 0;
    read(lists, "GENRES-US-DETAILED", "1", &opened);
    EXPECT_EQ(opened, 0x10800003u);
    // The entry stays, without instances: the walk passes over it.
    sdkmgr_lists_manifest_iter* walk = nullptr;
    ASSERT_OK(_sdkmgr_lists_manifest_iter_create(lists, &walk));
    EXPECT_EQ(_sdkmgr_lists_manifest_iter_next(walk, nullptr, nullptr, nullptr, nullptr), 0x90800361u);
    EXPECT_OK(_sdkmgr_lists_manifest_iter_free(walk));

    // A new write takes names that the old reader does not hold.
    ASSERT_OK(write(lists, "GENRES-US-DETAILED", 7, "1", content("eng", 4, 2)));
    EXPECT_EQ(read(lists, "GENRES-US-DETAILED", "1"), content("eng", 4, 2));
    EXPECT_OK(_sdkmgr_lists_reader_release(old, 1));
    EXPECT_EQ(read(correlates, "GENRECORRELATES-DEFAULT-MICRO", "0"), content("none", 2));
    _sdkmgr_lists_store_release(lists);
    _sdkmgr_lists_store_release(correlates);

    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 4, 2));
    ASSERT_OK(_sdkmgr_lists_store_correlates_delete());
    correlates = nullptr;
    const mervo_result absent = _sdkmgr_lists_store_correlates_get(&correlates, 0, nullptr);
    EXPECT_TRUE((absent & 0xFFFF) == 0x0003 || (absent & 0xFFFF) == 0x0500) << std::hex << absent;
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 4, 2));
}

// A group read, or a walk over the group keys, that a deletion overtakes between its check and its query fails; it
// never reads as an absent group, nor as a list without groups.
TEST_F(ListStore, AGroupReadOvertakenByADeletionFails) {
    const std::function<mervo_result(sdkmgr_lists_store_reader*)> reads[] = {
        [](sdkmgr_lists_store_reader* reader) {
            sdkmgr_lists_store_view* view = nullptr;
            return _sdkmgr_lists_reader_group_read(reader, 1, &view);
        },
        [](sdkmgr_lists_store_reader* reader) {
            return _sdkmgr_lists_reader_group_keys(
                reader, [](void*, uint32_t) -> vorn_result { return 0; }, nullptr);
        },
    };
    for (const auto& reading : reads) {
        sdkmgr_lists_store* lists = open();
        ASSERT_OK(write(lists, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
        sdkmgr_lists_store_reader* reader = nullptr;
        ASSERT_OK(_sdkmgr_lists_reader_open(lists, "GENRES-US-DETAILED", "1", &reader));
        bool deleting = false;
        provider.before_each([&deleting](const char* slot) {
            if (deleting || std::string(slot) != "query") return;
            deleting = true;
            EXPECT_OK(_sdkmgr_lists_store_lists_delete());
        });
        EXPECT_EQ(reading(reader), 0x90800500u);
        provider.before_each(nullptr);
        EXPECT_TRUE(deleting);
        EXPECT_OK(_sdkmgr_lists_reader_release(reader, 0));
        _sdkmgr_lists_store_release(lists);
    }
}

// A store keeps the folder that it opened in; a new folder gets a store of its own.
TEST_F(ListStore, AStoreStaysInTheFolderItOpenedIn) {
    sdkmgr_lists_store* first = open();
    support::TemporaryFolder other;
    ASSERT_OK(_sdkmgr_lists_store_location_set(other.path().c_str()));
    sdkmgr_lists_store* second = open();
    EXPECT_NE(first, second);
    ASSERT_OK(write(first, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write(second, "GENRES-US-DETAILED", 7, "1", content("eng", 8)));
    EXPECT_EQ(read(first, "GENRES-US-DETAILED", "1"), content("eng", 4));

    ASSERT_OK(_sdkmgr_lists_store_location_set(where()));
    sdkmgr_lists_store* again = open();
    EXPECT_EQ(again, first);
    _sdkmgr_lists_store_release(again);
    _sdkmgr_lists_store_release(first);
    _sdkmgr_lists_store_release(second);
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 4));
    ASSERT_OK(_sdkmgr_lists_store_location_set(other.path().c_str()));
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 8));
    ASSERT_OK(_sdkmgr_lists_store_location_set(where()));
}

// The change callback may use the store from another thread: no store lock is held while it runs.
TEST_F(ListStore, EventsArriveWithNoStoreLockHeld) {
    _sdkmgr_lists_store_change_callback_set([](int32_t event) {
        record_event(event);
        if (event == 2) return;
        auto other = std::async(std::launch::async, [] {
            sdkmgr_lists_store* store = nullptr;
            const mervo_result got = _sdkmgr_lists_store_lists_get(&store, 0, nullptr);
            if (got == 0) _sdkmgr_lists_store_release(store);
            return got;
        });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(other.get(), 0u);
    });
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    EXPECT_EQ(events, (std::vector<int32_t>{0, 3, 2}));
}

// Readers on other threads always see one whole revision while updates land and prune the ones before.
TEST_F(ListStore, ReadersSeeWholeRevisionsWhileUpdatesPrune) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 1)));
    std::atomic<bool> done{false};
    const auto reading = [&] {
        while (!done.load()) {
            sdkmgr_lists_store_reader* reader = nullptr;
            ASSERT_OK(_sdkmgr_lists_reader_open(store, "GENRES-US-DETAILED", "1", &reader));
            uint32_t revision = 0;
            EXPECT_OK(_sdkmgr_lists_reader_property_get(reader, sdkmgr::lists_store::property_revision, &revision));
            sdkmgr_lists_store_view* view = nullptr;
            EXPECT_OK(_sdkmgr_lists_reader_group_read(reader, 2, &view));
            EXPECT_EQ(text_of(view), content("eng", revision).groups[2]);
            EXPECT_OK(_sdkmgr_lists_reader_init_read(reader, &view));
            EXPECT_EQ(text_of(view), content("eng", revision).init);
            EXPECT_OK(_sdkmgr_lists_reader_release(reader, 1));
        }
    };
    std::thread first(reading), second(reading);
    for (uint32_t revision = 2; revision <= 12; ++revision) {
        ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", revision)));
    }
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(read(store, "GENRES-US-DETAILED", "1"), content("eng", 12));
    _sdkmgr_lists_store_release(store);
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 12));
}

// The storage exports reach the list store: its folder, compaction (which prunes) and validation.
TEST_F(ListStore, StorageExportsReachTheListStore) {
    support::TemporaryFolder other;
    ASSERT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, other.path().c_str()));
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 5)));
    EXPECT_EQ(table_names(), std::vector<std::string>{});
    location = other.path();
    EXPECT_EQ(table_names(), (std::vector<std::string>{"ldata_7_wc1", "ldata_7_wc2"}));

    ASSERT_OK(mervo_manager_storage_compact(MERVO_STORAGE_LISTSCACHE, 0));
    EXPECT_EQ(table_names(), std::vector<std::string>{"ldata_7_wc2"});
    EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 5));
    mervo_storage_validation validation{};
    validation.code = 1;
    ASSERT_OK(mervo_manager_storage_validate(MERVO_STORAGE_LISTSCACHE, &validation));
    EXPECT_EQ(validation.code, 0u);
}

// The file is validated once for each kind; a pass that fails is answered, and no result is handed out.
TEST_F(ListStore, AFailedValidationPassIsAnsweredWithoutAResult) {
    ASSERT_OK(write("GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    mervo_storage_validation validation{};
    const std::vector<uint64_t> passes =
        calls_of("validate", [&] { return _sdkmgr_lists_storage_validate(&validation); });
    EXPECT_EQ(validation.code, 0u);
    ASSERT_EQ(passes.size(), 2u);
    for (const uint64_t pass : passes) {
        SCOPED_TRACE(pass);
        provider.fail_call(pass, store_full);
        validation.code = 7;
        EXPECT_EQ(_sdkmgr_lists_storage_validate(&validation), store_full);
        EXPECT_EQ(validation.code, 0u);
    }
    EXPECT_EQ(_sdkmgr_lists_storage_validate(nullptr), 0x90800001u);

    // The export hands a failed pass back over zeroed words too.
    const std::vector<uint64_t> exported =
        calls_of("validate", [&] { return mervo_manager_storage_validate(MERVO_STORAGE_LISTSCACHE, &validation); });
    ASSERT_FALSE(exported.empty());
    provider.fail_call(exported.front(), store_full);
    validation.code = 7;
    validation.description = "left over";
    EXPECT_NE(mervo_manager_storage_validate(MERVO_STORAGE_LISTSCACHE, &validation), 0u);
    EXPECT_EQ(validation.code, 0u);
    EXPECT_EQ(validation.description, nullptr);

    // A problem that only the first pass finds is what is answered: here the file appears between the passes.
    support::TemporaryFolder empty;
    location = empty.path();
    ASSERT_OK(_sdkmgr_lists_store_location_set(where()));
    uint32_t seen = 0;
    provider.before_each([&](const char* slot) {
        if (std::string(slot) != "validate" || ++seen != 2) return;
        storage->table_close(create("vx_lists.vxdb", "made_between", {{"ref", MERVO_STORAGE_FIELD_INTEGER}}));
    });
    ASSERT_OK(_sdkmgr_lists_storage_validate(&validation));
    provider.before_each(nullptr);
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(validation.code & 0xFFFF, 0x0500u);
    EXPECT_STREQ(validation.description, "Local data store not found");
}

// What holders leave open at the end goes with the module.
TEST_F(ListStore, LeftoversGoWithTheModule) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
    sdkmgr_lists_store_reader* reader = nullptr;
    ASSERT_OK(_sdkmgr_lists_reader_open(store, "GENRES-US-DETAILED", "1", &reader));
    sdkmgr_lists_store_view* view = nullptr;
    ASSERT_OK(_sdkmgr_lists_reader_group_read(reader, 2, &view));
    _sdkmgr_lists_view_release(view);
}

struct Table {
    const char* key;
    uint32_t key_type;
    const char* blob;
    mervo_result expected;
};

// The manifests table is checked by the names and types of its fields; names that begin alike fit.
TEST_F(ListStore, ManifestsTableIsCheckedByItsFields) {
    const Table cases[] = {
        {"ref", MERVO_STORAGE_FIELD_INTEGER, "blob", 0},
        {"ref.1", MERVO_STORAGE_FIELD_TEXT, "blob.1", 0x90800502},
        {"key", MERVO_STORAGE_FIELD_INTEGER, "blob.1", 0x90800502},
    };
    for (const Table& row : cases) {
        SCOPED_TRACE(row.key);
        storage->table_drop(storage, "vx_lists.vxdb", "mervo_list_manifests_table", where());
        storage->table_close(create("vx_lists.vxdb", "mervo_list_manifests_table",
                                    {{row.key, row.key_type}, {row.blob, MERVO_STORAGE_FIELD_BINARY}}));
        sdkmgr_lists_store* store = nullptr;
        ASSERT_EQ(_sdkmgr_lists_store_lists_get(&store, 1, nullptr), row.expected);
        if (!store) continue;
        ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)));
        _sdkmgr_lists_store_release(store);
        EXPECT_EQ(reread("GENRES-US-DETAILED", "1"), content("eng", 4));
    }
}

// A save that cannot open or check the manifests table answers why, and does not try to make a second one.
TEST_F(ListStore, ASaveAnswersWhyItCouldNotOpenTheManifestsTable) {
    sdkmgr_lists_store* store = open();
    ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 1)));
    const std::vector<uint64_t> opens =
        calls_of("table_open", [&] { return write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 2)); });
    ASSERT_FALSE(opens.empty());
    for (const uint64_t n : opens) {
        SCOPED_TRACE(n);
        provider.fail_call(n, store_full);
        EXPECT_EQ(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 3)), store_full);
        provider.fail_call(0, 0);
    }

    // A manifests table that no longer fits, replaced while the store is open.
    storage->table_drop(storage, "vx_lists.vxdb", "mervo_list_manifests_table", where());
    storage->table_close(create("vx_lists.vxdb", "mervo_list_manifests_table",
                                {{"key", MERVO_STORAGE_FIELD_INTEGER}, {"blob", MERVO_STORAGE_FIELD_BINARY}}));
    EXPECT_EQ(write(store, "GENRES-US-DETAILED", 7, "1", content("eng", 4)), 0x90800502u);
    _sdkmgr_lists_store_release(store);
}

// The manifest is a stored format: these bytes are what older stores hold.
TEST_F(ListStore, ManifestPacksToTheStoredBytes) {
    std::string expected = "\x0a\x2e\x0a\x06GENRES\x12\x20";
    expected += std::string("\x0a\x01") + "1" + "\x12\x0a" + "init_7_wc1" + "\x1a\x0b" + "ldata_7_wc1";
    expected += std::string("\x20\x01\x28\x04", 4);
    expected += std::string("\x18\x02\x20\x03", 4);

    lists_manifests manifest;
    list_manifest* entry = sdkmgr::lists_store::entry_add(manifest, "GENRES");
    ASSERT_NE(entry, nullptr);
    entry->max_data_level = 3;
    list_instance* instance = sdkmgr::lists_store::instance_add(*entry, "1", "init_7_wc1", "ldata_7_wc1");
    ASSERT_NE(instance, nullptr);
    instance->write_count = 1;
    instance->revision = 4;
    entry->write_counter = 2;
    vorn::Block<uint8_t> bytes;
    uint64_t size = 0;
    ASSERT_OK(sdkmgr::lists_store::pack(manifest, &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), size), expected);

    lists_manifests* unpacked = nullptr;
    ASSERT_OK(lists_manifests_unpack(expected.size(), expected.data(), &unpacked));
    ASSERT_EQ(unpacked->manifests.count, 1u);
    EXPECT_STREQ(unpacked->manifests.items[0]->instances.items[0]->data_storage_name, "ldata_7_wc1");
    EXPECT_OK(lists_manifests_free_unpacked(unpacked));
    for (list_manifest* owned : manifest.manifests) vorn_pb_message_free_unpacked(&owned->header, nullptr);
    vorn_memory_free(manifest.manifests.items);

    // An entry without a counter counts from 1.
    ASSERT_OK(lists_manifests_unpack(8, "\x0a\x06\x0a\x04GENR", &unpacked));
    EXPECT_EQ(sdkmgr::lists_store::write_counter_of(*unpacked->manifests.items[0]), 1u);
    EXPECT_OK(lists_manifests_free_unpacked(unpacked));
    list_instance other;
    EXPECT_EQ(lists_manifests_free_unpacked(reinterpret_cast<lists_manifests*>(&other)), 0x90210001u);
}

TEST_F(ListStore, DefaultRegionIsTheMostStoredAndTiesGoByTheRegionTable) {
    sdkmgr_lists_store* store = open();
    for (uint32_t revision = 1; revision <= 3; ++revision) {
        ASSERT_OK(write(store, "GENRES-EUROPE-DETAILED", 5, "1", content("eng", revision)));
        ASSERT_OK(write(store, "GENRES-US-SIMPLIFIED", 6, "1", content("eng", revision)));
        ASSERT_OK(write(store, "GENRES-US-DETAILED", 7, "30", content("ger", revision)));
    }
    const char* region = nullptr;
    const char* descriptor = nullptr;
    // The started library lends the store the list manager's name map: keys are answered in their public form.
    ASSERT_OK(_sdkmgr_lists_store_default_region_get(store, nullptr, "eng", nullptr, &region, &descriptor));
    EXPECT_STREQ(region, "mervo_region_us");
    // As many detailed as simplified instances: detailed wins.
    EXPECT_STREQ(descriptor, "mervo_desc_detailed");
    ASSERT_OK(_sdkmgr_lists_store_default_region_get(store, nullptr, "ger", nullptr, &region, nullptr));
    EXPECT_STREQ(region, "mervo_region_us");
    ASSERT_OK(
        _sdkmgr_lists_store_default_region_get(store, "mervo_region_europe", "eng", nullptr, &region, &descriptor));
    EXPECT_STREQ(region, "mervo_region_europe");
    EXPECT_EQ(_sdkmgr_lists_store_default_region_get(nullptr, nullptr, "eng", nullptr, &region, &descriptor),
              0x90800001u);
    _sdkmgr_lists_store_release(store);
}

}  // namespace
