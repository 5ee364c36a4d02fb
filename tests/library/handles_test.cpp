// Every export that takes a handle, called with NULL, with a handle already released and with a live handle of another
// kind, while the library runs and while it does not. A released handle is only ever looked up in the handle table,
// never read; the sanitizers hold the library to that.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "listmgr/lists.h"
#include "mervo/kmo.h"
#include "mervo/lists.h"

namespace {

// The value any marks rows whose export takes handles of whatever kind; it is not a kind that a
// handle itself has.
enum class Kind { user, kmo, list, element, locale, text, any };
// The kinds that the tests make handles of, both as foreign handles for a row and as leftovers of
// an ended run.
constexpr Kind handed_out[] = {Kind::user, Kind::kmo, Kind::list, Kind::element, Kind::locale, Kind::text};

// What an export answers for each bad handle while the library runs.
struct Answers {
    // Has no default, since exports differ here: some refuse NULL and some accept it with 0.
    mervo_result null;
    mervo_result released = 0x90800320;
    mervo_result other = 0x90800321;
    int references = 0;  // what the call does to the references of a handle of another kind
};

// Names only the answer for NULL; the defaults of the other members say that released and foreign
// handles are refused and that a foreign handle keeps its references.
constexpr Answers required{0x90800001};
// NULL is accepted with 0, but a released or foreign handle is refused just as for a required one.
constexpr Answers optional{0};
// A handle of any kind is taken as it is: the release drops one of its references, the addref adds one.
constexpr Answers any_kind{0, 0x90800320, 0, -1};

// Expected even where NULL is accepted in a running library, so this check has to come before the
// export looks at the handle.
constexpr mervo_result not_started = 0x90800007;

// The row's export called with `handle` in the argument under test, and the others valid. It releases what it gets.
using Call = std::function<mervo_result(void* handle)>;

struct Row {
    const char* name;
    // The kind that the argument under test should have. An export with two handle arguments has a
    // row for each, such as "list_update (list)" and "list_update (user)".
    Kind kind;
    Answers answers;
    Call call;
};

// Live handles for the arguments that are not under test, so that a refusal can only concern the
// one that is. They stay null in the test without a running library, where the calls must be
// refused before these arguments matter.
struct Held {
    mervo_user_handle user = nullptr;
    mervo_kmo_handle kmo = nullptr;
    mervo_list_handle list = nullptr;
    mervo_list_element_handle element = nullptr;
    mervo_locale_handle locale = nullptr;
};

template <class Handle>
Handle as(void* handle) {
    // Converts the pointer without reading what it points to, so a released handle or one of
    // another kind can be passed to an export with a typed parameter.
    return static_cast<Handle>(handle);
}

// The row's call for an export that hands out a handle or a text of type Out, which it releases.
template <class Out, class Get>
Call handing_out(Get get) {
    // Captures get by value, as the returned call outlives this function.
    return [get](void* handle) {
        Out got = nullptr;
        const mervo_result answer = get(handle, &got);
        // The general release takes any kind, so one wrapper serves lists, elements, locales and
        // texts. The casts go through const void* because a text arrives as const char*. The bad
        // handles of these tests should be refused and leave got null; the release matters when an
        // export accepts one after all, so that it does not leave a handle behind too.
        if (answer == 0 && got) mervo_handle_release(const_cast<void*>(static_cast<const void*>(got)));
        return answer;
    };
}

// Some of the calls keep a reference to held, so held must outlive the returned table.
std::vector<Row> rows(const Held& held) {
    // The calls run after this function has returned, so what they write to has to be static. What
    // is written there is not looked at.
    static uint32_t number = 0;
    static uint8_t flag = 0;
    static const char* text = nullptr;
    // Does nothing: it fills the callback argument, so that the user is the only bad argument of
    // its row.
    const auto autoregister = [](void*, const char*, const char*) {};
    using U = mervo_user_handle;
    using K = mervo_kmo_handle;
    using L = mervo_list_handle;
    using E = mervo_list_element_handle;
    using C = mervo_locale_handle;

    // Apart from the three rows that take a handle of any kind, the releases and the two user
    // options accept NULL with 0, and the rest refuse it with 0x90800001.
    return {
        // Users.
        {"user_release", Kind::user, optional, [](void* h) { return mervo_manager_user_release(as<U>(h)); }},
        {"user_is_localonly", Kind::user, required,
         [](void* h) { return mervo_manager_user_is_localonly(as<U>(h), &flag); }},
        {"user_option_get", Kind::user, optional,
         [](void* h) { return mervo_manager_user_option_get(as<U>(h), mervo_useroption_network_timeout, &text); }},
        {"user_option_set", Kind::user, optional,
         [](void* h) { return mervo_manager_user_option_set(as<U>(h), mervo_useroption_network_timeout, "30000"); }},
        {"user_set_autoregister", Kind::user, required,
         [=](void* h) { return mervo_manager_user_set_autoregister(as<U>(h), autoregister, nullptr); }},
        {"test_tessivane_connection", Kind::user, required,
         [](void* h) { return mervo_manager_test_tessivane_connection(as<U>(h)); }},

        // Texts and handles of any kind.
        {"string_free", Kind::text, any_kind,
         [](void* h) { return mervo_manager_string_free(static_cast<const char*>(h)); }},
        {"handle_addref", Kind::any, {0x90800320, 0x90800320, 0, 1}, [](void* h) { return mervo_handle_addref(h); }},
        {"handle_release", Kind::any, any_kind, [](void* h) { return mervo_handle_release(h); }},

        // Data objects.
        {"kmo_addref", Kind::kmo, required, [](void* h) { return mervo_manager_kmo_addref(as<K>(h)); }},
        {"kmo_release", Kind::kmo, optional, [](void* h) { return mervo_manager_kmo_release(as<K>(h)); }},
        {"kmo_child_count", Kind::kmo, required,
         [](void* h) { return mervo_manager_kmo_child_count(as<K>(h), "mervo_ctx_track!", &number); }},
        {"kmo_child_get", Kind::kmo, required,
         [](void* h) { return mervo_manager_kmo_child_get(as<K>(h), "mervo_ctx_track!", 1, nullptr); }},
        {"kmo_value_count", Kind::kmo, required,
         [](void* h) { return mervo_manager_kmo_value_count(as<K>(h), "mervo_val_title", &number); }},
        {"kmo_value_get", Kind::kmo, required,
         [](void* h) { return mervo_manager_kmo_value_get(as<K>(h), "mervo_val_title", 1, &text); }},
        {"kmo_get_type", Kind::kmo, required, [](void* h) { return mervo_manager_kmo_get_type(as<K>(h), &text); }},
        {"kmo_is_type", Kind::kmo, required,
         [](void* h) { return mervo_manager_kmo_is_type(as<K>(h), "mervo_ctx_album"); }},
        {"kmo_serialize", Kind::kmo, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_kmo_serialize(as<K>(h), out);
         })},
        {"kmo_render", Kind::kmo, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_kmo_render(as<K>(h), 0, out);
         })},
        {"kmo_render_to_xml", Kind::kmo, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_kmo_render_to_xml(as<K>(h), 0, out);
         })},
        {"kmo_set_locale (data object)", Kind::kmo, required,
         [&held](void* h) { return mervo_manager_kmo_set_locale(as<K>(h), held.locale); }},
        {"kmo_set_locale (locale)", Kind::locale, required,
         [&held](void* h) { return mervo_manager_kmo_set_locale(held.kmo, as<C>(h)); }},

        // Lists.
        {"list_retrieve (user)", Kind::user, required, handing_out<mervo_list_handle>([](void* h, L* out) {
             return mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, as<U>(h), nullptr,
                                                nullptr, out);
         })},
        {"list_update (list)", Kind::list, required, handing_out<mervo_list_handle>([&held](void* h, L* out) {
             return mervo_manager_list_update(as<L>(h), held.user, nullptr, nullptr, out);
         })},
        {"list_update (user)", Kind::user, required, handing_out<mervo_list_handle>([&held](void* h, L* out) {
             return mervo_manager_list_update(held.list, as<U>(h), nullptr, nullptr, out);
         })},
        {"list_update_check (list)", Kind::list, required,
         [&held](void* h) { return mervo_manager_list_update_check(as<L>(h), held.user, nullptr, nullptr, &flag); }},
        {"list_update_check (user)", Kind::user, required,
         [&held](void* h) { return mervo_manager_list_update_check(held.list, as<U>(h), nullptr, nullptr, &flag); }},
        {"list_serialize", Kind::list, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_list_serialize(as<L>(h), out);
         })},
        {"list_render_to_xml", Kind::list, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_list_render_to_xml(as<L>(h), 1, 0, out);
         })},
        {"list_release", Kind::list, optional, [](void* h) { return mervo_manager_list_release(as<L>(h)); }},
        {"list_get_type", Kind::list, required, [](void* h) { return mervo_manager_list_get_type(as<L>(h), &text); }},
        {"list_get_language", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_language(as<L>(h), &text); }},
        {"list_get_region", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_region(as<L>(h), &text); }},
        {"list_get_descriptor", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_descriptor(as<L>(h), &text); }},
        {"list_get_revision", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_revision(as<L>(h), &text); }},
        {"list_get_level_count", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_level_count(as<L>(h), &number); }},
        {"list_get_element_count", Kind::list, required,
         [](void* h) { return mervo_manager_list_get_element_count(as<L>(h), 1, &number); }},
        {"list_get_element", Kind::list, required, handing_out<mervo_list_element_handle>([](void* h, E* out) {
             return mervo_manager_list_get_element(as<L>(h), 1, 1, out);
         })},
        {"list_get_element_by_id", Kind::list, required, handing_out<mervo_list_element_handle>([](void* h, E* out) {
             return mervo_manager_list_get_element_by_id(as<L>(h), 10, out);
         })},
        {"list_get_element_by_range", Kind::list, required, handing_out<mervo_list_element_handle>([](void* h, E* out) {
             return mervo_manager_list_get_element_by_range(as<L>(h), 10, out);
         })},
        {"list_get_element_by_string", Kind::list, required,
         handing_out<mervo_list_element_handle>(
             [](void* h, E* out) { return mervo_manager_list_get_element_by_string(as<L>(h), "Calm", out); })},
        {"list_get_element_by_kmo (list)", Kind::list, required,
         handing_out<mervo_list_element_handle>([&held](void* h, E* out) {
             return mervo_manager_list_get_element_by_kmo(as<L>(h), held.kmo, 1, 0, out);
         })},
        {"list_get_element_by_kmo (data object)", Kind::kmo, required,
         handing_out<mervo_list_element_handle>([&held](void* h, E* out) {
             return mervo_manager_list_get_element_by_kmo(held.list, as<K>(h), 1, 0, out);
         })},

        // List elements.
        {"list_element_get_child", Kind::element, required, handing_out<mervo_list_element_handle>([](void* h, E* out) {
             return mervo_manager_list_element_get_child(as<E>(h), 1, out);
         })},
        {"list_element_get_child_count", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_child_count(as<E>(h), &number); }},
        {"list_element_get_parent", Kind::element, required,
         handing_out<mervo_list_element_handle>(
             [](void* h, E* out) { return mervo_manager_list_element_get_parent(as<E>(h), out); })},
        {"list_element_get_display_string", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_display_string(as<E>(h), &text); }},
        {"list_element_get_id", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_id(as<E>(h), &number); }},
        {"list_element_get_id_for_submit", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_id_for_submit(as<E>(h), &number); }},
        {"list_element_get_level", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_level(as<E>(h), &number); }},
        {"list_element_get_value", Kind::element, required,
         [](void* h) { return mervo_manager_list_element_get_value(as<E>(h), "mervo_list_key_display", &text); }},
        {"list_element_release", Kind::element, optional,
         [](void* h) { return mervo_manager_list_element_release(as<E>(h)); }},

        // Locales.
        {"locale_load (user)", Kind::user, required, handing_out<mervo_locale_handle>([](void* h, C* out) {
             return mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, as<U>(h), nullptr, nullptr,
                                              out);
         })},
        {"locale_release", Kind::locale, optional, [](void* h) { return mervo_manager_locale_release(as<C>(h)); }},
        {"locale_info", Kind::locale, required,
         [](void* h) { return mervo_manager_locale_info(as<C>(h), &text, nullptr, nullptr, nullptr, nullptr); }},
        {"locale_serialize", Kind::locale, required, handing_out<const char*>([](void* h, const char** out) {
             return mervo_manager_locale_serialize(as<C>(h), out);
         })},
        {"locale_set_group_default", Kind::locale, required,
         [](void* h) {
             const mervo_result answer = mervo_manager_locale_set_group_default(as<C>(h));
             // If a locale is accepted, it must not stay the default of its group, where it could
             // change the answers of later rows. The answer is kept from before this call.
             if (answer == 0) mervo_manager_locale_unset_group_default(mervo_locale_music);
             return answer;
         }},
        {"locale_update (locale)", Kind::locale, required,
         [&held](void* h) { return mervo_manager_locale_update(as<C>(h), held.user, nullptr, nullptr, &flag); }},
        {"locale_update (user)", Kind::user, required,
         [&held](void* h) { return mervo_manager_locale_update(held.locale, as<U>(h), nullptr, nullptr, &flag); }},
        {"locale_update_check (locale)", Kind::locale, required,
         [&held](void* h) { return mervo_manager_locale_update_check(as<C>(h), held.user, nullptr, nullptr, &flag); }},
        {"locale_update_check (user)", Kind::user, required,
         [&held](void* h) {
             return mervo_manager_locale_update_check(held.locale, as<U>(h), nullptr, nullptr, &flag);
         }},
    };
}

// The library running with a list store, a service that serves the moods list, and one live handle of each kind.
struct Running : support::Lists {
    Running() {
        // Set up before the first retrieval below, which has to find the list at the service.
        service.serve("MOODS-VX-DEFAULT", 3, support::moods(3));
        held.user = user();
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failure here is
        // recorded and the setup goes on.
        EXPECT_OK(mervo_manager_kmo_create_from_id("1234", "abcdef", MERVO_ID_SOURCE_ALBUM, &held.kmo));
        EXPECT_OK(mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, held.user, nullptr,
                                              nullptr, &held.list));
        // Taken from the list just retrieved, so the list has to come first. The call for an
        // element in make asks for the same id.
        EXPECT_OK(mervo_manager_list_get_element_by_id(held.list, 10, &held.element));
        EXPECT_OK(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, held.user, nullptr, nullptr,
                                            &held.locale));
    }
    // Releases in reverse order of creation. A derived destructor runs before that of its base, so
    // the handles are released while the library is still running.
    ~Running() override {
        EXPECT_OK(mervo_manager_locale_release(held.locale));
        EXPECT_OK(mervo_manager_list_element_release(held.element));
        EXPECT_OK(mervo_manager_list_release(held.list));
        EXPECT_OK(mervo_manager_kmo_release(held.kmo));
    }

    // A new handle of the kind, which the caller releases.
    void* make(Kind kind) {
        switch (kind) {
            case Kind::user: {
                const char* text = nullptr;
                mervo_user_handle user = nullptr;
                EXPECT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c", "1f", "1", &text));
                EXPECT_OK(mervo_manager_user_create(text, nullptr, &user));
                // The text is a handle of its own, so it is freed here and the caller has only the
                // user to release.
                mervo_manager_string_free(text);
                return user;
            }
            case Kind::kmo: {
                mervo_kmo_handle kmo = nullptr;
                EXPECT_OK(mervo_manager_kmo_create_from_id("1234", "abcdef", MERVO_ID_SOURCE_ALBUM, &kmo));
                return kmo;
            }
            case Kind::list: {
                mervo_list_handle list = nullptr;
                EXPECT_OK(mervo_manager_list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, held.user,
                                                      nullptr, nullptr, &list));
                return list;
            }
            case Kind::element: {
                mervo_list_element_handle element = nullptr;
                // Takes the element from the list that the fixture holds, so no second list has to
                // be released along with it.
                EXPECT_OK(mervo_manager_list_get_element_by_id(held.list, 10, &element));
                return element;
            }
            case Kind::locale: {
                mervo_locale_handle locale = nullptr;
                EXPECT_OK(mervo_manager_locale_load(mervo_locale_music, "eng", nullptr, nullptr, held.user, nullptr,
                                                    nullptr, &locale));
                return locale;
            }
            case Kind::text:
            case Kind::any: break;
        }
        // Reached for a text and also for any: where a row takes every kind, a text serves as its
        // handle. Serializing the held object makes a new text with each call.
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_kmo_serialize(held.kmo, &text));
        // The const is cast away only to fit the common return type; the text is used as a handle
        // and not written to.
        return const_cast<char*>(text);
    }

    // A handle of the kind, made and released again: its address is no longer a handle.
    void* released(Kind kind) {
        // This works only if the new handle has a single reference. If make returned a handle that
        // something else still held, the release would leave it live, and the rows that expect
        // 0x90800320 would fail.
        void* gone = make(kind);
        EXPECT_OK(mervo_handle_release(gone));
        // From here on the pointer is good only as a bad argument; nothing may read through it.
        return gone;
    }

    Held held;
};

std::string hex(uint32_t code) {
    // The prefix, eight digits and the terminator take 11 characters, so 16 are enough for any
    // code.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

// The answer of a call, which a refusal also leaves in the thread's error information; the exports that free texts or
// count references of any kind record nothing.
testing::AssertionResult refuses(const Row& row, void* handle, mervo_result expected) {
    const mervo_result answer = row.call(handle);
    // Checked first, so that a wrong answer is reported as such and not as a difference in the
    // record.
    if (answer != expected) {
        return testing::AssertionFailure() << "answers " << hex(answer) << ", not " << hex(expected);
    }
    // Read on the same thread and before any further call of the library, so that it is the record
    // of this call.
    const uint32_t recorded = mervo_manager_error_info()->error_code;
    // A call that succeeds is not held to the record, so NULL given to an optional argument passes
    // whatever an earlier row left there.
    if (answer != 0 && row.kind != Kind::text && row.kind != Kind::any && recorded != answer) {
        return testing::AssertionFailure() << "records " << hex(recorded) << " for " << hex(answer);
    }
    return testing::AssertionSuccess();
}

TEST_F(Running, EveryExportThatTakesAHandleAnswersForNullReleasedAndForeignHandles) {
    for (const Row& row : rows(held)) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(refuses(row, nullptr, row.answers.null)) << "NULL";
        // The handle was of the kind that the row expects, so the refusal must come from its
        // release and not from its kind.
        EXPECT_TRUE(refuses(row, released(row.kind), row.answers.released)) << "released";

        // Every other kind, so that an export that checks for a wrong kind is caught too.
        for (const Kind kind : handed_out) {
            // A row for one kind is tried with the five others; a row for any kind equals none of
            // them and is tried with all six.
            if (kind == row.kind) continue;
            void* foreign = make(kind);
            // Adds a second reference to the one from make, so that a call which drops one still
            // leaves a live handle whose references can be counted.
            ASSERT_OK(mervo_handle_addref(foreign));
            EXPECT_TRUE(refuses(row, foreign, row.answers.other)) << "another kind: " << static_cast<int>(kind);
            // A refused handle keeps its two references.
            int references = 0;
            while (references < 4 && mervo_handle_release(foreign) == 0) ++references;
            // Releasing until a refusal counts what is left: 2 after a refused call, 1 after
            // string_free or handle_release, 3 after handle_addref. The loop's limit of 4 lies
            // above the largest expected count, so an extra reference still shows.
            EXPECT_EQ(references, 2 + row.answers.references) << "references left on a handle of another kind";
        }
    }
}

// A handle of each kind, made and released in a run of the library that has ended.
struct Ended {
    // The addresses are kept with their kinds only to be passed in again as bad handles.
    std::vector<std::pair<Kind, void*>> gone;

    // GoogleTest does not run this object, so SetUp and TearDown are not called: the library has
    // to start with its construction and stop with its destruction. TestBody is pure virtual in
    // the base and needs a body before the object can be made.
    struct Run : Running {
        void TestBody() override {}
    };

    Ended() {
        // A local, so its destructor stops the library when this constructor returns. Whoever
        // holds an Ended therefore has handles from a run that is over.
        Run run;
        for (const Kind kind : handed_out) {
            gone.emplace_back(kind, run.released(kind));
        }
    }
};

TEST(NotStarted, EveryExportThatTakesAHandleRefusesAnyBeforeTheStartAndAfterTheStop) {
    // Without a running library there are no live handles to fill the other arguments, so they
    // stay null; the calls must still answer that the library is not started.
    const Held none;
    // This pass comes before Ended starts the library, and the next one after it has stopped, so a
    // stop that leaves the library half usable shows as a difference between the two.
    for (const Row& row : rows(none)) {
        SCOPED_TRACE(row.name);
        // Only handle_addref and handle_release have this kind. They answer without a started
        // library, and for NULL just as in a running one: 0x90800320 for the addref and 0 for the
        // release. Freeing a text has a kind of its own and does need the start.
        const bool needs_start = row.kind != Kind::any;
        EXPECT_RESULT(row.call(nullptr), needs_start ? not_started : row.answers.null) << "NULL";
    }

    const Ended ended;
    for (const Row& row : rows(none)) {
        SCOPED_TRACE(row.name);
        const bool needs_start = row.kind != Kind::any;
        EXPECT_RESULT(row.call(nullptr), needs_start ? not_started : row.answers.null) << "NULL";
        // Goes through all six kinds, the row's own included, since the kind must make no
        // difference once the run is over.
        for (const auto& [kind, handle] : ended.gone) {
            // The two general exports look the address up and find nothing, so the table must not
            // keep entries of the ended run.
            EXPECT_RESULT(row.call(handle), needs_start ? not_started : 0x90800320) << "handle of an ended run";
        }
    }
}

}  // namespace
