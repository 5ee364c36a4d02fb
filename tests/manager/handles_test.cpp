#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "manager/handles/table.h"
#include "support/manager.h"
#include "support/no_owner.h"

namespace {

// Objects of a kind of their own, whose destructor counts its calls.
struct Thing {
    uint32_t type = 0x7AAAAAA7;
    std::atomic<int> destroyed{0};
    std::function<void()> on_destroy;
};

void destroy_thing(void* handle) {
    auto* thing = static_cast<Thing*>(handle);
    ++thing->destroyed;
    if (thing->on_destroy) thing->on_destroy();
}

struct Handles : support::Manager {
    Handles() : table(fetch<mervo_handlemanager_interface>(MERVO_HANDLEMANAGER_INTERFACE)) {}
    ~Handles() override { give_back(table); }

    vorn_result add(Thing& thing, mervo_client_handle owner = support::no_owner()) {
        return table->add(owner, &thing, thing.type, destroy_thing);
    }

    mervo_client_handle client(uint8_t package = 60) {
        mervo_client_handle made = nullptr;
        EXPECT_OK(manager->client_register(package, "Tester", nullptr, &made));
        return made;
    }

    const mervo_handlemanager_interface* table;
};

TEST_F(Handles, AnswerWhatTheyHoldAndNeverReadOtherAddresses) {
    Thing thing;
    ASSERT_OK(add(thing));
    uint32_t stranger = thing.type;

    const struct {
        const void* handle;
        uint32_t type;
        vorn_result validated;
    } cases[] = {
        {&thing, thing.type, 0},
        {&thing, MERVO_HANDLE_TYPE_ANY, 0},
        {&thing, MERVO_HANDLE_TYPE_USER, 0x90800321},
        {&stranger, thing.type, 0x90800320},
        {nullptr, 0, 0x90800001},
    };
    for (const auto& row : cases) EXPECT_RESULT(table->validate(row.handle, row.type), row.validated);

    EXPECT_RESULT(table->addref(&stranger), 0x90800320);
    EXPECT_RESULT(table->release_handle(&stranger), 0x90800320);
    EXPECT_RESULT(table->release_handle(nullptr), 0);
    EXPECT_OK(table->validate_manager(manager));
    EXPECT_RESULT(table->validate_user(manager), 0x90800321);
    EXPECT_EQ(thing.destroyed, 0);
    EXPECT_OK(table->release_handle(&thing));
}

TEST_F(Handles, RunTheDestructorOnceAtTheLastRelease) {
    Thing thing;
    ASSERT_OK(add(thing));
    ASSERT_OK(table->addref(&thing));
    EXPECT_OK(table->release_handle(&thing));
    EXPECT_EQ(thing.destroyed, 0);
    EXPECT_OK(table->release_handle(&thing));
    EXPECT_EQ(thing.destroyed, 1);
    EXPECT_RESULT(table->release_handle(&thing), 0x90800320);
    EXPECT_EQ(thing.destroyed, 1);
}

TEST_F(Handles, KeepTheFirstOfTwoEntriesOfOneAddress) {
    Thing thing;
    ASSERT_OK(add(thing));
    EXPECT_RESULT(table->add(support::no_owner(), &thing, MERVO_HANDLE_TYPE_USER, nullptr), 0x900D0368);
    EXPECT_OK(table->validate(&thing, thing.type));
    EXPECT_OK(table->release_handle(&thing));
    EXPECT_EQ(thing.destroyed, 1);
}

TEST_F(Handles, GoWithTheirClientWhateverTheirCounts) {
    mervo_client_handle owner = client();
    Thing things[3];
    for (Thing& thing : things) ASSERT_OK(add(thing, owner));
    ASSERT_OK(table->addref(&things[1]));

    EXPECT_OK(manager->client_release(owner));
    for (Thing& thing : things) {
        EXPECT_EQ(thing.destroyed, 1);
        EXPECT_RESULT(table->validate(&thing, 0), 0x90800320);
    }
    EXPECT_RESULT(table->validate(owner, 0), 0x90800320);
}

TEST_F(Handles, RefuseAnOwnerThatIsNotALiveClient) {
    Thing owner_thing, thing;
    ASSERT_OK(add(owner_thing));
    EXPECT_RESULT(add(thing, reinterpret_cast<mervo_client_handle>(&owner_thing)), 0x90800321);
    mervo_client_handle gone = client();
    ASSERT_OK(manager->client_release(gone));
    EXPECT_RESULT(add(thing, gone), 0x90800320);
    EXPECT_RESULT(table->add(support::no_owner(), &thing, MERVO_HANDLE_TYPE_CLIENT, nullptr), 0x90800001);
    EXPECT_RESULT(table->validate(&thing, 0), 0x90800320);
    EXPECT_OK(table->release_handle(&owner_thing));
}

// A destructor may release other handles of the same client, and the client itself.
TEST_F(Handles, LetDestructorsReleaseWhatTheyLike) {
    mervo_client_handle owner = client();
    Thing first, second, third;
    ASSERT_OK(add(first, owner));
    ASSERT_OK(add(second, owner));
    ASSERT_OK(add(third, owner));
    first.on_destroy = [&] {
        EXPECT_OK(table->release_handle(&second));
        EXPECT_RESULT(manager->client_release(owner), 0x90800320);
    };
    second.on_destroy = [&] { table->release_handle(&third); };

    EXPECT_OK(manager->client_release(owner));
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_EQ(third.destroyed, 1);
}

// A failure reaches the application's log callback after the table's locks are left, so the callback may use it.
TEST_F(Handles, LetTheLogCallbackUseTheTable) {
    struct Listener {
        const mervo_handlemanager_interface* table;
        const void* handle;
        bool inside = false;
        int heard = 0;
    } listener{table, &listener};
    const auto hear = [](void* data, uint16_t, uint32_t, uint32_t, const char*) {
        auto& self = *static_cast<Listener*>(data);
        if (std::exchange(self.inside, true)) return;
        ++self.heard;
        EXPECT_RESULT(self.table->validate(self.handle, 0), 0x90800320);
        EXPECT_RESULT(self.table->release_handle(self.handle), 0x90800320);
        self.inside = false;
    };
    ASSERT_OK(mervo_manager_logging_enable_callback(hear, &listener, 0x80, MERVO_LOG_LEVEL_ERROR, 0));
    EXPECT_RESULT(table->validate(&listener, 0), 0x90800320);
    EXPECT_RESULT(table->addref(&listener), 0x90800320);
    EXPECT_RESULT(table->release_handle(&listener), 0x90800320);
    EXPECT_EQ(listener.heard, 3);
    ASSERT_OK(mervo_manager_logging_enable_callback(nullptr, nullptr, 0x80, 0, 0));
}

TEST_F(Handles, ReleaseExactlyOnceAmongThreads) {
    constexpr int threads = 4, rounds = 2000;
    std::vector<Thing> things(rounds);
    for (Thing& thing : things) {
        ASSERT_OK(add(thing));
        for (int i = 1; i < threads; ++i) ASSERT_OK(table->addref(&thing));
    }
    support::run_on_threads(threads, [&](int) {
        for (Thing& thing : things) {
            EXPECT_OK(table->validate(&thing, 0x7AAAAAA7));
            EXPECT_OK(table->release_handle(&thing));
        }
    });
    for (const Thing& thing : things) ASSERT_EQ(thing.destroyed, 1);
}

// Threads enter and release handles of a client that another thread releases: each handle ends exactly once.
TEST_F(Handles, EndEachHandleOnceWhileTheirClientGoes) {
    constexpr int threads = 4, per_thread = 500;
    mervo_client_handle owner = client();
    std::vector<Thing> things(size_t{threads} * per_thread);
    std::atomic<int> refused{0};
    support::run_on_threads(threads + 1, [&](int index) {
        if (index == threads) {
            EXPECT_OK(manager->client_release(owner));
            return;
        }
        for (int i = 0; i < per_thread; ++i) {
            Thing& thing = things[index * per_thread + i];
            if (add(thing, owner) != 0) {
                ++refused;
            } else if (i % 2) {
                table->release_handle(&thing);
            }
        }
    });
    int destroyed = 0;
    for (const Thing& thing : things) {
        ASSERT_LE(thing.destroyed, 1);
        destroyed += thing.destroyed;
    }
    EXPECT_EQ(destroyed + refused, threads * per_thread);
    EXPECT_EQ(sdkmgr::handles::count(), 1U) << "only the manager handle is left";
}

TEST_F(Handles, StayWhileTheLibraryRunsAndGoWithIt) {
    Thing thing;
    ASSERT_OK(add(thing));
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_EQ(thing.destroyed, 0) << "the last stop runs no destructor";
    EXPECT_EQ(sdkmgr::handles::count(), 0U);
}

// Enough entries that every shard grows its buckets more than once.
TEST_F(Handles, FindManyAmongMany) {
    constexpr uint32_t count = 50000;
    std::vector<uint64_t> objects(count, 0x7AAAAAA7);
    for (uint64_t& object : objects) ASSERT_OK(table->add(support::no_owner(), &object, 0x7AAAAAA7, nullptr));
    for (uint64_t& object : objects) ASSERT_OK(table->validate(&object, 0x7AAAAAA7));
    for (uint64_t& object : objects) ASSERT_OK(table->release_handle(&object));
    EXPECT_EQ(sdkmgr::handles::count(), 1U);
}

}  // namespace
