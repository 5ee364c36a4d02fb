/*
 * Calls the online source, the store source, the capture sink and the name locks directly through
 * their tables and functions. The fixture puts one list on the service; the store source tests
 * first retrieve it with a user, so that the store holds it, and then read it back through a load
 * context without one. Data comes out through the fields of Got and goes back through the free
 * function handed over with it. A context is opened before it is read from and released at the end
 * of its use.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "listmgr/locks.h"
#include "lists.h"
#include "runtime/text/string.h"

namespace {

// What a get of a source hands over.
struct Got {
    // These start null or zero because size_of_group looks at the size and the free function even
    // for a group that the store does not hold.
    void* data = nullptr;
    uint64_t size = 0;
    vorn_stream_record* stream = nullptr;
    void* free_context = nullptr;
    sdkmgr_lists_free_function free_function = nullptr;
    uint32_t format = 0;
};

struct Sources : support::Lists {
    Sources() { service.serve("MOODS-VX-DEFAULT", 1, support::moods(1)); }

    // A load context for the user (none: a context that may not ask the service).
    static sdkmgr_list_load_ctx* context_for(mervo_user_handle for_user) {
        sdkmgr_list_load_ctx* context = nullptr;
        EXPECT_OK(_sdkmgr_lists_load_ctx_create(&context));
        // Creating a context takes no user, so the user is set in its report afterwards. The
        // caller owns the context and must release it.
        context->report.user = for_user;
        return context;
    }
};

TEST_F(Sources, TheServiceSourceAsksOnlyForAUserAndNeverForTheContentIdMap) {
    struct Case {
        bool with_user;
        const char* name;
        vorn_result answer;
        int fetches;
    };
    // The map case answers 0 with 0 fetches: the source passes the name over without an error,
    // which a check of the result alone would not tell from a real fetch.
    const Case cases[] = {
        {false, "MOODS-VX-DEFAULT", 0x108002D1, 0},
        {true, "GENRE_CDS_MAP", 0, 0},
        {true, "MOODS-VX-DEFAULT", 0, 1},
    };
    for (const Case& each : cases) {
        sdkmgr_list_load_ctx* context = context_for(each.with_user ? user() : nullptr);
        // Taken after the user and the context exist, so that the difference below counts the
        // fetches of this open alone.
        const int before = service.fetches();
        EXPECT_RESULT(sdkmgr_lists_online_source.open(context, each.name, "1", 0), each.answer) << each.name;
        EXPECT_EQ(service.fetches() - before, each.fetches) << each.name;
        EXPECT_OK(_sdkmgr_lists_load_ctx_release(context, 0));
    }
    // The context parameter takes a pointer to anything, so the source itself has to tell a load
    // context from other memory.
    int not_a_context = 0;
    EXPECT_RESULT(sdkmgr_lists_online_source.open(&not_a_context, "MOODS-VX-DEFAULT", "1", 0), 0x90800001);
}

TEST_F(Sources, TheStoreSourceOpensTheFirstWordOfANameAndReadsOnlyFromALoadContext) {
    // The retrieved list is released at once; what matters here is the copy that the retrieval
    // leaves in the store.
    release(retrieve(user()));  // now stored
    sdkmgr_list_load_ctx* context = context_for(nullptr);
    ASSERT_OK(sdkmgr_lists_store_source.open(context, "MOODS-VX-DEFAULT RATINGS", "1", 0));
    // An assertion that ends the test, because the next lines index the first entry.
    ASSERT_EQ(context->entries.size(), 1u) << "the second word is not opened";
    EXPECT_STREQ(context->entries.at(0)->name.get(), "MOODS-VX-DEFAULT");
    EXPECT_NE(context->entries.at(0)->reader, nullptr);

    Got got;
    ASSERT_OK(sdkmgr_lists_store_source.init_data_get(context, "MOODS-VX-DEFAULT RATINGS", &got.data, &got.size,
                                                      &got.stream, &got.free_context, &got.free_function, &got.format));
    EXPECT_NE(got.data, nullptr);
    EXPECT_GT(got.size, 0u);
    EXPECT_EQ(got.stream, nullptr);
    EXPECT_EQ(got.format, 2u);
    ASSERT_NE(got.free_function, nullptr);
    // The data stays the caller's until it is given back, with the same context, data and stream
    // that the get handed out.
    got.free_function(got.free_context, got.data, got.stream);

    int not_a_context = 0;
    EXPECT_RESULT(sdkmgr_lists_store_source.open(&not_a_context, "MOODS-VX-DEFAULT", "1", 0), 0x90800001);
    // A name of blanks has no first word to open and is refused with the same code as a wrong
    // context.
    EXPECT_RESULT(sdkmgr_lists_store_source.open(context, "   ", "1", 0), 0x90800001);
    // Unlike open, a group get tells the two mistakes apart: a pointer to something else answers
    // 0x90800003, a null one 0x90800001.
    EXPECT_RESULT(
        sdkmgr_lists_store_source.group_data_get(&not_a_context, "MOODS-VX-DEFAULT", 1, &got.data, &got.size,
                                                 &got.stream, &got.free_context, &got.free_function, &got.format),
        0x90800003);
    EXPECT_RESULT(
        sdkmgr_lists_store_source.group_data_get(nullptr, "MOODS-VX-DEFAULT", 1, &got.data, &got.size, &got.stream,
                                                 &got.free_context, &got.free_function, &got.format),
        0x90800001);
    EXPECT_OK(_sdkmgr_lists_load_ctx_release(context, 0));
}

TEST_F(Sources, TheStoreSourceListsTheKeysOfExactlyTheGroupsItHolds) {
    release(retrieve(user()));  // now stored
    sdkmgr_list_load_ctx* context = context_for(nullptr);
    ASSERT_OK(sdkmgr_lists_store_source.open(context, "MOODS-VX-DEFAULT", "1", 0));
    std::vector<uint32_t> keys;
    // It captures nothing, so it converts to a plain function pointer; the vector travels as the
    // walk data, and the cast must match the type of what is passed to group_keys_get.
    const auto each = [](void* walk_data, uint32_t key) -> vorn_result {
        static_cast<std::vector<uint32_t>*>(walk_data)->push_back(key);
        return 0;
    };
    ASSERT_OK(sdkmgr_lists_store_source.group_keys_get(context, "MOODS-VX-DEFAULT", each, &keys));
    ASSERT_FALSE(keys.empty());
    // Expects success for an absent group too: absence shows as a size of 0, not as a failure.
    const auto size_of_group = [&](uint32_t key) {
        Got got;
        EXPECT_OK(sdkmgr_lists_store_source.group_data_get(context, "MOODS-VX-DEFAULT", key, &got.data, &got.size,
                                                           &got.stream, &got.free_context, &got.free_function,
                                                           &got.format));
        if (got.free_function) got.free_function(got.free_context, got.data, got.stream);
        return got.size;
    };
    for (const uint32_t key : keys) EXPECT_GT(size_of_group(key), 0u) << key;
    // One above the highest key cannot be among the listed ones: keys 1, 2 and 5 would give 6.
    const uint32_t unlisted = *std::max_element(keys.begin(), keys.end()) + 1;
    EXPECT_EQ(size_of_group(unlisted), 0u);
    // A failure of the caller's ends the walk with that failure.
    const auto refuse = [](void*, uint32_t) -> vorn_result { return 0x90170002; };
    EXPECT_RESULT(sdkmgr_lists_store_source.group_keys_get(context, "MOODS-VX-DEFAULT", refuse, nullptr), 0x90170002);
    EXPECT_OK(_sdkmgr_lists_load_ctx_release(context, 0));
}

TEST_F(Sources, TheCaptureSinkKeepsTheLastTextItIsHanded) {
    char* captured = nullptr;
    for (const char* text : {"<LIST NAME=\"A\"/>", "<LIST NAME=\"B\"/>"}) {
        // A heap copy, because the sink takes the block over: the test frees what is captured at
        // the end and never the handed text itself.
        char* handed = vorn_string_dup(text);
        ASSERT_NE(handed, nullptr);
        ASSERT_OK(
            sdkmgr_lists_capture_sink.group_write(&captured, "A", 0, handed, std::char_traits<char>::length(text)));
    }
    // The first text is no longer held; the fixture's count of blocks would catch it left behind.
    EXPECT_STREQ(captured, "<LIST NAME=\"B\"/>");
    vorn_memory_free(captured);
    EXPECT_RESULT(sdkmgr_lists_capture_sink.group_write(nullptr, "A", 0, nullptr, 0), 0x90800001);
}

TEST_F(Sources, NameLocksAreGivenOnlyWhileTheListManagerRuns) {
    sdkmgr_list_name_lock* lock = nullptr;
    ASSERT_OK(_sdkmgr_lists_name_lock("77", &lock));
    EXPECT_NE(lock, nullptr);
    EXPECT_OK(_sdkmgr_lists_name_unlock(lock));
    EXPECT_RESULT(_sdkmgr_lists_name_lock("", &lock), 0x90800001);

    mervo_manager_shutdown();
    // A value that is not null shows that the call itself clears the lock, rather than leaving it
    // as it was.
    lock = reinterpret_cast<sdkmgr_list_name_lock*>(0x1);
    EXPECT_OK(_sdkmgr_lists_name_lock("77", &lock));
    EXPECT_EQ(lock, nullptr) << "nothing is locked";
    // Unlocking null succeeds, so a caller may pair lock and unlock without asking whether the
    // manager still runs.
    EXPECT_OK(_sdkmgr_lists_name_unlock(nullptr));
}

}  // namespace
