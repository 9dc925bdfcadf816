/*
 * Tests the path helpers, which treat both slash and backslash as separators and keep a name's
 * case as given. The lookup tests build real files in a temporary directory and expect
 * findFileIgnoreCase to return the exact name when it exists, otherwise a case-insensitive match
 * from the same directory, and nothing when neither is found.
 */
#include "platform/paths.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Paths, JoinPutsOneSeparatorAndKeepsAbsoluteNames) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"a/b", "c.geo", "a/b/c.geo"}, {"a/b/", "c.geo", "a/b/c.geo"}, {"a\\b\\", "c.geo", "a\\b\\c.geo"},
        {"", "c.geo", "c.geo"},        {"a", "/abs/c.geo", "/abs/c.geo"}, {"a", "\\share\\c", "\\share\\c"},
        {"a", "", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(Paths, BackslashesAreSeparators) {
    EXPECT_EQ(toSlashes("odb\\geometry\\tree.geo"), "odb/geometry/tree.geo");
    EXPECT_TRUE(isAbsolutePath("/usr"));
    EXPECT_TRUE(isAbsolutePath("\\\\server\\share"));
    // A drive-letter path does not count as absolute; only a leading slash or backslash does.
    EXPECT_FALSE(isAbsolutePath("C:/orven"));
    EXPECT_FALSE(isAbsolutePath(""));
    EXPECT_EQ(fileNamePart("a\\b/c.scn"), "c.scn");
    EXPECT_EQ(directoryPart("a\\b/c.scn"), "a\\b");
    EXPECT_EQ(directoryPart("c.scn"), "");
    // The dot in dir.v2 is in a directory component, so it gives no extension; the extension keeps
    // its case.
    EXPECT_EQ(extensionOf("dir.v2/tree.GEO"), ".GEO");
    EXPECT_EQ(extensionOf("dir.v2/tree"), "");
}

TEST(Paths, MissingNameFallsBackToACaseInsensitiveMatchInItsDirectory) {
    testing_support::TempDir dir;
    dir.write("geometry/Tree.GEO", "x");
    EXPECT_EQ(findFileIgnoreCase(dir.file("geometry/Tree.GEO")), dir.file("geometry/Tree.GEO"));
    EXPECT_EQ(findFileIgnoreCase(dir.file("geometry/tree.geo")), dir.file("geometry/Tree.GEO"));
    // A backslash-separated request still matches, and the result is the slash form of the file
    // found.
    EXPECT_EQ(findFileIgnoreCase(dir.path() + "\\geometry\\TREE.geo"), dir.file("geometry/Tree.GEO"));
    EXPECT_FALSE(findFileIgnoreCase(dir.file("geometry/bush.geo")));
    EXPECT_FALSE(findFileIgnoreCase(dir.file("nodir/tree.geo")));
}

TEST(Paths, CaseInsensitiveLookupPrefersTheFirstNameInSortedOrder) {
    testing_support::TempDir dir;
    dir.write("tree.geo", "lower");
    dir.write("TREE.geo", "upper");
    // The match follows sorted order, where upper case letters come before lower, so TREE.geo wins
    // over tree.geo.
    EXPECT_EQ(findFileIgnoreCase(dir.file("Tree.Geo")), dir.file("TREE.geo"));
}

TEST(Paths, DirectoryListingIsSortedAndReadabilityExcludesDirectories) {
    testing_support::TempDir dir;
    dir.write("b.mtl", "");
    dir.write("a.mtl", "");
    dir.write("C.mtl", "");
    dir.mkdir("sub");
    // C.mtl comes first by the same bytewise order; a missing directory yields an empty list
    // rather than failing.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"C.mtl", "a.mtl", "b.mtl", "sub"}));
    EXPECT_TRUE(listDirectory(dir.file("missing")).empty());
    EXPECT_TRUE(isReadableFile(dir.file("a.mtl")));
    EXPECT_FALSE(isReadableFile(dir.file("sub")));
    EXPECT_FALSE(isReadableFile(dir.file("none")));
    EXPECT_TRUE(isDirectory(dir.file("sub")));
}
