/*
 * Checks the file helpers against real files in a temporary directory. LineReader splits text into
 * lines, refuses anything but a regular file and cuts overlong lines, while writeFileAtomic
 * replaces a file as a whole. Each test builds its files with TempDir and reads results back with
 * readWhole or listDirectory, so a leftover temporary file shows up as an extra directory entry.
 * Several cases make symlinks, FIFOs, hard links and permission bits with POSIX calls, so these
 * tests need a POSIX file system.
 */
#include "platform/files.h"
#include "platform/paths.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

TEST(LineReader, DropsLineEndsOfBothKindsAndReadsLongLinesWhole) {
    testing_support::TempDir dir;
    std::string longLine(5000, 'x');
    // Mixes CRLF and LF endings, an empty line, a 5000-byte line and a last line with no newline,
    // so all five must come back whole with their endings stripped.
    std::string path = dir.write("t.txt", "one\r\ntwo\n\n" + longLine + "\nlast");
    LineReader r;
    ASSERT_TRUE(r.open(path));
    std::vector<std::string> lines;
    std::string line;
    while (r.next(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", longLine, "last"}));
    EXPECT_FALSE(r.failed());
}

TEST(LineReader, RefusesDirectoriesAndWithNoFollowSymlinks) {
    testing_support::TempDir dir;
    std::string target = dir.write("real.txt", "x\n");
    ASSERT_EQ(::symlink(target.c_str(), dir.file("link.txt").c_str()), 0);
    LineReader r;
    // A directory fails to open; a symlink opens by default, and passing true refuses it, for
    // LineReader::open and readFile alike.
    EXPECT_FALSE(r.open(dir.path()));
    EXPECT_TRUE(r.open(dir.file("link.txt")));
    EXPECT_FALSE(r.open(dir.file("link.txt"), true));
    EXPECT_FALSE(readFile(dir.file("link.txt"), true));
    EXPECT_EQ(readFile(dir.file("link.txt")), std::optional<std::string>("x\n"));
}

TEST(LineReader, ReadsOnlyRegularFilesAndNeverBlocksOnAFifo) {
    testing_support::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero would grow one line without end; a FIFO with no writer would block the open.
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.path()}) {
        LineReader r;
        // Each path must be refused at open; a reader that went on to read the FIFO would hang the
        // test here, and /dev/zero would never end a line.
        EXPECT_FALSE(r.open(path)) << path;
        EXPECT_FALSE(readFile(path)) << path;
    }
}

TEST(LineReader, AnOverlongLineIsCutAndTheNextLineStillComes) {
    testing_support::TempDir dir;
    // The first line is MAX_LINE + 10 bytes: next() returns its first MAX_LINE bytes with
    // lineCut() set, drops the other 10, and the CRLF line after it still arrives whole.
    const std::string path = dir.write("long.txt", std::string(LineReader::MAX_LINE + 10, 'x') + "\nnext\r\n");
    LineReader r;
    ASSERT_TRUE(r.open(path));
    std::string line;
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line.size(), LineReader::MAX_LINE);
    EXPECT_TRUE(r.lineCut());
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(r.lineCut());
    EXPECT_FALSE(r.next(line));
    EXPECT_FALSE(r.failed());
}

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporaryFiles) {
    testing_support::TempDir dir;
    std::string path = dir.write("scene.scn", "old");
    std::string error;
    ASSERT_TRUE(writeFileAtomic(path, "new content", &error)) << error;
    EXPECT_EQ(testing_support::readWhole(path), "new content");
    // Only the target name may remain, so anything written beside it during the save must be gone
    // after success.
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"scene.scn"});
}

TEST(AtomicWrite, ReplacesASymlinkInsteadOfWritingThroughIt) {
    testing_support::TempDir dir;
    std::string victim = dir.write("victim.txt", "precious");
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("tmp001.txt").c_str()), 0);
    // The symlink name is replaced by a regular file rather than written through, so the file it
    // pointed at keeps its content.
    ASSERT_TRUE(writeFileAtomic(dir.file("tmp001.txt"), " 0  0 NUL\n"));
    EXPECT_EQ(testing_support::readWhole(victim), "precious");
    struct stat st;
    ASSERT_EQ(::lstat(dir.file("tmp001.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndSaysWhy) {
    testing_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(writeFileAtomic(dir.file("no/such/dir/file.txt"), "x", &error));
    EXPECT_FALSE(error.empty());
    // A directory in the way cannot be replaced by a file.
    dir.mkdir("taken");
    dir.write("taken/inside", "keep");
    // Replacing a directory fails; its contents stay and no stray file appears beside it.
    EXPECT_FALSE(writeFileAtomic(dir.file("taken"), "x", &error));
    EXPECT_EQ(testing_support::readWhole(dir.file("taken/inside")), "keep");
    EXPECT_EQ(listDirectory(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicWrite, TheNewFileTakesTheOldFilesPermissions) {
    testing_support::TempDir dir;
    // 0444 is included: a read-only old file does not stop the replacement, and the new file keeps
    // that mode.
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        const std::string path = dir.write("doc.geo", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(writeFileAtomic(path, "new", &error)) << error;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(testing_support::readWhole(path), "new");
        ::chmod(path.c_str(), 0600);
        ::unlink(path.c_str());
    }
    // A new file gets what a plain create gives.
    const mode_t mask = ::umask(022);
    // With umask 022 set just before, a file that did not exist comes out 0644, as a plain create
    // gives.
    ASSERT_TRUE(writeFileAtomic(dir.file("fresh.geo"), "x"));
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("fresh.geo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(AtomicWrite, AHardLinkKeepsTheOldContent) {
    // Saving replaces the file: another name for the old file still shows what was there.
    testing_support::TempDir dir;
    const std::string path = dir.write("doc.geo", "old");
    ASSERT_EQ(::link(path.c_str(), dir.file("other.geo").c_str()), 0);
    // The name now points to a new file, so the hard link other.geo still shows old rather than
    // new.
    ASSERT_TRUE(writeFileAtomic(path, "new"));
    EXPECT_EQ(testing_support::readWhole(path), "new");
    EXPECT_EQ(testing_support::readWhole(dir.file("other.geo")), "old");
}
