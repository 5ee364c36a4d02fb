// All that the library needs of the operating system. One of posix/ and win/ implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "mervo/runtime.h"
// The constants that differ by platform, from its folder: paths_fold_case.
#include "os_constants.h"

namespace vorn::os {

// Room for a record whose type only the platform's sources know.
template <size_t size>
class Opaque {
public:
    Opaque() = default;
    Opaque(const Opaque&) = delete;
    Opaque& operator=(const Opaque&) = delete;

    template <class Native>
    Native* as() {
        static_assert(sizeof(Native) <= size && alignof(Native) <= alignof(uint64_t));
        return static_cast<Native*>(static_cast<void*>(bytes_));
    }

private:
    alignas(uint64_t) std::byte bytes_[size];
};

// ---- Threads ----

// The system's own number for what went wrong with a thread or an event; 0 is success.
using ThreadError = uint32_t;

inline constexpr uint32_t forever = 0xFFFFFFFF;

enum class Wait { done, timed_out, failed, unknown };

// Recursive.
class Mutex {
public:
    Mutex();
    ~Mutex();

    void lock();
    void unlock();

private:
    Opaque<48> native_;
};

// A signal without a waiter is kept. With manual reset it lets every waiter go and stays; else it lets one go.
class Event {
public:
    Event() = default;
    ~Event();

    // Once, before any other use.
    ThreadError open(bool signalled, bool manual_reset);

    ThreadError signal();
    ThreadError reset();
    Wait wait(uint32_t timeout_ms);

private:
    Opaque<128> native_;
    bool open_ = false;
};

// In ascending order.
enum class Priority { idle, lowest, below_normal, normal, above_normal, highest, time_critical };

class Thread {
public:
    using Routine = void (*)(void* argument);

    // A `stack_size` of 0 is the system's default. A joinable thread must be joined before this object goes. A
    // detached one may destroy this object in its routine, even before `start` has returned.
    ThreadError start(Routine routine, void* argument, uint32_t stack_size, bool detached);

    // For a joinable thread. After a time-out it can be joined again.
    Wait join(uint32_t timeout_ms);
    ThreadError set_priority(Priority priority);
    uint32_t id();

private:
    Opaque<304> native_;
};

// Never 0.
uint32_t thread_id();

void yield();

// One pointer for each thread, NULL at first. The functions accept no_slot, which holds nothing.
using ThreadSlot = uint32_t;
inline constexpr ThreadSlot no_slot = 0;

// Where the system has no DLL entry to tell of a thread's end, `at_thread_exit` gets the value that the thread leaves.
ThreadSlot slot_allocate(void (*at_thread_exit)(void* value) = nullptr);
void slot_free(ThreadSlot slot);
void* slot_get(ThreadSlot slot);
bool slot_set(ThreadSlot slot, void* value);

// ---- Clocks ----

// Since 1970, UTC.
uint64_t wall_clock_us();

// What local time is ahead of UTC at this moment.
int32_t utc_offset_seconds();

// A counter that never goes back, and its ticks per second (0 or less when there is none). 0 when it cannot be read.
uint64_t counter();
int64_t counter_frequency();

// ---- The process ----

// The results are those of vorn_process_getenv.
vorn_result environment_get(const char* name, std::span<char> value);

bool random_bytes(std::span<std::byte> bytes);

uint32_t process_id();

// Lets a debugger name the functions of a stack trace, where that takes anything.
void load_symbols();

// ---- Files ----
// Paths are valid UTF-8. Results are codes of the file-system package.

enum class File : intptr_t {};
enum class StandardStream { input, output, error };
enum class PathKind { absent, file, folder, device };

struct FileMode {
    bool read, write, append;
    bool create, truncate;
    bool exclusive;
    bool read_only;  // of a file that is created
};

File standard_stream(StandardStream stream);
vorn_result file_open(const char* path, const FileMode& mode, File* file);
vorn_result file_close(File file);

// As the position of a write: behind what was written before, in an appending file or a standard stream.
inline constexpr uint64_t at_end = UINT64_MAX;

// Writes all the bytes, or fails. A pipe or a terminal takes them whatever the position.
vorn_result file_write(File file, std::span<const std::byte> bytes, uint64_t position);
vorn_result file_flush(File file);
vorn_result file_size(File file, uint64_t* size);

// A path that the system says nothing about is absent.
vorn_result path_kind(const char* path, PathKind* kind);

// These two refuse a device or a pipe as an invalid file name.
vorn_result file_delete(const char* path);
// Never replaces what is at `to`.
vorn_result file_move(const char* from, const char* to);

// ---- Sockets ----

// The numbers of Windows Sockets, on every platform: they appear in the log.
enum class SocketError : int32_t {
    wait_expired = -1,  // ours: the socket was not ready in the time given
    none = 0,
    not_enough_memory = 8,
    interrupted = 10004,
    access_denied = 10013,
    bad_address = 10014,
    invalid_argument = 10022,
    too_many_sockets = 10024,
    would_block = 10035,
    in_progress = 10036,
    already_in_progress = 10037,
    not_a_socket = 10038,
    message_too_long = 10040,
    wrong_protocol_type = 10041,
    protocol_unsupported = 10043,
    socket_type_unsupported = 10044,
    operation_unsupported = 10045,
    family_unsupported = 10047,
    address_in_use = 10048,
    address_unavailable = 10049,
    network_down = 10050,
    network_unreachable = 10051,
    network_reset = 10052,
    connection_aborted = 10053,
    connection_reset = 10054,
    no_buffer_space = 10055,
    already_connected = 10056,
    not_connected = 10057,
    shut_down = 10058,
    timed_out = 10060,
    connection_refused = 10061,
    host_unreachable = 10065,
    not_initialized = 10093,
    service_not_found = 10109,
    host_not_found = 11001,
    try_again = 11002,
    no_recovery = 11003,
    no_data = 11004,
};

enum class Socket : intptr_t { none = -1 };

// An IPv4 or IPv6 address with a port.
struct Address {
    alignas(uint64_t) std::byte native[32];
    uint32_t size;
};

inline constexpr size_t address_text_size = 65;

SocketError sockets_start();
SocketError sockets_stop();

// Reads an IPv4 or an IPv6 literal.
SocketError address_parse(const char* text, uint16_t port, Address* address);

// The literal, without the port.
SocketError address_text(const Address& address, std::span<char, address_text_size> text);

// Shows `visit` the host's addresses in the resolver's order, until it answers false.
SocketError resolve(const char* host, uint16_t port, bool (*visit)(const Address&, void* context), void* context);

// A TCP socket of the address's family that never blocks and sends small pieces without delay.
SocketError socket_open(const Address& peer, Socket* socket);
SocketError socket_bind(Socket socket, const Address& local);
SocketError socket_close(Socket socket);

// Each waits at most `timeout_ms` for the socket. A transfer takes as many bytes as the system has or accepts at once;
// 0 bytes received means that the peer has closed.
SocketError socket_connect(Socket socket, const Address& peer, uint32_t timeout_ms);
SocketError socket_send(Socket socket, std::span<const std::byte> bytes, uint32_t timeout_ms, uint64_t* sent);
SocketError socket_receive(Socket socket, std::span<std::byte> bytes, uint32_t timeout_ms, uint64_t* received);

}  // namespace vorn::os
