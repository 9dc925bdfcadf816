/*
 * Tests reading material entries from .mtl files in the master material directory. An entry starts
 * at a name line and holds keyword lines, each optionally limited to a time range; the time given
 * to dbSetTime chooses among them. StoreTest gives each test a scratch collection and the shipped
 * catalogue, and shown() turns box captions into message numbers. Queued answers reply to the
 * prompts in the order they appear. Further tests cover listing files and entry names, file
 * labels, and attaching a texture when a registered material is applied.
 */
#include "env/store/material_file.h"

#include "store_fixture.h"

#include <array>

namespace {

using Rgba = std::array<float, 4>;

struct MaterialFileTest : StoreTest {
    std::string materialFile(const std::string& name, const std::string& text) {
        // The file goes under odb/material, the material directory of the master collection that
        // FILE_PATH_MASTER_DB=odb names.
        return dir.write("odb/material/" + name, text);
    }
    // Loads `name` at `time` from a file holding one entry "m" with the given keyword lines.
    std::unique_ptr<D3Material> entry(const std::string& lines, float time = 0) {
        // Each call overwrites a.mtl, so the cases of a loop never see each other's entries.
        materialFile("a.mtl", "m\n" + lines);
        dbSetTime(time);
        return dbLoadMaterial("m");
    }
};

// Compares within 1e-6 because derived channels such as 0.3 × 0.5 are not exact in float.
void expectRgba(const Rgba& actual, const Rgba& expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "channel " << i;
}

struct KeywordCase {
    const char* lines;
    Rgba ambient, diffuse, specular, emission;
    const char* texture;
};

TEST_F(MaterialFileTest, KeywordsSetTheirFields) {
    const Rgba defAmbient{0.2f, 0.2f, 0.2f, 1}, defDiffuse{0.8f, 0.8f, 0.8f, 1}, black{0, 0, 0, 1};
    // RGB sets diffuse, and ambient becomes 0.3 times it capped at 0.2: 0.5 gives 0.15, while 0.9
    // stays at 0.2. EMISSION scales the diffuse colour current when it is read: before RGB, 0.5 ×
    // 0.8 gives grey 0.4; after RGB, it gives (0.25, 0.2, 0.15). TRANSPARENCY sets diffuse alpha
    // clamped to 0..1. The last TEXTURE wins, and extra words are ignored. A Lab line changes
    // nothing. Every colour is clamped to 0..1.
    const KeywordCase cases[] = {
        {" RGB 0.5 0.4 0.3\n", {0.15f, 0.12f, 0.09f, 1}, {0.5f, 0.4f, 0.3f, 1}, black, black, ""},
        {" RGB 0.9 0.9 0.9\n", {0.2f, 0.2f, 0.2f, 1}, {0.9f, 0.9f, 0.9f, 1}, black, black, ""},
        {" EMISSION 0.5\n RGB 0.5 0.4 0.3\n",
         {0.15f, 0.12f, 0.09f, 1},
         {0.5f, 0.4f, 0.3f, 1},
         black,
         {0.4f, 0.4f, 0.4f, 1},
         ""},
        {" RGB 0.5 0.4 0.3\n EMISSION 0.5\n",
         {0.15f, 0.12f, 0.09f, 1},
         {0.5f, 0.4f, 0.3f, 1},
         black,
         {0.25f, 0.2f, 0.15f, 1},
         ""},
        {"\tTRANSPARENCY 1.5\n", defAmbient, {0.8f, 0.8f, 0.8f, 1}, black, black, ""},
        {"  TRANSPARENCY -2\n", defAmbient, {0.8f, 0.8f, 0.8f, 0}, black, black, ""},
        {"  TRANSPARENCY 0.25\n", defAmbient, {0.8f, 0.8f, 0.8f, 0.25f}, black, black, ""},
        {" SPECULAR 0.7\n", defAmbient, defDiffuse, {0.7f, 0.7f, 0.7f, 1}, black, ""},
        {" TEXTURE a.sgi\n TEXTURE b.sgi extra\n", defAmbient, defDiffuse, black, black, "b.sgi"},
        {" Lab 50 10 10\n", defAmbient, defDiffuse, black, black, ""},
        {" RGB[0-10]0.1 0.2 0.3\n", {0.03f, 0.06f, 0.09f, 1}, {0.1f, 0.2f, 0.3f, 1}, black, black, ""},
        // Huge values (the reader takes up to 3e38) stay colours: no infinite emission.
        {" RGB 3e38 3e38 3e38\n EMISSION 3e38\n",
         {0.2f, 0.2f, 0.2f, 1},
         {1, 1, 1, 1},
         black,
         {1, 1, 1, 1},
         ""},
        {" RGB 2 -1 0.5\n SPECULAR 3e38\n", {0.2f, 0, 0.15f, 1}, {1, 0, 0.5f, 1}, {1, 1, 1, 1}, black, ""},
        {" RGB [ 0 - 10 ] 0.1 0.2 0.3\n# note\n\n",
         {0.03f, 0.06f, 0.09f, 1},
         {0.1f, 0.2f, 0.3f, 1},
         black,
         black,
         ""},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.lines);
        // Time 5 falls inside the [0-10] ranges used by two of the cases.
        std::unique_ptr<D3Material> m = entry(c.lines, 5);
        ASSERT_TRUE(m);
        expectRgba(m->ambient, c.ambient);
        expectRgba(m->diffuse, c.diffuse);
        expectRgba(m->specular, c.specular);
        expectRgba(m->emission, c.emission);
        // No keyword sets shininess, so every case keeps 64.
        EXPECT_EQ(m->shininess, 64.0f);
        EXPECT_EQ(m->textureName, c.texture);
    }
    // No case in the table shows any message.
    EXPECT_TRUE(shown().empty());
}

TEST_F(MaterialFileTest, TimeRangesChooseTheLineAndFallBackToTheHighestUpperBound) {
    const std::string lines = " RGB [0-10] 1 0 0\n RGB [10-30] 0 1 0\n";
    const struct {
        float time;
        Rgba diffuse;
    } cases[] = {{5, {1, 0, 0, 1}}, {20, {0, 1, 0, 1}}, {40, {0, 1, 0, 1}}, {10, {0, 1, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        std::unique_ptr<D3Material> m = entry(lines, c.time);
        ASSERT_TRUE(m);
        expectRgba(m->diffuse, c.diffuse);
    }
}

TEST_F(MaterialFileTest, FallbackStandsInOnlyForKeywordsWithoutAnApplicableLine) {
    // At time 10 every ranged line misses. TEXTURE falls back to newer.sgi, whose bound 3 beats 1.
    // SPECULAR and TRANSPARENCY fall back to their only lines.
    std::unique_ptr<D3Material> m = entry(" TEXTURE [0-1] old.sgi\n"
                                          " TEXTURE [2-3] newer.sgi\n"
                                          " SPECULAR [0-2] 0.5\n"
                                          " RGB [20-30] 0 1 0\n"
                                          " RGB 1 0 0\n"
                                          " EMISSION [0-1] 1\n"
                                          " TRANSPARENCY [50-60] 0.5\n",
                                          10);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureName, "newer.sgi");
    expectRgba(m->specular, {0.5f, 0.5f, 0.5f, 1});
    expectRgba(m->diffuse, {1, 0, 0, 0.5f}); // the line without a range applies; the range only falls back
    // Emission scales the diffuse colour of the record it is applied to: the fallback record's green.
    expectRgba(m->emission, {0, 1, 0, 1});
}

TEST_F(MaterialFileTest, BeforeAnySceneTimeEveryMaterialHasTheDefaults) {
    // Without any dbSetTime call, the entry's lines are not read at all.
    materialFile("a.mtl", "m\n RGB [x-1] 1 0 0\n");
    std::unique_ptr<D3Material> m = dbLoadMaterial("m");
    ASSERT_TRUE(m); // the malformed range was never read
    expectRgba(m->diffuse, {0.8f, 0.8f, 0.8f, 1});
    EXPECT_TRUE(shown().empty());
}

// b.mtl is written first, but a.mtl comes first by name. The "other" entry before m shows that
// lookup matches the name rather than taking the first entry.
TEST_F(MaterialFileTest, ANameInTwoFilesIsTakenFromTheFirstInNameOrder) {
    materialFile("b.mtl", "m\n RGB 0 0 1\n");
    materialFile("a.mtl", "other\n RGB 1 1 1\nm\n RGB 1 0 0\n");
    dbSetTime(0);
    std::unique_ptr<D3Material> m = dbLoadMaterial("m");
    ASSERT_TRUE(m);
    expectRgba(m->diffuse, {1, 0, 0, 1});
}

TEST_F(MaterialFileTest, EntryEndsAtTheNextNameLine) {
    // The spaces around "m" do not stop it matching. The unindented "next" starts another entry,
    // so SPECULAR 1 leaves m's specular black.
    materialFile("a.mtl", "  m  \n RGB 1 0 0\nnext\n SPECULAR 1\n");
    dbSetTime(0);
    std::unique_ptr<D3Material> m = dbLoadMaterial("m");
    ASSERT_TRUE(m);
    expectRgba(m->diffuse, {1, 0, 0, 1});
    expectRgba(m->specular, {0, 0, 0, 1});
}

TEST_F(MaterialFileTest, MalformedRangesFailTheWholeLookup) {
    // Letters, a missing bound, a missing dash or bracket, a negative lower bound, an overlong
    // number and a lone point each make the load return null and show 3338 exactly once.
    for (const char* range :
         {"[a-10]", "[0-]", "[0 10]", "[0-10", "[-1-2]", "[1234567890123456-2]", "[.-1]"}) {
        SCOPED_TRACE(range);
        // Clears earlier boxes so shown() holds only this case's messages.
        state.ui.clear();
        EXPECT_FALSE(entry(std::string(" RGB ") + range + " 1 0 0\n", 5));
        EXPECT_EQ(shown(), std::vector<int>{3338});
    }
}

TEST_F(MaterialFileTest, UnrecognisedKeywordIsReportedAndReadingGoesOn) {
    state.ui.queueAnswer(MbAnswer::Ok);  // 3343
    state.ui.queueAnswer(MbAnswer::Ok);  // 3342
    state.ui.queueAnswer(MbAnswer::Yes); // 7314: show it white
    // The unknown COLOUR line shows 3343 with its text, then 3342, then 7314. Reading goes on, so
    // the later RGB still sets green.
    std::unique_ptr<D3Material> m = entry(" COLOUR 1 1 1\n RGB 0 1 0\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(shown(), (std::vector<int>{3343, 3342, 7314}));
    EXPECT_NE(state.ui.boxes[0].text.find("COLOUR 1 1 1"), std::string::npos);
    expectRgba(m->emission, {1, 1, 1, 1});
    expectRgba(m->diffuse, {0, 1, 0, 1});

    state.ui.clear();
    state.ui.queueAnswer(MbAnswer::Ok);
    state.ui.queueAnswer(MbAnswer::Ok);
    // Answering No to 7314 leaves emission black.
    state.ui.queueAnswer(MbAnswer::No);
    m = entry(" COLOUR 1 1 1\n");
    ASSERT_TRUE(m);
    expectRgba(m->emission, {0, 0, 0, 1});
}

TEST_F(MaterialFileTest, ValuesWithMissingNumbersAreRefusedWhole) {
    // A value that is short, missing, non-numeric or NaN shows 3343 and sets nothing. RGB 0.5 0.4
    // keeps the default diffuse instead of using the two numbers it has.
    for (const char* line :
         {" RGB 0.5 0.4\n", " SPECULAR\n", " TRANSPARENCY x\n", " TEXTURE   \n", " EMISSION nan\n"}) {
        SCOPED_TRACE(line);
        state.ui.clear();
        std::unique_ptr<D3Material> m = entry(line);
        ASSERT_TRUE(m);
        EXPECT_EQ(shown(), std::vector<int>{3343});
        expectRgba(m->diffuse, {0.8f, 0.8f, 0.8f, 1});
        expectRgba(m->specular, {0, 0, 0, 1});
        expectRgba(m->emission, {0, 0, 0, 1});
        EXPECT_EQ(m->textureName, "");
    }
}

TEST_F(MaterialFileTest, EntriesWithoutKeywordLinesAreReported) {
    const struct {
        const char* file;
        int number;
    } cases[] = {{"m\n# only a note\nnext\n RGB 1 1 1\n", 3345}, {"m\n\n   \n", 3346}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        state.ui.clear();
        state.ui.queueAnswer(MbAnswer::Ok);
        state.ui.queueAnswer(MbAnswer::No);
        materialFile("a.mtl", c.file);
        dbSetTime(0);
        ASSERT_TRUE(dbLoadMaterial("m"));
        EXPECT_EQ(shown(), (std::vector<int>{c.number, 7314}));
    }
}

TEST_F(MaterialFileTest, MissingNamesAndMissingFilesKeepTheDefaults) {
    dbSetTime(0);
    // With no .mtl file at all, 3337 is shown and the defaults are returned.
    std::unique_ptr<D3Material> m = dbLoadMaterial("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(shown(), std::vector<int>{3337});

    state.ui.clear();
    materialFile("a.mtl", "other\n RGB 1 0 0\n");
    state.ui.queueAnswer(MbAnswer::Ok);
    state.ui.queueAnswer(MbAnswer::No);
    // A file without the name shows 3347 and then 7314.
    m = dbLoadMaterial("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(shown(), (std::vector<int>{3347, 7314}));
    expectRgba(m->diffuse, {0.8f, 0.8f, 0.8f, 1});
}

TEST_F(MaterialFileTest, Cp932FilesAreReadAsText) {
    // The file holds CP932 bytes, and the texture name comes back converted to the UTF-8 text the
    // check expects.
    materialFile("a.mtl", "# \x8e\xc5\x90\xb6\nm\n TEXTURE \x8e\xc5\x90\xb6.sgi\n");
    dbSetTime(0);
    std::unique_ptr<D3Material> m = dbLoadMaterial("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->textureName, "芝生.sgi");
}

TEST_F(MaterialFileTest, ListsFilesInNameOrderAndNamesInFileOrder) {
    materialFile("b.mtl", "zeta\n RGB 1 1 1\n");
    materialFile("A.MTL", "# note\nbeta  \t\n RGB 1 1 1\n  indented\n2nd\n");
    materialFile("notes.txt", "x\n");
    dir.mkdir("odb/material/folder.mtl");
    std::vector<std::string> files;
    // Only regular files ending in .mtl, in any case, are listed, in name order. notes.txt and the
    // directory folder.mtl are skipped.
    ASSERT_EQ(dbGetMaterialFileName(&files), 2);
    EXPECT_EQ(files,
              (std::vector<std::string>{dir.file("odb/material/A.MTL"), dir.file("odb/material/b.mtl")}));

    std::vector<std::string> names;
    // Names come in file order. The comment and the indented line are skipped, and the trailing
    // blanks after "beta" are dropped.
    EXPECT_EQ(GetMaterialFileMaterialName("A.MTL", &names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"beta", "2nd"}));
    EXPECT_EQ(GetMaterialFileMaterialName("b", &names), 1); // ".mtl" added
    EXPECT_EQ(names, std::vector<std::string>{"zeta"});
    // A bare name, a name without ".mtl" and a full path all find the file. A missing file returns
    // 0 and empties the vector.
    EXPECT_EQ(GetMaterialFileMaterialName(dir.file("odb/material/b.mtl"), &names), 1);
    EXPECT_EQ(GetMaterialFileMaterialName("missing.mtl", &names), 0);
    EXPECT_TRUE(names.empty());
}

TEST(MaterialFileLabel, PaintStandardFilesGetTheirStandardsNames) {
    // mat_1 and mat_4 map to fixed label strings, while other files keep their base name.
    EXPECT_EQ(dbMaterialFileLabel("/data/material/mat_1.mtl"), "日塗工'95");
    EXPECT_EQ(dbMaterialFileLabel("mat_4.mtl"), "日塗工'95 シリコン");
    EXPECT_EQ(dbMaterialFileLabel("/data/material/landscape.mtl"), "landscape.mtl");
}

TEST_F(MaterialFileTest, ApplyingAMaterialAttachesItsTexture) {
    sgiFile("odb/texture/sgi/t.sgi", packRgba(10, 20, 30, 40));
    materialFile("a.mtl", "m\n RGB 1 0 0\n TEXTURE t.sgi\n");
    const int n = d3RegisterMaterial("m");
    dbSetTime(0);
    // Applying registered material n loads its record at the set time and registers its texture.
    // The texture's picture is the same object that dbLoadTexture returns.
    ASSERT_EQ(dbApplyMaterial(n), 1);
    ASSERT_TRUE(d3GetMaterialData(n));
    expectRgba(d3GetMaterialData(n)->diffuse, {1, 0, 0, 1});
    const int t = d3GetMaterialTexture(n);
    ASSERT_GT(t, 0);
    EXPECT_STREQ(d3GetTextureName(t), "t.sgi");
    RgbaImage* image = d3GetTextureData(t);
    ASSERT_TRUE(image);
    EXPECT_EQ(image, dbLoadTexture("t.sgi"));
    EXPECT_EQ(image->pixels[0], packRgba(10, 20, 30, 40));

    // Again (a new scene time): the same texture entry, no warning about a forgotten texture name.
    ASSERT_EQ(dbApplyMaterial(n), 1);
    EXPECT_EQ(d3GetMaterialTexture(n), t);
    // The count is unchanged after the second apply, so no texture entry was added.
    EXPECT_EQ(d3GetTextureCount(), 2);
    EXPECT_TRUE(state.ui.boxes.empty());

    // Resetting the model releases the pictures it referred to.
    d3Initialize();
    // d3Initialize releases every picture, and the material is no longer registered, so applying
    // it returns 0.
    EXPECT_EQ(dbCountImages(), 0);
    EXPECT_EQ(dbApplyMaterial(n), 0);
}

} // namespace
