#include "runtime/io/stream.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "runtime/core/atomic.h"
#include "runtime/core/chain.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

VORN_SILENT_SOURCE(stream);

namespace {

constexpr uint64_t smallest_buffer = 1024;

constexpr vorn::Step steps[] = {vorn::steps::memory};
constinit vorn::CountedStart package{steps};

// Pushed-back bytes for which the buffer had no room. They lie behind the record.
struct Chunk {
    std::string_view unread;
    vorn::Link<Chunk> link;
};

}  // namespace

struct vorn_stream_record {
    static constexpr uint32_t type_value = 0x10574EA8;

    uint32_t type = type_value;
    vorn::RefCount references;
    vorn_stream_callbacks callbacks{};
    void* context = nullptr;
    bool in_memory = false;
    bool at_end = false;

    // The chunks come before the buffer. While there are any, the buffer's position is 0.
    vorn::Chain<Chunk, &Chunk::link> pushed_back;
    std::span<char> buffer;
    uint64_t position = 0;
    uint64_t fill = 0;

    uint64_t bytes_read = 0;
    uint64_t bytes_written = 0;

    bool can_rewind() const { return in_memory || callbacks.reset; }

    void drop_pushed_back() {
        while (Chunk* chunk = pushed_back.pop_front()) vorn::destroy(chunk);
    }
};

namespace {

vorn_result check(const vorn_stream_record* stream) {
    if (!stream) return VORN_FAIL(invalid_argument);
    return stream->type == vorn_stream_record::type_value ? vorn::ok : VORN_FAIL(wrong_handle_type);
}

// Copies as much as the stream holds without asking its source, and answers the count.
uint64_t take_held(vorn_stream_record& stream, char* out, uint64_t wanted) {
    uint64_t taken = 0;
    while (taken < wanted && !stream.pushed_back.empty()) {
        std::string_view& unread = stream.pushed_back.first()->unread;
        const uint64_t count = unread.copy(out + taken, wanted - taken);
        unread.remove_prefix(count);
        taken += count;
        if (unread.empty()) vorn::destroy(stream.pushed_back.pop_front());
    }
    const uint64_t count = std::min(wanted - taken, stream.fill - stream.position);
    std::memcpy(out + taken, stream.buffer.data() + stream.position, count);
    stream.position += count;
    return taken + count;
}

// Fills the buffer anew, or marks the end and answers what the source said of it.
vorn_result refill(vorn_stream_record& stream) {
    uint64_t got = 0;
    const vorn_result result =
        stream.in_memory ? VORN_STATUS(end_of_file)
                         : stream.callbacks.read(stream.context, stream.buffer.data(), stream.buffer.size(), &got);
    stream.at_end = result == vorn::ok ? got == 0 : vorn_end_of_data(result);
    if (result != vorn::ok || stream.at_end) return result;
    if (got > stream.buffer.size()) return VORN_FAIL(invalid_data);

    stream.position = 0;
    stream.fill = got;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_stream_initialize() { return package.initialize(); }
vorn_result vorn_stream_shutdown() { return package.shutdown(); }

vorn_result vorn_stream_create(vorn_stream_record** stream, uint64_t buffer_size,
                               const vorn_stream_callbacks* callbacks, void* context) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!stream || !callbacks || (!callbacks->read && !callbacks->write)) return VORN_FAIL(invalid_argument);

    const uint64_t capacity = std::max(buffer_size, smallest_buffer);
    auto created = vorn::create_with_tail<vorn_stream_record>(capacity);
    if (!created) return VORN_FAIL(out_of_memory);
    created->callbacks = *callbacks;
    created->context = context;
    created->buffer = {vorn::tail(created.get()), capacity};
    *stream = created.take();
    return vorn::ok;
}

vorn_result vorn_stream_create_memory(vorn_stream_record** stream, const void* data, uint64_t size,
                                      void (*release)(void*), void* context) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!stream || !data || size == 0) return VORN_FAIL(invalid_argument);

    auto created = vorn::create_with_tail<vorn_stream_record>(release ? 0 : size);
    if (!created) return VORN_FAIL(out_of_memory);
    void* bytes = release ? const_cast<void*>(data) : std::memcpy(vorn::tail(created.get()), data, size);
    created->callbacks.close = release;
    created->context = context;
    created->in_memory = true;
    created->buffer = {static_cast<char*>(bytes), size};
    created->fill = size;
    *stream = created.take();
    return vorn::ok;
}

vorn_result vorn_stream_addref(vorn_stream_record* stream) {
    VORN_TRY(check(stream));
    stream->references.add();
    return vorn::ok;
}

vorn_result vorn_stream_release(vorn_stream_record* stream) {
    if (!stream) return vorn::ok;
    VORN_TRY(check(stream));
    if (!stream->references.drop()) return vorn::ok;

    if (stream->callbacks.close) stream->callbacks.close(stream->context);
    stream->drop_pushed_back();
    vorn::destroy(stream);
    return vorn::ok;
}

void _sdkmgr_stream_holder_release(void* holder) {
    if (holder) vorn_stream_release(*static_cast<vorn_stream_record**>(holder));
    vorn_memory_free(holder);
}

vorn_result vorn_stream_read(vorn_stream_record* stream, void* buffer, uint64_t n, uint64_t* read) {
    VORN_TRY(check(stream));
    if (!buffer && n != 0) return VORN_FAIL(invalid_argument);
    if (!stream->in_memory && !stream->callbacks.read) return VORN_FAIL(write_only);
    if (stream->at_end) return VORN_STATUS(end_of_file);

    uint64_t taken = 0;
    while (taken < n && !stream->at_end) {
        taken += take_held(*stream, static_cast<char*>(buffer) + taken, n - taken);
        if (taken == n) break;
        const vorn_result result = refill(*stream);
        if (result != vorn::ok && (!stream->at_end || taken == 0)) return result;
    }
    stream->bytes_read += taken;
    vorn::set_if_wanted(read, taken);
    return vorn::ok;
}

vorn_result vorn_stream_read_all(vorn_stream_record* stream, void** data, uint64_t* size) {
    if (!data || !size) return VORN_FAIL(invalid_argument);

    vorn::Block<char> all;
    uint64_t length = 0;
    for (;;) {
        char piece[smallest_buffer];
        uint64_t got = 0;
        const vorn_result result = vorn_stream_read(stream, piece, sizeof piece, &got);
        if (!vorn_end_of_data(result)) VORN_TRY(result);
        if (got == 0) break;

        const uint64_t capacity = vorn_memory_size(all.get());
        if (length + got > capacity && !vorn::resize(all, 2 * (capacity + got))) return VORN_FAIL(out_of_memory);
        std::memcpy(all.get() + length, piece, got);
        length += got;
    }
    // A block that cannot be shrunk is handed out as it is.
    if (all) static_cast<void>(vorn::resize(all, length));
    *data = all.take();
    *size = length;
    return vorn::ok;
}

vorn_result vorn_stream_unread(vorn_stream_record* stream, const void* data, uint64_t n) {
    if (!data) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(stream));
    if (n == 0) return vorn::ok;

    // The last bytes go into the room that reading has left in the buffer, the first into a chunk.
    const uint64_t into_buffer = std::min(n, stream->position);
    const uint64_t into_chunk = n - into_buffer;
    if (into_chunk != 0) {
        Chunk* chunk = vorn::create_with_tail<Chunk>(into_chunk).take();
        if (!chunk) return VORN_FAIL(out_of_memory);
        std::memcpy(vorn::tail(chunk), data, into_chunk);
        chunk->unread = {vorn::tail(chunk), into_chunk};
        stream->pushed_back.push_front(*chunk);
    }

    stream->position -= into_buffer;
    stream->at_end = false;
    char* room = stream->buffer.data() + stream->position;
    const char* last_bytes = static_cast<const char*>(data) + into_chunk;
    // Mostly the bytes are still there, and a borrowed block stays untouched.
    if (std::memcmp(room, last_bytes, into_buffer) != 0) std::memmove(room, last_bytes, into_buffer);
    return vorn::ok;
}

vorn_result vorn_stream_write(vorn_stream_record* stream, const void* data, uint64_t n, uint64_t* written) {
    VORN_TRY(check(stream));
    if (!data && n != 0) return VORN_FAIL(invalid_argument);
    if (!stream->callbacks.write) return VORN_FAIL(read_only);

    uint64_t count = 0;
    VORN_TRY(stream->callbacks.write(stream->context, data, n, &count));
    stream->bytes_written += count;
    vorn::set_if_wanted(written, count);
    return vorn::ok;
}

vorn_result vorn_stream_flush(vorn_stream_record* stream) {
    VORN_TRY(check(stream));
    return stream->callbacks.flush ? stream->callbacks.flush(stream->context) : VORN_FAIL(unsupported);
}

vorn_result vorn_stream_rewind(vorn_stream_record* stream) {
    VORN_TRY(check(stream));
    if (!stream->can_rewind()) return VORN_FAIL(unsupported);

    if (!stream->in_memory) {
        VORN_TRY(stream->callbacks.reset(stream->context));
        stream->fill = 0;
    }
    stream->position = 0;
    stream->at_end = false;
    stream->drop_pushed_back();
    return vorn::ok;
}

vorn_result vorn_stream_get_counts(vorn_stream_record* stream, uint64_t* bytes_read, uint64_t* bytes_written) {
    VORN_TRY(check(stream));
    if (!stream->can_rewind()) return VORN_FAIL(unsupported);

    vorn::set_if_wanted(bytes_read, stream->bytes_read);
    vorn::set_if_wanted(bytes_written, stream->bytes_written);
    return vorn::ok;
}
