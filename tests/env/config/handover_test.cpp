/*
 * These tests cover the handover record, a one-line text file under TEMP_PATH. WriteToFile writes
 * a collection number, a kind number and a name, with "NUL" when there is none, and ReadFromFile
 * parses the record back. SetTempFileName changes the file name, and without it writes go to
 * tmp001.txt. The fixture points ORVEN_ENV at a file whose TEMP_PATH is a scratch temp directory
 * and loads a few numbered messages so failures appear as captioned boxes. handoverReset runs
 * before and after each test so a changed name does not carry over.
 */
#include "env/config/handover.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {
// An environment whose TEMP_PATH is a scratch directory, and a catalogue naming the messages used here.
struct HandoverTest : ::testing::Test {
    CleanState state;
    TempDir dir;
    void SetUp() override {
        handoverReset();
        dir.mkdir("temp");
        // HOME_PATH is absolute, so TEMP_PATH "temp" resolves to dir/temp, the directory created
        // just above.
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
        z3LoadMessageText("W 1377 長い名前\nE 1368 TEMPなし\nE 1318 パスなし\nE 1319 作成不可(%s)\n"
                          "E 1320 書込不可\nE 3305 名前が長過ぎる\n");
    }
    void TearDown() override { handoverReset(); }
};
} // namespace

TEST_F(HandoverTest, WrittenRecordHasTheFixedFormat) {
    ASSERT_TRUE(WriteToFile(0, 0, nullptr));
    // Each number takes a two-wide right-aligned field followed by one blank, then the name and a
    // newline.
    EXPECT_EQ(readWhole(dir.file("temp/tmp001.txt")), " 0  0 NUL\n");
    SetTempFileName("tmp003.txt");
    ASSERT_TRUE(WriteToFile(1, 8, "tree.geo"));
    EXPECT_EQ(readWhole(dir.file("temp/tmp003.txt")), " 1  8 tree.geo\n");
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(HandoverTest, RecordsReadBackWhole) {
    struct Case {
        const char* content;
        int collection, kind;
        const char* name;
    } cases[] = {
        {" 0  7 park.scn\n", 0, 7, "park.scn"},
        {" 1  8 dir\\sub\\tree.geo\r\n", 1, 8, "dir/sub/tree.geo"},
        {" 0  8 my tree.geo  \n", 0, 8, "my tree.geo"}, // a name with blanks arrives whole
        {"2 7 x.scn", 2, 7, "x.scn"},
    };
    for (const Case& c : cases) {
        dir.write("temp/tmp002.txt", c.content);
        SetTempFileName("tmp002.txt");
        int collection = -1, kind = -1;
        std::string name;
        ReadFromFile(collection, kind, name);
        EXPECT_EQ(collection, c.collection) << c.content;
        EXPECT_EQ(kind, c.kind) << c.content;
        EXPECT_EQ(name, c.name) << c.content;
    }
}

TEST_F(HandoverTest, MissingEmptyOrGarbledRecordsGiveTheSentinels) {
    SetTempFileName("tmp002.txt");
    // A missing file, a missing field, an empty name or a leading non-number sets all three
    // outputs to the sentinels.
    for (const char* content : {(const char*)nullptr, "", "\n", "garbage\n", " 1\n", " 1  8\n", " 1  8   \n", "x 1 2 y\n"}) {
        if (content)
            dir.write("temp/tmp002.txt", content);
        else
            ::unlink(dir.file("temp/tmp002.txt").c_str());
        int collection = 0, kind = 0;
        std::string name;
        ReadFromFile(collection, kind, name);
        EXPECT_EQ(collection, HANDOVER_READ_ERROR) << (content ? content : "(no file)");
        EXPECT_EQ(kind, HANDOVER_READ_ERROR);
        EXPECT_EQ(name, HANDOVER_READ_ERROR_NAME);
    }
}

// Reading through the symlink is refused, giving the sentinel kind. Writing replaces the link with
// a regular file and leaves the link's target unchanged.
TEST_F(HandoverTest, SymlinkUnderTheFixedNameIsNeitherReadNorWrittenThrough) {
    std::string secret = dir.write("secret.txt", " 0  7 stolen.scn\n");
    ASSERT_EQ(::symlink(secret.c_str(), dir.file("temp/tmp002.txt").c_str()), 0);
    SetTempFileName("tmp002.txt");
    int collection = 0, kind = 0;
    std::string name;
    ReadFromFile(collection, kind, name);
    EXPECT_EQ(kind, HANDOVER_READ_ERROR);
    ASSERT_TRUE(WriteToFile(0, 0, nullptr));
    EXPECT_EQ(readWhole(secret), " 0  7 stolen.scn\n");
    EXPECT_EQ(readWhole(dir.file("temp/tmp002.txt")), " 0  0 NUL\n");
}

TEST_F(HandoverTest, LongNamesAreCutOrRefused) {
    // A 40-character name is cut to 30 with warning 1377.
    SetTempFileName(std::string(40, 'n'));
    EXPECT_EQ(GetTempFileName(), std::string(30, 'n'));
    EXPECT_EQ(state.ui.boxes.back().caption, "警告 (1377)");
    SetTempFileName("tmp001.txt");
    // A 256-byte name is refused with error 3305 and no file is created, while 255 bytes is
    // accepted.
    EXPECT_FALSE(WriteToFile(0, 8, std::string(256, 'a').c_str()));
    EXPECT_EQ(state.ui.boxes.back().caption, "エラー (3305)");
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/tmp001.txt")));
    EXPECT_TRUE(WriteToFile(0, 8, std::string(255, 'a').c_str()));
}

TEST_F(HandoverTest, FailuresAreReportedAndNothingIsWritten) {
    ::rmdir(dir.file("temp").c_str());
    EXPECT_FALSE(WriteToFile(0, 0, nullptr));
    EXPECT_EQ(state.ui.boxes.back().caption, "エラー (1319)");
    EXPECT_EQ(state.ui.boxes.back().text, "作成不可(" + dir.file("temp/tmp001.txt") + ")");
}

TEST_F(HandoverTest, UnsetTempPathIsReported) {
    // With TEMP_PATH's text emptied, GetTempFilePath fails with 1368. WriteToFile shows 1368 again
    // and then 1318.
    e3GetEnvParam(EnvKey::TEMP_PATH)->text.reset();
    EXPECT_FALSE(GetTempFilePath());
    EXPECT_FALSE(WriteToFile(0, 0, nullptr));
    std::vector<std::string> expected = {"エラー (1368)", "エラー (1368)", "エラー (1318)"};
    EXPECT_EQ(state.captions(), expected);
}

// A scene is recorded as collection 0, kind 7, and a geometry as 1, 8, only when the name is found
// in the matching master collection. A full path inside it is cut to its base name. A missing file
// or the wrong collection writes " 0  0 NUL". The URL case is cut to its last segment and recorded
// although no such file exists. Every write here goes to tmp003.txt.
TEST_F(HandoverTest, CurrentDocumentIsHandedOverOnlyWhenFoundInTheMasterCollection) {
    dir.write("odb/scene/park.scn", "");
    dir.write("odb/geometry/tree.geo", "");
    struct Case {
        bool scene;
        std::string name;
        const char* record;
    } cases[] = {
        {true, "park.scn", " 0  7 park.scn\n"},
        {true, dir.file("odb/scene/park.scn"), " 0  7 park.scn\n"},
        {true, "missing.scn", " 0  0 NUL\n"},
        {false, "tree.geo", " 1  8 tree.geo\n"},
        {false, "park.scn", " 0  0 NUL\n"},
        {true, "http://example.invalid/a/b.scn", " 0  7 b.scn\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteCurrentDocumentHandover(c.scene, c.name));
        EXPECT_EQ(readWhole(dir.file("temp/tmp003.txt")), c.record) << c.name;
    }
}
