/*
 * Checks which locales count as available for the lists in the store. Committing a list runs the
 * store's change callback, which the fixture points at the locale code; once the lists of a group
 * are there in one language, that code writes a "locale" row into the vxdb_info table of the list
 * store's file. The tests store tiny lists and then look at the result from two sides: rows()
 * reads the raw table, while count() and available() ask the locale functions. The storage must be
 * initialised before the location, names and callback are set, and these last two are withdrawn
 * before it is shut down.
 */
#include "listmgr/store/locales.h"

#include <map>
#include <string>
#include <vector>

#include "support/storage/stores.h"

namespace {

// The public names of the engine keys that the tests store, as the list manager's name map gives them.
const std::map<std::string, std::string> public_names{
    {"vorn_list_languages", "mervo_list_type_languages"},
    {"vorn_list_genres", "mervo_list_type_genres"},
    {"vorn_list_origins", "mervo_list_type_origins"},
    {"vorn_list_eras", "mervo_list_type_eras"},
    {"vorn_list_artist_types", "mervo_list_type_artist_types"},
    {"vorn_list_roles", "mervo_list_type_roles"},
    {"vorn_list_tempos", "mervo_list_type_tempos"},
    {"vorn_list_moods", "mervo_list_type_moods"},
    {"vorn_list_compform", "mervo_list_type_compform"},
    {"vorn_list_region_global", "mervo_region_global"},
    {"vorn_list_region_japan", "mervo_region_japan"},
    {"vorn_list_desc_simplified", "mervo_desc_simplified"},
    {"vorn_list_desc_macro", "mervo_desc_macro"},
    {"vorn_list_desc_demo", "mervo_desc_demo"},
    {"vorn_list_desc_micro", "mervo_desc_micro"},
    {"vorn_list_desc_maps", "mervo_desc_map"},
    {"vorn_correlates_genre", "mervo_correlates_genre"},
    {"vorn_correlates_origin", "mervo_correlates_origin"},
    {"vorn_correlates_era", "mervo_correlates_era"},
    {"vorn_correlates_arttype", "mervo_correlates_arttype"},
    {"vorn_correlates_mood", "mervo_correlates_mood"},
};

vorn_result to_public(const char* key, const char** found) {
    const auto row = public_names.find(key);
    // An unknown key leaves the out pointer untouched. A known one gets a pointer into the
    // constant map, which stays valid for the whole run.
    if (row == public_names.end()) return 0x10800003;
    *found = row->second.c_str();
    return 0;
}

constexpr sdkmgr::lists_store::Names names{.to_public = to_public, .to_engine = nullptr};

// The music group but its genres and origins.
const std::vector<std::string> music_members{
    "LANGUAGES",     "ERAS-DEFAULT",     "ARTISTTYPES-DEFAULT",         "ROLES",
    "TEMPO-DEFAULT", "MOODS-VX-DEFAULT", "COMPOSITION-FORM-DEFAULT-V2",
};
// Copies music_members while the program starts, so it must stay defined below it: globals of one
// source file are initialised in the order they are written. With the origins it holds eight
// lists, and a genres list makes the group complete.
const std::vector<std::string> music_but_genres = [] {
    std::vector<std::string> lists = music_members;
    lists.emplace_back("ORIGINS-DEFAULT");
    return lists;
}();

struct AvailableLocales : support::Stores {
    // start() leaves initialising the storage to its callers, here and in restart(), so it has to
    // come first.
    AvailableLocales() {
        EXPECT_OK(_sdkmgr_lists_storage_init());
        start();
    }
    ~AvailableLocales() override { stop(); }

    void start() {
        EXPECT_OK(_sdkmgr_lists_store_location_set(where()));
        _sdkmgr_lists_store_names_set(&names);
        // This ties the two modules together: without it a commit would not reach the locale code,
        // and no row would appear after it.
        _sdkmgr_lists_store_change_callback_set(_sdkmgr_locales_store_changed);
    }

    void stop() {
        // Undoes start() in reverse, so that shutting the storage down finds neither callback nor
        // name table.
        _sdkmgr_lists_store_change_callback_set(nullptr);
        _sdkmgr_lists_store_names_set(nullptr);
        EXPECT_OK(_sdkmgr_lists_storage_shutdown());
    }

    // A process that starts again with the same file.
    void restart() {
        stop();
        EXPECT_OK(_sdkmgr_lists_storage_init());
        start();
    }

    // Stores the smallest list that will do: one group of one byte under key 1, then a one-byte
    // init, then the commit that makes it count. Kind 0 is a list and 1 a correlate. A failed
    // assertion ends this helper alone, not the test that called it.
    static void store(const std::string& name, const char* language, uint32_t id, uint8_t kind = 0) {
        sdkmgr_lists_store* lists = nullptr;
        ASSERT_OK(_sdkmgr_lists_store_get(kind, 1, &lists, nullptr));
        sdkmgr_lists_store_writer* writer = nullptr;
        ASSERT_OK(_sdkmgr_lists_writer_create(lists, name.c_str(), id, language, 1, 0, kind, &writer));
        ASSERT_OK(_sdkmgr_lists_writer_group_write(writer, "g", 1, 1));
        ASSERT_OK(_sdkmgr_lists_writer_init_write(writer, "i", 1));
        ASSERT_OK(_sdkmgr_lists_writer_commit(writer, nullptr));
        _sdkmgr_lists_writer_release(writer);
        _sdkmgr_lists_store_release(lists);
    }

    static void store_all(const std::vector<std::string>& lists, const char* language) {
        uint32_t id = 100;
        // Ids run from 101, so the seven music members get 101 to 107. That keeps them apart from
        // the ids 6, 7 and 99 and from the correlates' 201 and up.
        for (const std::string& name : lists) store(name, language, ++id);
    }

    static uint32_t count() {
        // Starts at a value no test expects, so that a call which succeeds without setting the
        // count is noticed.
        uint32_t found = 99;
        EXPECT_OK(_sdkmgr_locales_available_count(&found));
        return found;
    }

    // The locales as their four fields joined, "-" for an absent one.
    static std::vector<std::string> available() {
        std::vector<std::string> found;
        // Locale indexes count from 1; index 0 is refused as a bad argument.
        for (uint32_t index = 1; index <= count(); ++index) {
            const char* fields[4] = {};
            // The fields come in the order of the stored row: group, region, descriptor, language.
            EXPECT_OK(_sdkmgr_locales_available_get(index, &fields[0], &fields[1], &fields[2], &fields[3]));
            std::string joined;
            for (const char* field : fields) joined += std::string(joined.empty() ? "" : " ") + (field ? field : "-");
            found.push_back(joined);
        }
        return found;
    }

    // The stored values of the locale rows.
    std::vector<std::string> rows() {
        std::vector<std::string> found;
        mervo_storage_table_handle table = nullptr;
        // Anything but 0 means that there is no table to read, which counts as no rows. Opening
        // only an existing table keeps this look from creating one.
        if (storage->table_open(storage, "vx_lists.vxdb", "vxdb_info", where(), MERVO_STORAGE_OPEN_EXISTING, &table)) {
            return found;
        }
        mervo_storage_cursor_handle cursor = nullptr;
        // Without a key record the query walks the whole table, which holds other parameters too,
        // hence the test for "locale" below.
        if (storage->table_query(table, nullptr, &cursor) == 0) {
            mervo_storage_record_handle record = nullptr;
            while (storage->cursor_next(cursor, &record) == 0) {
                const char* param = nullptr;
                const char* value = nullptr;
                EXPECT_OK(storage->get_text(record, "param", &param));
                EXPECT_OK(storage->get_text(record, "value", &value));
                // The value is copied into a string before the record it was read from is
                // released.
                if (std::string(param) == "locale") found.emplace_back(value);
                storage->record_release(record);
            }
            storage->cursor_release(cursor);
        }
        storage->table_close(table);
        return found;
    }
};

TEST_F(AvailableLocales, NoStoreMeansNoneAvailable) {
    EXPECT_EQ(count(), 0u);
    const char* group = nullptr;
    EXPECT_EQ(_sdkmgr_locales_available_get(0, &group, nullptr, nullptr, nullptr), 0x90800001u);
    // With no store the first index is already past the end: the call fails and the group pointer
    // stays null.
    EXPECT_NE(_sdkmgr_locales_available_get(1, &group, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(_sdkmgr_locales_available_scan(nullptr, 0), 0x90800001u);
}

// One pair of origins and genres lists, and the rows expected once both have joined the other
// music members.
struct GenresCase {
    const char* origins;
    const char* genres;
    std::vector<std::string> rows;
};

// The last member of the music group completes one locale, whose fields come from what its lists were stored for.
TEST_F(AvailableLocales, TheLastMemberMakesTheLocaleAvailable) {
    const GenresCase cases[] = {
        {"ORIGINS-DEFAULT",
         "GENRES-GLOBAL-SIMPLIFIED",
         {"mervo_locale_music,mervo_region_global,mervo_desc_simplified,eng"}},
        // A descriptor that is neither simplified nor detailed is ignored.
        {"ORIGINS-DEFAULT", "GENRES-JP-DEMO", {}},
    };
    for (const GenresCase& row : cases) {
        SCOPED_TRACE(std::string(row.origins) + " " + row.genres);
        // A list that the catalog does not know hides nothing stored after it.
        store("NO-SUCH-LIST", "1", 99);
        store_all(music_members, "1");
        store(row.origins, "1", 6);
        // Eight of the nine lists are there now, and that must not be enough.
        EXPECT_EQ(count(), 0u);
        store(row.genres, "1", 7);
        EXPECT_EQ(rows(), row.rows);
        // Deleting the lists takes their locale rows along, so the next case starts with none.
        ASSERT_OK(_sdkmgr_lists_store_lists_delete());
        EXPECT_EQ(rows(), std::vector<std::string>{});
    }
    store_all(music_but_genres, "1");
    store("GENRES-GLOBAL-SIMPLIFIED", "1", 7);
    EXPECT_EQ(available(),
              (std::vector<std::string>{"mervo_locale_music mervo_region_global mervo_desc_simplified eng"}));
    // One locale is available, so index 2 is the first past the end. That has a code of its own,
    // unlike the bad index 0.
    EXPECT_EQ(_sdkmgr_locales_available_get(2, nullptr, nullptr, nullptr, nullptr), 0x90800361u);
}

// Lists of one language never make another language's locale complete.
TEST_F(AvailableLocales, MembersCountOnlyForTheirOwnLanguage) {
    store_all(music_but_genres, "30");
    // All nine lists are now stored, but eight are in language 30 and the genres in language 1, so
    // neither language is complete. Storing the genres again in 30 completes that one alone.
    store("GENRES-GLOBAL-SIMPLIFIED", "1", 7);
    EXPECT_EQ(rows(), std::vector<std::string>{});
    store("GENRES-GLOBAL-SIMPLIFIED", "30", 7);
    EXPECT_EQ(rows(), (std::vector<std::string>{"mervo_locale_music,mervo_region_global,mervo_desc_simplified,ger"}));
}

// A restart finds the row already there; a row that was lost comes back at the next opening.
TEST_F(AvailableLocales, RowsAreWrittenOnceAndRestoredWhenLost) {
    store_all(music_but_genres, "1");
    store("GENRES-GLOBAL-SIMPLIFIED", "1", 7);
    restart();
    // Commits a member of a group that is already complete, which makes the locale code look at it
    // again; a second, equal row would show in rows().
    store("ROLES", "1", 120);
    EXPECT_EQ(rows(), (std::vector<std::string>{"mervo_locale_music,mervo_region_global,mervo_desc_simplified,eng"}));

    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_lists.vxdb", "vxdb_info", where(), MERVO_STORAGE_OPEN_EXISTING, &table));
    mervo_storage_record_handle key = nullptr;
    ASSERT_OK(storage->record_create(storage, &key));
    // The key record names just the parameter, so the deletion matches the locale row whatever its
    // value is.
    ASSERT_OK(storage->set_text(key, "param", "locale"));
    ASSERT_OK(storage->record_delete(table, key, nullptr));
    storage->record_release(key);
    storage->table_close(table);
    restart();
    sdkmgr_lists_store* lists = nullptr;
    // Nothing is committed after this restart: opening the existing store is enough to bring the
    // lost row back.
    ASSERT_OK(_sdkmgr_lists_store_lists_get(&lists, 0, nullptr));
    _sdkmgr_lists_store_release(lists);
    EXPECT_EQ(rows(), (std::vector<std::string>{"mervo_locale_music,mervo_region_global,mervo_desc_simplified,eng"}));
}

// Correlates have no language and count for every language; a micro or macro set counts as one without descriptor.
// Deleting the correlates removes the playlist group's rows alone.
TEST_F(AvailableLocales, CorrelatesCompleteThePlaylistGroup) {
    store_all({"LANGUAGES", "GENRES-GLOBAL-SIMPLIFIED", "ORIGINS-DEFAULT", "ERAS-DEFAULT", "ARTISTTYPES-DEFAULT",
               "MOODS-VX-DEFAULT", "TEMPO-DEFAULT", "ROLES", "COMPOSITION-FORM-DEFAULT-V2"},
              "1");
    uint32_t id = 200;
    for (const char* name : {"GENRECORRELATES-DEFAULT-MICRO", "ORIGINSCORRELATES-DEFAULT-MICRO-V2",
                             "ERASCORRELATES-DEFAULT-MICRO-V2", "ARTISTTYPESCORRELATES-DEFAULT-MICRO-V2"}) {
        store(name, "0", ++id, 1);
    }
    const std::string music = "mervo_locale_music,mervo_region_global,mervo_desc_simplified,eng";
    const std::string playlist = "mervo_locale_playlist,mervo_region_global,mervo_desc_simplified,eng";
    // The nine lists complete the music group, but only four of the five correlates are stored, so
    // there is no playlist row yet.
    EXPECT_EQ(rows(), std::vector<std::string>{music});
    // The fifth is a macro set beside four micro ones. The group still completes, and its row
    // carries the descriptor of the genres list, simplified.
    store("MOODCORRELATES-DEFAULT-MACRO-V2", "0", ++id, 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{music, playlist}));

    // However many playlist rows there are, all of them go.
    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_lists.vxdb", "vxdb_info", where(), MERVO_STORAGE_OPEN_EXISTING, &table));
    // The rows are written straight into the table, past the locale code. With the real one there
    // are 151 playlist rows, so a deletion that stops after one row or a smaller batch would leave
    // some behind.
    for (int region = 0; region < 150; ++region) {
        mervo_storage_record_handle row = nullptr;
        ASSERT_OK(storage->record_create(storage, &row));
        ASSERT_OK(storage->set_text(row, "param", "locale"));
        const std::string value = "mervo_locale_playlist,region " + std::to_string(region) + ",(null),eng";
        ASSERT_OK(storage->set_text(row, "value", value.c_str()));
        ASSERT_OK(storage->record_write(table, row, nullptr));
        storage->record_release(row);
    }
    storage->table_close(table);
    ASSERT_OK(_sdkmgr_lists_store_correlates_delete());
    // The music row sits in the same table under the same parameter, so the deletion has to go by
    // the group at the start of the value.
    EXPECT_EQ(rows(), std::vector<std::string>{music});
}

// An absent field is stored as "(null)" and read back as none.
TEST_F(AvailableLocales, AbsentFieldsReadBackAsNone) {
    // Creates the file and its vxdb_info table, which the opening below expects to exist.
    store("LANGUAGES", "1", 1);
    mervo_storage_table_handle table = nullptr;
    ASSERT_OK(storage->table_open(storage, "vx_lists.vxdb", "vxdb_info", where(), MERVO_STORAGE_OPEN_EXISTING, &table));
    mervo_storage_record_handle row = nullptr;
    ASSERT_OK(storage->record_create(storage, &row));
    ASSERT_OK(storage->set_text(row, "param", "locale"));
    // The second of the four fields is absent, and available() shows it as "-". No video list is
    // stored, nor any in German, so the answer comes from the row and not from the lists.
    ASSERT_OK(storage->set_text(row, "value", "mervo_locale_video,(null),mervo_desc_detailed,ger"));
    ASSERT_OK(storage->record_write(table, row, nullptr));
    storage->record_release(row);
    storage->table_close(table);
    EXPECT_EQ(available(), (std::vector<std::string>{"mervo_locale_video - mervo_desc_detailed ger"}));
}

}  // namespace
