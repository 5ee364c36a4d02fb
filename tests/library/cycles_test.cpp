// The library as an application loads it at run time: opened (dlopen, on Windows LoadLibrary), started, used, stopped
// and closed a hundred times in one process, through its exports alone. After each cycle the process holds no more of
// it than before the first: no block of the heap that the test gives it, no thread, no descriptor (handle), and the
// library is unloaded.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mervo/interfaces.h"
#include "mervo/keys.h"
#include "mervo/lists.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "mervo/storage.h"
#include "sqlite_provider.h"
#include "support/folder.h"
#include "support/service_process.h"

namespace {

constexpr int cycles = 100;

testing::AssertionResult succeeds(const char* call, mervo_result result) {
    if (result == MERVO_SUCCESS) return testing::AssertionSuccess();
    char code[sizeof "0x12345678"];
    std::snprintf(code, sizeof code, "0x%08X", result);
    return testing::AssertionFailure() << call << " answers " << code;
}
#define EXPECT_OK(call) EXPECT_PRED_FORMAT1(succeeds, call)
#define ASSERT_OK(call) ASSERT_PRED_FORMAT1(succeeds, call)

// ---- The heap that the library is given: it counts the blocks and bytes that are live ----

std::atomic<int64_t> live_blocks{0};
std::atomic<int64_t> live_bytes{0};
std::atomic<uint64_t> allocations{0};

struct alignas(16) Header {
    uint64_t size;
};

void* counted(void* raw, uint64_t size) {
    if (!raw) return nullptr;
    static_cast<Header*>(raw)->size = size;
    ++live_blocks;
    live_bytes += static_cast<int64_t>(size);
    ++allocations;
    return static_cast<Header*>(raw) + 1;
}

Header* header_of(void* block) { return static_cast<Header*>(block) - 1; }

const mervo_memory_provider_interface counting_heap{
    .allocator = {
        .init = [](void*) -> uint32_t { return 0; },
        .shutdown = [] {},
        .malloc = [](uint64_t size) { return counted(std::malloc(sizeof(Header) + size), size); },
        .calloc = [](uint64_t count, uint64_t size) -> void* {
            if (size != 0 && count > (UINT64_MAX - sizeof(Header)) / size) return nullptr;
            return counted(std::calloc(1, sizeof(Header) + count * size), count * size);
        },
        .realloc = [](void* block, uint64_t size) -> void* {
            if (!block) return counted(std::malloc(sizeof(Header) + size), size);
            const uint64_t old_size = header_of(block)->size;
            auto* header = static_cast<Header*>(std::realloc(header_of(block), sizeof(Header) + size));
            if (!header) return nullptr;
            header->size = size;
            live_bytes += static_cast<int64_t>(size) - static_cast<int64_t>(old_size);
            return header + 1;
        },
        .free =
            [](void* block) {
                if (!block) return;
                --live_blocks;
                live_bytes -= static_cast<int64_t>(header_of(block)->size);
                std::free(header_of(block));
            },
    },
};

// ---- What the process holds ----

#if defined(_WIN32)
// Where a thread started: the module and the address.
std::string thread_start(DWORD id) {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    const HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
    void* start = nullptr;
    constexpr int start_address = 9;
    if (thread && query) query(thread, start_address, &start, sizeof start, nullptr);
    if (thread) CloseHandle(thread);
    char at[2 + 16 + 1];
    std::snprintf(at, sizeof at, "%p", start);
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(start), &module))
        GetModuleFileNameA(module, name, sizeof name);
    return std::string(name) + " at " + at;
}

struct Holdings {
    DWORD handles = 0;                           // how many the process has open
    std::map<std::string, std::string> threads;  // by id, with where it started

    static Holdings now() {
        Holdings found;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{.dwSize = sizeof entry};
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID == GetCurrentProcessId())
                found.threads[std::to_string(entry.th32ThreadID)] = thread_start(entry.th32ThreadID);
        }
        CloseHandle(snapshot);
        GetProcessHandleCount(GetCurrentProcess(), &found.handles);
        return found;
    }
};

// The library by its file, and what the loader answers.
using Loaded = HMODULE;
Loaded load() { return LoadLibraryA(MERVO_LIBRARY_FILE); }
void* find(Loaded library, const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); }
bool unload(Loaded library) { return FreeLibrary(library); }
bool still_loaded() { return GetModuleHandleA(MERVO_LIBRARY_FILE) != nullptr; }
std::string load_error() { return "error " + std::to_string(GetLastError()); }
#else
// The entries of a folder of /proc, each with what it names.
std::map<std::string, std::string> entries_of(const std::string& folder,
                                              std::string (*describe)(const std::filesystem::path&)) {
    std::map<std::string, std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return found;
    const std::string own = std::to_string(dirfd(listing));
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (folder == "/proc/self/fd" && name == own)) continue;
        found[name] = describe(std::filesystem::path(folder) / name);
    }
    closedir(listing);
    return found;
}

std::string link_target(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

std::string thread_name(const std::filesystem::path& path) {
    std::ifstream comm(path / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct Holdings {
    std::map<std::string, std::string> handles;  // descriptors by number, with what each is open on
    std::map<std::string, std::string> threads;  // by id, with its name

    static Holdings now() {
        return {entries_of("/proc/self/fd", link_target), entries_of("/proc/self/task", thread_name)};
    }
};

using Loaded = void*;
Loaded load() { return dlopen(MERVO_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL); }
void* find(Loaded library, const char* name) { return dlsym(library, name); }
bool unload(Loaded library) { return dlclose(library) == 0; }
bool still_loaded() {
    void* found = dlopen(MERVO_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (found) dlclose(found);
    return found != nullptr;
}
std::string load_error() { return dlerror(); }
#endif

using support::ServiceProcess;

// ---- The library's exports, as found in the loaded library ----

// clang-format off
#define MERVO_USED_EXPORTS(X)                                                                             \
    X(register_memory_provider) X(initialize) X(shutdown)                                                 \
    X(register_storage_provider) X(storage_location_set) X(storage_compact) X(user_option_set)            \
    X(user_register) X(user_create) X(user_release) X(string_free)                                        \
    X(query_interface) X(kmo_child_get) X(kmo_value_get) X(kmo_release)                                   \
    X(list_retrieve) X(list_get_element_by_id) X(list_element_get_display_string) X(list_element_release) \
    X(list_release) X(logging_enable) X(logging_write)
// clang-format on

struct Exports {
// The names are declarators, which take no parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MERVO_MEMBER(name) decltype(&mervo_manager_##name) name = nullptr;
    MERVO_USED_EXPORTS(MERVO_MEMBER)
#undef MERVO_MEMBER

    // False when one is missing.
    bool find_in(Loaded library) {
        bool all = true;
#define MERVO_FIND(name)                                                                             \
    name = reinterpret_cast<decltype(&mervo_manager_##name)>(find(library, "mervo_manager_" #name)); \
    all = all && name;
        MERVO_USED_EXPORTS(MERVO_FIND)
#undef MERVO_FIND
        return all;
    }
    // NOLINTEND(bugprone-macro-parentheses)
};

// ---- One use of the library, as the main road goes ----

struct Use {
    const Exports& library;
    std::string service_url;
    std::string folder;
    std::string log;
};

// The title of the album found by its table of contents: from the service at first, then from the query cache.
std::string album_title(const Use& use, mervo_user_handle user) {
    void* table = nullptr;
    EXPECT_OK(use.library.query_interface(MERVO_LOOKUP_INTERFACE, &table));
    if (!table) return "<no look-up interface>";
    auto* lookups = static_cast<mervo_lookup_interface*>(table);
    mervo_lookup_handle lookup = nullptr;
    mervo_kmo_handle response = nullptr, album = nullptr, title = nullptr;
    const char* text = nullptr;
    EXPECT_OK(lookups->create(lookups, nullptr, nullptr, &lookup));
    EXPECT_OK(lookups->request_add(lookup, mervo_lookup_type_album, "album", "cycles", 0));
    EXPECT_OK(lookups->request_data_set(lookup, "album", mervo_lookup_data_toc, "150 14212 29803 44017 60250", 1));
    EXPECT_OK(lookups->execute(lookup, user, nullptr));
    EXPECT_OK(lookups->result_get(lookup, "album", &response));
    EXPECT_OK(use.library.kmo_child_get(response, mervo_ctx_album "!", 1, &album));
    EXPECT_OK(use.library.kmo_child_get(album, mervo_ctx_title "!off", 1, &title));
    EXPECT_OK(use.library.kmo_value_get(title, mervo_val_display, 1, &text));
    std::string found = text ? text : "<NULL>";
    for (mervo_kmo_handle kmo : {title, album, response}) EXPECT_OK(use.library.kmo_release(kmo));
    EXPECT_OK(lookups->release_lookup(lookup));
    lookups->release(lookups);
    return found;
}

// The name of a mood in English: from the service at first, then from the list store.
std::string mood_name(const Use& use, mervo_user_handle user, uint32_t id) {
    mervo_list_handle list = nullptr;
    mervo_list_element_handle element = nullptr;
    const char* display = nullptr;
    EXPECT_OK(
        use.library.list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, user, nullptr, nullptr, &list));
    EXPECT_OK(use.library.list_get_element_by_id(list, id, &element));
    EXPECT_OK(use.library.list_element_get_display_string(element, &display));
    std::string found = display ? display : "<NULL>";
    EXPECT_OK(use.library.list_element_release(element));
    EXPECT_OK(use.library.list_release(list));
    return found;
}

void start_use_and_stop(const Use& use, int cycle) {
    const Exports& library = use.library;
    // The library starts anew with every load, so it takes the heap anew.
    ASSERT_OK(library.register_memory_provider("counting", &counting_heap));
    mervo_manager_handle manager = nullptr;
    ASSERT_OK(library.initialize(&manager));

    EXPECT_OK(library.register_storage_provider("sqlite", mervo_storage_sqlite_provider()));
    for (const char* store : {MERVO_STORAGE_QUERYCACHE, MERVO_STORAGE_CONTENTCACHE, MERVO_STORAGE_LISTSCACHE}) {
        EXPECT_OK(library.storage_location_set(store, use.folder.c_str()));
    }
    EXPECT_OK(library.user_option_set(nullptr, mervo_useropt_service_url, use.service_url.c_str()));
    // Without the synchronous option the lines go through the log writer's thread.
    EXPECT_OK(library.logging_enable(use.log.c_str(), MERVO_LOG_PACKAGE_FIRST_OWN, MERVO_LOG_LEVEL_ALL,
                                     MERVO_LOG_OPTION_LINE_BREAK, 1 << 20, 0));
    const char* text = nullptr;
    mervo_user_handle user = nullptr;
    EXPECT_OK(library.user_register(mervo_userregmode_online, "4711", "1f2e3d", "1.0", &text));
    EXPECT_OK(library.user_create(text, "4711", &user));
    EXPECT_OK(library.string_free(text));

    EXPECT_EQ(album_title(use, user), "Harbour Lights");
    // A thread of the application's, which the library gives a record of its own until the thread ends: before the
    // stop, which frees only the record of the thread that calls it.
    std::thread([&] {
        EXPECT_EQ(mood_name(use, user, 65321), "Peaceful");
        EXPECT_OK(library.logging_write(__LINE__, "cycles", MERVO_LOG_PACKAGE_FIRST_OWN, MERVO_LOG_LEVEL_INFO,
                                        "cycle %d", cycle));
    }).join();

    // A compaction on a worker of the library's, still running as the stop begins: the stop waits for it.
    EXPECT_OK(library.storage_compact(MERVO_STORAGE_QUERYCACHE, 1));
    EXPECT_OK(library.user_release(user));
    EXPECT_OK(library.shutdown());
}

TEST(LoadedLibrary, AHundredCyclesOfLoadStartUseStopAndUnloadLeaveNothingBehind) {
    const ServiceProcess service;
    ASSERT_FALSE(service.port().empty()) << "the stand-in service did not start";
    const support::TemporaryFolder folder;

    // The thread sanitizer starts a thread of its own along with the first other thread of the process.
    std::thread([] {}).join();
    {
        // On Windows GoogleTest watches a thread's trace with a thread of its own from the first trace on.
        SCOPED_TRACE("before the first cycle");
    }
    const Holdings before = Holdings::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        const Loaded loaded = load();
        ASSERT_NE(loaded, nullptr) << load_error();
        Exports library;
        ASSERT_TRUE(library.find_in(loaded));
        start_use_and_stop(
            {library, "http://127.0.0.1:" + service.port() + "/yelt/2.0", folder.path(), folder.path("cycles.log")},
            cycle);
        ASSERT_TRUE(unload(loaded)) << load_error();

        EXPECT_FALSE(still_loaded()) << "the library stays loaded after its last close";
        EXPECT_EQ(live_blocks, 0) << live_bytes << " bytes of the library's heap are still allocated";
        const Holdings after = Holdings::now();
        EXPECT_EQ(after.threads, before.threads);
        EXPECT_EQ(after.handles, before.handles);
        if (testing::Test::HasFailure()) break;
    }
    testing::Test::RecordProperty("allocations", std::to_string(allocations));

    // Every cycle's line reached the file: each stop drained the writer.
    std::vector<std::string> lines;
    std::ifstream log(folder.path("cycles.log"), std::ios::binary);
    for (std::string line; std::getline(log, line);) {
        if (line.find("cycle ") != std::string::npos) lines.push_back(line.substr(line.find("cycle ")));
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(cycles));
    for (int cycle = 1; cycle <= cycles; ++cycle) EXPECT_EQ(lines[cycle - 1], "cycle " + std::to_string(cycle) + "\r");
}

}  // namespace
