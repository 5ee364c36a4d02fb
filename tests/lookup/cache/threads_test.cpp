// Many look-ups of one question at once, through the exported interface against the stand-in service.
#include <future>
#include <string>
#include <vector>

#include "lookup/engine/fixture.h"
#include "manager/storage/maintenance.h"

namespace {

constexpr int thread_count = 16;

// Every look-up here carries the same type, identifier and table of contents, so all of them meet
// at one cache entry. The tests then tell from the service's documents and the counters how many
// went out.
struct SameQuestion : support::Lookups {
    // Each look-up on a thread of its own, all started at once; their results.
    std::vector<mervo_result> ask_at_once() {
        std::vector<mervo_lookup_handle> handles(thread_count);
        for (mervo_lookup_handle& handle : handles) {
            EXPECT_OK(lookups->create(const_cast<mervo_lookup_interface*>(lookups), nullptr, nullptr, &handle));
            EXPECT_OK(lookups->request_add(handle, album_type, "a", "test", 0));
            EXPECT_OK(lookups->request_data_set(handle, "a", toc_key, toc, 1));
        }
        std::promise<void> go;
        // Holds back each thread until set_value, so that no execute begins while others are still
        // being launched. The lambda copies the shared_future, giving each thread an object of its
        // own to wait on.
        const std::shared_future<void> started = go.get_future().share();
        std::vector<std::future<mervo_result>> running;
        running.reserve(handles.size());
        for (mervo_lookup_handle handle : handles) {
            // With the async policy each task gets its own thread; a deferred task would run only
            // inside get(), one after another, and nothing would compete.
            running.push_back(std::async(std::launch::async, [this, handle, started] {
                started.wait();
                return lookups->execute(handle, user, nullptr);
            }));
        }
        go.set_value();
        std::vector<mervo_result> results;
        results.reserve(running.size());
        // get() waits for its thread, so every execute has ended before the handles are released.
        for (auto& one : running) results.push_back(one.get());
        for (mervo_lookup_handle handle : handles) EXPECT_OK(lookups->release_lookup(handle));
        return results;
    }

    static sdkmgr_storage_audit& album_counters() {
        sdkmgr_storage_audit* counters = nullptr;
        EXPECT_OK(_sdkmgr_storage_audit_get("00000203", &counters));
        return *counters;
    }
};

TEST_F(SameQuestion, SixteenThreadsCauseOneRequestToTheService) {
    const std::vector<mervo_result> results = ask_at_once();
    EXPECT_EQ(results, std::vector<mervo_result>(thread_count, 0));
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_EQ(album_counters().write.load(), 1u);
    // One thread writes the record and the rest read it: 16 - 1 = 15 hits.
    EXPECT_EQ(album_counters().hits.load(), thread_count - 1u);
}

TEST_F(SameQuestion, NoneHangsWhenTheRequestFails) {
    // A refused answer is not stored, so each waiter asks in its turn.
    service.script_query("a", {.code = 40000, .children = "<ERROR><MESSAGE>busy</MESSAGE></ERROR>"});
    const std::vector<mervo_result> refused = ask_at_once();
    EXPECT_EQ(refused, std::vector<mervo_result>(thread_count, 0));
    // With nothing stored to share, 16 look-ups make 16 documents.
    EXPECT_EQ(documents().size(), size_t{thread_count});
    EXPECT_EQ(album_counters().write.load(), 0u);

    service.stop();
    const std::vector<mervo_result> unreached = ask_at_once();
    // With the service stopped, each execute itself fails, which shows in the top bit of its
    // result; the refused answers above still gave 0.
    for (const mervo_result result : unreached) EXPECT_TRUE(result & 0x80000000u) << std::hex << result;
}

}  // namespace
