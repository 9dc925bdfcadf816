#include "scenefile/symbols.h"

#include <gtest/gtest.h>

TEST(SymbolTable, NamesAreKeyedByKindAndCompareExactly) {
    I3SymbolTable t;
    int coord = t.define(I3K_COORD, "V1");
    int vertex = t.define(I3K_VERTEX, "V1");
    EXPECT_NE(coord, vertex);
    EXPECT_EQ(t.find(I3K_COORD, "V1"), coord);
    EXPECT_EQ(t.find(I3K_VERTEX, "V1"), vertex);
    EXPECT_EQ(t.find(I3K_COORD, "v1"), -1);
    EXPECT_EQ(t.define(I3K_COORD, "V1"), coord); // a redefinition reuses the live entry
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
    EXPECT_EQ(t.kind(g), I3K_GROUP + 1);
    int again = t.define(I3K_GROUP, "G");
    EXPECT_NE(again, g);
    EXPECT_EQ(t.find(I3K_GROUP, "G"), again);
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.name(0), "G");
    EXPECT_EQ(t.name(1), "H");
}

TEST(SymbolTable, ManyEntriesStayFindableThroughGrowth) {
    I3SymbolTable t;
    for (int i = 0; i < 20000; ++i) {
        int e = t.define(i % 2 ? I3K_COORD : I3K_VERTEX, "N" + std::to_string(i));
        if (i % 2) t.coord(e)[0] = i;
        if (i % 7 == 0) t.markDeleted(e);
    }
    for (int i = 0; i < 20000; ++i) {
        int e = t.find(i % 2 ? I3K_COORD : I3K_VERTEX, "N" + std::to_string(i));
        if (i % 7 == 0) {
            EXPECT_EQ(e, -1) << i;
        } else {
            ASSERT_EQ(e, i) << i;
            if (i % 2) {
                EXPECT_EQ(t.coord(e)[0], i);
            }
        }
    }
}
