/*
 * Checks vorn_fs files in a temporary folder: open flags, error codes, attributes, formatted
 * writes, moves, deletes and write statistics. Tests get their handles from open() or try_open()
 * and then read the folder back to see what reached it. For the statistics, note_file turns each
 * callback into a line of text in the shared list reported, which the Files constructor empties.
 * Lines for the whole process arrive only at stop_packages(), so the tests close their files
 * before it.
 */
#include "runtime/io/file.h"

#include <filesystem>
#include <string>

#include "support/fixture.h"
#include "support/folder.h"

namespace {

using testing::ElementsAre;
using File = vorn::Ref<vorn_fs_file>;

// Lives outside the fixture because note_file is a plain function and its tag is already used for
// the scope's name.
std::vector<std::string> reported;

// "tag name writes bytes largest within closed"
void note_file(void* tag, const char* name, uint64_t writes, uint64_t bytes, uint64_t largest, uint64_t reads,
               uint64_t bytes_read, uint64_t largest_read, uint64_t reserved, uint8_t within, uint8_t closed) {
    // These tests never read from a vorn file, so one combined check covers all four values.
    EXPECT_EQ(reads | bytes_read | largest_read | reserved, 0U);
    // A null tag marks the process line. The flags are widened to int because a uint8_t would be
    // printed as a character.
    reported.push_back((testing::Message() << (tag ? static_cast<const char*>(tag) : "process") << ' '
                                           << std::filesystem::path(name).filename().string() << ' ' << writes << ' '
                                           << bytes << ' ' << largest << ' ' << int{within} << ' ' << int{closed})
                           .GetString());
}

struct Files : support::Fixture {
    Files() : Fixture({vorn::steps::file_system}) { reported.clear(); }
    ~Files() override { vorn_fs_stats_set_callback(nullptr); }

    // The handle lives only for this call, so a successful open does not keep the file busy for
    // the next step.
    vorn_result try_open(const std::string& name, uint32_t flags) {
        File file;
        return vorn_fs_open(folder.path(name).c_str(), flags, 0x3, file.out());
    }

    File open(const std::string& name, uint32_t flags = 0x33, uint32_t attributes = 0x3) {
        File file;
        EXPECT_OK(vorn_fs_open(folder.path(name).c_str(), flags, attributes, file.out()));
        return file;
    }

    static void write(const File& file, const std::string& bytes) {
        EXPECT_OK(vorn_fs_write(file.get(), bytes.data(), bytes.size(), nullptr));
    }

    // Returns null while no callback is set. The tag comes back to note_file as it was given, so
    // it must point to text that outlives the scope.
    static vorn_fs_stats_scope* begin(const char* tag) {
        vorn_fs_stats_scope* scope = nullptr;
        vorn_fs_stats_begin(const_cast<char*>(tag), &scope);
        return scope;
    }

    support::TemporaryFolder folder;
};

TEST_F(Files, TheFlagsDecideWhereWritesGo) {
    // Without 0x4 or 0x20 the three bytes overwrite the start: "absent" becomes "abcent". 0x4
    // appends, and 0x20 empties the file first. 0x21 shows that a file opened without 0x2 can
    // still take writes.
    const std::pair<uint32_t, const char*> cases[] = {{0x02, "abcent"},     {0x12, "abcent"}, {0x17, "presentabc"},
                                                      {0x04, "presentabc"}, {0x22, "abc"},    {0x33, "abc"},
                                                      {0x21, "abc"}};
    for (const auto& [flags, contents] : cases) {
        folder.write("file", flags & 0x4 ? "present" : "absent");
        File file = open("file", flags);
        write(file, "a");
        write(file, "bc");
        uint64_t size = 0;
        EXPECT_OK(vorn_fs_flush(file.get()));
        EXPECT_OK(vorn_fs_size(file.get(), &size));
        EXPECT_EQ(vorn_fs_file_name(file.get()), folder.path("file"));
        // take() gives the handle up, so that the explicit close is the only one.
        EXPECT_OK(vorn_fs_close(file.take()));
        EXPECT_EQ(folder.read("file"), contents) << flags;
        EXPECT_EQ(size, folder.read("file").size());
    }
}

TEST_F(Files, FailedOpensGetTheirCodesAndChangeNothing) {
    EXPECT_RESULT(try_open("absent", 0x01), 0x90030041);
    // 0x22 does not create a missing file, while 0x33 does, though not the folder above it.
    EXPECT_RESULT(try_open("absent", 0x22), 0x90030041);
    EXPECT_RESULT(try_open("absent/file", 0x33), 0x90030041);
    EXPECT_RESULT(try_open("", 0x01), 0x90030040);
    // The byte 0xFF never occurs in UTF-8.
    EXPECT_RESULT(vorn_fs_open("bad\xFF", 0x33, 0x3, File().out()), 0x900503A0);
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(try_open("absent", 0x33), 0x90030002);
    }
    // The open that ran out of memory would have created its file, so none may be left here.
    EXPECT_THAT(folder.names(), ElementsAre());

    File exclusive = open("file", 0x133);
    write(exclusive, "mine");
    // 0x33 empties an existing file, so the refusal must come before the truncation for "mine" to
    // survive.
    EXPECT_RESULT(try_open("file", 0x33), 0x90030006);
    exclusive.reset();
    EXPECT_EQ(folder.read("file"), "mine");

    // Two opens with 0x17 can share the file, but adding 0x100 fails while another handle is open.
    File shared = open("file", 0x17);
    EXPECT_OK(try_open("file", 0x17));
    EXPECT_RESULT(try_open("file", 0x117), 0x90030006);
    shared.reset();

    stop_packages();
    EXPECT_RESULT(try_open("file", 0x01), 0x90030007);
}

TEST_F(Files, OnlyTheFirstAttributeAloneMakesAFileReadOnly) {
    using std::filesystem::perms;
    for (const uint32_t attributes : {0x0, 0x1, 0x3}) {
        const std::string name = std::to_string(attributes);
        // The write succeeds even for the read-only file, through the handle that created it. The
        // temporary handle is gone at the end of the statement, before the permissions are read.
        write(open(name, 0x33, attributes), "x");
        const perms permissions = std::filesystem::status(folder.path(name)).permissions();
        EXPECT_EQ((permissions & perms::owner_write) == perms::none, attributes == 0x1);
    }
}

vorn_result print(const File& file, uint64_t* written, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The result is kept in a variable because va_end must run before the function returns.
    const vorn_result result = vorn_fs_printf(file.get(), format, arguments, written);
    va_end(arguments);
    return result;
}

TEST_F(Files, AFormattedTextIsWrittenWholeOrNotAtAll) {
    const File file = open("file");
    uint64_t written = 0;
    {
        // A short text needs no allocation and gets through. The 3000 characters do need one, and
        // when it fails no part of them may reach the file, which ends up with 1 + 3000 bytes.
        const support::allocator::Refusal refusal;
        EXPECT_OK(print(file, nullptr, "%d", 7));
        EXPECT_RESULT(print(file, &written, "%3000s", "x"), 0x90030002);
    }
    EXPECT_OK(print(file, &written, "%3000s", "x"));
    EXPECT_EQ(written, 3000U);
    EXPECT_EQ(folder.read("file"), "7" + std::string(2999, ' ') + "x");
}

TEST_F(Files, AStandardStreamOutlivesItsFile) {
    testing::internal::CaptureStdout();
    // If dropping the first handle closed the real standard output, "def" would be lost in the
    // second round.
    for (const char* text : {"abc", "def"}) {
        File output;
        EXPECT_OK(vorn_fs_open("vorn_fsname_stdout", 0x33, 0x3, output.out()));
        write(output, text);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abcdef");
}

TEST_F(Files, PathsAreCheckedMovedAndDeleted) {
    const std::string one = folder.path("one"), two = folder.path("two"), three = folder.path("three");
    folder.write("one", "1");
    folder.write("two", "2");
    // A move never replaces its target: "two" still holds "2" afterwards.
    EXPECT_RESULT(vorn_fs_move(one.c_str(), two.c_str()), 0x10030042);
    EXPECT_OK(vorn_fs_move(one.c_str(), three.c_str()));
    EXPECT_EQ(folder.read("two") + folder.read("three"), "21");
    EXPECT_OK(vorn_fs_delete(two.c_str()));
    EXPECT_RESULT(vorn_fs_delete(two.c_str()), 0x90030041);

    bool exists = false;
    EXPECT_OK(vorn_fs_exists(three.c_str(), &exists));
    EXPECT_TRUE(exists);
    EXPECT_OK(vorn_fs_exists(one.c_str(), &exists));
    EXPECT_FALSE(exists);
    // A folder gets an error code, yet exists changes from false to true.
    EXPECT_RESULT(vorn_fs_exists(folder.path().c_str(), &exists), 0x90030046);
    EXPECT_TRUE(exists);

    for (const char* name : {"", "vorn_fsname_stdin", "vorn_fsname_stderr"}) {
        EXPECT_RESULT(vorn_fs_exists(name, &exists), 0x90030046);
        EXPECT_RESULT(vorn_fs_delete(name), 0x90030046);
        EXPECT_RESULT(vorn_fs_move(three.c_str(), name), 0x90030046);
    }
}

TEST_F(Files, ScopesCountTheirThreadAndTheProcessScopeEveryOpener) {
    EXPECT_EQ(begin("unheard"), nullptr);
    vorn_fs_stats_set_callback(note_file);
    File earlier = open("earlier");
    write(earlier, "1");

    vorn_fs_stats_scope* scope = begin("scope");
    // Opened and closed without a write, so it appears in no report.
    open("untouched").reset();
    write(earlier, "12");
    File later = open("later");
    write(later, std::string(10, 'x'));
    write(later, std::string(20, 'x'));
    // A write to later from a thread that did not open it is counted nowhere, so later stays at 2
    // writes and 30 bytes. The file theirs was opened by the writing thread and does count for the
    // process.
    support::run_on_threads(1, [&](int) {
        write(later, "not counted");
        write(open("theirs"), "123");
    });
    later.reset();
    vorn_fs_stats_end(scope);
    // earlier was opened before the scope and is still open, hence 0 0, and its first byte is left
    // out. Exchanging the list leaves only the lines of the stop for the next check.
    EXPECT_THAT(std::exchange(reported, {}), ElementsAre("scope earlier 1 2 2 0 0", "scope later 2 30 20 1 1"));

    earlier.reset();
    stop_packages();
    // The process line for earlier has both writes, 1 + 2 = 3 bytes, and its close.
    EXPECT_THAT(reported,
                ElementsAre("process earlier 2 3 2 1 1", "process later 2 30 20 1 1", "process theirs 1 3 3 1 1"));
}

TEST_F(Files, ScopesEndedElsewhereOrByTheStopLeaveNothingBehind) {
    vorn_fs_stats_set_callback(note_file);
    vorn_fs_stats_scope *oldest = begin("oldest"), *newest = begin("newest"), *handed_over = begin("handed over");
    File file = open("file");
    write(file, "1");
    // Ended on another thread, this scope reports nothing, and the writes before and after it both
    // count for newest.
    support::run_on_threads(1, [&](int) { vorn_fs_stats_end(handed_over); });
    write(file, "2");
    file.reset();

    stop_packages();
    // Ending scopes after the stop must be harmless; oldest gets no line of its own.
    vorn_fs_stats_end(oldest);
    vorn_fs_stats_end(newest);
    EXPECT_THAT(reported, ElementsAre("process file 2 2 1 1 1", "newest file 2 2 1 1 1"));
}

}  // namespace
