/*
 * Drives the list query functions against a scripted look-up provider and checks both what the
 * provider is asked and what the caller gets back. The fixture registers a table of plain
 * functions with the manager, and these reach the fixture's provider through one static pointer,
 * so a single provider serves at a time. A test fills in the answers by request identifier, calls
 * the query, and then compares the recorded calls, the stream's text, the result or the rows that
 * a status callback heard.
 */
#include "listmgr/query.h"

#include <string>
#include <tuple>
#include <vector>

#include "lists.h"
#include "mervo/lookup.h"
#include "support/no_owner.h"

namespace {

// Reads of an answer that give at most five bytes each, before its end as well.
constexpr sdkmgr_iostream_callbacks trickle_callbacks{
    .reserved = nullptr,
    .read = [](void* data, void* buffer, uint64_t size, uint64_t* count) -> mervo_result {
        // A read for 4096 bytes asks the text stream for 5, a read for 3 still for 3. The count
        // comes from the inner read, so the caller learns how little it got.
        return support::text_stream_callbacks.read(data, buffer, std::min<uint64_t>(size, 5), count);
    },
    .write = nullptr,
    .reset = nullptr,
    .release = support::text_stream_callbacks.release,
};

// A look-up provider whose answers are RESPONSE texts by request identifier; it records what it is asked.
struct ScriptedLookups {
    std::map<std::string, std::string> responses;
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> events;  // status records sent at execution
    uint8_t abort_seen = 0;
    bool trickle = false;  // answers arrive a few bytes per read, as from a slow connection
    mervo_lookup_status_callback status = nullptr;
    void* status_data = nullptr;

    // The table's entries are lambdas without captures, as plain function pointers must be, so
    // they find their object here. The fixture sets it before registration and clears it at its
    // end.
    static ScriptedLookups* current;

    static mervo_lookup_provider_interface table() {
        mervo_lookup_provider_interface t{};
        t.capabilities = [](uint32_t* word) {
            *word = 0x7;
            return mervo_result{0};
        };
        t.create = [](mervo_lookup_status_callback callback, void* data, void** object) {
            current->status = callback;
            current->status_data = data;
            *object = current;
            return mervo_result{0};
        };
        t.request_add = [](void*, const char* type, const char* id, const char* source, uint8_t flag) {
            current->calls.push_back(std::string("add ") + id + " " + type + " " + source + " " + std::to_string(flag));
            return mervo_result{0};
        };
        t.request_data_set = [](void*, const char* id, const char* key, const char* value, uint32_t ordinal) {
            current->calls.push_back(std::string("data ") + id + " " + key + "=" + value + " " +
                                     std::to_string(ordinal));
            return mervo_result{0};
        };
        t.request_option_set = [](void*, const char* id, const char* key, const char* value) {
            current->calls.push_back(std::string("option ") + id + " " + key + "=" + value);
            return mervo_result{0};
        };
        t.execute = [](void*, mervo_user_handle, mervo_locale_handle) {
            current->calls.push_back("execute");
            // All records are sent in order, even after one was answered with an abort; the abort
            // then shows in the result of the whole execution.
            for (const auto& event : current->events) {
                uint8_t abort = 0;
                current->status(current->status_data, event.data(), &abort);
                current->abort_seen |= abort;
            }
            return mervo_result{current->abort_seen ? 0x108001A0u : 0u};
        };
        // Each call makes a new text stream, and both callback tables share the same release for
        // it. An identifier without a scripted answer gives an empty text and no failure, since
        // operator[] adds the missing entry.
        t.result_stream_get = [](void*, const char* id, void** data, const sdkmgr_iostream_callbacks** callbacks) {
            *data = new support::TextStream{current->responses[id]};
            *callbacks = current->trickle ? &trickle_callbacks : &support::text_stream_callbacks;
            return mervo_result{0};
        };
        t.release = [](void*) { return mervo_result{0}; };
        return t;
    }
};

ScriptedLookups* ScriptedLookups::current = nullptr;

// Copies the record's raw bytes, the form in which the status callback takes it. A pointer inside
// goes over as an address, so its text has to live until the execution.
template <class Record>
std::vector<uint8_t> bytes_of(const Record& record) {
    const auto* at = reinterpret_cast<const uint8_t*>(&record);
    return {at, at + sizeof record};
}

struct Query : support::Lists {
    Query() {
        withdraw_built_in_lookup();
        ScriptedLookups::current = &lookups;
        const mervo_lookup_provider_interface provided = ScriptedLookups::table();
        EXPECT_OK(manager->interface_register(support::no_owner(), MERVO_LOOKUP_PROVIDER_INTERFACE, "test_lookups",
                                              &provided, sizeof provided, nullptr, &lookup_registration));
        status.user = user();
    }
    ~Query() override { ScriptedLookups::current = nullptr; }

    // What the stream gives, read in pieces of `piece` bytes.
    static std::string read_all(mervo_iostream_handle stream, uint64_t piece) {
        std::string all;
        std::vector<char> buffer(piece);
        // A count of zero ends the text, not a read shorter than `piece`: the trickling answers
        // give five bytes or fewer while more is still to come.
        for (;;) {
            uint64_t count = 0;
            EXPECT_OK(_sdkmgr_iostream_read(stream, buffer.data(), piece, &count));
            if (count == 0) return all;
            all.append(buffer.data(), count);
        }
    }

    ScriptedLookups lookups;
    mervo_interface_record* lookup_registration = nullptr;
    sdkmgr_list_status_record status;
};

const std::string first_response = R"(<RESPONSE CODE="10000" IDENT="LIST_1"><LIST NAME="A"/></RESPONSE>)";
const std::string second_response = R"(<RESPONSE CODE="10000" IDENT="LIST_2"><LIST NAME="B"/></RESPONSE>)";

TEST_F(Query, OneRequestPerNameAndTheAnswersFollowOneAnotherInOneStream) {
    lookups.responses = {{"LIST_1", first_response}, {"LIST_2", second_response}};
    mervo_iostream_handle stream = nullptr;
    ASSERT_OK(_sdkmgr_lists_query("RATINGS MOODS-VX-DEFAULT", "7", "1", 0, &status, &stream));
    // Two names come with one revision: LIST_1 asks with revision 7, while LIST_2 gets 0 for the
    // missing one and, besides, the option against cached answers.
    EXPECT_THAT(
        lookups.calls,
        testing::ElementsAre(
            "add LIST_1 mervo_lookup_type_list mgr 0", "option LIST_1 mervo_lookup_option_language=1",
            "data LIST_1 mervo_lookup_data_list_name=RATINGS 1", "data LIST_1 mervo_lookup_data_list_rev=7 1",
            "add LIST_2 mervo_lookup_type_list mgr 0", "option LIST_2 mervo_lookup_option_language=1",
            "data LIST_2 mervo_lookup_data_list_name=MOODS-VX-DEFAULT 1", "data LIST_2 mervo_lookup_data_list_rev=0 1",
            "option LIST_2 mervo_lookup_option_cache_usage=mervo_lookup_option_value_nocache", "execute"));
    // The opening tag takes 11 bytes, and no closing tag follows the last answer. Reads of 7 bytes
    // therefore end inside the tag and inside the answers.
    const std::string expected = "<RESPONSES>" + first_response + second_response;
    EXPECT_EQ(read_all(stream, 7), expected);
    EXPECT_RESULT(_sdkmgr_iostream_reset(stream), 0x9080000B) << "an answer of the service cannot be read again";
    EXPECT_OK(_sdkmgr_iostream_release(stream));

    // Reads that end exactly where the first answer ends, and one that takes everything at once; then answers that
    // come a few bytes at a time, where a short read is no end of the answer.
    for (const bool trickle : {false, true}) {
        lookups.trickle = trickle;
        // The first answer has 65 characters, so the first size is 76 and a full read stops right
        // at the seam; the next one has to go on with the second answer instead of reporting the
        // end.
        for (const uint64_t piece : {uint64_t{11 + first_response.size()}, uint64_t{4096}}) {
            ASSERT_OK(_sdkmgr_lists_query("RATINGS MOODS-VX-DEFAULT", "7", "1", 0, &status, &stream));
            EXPECT_EQ(read_all(stream, piece), expected) << piece << (trickle ? " in short reads" : "");
            EXPECT_OK(_sdkmgr_iostream_release(stream));
        }
    }
}

TEST_F(Query, CheckModeFindsANewerRevisionByAnyRequestsOwnCode) {
    struct Case {
        const char* first_code;
        const char* second_code;
        uint8_t newer;
    };
    // One answer with 10000 is enough to set the flag, whichever name it belongs to; two answers
    // with 10004 give 0.
    const Case cases[] = {{"10004", "10000", 1}, {"10004", "10004", 0}, {"10000", "10004", 1}};
    for (const Case& each : cases) {
        lookups.calls.clear();
        // One answer has its code behind the identifier and 300 blanks of content, the other has
        // the code alone and no content; the flag must not depend on either.
        lookups.responses = {
            {"LIST_1", std::string(R"(<RESPONSE IDENT="LIST_1" CODE=")") + each.first_code + "\">" +
                           std::string(300, ' ') + "</RESPONSE>"},
            {"LIST_2", std::string(R"(<RESPONSE CODE=")") + each.second_code + R"("></RESPONSE>)"},
        };
        uint8_t newer = 9;
        ASSERT_OK(_sdkmgr_lists_query_check("A B", "3 4", nullptr, &status, &newer));
        EXPECT_EQ(newer, each.newer) << each.first_code << " " << each.second_code;
        // A check adds an item id of 0 to the request, and without a language no language option
        // is set.
        EXPECT_THAT(lookups.calls, testing::Contains("data LIST_2 mervo_lookup_data_list_item_id=0 1"));
        EXPECT_THAT(lookups.calls, testing::Not(testing::Contains(testing::HasSubstr("language"))));
    }
}

TEST_F(Query, AServerOrClientCodeFailsTheQuery) {
    struct Case {
        const char* code;
        vorn_result answer;
    };
    // Codes 30001 and 40000 become two different errors, while 20000 and 50001 let the query
    // succeed, so a code other than 10000 is not by itself a failure.
    const Case cases[] = {{"30001", 0x90160167}, {"40000", 0x90160162}, {"20000", 0}, {"50001", 0}};
    for (const Case& each : cases) {
        lookups.responses = {{"LIST_1", std::string(R"(<RESPONSE CODE=")") + each.code + R"("></RESPONSE>)"}};
        mervo_iostream_handle stream = nullptr;
        EXPECT_RESULT(_sdkmgr_lists_query("A", "0", nullptr, 0, &status, &stream), each.answer) << each.code;
        if (stream) {
            EXPECT_OK(_sdkmgr_iostream_release(stream));
        }
    }
}

TEST_F(Query, WithoutLookupProviderTheQueryFailsCleanly) {
    EXPECT_OK(manager->interface_unregister(lookup_registration, nullptr));
    mervo_iostream_handle stream = nullptr;
    const vorn_result answer = _sdkmgr_lists_query("A", "0", nullptr, 0, &status, &stream);
    EXPECT_NE(answer, 0u);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(Query, LookupProgressReachesTheListStatusCallback) {
    struct Heard {
        std::vector<std::vector<uint64_t>> statuses;
    } heard;
    status.callback = [](void* data, uint32_t event, uint32_t percent, uint64_t sent, uint64_t received, uint8_t*) {
        static_cast<Heard*>(data)->statuses.push_back({event, percent, sent, received});
    };
    status.data = &heard;
    // These mirror the layout of the status records: size, status, then the fields of the kind.
    // The sizes given below are those of the structs: 8, 32, and 24 with four bytes of padding
    // before the message pointer on a 64-bit platform.
    struct Short {
        uint32_t size, status;
    };
    struct Progress {
        uint32_t size, status;
        uint64_t step, so_far, total;
    };
    struct Error {
        uint32_t size, status, result;
        const char* message;
    };
    // Status 8 is heard as event 5, 9 as 6, 10 as 7, 4 as 4 and 11 as 8; the error record 13 gives
    // no row, so seven records make six rows. The counts come from the running sum, not the step:
    // the second record with 9 has step 200 and is heard as 300 sent.
    lookups.events = {bytes_of(Short{8, 8}),
                      bytes_of(Progress{32, 9, 100, 100, 300}),
                      bytes_of(Progress{32, 9, 200, 300, 300}),
                      bytes_of(Progress{32, 10, 50, 50, 50}),
                      bytes_of(Short{8, 4}),
                      bytes_of(Error{24, 13, 0x90160162, "busy"}),
                      bytes_of(Short{8, 11})};
    lookups.responses = {{"LIST_1", first_response}};
    mervo_iostream_handle stream = nullptr;
    ASSERT_OK(_sdkmgr_lists_query("A", "0", nullptr, 0, &status, &stream));
    EXPECT_OK(_sdkmgr_iostream_release(stream));
    using Row = std::vector<uint64_t>;
    EXPECT_THAT(heard.statuses, testing::ElementsAre(Row{5, 0, 0, 0}, Row{6, 0, 100, 0}, Row{6, 0, 300, 0},
                                                     Row{7, 0, 300, 50}, Row{4, 0, 300, 50}, Row{8, 0, 300, 50}));
    EXPECT_EQ(mervo_manager_error_info()->error_code, 0x90160162u) << "the service's error is the thread's";
}

TEST_F(Query, ProgressOfARetrieveGrowsAtConnectAndDisconnect) {
    struct Heard {
        std::vector<std::vector<uint64_t>> statuses;
    } heard;
    sdkmgr_list_status_record exported{
        .callback =
            [](void* data, uint32_t event, uint32_t percent, uint64_t sent, uint64_t received, uint8_t*) {
                static_cast<Heard*>(data)->statuses.push_back({event, percent, sent, received});
            },
        .data = &heard,
    };
    uint8_t abort = 0;
    // Five calls give six rows. Event 5 and event 8 are each followed by an event 2 whose percent
    // grows by 20, with the counts known then; the caller's 55 and the closing event 2 with zero
    // counts do not show.
    for (const auto& [event, sent, received] : std::vector<std::tuple<uint32_t, uint64_t, uint64_t>>{
             {5, 0, 0}, {6, 120, 0}, {7, 120, 900}, {8, 120, 900}, {2, 0, 0}}) {
        _sdkmgr_lists_progress_status(&exported, event, 55, sent, received, &abort);
    }
    using Row = std::vector<uint64_t>;
    EXPECT_THAT(heard.statuses, testing::ElementsAre(Row{5, 0, 0, 0}, Row{2, 20, 0, 0}, Row{6, 20, 120, 0},
                                                     Row{7, 20, 120, 900}, Row{8, 20, 120, 900}, Row{2, 40, 120, 900}));
}

TEST_F(Query, TheServiceSourceRetrievesThroughTheLookupInterface) {
    // Without a fetcher the retrieve goes to the look-up provider, as the recorded calls below
    // show.
    _sdkmgr_lists_fetcher_set(nullptr);
    lookups.responses = {{"LIST_1", R"(<RESPONSE CODE="10000">)" + support::moods(3)}};
    sdkmgr_list* list = retrieve(status.user);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(revision_of(list), 3u);
    EXPECT_TRUE(from_store(list));
    EXPECT_THAT(lookups.calls, testing::Contains("data LIST_1 mervo_lookup_data_list_name=MOODS-VX-DEFAULT 1"));
    EXPECT_THAT(lookups.calls, testing::Contains("option LIST_1 mervo_lookup_option_language=1"));

    // The update check asks for the held revision, also for a local-only user.
    lookups.calls.clear();
    // The answer holds no list at all: the code 10000 alone makes the check report something
    // newer.
    lookups.responses = {{"LIST_1", R"(<RESPONSE CODE="10000"></RESPONSE>)"}};
    uint8_t newer = 0;
    ASSERT_OK(_sdkmgr_lists_update_check(list, user(mervo_lookupmode_local), nullptr, nullptr, &newer));
    EXPECT_EQ(newer, 1);
    EXPECT_THAT(lookups.calls, testing::Contains("data LIST_1 mervo_lookup_data_list_rev=3 1"));
    release(list);
}

}  // namespace
