#include "support/storage/provider.h"

#include <atomic>
#include <map>
#include <mutex>

#include "sqlite_provider.h"

namespace support {
namespace {

using Provider = mervo_storage_provider_interface;

struct State {
    std::mutex lock;
    uint64_t countdown = 0;
    mervo_result code = 0;
    std::function<void(const char*)> before, after;
    std::map<std::string, uint64_t> calls;
};

State* state = nullptr;

const Provider& real() { return *mervo_storage_sqlite_provider(); }

// Counts the call and answers whether it is the one to fail.
bool fails(const char* slot, bool can_fail) {
    std::function<void(const char*)> before;
    bool failing = false;
    {
        const std::lock_guard held(state->lock);
        ++state->calls[slot];
        before = state->before;
        if (can_fail && state->countdown && --state->countdown == 0) failing = true;
    }
    if (before) before(slot);
    return failing;
}

void called(const char* slot) {
    std::function<void(const char*)> after;
    {
        const std::lock_guard held(state->lock);
        after = state->after;
    }
    if (after) after(slot);
}

template <auto slot>
struct Forward;

template <class... Arguments, mervo_result (*Provider::*slot)(Arguments...)>
struct Forward<slot> {
    template <bool can_fail>
    static mervo_result call(const char* name, Arguments... arguments) {
        if (fails(name, can_fail)) return state->code;
        const mervo_result answer = (real().*slot)(arguments...);
        called(name);
        return answer;
    }
};

#define FORWARD(slot) \
    [](auto... arguments) { return Forward<&Provider::slot>::template call<true>(#slot, arguments...); }
#define RELEASE(slot) \
    [](auto... arguments) { return Forward<&Provider::slot>::template call<false>(#slot, arguments...); }

mervo_result end_or_abandon(void* transaction) {
    if (fails("transaction_end", true)) {
        mervo_storage_sqlite_transaction_abandon(transaction);
        return state->code;
    }
    const mervo_result answer = real().transaction_end(transaction);
    called("transaction_end");
    return answer;
}

const Provider table_of_tests{
    .reserved0 = nullptr,
    .capabilities = FORWARD(capabilities),
    .validate = FORWARD(validate),
    .compact = FORWARD(compact),
    .table_drop = FORWARD(table_drop),
    .table_open = FORWARD(table_open),
    .table_create = FORWARD(table_create),
    .schema_get = FORWARD(schema_get),
    .table_flush = FORWARD(table_flush),
    .table_close = RELEASE(table_close),
    .reserved10 = nullptr,
    .reserved11 = nullptr,
    .query = FORWARD(query),
    .record_write = FORWARD(record_write),
    .record_delete = FORWARD(record_delete),
    .transaction_begin = FORWARD(transaction_begin),
    .transaction_end = end_or_abandon,
    .schema_create = FORWARD(schema_create),
    .field_count = FORWARD(field_count),
    .field_get = FORWARD(field_get),
    .field_add = FORWARD(field_add),
    .schema_free = RELEASE(schema_free),
    .record_create = FORWARD(record_create),
    .set_binary = FORWARD(set_binary),
    .set_text = FORWARD(set_text),
    .set_integer = FORWARD(set_integer),
    .get_binary = FORWARD(get_binary),
    .get_text = FORWARD(get_text),
    .get_integer = FORWARD(get_integer),
    .record_free = RELEASE(record_free),
    .cursor_next = FORWARD(cursor_next),
    .cursor_free = RELEASE(cursor_free),
};

}  // namespace

TestStorage::TestStorage() { state = new State; }

TestStorage::~TestStorage() {
    delete state;
    state = nullptr;
}

const mervo_storage_provider_interface* TestStorage::table() const { return &table_of_tests; }

void TestStorage::fail_call(uint64_t n, mervo_result code) {
    const std::lock_guard held(state->lock);
    state->countdown = n;
    state->code = code;
}

void TestStorage::before_each(std::function<void(const char*)> hook) {
    const std::lock_guard held(state->lock);
    state->before = std::move(hook);
}

void TestStorage::after_each(std::function<void(const char*)> hook) {
    const std::lock_guard held(state->lock);
    state->after = std::move(hook);
}

uint64_t TestStorage::calls(const std::string& slot) const {
    const std::lock_guard held(state->lock);
    const auto found = state->calls.find(slot);
    return found != state->calls.end() ? found->second : 0;
}

}  // namespace support
