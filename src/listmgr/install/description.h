// Reading an install description: values at ordinal 1 and children from ordinal 1, through the data-object table,
// and the install source through which the list engine reads the streams of an install.
#pragma once

#include <cstdint>

#include "listmgr/install/install.h"
#include "lists/sources/tables.h"
#include "mervo/kmo.h"
#include "runtime/containers/view.h"
#include "runtime/core/guards.h"
#include "runtime/io/stream.h"

namespace sdkmgr::install {

inline void release_table(const mervo_kmo_interface* table) { table->release(table); }
using KmoTable = vorn::Guarded<const mervo_kmo_interface, release_table>;

// The data-object table from the registry.
vorn_result kmo_table_get(KmoTable& table);

// A description or one of its children, with the reference that the holder gives back.
class Object {
public:
    Object() = default;
    Object(const mervo_kmo_interface* table, mervo_kmo_handle object) : table_(table), object_(object) {}
    Object(Object&& other) noexcept : table_(other.table_), object_(other.object_) { other.object_ = nullptr; }
    Object& operator=(Object&& other) noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() { reset(); }

    // Holds one more reference on `object`.
    static vorn_result share(const mervo_kmo_interface* table, mervo_kmo_handle object, Object& held);

    // The value at ordinal 1, borrowed from the object: 0, the provider's "not found", or a failure.
    vorn_result value(const char* key, const char** text) const;
    // The value, or `fallback` when it is absent; failures are answered.
    vorn_result value_or(const char* key, const char* fallback, const char** text) const;
    vorn_result child_count(const char* key, uint32_t* count) const;
    vorn_result child(const char* key, uint32_t ordinal, Object& child) const;

    // Each child of `key` from ordinal 1, given to `each(child, go_on)`, which may end the walk by clearing `go_on`.
    // No children, or "not found" for one, ends the walk without failure; the first failure is answered.
    template <class Each>
    vorn_result for_each_child(const char* key, Each each) const {
        uint32_t count = 0;
        const vorn_result counted = child_count(key, &count);
        if (vorn_not_found(counted)) return vorn::ok;
        if (counted != vorn::ok) return counted;
        for (uint32_t ordinal = 1; ordinal <= count; ++ordinal) {
            Object found;
            const vorn_result got = child(key, ordinal, found);
            if (vorn_not_found(got)) return vorn::ok;
            if (got != vorn::ok) return got;
            bool go_on = true;
            if (const vorn_result result = each(found, go_on)) return result;
            if (!go_on) break;
        }
        return vorn::ok;
    }

    explicit operator bool() const { return object_ != nullptr; }
    void reset();

private:
    const mervo_kmo_interface* table_ = nullptr;
    mervo_kmo_handle object_ = nullptr;
};

// Registers a built-in consumer's table under its implementation name.
vorn_result consumer_register(const char* implementation, const ConsumerSlots& slots);

// What an install source reads: for a part name with "MICRO" the third stream, with "CORRELATES" the first, else the
// second. A single stream stands in all three places.
struct InstallStreams {
    vorn_stream_record* first = nullptr;
    vorn_stream_record* second = nullptr;
    vorn_stream_record* third = nullptr;
};

// Opens nothing and hands out the chosen stream as service list XML, which stays the caller's.
extern const sdkmgr_lists_source install_source;

}  // namespace sdkmgr::install
