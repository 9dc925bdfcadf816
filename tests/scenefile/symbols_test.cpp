/*
 * Exercises I3SymbolTable, which maps a kind and a name to an integer entry and keeps per-entry
 * data: coordinates, four vertex references, face vertex lists with a line flag, and face
 * attachments. Entries are numbered from 0 in the order they are defined. define returns the live
 * entry already holding that kind and name, and otherwise appends a new one. find returns -1 for a
 * name that is absent or deleted. markDeleted keeps the entry's slot and name but takes it out of
 * lookup and raises its kind by one.
 */
#include "scenefile/symbols.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

// The same text under two kinds gives two entries, and lookups compare the name byte for byte.
TEST(SymbolTable, NamesAreKeyedByKindAndCompareExactly) {
    I3SymbolTable t;
    int coord = t.define(I3K_COORD, "V1");
    int vertex = t.define(I3K_VERTEX, "V1");
    EXPECT_NE(coord, vertex);
    EXPECT_EQ(t.find(I3K_COORD, "V1"), coord);
    EXPECT_EQ(t.find(I3K_VERTEX, "V1"), vertex);
    // Lookup is case-sensitive: "v1" differs from "V1" and is not found.
    EXPECT_EQ(t.find(I3K_COORD, "v1"), -1);
    EXPECT_EQ(t.define(I3K_COORD, "V1"), coord); // a redefinition reuses the live entry
    // coord returns an assignable three-component value; the write is seen again through a fresh
    // find.
    t.coord(coord) = {1, 2, 3};
    EXPECT_EQ(t.coord(t.find(I3K_COORD, "V1"))[2], 3);
    EXPECT_EQ(t.name(vertex), "V1");
}

TEST(SymbolTable, DeletedEntriesStayInOrderButAreNotFound) {
    I3SymbolTable t;
    int g = t.define(I3K_GROUP, "G");
    t.define(I3K_GROUP, "H");
    t.markDeleted(g);
    EXPECT_EQ(t.find(I3K_GROUP, "G"), -1);
    // A deleted entry reads back with its kind raised by one, which is how it stays in place while
    // no longer matching I3K_GROUP.
    EXPECT_EQ(t.kind(g), I3K_GROUP + 1);
    // Since the old entry is no longer live, define appends entry 2 instead of reviving entry 0;
    // size counts the dead entry too.
    int again = t.define(I3K_GROUP, "G");
    EXPECT_NE(again, g);
    EXPECT_EQ(t.find(I3K_GROUP, "G"), again);
    EXPECT_EQ(t.size(), 3);
    // The deleted entry's name is still readable at its original index.
    EXPECT_EQ(t.name(0), "G");
    EXPECT_EQ(t.name(1), "H");
}

// Each define appends, so entry i is the i-th name; one in seven is deleted while the table keeps
// growing.
TEST(SymbolTable, ManyEntriesStayFindableThroughGrowth) {
    I3SymbolTable t;
    for (int i = 0; i < 20000; ++i) {
        // Odd i are coordinates and even i are vertices, so the kinds interleave in one index.
        int e = t.define(i % 2 ? I3K_COORD : I3K_VERTEX, "N" + std::to_string(i));
        if (i % 2) t.coord(e)[0] = i;
        // For example, i = 14 (a vertex) and i = 21 (a coordinate) are both deleted.
        if (i % 7 == 0) t.markDeleted(e);
    }
    for (int i = 0; i < 20000; ++i) {
        int e = t.find(i % 2 ? I3K_COORD : I3K_VERTEX, "N" + std::to_string(i));
        if (i % 7 == 0) {
            EXPECT_EQ(e, -1) << i;
        } else {
            // ASSERT rather than EXPECT, since a wrong e would then index coord out of place.
            ASSERT_EQ(e, i) << i;
            if (i % 2) {
                EXPECT_EQ(t.coord(e)[0], i);
            }
        }
    }
}

TEST(SymbolTable, DeletionsInsideLongProbeRunsLeaveEveryOtherNameFindable) {
    // Deleting takes an entry out of the index, moving the rest of its probe run back; a table large
    // enough to have long runs, deleted after it has grown, shows whether any name is lost.
    I3SymbolTable t;
    // Every third name from 0 to 49998 is deleted, which is 16667 deletions.
    const int n = 50000;
    for (int i = 0; i < n; ++i) t.define(I3K_FACE, "F" + std::to_string(i));
    for (int i = 0; i < n; i += 3) {
        const int e = t.find(I3K_FACE, "F" + std::to_string(i));
        ASSERT_EQ(e, i);
        t.markDeleted(e);
    }
    for (int i = 0; i < n; ++i) {
        const int e = t.find(I3K_FACE, "F" + std::to_string(i));
        if (i % 3 == 0) {
            ASSERT_EQ(e, -1) << i;
            // Each deleted face keeps its slot with kind I3K_FACE + 1.
            EXPECT_EQ(t.kind(i), I3K_FACE + 1);
        } else {
            ASSERT_EQ(e, i) << i;
        }
    }
    // Deleted names are defined anew at the end, in order; the others keep their entries.
    for (int i = 0; i < n; i += 3) EXPECT_EQ(t.define(I3K_FACE, "F" + std::to_string(i)), n + i / 3);
    // F1 was never deleted, so define returns its live entry 1 instead of appending.
    EXPECT_EQ(t.define(I3K_FACE, "F1"), 1);
    // Entry n is the first redefinition, made for F0 by the loop just above.
    EXPECT_EQ(t.name(n), "F0");
    // 50000 originals plus (50000 + 2) / 3 = 16667 redefinitions gives 66667 entries.
    EXPECT_EQ(t.size(), n + (n + 2) / 3);
}

// A vertex holds four reference slots, with -1 meaning none; setVertex replaces all four.
TEST(SymbolTable, VerticesKeepWhateverTheyWereLastDefinedWith) {
    I3SymbolTable t;
    const int c = t.define(I3K_COORD, "C");
    const int d = t.define(I3K_COORD, "D");
    const int nrm = t.define(I3K_NORMAL, "N");
    const int col = t.define(I3K_COLOR, "K");
    const int v = t.define(I3K_VERTEX, "P");
    EXPECT_EQ(t.vertex(v), (std::array<int, 4>{-1, -1, -1, -1})); // defined, not yet given
    // The forms grow and shrink, so a merge would fail: after {d, nrm, -1, col}, setting {c, -1,
    // -1, -1} must clear nrm and col.
    const std::array<int, 4> forms[] = {{c, -1, -1, -1}, {d, nrm, -1, col}, {c, -1, -1, -1}, {d, -1, nrm, -1}};
    for (const auto& refs : forms) {
        t.setVertex(v, refs);
        EXPECT_EQ(t.vertex(v), refs);
    }
    const int w = t.define(I3K_VERTEX, "Q");
    t.setVertex(w, {d, -1, -1, -1});
    EXPECT_EQ(t.vertex(w), (std::array<int, 4>{d, -1, -1, -1}));
    // Setting w leaves v with its last form.
    EXPECT_EQ(t.vertex(v), (std::array<int, 4>{d, -1, nrm, -1}));
}

// Face lists of many lengths fill the list storage, and each one must read back intact with its
// line flag.
TEST(SymbolTable, FaceVertexListsStayWholeAcrossStorageBlocksAndRedefinitions) {
    I3SymbolTable t;
    std::vector<int> faces;
    // Lists of growing length fill the list storage block after block; a list never straddles two.
    for (int f = 0; f < 300; ++f) {
        // Lengths run from 1 to 2000, for example f = 285 gives 1996 and f = 286 gives 3, so long
        // and short lists alternate.
        std::vector<int> list(static_cast<std::size_t>(f * 7 % 2000 + 1));
        // The value i * 3 + f differs between faces, so data read from a neighbouring list would
        // not compare equal.
        for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int>(i) * 3 + f;
        const int e = t.define(I3K_FACE, "F" + std::to_string(f));
        // Odd faces are stored with the line flag set and even faces without it.
        t.setFace(e, f % 2 == 1, list);
        faces.push_back(e);
    }
    for (int f = 0; f < 300; ++f) {
        const std::span<const int> list = t.faceVertices(faces[static_cast<std::size_t>(f)]);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(f * 7 % 2000 + 1)) << f;
        for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], static_cast<int>(i) * 3 + f) << f;
        EXPECT_EQ(t.faceIsLine(faces[static_cast<std::size_t>(f)]), f % 2 == 1);
    }
    // Attachments belong to the description: a redefinition drops them.
    const int m = t.define(I3K_MATERIAL, "M");
    const int k = t.define(I3K_COLOR, "K");
    // Material and color go into separate fields of the same face; normal stays -1.
    t.attachToFace(faces[5], m);
    t.attachToFace(faces[5], k);
    EXPECT_EQ(t.faceAttachments(faces[5]).material, m);
    EXPECT_EQ(t.faceAttachments(faces[5]).color, k);
    EXPECT_EQ(t.faceAttachments(faces[5]).normal, -1);
    // Attachments on one face do not reach the next entry.
    EXPECT_EQ(t.faceAttachments(faces[6]).material, -1);
    const int again[] = {9, 8, 7};
    // define finds the live F5, which is faces[5]; setFace on it clears both attachments and
    // replaces the list.
    t.setFace(t.define(I3K_FACE, "F5"), false, again);
    EXPECT_EQ(t.faceAttachments(faces[5]).material, -1);
    EXPECT_EQ(t.faceAttachments(faces[5]).color, -1);
    EXPECT_EQ(std::vector<int>(t.faceVertices(faces[5]).begin(), t.faceVertices(faces[5]).end()),
              (std::vector<int>{9, 8, 7}));
}

// Names from empty to nearly 9000 bytes, stored one after another, must read back whole and be
// found.
TEST(SymbolTable, LongAndEmptyNamesAreKeptWhole) {
    I3SymbolTable t;
    // Names longer than the first blocks of the name storage, between short ones.
    std::vector<std::string> names;
    // Lengths are i * 997 % 9000, for example 8973 at i = 9 and 970 at i = 10; the number suffix
    // keeps every name distinct.
    for (int i = 0; i < 40; ++i) names.push_back(std::string(static_cast<std::size_t>(i * 997 % 9000), static_cast<char>('a' + i % 26)) + std::to_string(i));
    // The empty name is a key like any other and gets its own entry.
    names.push_back("");
    for (const std::string& n : names) t.define(I3K_GROUP, n);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(t.name(static_cast<int>(i)), names[i]) << i;
        EXPECT_EQ(t.find(I3K_GROUP, names[i]), static_cast<int>(i)) << i;
    }
    // A name that only starts with a stored name is not a match.
    EXPECT_EQ(t.find(I3K_GROUP, names[3] + "x"), -1);
}
