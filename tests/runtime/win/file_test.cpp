// Other opens of a file that is open: what each lets others do.
#include "runtime/io/file.h"

#include <string>

#include "support/fixture.h"
#include "support/folder.h"

namespace {

using File = vorn::Ref<vorn_fs_file>;

struct Sharing : support::Fixture {
    // The folder member is ready before this body runs and is destroyed before the base fixture.
    Sharing() : Fixture({vorn::steps::file_system}) { folder.write("file", "kept"); }

    vorn_result open(uint32_t flags, File* file) const {
        return vorn_fs_open(folder.path("file").c_str(), flags, 0x3, file->out());
    }

    support::TemporaryFolder folder;
};

TEST_F(Sharing, AnOpenSharesReadingWithReadersAndWritingWithWriters) {
    struct Case {
        uint32_t first, second;
        vorn_result result;
    };
    // The refusal works in both directions: 0x01 then 0x12 fails, and so does 0x12 then 0x01. One
    // file serves the whole table, so content lost in one row would show in the later ones too.
    const Case cases[] = {
        {0x01, 0x01, 0},           {0x01, 0x12, 0x90030006}, {0x12, 0x01, 0x90030006}, {0x12, 0x02, 0},
        {0x13, 0x01, 0x90030006},  {0x17, 0x17, 0},          {0x17, 0x13, 0},          {0x01, 0x133, 0x90030006},
        {0x101, 0x01, 0x90030006}, {0x01, 0x33, 0x90030006},
    };
    for (const Case& one : cases) {
        {
            // Both references end with this block, so the file is closed when its content is read
            // back.
            File first;
            ASSERT_OK(open(one.first, &first));
            File second;
            EXPECT_RESULT(open(one.second, &second), one.result) << std::hex << one.first << " then " << one.second;
        }
        // A refused open truncates nothing.
        EXPECT_EQ(folder.read("file"), "kept") << std::hex << one.first << " then " << one.second;
    }
}

TEST_F(Sharing, AnOpenFileCannotBeMovedOrDeleted) {
    File open_file;
    ASSERT_OK(open(0x17, &open_file));
    EXPECT_RESULT(vorn_fs_delete(folder.path("file").c_str()), 0x90030006);
    EXPECT_RESULT(vorn_fs_move(folder.path("file").c_str(), folder.path("moved").c_str()), 0x90030006);
    // The move below succeeds only because the file is closed here; until then, delete and move
    // get the status of a refused open.
    open_file.reset();
    EXPECT_OK(vorn_fs_move(folder.path("file").c_str(), folder.path("moved").c_str()));
}

}  // namespace
