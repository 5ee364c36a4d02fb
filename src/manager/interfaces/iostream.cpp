#include "manager/interfaces/iostream.h"

#include "manager/handles/table.h"
#include "manager/registry/registry.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_intf_iostream");

namespace {

struct IoStream {
    sdkmgr_handle_type type = sdkmgr_handle_type::iostream;
    void* data;
    sdkmgr_iostream_callbacks callbacks;
};

// The stream behind a handle that has been validated.
IoStream& stream_of(mervo_iostream_handle stream) { return *reinterpret_cast<IoStream*>(stream); }

vorn_result checked(mervo_iostream_handle stream) {
    return VORN_REPORT(_sdkmgr_handle_validate(stream, sdkmgr_handle_type::iostream));
}

void destroy(void* handle) {
    const vorn::Owned<IoStream> stream(static_cast<IoStream*>(handle));
    if (stream->callbacks.release) stream->callbacks.release(stream->data);
}

// Read and write are one road.
template <class Buffer>
vorn_result transfer(mervo_iostream_handle handle, Buffer buffer, uint64_t size, uint64_t* count,
                     mervo_result (*sdkmgr_iostream_callbacks::*callback)(void*, Buffer, uint64_t, uint64_t*)) {
    if (!buffer || size == 0) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(handle));
    const IoStream& stream = stream_of(handle);
    const auto call = stream.callbacks.*callback;
    if (!call) return VORN_FAIL(unsupported);
    uint64_t done = 0;
    VORN_TRY(VORN_REPORT(call(stream.data, buffer, size, &done)));
    vorn::set_if_wanted(count, done);
    return vorn::ok;
}

mervo_iostream_handle handle_of(void* context) { return static_cast<mervo_iostream_handle>(context); }

constexpr vorn_stream_callbacks through_handle{
    .read =
        [](void* context, void* buffer, uint64_t capacity, uint64_t* read) {
            *read = 0;
            return _sdkmgr_iostream_read(handle_of(context), buffer, capacity, read);
        },
    .write = [](void* context, const void* data, uint64_t n,
                uint64_t* written) { return _sdkmgr_iostream_write(handle_of(context), data, n, written); },
    .flush = nullptr,
    .reset = nullptr,
    .close = [](void* context) { _sdkmgr_handle_release(context); },
};

constexpr mervo_iostream_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .create = _sdkmgr_iostream_create,
    .read = _sdkmgr_iostream_read,
    .write = _sdkmgr_iostream_write,
    .reset = _sdkmgr_iostream_reset,
    .addref = _sdkmgr_iostream_addref,
    .release_stream = _sdkmgr_iostream_release,
};

}  // namespace

vorn_result _sdkmgr_iostream_create(mervo_client_handle owner, void* data, const sdkmgr_iostream_callbacks* callbacks,
                                    mervo_iostream_handle* stream) {
    if (!callbacks || !stream) return VORN_FAIL(invalid_argument);
    auto made = vorn::create<IoStream>(IoStream{.data = data, .callbacks = *callbacks});
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(VORN_REPORT(
        _sdkmgr_handle_add(owner ? owner : sdkmgr_no_owner(), made.get(), sdkmgr_handle_type::iostream, destroy)));
    *stream = reinterpret_cast<mervo_iostream_handle>(made.take());
    return vorn::ok;
}

vorn_result _sdkmgr_iostream_read(mervo_iostream_handle stream, void* buffer, uint64_t size, uint64_t* count) {
    return transfer(stream, buffer, size, count, &sdkmgr_iostream_callbacks::read);
}

vorn_result _sdkmgr_iostream_write(mervo_iostream_handle stream, const void* buffer, uint64_t size, uint64_t* count) {
    return transfer(stream, buffer, size, count, &sdkmgr_iostream_callbacks::write);
}

vorn_result _sdkmgr_iostream_reset(mervo_iostream_handle stream) {
    VORN_TRY(checked(stream));
    const IoStream& record = stream_of(stream);
    if (!record.callbacks.reset) return VORN_FAIL(unsupported);
    return VORN_REPORT(record.callbacks.reset(record.data));
}

vorn_result _sdkmgr_iostream_addref(mervo_iostream_handle stream) {
    VORN_TRY(checked(stream));
    return VORN_REPORT(_sdkmgr_handle_addref(stream));
}

vorn_result _sdkmgr_iostream_release(mervo_iostream_handle stream) {
    VORN_TRY(checked(stream));
    return VORN_REPORT(_sdkmgr_handle_release(stream));
}

vorn_result _sdkmgr_iostream_to_stream(mervo_iostream_handle stream, vorn_stream_record** data_stream) {
    if (!data_stream) return VORN_FAIL(invalid_argument);
    // The reference comes first, so that the data stream never holds a handle without one.
    VORN_TRY(_sdkmgr_iostream_addref(stream));
    const vorn_result result = vorn_stream_create(data_stream, 0, &through_handle, stream);
    if (result != vorn::ok) _sdkmgr_handle_release(stream);
    return VORN_REPORT(result);
}

vorn_result _sdkmgr_iostream_init() { return sdkmgr::register_own(MERVO_IOSTREAM_INTERFACE, table); }
