/*
 * Checks the thin calls around source and sink tables: an empty slot counts as success, a sink's
 * answer is passed on, and whatever a get hands over is given back once. The fake callbacks append
 * a line to calls, and the tests compare the whole list, so both the number of calls and their
 * order matter. Each test clears the list first because it is shared.
 */
#include "lists/sources/calls.h"

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using SourceCalls = support::Fixture;

// What the fake source did, in order.
std::vector<std::string> calls;

void record_free(void* context, void* data, vorn_stream_record* stream) {
    // The context has to be a C string here, as it is printed as the name of what is freed.
    calls.push_back("free " + std::string(static_cast<const char*>(context)) + (data ? " data" : "") +
                    (stream ? " stream" : ""));
}

char header_bytes[] = "header";
char group_context[] = "group";

// Uses the same bytes as data and as free context, so giving them back is recorded as "free header
// data". The size is 7, the six letters and the terminator.
vorn_result header_get(void*, const char* name, void** data, uint64_t* size, vorn_stream_record** stream,
                       void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    calls.push_back(std::string("header ") + name);
    *data = header_bytes;
    *size = sizeof header_bytes;
    *stream = nullptr;
    *free_context = header_bytes;
    *free_function = record_free;
    *format = vorn::lists::data_format::records;
    return 0;
}

// Fails after handing over a free function: what it handed over goes back all the same.
vorn_result group_get(void*, const char*, uint32_t key, void** data, uint64_t* size, vorn_stream_record** stream,
                      void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    // The null data and stream set below make the later record a bare "free group".
    calls.push_back("group " + std::to_string(key));
    *data = nullptr;
    *size = 0;
    *stream = nullptr;
    *free_context = group_context;
    *free_function = record_free;
    *format = vorn::lists::data_format::records;
    return 0x90170009;
}

TEST_F(SourceCalls, SkipsEmptySlotsAndGivesBackWhatAGetHandedOver) {
    calls.clear();
    const sdkmgr_lists_source source{.init_data_get = header_get, .group_data_get = group_get};
    EXPECT_OK(vorn::lists::source_open(&source, nullptr, "LIST", nullptr, 0));
    {
        // The inner block ends the life of fetched before the calls are compared, so anything that
        // it still held has been given back by then.
        vorn::lists::Fetched fetched;
        // The table has no slot for a whole get, so the call succeeds and leaves fetched empty.
        EXPECT_OK(vorn::lists::source_whole_get(&source, nullptr, "LIST", fetched));
        EXPECT_TRUE(fetched.empty());
        ASSERT_OK(vorn::lists::source_header_get(&source, nullptr, "LIST", fetched));
        EXPECT_EQ(fetched.size, sizeof header_bytes);
        EXPECT_EQ(fetched.format, 2u);
        // A second get into the same place gives back the first one's data before it calls.
        EXPECT_RESULT(vorn::lists::source_group_get(&source, nullptr, "LIST", 7, fetched), 0x90170009);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"header LIST", "free header data", "group 7", "free group"}));
    EXPECT_OK(vorn::lists::source_open(nullptr, nullptr, "LIST", nullptr, 0));
}

vorn_result begin_current(void*, const char* name, uint32_t id, const char*, uint32_t revision) {
    calls.push_back("begin " + std::string(name) + " " + std::to_string(id) + " " + std::to_string(revision));
    return vorn::lists::sink_holds_revision;
}

TEST_F(SourceCalls, PassesTheSinksAnswerOn) {
    calls.clear();
    const sdkmgr_lists_sink sink{.begin = begin_current};
    EXPECT_EQ(vorn::lists::sink_begin(&sink, nullptr, "LIST", 3, "1", 9), 416u);
    // Neither slot is filled, so both calls succeed and add nothing to the record.
    EXPECT_OK(vorn::lists::sink_commit(&sink, nullptr, "LIST"));
    EXPECT_OK(vorn::lists::sink_group_write(&sink, nullptr, "LIST", 0, nullptr, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"begin LIST 3 9"});
}

}  // namespace
