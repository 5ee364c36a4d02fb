// Other libraries find a thread's record through the exported word, as a storage index of the system's.
#include <windows.h>

#include <thread>

#include "runtime/core/thread.h"
#include "support/fixture.h"

namespace {

struct ThreadSlot : support::Fixture {
    ThreadSlot() : Fixture({vorn::steps::threads}) {}
};

TEST_F(ThreadSlot, TheExportedWordIsTheIndexThatHoldsEachThreadsRecord) {
    ASSERT_NE(vorn_thread_tls_index, 0U);
    uint32_t key = 0;
    ASSERT_OK(vorn_tls_key_create(&key));
    std::thread([key] {
        EXPECT_EQ(TlsGetValue(vorn_thread_tls_index), nullptr);
        int value = 0;
        EXPECT_OK(vorn_tls_set(nullptr, key, &value, nullptr));
        EXPECT_NE(TlsGetValue(vorn_thread_tls_index), nullptr);
        // What the DLL entry does when the thread ends; this program has none.
        EXPECT_OK(vorn_thread_detach_current());
        EXPECT_EQ(TlsGetValue(vorn_thread_tls_index), nullptr);
    }).join();
}

}  // namespace
