/*
 * Checks that callers who ask for the same thing at the same moment share one load, both for whole
 * lists and for single groups. Six threads call the manager together, and the loader callback
 * spins until it sees that the others have arrived, so the overlap does not depend on timing.
 * Counters in Shared and Group record how often each callback ran, and the tests compare them with
 * the result that each caller got. Further cases cover a check that makes the load needless, a
 * check that fails, and arguments that are refused.
 */
#include "lists/registry/load_manager.h"

#include <atomic>
#include <thread>
#include <vector>

#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/sources/tables.h"
#include "support/fixture.h"

namespace {

constexpr int callers = 6;

struct LoadManager : support::Fixture {
    LoadManager() : Fixture({vorn::steps::lists}) {}
};

// One caller's request, and what all of them share.
struct Shared {
    std::atomic<int> checks{0}, loads{0}, registered{0}, freed{0};
    // What the load callback returns. It is set before the threads start and only read afterwards,
    // so it needs no atomic.
    vorn_result answer = 0;
};

struct Request {
    Shared* shared;
    void* result = nullptr;
};

// Only the address matters: each caller of a shared load must end up with this very pointer.
int result_data = 0;

constexpr vorn_lists_load_callbacks callbacks{
    // Each caller is checked under the lock, just before it waits: once all are checked, all are waiting.
    .check = [](void* request, const char*, const char*, uint32_t, uint8_t*) -> vorn_result {
        ++static_cast<Request*>(request)->shared->checks;
        // Tells the manager that the result is not there yet, so it goes on to load. Another
        // failure would end the call, as the failing check further down shows.
        return 0x10170003;
    },
    .load = [](void* request, const char*, const char*, uint32_t, void** data,
               void (**free_result)(void*)) -> vorn_result {
        Shared& shared = *static_cast<Request*>(request)->shared;
        // The loader then spins until all six checks are counted. Without that wait the first load
        // could end before the last caller arrived, and a second load would start. It also means
        // that the manager must check a caller before making it wait, or this would never end.
        ++shared.loads;
        while (shared.checks.load() < callers) std::this_thread::yield();
        *data = &result_data;
        *free_result = [](void*) {};
        return shared.answer;
    },
    .register_result = [](void* request, void* data) -> vorn_result {
        auto* caller = static_cast<Request*>(request);
        caller->result = data;
        // Runs once for each caller, waiters included, and only after a load that succeeded.
        ++caller->shared->registered;
        return 0;
    },
};

std::vector<vorn_result> load_at_once(Shared& shared, std::vector<uint8_t>& loaded_here,
                                      const sdkmgr_lists_source* sources = nullptr) {
    std::vector<vorn_result> results(callers);
    std::vector<Request> requests(callers, Request{&shared});
    // Sized before the threads start, so each thread writes only its own slot. The 9 is neither of
    // the flag's values and exposes a slot that was never written.
    loaded_here.assign(callers, 9);
    support::run_on_threads(callers, [&](int index) {
        // Without sources all callers pass null and so share one key; with them each caller passes
        // the address of its own entry.
        const sdkmgr_lists_source* source = sources ? &sources[index] : nullptr;
        results[index] = vorn_lists_load_manager_load("GENRES-US-DETAILED", "1", 0, source, &callbacks,
                                                      &requests[index], &loaded_here[index]);
    });
    if (shared.answer == 0) {
        for (const Request& request : requests) EXPECT_EQ(request.result, &result_data);
    }
    return results;
}

TEST_F(LoadManager, CallersOfOneKeyShareOneLoad) {
    Shared shared;
    std::vector<uint8_t> loaded_here;
    EXPECT_EQ(load_at_once(shared, loaded_here), std::vector<vorn_result>(callers, 0));
    EXPECT_EQ(shared.loads, 1);
    EXPECT_EQ(shared.registered, callers);
    int loaders = 0;
    // The loader's slot is 1 and the others are 0. A slot still at 9 would push the sum past 1, so
    // this also shows that each one was written.
    for (const uint8_t here : loaded_here) loaders += here;
    EXPECT_EQ(loaders, 1);
}

// The key holds the source table: through tables of their own, callers load at the same time.
TEST_F(LoadManager, CallersThroughOtherSourcesLoadApart) {
    Shared shared;
    std::vector<uint8_t> loaded_here;
    // The tables are all alike and empty, so the callers' keys differ by the tables' addresses
    // alone.
    const std::vector<sdkmgr_lists_source> sources(callers);
    EXPECT_EQ(load_at_once(shared, loaded_here, sources.data()), std::vector<vorn_result>(callers, 0));
    EXPECT_EQ(shared.loads, callers);
    EXPECT_EQ(loaded_here, std::vector<uint8_t>(callers, 1));
}

TEST_F(LoadManager, WaitersGetTheLoadersFailure) {
    Shared shared;
    shared.answer = 0x90170009;
    std::vector<uint8_t> loaded_here;
    EXPECT_EQ(load_at_once(shared, loaded_here), std::vector<vorn_result>(callers, 0x90170009));
    EXPECT_EQ(shared.loads, 1);
    // A failed load leaves nothing to register, not even for the caller that ran it.
    EXPECT_EQ(shared.registered, 0);
}

TEST_F(LoadManager, ACheckThatFindsAllLoadsNothing) {
    constexpr vorn_lists_load_callbacks done{
        .check = [](void*, const char*, const char*, uint32_t, uint8_t* all_there) -> vorn_result {
            *all_there = 1;
            return 0;
        },
        .load = [](void*, const char*, const char*, uint32_t, void**, void (**)(void*)) -> vorn_result {
            ADD_FAILURE() << "loaded";
            return 0;
        },
    };
    uint8_t loaded_here = 9;
    EXPECT_OK(vorn_lists_load_manager_load("ROLES", nullptr, 0, nullptr, &done, nullptr, &loaded_here));
    EXPECT_EQ(loaded_here, 0);

    constexpr vorn_lists_load_callbacks failing_check{
        .check = [](void*, const char*, const char*, uint32_t, uint8_t*) -> vorn_result { return 0x90170002; },
        .load = done.load,
    };
    // The check's failure comes back unchanged. The load callback would report a test failure if
    // it ran, and the null last argument shows that the flag is optional.
    EXPECT_RESULT(vorn_lists_load_manager_load("ROLES", nullptr, 0, nullptr, &failing_check, nullptr, nullptr),
                  0x90170002);
    EXPECT_RESULT(vorn_lists_load_manager_load("", nullptr, 0, nullptr, &done, nullptr, nullptr), 0x90170001);
    constexpr vorn_lists_load_callbacks no_load{};
    EXPECT_RESULT(vorn_lists_load_manager_load("ROLES", nullptr, 0, nullptr, &no_load, nullptr, nullptr), 0x90170001);
}

// The group loader holds until every caller waits for it, which it sees in the group's count of uses.
struct Group {
    std::atomic<int> loads{0};
    vorn_result answer = 0;
};

// The loader gets only null pointers from this test, so it reaches the round's counters through
// this variable. It is set before the threads of a round start.
Group* group = nullptr;

vorn_result load_group(vorn_list* list, uint32_t kind, uint32_t key, uint8_t, vorn_lists_element_callback, void*,
                       void*) {
    ++group->loads;
    const auto all_wait = [&] {
        // Callers change the entry while the loader looks, so the look-up needs the lock. The lock
        // is let go at each turn so that they can get in, and the manager must not hold it while
        // it calls the loader.
        const vorn::Lock locked(list->group_loads.lock.get());
        // The kind fills the upper 32 bits and the key the lower: kind 0 with key 4096 is 4096,
        // kind 1 would be 4294971392. The count of uses includes the loader's own caller.
        return list->group_loads.loads.find(uint64_t{kind} << 32 | key)->uses == callers;
    };
    while (!all_wait()) std::this_thread::yield();
    return group->answer;
}

constexpr vorn_lists_ram_model no_model{
    .model_create = [](vorn_lists_model** instance, vorn_list*, uint32_t) -> vorn_result {
        *instance = nullptr;
        return 0;
    },
};

TEST_F(LoadManager, CallersOfOneGroupShareOneFetchAndItsResult) {
    const vorn_lists_load_context context{"GENRES", nullptr, &no_model, 0};
    vorn_list* list = nullptr;
    ASSERT_OK(vorn_list_create(&list, &context));
    // Both rounds use the same list and key, so the second one fetches again only because the
    // first left no entry behind.
    for (const vorn_result answer : {vorn_result{0}, vorn_result{0x90170009}}) {
        Group shared{.answer = answer};
        group = &shared;
        // Starts at 1, which is neither round's answer, so a result that was never stored is
        // noticed.
        std::vector<vorn_result> results(callers, 1);
        support::run_on_threads(callers, [&](int index) {
            results[index] =
                vorn_lists_load_manager_group_load(list, 0, 4096, 0, nullptr, load_group, nullptr, nullptr);
        });
        EXPECT_EQ(shared.loads, 1);
        EXPECT_EQ(results, std::vector<vorn_result>(callers, answer));
        // The entry is gone once all have seen the result.
        EXPECT_EQ(list->group_loads.loads.find(uint64_t{4096}), nullptr);
    }
    vorn_list_destroy(list);
}

}  // namespace
