// Whole SGI pictures, the writers and the image-save rule.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "image_fixtures.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include "sgi.h"

#include <gtest/gtest.h>

using image_fixtures::put16;
using image_fixtures::sgiHeader;
using image_fixtures::SgiHeader;
using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Holds the texts for messages 1002 and 1326, one per line as E, number and text. The %s slot of
// 1002 receives the file path, as the pending-message check below expects.
const char* const kCatalogue = "E 1002 読めません(%s)\nE 1326 報告:%s\n";

// A verbatim one-byte file whose channel z holds the values of `channels[z]`, one row of each.
std::string verbatimRow(const std::vector<std::vector<unsigned>>& channels) {
    // ysize stays 1, so each channel is a single row. The width comes from channels[0], so every
    // channel must be non-empty and as long as the first.
    SgiHeader h;
    h.xsize = unsigned(channels[0].size());
    h.zsize = unsigned(channels.size());
    h.dim = channels.size() > 1 ? 3 : 2;
    std::string f = sgiHeader(h);
    // Channels follow one another, one byte per value, and char(v) keeps only the low 8 bits of a
    // value over 255.
    for (const auto& c : channels)
        for (unsigned v : c)
            f += char(v);
    return f;
}

} // namespace

TEST(ReadSgiImage, OneChannelOf128IsOpaqueMidGrey) {
    CleanState state;
    TempDir dir;
    auto image = ReadSgiImage(dir.write("grey.sgi", verbatimRow({{128, 128, 128}})));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 1);
    for (std::uint32_t p : image->pixels)
        EXPECT_EQ(p, packRgba(128, 128, 128, 255));
}

TEST(ReadSgiImage, ChannelCountsMapToRgba) {
    CleanState state;
    TempDir dir;
    struct Case {
        std::vector<std::vector<unsigned>> channels;
        std::uint32_t pixel;
    };
    // One to four channels map to grey, grey plus alpha, RGB and RGBA, with alpha 255 where none
    // is stored. A fifth channel is ignored.
    const Case cases[] = {
        {{{10}}, packRgba(10, 10, 10, 255)},
        {{{10}, {20}}, packRgba(10, 10, 10, 20)},
        {{{10}, {20}, {30}}, packRgba(10, 20, 30, 255)},
        {{{10}, {20}, {30}, {40}}, packRgba(10, 20, 30, 40)},
        {{{10}, {20}, {30}, {40}, {50}}, packRgba(10, 20, 30, 40)},
    };
    for (const Case& c : cases) {
        auto image = ReadSgiImage(dir.write("c.sgi", verbatimRow(c.channels)));
        ASSERT_TRUE(image) << c.channels.size();
        EXPECT_EQ(image->pixels[0], c.pixel) << c.channels.size() << " channels";
    }
}

TEST(ReadSgiImage, FileRowsStayInOrderFromTheBottom) {
    CleanState state;
    TempDir dir;
    SgiHeader h;
    h.xsize = 1;
    h.ysize = 3;
    h.dim = 2;
    // The three bytes are rows 0, 1 and 2 in file order, and the checks expect file row 0 at image
    // row 0 and file row 2 at image row 2.
    auto image = ReadSgiImage(dir.write("rows.sgi", sgiHeader(h) + "\x01\x02\x03"));
    ASSERT_TRUE(image);
    EXPECT_EQ(redOf(image->at(0, 0)), 1u);
    EXPECT_EQ(redOf(image->at(0, 2)), 3u);
}

TEST(ReadSgiImage, TwoByteValuesAreScaledNotMasked) {
    CleanState state;
    TempDir dir;
    SgiHeader h;
    h.type = sgiType(SGI_VERBATIM, 2);
    h.xsize = 4;
    h.dim = 2;
    std::string f = sgiHeader(h);
    // The values are big-endian, and the expected results are value*255/65535 rounded: 0x8000 is
    // about 127.5 and gives 128, while 0x00ff is about 0.99 and gives 1.
    for (unsigned v : {0xffffu, 0x8000u, 0x00ffu, 0u})
        put16(f, v, false);
    auto image = ReadSgiImage(dir.write("wide.sgi", f));
    ASSERT_TRUE(image);
    EXPECT_EQ(redOf(image->pixels[0]), 255u);
    EXPECT_EQ(redOf(image->pixels[1]), 128u);
    EXPECT_EQ(redOf(image->pixels[2]), 1u); // 255 of 65535, not the low byte 255
    EXPECT_EQ(redOf(image->pixels[3]), 0u);
}

TEST(ReadSgiImage, BadFilesShowTheFormatErrorAndStore1002) {
    CleanState state;
    z3LoadMessageText(kCatalogue);
    TempDir dir;
    SgiHeader big;
    big.xsize = 20000;
    big.dim = 2;
    SgiHeader cut;
    cut.xsize = 8;
    cut.ysize = 8;
    cut.dim = 2;
    struct Case {
        const char* what;
        std::string file;
        const char* text;
    };
    // Covers three failure points: a header that cannot be read, a width over the reader's limit
    // with all 20000 data bytes present so that size alone triggers it, and 20 data bytes where 8
    // x 8 needs 64.
    const Case cases[] = {
        {"not an image", "hello, world", "iopen: error on read of image header\n"},
        {"wider than the bound", sgiHeader(big) + std::string(20000, 'x'),
         "ReadSgiImage: image too large (20000 x 1)\n"},
        {"rows cut short", sgiHeader(cut) + std::string(20, 'x'),
         "ReadSgiImage: the file is too short for a 8 x 8 picture\n"},
    };
    // Each case must give exactly one box and leave message 1002 pending with the file's path. The
    // ui state is cleared first so that boxes from earlier cases are not counted.
    for (const Case& c : cases) {
        state.ui.clear();
        const std::string path = dir.write("bad.sgi", c.file);
        EXPECT_FALSE(ReadSgiImage(path)) << c.what;
        ASSERT_EQ(state.ui.boxes.size(), 1u) << c.what;
        EXPECT_EQ(state.ui.boxes[0].caption, "イメージ災害発生(Imgsgi:Open)");
        EXPECT_EQ(state.ui.boxes[0].text, c.text) << c.what;
        PendingMessage pending = z3GetPending();
        EXPECT_TRUE(pending.pending);
        EXPECT_EQ(pending.number, 1002) << c.what;
        EXPECT_EQ(pending.text, "読めません(" + path + ")");
        z3ShowPending(false);
    }
    // A file that does not exist also stores 1002; its box is not checked here.
    EXPECT_FALSE(ReadSgiImage(dir.file("missing.sgi")));
    EXPECT_EQ(z3GetPending().number, 1002);
}

TEST(WriteSgiImage, PicturesReadBackWithTheirChannels) {
    CleanState state;
    TempDir dir;
    for (int channels : {3, 4}) {
        RgbaImage picture = image_fixtures::pattern(37, 21, true);
        const std::string path = dir.file("out" + std::to_string(channels) + ".sgi");
        ASSERT_TRUE(WriteSgiImage(path, picture, channels));
        SgiImage* sgi = iopen(path.c_str(), "r");
        ASSERT_NE(sgi, nullptr);
        // The writer is expected to choose run-length storage with one byte per value, and to
        // store as many channels as asked.
        EXPECT_EQ(sgi->type, sgiType(SGI_RLE, 1));
        EXPECT_EQ(sgi->zsize, unsigned(channels));
        iclose(sgi);
        auto back = ReadSgiImage(path);
        ASSERT_TRUE(back);
        // A three-channel file reads back opaque, so the expected pixels get their top byte set to
        // 0xff. With four channels the pattern's own alpha must survive.
        if (channels == 3)
            for (std::uint32_t& p : picture.pixels)
                p |= 0xff000000u;
        EXPECT_EQ(back->pixels, picture.pixels) << channels;
    }
    EXPECT_TRUE(state.ui.boxes.empty());
    // Only the written files are left: no temporary ones.
    EXPECT_EQ(platform::listDirectory(dir.path()), (std::vector<std::string>{"out3.sgi", "out4.sgi"}));
}

TEST(WriteSgiImage, FailuresLeaveNoFileAndTheOldOneUntouched) {
    CleanState state;
    z3LoadMessageText(kCatalogue);
    TempDir dir;
    const RgbaImage picture = image_fixtures::pattern(8, 8);

    // A path inside a directory that does not exist fails at opening, and the path itself becomes
    // the box text.
    EXPECT_FALSE(WriteSgiImage(dir.file("nodir/x.sgi"), picture));
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "Isave : file can't open");
    EXPECT_EQ(state.ui.boxes[0].text, dir.file("nodir/x.sgi"));

    // A directory in the way: the rename fails and the directory and its content stay.
    state.ui.clear();
    // Writing keep.txt creates taken.sgi as a directory. The listing below also proves that no
    // temporary file is left beside it.
    dir.write("taken.sgi/keep.txt", "keep");
    EXPECT_FALSE(WriteSgiImage(dir.file("taken.sgi"), picture));
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "エラー (1326)");
    EXPECT_EQ(readWhole(dir.file("taken.sgi/keep.txt")), "keep");
    EXPECT_EQ(platform::listDirectory(dir.path()), (std::vector<std::string>{"taken.sgi"}));

    state.ui.clear();
    // Two channels are refused, and no file may appear.
    EXPECT_FALSE(WriteSgiImage(dir.file("two.sgi"), picture, 2));
    EXPECT_FALSE(platform::isReadableFile(dir.file("two.sgi")));
}

TEST(ImageSave, TheExtensionOfTheFileNameChoosesTheFormat) {
    CleanState state;
    TempDir dir;
    // These directories put a known extension before the last slash, which must not count: only
    // the final name's extension chooses the format.
    dir.mkdir("pic.jpg");
    dir.mkdir("pic.sgi");
    const RgbaImage picture = image_fixtures::pattern(16, 16);
    struct Case {
        std::string name;
        SaveResult result;
        const char* magic; // the first bytes written, or null for no file
    };
    // Extensions match in any case, and only .jpg and .sgi are known, so .jpeg and a trailing .png
    // are unknown. The bytes \x01\xda are 474 big-endian, the same magic that sgiHeader writes
    // first.
    const Case cases[] = {
        {"a.jpg", SaveResult::Saved, "\xff\xd8"},        {"b.JPG", SaveResult::Saved, "\xff\xd8"},
        {"c.Jpg", SaveResult::Saved, "\xff\xd8"},        {"d.sgi", SaveResult::Saved, "\x01\xda"},
        {"e.SGI", SaveResult::Saved, "\x01\xda"},        {"f.png", SaveResult::UnknownType, nullptr},
        {"g.jpg.png", SaveResult::UnknownType, nullptr}, {"pic.jpg/h.png", SaveResult::UnknownType, nullptr},
        {"pic.sgi/i", SaveResult::UnknownType, nullptr}, {"j.jpeg", SaveResult::UnknownType, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        EXPECT_EQ(SaveImageFile(path, picture), c.result) << c.name;
        if (c.magic)
            EXPECT_EQ(readWhole(path).substr(0, 2), c.magic) << c.name;
        else
            EXPECT_FALSE(platform::isReadableFile(path)) << c.name;
    }
    // Unknown types are reported only through the result, never with a box.
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(ImageSave, ThumbnailNamesGetA64By64PictureUnlessTooLow) {
    CleanState state;
    TempDir dir;
    dir.mkdir("set_s.d");
    struct Case {
        std::string name;
        int height;
        int expectedSide; // 0: full size
        bool tooSmallBox;
    };
    // A name ending in _s or small before the extension, in any case, gets a 64 x 64 picture. A
    // 50-row picture keeps its size and shows a box, and _s in a directory name does not count.
    const Case cases[] = {
        {"view_s.sgi", 300, 64, false}, {"viewsmall.sgi", 300, 64, false},   {"VIEW_S.SGI", 300, 64, false},
        {"view_s.sgi", 50, 0, true},    {"set_s.d/view.sgi", 300, 0, false}, {"view.sgi", 300, 0, false},
    };
    for (const Case& c : cases) {
        state.ui.clear();
        const RgbaImage picture = image_fixtures::pattern(200, c.height);
        const std::string path = dir.file(c.name);
        ASSERT_EQ(SaveImageFile(path, picture), SaveResult::Saved) << c.name;
        SgiImage* sgi = iopen(path.c_str(), "r");
        ASSERT_NE(sgi, nullptr);
        EXPECT_EQ(sgi->xsize, unsigned(c.expectedSide ? 64 : 200)) << c.name;
        EXPECT_EQ(sgi->ysize, unsigned(c.expectedSide ? 64 : c.height)) << c.name;
        EXPECT_EQ(sgi->zsize, 3u);
        iclose(sgi);
        if (c.tooSmallBox) {
            ASSERT_EQ(state.ui.boxes.size(), 1u);
            EXPECT_EQ(state.ui.boxes[0].text, "イメージが小さい");
            EXPECT_EQ(state.ui.boxes[0].caption, "OnMenuImageSave");
        } else {
            EXPECT_TRUE(state.ui.boxes.empty()) << c.name;
        }
    }
}

TEST(Thumbnail, AveragesABoxAroundEachSourcePoint) {
    // R holds the column, G the row: the average over a box is its centre (rounded down).
    auto ramp = [](int w, int h) {
        RgbaImage image;
        image.width = w;
        image.height = h;
        image.pixels.resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.at(x, y) = packRgba(unsigned(x), unsigned(y), 200);
        return image;
    };
    struct Case {
        int w, h, i, j;
        unsigned r, g;
    };
    // The expected values in the 100-wide case fit a centre of i*100/64 rounded down: 32*100/64 =
    // 50, and the box [49, 51) averages 49.5, stored as 49. Row 63 gives 98, then 97.
    const Case cases[] = {
        // 256 wide: centre 4*i, box [c-2, c+2) averages to c-1 (integer division).
        {256, 256, 10, 20, 39, 79},
        {256, 256, 0, 0, 0, 0}, // box clipped to [0, 2)
        // Under 128: the box is [c-1, c+1).
        {100, 100, 32, 63, 49, 97},
        {10, 64, 63, 1, 8, 0},
        {64, 64, 5, 5, 4, 4},
    };
    for (const Case& c : cases) {
        RgbaImage thumb = makeThumbnail(ramp(c.w, c.h));
        ASSERT_EQ(thumb.width, 64);
        ASSERT_EQ(thumb.height, 64);
        const std::uint32_t p = thumb.at(c.i, c.j);
        EXPECT_EQ(redOf(p), c.r) << c.w << "x" << c.h << " at " << c.i << "," << c.j;
        EXPECT_EQ(greenOf(p), c.g) << c.w << "x" << c.h << " at " << c.i << "," << c.j;
        EXPECT_EQ(blueOf(p), 200u);
        // Every thumbnail pixel is expected to carry alpha 0.
        EXPECT_EQ(alphaOf(p), 0u);
    }
}
