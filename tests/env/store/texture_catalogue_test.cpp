/*
 * Checks the texture catalogue reader. Level-1 lines open a named group, level-2 lines add a
 * texture entry to the latest group, and lines that break these rules raise message boxes in the
 * fixture's recording UI instead of stopping the read. Whole files go through
 * ReadTextureCatalogue, single lines through dbParseTextureCatalogueLine on a catalogue the test
 * owns. The load path is checked against the fixture's directory.
 */
#include "env/store/texture_catalogue.h"

#include "store_fixture.h"

namespace {

using TextureCatalogueTest = StoreTest;

TEST_F(TextureCatalogueTest, GroupsCollectTheEntriesThatFollowThem) {
    // The blank line is skipped, a group name given in CP932 bytes is expected back converted, and
    // the CRLF ending of the last line still leaves its v at 0.5.
    const std::string path = dir.write("cat.set", "1 ground\n"
                                                  "2 grass.sgi lawn 2.0 1.5\n"
                                                  "\n"
                                                  "2 asphalt.sgi road 4 4\n"
                                                  "1 \x8c\x9a\x95\xa8\n" // CP932
                                                  "2 brick.sgi wall 1 0.5\r\n");
    std::unique_ptr<TextureCatalogue> c = ReadTextureCatalogue(path);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->groups.size(), 2u);
    EXPECT_EQ(c->groups[0].name, "ground");
    ASSERT_EQ(c->groups[0].entries.size(), 2u);
    const TextureCatalogueEntry& e = c->groups[0].entries[0];
    EXPECT_EQ(e.texture, "grass.sgi");
    EXPECT_EQ(e.word, "lawn");
    EXPECT_EQ(e.u, 2.0);
    EXPECT_EQ(e.v, 1.5);
    EXPECT_EQ(e.mode, 0);
    EXPECT_EQ(c->groups[1].name, "建物");
    ASSERT_EQ(c->groups[1].entries.size(), 1u);
    EXPECT_EQ(c->groups[1].entries[0].v, 0.5);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(TextureCatalogueTest, LinesWithOtherFieldCountsAreTakenAfterABox) {
    TextureCatalogue c;
    // A lone level gives a group with an empty name, and a level-2 line with only a texture gives
    // an entry with an empty word and zero u and v. Each of the three lines still raises one box,
    // and the second box shows the line itself.
    dbParseTextureCatalogueLine(c, "1");
    dbParseTextureCatalogueLine(c, "2 only.sgi");
    dbParseTextureCatalogueLine(c, "1 g extra");
    ASSERT_EQ(c.groups.size(), 2u);
    EXPECT_EQ(c.groups[0].name, "");
    ASSERT_EQ(c.groups[0].entries.size(), 1u);
    const TextureCatalogueEntry& e = c.groups[0].entries[0];
    EXPECT_EQ(e.texture, "only.sgi");
    EXPECT_EQ(e.word, "");
    EXPECT_EQ(e.u, 0.0);
    EXPECT_EQ(e.v, 0.0);
    EXPECT_EQ(c.groups[1].name, "g");
    EXPECT_EQ(state.captions(),
              (std::vector<std::string>{"apaini utk tingkat utama", "apaini utk tingkat dua",
                                        "apaini utk tingkat utama"}));
    EXPECT_EQ(state.ui.boxes[1].text, "2 only.sgi");
}

TEST_F(TextureCatalogueTest, EntriesBeforeAnyGroupAndOtherLevelsAreRefused) {
    TextureCatalogue c;
    // An entry with no group to join, a level other than 1 or 2, and a line with no level are all
    // dropped, each with a box of the same caption.
    dbParseTextureCatalogueLine(c, "2 early.sgi x 1 1");
    dbParseTextureCatalogueLine(c, "3 deep.sgi x 1 1");
    dbParseTextureCatalogueLine(c, "texture.sgi");
    EXPECT_TRUE(c.groups.empty());
    EXPECT_EQ(state.captions(), (std::vector<std::string>{"autoteks", "autoteks", "autoteks"}));
    EXPECT_NE(state.ui.boxes[0].text.find("2 early.sgi"), std::string::npos);
    EXPECT_EQ(state.ui.boxes[1].text, "tingkatnya salah");
}

TEST_F(TextureCatalogueTest, UnreadableCatalogueIsReported) {
    EXPECT_FALSE(ReadTextureCatalogue(dir.file("none.set")));
    EXPECT_EQ(shown(), std::vector<int>{3335});
    // Clearing the recorded boxes makes the second list hold only the load's messages: the
    // unreadable file's number again, then the load's own.
    state.ui.clear();
    EXPECT_FALSE(dbLoadTextureCatalogue());
    EXPECT_EQ(shown(), (std::vector<int>{3335, 1357}));
    EXPECT_EQ(dbTextureCataloguePath(), dir.file("odb/texture/sgi/AUTOTEX.set"));
}

} // namespace
