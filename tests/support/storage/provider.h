// The SQLite provider as tests use it: counted, and able to fail the n-th call or to stop a call until let go.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mervo/storage.h"

namespace support {

// A table that forwards every slot to the SQLite provider. One lives at a time.
//
// Releasing slots (close, the frees) are counted but never fail: they always free. A failed transaction end applies
// nothing.
class TestStorage {
public:
    TestStorage();
    ~TestStorage();

    TestStorage(const TestStorage&) = delete;
    TestStorage& operator=(const TestStorage&) = delete;

    const mervo_storage_provider_interface* table() const;

    // The `n`-th call from now (1: the next) of a slot that can fail answers `code` without reaching the provider.
    void fail_call(uint64_t n, mervo_result code);

    // Run before and after every call, with the slot's name, on the calling thread.
    void before_each(std::function<void(const char* slot)> hook);
    void after_each(std::function<void(const char* slot)> hook);

    // How often a slot was called, by name ("transaction_begin").
    uint64_t calls(const std::string& slot) const;
};

}  // namespace support
