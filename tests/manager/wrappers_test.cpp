/*
 * Checks how the manager stands between clients that offer an interface table and callers that use
 * it. The fixture registers a fake look-up provider under one client and queries the caller's
 * side; each test then follows handles through creation, forwarding, reference counting and the
 * end of the provider's client. The counters in the fake providers show which calls got through
 * and how often an object was ended. Order matters when closing down: instances are given back
 * before the provider's client is released, because a client with an instance still out is
 * refused. The later tests do the same for Tiluma data sources and for interfaces handed out as
 * copies.
 */
#include <string>

#include "fake_lookup.h"
#include "manager/handles/table.h"
#include "mervo/passthrough.h"
#include "mervo/tiluma.h"
#include "started.h"
#include "support/no_owner.h"

namespace {

// Holds one registered provider and one instance of the caller's interface. A test that gives the
// instance back itself must set lookups to null, because the destructor gives back whatever is
// still there.
struct Wrappers : support::Started {
    Wrappers() {
        fake::LookupProvider::current = &provider;
        owner = client();
        // A local table is enough: the tests call through the registration after this constructor
        // has returned, so the manager has to work from its own copy.
        const mervo_lookup_provider_interface table = provider.table();
        EXPECT_OK(manager->interface_register(owner, MERVO_LOOKUP_PROVIDER_INTERFACE, nullptr, &table, sizeof table,
                                              nullptr, &record));
        lookups = query<mervo_lookup_interface>(MERVO_LOOKUP_INTERFACE);
    }
    ~Wrappers() override {
        give_back(lookups);
        fake::LookupProvider::current = nullptr;
    }

    // The caller gets one reference, to be ended with release_lookup or left for the release of
    // the provider's client to collect.
    mervo_lookup_handle create(mervo_lookup_status_callback status = nullptr, void* data = nullptr) const {
        mervo_lookup_handle lookup = nullptr;
        EXPECT_OK(lookups->create(lookups, status, data, &lookup));
        return lookup;
    }

    // Registers a local-only user, turns the returned text into a user handle and frees the text.
    // The caller owns one reference to the handle.
    static mervo_user_handle user() {
        const char* text = nullptr;
        EXPECT_OK(mervo_manager_user_register(mervo_userregmode_localonly, "c", "1f", "1", &text));
        mervo_user_handle made = nullptr;
        EXPECT_OK(mervo_manager_user_create(text, nullptr, &made));
        mervo_manager_string_free(text);
        return made;
    }

    fake::LookupProvider provider;
    mervo_client_handle owner = nullptr;
    mervo_interface_record* record = nullptr;
    mervo_lookup_interface* lookups = nullptr;
};

TEST_F(Wrappers, ALookUpForwardsToItsProviderAndEndsItsObjectOnce) {
    uint32_t capabilities = 0;
    EXPECT_OK(lookups->capabilities(lookups, &capabilities));
    EXPECT_EQ(capabilities, MERVO_LOOKUP_CAPABILITY_ONLINE);

    const mervo_lookup_handle lookup = create();
    EXPECT_OK(lookups->request_add(lookup, "mervo_lookup_type_album", "ID", "src", 0));
    EXPECT_OK(lookups->request_option_set(lookup, "ID", "key", "value"));
    EXPECT_THAT(provider.calls, testing::ElementsAre("add mervo_lookup_type_album ID src", "option ID key value"));
    // Slot9 of the Tiluma wrapper answers with the same result further down, where the provider's
    // table has no entry for it.
    EXPECT_RESULT(lookups->slot6(lookup, nullptr, nullptr, nullptr, nullptr, 0), 0x9080000B);
    // The wrapper tells bad handles apart: null gives 0x90800001, a live handle of another kind
    // 0x90800321, and one already ended 0x90800320, as the last line of this test shows.
    EXPECT_RESULT(lookups->request_add(nullptr, "t", "ID", "src", 0), 0x90800001);
    const mervo_user_handle not_a_lookup = user();
    EXPECT_RESULT(lookups->request_add(reinterpret_cast<mervo_lookup_handle>(not_a_lookup), "t", "ID", "src", 0),
                  0x90800321);
    EXPECT_OK(mervo_manager_user_release(not_a_lookup));
    // Still the two calls from above, so the refused ones stopped in the wrapper.
    EXPECT_EQ(provider.calls.size(), 2U);

    // With two references the first release only counts down. The provider is told at the second,
    // and from then on the handle is stale.
    EXPECT_OK(mervo_handle_addref(lookup));
    EXPECT_OK(lookups->release_lookup(lookup));
    EXPECT_EQ(provider.released, 0);
    EXPECT_OK(lookups->release_lookup(lookup));
    EXPECT_EQ(provider.released, 1);
    EXPECT_RESULT(lookups->request_add(lookup, "t", "ID", "src", 0), 0x90800320);
}

// A look-up keeps a reference to the user of its latest execution, so the caller may drop its own
// straight after execute. The user goes when another takes its place or when the look-up ends.
TEST_F(Wrappers, AnExecutionHoldsItsUserUntilTheNext) {
    const mervo_lookup_handle lookup = create();
    const mervo_user_handle first = user(), second = user();
    EXPECT_OK(lookups->execute(lookup, first, nullptr));
    EXPECT_OK(mervo_manager_user_release(first));
    uint8_t local_only = 0;
    EXPECT_OK(mervo_manager_user_is_localonly(first, &local_only)) << "the look-up holds it";

    provider.execute_answer = 0x90160162;
    // The provider's failure comes back unchanged, yet the held user has still been exchanged:
    // first loses its last reference here although the execution failed.
    EXPECT_RESULT(lookups->execute(lookup, second, nullptr), 0x90160162) << "unmapped";
    EXPECT_RESULT(mervo_manager_user_is_localonly(first, &local_only), 0x90800320);

    // The same user again, with the look-up as its only holder.
    EXPECT_OK(mervo_manager_user_release(second));
    // The new reference must be taken before the old one is dropped. In the other order the count
    // of second would reach zero and the look-up would be left with a dead handle.
    EXPECT_RESULT(lookups->execute(lookup, second, nullptr), 0x90160162);
    EXPECT_OK(mervo_manager_user_is_localonly(second, &local_only));
    EXPECT_EQ(provider.executed, 3);

    // A null user or a handle of the wrong kind is refused before the provider is called. The
    // count stays at three: one execution with first and two with second.
    EXPECT_RESULT(lookups->execute(lookup, nullptr, nullptr), 0x90800001);
    EXPECT_RESULT(lookups->execute(lookup, reinterpret_cast<mervo_user_handle>(lookup), nullptr), 0x90800321);
    EXPECT_RESULT(lookups->user_register(lookup, reinterpret_cast<mervo_user_handle>(lookup)), 0x90800321);
    EXPECT_EQ(provider.executed, 3);
    EXPECT_EQ(provider.registered, 0);

    EXPECT_OK(lookups->release_lookup(lookup));
    // The look-up was the last holder of second, so ending it ends the user too.
    EXPECT_RESULT(mervo_manager_user_is_localonly(second, &local_only), 0x90800320);
}

TEST_F(Wrappers, TheStatusCallbackCanAbort) {
    // Captures nothing, so it converts to the plain function pointer that the interface takes. It
    // asks for a stop only when the status text is "progress".
    const auto abort = [](void*, const void* status, uint8_t* stop) {
        *stop = std::string(static_cast<const char*>(status)) == "progress";
        return mervo_result{0};
    };
    const mervo_user_handle someone = user();
    const mervo_lookup_handle quiet = create(), aborting = create(abort);
    EXPECT_OK(lookups->execute(quiet, someone, nullptr));
    // Without a callback nobody can ask for a stop, so the provider sees zero.
    EXPECT_EQ(provider.status_abort_seen, 0);
    EXPECT_OK(lookups->execute(aborting, someone, nullptr));
    EXPECT_EQ(provider.status_abort_seen, 1);
    EXPECT_OK(lookups->release_lookup(quiet));
    EXPECT_OK(lookups->release_lookup(aborting));
    EXPECT_OK(mervo_manager_user_release(someone));
}

TEST_F(Wrappers, AfterUnregisteringNothingReachesTheProvider) {
    const mervo_user_handle someone = user();
    const mervo_lookup_handle lookup = create();
    EXPECT_OK(lookups->execute(lookup, someone, nullptr));
    // Leaves the look-up as the user's only holder, which the handle count below relies on.
    EXPECT_OK(mervo_manager_user_release(someone));
    EXPECT_OK(manager->interface_unregister(record, nullptr));

    EXPECT_RESULT(lookups->request_add(lookup, "t", "ID", "src", 0), 0x9080003B);
    // Starts at a value other than zero to show that the output is cleared even when the call
    // fails.
    uint32_t capabilities = 7;
    EXPECT_RESULT(lookups->capabilities(lookups, &capabilities), 0x9080003B);
    EXPECT_EQ(capabilities, 0u);
    mervo_lookup_handle another = nullptr;
    EXPECT_RESULT(lookups->create(lookups, nullptr, nullptr, &another), 0x9080003B);
    EXPECT_EQ(another, nullptr);

    // Releasing still succeeds without a provider to tell. Two handles go: the look-up, and the
    // user it held since execute.
    const uint64_t handles = sdkmgr::handles::count();
    EXPECT_OK(lookups->release_lookup(lookup));
    EXPECT_EQ(provider.released, 0);
    EXPECT_EQ(sdkmgr::handles::count(), handles - 2) << "the look-up and its user are gone";
    EXPECT_EQ(query<mervo_lookup_interface>(MERVO_LOOKUP_INTERFACE), nullptr);
}

TEST_F(Wrappers, AnInstanceKeepsTheProvidersClientBusyAndItsLookUpsGoWithIt) {
    const mervo_lookup_handle lookup = create();
    // The registration alone does not keep a client busy, but an instance that is still out does.
    // The same call succeeds once the instance has been given back.
    EXPECT_RESULT(manager->client_release(owner), 0x90800006);
    give_back(lookups);
    lookups = nullptr;
    EXPECT_EQ(provider.released, 0) << "the look-up outlives its instance";
    // Releasing the client ends the look-ups made through its provider, so the later release by
    // handle finds nothing and the provider has been told exactly once.
    EXPECT_OK(manager->client_release(owner));
    EXPECT_EQ(provider.released, 1);
    EXPECT_RESULT(mervo_handle_release(lookup), 0x90800320);
}

TEST_F(Wrappers, AResultStreamBecomesAHandleOfTheProvidersClient) {
    const mervo_lookup_handle lookup = create();
    mervo_iostream_handle stream = nullptr;
    // A missing output is refused first; the stream is then asked for again with a place to put
    // it.
    EXPECT_RESULT(lookups->result_stream_get(lookup, "ID", nullptr), 0x90800001);
    ASSERT_OK(lookups->result_stream_get(lookup, "ID", &stream));
    const auto* streams = fetch<mervo_iostream_interface>(MERVO_IOSTREAM_INTERFACE);
    char byte = 0;
    EXPECT_OK(streams->read(stream, &byte, 1, nullptr));
    EXPECT_EQ(byte, 'x');
    // Both instances go back before the client is released, but the stream and the look-up are
    // left open on purpose: the release has to end each of them once.
    give_back(streams);
    give_back(lookups);
    lookups = nullptr;
    EXPECT_OK(manager->client_release(owner));
    EXPECT_EQ(provider.streams_released, 1);
    EXPECT_EQ(provider.released, 1);
}

// A provider's result is wrapped in a handle that belongs to the provider's client. If wrapping
// fails, the wrapper must hand the result back to the provider, or nobody would release it.
TEST_F(Wrappers, AResultBecomesADataObjectOfTheProvidersClientOrIsReleased) {
    const mervo_lookup_handle lookup = create();
    mervo_kmo_handle result = nullptr;
    EXPECT_RESULT(lookups->result_get(lookup, "ID", nullptr), 0x90800001);
    ASSERT_OK(lookups->result_get(lookup, "ID", &result));
    const char* context = nullptr;
    EXPECT_OK(mervo_manager_kmo_get_type(result, &context));
    EXPECT_STREQ(context, "mervo_ctx_response");

    {
        // The interface copy, the record or its handle-table entry cannot be made.
        const support::allocator::Refusal refusal;
        // Allocations are refused until the end of this block, so the calls after it work normally
        // again.
        mervo_kmo_handle refused = nullptr;
        EXPECT_RESULT(lookups->result_get(lookup, "ID", &refused), 0x90800002);
        EXPECT_EQ(refused, nullptr);
    }
    EXPECT_EQ(provider.results_released, 1) << "the result that could not be wrapped";

    give_back(lookups);
    lookups = nullptr;
    EXPECT_OK(manager->client_release(owner));
    // The first result was never released by the test; it goes with the client and brings the
    // count from one to two.
    EXPECT_EQ(provider.results_released, 2);
    EXPECT_RESULT(mervo_manager_kmo_release(result), 0x90800320);
}

// ---- Tiluma data sources ----

struct Tiluma {
    // The table's functions are lambdas without captures, so what they record has to be static.
    // Each created source takes the next element, which leaves room for the three that the test
    // makes.
    static inline int objects[3] = {}, made = 0;
    static inline int released = 0, slot3_calls = 0;
    static inline void* context_seen = nullptr;
    static inline const void* table_seen = nullptr;
};

// Fills only four entries. The rest stay null through the empty braces, and the test uses that to
// see how the wrapper answers for capabilities and slot9.
mervo_tiluma_datasource_provider_interface tiluma_table() {
    mervo_tiluma_datasource_provider_interface table{};
    table.slot3 = [](const mervo_tiluma_datasource_provider_interface* self, void* context, void*, void*) {
        ++Tiluma::slot3_calls;
        Tiluma::table_seen = self;
        Tiluma::context_seen = context;
        return mervo_result{0};
    };
    table.datasource_create = [](const mervo_tiluma_datasource_provider_interface*, void*, void** object, void*, void*,
                                 void*) {
        *object = &Tiluma::objects[Tiluma::made++];
        return mervo_result{0};
    };
    // Counts up in the object itself and returns the count as the result, so an answer of 1 shows
    // both that the right object arrived and that the result was not altered.
    table.slot8 = [](void* object) { return mervo_result(++*static_cast<int*>(object)); };
    table.datasource_release = [](void* object) {
        ++Tiluma::released;
        *static_cast<int*>(object) = -1;
        return mervo_result{0};
    };
    return table;
}

TEST_F(Wrappers, TilumaDataSourcesForwardAndGoWithTheirClient) {
    // Static counters outlive the fixture, so they are set back before anything is counted.
    Tiluma::released = Tiluma::slot3_calls = Tiluma::made = 0;
    int context = 0;
    const mervo_client_handle tiluma_owner = client(202);
    const mervo_tiluma_datasource_provider_interface table = tiluma_table();
    mervo_interface_record* registration = nullptr;
    ASSERT_OK(manager->interface_register(tiluma_owner, MERVO_TILUMA_DATASOURCE_PROVIDER_INTERFACE, nullptr, &table,
                                          sizeof table, &context, &registration));
    auto* sources = query<mervo_tiluma_datasource_interface>(MERVO_TILUMA_DATASOURCE_INTERFACE);
    ASSERT_NE(sources, nullptr);

    uint32_t capabilities = 5;
    // A missing capabilities entry is not an error: the wrapper answers success and writes zero
    // over the 5. A missing slot9, by contrast, gives 0x9080000B.
    EXPECT_OK(sources->capabilities(sources, &capabilities)) << "a provider without the slot has none";
    EXPECT_EQ(capabilities, 0u);
    EXPECT_OK(sources->slot3(sources, nullptr, nullptr));
    EXPECT_EQ(Tiluma::context_seen, &context);
    EXPECT_NE(Tiluma::table_seen, nullptr);

    mervo_tiluma_datasource_handle first = nullptr, second = nullptr;
    ASSERT_OK(sources->datasource_create(sources, &first, nullptr, nullptr, nullptr));
    ASSERT_OK(sources->datasource_create(sources, &second, nullptr, nullptr, nullptr));
    EXPECT_RESULT(sources->slot8(first), 1) << "the provider's own answer";
    EXPECT_RESULT(sources->slot9(first, nullptr), 0x9080000B);
    // An interface pointer is not in the handle table and is treated like an ended handle, while a
    // live user handle is recognised as the wrong kind.
    EXPECT_RESULT(sources->slot8(reinterpret_cast<mervo_tiluma_datasource_handle>(sources)), 0x90800320);
    const mervo_user_handle not_a_source = user();
    EXPECT_RESULT(sources->slot8(reinterpret_cast<mervo_tiluma_datasource_handle>(not_a_source)), 0x90800321);
    EXPECT_OK(mervo_manager_user_release(not_a_source));
    // Second now has two references and is never released here, so the client's release has to
    // deal with it.
    EXPECT_OK(mervo_handle_addref(second));

    EXPECT_OK(manager->interface_unregister(registration, nullptr));
    EXPECT_RESULT(sources->slot3(sources, nullptr, nullptr), 0x9080003B);
    EXPECT_EQ(Tiluma::slot3_calls, 1);
    EXPECT_OK(sources->datasource_release(first));
    EXPECT_EQ(Tiluma::released, 0) << "an unregistered provider is not called";
    give_back(sources);

    // A provider that stays registered has each object ended once when its client goes.
    ASSERT_OK(manager->interface_register(tiluma_owner, MERVO_TILUMA_DATASOURCE_PROVIDER_INTERFACE, nullptr, &table,
                                          sizeof table, &context, nullptr));
    // The old instance stays tied to the registration that was removed, so a new one is queried to
    // reach the new registration.
    sources = query<mervo_tiluma_datasource_interface>(MERVO_TILUMA_DATASOURCE_INTERFACE);
    mervo_tiluma_datasource_handle third = nullptr;
    ASSERT_OK(sources->datasource_create(sources, &third, nullptr, nullptr, nullptr));
    // An extra reference must not lead to a second release, nor keep the object alive when the
    // client goes.
    EXPECT_OK(mervo_handle_addref(third));
    give_back(sources);
    EXPECT_OK(manager->client_release(tiluma_owner));
    // Only third counts. First and second came from the unregistered provider, which is not called
    // for them even now.
    EXPECT_EQ(Tiluma::released, 1);
    EXPECT_EQ(Tiluma::objects[2], -1);
}

// ---- Copies ----

TEST_F(Wrappers, ASignalProcessingCopyOutlivesItsRegistration) {
    // Static so that the lambda below can count without a capture.
    static int calls = 0;
    mervo_dsp_interface table{};
    table.slot1 = [] { return mervo_result(++calls); };
    const mervo_client_handle dsp_owner = client(203);
    mervo_interface_record* registration = nullptr;
    ASSERT_OK(manager->interface_register(dsp_owner, MERVO_DSP_INTERFACE, nullptr, &table, sizeof table, nullptr,
                                          &registration));
    auto* copy = query<mervo_dsp_interface>(MERVO_DSP_INTERFACE);
    ASSERT_NE(copy, nullptr);
    // A copy counts as an instance and keeps its client busy, though the registration itself may
    // be removed while the copy is out.
    EXPECT_RESULT(manager->client_release(dsp_owner), 0x90800006);
    EXPECT_OK(manager->interface_unregister(registration, nullptr));
    // The copy still reaches the provider's function after unregistering, unlike the look-up
    // wrapper, which answers 0x9080003B from then on.
    EXPECT_RESULT(copy->slot1(), 1);
    copy->release(copy);
    EXPECT_OK(manager->client_release(dsp_owner));

    // The size given must cover the whole table: eight bytes less is refused, the full size is
    // accepted.
    mervo_edb_consumer_interface consumer{};
    EXPECT_RESULT(manager->interface_register(support::no_owner(), MERVO_EDB_CONSUMER_INTERFACE, nullptr, &consumer,
                                              sizeof consumer - 8, nullptr, nullptr),
                  0x90800009);
    ASSERT_OK(manager->interface_register(support::no_owner(), MERVO_EDB_CONSUMER_INTERFACE, nullptr, &consumer,
                                          sizeof consumer, nullptr, nullptr));
    give_back(query<mervo_edb_consumer_interface>(MERVO_EDB_CONSUMER_INTERFACE));
}

}  // namespace
