// Our files against independent programs: netpbm's SGI, BMP and TIFF converters and libjpeg-turbo's
// djpeg and cjpeg (packages netpbm and libjpeg-turbo-progs, see scripts/install-deps.sh).
#include "image/image_io.h"

#include "image_fixtures.h"
#include "support/test_support.h"

#include "sgi.h"

#include <fstream>
#include <gtest/gtest.h>

using image_fixtures::parsePnm;
using image_fixtures::Pnm;
using image_fixtures::toPnm;
using image_fixtures::writePnm;
using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Runs a converter on `input` and parses the PNM it prints.
Pnm convertToPnm(const TempDir& dir, std::vector<std::string> argv) {
    // The converter's output goes to converted.pnm in the directory, so each call overwrites the
    // last.
    const std::string out = dir.file("converted.pnm");
    const int status = image_fixtures::run(argv, out);
    // The check does not stop the test when the tool fails. The caller's ASSERTs on width and
    // height then report the empty result.
    EXPECT_EQ(status, 0) << argv[0] << " failed; is it installed (scripts/install-deps.sh)?";
    return parsePnm(readWhole(out));
}

// Runs a converter that prints a file of another format and writes it to `name`.
std::string convertFromPnm(const TempDir& dir, const std::vector<std::string>& argv,
                           const std::string& name) {
    // Each call with the same name reuses one path and overwrites the previous output.
    const std::string out = dir.file(name);
    EXPECT_EQ(image_fixtures::run(argv, out), 0)
        << argv[0] << " failed; is it installed (scripts/install-deps.sh)?";
    return out;
}

// The PNM's samples as a picture, for comparing with what our decoders give (grey as R = G = B).
std::vector<std::uint32_t> pixelsOf(const Pnm& pnm) {
    // Rows come out bottom first to match the decoders. y counts from the bottom and top = height
    // - 1 - y, so for height 23, y = 0 reads PNM row 22.
    std::vector<std::uint32_t> pixels(std::size_t(pnm.width) * pnm.height);
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x) {
            const int top = pnm.height - 1 - y;
            const unsigned r = pnm.sample(x, top, 0);
            pixels[std::size_t(y) * pnm.width + x] =
                pnm.channels == 1 ? packRgba(r, r, r)
                                  : packRgba(r, pnm.sample(x, top, 1), pnm.sample(x, top, 2));
        }
    return pixels;
}

Pnm greyPnm(int width, int height) {
    Pnm pnm;
    pnm.width = width;
    pnm.height = height;
    pnm.channels = 1;
    pnm.maxval = 255;
    for (int i = 0; i < width * height; ++i)
        pnm.samples.push_back(unsigned(i * 37 % 256));
    return pnm;
}

} // namespace

TEST(ExternalTools, OurSgiPicturesReadIdenticallyWithSgitopnm) {
    CleanState state;
    TempDir dir;
    const RgbaImage picture = image_fixtures::pattern(45, 23);
    const std::string path = dir.file("ours.sgi");
    ASSERT_TRUE(WriteSgiImage(path, picture));
    Pnm pnm = convertToPnm(dir, {"sgitopnm", "-quiet", path});
    ASSERT_EQ(pnm.width, 45);
    ASSERT_EQ(pnm.height, 23);
    ASSERT_EQ(pnm.channels, 3);
    // Compared exactly, since SGI stores the samples without loss.
    EXPECT_EQ(pnm.samples, toPnm(picture).samples);
}

TEST(ExternalTools, OurTwoByteFilesOfBothStorageKindsReadIdenticallyWithSgitopnm) {
    TempDir dir;
    const unsigned w = 19, h = 7;
    auto value = [](unsigned x, unsigned y, unsigned z) {
        // The lowest value is at x = 6, y = 0, z = 0: 6 * 3001 = 18006. The first six columns give
        // the highest, 60000 - 0, and no other column reaches it (the largest is 18 * 3001 + 6 *
        // 17 + 2 * 5 = 54130).
        return std::uint16_t(x < 6 ? 60000 - z : x * 3001 + y * 17 + z * 5);
    };
    for (unsigned storage : {SGI_RLE, SGI_VERBATIM}) {
        const std::string path = dir.file("wide.sgi");
        SgiImage* out = iopen(path.c_str(), "w", sgiType(storage, 2), 3, w, h, 3);
        ASSERT_NE(out, nullptr);
        std::vector<std::uint16_t> row(w);
        for (unsigned z = 0; z < 3; ++z)
            for (unsigned y = 0; y < h; ++y) {
                for (unsigned x = 0; x < w; ++x)
                    row[x] = value(x, y, z);
                // putrow returns how many values it stored for row y of channel z, which must be
                // the whole width.
                ASSERT_EQ(putrow(out, row, y, z), int(w));
            }
        // The header holds the range of the values written; sgitopnm maps min to black and max to
        // white, so declare the full range for an unchanged picture.
        EXPECT_EQ(out->min, 6u * 3001);
        EXPECT_EQ(out->max, 60000u);
        // The range is overwritten after the rows and before iclose.
        out->min = 0;
        out->max = 65535;
        ASSERT_EQ(iclose(out), 0);
        Pnm pnm = convertToPnm(dir, {"sgitopnm", "-quiet", path});
        ASSERT_EQ(pnm.width, int(w)) << storage;
        ASSERT_EQ(pnm.height, int(h));
        ASSERT_EQ(pnm.channels, 3);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                for (unsigned z = 0; z < 3; ++z)
                    ASSERT_EQ(pnm.sample(int(x), int(h - 1 - y), int(z)), value(x, y, z))
                        << "storage " << storage << " at " << x << "," << y << "," << z;
    }
}

TEST(ExternalTools, PnmtosgiFilesReadIdenticallyWithOurs) {
    CleanState state;
    TempDir dir;
    const Pnm colour = toPnm(image_fixtures::pattern(31, 17));
    const Pnm grey = greyPnm(13, 9);
    Pnm wide = colour;
    // Spreads the 8-bit samples over 16 bits. A sample of 100 becomes 25777.
    wide.maxval = 65535;
    for (unsigned& s : wide.samples)
        s = s * 257 + 77;
    for (const Pnm* source : {&colour, &grey, static_cast<const Pnm*>(&wide)})
        for (const char* storage : {"-rle", "-verbatim"}) {
            SCOPED_TRACE(testing::Message()
                         << storage << " channels " << source->channels << " maxval " << source->maxval);
            const std::string pnmPath = dir.write("in.pnm", writePnm(*source));
            const std::string sgiPath =
                convertFromPnm(dir, {"pnmtosgi", "-quiet", storage, pnmPath}, "theirs.sgi");
            auto image = ReadSgiImage(sgiPath);
            ASSERT_TRUE(image);
            Pnm expected = *source;
            if (source->maxval > 255)
                for (unsigned& s : expected.samples)
                    s = (s * 255 + 32767) / 65535;
            EXPECT_EQ(image->pixels, pixelsOf(expected));
        }
    // None of the six conversions may show a message box.
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(ExternalTools, OurJpegFilesDecodeWithDjpegAsWithOurs) {
    CleanState state;
    TempDir dir;
    const RgbaImage picture = image_fixtures::pattern(40, 24);
    const std::string path = dir.file("ours.jpg");
    ASSERT_TRUE(WriteJpegImage(path, picture));
    Pnm pnm = convertToPnm(dir, {"djpeg", "-pnm", path});
    ASSERT_EQ(pnm.width, 40);
    ASSERT_EQ(pnm.height, 24);
    ASSERT_EQ(pnm.channels, 3);
    auto ours = ReadJpegImage(path);
    ASSERT_TRUE(ours);
    // Exact equality: our decoder and djpeg must produce the same samples, with no tolerance.
    EXPECT_EQ(ours->pixels, pixelsOf(pnm));
}

TEST(ExternalTools, CjpegFilesDecodeWithOursAsWithDjpeg) {
    CleanState state;
    TempDir dir;
    for (const Pnm& source : {toPnm(image_fixtures::pattern(33, 19)), greyPnm(21, 11)}) {
        const std::string pnmPath = dir.write("in.pnm", writePnm(source));
        for (std::vector<std::string> options :
             {std::vector<std::string>{}, {"-progressive"}, {"-grayscale"}}) {
            std::vector<std::string> argv = {"cjpeg", "-quality", "90"};
            argv.insert(argv.end(), options.begin(), options.end());
            argv.push_back(pnmPath);
            const std::string jpg = convertFromPnm(dir, argv, "theirs.jpg");
            Pnm decoded = convertToPnm(dir, {"djpeg", "-pnm", jpg});
            auto ours = ReadJpegImage(jpg);
            ASSERT_TRUE(ours);
            EXPECT_EQ(ours->pixels, pixelsOf(decoded))
                << source.channels << " " << (options.empty() ? "" : options[0]);
        }
    }
}

TEST(ExternalTools, PpmtobmpFilesReadIdenticallyWithOurs) {
    CleanState state;
    TempDir dir;
    // Few colours, so that every palette depth can hold them.
    Pnm two = toPnm(image_fixtures::pattern(11, 5));
    for (std::size_t i = 0; i < two.samples.size(); ++i)
        two.samples[i] = ((i / 3) % 3 == 0) ? 255 : 0;
    Pnm sixteen = two;
    for (std::size_t i = 0; i < sixteen.samples.size(); ++i)
        sixteen.samples[i] = unsigned((i / 3 * 5 + i % 3) % 4) * 80;
    const Pnm full = toPnm(image_fixtures::pattern(23, 9));
    struct Case {
        const Pnm* source;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {&full, {"-bpp=24"}},   {&full, {"-bpp=24", "-os2"}}, {&sixteen, {"-bpp=8"}},
        {&sixteen, {"-bpp=4"}}, {&two, {"-bpp=1"}},           {&sixteen, {"-bpp=8", "-os2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"ppmtobmp", "-quiet"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(dir.write("in.ppm", writePnm(*c.source)));
        const std::string bmp = convertFromPnm(dir, argv, "theirs.bmp");
        auto image = ReadBmpImage(bmp);
        ASSERT_TRUE(image) << c.options[0];
        EXPECT_EQ(image->pixels, pixelsOf(*c.source))
            << c.options[0] << (c.options.size() > 1 ? c.options[1] : "");
    }
    // Every layout must read without a message box.
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(ExternalTools, PnmtotiffFilesReadIdenticallyWithOurs) {
    CleanState state;
    TempDir dir;
    const Pnm colour = toPnm(image_fixtures::pattern(29, 14));
    const Pnm grey = greyPnm(17, 6);
    for (const Pnm* source : {&colour, &grey})
        for (const char* compression : {"-none", "-lzw", "-packbits"}) {
            const std::string tif = convertFromPnm(
                dir, {"pnmtotiff", "-quiet", compression, dir.write("in.pnm", writePnm(*source))},
                "theirs.tif");
            auto image = ReadTiffImage(tif);
            ASSERT_TRUE(image) << compression;
            // pnmtotiff writes the grey source as one channel, which pixelsOf expands to equal R,
            // G and B.
            EXPECT_EQ(image->pixels, pixelsOf(*source)) << compression << " channels " << source->channels;
        }
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(VistraToolImage, ConvertsBetweenFormatsWithItsExitStatus) {
    TempDir dir;
    const RgbaImage picture = image_fixtures::pattern(20, 12);
    const std::string bmp =
        convertFromPnm(dir, {"ppmtobmp", "-quiet", dir.write("in.ppm", writePnm(toPnm(picture)))}, "in.bmp");
    auto tool = [&](std::vector<std::string> args) {
        // VISTRA_TOOL is the path of the program under test. Its printed output goes to tool.out.
        args.insert(args.begin(), VISTRA_TOOL);
        return image_fixtures::run(args, dir.file("tool.out"));
    };
    EXPECT_EQ(tool({"image", bmp, "-o", dir.file("out.sgi")}), 0);
    EXPECT_EQ(tool({"image", dir.file("out.sgi"), "-o", dir.file("out.JPG")}), 0);
    auto sgi = ReadSgiImage(dir.file("out.sgi"));
    ASSERT_TRUE(sgi);
    // SGI is lossless, so the BMP picture must come back exactly. For the JPEG only the size is
    // checked.
    EXPECT_EQ(sgi->pixels, pixelsOf(toPnm(picture)));
    Pnm jpeg = convertToPnm(dir, {"djpeg", "-pnm", dir.file("out.JPG")});
    EXPECT_EQ(jpeg.width, 20);
    EXPECT_EQ(jpeg.height, 12);

    // Alpha survives an SGI to SGI conversion.
    const RgbaImage translucent = image_fixtures::pattern(9, 5, true);
    // Written with four channels, so the alpha of the translucent pattern is stored.
    ASSERT_TRUE(WriteSgiImage(dir.file("alpha.sgi"), translucent, 4));
    EXPECT_EQ(tool({"image", dir.file("alpha.sgi"), "-o", dir.file("alpha2.SGI")}), 0);
    auto withAlpha = ReadSgiImage(dir.file("alpha2.SGI"));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->pixels, translucent.pixels);

    // A missing or undecodable input exits with 1 and must not leave x.sgi behind.
    EXPECT_EQ(tool({"image", dir.file("missing.sgi"), "-o", dir.file("x.sgi")}), 1);
    EXPECT_EQ(tool({"image", dir.write("junk.jpg", "junk"), "-o", dir.file("x.sgi")}), 1);
    EXPECT_FALSE(std::ifstream(dir.file("x.sgi")).good());
    // Usage errors exit with 2: no input, no -o, -o without a name, an unsupported output
    // extension, an extra argument, and an unknown option.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"image"},
                                               {"image", bmp},
                                               {"image", bmp, "-o"},
                                               {"image", bmp, "-o", dir.file("x.png")},
                                               {"image", bmp, "-o", dir.file("x.sgi"), "extra"},
                                               {"image", "--bogus", bmp, "-o", dir.file("x.sgi")}})
        EXPECT_EQ(tool(args), 2) << args.size();
    EXPECT_FALSE(std::ifstream(dir.file("x.sgi")).good());
}
