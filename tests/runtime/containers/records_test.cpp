// What holds for the records of all containers alike.
#include <functional>

#include "containers_fixture.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/queue.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/stringtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "support/reports.h"

namespace {

using Records = ContainersFixture;

// Calls `visit(source name, create, destroy, answer to a foreign record)` for each kind of container.
void for_each_kind(auto visit) {
    // The kinds differ in the parameters they are created with, so those are fixed here and the
    // visitor supplies just the place for the record.
    visit(
        "vorn_hashtable", [](auto out) { return vorn_hashtable_create(out, 1, nullptr); }, vorn_hashtable_destroy,
        0x900D0321);
    visit(
        "vorn_stringmap", [](auto out) { return vorn_stringmap_create(out, 1); }, vorn_stringmap_destroy, 0x900D0321);
    visit(
        "vorn_hashmap", [](auto out) { return vorn_hashmap_create(out, 1, nullptr); }, vorn_hashmap_destroy,
        0x900D0321);
    visit(
        "vorn_vector", [](auto out) { return vorn_vector_create(out, 1, nullptr, nullptr); }, vorn_vector_destroy,
        0x900D0320);
    visit(
        "vorn_vector2", [](auto out) { return vorn_vector2_create(out, 4, 1, nullptr, nullptr); }, vorn_vector2_destroy,
        0x900D0320);
    visit(
        "vorn_queue", [](auto out) { return vorn_queue_create(out, 1, nullptr); }, vorn_queue_destroy, 0x900D0320);
    visit(
        "vorn_stack", [](auto out) { return vorn_stack_create(out, 1, nullptr); }, vorn_stack_destroy, 0x900D0320);
    visit(
        "vorn_stringtable", [](auto out) { return vorn_stringtable_create(out, 1); }, vorn_stringtable_destroy,
        0x900D0321);
}

// One block passes for a record of whatever kind a call expects, through the conversion below. Its
// first word is 0x12345678 and the other 31 are zero, so a refusal has to come from what the
// record holds, not from a null pointer.
struct Foreign {
    uint64_t words[32] = {0x12345678};

    template <class Record>
    operator Record*() {
        return reinterpret_cast<Record*>(words);
    }
};

TEST_F(Records, CreateMakesAllOrNothing) {
    // Record is deduced from the type of destroy, because create, a generic lambda, has no single
    // signature to read it from.
    for_each_kind([]<class Record>(const char* name, auto create, vorn_result (*destroy)(Record*), vorn_result) {
        SCOPED_TRACE(name);
        EXPECT_RESULT(create(nullptr), 0x900D0001);
        support::refuse_each_allocation([&](const auto& refusal) {
            Record* record = nullptr;
            const vorn_result result = create(&record);
            // The pointer must stay null in exactly the runs that met a refusal, so that no
            // half-made record gets out.
            EXPECT_EQ(record == nullptr, refusal.happened());
            // The second is the lock's.
            EXPECT_TRUE(record ? result == 0 : result == 0x900D0002 || result == 0x90020002) << result;
            // After a failed create this passes null, which destroy must accept.
            EXPECT_OK(destroy(record));
        });
    });
}

TEST_F(Records, CreateNeedsThePackageAndReportsUnderItsOwnName) {
    stop_packages();
    support::Reports reports;
    for_each_kind([&]<class Record>(const std::string& name, auto create, vorn_result (*)(Record*), vorn_result) {
        Record* record = nullptr;
        EXPECT_RESULT(create(&record), 0x900D0007);
        // Taking the reports must also empty the list for the next kind. The queue, for example,
        // has to give the single entry vorn_queue.cpp: 0x900D0007.
        EXPECT_THAT(reports.take(), ElementsAre(name + ".cpp: 0x900D0007"));
    });
}

TEST_F(Records, ForeignRecordIsRefused) {
    Foreign foreign;
    for_each_kind([&](const char* name, auto, auto destroy, vorn_result refusal) {
        EXPECT_RESULT(destroy(foreign), refusal) << name;
    });

    uint32_t count = 0;
    EXPECT_RESULT(vorn_vector_add(foreign, this), 0x900D0320);
    EXPECT_RESULT(vorn_vector_insert_at(foreign, 0, this), 0x900D0320);
    // The answer depends on the function too, not just on the kind: for the same vector, add gives
    // 0x900D0320 and count 0x900D0321.
    EXPECT_RESULT(vorn_vector_count(foreign, &count), 0x900D0321);
    EXPECT_RESULT(vorn_vector_clear(foreign), 0x900D0321);
    EXPECT_RESULT(vorn_vector2_add(foreign, this, 1, nullptr), 0x900D0320);
    EXPECT_RESULT(vorn_vector2_attach(foreign, this, 1, 1, false), 0x900D0320);
    EXPECT_RESULT(vorn_vector2_data(foreign, nullptr, nullptr, nullptr), 0x900D0320);
    EXPECT_RESULT(vorn_vector2_reserve(foreign, 1), 0x900D0320);
    EXPECT_RESULT(vorn_vector2_shrink(foreign), 0x900D0321);
}

TEST_F(Records, NullVectorIsEmpty) {
    // Starting from 7 shows that both calls write a zero; a count left alone would make the sum 7
    // or 14.
    uint32_t count = 7, count2 = 7;
    EXPECT_OK(vorn_vector_count(nullptr, &count));
    EXPECT_OK(vorn_vector2_count(nullptr, &count2));
    EXPECT_EQ(count + count2, 0U);
    EXPECT_OK(vorn_vector2_reserve(nullptr, 1));
    EXPECT_RESULT(vorn_vector2_shrink(nullptr), 0x900D0001);
}

// An application's callbacks may use the library. These do so from a thread, which hangs if a lock is still held.
struct ApplicationCallbacks : ContainersFixture {
    // The log function has no parameter that could carry the fixture, so the callback is reached
    // through a static.
    static inline std::function<void()> callback;
    static inline int calls;
    static void on_log(uint32_t, const char*, uint32_t, uint32_t, const char*, ...) { callback(); }

    vorn::Table<const int> table{vorn::container::locked | vorn::container::unique};
    vorn::Map64<const int> map{vorn::container::locked | vorn::container::unique};
    vorn::Vector<const int> vector{vorn::container::locked};
    const int first = 1;

    ApplicationCallbacks() {
        EXPECT_OK(table.insert("first", &first));
        EXPECT_OK(map.insert(1, &first));
        EXPECT_OK(vector.add(&first));
        // The count outlives a test, so it starts again here.
        calls = 0;
        callback = [this] {
            ++calls;
            support::run_on_threads(1, [this](int) {
                // All three containers are read whichever one is at work, and the entries made by
                // the constructor must be found even in the middle of growth.
                EXPECT_THAT((std::vector{table.find("first"), map.find(1), vector.at(0)}), testing::Each(&first));
            });
        };
    }
};

TEST_F(ApplicationCallbacks, MemoryWarningMayUseAContainerThatIsGrowing) {
    vorn_memory_set_warn([](void*, uint64_t, uint64_t) { callback(); }, nullptr, 1);
    // Key 1 is taken in the unique map, so the new ones start at 2; nearly two thousand of them
    // make the containers grow repeatedly.
    for (uint64_t key = 2; key < 2000; ++key) {
        EXPECT_OK(table.insert(std::to_string(key).c_str(), &first));
        EXPECT_OK(map.insert(key, &first));
        EXPECT_OK(vector.add(&first));
        vorn_memory_free(vorn_memory_alloc(1));
    }
    // The callback captures this fixture, so the hook has to go before the fixture does.
    vorn_memory_set_warn(nullptr, nullptr, 0);
    EXPECT_GT(calls, 0);
}

TEST_F(ApplicationCallbacks, LogMayUseTheContainerThatReports) {
    const support::Reports reports;
    vorn_log_callback_slot = on_log;
    EXPECT_RESULT(table.insert("first", &first), 0x900D0368);
    EXPECT_RESULT(map.insert(1, &first), 0x900D0368);

    // From here the failures are for want of memory: a new key needs some, and so does replacing
    // the value of an existing one.
    const support::allocator::Refusal refusal;
    EXPECT_RESULT(table.insert("second", &first), 0x900D0002);
    EXPECT_RESULT(table.replace("first", 0, &first), 0x900D0002);
    // Two refused duplicates and two failed allocations, with one call apiece.
    EXPECT_EQ(calls, 4);
}

}  // namespace
