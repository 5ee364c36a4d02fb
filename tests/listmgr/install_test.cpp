#include "listmgr/install/install.h"

#include <filesystem>
#include <string>

#include "correlates_data.h"
#include "description.h"
#include "lists.h"
#include "mervo/edb.h"
#include "support/no_owner.h"

namespace {

namespace genre = support::genre_correlates;
using support::Tree;

constexpr const char* moods = "MOODS-VX-DEFAULT";
constexpr const char* tempos = "TEMPO-DEFAULT";

std::string tempo_list(uint32_t revision) {
    return R"(<LIST ID="78" NAME="TEMPO-DEFAULT" LANG="1" REV=")" + std::to_string(revision) +
           R"("><ITEM ID="5" ORD="1"><DISPLAY>Slow</DISPLAY></ITEM></LIST>)";
}

struct Install : support::Lists {
    Install() {
        kmo = fetch<mervo_kmo_interface>(MERVO_KMO_INTERFACE);
        installer = fetch<mervo_edb_installer_interface>(MERVO_EDB_INSTALLER_INTERFACE);
    }
    ~Install() override {
        give_back(installer);
        give_back(kmo);
    }

    // An install run over the description, or NULL with the answer in `result`. A description that names no folder
    // gets the test's own, since without one the store goes to the default folder.
    mervo_edb_install_handle begin(const Tree& tree, vorn_result* result = nullptr) {
        Tree placed = tree;
        if (!placed.values.contains("location")) placed.value("location", where());
        mervo_kmo_handle description = support::description_of(kmo, placed);
        EXPECT_NE(description, nullptr);
        mervo_edb_install_handle run = nullptr;
        const vorn_result answer = installer->install_begin(description, nullptr, &run);
        EXPECT_OK(kmo->kmo_release(description));
        if (result) {
            *result = answer;
        } else {
            EXPECT_OK(answer);
        }
        return run;
    }

    static mervo_iostream_handle stream_of(const std::string& text) {
        auto* data = new support::TextStream{text};
        mervo_iostream_handle stream = nullptr;
        EXPECT_OK(_sdkmgr_iostream_create(support::no_owner(), data, &support::text_stream_callbacks, &stream));
        return stream;
    }

    vorn_result data_install(mervo_edb_install_handle run, const std::string& text, const char* name,
                             const char* language) {
        mervo_iostream_handle stream = stream_of(text);
        const vorn_result answer = installer->data_install(run, stream, name, nullptr, language);
        EXPECT_OK(_sdkmgr_iostream_release(stream));
        return answer;
    }

    // The genre correlates under a name: the first stream holds the macro correlation list, the second the maps list,
    // the third the micro list.
    vorn_result genre_install(mervo_edb_install_handle run, const char* name) {
        mervo_iostream_handle first = stream_of(genre::macro_list());
        mervo_iostream_handle second = stream_of(genre::maps_list());
        mervo_iostream_handle third = stream_of(genre::micro_list());
        const vorn_result answer = installer->correlates_install(run, first, second, third, name);
        for (mervo_iostream_handle stream : {first, second, third}) EXPECT_OK(_sdkmgr_iostream_release(stream));
        return answer;
    }

    // The revision (or another property) that the list store holds of a list in English, 0 for none.
    static uint32_t stored(const char* name, uint8_t correlates = 0, const char* language = "1",
                           uint32_t property = sdkmgr::lists_store::property_revision) {
        sdkmgr_lists_store* store = nullptr;
        const vorn_result got = correlates ? _sdkmgr_lists_store_correlates_get(&store, 0, nullptr)
                                           : _sdkmgr_lists_store_lists_get(&store, 0, nullptr);
        if (got != 0) return 0;
        sdkmgr_lists_store_reader* reader = nullptr;
        uint32_t revision = 0;
        if (_sdkmgr_lists_reader_open(store, name, language, &reader) == 0) {
            EXPECT_OK(_sdkmgr_lists_reader_property_get(reader, property, &revision));
            _sdkmgr_lists_reader_release(reader, 0);
        }
        _sdkmgr_lists_store_release(store);
        return revision;
    }

    static Tree music_in(const char* language) {
        Tree tree;
        tree.child("locale").value("type", "music").value("lang", language);
        return tree;
    }

    const mervo_kmo_interface* kmo = nullptr;
    const mervo_edb_installer_interface* installer = nullptr;
};

TEST_F(Install, TheFlagsAreThoseOfTheBuiltInConsumers) {
    uint32_t flags = 0;
    EXPECT_OK(installer->installer_flags_get(&flags));
    EXPECT_EQ(flags, 0x3000u);
}

TEST_F(Install, AMusicLocaleInstallsItsListsIntoTheDescribedFolderAndIgnoresOthers) {
    const std::string elsewhere = folder.path("installed");
    std::filesystem::create_directories(elsewhere);
    Tree tree = music_in("eng");
    tree.value("location", elsewhere);
    mervo_edb_install_handle run = begin(tree);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/vx_lists.vxdb")) << "the store is made in the folder at once";

    // Keyed by the language as given, though the engine codes it otherwise.
    EXPECT_OK(data_install(run, support::moods(3), moods, "eng"));
    // A list that the description does not select is accepted and not written.
    const std::string unknown = R"(<LIST ID="90" NAME="ROLES" LANG="1" REV="2"><ITEM ID="1" ORD="1">)"
                                R"(<DISPLAY>Singer</DISPLAY></ITEM></LIST>)";
    EXPECT_OK(data_install(run, unknown, "UNSELECTED-LIST", "eng"));
    EXPECT_OK(data_install(run, unknown, nullptr, "eng"));
    EXPECT_OK(installer->install_end(run));
    EXPECT_EQ(stored(moods), 3u);
    EXPECT_EQ(stored("ROLES"), 0u);

    // The store is in the described folder: a store elsewhere does not hold the list.
    ASSERT_OK(_sdkmgr_lists_store_location_set(where()));
    EXPECT_EQ(stored(moods), 0u);
}

TEST_F(Install, ALocaleNotesTheListsOfItsRegionAndDescriptor) {
    struct Case {
        const char* region;
        const char* descriptor;
        const char* list;
        bool written;
        const char* stored_as = "1";  // the language of the stored copy
    };
    const Case cases[] = {
        {"JAPAN", "simplified", "GENRES-JAPAN-SIMPLIFIED", true},
        {"JAPAN", "simplified", "GENRES-US-SIMPLIFIED", false},
        {"japan", "Detailed", "GENRES-JAPAN-DETAILED", true},
        // The region's own row comes before the one for any region.
        {"US", "simplified", "GENRES-GLOBAL-SIMPLIFIED", false},
        // A row's own descriptor is noted whatever the locale's; a language-free companion is stored without one.
        {"US", "detailed", "GENRES-V1-TO-V2", true, sdkmgr::lists_store::no_language},
        {"all", "simplified", "GENRES-US-SIMPLIFIED", true},
        {"all", "simplified", "GENRES-JAPAN-SIMPLIFIED", true},
        // A region that the names do not hold is every region.
        {"NOWHERE", "simplified", "GENRES-KOREA-SIMPLIFIED", true},
    };
    uint32_t id = 100;
    for (const Case& each : cases) {
        Tree tree;
        tree.child("locale").value("lang", "eng").value("region", each.region).value("desc", each.descriptor);
        mervo_edb_install_handle run = begin(tree);
        ASSERT_NE(run, nullptr) << each.region;
        const std::string list = R"(<LIST ID=")" + std::to_string(++id) + R"(" NAME=")" + each.list +
                                 R"(" LANG="1" REV="7"><ITEM ID="1" ORD="1"><DISPLAY>Pop</DISPLAY></ITEM></LIST>)";
        EXPECT_OK(data_install(run, list, each.list, "eng"));
        EXPECT_OK(installer->install_end(run));
        EXPECT_EQ(stored(each.list, 0, each.stored_as), each.written ? 7u : 0u)
            << each.region << " " << each.descriptor << " " << each.list;
    }
}

TEST_F(Install, AStreamOfTwoListsWritesBothAndAListAlreadyStoredIsNoFailure) {
    Tree tree;
    tree.child("list")
        .value("type", "mervo_list_type_moods")
        .value("lang", "all")
        .value("levels", "1")
        .value("install", "yes");
    mervo_edb_install_handle run = begin(tree);
    ASSERT_NE(run, nullptr);
    EXPECT_OK(data_install(run, support::moods(2) + "\n" + tempo_list(4), moods, nullptr));
    EXPECT_EQ(stored(moods), 2u);
    EXPECT_EQ(stored(moods, 0, "1", sdkmgr::lists_store::property_levels), 1u) << "the levels that the list names";
    EXPECT_EQ(stored(tempos), 4u);
    // The moods are stored at that revision already; the tempos after them are still written.
    EXPECT_OK(data_install(run, support::moods(2) + tempo_list(5), moods, nullptr));
    EXPECT_EQ(stored(tempos), 5u);
    EXPECT_OK(installer->install_end(run));
}

TEST_F(Install, AListThatSaysNotToInstallIsIgnored) {
    struct Case {
        const char* install;
        uint32_t stored;
    };
    const Case cases[] = {{"no", 0}, {"0", 0}, {"Yes", 2}, {"1", 2}};
    for (const Case& each : cases) {
        Tree tree;
        tree.child("list").value("type", "mervo_list_type_moods").value("install", each.install);
        mervo_edb_install_handle run = begin(tree);
        ASSERT_NE(run, nullptr) << each.install;
        EXPECT_OK(data_install(run, support::moods(2), moods, "eng")) << each.install;
        EXPECT_OK(installer->install_end(run));
        EXPECT_EQ(stored(moods), each.stored) << each.install;
    }
}

TEST_F(Install, ARefusedDescriptionLeavesTheStoresAsTheyWere) {
    mervo_edb_install_handle run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    ASSERT_OK(data_install(run, support::moods(3), moods, "eng"));
    ASSERT_OK(installer->install_end(run));
    ASSERT_EQ(stored(moods), 3u);

    // A locale of a type that no table installs.
    const std::string elsewhere = folder.path("never");
    Tree refused;
    refused.value("location", elsewhere);
    refused.child("locale").value("type", "radio");
    vorn_result answer = 0;
    EXPECT_EQ(begin(refused, &answer), nullptr);
    EXPECT_RESULT(answer, 0x90800001);
    EXPECT_EQ(stored(moods), 3u) << "neither deleted nor moved";

    // A correct description replaces what was stored.
    run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(stored(moods), 0u);
    EXPECT_OK(installer->install_end(run));
}

// Each consumer that began ends, whichever allocation fails.
TEST_F(Install, ABeginThatRunsOutOfMemoryLeavesNothingBehind) {
    Tree tree = music_in("eng");
    tree.value("location", where());
    mervo_kmo_handle description = support::description_of(kmo, tree);
    ASSERT_NE(description, nullptr);
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        mervo_edb_install_handle run = nullptr;
        if (installer->install_begin(description, nullptr, &run) == 0) {
            EXPECT_OK(installer->install_end(run));
        }
    });
    EXPECT_OK(kmo->kmo_release(description));
}

TEST_F(Install, AFullDiskIsAnsweredAsTheFailure) {
    mervo_edb_install_handle run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    constexpr vorn_result full = 0x90200048;
    provider.fail_call(1, full);
    const vorn_result answer = data_install(run, support::moods(3), moods, "eng");
    EXPECT_TRUE(vorn_failed(answer)) << std::hex << answer;
    EXPECT_EQ(stored(moods), 0u);
    provider.fail_call(0, 0);
    EXPECT_OK(data_install(run, support::moods(3), moods, "eng")) << "the next write works";
    EXPECT_EQ(stored(moods), 3u);
    EXPECT_OK(installer->install_end(run));
}

// A sibling library's consumer that counts its calls and answers as it is told.
struct CountingConsumer {
    static inline int begins = 0, installs = 0, ends = 0;
    static inline mervo_result answer = 0;

    static constexpr mervo_edb_consumer_capabilities capabilities = [](uint32_t* word) -> mervo_result {
        *word = 0x4;
        return 0;
    };
    static constexpr mervo_edb_consumer_begin begin = [](mervo_kmo_handle, void*, void** context) -> mervo_result {
        ++begins;
        *context = &begins;
        return 0;
    };
    static constexpr mervo_edb_consumer_end end = [](void*) -> mervo_result {
        ++ends;
        return 0;
    };
    static constexpr mervo_edb_consumer_data_install install = [](void* context, mervo_iostream_handle, const char*,
                                                                  void*, const char*) -> mervo_result {
        EXPECT_EQ(context, &begins);
        ++installs;
        return answer;
    };
};

TEST_F(Install, EveryConsumerIsCalledAndTheFirstFailureIsTheAnswer) {
    const sdkmgr::install::ConsumerSlots counting{
        .release = nullptr,
        .capabilities = CountingConsumer::capabilities,
        .begin = CountingConsumer::begin,
        .end = CountingConsumer::end,
        .notify = nullptr,
        .data_install = CountingConsumer::install,
        .correlates_install = nullptr,
        .pass = nullptr,
    };
    mervo_interface_record* record = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_EDB_CONSUMER_INTERFACE, "counting", &counting,
                                          sizeof counting, nullptr, &record));
    uint32_t flags = 0;
    EXPECT_OK(installer->installer_flags_get(&flags));
    EXPECT_EQ(flags, 0x3004u);

    mervo_edb_install_handle run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(CountingConsumer::begins, 1);
    // "Not found" is a consumer's answer for a name that it does not know.
    CountingConsumer::answer = 0x10800003;
    EXPECT_OK(data_install(run, support::moods(3), moods, "eng"));
    EXPECT_EQ(stored(moods), 3u);
    // The lists consumer fails first; the consumer after it is still called, and its own failure is not the answer.
    CountingConsumer::answer = 0x90800524;
    provider.fail_call(1, 0x90200048);
    EXPECT_RESULT(data_install(run, support::moods(4), moods, "eng"), 0x90200048);
    EXPECT_EQ(CountingConsumer::installs, 2);
    provider.fail_call(0, 0);
    EXPECT_RESULT(data_install(run, support::moods(4), moods, "eng"), 0x90800524);
    EXPECT_OK(installer->install_end(run));
    EXPECT_EQ(CountingConsumer::ends, 1);
    EXPECT_OK(manager->interface_unregister(record, nullptr));
}

// The built-in consumers begin first; a consumer after them that cannot begin leaves their stores as they were.
TEST_F(Install, AConsumerThatCannotBeginLeavesTheStoresAsTheyWere) {
    mervo_edb_install_handle run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    ASSERT_OK(data_install(run, support::moods(3), moods, "eng"));
    ASSERT_OK(installer->install_end(run));

    constexpr mervo_edb_consumer_begin refusing = [](mervo_kmo_handle, void*, void**) -> mervo_result {
        return 0x90800002;
    };
    const sdkmgr::install::ConsumerSlots refusing_consumer{.release = nullptr, .begin = refusing};
    mervo_interface_record* record = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_EDB_CONSUMER_INTERFACE, "refusing",
                                          &refusing_consumer, sizeof refusing_consumer, nullptr, &record));
    vorn_result answer = 0;
    EXPECT_EQ(begin(music_in("eng"), &answer), nullptr);
    EXPECT_RESULT(answer, 0x90800002);
    EXPECT_EQ(stored(moods), 3u) << "emptied by a run that never began";
    EXPECT_OK(manager->interface_unregister(record, nullptr));
}

// The stored list keeps the flag, so that it is matched fuzzily when it is read back.
TEST_F(Install, AListIsStoredForFuzzyMatchingUnlessItsEntrySaysNo) {
    struct Case {
        const char* fuzzy;  // NULL: no value
        uint32_t flag;
    };
    const Case cases[] = {{nullptr, 1}, {"YES", 1}, {"no", 0}};
    for (const Case& each : cases) {
        const char* shown = each.fuzzy ? each.fuzzy : "(none)";
        Tree tree;
        Tree& list = tree.child("list").value("type", "mervo_list_type_moods").value("install", "yes");
        if (each.fuzzy) list.value("fuzzy_string_matching", each.fuzzy);
        mervo_edb_install_handle run = begin(tree);
        ASSERT_NE(run, nullptr) << shown;
        EXPECT_OK(data_install(run, support::moods(2), moods, "eng")) << shown;
        EXPECT_OK(installer->install_end(run));

        sdkmgr_list* read = retrieve(user(mervo_lookupmode_local));
        ASSERT_NE(read, nullptr) << shown;
        EXPECT_TRUE(from_store(read)) << shown;
        uint32_t flags = 0;
        EXPECT_OK(vorn_lists_get_flags(read->handle, &flags));
        EXPECT_EQ(flags & sdkmgr::lists::load::fuzzy, each.flag) << shown;
        release(read);
    }
}

TEST_F(Install, CorrelatesAreWrittenFromTheirThreeStreamsByTheirName) {
    Tree tree;
    tree.child("correlates").value("type", "genres").value("install", "yes");
    mervo_edb_install_handle run = begin(tree);
    ASSERT_NE(run, nullptr);
    // A name that no consumer knows is no failure of the install, and writes nothing.
    EXPECT_OK(genre_install(run, "genre"));
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), 0u);
    // Correlates that the description does not select are ignored.
    EXPECT_OK(genre_install(run, "MOOD"));
    EXPECT_OK(genre_install(run, "GENRE"));
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), 5u | 8u << 10 | 3u << 20);
    EXPECT_OK(installer->install_end(run));

    // They load from the store for a local user.
    void* correlates = nullptr;
    ASSERT_OK(table->correlates_retrieve("mervo_correlates_genre", user(mervo_lookupmode_local), nullptr, nullptr,
                                         &correlates));
    void* set = nullptr;
    ASSERT_OK(table->correlate_set_open(correlates, 1, &set));
    uint32_t weight = 0;
    EXPECT_OK(table->correlate_set_weight_get(set, 3, &weight));
    EXPECT_EQ(weight, 90u);
    EXPECT_OK(table->correlate_set_release(set));
    EXPECT_OK(table->correlates_release(correlates));
}

TEST_F(Install, APlaylistLocaleSelectsTheCorrelatesAndOnlyAReadDescriptionEmptiesTheirStore) {
    constexpr uint32_t revision = 5u | 8u << 10 | 3u << 20;
    Tree tree;
    // An "install" without text counts as true.
    tree.child("locale").value("type", "Playlist").value("install", "");
    mervo_edb_install_handle run = begin(tree);
    ASSERT_NE(run, nullptr);
    EXPECT_OK(genre_install(run, "GENRE"));
    EXPECT_OK(installer->install_end(run));
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), revision);

    Tree refused;
    refused.child("locale").value("type", "radio");
    vorn_result answer = 0;
    EXPECT_EQ(begin(refused, &answer), nullptr);
    EXPECT_RESULT(answer, 0x90800001);
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), revision) << "kept";

    // A music locale selects no correlates, and its install run empties their store.
    run = begin(music_in("eng"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), 0u);
    EXPECT_OK(genre_install(run, "GENRE"));
    EXPECT_EQ(stored(genre::micro, 1, sdkmgr::lists_store::no_language), 0u);
    EXPECT_OK(installer->install_end(run));
}

}  // namespace
