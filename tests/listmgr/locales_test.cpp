/*
 * Drives the manager's locale calls, from load and serialize to update and update check, against
 * the scripted service, and reads most outcomes from the revision text a locale reports. The
 * fixture serves two lists before each test; a test then loads or reads a locale, may change what
 * is served or swap the fetcher, and looks at result codes, fetch counts and recorded statuses.
 * Locale handles kept by the fixture are released at its end, while the users and the fetcher of
 * the base are still in place. The update check is answered by a look-up provider of its own,
 * whose state is static.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "correlates_data.h"
#include "listmgr/locales/locale.h"
#include "lists.h"
#include "manager/handles/table.h"
#include "mervo/lists.h"
#include "mervo/lookup.h"
#include "support/no_owner.h"

namespace {

// The tempos list in English at a revision, flat.
std::string tempos(uint32_t revision) {
    // The REV written here has to match the revision given to serve(): the service compares that
    // number with the one asked for, but the list it hands out carries only this text.
    return R"(<LIST ID="88" NAME="TEMPO-DEFAULT" LANG="1" REV=")" + std::to_string(revision) + R"(">)" +
           R"(<ITEM ID="5" ORD="1"><DISPLAY>Slow</DISPLAY></ITEM></LIST>)";
}

// Goes to the manager as the callback's data pointer, so an object of this type must outlive the
// call it is passed to.
struct Statuses {
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // status, percent
    uint32_t abort_at = 0;                            // a status whose report asks to stop

    // The status is recorded before the abort is decided, so the one that stops a run is also the
    // last it adds for that report. The flag is only ever raised here, which leaves clearing it
    // beforehand to the caller, as ScriptedService::fetch does.
    static void callback(void* data, uint32_t status, uint32_t percent, uint64_t, uint64_t, uint8_t* abort) {
        auto& self = *static_cast<Statuses*>(data);
        self.seen.emplace_back(status, percent);
        if (status == self.abort_at) *abort = 1;
    }
};

// The base constructor has already installed the fetcher, so serving the lists here is enough for
// a later load to find them. For names that are not served the service still answers, with a
// response that holds no list.
struct Locales : support::Lists {
    Locales() {
        service.serve("MOODS-VX-DEFAULT", 3, support::moods(3));
        service.serve("TEMPO-DEFAULT", 2, tempos(2));
    }
    // Runs before the base destructor, which takes away the users, the fetcher and the store
    // location. Each entry must stand for one reference still owned by the test; a second release
    // of the same one would fail the expectation.
    ~Locales() override {
        for (mervo_locale_handle locale : locales) EXPECT_OK(mervo_manager_locale_release(locale));
    }

    // Keeps the handle for the destructor and returns it. A failed load is reported but does not
    // stop the test, and then null comes back and nothing is recorded, so callers that go on to
    // use the locale assert on it first.
    mervo_locale_handle load(mervo_user_handle for_user, Statuses* statuses = nullptr) {
        mervo_locale_handle locale = nullptr;
        EXPECT_OK(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, for_user,
                                            statuses ? Statuses::callback : nullptr, statuses, &locale));
        if (locale) locales.push_back(locale);
        return locale;
    }

    // Gives the language and then id:revision for each list held, each part closed by a semicolon.
    // "eng;88:2;77:3;" is English with the tempos (ID 88) at 2 and the moods (ID 77) at 3. This
    // hides the base's function of the same name, which takes a list.
    static std::string revision_of(mervo_locale_handle locale) {
        const char* revision = nullptr;
        EXPECT_OK(mervo_manager_locale_info(locale, nullptr, nullptr, nullptr, nullptr, &revision));
        return revision ? revision : "";
    }

    // Drops our own handle: whether the locale is then gone tells who else still holds it.
    void forget(mervo_locale_handle locale) {
        // The entry goes first, or the destructor would release a handle the test no longer owns.
        std::erase(locales, locale);
        EXPECT_OK(mervo_manager_locale_release(locale));
    }

    // One owned reference per entry, given back by the destructor unless forget() took the entry
    // out.
    std::vector<mervo_locale_handle> locales;
};

TEST_F(Locales, ALoadTakesTheListsThatExistAndPassesOverTheRest) {
    Statuses statuses;
    mervo_locale_handle locale = load(user(), &statuses);
    ASSERT_NE(locale, nullptr);
    const char* group = nullptr;
    const char* language = nullptr;
    // Starts as a non-null text so that the null expected below proves the call wrote it, instead
    // of leaving the variable alone.
    const char* region = "unset";
    EXPECT_OK(mervo_manager_locale_info(locale, &group, &language, &region, nullptr, nullptr));
    EXPECT_STREQ(group, mervo_locale_music);
    EXPECT_STREQ(language, "eng");
    EXPECT_EQ(region, nullptr);
    // The music group's tempos come before its moods.
    EXPECT_EQ(revision_of(locale), "eng;88:2;77:3;");

    // Eleven is the begin, one report for each of nine rows, and the complete. The service's own
    // connecting reports come on top, hence a lower bound and not an exact count.
    ASSERT_GE(statuses.seen.size(), 11u);
    EXPECT_EQ(statuses.seen.front(), std::make_pair(MERVO_LIST_STATUS_BEGIN, 0u));
    EXPECT_EQ(statuses.seen.back(), std::make_pair(MERVO_LIST_STATUS_COMPLETE, 100u));
    std::vector<uint32_t> progress;
    for (const auto& [status, percent] : statuses.seen) {
        // A whole share of nine rows is 100 / 9 = 11, so this drops 0, 11, 22 and so on up to 99.
        // 100 leaves a remainder of 1 and stays, which lets the last entry show that the shares
        // end at exactly 100.
        if (status == MERVO_LIST_STATUS_PROGRESS && percent % 11 != 0) progress.push_back(percent);
    }
    EXPECT_EQ(progress.back(), 100u) << "each of the nine rows reports its share";
}

TEST_F(Locales, ALoadWithoutAnyListOrAbortedAtTheStartHandsOutNothing) {
    Statuses aborting{.abort_at = MERVO_LIST_STATUS_BEGIN};
    mervo_locale_handle locale = nullptr;
    EXPECT_RESULT(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, user(), Statuses::callback,
                                            &aborting, &locale),
                  0x108001A0);
    EXPECT_EQ(locale, nullptr);
    // The abort at the begin takes effect before the service is asked for a single list.
    EXPECT_EQ(service.fetches(), 0);

    // Nothing served belongs to the video group, so the responses hold no list. One missing list
    // is passed over, as in the test above, but a load that finds none fails and leaves the handle
    // null.
    EXPECT_RESULT(
        mervo_manager_locale_load(mervo_locale_video, "eng", nullptr, nullptr, user(), nullptr, nullptr, &locale),
        0x908002D1);
    EXPECT_EQ(locale, nullptr);
}

TEST_F(Locales, ASerializedLocaleReadsBackWithItsLists) {
    mervo_locale_handle locale = load(user());
    ASSERT_NE(locale, nullptr);
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_locale_serialize(locale, &text));
    char* plain = nullptr;
    // The serialized text is encoded, so it is decoded to compare it in plain form. The two
    // strings are freed by different calls: the decoded one by vorn_memory_free, the serialized
    // one by mervo_manager_string_free.
    ASSERT_OK(_sdkmgr_serialization_decode_string(text, &plain));
    const std::string decoded = plain;
    vorn_memory_free(plain);
    // DEFAULT in the header stands for a region and a descriptor that are not set. ORD is written
    // as a position among siblings counted from 0, not as served: item 20 came with ORD 2 and is
    // written with 1, and item 11, the only child, gets 0. The child is nested in its parent
    // instead of naming it by PARENT_ID.
    EXPECT_EQ(decoded, R"(MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng
<LIST_SET><LIST NAME="TEMPO-DEFAULT" ID="88" REV="2">
  <INFO>
    <TYPE>TEMPOS</TYPE>
    <LANGUAGE>eng</LANGUAGE>
  </INFO>
  <ELEMENT ID="5" MC="5" ORD="0">Slow</ELEMENT>
</LIST>
<LIST NAME="MOODS-VX-DEFAULT" ID="77" REV="3">
  <INFO>
    <TYPE>MOODS</TYPE>
    <LANGUAGE>eng</LANGUAGE>
  </INFO>
  <ELEMENT ID="10" MC="10" ORD="0">Calm<DESC>quiet</DESC>
    <ELEMENT ID="11" MC="11" ORD="0">Peaceful</ELEMENT>
  </ELEMENT>
  <ELEMENT ID="20" MC="20" ORD="1">Bright</ELEMENT>
</LIST>
</LIST_SET><CORR_SET></CORR_SET>)");
    // Copied because the manager's string is freed on the next line, while the text is still
    // needed for reading back.
    const std::string serialized = text;
    EXPECT_OK(mervo_manager_string_free(text));
    forget(locale);

    // Read back without any user: the lists come from the text alone, and the service is not asked again.
    const int fetched = service.fetches();
    mervo_locale_handle read = nullptr;
    ASSERT_OK(mervo_manager_locale_deserialize(serialized.c_str(), &read));
    locales.push_back(read);
    EXPECT_EQ(revision_of(read), "eng;88:2;77:3;");
    EXPECT_EQ(service.fetches(), fetched);
}

TEST_F(Locales, AHeaderThatCannotBeReadIsRefused) {
    const std::string list = "<LIST_SET>" + support::moods(3) + "</LIST_SET><CORR_SET></CORR_SET>";
    // The first two rows show that the case of the group, DEFAULT and language fields does not
    // matter. The others each break one thing: the version, the length of the language, the number
    // of fields, an unknown language, a region in the group's place, an unknown region. In the
    // last one the newline is missing, and as the list text has none either, the header never
    // ends.
    const struct {
        std::string header;
        vorn_result answer;
    } cases[] = {
        {"MERVO_LOCALE|1.0|MUSIC|default|Default|eng\n", 0},
        {"MERVO_LOCALE|1.0|music|DEFAULT|DEFAULT|ENG\n", 0},
        {"MERVO_LOCALE|2.0|MUSIC|DEFAULT|DEFAULT|eng\n", 0x90800009},
        {"MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng" + std::string(40, 'x') + "\n", 0x90800009},
        {"MERVO_LOCALE|1.0|MUSIC||eng\n", 0x90800009},
        {"MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|xyz\n", 0x90800009},
        {"MERVO_LOCALE|1.0|US|DEFAULT|DEFAULT|eng\n", 0x90800009},
        {"MERVO_LOCALE|1.0|MUSIC|MARS|DEFAULT|eng\n", 0x90800009},
        {"MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng", 0x90800009},
    };
    for (const auto& each : cases) {
        char* text = nullptr;
        ASSERT_OK(_sdkmgr_serialization_encode_string((each.header + list).c_str(), &text));
        // Reset in every round, so a handle seen below was made by this row's read and not by an
        // earlier one.
        mervo_locale_handle locale = nullptr;
        EXPECT_RESULT(mervo_manager_locale_deserialize(text, &locale), each.answer) << each.header;
        vorn_memory_free(text);
        if (locale) {
            const char* region = "unset";
            EXPECT_OK(mervo_manager_locale_info(locale, nullptr, nullptr, &region, nullptr, nullptr));
            EXPECT_EQ(region, nullptr) << "DEFAULT in any case is none";
            locales.push_back(locale);
        }
    }
}

TEST_F(Locales, ALocaleTakesMissingKeysFromItsListsAndWritesOnlyKeysItCanName) {
    // This list is the one thing that differs from the first test, where the region stayed null.
    // The load again passes null for region and descriptor, yet both come back filled.
    service.serve("GENRES-GLOBAL-DETAILED", 2,
                  R"(<LIST ID="31" NAME="GENRES-GLOBAL-DETAILED" LANG="1" REV="2">)"
                  R"(<ITEM ID="1" ORD="1"><DISPLAY>Rock</DISPLAY></ITEM></LIST>)");
    mervo_locale_handle locale = load(user());
    ASSERT_NE(locale, nullptr);
    const char* region = nullptr;
    const char* descriptor = nullptr;
    EXPECT_OK(mervo_manager_locale_info(locale, nullptr, nullptr, &region, &descriptor, nullptr));
    EXPECT_STREQ(region, "mervo_region_global");
    EXPECT_STREQ(descriptor, "mervo_desc_detailed");
    EXPECT_EQ(revision_of(locale), "eng;31:2;88:2;77:3;");

    // A descriptor that locale texts have no name for cannot be written.
    mervo_locale_handle device = nullptr;
    // The load itself accepts this descriptor; the refusal comes only when the locale is
    // serialized, and it leaves the text null, so there is nothing to free.
    ASSERT_OK(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, "mervo_desc_device", user(), nullptr,
                                        nullptr, &device));
    locales.push_back(device);
    const char* text = nullptr;
    EXPECT_RESULT(mervo_manager_locale_serialize(device, &text), 0x10800003);
    EXPECT_EQ(text, nullptr);
}

TEST_F(Locales, AGroupDefaultHoldsItsOwnReferenceUntilReplaced) {
    mervo_locale_handle found = nullptr;
    // A known group without a default and an unknown group give different codes. Unsetting keeps
    // the same distinction: it succeeds when there is nothing to unset, but refuses the unknown
    // group.
    EXPECT_RESULT(table->locale_group_default_get(mervo_locale_music, &found), 0x108002D3);
    EXPECT_RESULT(table->locale_group_default_get("mervo_locale_radio", &found), 0x90800001);
    EXPECT_OK(mervo_manager_locale_unset_group_default(mervo_locale_music)) << "none to unset";

    const mervo_locale_handle first = load(user());
    const mervo_locale_handle second = load(user());
    // The default takes a reference beside the one from the load. forget() then drops the test's
    // own, and the handle found afterwards is alive through the default alone.
    ASSERT_OK(mervo_manager_locale_set_group_default(first));
    forget(first);
    ASSERT_OK(table->locale_group_default_get(mervo_locale_music, &found));
    EXPECT_EQ(found, first);
    // The getter hands out a further reference. If it were kept, the first locale would outlive
    // its replacement and the validation below would still find it.
    EXPECT_OK(table->locale_release(found));

    // The new default releases the old one exactly once: then nothing holds it.
    ASSERT_OK(mervo_manager_locale_set_group_default(second));
    EXPECT_RESULT(_sdkmgr_handle_validate(first, sdkmgr_handle_type::locale), 0x90800320);
    EXPECT_OK(_sdkmgr_handle_validate(second, sdkmgr_handle_type::locale));

    EXPECT_OK(mervo_manager_locale_unset_group_default(mervo_locale_music));
    EXPECT_RESULT(table->locale_group_default_get(mervo_locale_music, &found), 0x108002D3);
    EXPECT_RESULT(mervo_manager_locale_unset_group_default("mervo_locale_radio"), 0x90800001);
}

// Fails the fetch of the tempos: what a member whose update fails looks like.
vorn_result tempos_fail(const char* names, const char* revision, const char* language,
                        sdkmgr_list_status_record* status, mervo_iostream_handle* stream) {
    // Only this name fails; other names go on to the script. So one update meets both a failing
    // and a working list, and the two can be told apart by their IDs in the revision text.
    if (std::string(names) == "TEMPO-DEFAULT") return 0x90800162;
    return support::ScriptedService::fetch(names, revision, language, status, stream);
}

TEST_F(Locales, AnUpdateTriesEveryListAndAnswersTheFirstFailure) {
    mervo_locale_handle locale = load(user());
    ASSERT_NE(locale, nullptr);
    service.serve("MOODS-VX-DEFAULT", 4, support::moods(4));
    service.serve("TEMPO-DEFAULT", 5, tempos(5));

    _sdkmgr_lists_fetcher_set(tempos_fail);
    // 7 is neither of the answers expected, so a flag that was never written would show.
    uint8_t updated = 7;
    // The call reports the failure and still sets the flag: list 77 moves from 3 to 4 while 88
    // stays at 2. A non-zero result therefore does not mean that the locale is unchanged.
    EXPECT_RESULT(mervo_manager_locale_update(locale, user(), nullptr, nullptr, &updated), 0x90800162);
    EXPECT_EQ(updated, 1) << "the moods were replaced before the tempos failed";
    EXPECT_EQ(revision_of(locale), "eng;88:2;77:4;");

    // With the fetcher back, the same locale can be updated again. The moods already stand at 4,
    // so the tempos going from 2 to 5 are what sets the flag this time.
    _sdkmgr_lists_fetcher_set(support::ScriptedService::fetch);
    ASSERT_OK(mervo_manager_locale_update(locale, user(), nullptr, nullptr, &updated));
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(revision_of(locale), "eng;88:5;77:4;");
}

TEST_F(Locales, AnAbortStopsTheUpdateAtOnce) {
    mervo_locale_handle locale = load(user());
    ASSERT_NE(locale, nullptr);
    service.serve("TEMPO-DEFAULT", 5, tempos(5));
    const int before = service.fetches();
    // At the begin the abort is a status, and nothing is asked.
    Statuses at_begin{.abort_at = MERVO_LIST_STATUS_BEGIN};
    uint8_t updated = 7;
    EXPECT_RESULT(mervo_manager_locale_update(locale, user(), Statuses::callback, &at_begin, &updated), 0x108001A0);
    EXPECT_EQ(service.fetches(), before);
    // This status is raised by the service inside the fetch, after it has counted the request,
    // hence one fetch more. The fetch returns 0x108001A0, but the update answers 0x908001A0,
    // unlike the abort at the begin.
    Statuses aborting{.abort_at = MERVO_LIST_STATUS_CONNECTING};
    EXPECT_RESULT(mervo_manager_locale_update(locale, user(), Statuses::callback, &aborting, &updated), 0x908001A0);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(service.fetches(), before + 1) << "the second list is not asked for";
}

TEST_F(Locales, APlaylistLocaleHoldsItsCorrelatesAndSerializesThem) {
    namespace genre = support::genre_correlates;
    // Built as text instead of loaded, with the three correlate parts side by side in the CORR_SET
    // section that the other tests leave empty.
    const std::string plain = "MERVO_LOCALE|1.0|PLAYLIST|DEFAULT|DEFAULT|eng\n<LIST_SET>" + support::moods(3) +
                              "</LIST_SET><CORR_SET>" + genre::maps_list() + genre::micro_list() + genre::macro_list() +
                              "</CORR_SET>";
    char* text = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode_string(plain.c_str(), &text));
    mervo_locale_handle locale = nullptr;
    // The result is kept so that the text is freed before ASSERT_OK, which leaves the test on
    // failure.
    const vorn_result read = mervo_manager_locale_deserialize(text, &locale);
    vorn_memory_free(text);
    ASSERT_OK(read);
    locales.push_back(locale);
    const std::string revision = revision_of(locale);
    // The moods, then the genre correlates; no other member of the group is held.
    EXPECT_TRUE(revision.starts_with("eng;77:3;")) << revision;
    // Three semicolons are the language, the moods and one more entry: the maps, micro and macro
    // parts count as one member, not three.
    EXPECT_EQ(std::count(revision.begin(), revision.end(), ';'), 3) << revision;

    const char* again = nullptr;
    ASSERT_OK(mervo_manager_locale_serialize(locale, &again));
    const std::string serialized = again;
    EXPECT_OK(mervo_manager_string_free(again));
    forget(locale);
    mervo_locale_handle second = nullptr;
    ASSERT_OK(mervo_manager_locale_deserialize(serialized.c_str(), &second));
    locales.push_back(second);
    // Comparing the whole text also covers the correlates' entry, so they survived being written
    // and read again.
    EXPECT_EQ(revision_of(second), revision);
}

// A look-up provider that answers every request of a check with one code, and notes the names and revisions asked.
struct CheckLookups {
    // Static because the provider's functions are lambdas without captures and have nowhere else
    // to keep state. It outlives a check, so it must be cleared before each one.
    static inline std::vector<std::string> asked;
    static inline const char* code = "10004";

    static mervo_lookup_provider_interface table() {
        mervo_lookup_provider_interface t{};
        t.capabilities = [](uint32_t* word) {
            *word = 0x7;
            return mervo_result{0};
        };
        // The object is just a non-null address for the manager to pass back. The other functions
        // ignore it and use the statics, which is why release has nothing to free.
        t.create = [](mervo_lookup_status_callback, void*, void** object) {
            *object = &asked;
            return mervo_result{0};
        };
        t.request_add = [](void*, const char*, const char*, const char*, uint8_t) { return mervo_result{0}; };
        // Keys are matched by their ending, whatever stands before it. Values are added in the
        // order they are set, which gives name, revision, name, revision for two lists.
        t.request_data_set = [](void*, const char*, const char* key, const char* value, uint32_t) {
            const std::string_view name = key;
            if (name.ends_with("list_name") || name.ends_with("list_rev")) asked.push_back(value);
            return mervo_result{0};
        };
        t.request_option_set = [](void*, const char*, const char*, const char*) { return mervo_result{0}; };
        t.execute = [](void*, mervo_user_handle, mervo_locale_handle) { return mervo_result{0}; };
        // Every call makes a new stream, because reading uses the text up. It is owned through the
        // callbacks, whose release deletes it.
        t.result_stream_get = [](void*, const char*, void** data, const sdkmgr_iostream_callbacks** callbacks) {
            *data = new support::TextStream{std::string(R"(<RESPONSE CODE=")") + code + R"("></RESPONSE>)"};
            *callbacks = &support::text_stream_callbacks;
            return mervo_result{0};
        };
        t.release = [](void*) { return mervo_result{0}; };
        return t;
    }
};

TEST_F(Locales, AnUpdateCheckAsksForEveryListAtItsRevisionInOneCheck) {
    mervo_locale_handle locale = load(user());
    ASSERT_NE(locale, nullptr);
    withdraw_built_in_lookup();
    const mervo_lookup_provider_interface provided = CheckLookups::table();
    mervo_interface_record* lookups = nullptr;
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_LOOKUP_PROVIDER_INTERFACE, "check_lookups",
                                          &provided, sizeof provided, nullptr, &lookups));
    // The provider's code decides the flag: 10004 gives 0 and 10000 gives 1, and the call succeeds
    // in both cases.
    for (const char* code : {"10004", "10000"}) {
        CheckLookups::asked.clear();
        CheckLookups::code = code;
        Statuses statuses;
        uint8_t available = 7;
        ASSERT_OK(mervo_manager_locale_update_check(locale, user(), Statuses::callback, &statuses, &available));
        EXPECT_EQ(available, std::string(code) == "10000" ? 1 : 0) << code;
        // Exact equality also shows that neither list is asked about twice, and that the check
        // sends the revisions the locale holds.
        EXPECT_EQ(CheckLookups::asked, (std::vector<std::string>{"TEMPO-DEFAULT", "2", "MOODS-VX-DEFAULT", "3"}));
        EXPECT_EQ(statuses.seen.front(), std::make_pair(MERVO_LIST_STATUS_BEGIN, 0u));
        EXPECT_EQ(statuses.seen.back(), std::make_pair(MERVO_LIST_STATUS_COMPLETE, 100u));
    }
}

}  // namespace
