// JPEG, BMP and TIFF decoding from memory and from files, and what bad files give.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "image_fixtures.h"
#include "support/test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// Reinterprets the string's own storage as the byte pointer the decoders take, so the pointer is
// only usable while the string lives and is not modified.
const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// A JPEG made directly with the library, for colour spaces our writer does not produce.
std::string libjpegFile(int width, int height, int components, J_COLOR_SPACE space,
                        const std::vector<std::uint8_t>& samples) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be attached before jpeg_create_compress. On a fatal error the
    // standard manager ends the process, so this helper only suits inputs that encode without
    // trouble.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates and grows the output buffer itself. buffer and size hold the finished
    // file only after jpeg_finish_compress, and the buffer is then released with std::free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // jpeg_set_defaults reads in_color_space and input_components to choose the file's colour
    // space, so both must be set first. JCS_CMYK, for example, gives a four-component file.
    jpeg_set_defaults(&cinfo);
    // Quality 100 with baseline forced keeps quantisation coarse errors small, so the grey test
    // can use a tolerance of 10.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // samples are row-major with the top scanline first, so row y starts at y * width *
        // components. For the 2 x 2 grey call, row 1 starts at index 2. The const_cast only adapts
        // to JSAMPROW; the library reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + std::size_t(y) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied into the string before the library buffer is freed.
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Takes the absolute difference without unsigned wrap-around. near(3, 10, 10) computes 10 - 3 = 7,
// which is within 10.
bool near(unsigned a, unsigned b, unsigned tolerance) {
    return (a > b ? a - b : b - a) <= tolerance;
}

// A BMP file from pixel codes given top row first: palette indices for 1 to 8 bits, the 16- or
// 32-bit word for 16 and 32 bits, 0xRRGGBB for 24 bits.
struct Bmp {
    // 12 selects the short core header with 16-bit sizes. 40 selects the usual header. Larger
    // values such as 108 carry the masks inside the header.
    unsigned headerSize = 40;
    int width = 0;
    int height = 0; // negative: rows stored top first
    unsigned bpp = 24;
    // Written unchanged into the compression field: 0 for plain pixels, 1 for run-length, 3 for
    // bit-field masks.
    unsigned compression = 0;
    std::vector<std::uint32_t> palette = {}; // 0xRRGGBB
    std::vector<std::uint32_t> masks = {};   // written after a 40-byte header, or inside a longer one
    // Goes into the header's colour count. Zero leaves the palette size to the decoder, while
    // shortPalette sets 2 to declare fewer entries than 8 bits can address.
    unsigned colorsUsed = 0;
    std::vector<std::vector<std::uint32_t>> rows = {}; // top first
};

// Appends the low byte first and keeps only the low 16 bits of v. A negative core-header height
// therefore arrives as its 16-bit two's complement.
void le16(std::string& s, unsigned v) {
    s += {char(v & 0xff), char(v >> 8 & 0xff)};
}
// Two le16 halves, low half first, so 0x00ff0000 appends the bytes 00 00 ff 00.
void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xffff);
    le16(s, v >> 16);
}

std::string bmpFile(const Bmp& b) {
    std::string header;
    le32(header, b.headerSize);
    // The core layout is size, width, height, planes and bit count, with no compression or
    // palette-size fields.
    if (b.headerSize == 12) {
        le16(header, unsigned(b.width));
        le16(header, unsigned(b.height));
        le16(header, 1);
        le16(header, b.bpp);
    } else {
        // The fields follow the 40-byte layout: width, height, one plane, bit count, compression,
        // image size left 0, the two resolution fields, colours used, and important colours left
        // 0.
        le32(header, std::uint32_t(b.width));
        le32(header, std::uint32_t(b.height));
        le16(header, 1);
        le16(header, b.bpp);
        le32(header, b.compression);
        le32(header, 0);
        le32(header, 2835);
        le32(header, 2835);
        le32(header, b.colorsUsed);
        le32(header, 0);
        // Inside a longer header the masks follow the first 40 bytes, and resize then pads with
        // zeros. For 108, that is 40 bytes plus 16 bytes of masks, then zeros up to 108.
        if (b.headerSize > 40)
            for (std::uint32_t m : b.masks)
                le32(header, m);
        header.resize(b.headerSize, '\0');
        // With a 40-byte header the masks come after it, outside the size the header declares. The
        // decoder must then find them between header and palette.
        if (b.headerSize == 40)
            for (std::uint32_t m : b.masks)
                le32(header, m);
    }
    // Entries are stored blue, green, red. The core header uses 3-byte entries and the others add
    // a zero fourth byte, which shifts where the pixel data begins.
    for (std::uint32_t c : b.palette) {
        header += {char(c & 0xff), char(c >> 8 & 0xff), char(c >> 16 & 0xff)};
        if (b.headerSize != 12) header += '\0';
    }
    std::string pixels;
    // Rows are padded to whole 4-byte words. Width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes, 9 of pixels and 3 of padding. Width 9 at 1 bit gives 4 bytes.
    const std::size_t stride = (std::size_t(b.width) * b.bpp + 31) / 32 * 4;
    const int rows = int(b.rows.size());
    for (int i = 0; i < rows; ++i) {
        // A positive height means the file stores the bottom row first. Since rows are given top
        // first, they are reversed unless the height is negative.
        const auto& row = b.rows[b.height < 0 ? i : rows - 1 - i];
        std::string line(stride, '\0');
        for (std::size_t x = 0; x < row.size(); ++x) {
            const std::uint32_t v = row[x];
            if (b.bpp == 1 || b.bpp == 2 || b.bpp == 4) {
                const std::size_t bit = x * b.bpp;
                // Sub-byte pixels are packed most significant bits first. At 4 bits, x = 0 shifts
                // by 4 into the high nibble and x = 1 shifts by 0 into the low nibble.
                line[bit / 8] = char(std::uint8_t(line[bit / 8]) | v << (8 - b.bpp - bit % 8));
            } else if (b.bpp == 8) {
                line[x] = char(v);
            } else if (b.bpp % 8 == 0) {
                for (unsigned k = 0; k < b.bpp / 8; ++k)
                    line[x * (b.bpp / 8) + k] = char(v >> (8 * k));
            }
        }
        pixels += line;
    }
    std::string file = "BM";
    // The 14-byte file header holds the total size and, in the field after the reserved zero, the
    // offset of the pixel data past header and palette. For a 4 x 4 24-bit file with a 40-byte
    // header that offset is 54.
    le32(file, std::uint32_t(14 + header.size() + pixels.size()));
    le32(file, 0);
    le32(file, std::uint32_t(14 + header.size()));
    return file + header + pixels;
}

} // namespace

TEST(JpegDecoding, ScanlinesLandBottomRowFirstAndGreyExpandsToRgb) {
    // 2 x 2 grey: the first scanline (top) is black, the second white.
    const std::string file = libjpegFile(2, 2, 1, JCS_GRAYSCALE, {0, 0, 255, 255});
    std::string error;
    auto image = decodeJpegMemory(bytes(file), file.size(), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->height, 2);
    for (int x = 0; x < 2; ++x) {
        // The decoder returns rows bottom first, so y = 1 is the first scanline, which holds the
        // black samples.
        const std::uint32_t top = image->at(x, 1), bottom = image->at(x, 0);
        EXPECT_TRUE(near(redOf(top), 0, 10)) << redOf(top);
        EXPECT_TRUE(near(redOf(bottom), 255, 10)) << redOf(bottom);
        for (std::uint32_t p : {top, bottom}) {
            // Grey input must come back with three equal channels and full opacity.
            EXPECT_EQ(redOf(p), greenOf(p));
            EXPECT_EQ(redOf(p), blueOf(p));
            EXPECT_EQ(alphaOf(p), 255u);
        }
    }
}

TEST(JpegDecoding, OurOwnFilesDecodeCloseToThePicture) {
    // Flat 16 x 16 quadrants survive JPEG coding nearly unchanged away from their edges (where the
    // chroma of neighbours is blended in).
    RgbaImage picture;
    picture.width = 32;
    picture.height = 32;
    picture.pixels.resize(32 * 32);
    // The colour index is (x / 16) + 2 * (y / 16). The pixel at x = 20, y = 5 takes index 1, which
    // is green.
    const std::uint32_t colours[] = {packRgba(200, 30, 40), packRgba(20, 180, 60), packRgba(40, 50, 220),
                                     packRgba(250, 250, 250)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.at(x, y) = colours[(x / 16) + 2 * (y / 16)];
    std::string error;
    auto file = encodeJpegMemory(picture, 95, &error);
    ASSERT_TRUE(file) << error;
    auto image = decodeJpegMemory(bytes(*file), file->size(), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Only x % 16 and y % 16 in the range 3 to 12 are checked. x = 15 is skipped and x =
            // 12 is checked, keeping the comparison away from the quadrant edges.
            if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
            const std::uint32_t want = picture.at(x, y), got = image->at(x, y);
            ASSERT_TRUE(near(redOf(want), redOf(got), 24) && near(greenOf(want), greenOf(got), 24) &&
                        near(blueOf(want), blueOf(got), 24))
                << x << "," << y << std::hex << " want " << want << " got " << got;
            ASSERT_EQ(alphaOf(got), 255u);
        }
}

TEST(JpegDecoding, DamagedFilesGiveNothingAndMessage1002) {
    CleanState state;
    // Defines message 1002 with a %s slot. Each case then expects one box captioned with the
    // number and the slot filled with the file's path.
    z3LoadMessageText("E 1002 読めません(%s)\n");
    TempDir dir;
    const std::string good = *encodeJpegMemory(image_fixtures::pattern(16, 16), 75);
    // The frame header with a size beyond the bound: refused before anything is allocated.
    std::string huge = good;
    // The frame marker is followed by a 2-byte length, a 1-byte precision and a 2-byte big-endian
    // height. Bytes sof + 5 and sof + 6 are therefore the height: 0x4e20, which is 20000.
    const std::size_t sof = huge.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = char(0x4e), huge[sof + 6] = char(0x20); // height 20000
    // An 8 x 8 four-component file with every sample 100, a colour space the reader refuses.
    const std::string cmyk = libjpegFile(8, 8, 4, JCS_CMYK, std::vector<std::uint8_t>(8 * 8 * 4, 100));
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a JPEG", "GIF89a and then some"},
        {"header cut", good.substr(0, 30)},
        {"no image after the tables", good.substr(0, good.find("\xff\xda"))},
        {"too tall", huge},
        {"CMYK", cmyk},
    };
    for (const Case& c : cases) {
        // The boxes are cleared before each case so the count of exactly one box belongs to this
        // file alone.
        state.ui.clear();
        // Every case goes through the file reader under the same name, so the expected text can
        // embed the path.
        const std::string path = dir.write("bad.jpg", c.file);
        EXPECT_FALSE(ReadJpegImage(path)) << c.what;
        ASSERT_EQ(state.ui.boxes.size(), 1u) << c.what;
        EXPECT_EQ(state.ui.boxes[0].caption, "エラー (1002)");
        EXPECT_EQ(state.ui.boxes[0].text, "読めません(" + path + ")");
    }
    state.ui.clear();
    // A file that does not exist also gives a single box for message 1002.
    EXPECT_FALSE(ReadJpegImage(dir.file("missing.jpg")));
    ASSERT_EQ(state.captions(), std::vector<std::string>{"エラー (1002)"});
}

TEST(BmpDecoding, EveryPixelLayoutDecodes) {
    const std::uint32_t red = packRgba(255, 0, 0), green = packRgba(0, 255, 0), blue = packRgba(0, 0, 255),
                        white = packRgba(255, 255, 255), black = packRgba(0, 0, 0);
    struct Case {
        const char* what;
        Bmp bmp;
        std::vector<std::uint32_t> bottomRowFirst;
    };
    // The expected lists are the rows reversed: the bottom row white, black, green, then the top
    // row red, green, blue.
    Bmp rgb24{.width = 3,
              .height = 2,
              .bpp = 24,
              .rows = {{0xff0000, 0x00ff00, 0x0000ff}, {0xffffff, 0, 0x00ff00}}};
    Bmp topDown = rgb24;
    topDown.height = -2;
    Bmp core = rgb24;
    core.headerSize = 12;
    // 0x120000ff is stored as ff 00 00 12, so blue is ff and the fourth byte 0x12 must not appear
    // as alpha. 0x00ff0000 gives red.
    Bmp rgb32{.width = 2, .height = 1, .bpp = 32, .rows = {{0x00ff0000, 0x120000ff}}};
    Bmp pal8{
        .width = 3, .height = 1, .bpp = 8, .palette = {0xff0000, 0x00ff00, 0x0000ff}, .rows = {{2, 0, 1}}};
    Bmp pal4{.width = 3, .height = 1, .bpp = 4, .palette = {0, 0xffffff, 0xff0000}, .rows = {{2, 1, 0}}};
    // Width 9 at 1 bit spills the ninth pixel into a second byte, which tests indices across byte
    // boundaries.
    Bmp pal1{
        .width = 9, .height = 1, .bpp = 1, .palette = {0, 0xffffff}, .rows = {{1, 0, 0, 0, 0, 0, 0, 0, 1}}};
    // Index 200 lies past the two declared entries and must decode as black rather than read
    // beyond the palette.
    Bmp shortPalette{.width = 2,
                     .height = 1,
                     .bpp = 8,
                     .palette = {0xff0000, 0x00ff00},
                     .colorsUsed = 2,
                     .rows = {{1, 200}}};
    // 16 bits without masks is read as 5-5-5. 0x7c00 is the five red bits and 0x001f the five blue
    // bits.
    Bmp rgb555{.width = 2, .height = 1, .bpp = 16, .rows = {{0x7c00, 0x001f}}};
    // With bit-field masks, 0x07e0 sets only the six green bits, and 0xffff sets every bit and so
    // gives white.
    Bmp rgb565{.width = 2,
               .height = 1,
               .bpp = 16,
               .compression = 3,
               .masks = {0xf800, 0x07e0, 0x001f},
               .rows = {{0x07e0, 0xffff}}};
    // The masks sit inside a 108-byte header, the fourth one for alpha. 0x80ff0000 gives red at
    // alpha 128, and 0x000000ff gives blue at alpha 0.
    Bmp v4alpha{.headerSize = 108,
                .width = 2,
                .height = 1,
                .bpp = 32,
                .compression = 3,
                .masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000},
                .rows = {{0x80ff0000, 0x000000ff}}};
    // Every alpha byte is zero here, and the expected pixels are opaque, so an all-zero alpha
    // channel is treated as absent.
    Bmp v4zeroAlpha = v4alpha;
    v4zeroAlpha.rows = {{0x00ff0000, 0x000000ff}};
    const Case cases[] = {
        {"24 bits", rgb24, {white, black, green, red, green, blue}},
        {"24 bits top down", topDown, {white, black, green, red, green, blue}},
        {"core header", core, {white, black, green, red, green, blue}},
        {"32 bits, fourth byte ignored", rgb32, {red, blue}},
        {"8-bit palette", pal8, {blue, red, green}},
        {"4-bit palette", pal4, {red, white, black}},
        {"1-bit palette", pal1, {white, black, black, black, black, black, black, black, white}},
        {"index past a short palette", shortPalette, {green, black}},
        {"16 bits 5-5-5", rgb555, {red, blue}},
        {"16 bits 5-6-5 masks", rgb565, {green, white}},
        {"32 bits with alpha mask", v4alpha, {packRgba(255, 0, 0, 128), packRgba(0, 0, 255, 0)}},
        {"alpha mask left empty", v4zeroAlpha, {red, blue}},
    };
    for (const Case& c : cases) {
        const std::string file = bmpFile(c.bmp);
        std::string error;
        auto image = decodeBmpMemory(bytes(file), file.size(), &error);
        ASSERT_TRUE(image) << c.what << ": " << error;
        EXPECT_EQ(image->width, c.bmp.width) << c.what;
        // A top-down file still yields a positive height.
        EXPECT_EQ(image->height, std::abs(c.bmp.height)) << c.what;
        EXPECT_EQ(image->pixels, c.bottomRowFirst) << c.what;
    }
}

TEST(BmpDecoding, BadFilesAreRefused) {
    // A complete 4 x 4 24-bit file. Each failing case changes one thing from it.
    Bmp good{
        .width = 4, .height = 4, .bpp = 24, .rows = std::vector<std::vector<std::uint32_t>>(4, {1, 2, 3, 4})};
    const std::string file = bmpFile(good);
    Bmp rle = good;
    rle.compression = 1;
    Bmp bits = good;
    // At 7 bits bmpFile writes rows of zeros with 7-bit strides, so only the bit count is wrong.
    bits.bpp = 7;
    Bmp wide = good;
    // Width 20000 makes rows of (480000 + 31) / 32 * 4 = 60000 bytes, and bmpFile writes all four.
    // The file is complete, so any refusal comes from the width bound, not from missing data.
    wide.width = 20000;
    Bmp zero = good;
    zero.width = 0;
    // Bit-field masks combined with 24 bits per pixel.
    Bmp masks24 = good;
    masks24.compression = 3;
    masks24.masks = {0xff, 0xff00, 0xff0000};
    std::string bigHeader = file;
    // Bytes 14 to 17 are the header size. Setting the lowest and highest of them gives 0x7f0000f0,
    // far beyond the file.
    bigHeader[14] = char(0xf0), bigHeader[17] = char(0x7f);
    std::string farPixels = file;
    // Bytes 10 to 13 are the pixel offset. The original 54 becomes 0x7f0000ff.
    farPixels[10] = char(0xff), farPixels[13] = char(0x7f);
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a bitmap", "PK\x03\x04 something"},
        {"pixels cut", file.substr(0, file.size() - 5)},
        {"header cut", file.substr(0, 30)},
        {"header larger than the file", bigHeader},
        {"pixels past the end", farPixels},
        {"run-length compression", bmpFile(rle)},
        {"7 bits per pixel", bmpFile(bits)},
        {"wider than the bound", bmpFile(wide)},
        {"no width", bmpFile(zero)},
        {"masks with 24 bits", bmpFile(masks24)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeBmpMemory(bytes(c.file), c.file.size(), &error)) << c.what;
        // Each refusal must also leave a reason in the error string.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ImageFiles, TheExtensionChoosesTheDecoder) {
    CleanState state;
    z3LoadMessageText("E 1002 読めません(%s)\n");
    TempDir dir;
    struct Case {
        const char* name;
        ImageFormat format;
    };
    // Matching ignores case, and only .jpg, .tif, .tiff and .bmp are recognised. Everything else,
    // including .jpeg, .rgb, no extension and a directory named x.jpg, selects SGI, since only the
    // final name's last extension counts.
    const Case cases[] = {
        {"a.jpg", ImageFormat::Jpeg},    {"a.JPG", ImageFormat::Jpeg}, {"a.tif", ImageFormat::Tiff},
        {"a.TIFF", ImageFormat::Tiff},   {"a.bmp", ImageFormat::Bmp},  {"a.sgi", ImageFormat::Sgi},
        {"a.rgb", ImageFormat::Sgi},     {"a", ImageFormat::Sgi},      {"x.jpg/a.sgi", ImageFormat::Sgi},
        {"a.jpg.sgi", ImageFormat::Sgi}, {"a.jpeg", ImageFormat::Sgi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageFormatOf(c.name), c.format) << c.name;

    // The same picture under three names: only the one whose extension matches its content decodes.
    const std::string jpeg = *encodeJpegMemory(image_fixtures::pattern(8, 8), 75);
    // The bytes are the same in each case, so only the name decides which decoder runs, and only
    // the JPEG decoder accepts them.
    EXPECT_TRUE(ReadImageFile(dir.write("p.JPG", jpeg)));
    EXPECT_FALSE(ReadImageFile(dir.write("p.bmp", jpeg)));
    EXPECT_FALSE(ReadImageFile(dir.write("p.jpg.sgi", jpeg)));
    const std::string bmp = bmpFile(Bmp{.width = 1, .height = 1, .bpp = 24, .rows = {{0x102030}}});
    auto image = ReadImageFile(dir.write("q.BMP", bmp));
    ASSERT_TRUE(image);
    // 0x102030 is written as the bytes 30 20 10 and must come back as red 0x10, green 0x20, blue
    // 0x30.
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>{packRgba(0x10, 0x20, 0x30)});
}

TEST(TiffDecoding, BadFilesGiveNothingAndMessage1002) {
    CleanState state;
    z3LoadMessageText("E 1002 読めません(%s)\n");
    TempDir dir;
    // A little-endian header whose first directory lies past the end of the file.
    const std::string lying("II*\0\x00\x10\x00\x00", 8);
    // Each input is tried twice: the memory decoder must fill the error string, and the file
    // reader must show one box captioned 1002.
    for (const std::string& file : {std::string(), std::string("not a tiff"), lying}) {
        state.ui.clear();
        std::string error;
        EXPECT_FALSE(decodeTiffMemory(bytes(file), file.size(), &error));
        EXPECT_FALSE(error.empty());
        const std::string path = dir.write("bad.tif", file);
        EXPECT_FALSE(ReadTiffImage(path));
        EXPECT_EQ(state.captions(), std::vector<std::string>{"エラー (1002)"});
    }
}
