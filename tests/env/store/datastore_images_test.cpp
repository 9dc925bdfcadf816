/*
 * Tests how the data store finds pictures, using fixture helpers that write small JPEG and SGI
 * files of one known colour. The pixel colour, mostly its red value, shows which candidate file
 * was chosen. dbLoadImage searches directories by slot, user geometry directory and current
 * directory, and returns a freshly decoded image on each call without registering it.
 * dbLoadTexture keeps one record per resolved file, gives a one-pixel placeholder with warnings
 * when a file is missing or undecodable, and is emptied by dbReleaseTextures or d3Initialize.
 */
#include "env/store/datastore_images.h"

#include "store_fixture.h"

#include <filesystem>
#include <sstream>

namespace {

using ImageLookup = StoreTest;
using TextureLookup = StoreTest;

constexpr std::uint32_t kRed = packRgba(255, 0, 0);
constexpr std::uint32_t kBlue = packRgba(0, 0, 255);

// JPEG is lossy, so the colour is judged with thresholds and not compared exactly.
bool reddish(const RgbaImage& image) {
    const std::uint32_t p = image.pixels.at(0);
    return redOf(p) > 200 && blueOf(p) < 60;
}

TEST_F(ImageLookup, ExtensionMustBeginWithAKnownFormat) {
    jpegFile("odb/image/jpg/sky.jpeg", kRed);
    jpegFile("odb/image/jpg/sky", kRed);
    // A .jpeg name, a name without extension, an empty name and a .png name are all refused
    // without a box, even though the first two files exist.
    for (const char* name : {"sky.jpeg", "sky", "", "sky.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dbLoadImage(name));
    }
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(ImageLookup, JpgIsLookedForFirstInTheJpgFolderOfTheMasterImages) {
    jpegFile("odb/image/jpg/sky.jpg", kRed);
    jpegFile("work/sky.jpg", kBlue); // the current directory comes second
    std::unique_ptr<RgbaImage> image = dbLoadImage("sky.jpg");
    ASSERT_TRUE(image);
    EXPECT_TRUE(reddish(*image));

    // Once the master copy is gone, the blue copy in the current directory is the one found.
    std::filesystem::remove(dir.file("odb/image/jpg/sky.jpg"));
    image = dbLoadImage("sky.jpg");
    ASSERT_TRUE(image);
    EXPECT_FALSE(reddish(*image));
}

TEST_F(ImageLookup, CandidatesFollowTheSlotAndTheUserDirectory) {
    sgiFile("odb/image/sgi/a.sgi", packRgba(1, 0, 0));
    sgiFile("user/sgi/a.sgi", packRgba(2, 0, 0));
    sgiFile("jireidb/image/sgi/a.sgi", packRgba(3, 0, 0));
    sgiFile("yousodb/image/sgi/b.sgi", packRgba(4, 0, 0));
    const struct {
        int slot;
        bool user;
        const char* name;
        unsigned red;
    } cases[] = {
        {3, false, "a.sgi", 1},      // the master image directory
        {3, true, "a.sgi", 2},       // the user geometry directory replaces it in the master slots
        {0, true, "a.sgi", 3},       // but not in the examples slot
        {1, false, "a.sgi", 3},      // other collections before the master
        {3, false, "b.sgi", 4},      // another collection
        {3, false, "sgi\\A.SGI", 1}, // already below "sgi"; separators and case as written on Windows
    };
    // Red values 1 to 4 show which file was found; the slot and the user directory are set afresh
    // on every row.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + c.name);
        dbSetDB(c.slot);
        // nullopt clears the user geometry directory so that the previous row's setting does not
        // carry over.
        dbSetUserGeometryDirectory(c.user ? std::optional<std::string>(dir.file("user")) : std::nullopt);
        std::unique_ptr<RgbaImage> image = dbLoadImage(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(redOf(image->pixels.at(0)), c.red);
    }
}

TEST_F(ImageLookup, PathsAreUsedAsTheyAreAndEachRequestDecodesAgain) {
    const std::string path = sgiFile("elsewhere/p.sgi", packRgba(7, 8, 9));
    std::unique_ptr<RgbaImage> first = dbLoadImage(path);
    std::unique_ptr<RgbaImage> second = dbLoadImage(path);
    ASSERT_TRUE(first && second);
    // Two distinct objects with equal pixels show that every call decodes the file again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->pixels, second->pixels);
    EXPECT_EQ(dbCountImages(), 0); // scene images are not registered
}

TEST_F(ImageLookup, UrlsAreNotFetched) {
    // A URL is refused and reported in a box captioned dbms:dbLoadImage.
    EXPECT_FALSE(dbLoadImage("http://example.com/sky.jpg"));
    EXPECT_EQ(state.captions(), std::vector<std::string>{"dbms:dbLoadImage"});
}

TEST_F(ImageLookup, MissingFilesAndUndecodableFilesGiveNothing) {
    dir.write("odb/image/sgi/bad.sgi", "not a picture");
    // Unlike textures, images get no placeholder: both calls give null.
    EXPECT_FALSE(dbLoadImage("missing.sgi"));
    EXPECT_FALSE(dbLoadImage("bad.sgi"));
}

TEST_F(TextureLookup, ExtensionMustBeginWithTiffSgiBmpOrJpg) {
    const struct {
        const char* name;
        bool usable;
    } cases[] = {{"wall.tif", false}, {"wall.tiff", true}, {"wall.jpeg", false}, {"wall", false},
                 {"", false},         {"wall.SGI", true},  {"wall.bmp", true},   {"wall.jpg", true}};
    // No files exist here, yet names with an accepted extension are usable, because a missing
    // texture becomes the placeholder. .tiff and .jpg are accepted while .tif and .jpeg are not,
    // and .SGI shows that case does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dbLoadTexture(c.name) != nullptr, c.usable);
    }
}

TEST_F(TextureLookup, SameTextureTwiceIsTheSameRecordDecodedOnce) {
    // A picture 3 wide and 2 high whose every pixel has this colour with alpha 40.
    sgiFile("odb/texture/sgi/t.sgi", packRgba(10, 20, 30, 40), 3, 2);
    RgbaImage* first = dbLoadTexture("t.sgi");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(first->pixels.at(0), packRgba(10, 20, 30, 40));
    EXPECT_EQ(dbLoadTexture("t.sgi"), first);
    EXPECT_EQ(dbLoadTexture("T.SGI"), first);                           // the same file by another spelling
    EXPECT_EQ(dbLoadTexture(dir.file("odb/texture/sgi/t.sgi")), first); // or as a path
    // All four requests share this one record.
    EXPECT_EQ(dbCountImages(), 1);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(TextureLookup, MissingTextureWarnsEachTimeButDecodesOnce) {
    RgbaImage* first = dbLoadTexture("missing.sgi");
    // The first request shows 1375 and 1376; the second shows only 1375, because the placeholder
    // record already exists.
    EXPECT_EQ(shown(), (std::vector<int>{1375, 1376}));
    // The message names the location where the file was expected, under the sgi folder.
    EXPECT_NE(state.ui.boxes[0].text.find("sgi/missing.sgi"), std::string::npos);
    RgbaImage* second = dbLoadTexture("missing.sgi");
    EXPECT_EQ(shown(), (std::vector<int>{1375, 1376, 1375}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->width, 1);
    EXPECT_EQ(first->height, 1);
    // The placeholder is a single pixel of value 0.
    EXPECT_EQ(first->pixels, std::vector<std::uint32_t>{0});
}

TEST_F(TextureLookup, UndecodableFileBecomesThePlaceholder) {
    dir.write("odb/texture/sgi/bad.sgi", "not a picture at all");
    RgbaImage* image = dbLoadTexture("bad.sgi");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>{0});
    // An undecodable file raises only 1376, and only once; the second request returns the stored
    // placeholder without a message.
    EXPECT_EQ(timesShown(1376), 1);
    EXPECT_EQ(timesShown(1375), 0);
    EXPECT_EQ(dbLoadTexture("bad.sgi"), image);
    EXPECT_EQ(timesShown(1376), 1);
}

TEST_F(TextureLookup, CandidatesFollowTheSlotAndTheUserDirectory) {
    sgiFile("odb/texture/sgi/a.sgi", packRgba(1, 0, 0));
    sgiFile("user/b.sgi", packRgba(2, 0, 0));
    sgiFile("user/sgi/c.sgi", packRgba(3, 0, 0));
    sgiFile("jireidb/texture/sgi/d.sgi", packRgba(4, 0, 0));
    sgiFile("work/e.sgi", packRgba(5, 0, 0));
    jpegFile("odb/texture/jpeg/f.jpg", kRed);
    // The user directory applies to every row. The rows show it searched directly and in its sgi
    // subfolder, alongside the examples collection and the current directory.
    dbSetUserGeometryDirectory(dir.file("user"));
    const struct {
        const char* name;
        unsigned red;
    } cases[] = {{"a.sgi", 1}, {"b.sgi", 2}, {"c.sgi", 3}, {"d.sgi", 4}, {"e.sgi", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage* image = dbLoadTexture(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(redOf(image->pixels.at(0)), c.red);
    }
    // JPEG textures are found in a jpeg folder, while images use a jpg folder.
    RgbaImage* jpeg = dbLoadTexture("f.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(reddish(*jpeg));
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(TextureLookup, ReleaseAllWordFromAFileIsAnOrdinaryName) {
    sgiFile("odb/texture/sgi/t.sgi", kRed);
    ASSERT_TRUE(dbLoadTexture("t.sgi"));
    // The phrase is treated as a plain name: without a known extension it gives null and leaves
    // the registered texture in place.
    EXPECT_FALSE(dbLoadTexture("LUPA SEMUA YANG TERDAFTAR"));
    EXPECT_EQ(dbCountImages(), 1);
}

TEST_F(TextureLookup, ReleasingClearsTheTextureRegistryEntries) {
    sgiFile("odb/texture/sgi/t.sgi", kRed);
    // Registers names with the model's texture registry; dbAttachTexture then loads the picture
    // for a registered index and returns 1 on success.
    const int t = d3RegisterTexture("t.sgi");
    const int missing = d3RegisterTexture("none");
    ASSERT_EQ(dbAttachTexture(t), 1);
    EXPECT_EQ(dbAttachTexture(missing), 0); // no extension: no picture
    // An index that was never registered also gives 0.
    EXPECT_EQ(dbAttachTexture(99), 0);
    ASSERT_TRUE(d3GetTextureData(t));
    EXPECT_EQ(d3GetTextureData(t), dbLoadTexture("t.sgi"));
    // Releasing empties the store and also clears the registry's pointer to the picture.
    dbReleaseTextures();
    EXPECT_EQ(dbCountImages(), 0);
    EXPECT_EQ(d3GetTextureData(t), nullptr);

    // The model's reset releases them too.
    ASSERT_EQ(dbAttachTexture(t), 1);
    EXPECT_EQ(dbCountImages(), 1);
    // The model's initialisation releases the textures too.
    d3Initialize();
    EXPECT_EQ(dbCountImages(), 0);
}

struct WithoutExamples : StoreTest {
    // An empty FILE_PATH_JIREI_DB leaves the examples collection without texture and image
    // directories.
    std::string extraEnv() const override { return "FILE_PATH_JIREI_DB =\n"; }
};

TEST_F(WithoutExamples, MissingDirectoriesAreReportedAndSkipped) {
    sgiFile("odb/texture/sgi/t.sgi", kRed);
    sgiFile("odb/image/sgi/i.sgi", kRed);
    ASSERT_FALSE(e3GetEnvText(EnvKey::FILE_PATH_JIREI_TEXTURE));
    // The current collection has no texture or image directory: the names are unusable there.
    dbSetDB(0);
    EXPECT_FALSE(dbLoadTexture("t.sgi"));
    // Message 1068 is held pending and not shown, and its text names the missing setting.
    EXPECT_EQ(z3GetPending().number, 1068);
    EXPECT_NE(z3GetPending().text.find("FILE_PATH_JIREI_TEXTURE"), std::string::npos);
    EXPECT_FALSE(dbLoadImage("i.sgi"));
    EXPECT_NE(z3GetPending().text.find("FILE_PATH_JIREI_IMAGE"), std::string::npos);
    // Elsewhere the missing collection is passed over quietly.
    z3ShowPending(false);
    // In slot 3 the missing examples directories are skipped, and the master files are found.
    dbSetDB(3);
    EXPECT_TRUE(dbLoadTexture("t.sgi"));
    EXPECT_TRUE(dbLoadImage("i.sgi"));
    EXPECT_FALSE(z3GetPending().pending);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(TextureLookup, ListingShowsEachPictureAndTheTotals) {
    sgiFile("odb/texture/sgi/t.sgi", kRed, 3, 2);
    sgiFile("work/local.sgi", kRed);
    ASSERT_TRUE(dbLoadTexture("t.sgi"));
    ASSERT_TRUE(dbLoadTexture("missing.sgi"));
    // ./local.sgi is found through the current directory and not in a store folder.
    ASSERT_TRUE(dbLoadTexture("./local.sgi"));
    std::ostringstream out;
    dbListImages(out);
    // Each line shows width * height and then the pixel count, with the placeholder counting as 1
    // * 1. The byte total 44 is (6 + 1 + 4) pixels at four bytes each.
    EXPECT_EQ(out.str(), "\t" + dir.file("odb/texture/sgi/t.sgi") + " (3 * 2) 6 pixels\n" + "\t" +
                             dir.file("odb/texture/sgi/missing.sgi") + " (1 * 1) 1 pixels\n" +
                             "\t./local.sgi (作業環境はないがカレントパスに存在) (2 * 2) 4 pixels\n" +
                             "  ファイル数 3,  バイト数 44\n");
}

} // namespace
