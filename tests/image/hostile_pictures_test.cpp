// Pictures that declare more than their file can hold, more pixels than the limit allows, or end
// early: refused before the picture is allocated, through the usual message 1002.
#include "image/image_io.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "image_fixtures.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include "sgi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

// Passed to posix_spawn so the child runs with the test's environment.
extern char** environ;

namespace {

// VISTRA_SOURCE_DIR locates the fixtures in the source tree, wherever the test runs.
const std::string kFixtures = std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/image/";

const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

using Decoder = std::optional<RgbaImage> (*)(const std::uint8_t*, std::size_t, std::string*, int, long long);

// The hostile fixtures: a few hundred bytes each, declaring up to 16384 x 16384 pixels.
struct Hostile {
    const char* file;
    Decoder decode;
    // Selects between the two reporting paths checked in TheReadersReportThemAsMessage1002.
    bool sgi; // SGI files show the format's box and keep message 1002 pending
};
const Hostile kHostile[] = {
    {"huge_verbatim.sgi", decodeSgiMemory,
     true},                                    // 108 bytes: the header of an uncompressed 16384 x 16384 x 3
    {"short_rows.sgi", decodeSgiMemory, true}, // run-length rows of 2 bytes for 16384 values each
    {"huge.tif", decodeTiffMemory, false},     // 122 bytes: one 4-byte strip for 16384 x 16384
    {"huge_baseline.jpg", decodeJpegMemory, false},    // a 16 x 16 picture whose frame says 16384 x 16384
    {"huge_progressive.jpg", decodeJpegMemory, false}, // the same, progressive
};

struct ChildRun {
    int status = -1; // exit status; -1 when killed by a signal
    // Taken from ru_maxrss, which Linux reports in KiB. It stays 0 when spawning or waiting fails.
    long maxResidentKiB = 0;
};

// Runs a program and reports its exit status and the largest resident size it reached.
ChildRun runMeasured(const std::vector<std::string>& argv) {
    // posix_spawn needs a null-terminated array of char*. args[0] is used as a path, since
    // posix_spawn does not search PATH.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ChildRun run;
    pid_t pid = -1;
    // On a failed spawn the result keeps status -1 and size 0, which the callers' checks then
    // report.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return run;
    int status = 0;
    struct rusage usage {};
    // wait4 both reaps the child and returns its resource usage, which is where the peak resident
    // size comes from.
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.maxResidentKiB = usage.ru_maxrss;
    // A child killed by a signal leaves status at -1.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

} // namespace

TEST(HostilePictures, DeclaredSizesTheFileCannotHoldAreRefused) {
    for (const Hostile& h : kHostile) {
        const std::string file = readWhole(kFixtures + h.file);
        ASSERT_FALSE(file.empty()) << h.file;
        // Under 2000 bytes, none of these files can hold the data its declared size needs, so the
        // decoder must refuse on size alone.
        ASSERT_LT(file.size(), 2000u) << h.file;
        std::string error;
        EXPECT_FALSE(h.decode(bytes(file), file.size(), &error, kMaxImageSide, kDefaultMaxImagePixels))
            << h.file;
        EXPECT_FALSE(error.empty()) << h.file;
    }
}

TEST(HostilePictures, TheReadersReportThemAsMessage1002) {
    CleanState state;
    z3LoadMessageText("E 1002 読めません(%s)\n");
    for (const Hostile& h : kHostile) {
        state.ui.clear();
        const std::string path = kFixtures + h.file;
        EXPECT_FALSE(ReadImageFile(path)) << h.file;
        ASSERT_EQ(state.ui.boxes.size(), 1u) << h.file;
        // SGI failures show the format's own box, which mentions the declared 16384-wide size, and
        // leave message 1002 pending with the path. z3ShowPending(false) is called before the next
        // file.
        if (h.sgi) {
            EXPECT_NE(state.ui.boxes[0].text.find("16384 x "), std::string::npos) << state.ui.boxes[0].text;
            const PendingMessage pending = z3GetPending();
            EXPECT_EQ(pending.number, 1002) << h.file;
            EXPECT_EQ(pending.text, "読めません(" + path + ")") << h.file;
            z3ShowPending(false);
        } else {
            // The other formats show message 1002 directly, with the path filled in.
            EXPECT_EQ(state.ui.boxes[0].text, "読めません(" + path + ")") << h.file;
        }
    }
}

// As a user sees it: vistra-tool fails on each file, and stays small while doing so (each file
// claims a picture of 1 GiB).
TEST(HostilePictures, ConvertingThemFailsWithoutTakingTheMemory) {
    TempDir dir;
    for (const Hostile& h : kHostile) {
        const ChildRun run =
            runMeasured({VISTRA_TOOL, "image", kFixtures + h.file, "-o", dir.file("out.sgi")});
        EXPECT_EQ(run.status, 1) << h.file;
        // A positive size shows the measurement took place. The limit of 300 MiB is far below the
        // 1 GiB each file declares.
        EXPECT_GT(run.maxResidentKiB, 0) << h.file;
        EXPECT_LT(run.maxResidentKiB, 300 * 1024) << h.file;
        // A failed conversion must not leave an output file.
        EXPECT_FALSE(platform::isReadableFile(dir.file("out.sgi"))) << h.file;
    }
}

TEST(HostilePictures, JpegFilesThatEndEarlyAreRefusedNotPaddedWithGrey) {
    // A picture with detail everywhere, so every part of the file carries data.
    const RgbaImage picture = image_fixtures::pattern(96, 64);
    const std::string baseline = *encodeJpegMemory(picture, 90);
    // The same as a progressive file, through the library.
    std::vector<std::uint8_t> rgb;
    // The picture's rows are stored bottom first, while the library takes the top scanline first,
    // so y runs downwards here.
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
            for (unsigned v : {redOf(picture.at(x, y)), greenOf(picture.at(x, y)), blueOf(picture.at(x, y))})
                rgb.push_back(std::uint8_t(v));
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Progression is set after jpeg_set_defaults, which would otherwise reset the scan script, and
    // before compression starts.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW row = rgb.data() + std::size_t(y) * picture.width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::string progressive(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);

    for (const std::string* whole : {&baseline, &progressive}) {
        // The uncut file must decode first, so each failure below is caused by the cut alone.
        ASSERT_TRUE(decodeJpegMemory(bytes(*whole), whole->size())); // the whole file is fine
        // The first start-of-scan marker, where the coded data begins.
        const std::size_t scan = whole->find("\xff\xda");
        ASSERT_NE(scan, std::string::npos);
        struct Cut {
            const char* what;
            std::string file;
        };
        const Cut cuts[] = {
            {"cut in the first scan", whole->substr(0, scan + (whole->size() - scan) / 4)},
            {"cut before the end marker", whole->substr(0, whole->size() - 2)},
            // Bytes of the first scan's data replaced by a marker: the data segment ends early.
            {"marker inside the data", whole->substr(0, scan + 40) + "\xff\xd9" + whole->substr(scan + 42)},
        };
        for (const Cut& c : cuts) {
            std::string error;
            EXPECT_FALSE(decodeJpegMemory(bytes(c.file), c.file.size(), &error))
                << c.what << (whole == &baseline ? " (baseline)" : " (progressive)");
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

TEST(PictureLimits, MorePixelsThanTheLimitAreRefusedInEveryFormat) {
    TempDir dir;
    const RgbaImage picture = image_fixtures::pattern(40, 30); // 1200 pixels
    ASSERT_TRUE(WriteSgiImage(dir.file("p.sgi"), picture));
    ASSERT_TRUE(WriteJpegImage(dir.file("p.jpg"), picture));
    // TIFF and BMP through the independent converters (netpbm).
    image_fixtures::Pnm pnm = image_fixtures::toPnm(picture);
    const std::string ppm = dir.write("p.ppm", image_fixtures::writePnm(pnm));
    ASSERT_EQ(image_fixtures::run({"pnmtotiff", ppm}, dir.file("p.tif")), 0);
    ASSERT_EQ(image_fixtures::run({"ppmtobmp", ppm}, dir.file("p.bmp")), 0);
    const std::pair<const char*, Decoder> files[] = {{"p.sgi", decodeSgiMemory},
                                                     {"p.jpg", decodeJpegMemory},
                                                     {"p.tif", decodeTiffMemory},
                                                     {"p.bmp", decodeBmpMemory}};
    for (const auto& [name, decode] : files) {
        const std::string file = readWhole(dir.file(name));
        std::string error;
        // 40 x 30 is exactly 1200 pixels: a limit of 1200 admits it and 1199 refuses it, with both
        // sizes named in the error.
        EXPECT_TRUE(decode(bytes(file), file.size(), &error, kMaxImageSide, 1200)) << name << ": " << error;
        EXPECT_FALSE(decode(bytes(file), file.size(), &error, kMaxImageSide, 1199)) << name;
        EXPECT_NE(error.find("40 x 30"), std::string::npos) << name << ": " << error;
    }
}

TEST(PictureLimits, TheEnvironmentKeySetsTheLimitOnceRead) {
    TempDir dir;
    struct Case {
        const char* line;
        long long limit;
    };
    const Case cases[] = {
        {"IMAGE_MAX_MEGAPIXELS = 2\n", 2 * kMegapixel},
        {"IMAGE_MAX_MEGAPIXELS = 300\n", 300 * kMegapixel},
        {"IMAGE_MAX_MEGAPIXELS = 0\n", kDefaultMaxImagePixels},
        {"IMAGE_MAX_MEGAPIXELS = -5\n", kDefaultMaxImagePixels},
        {"UNIT = m\n", kDefaultMaxImagePixels},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so every case starts with the environment unread.
        CleanState state;
        EXPECT_EQ(imagePixelLimit(), kDefaultMaxImagePixels) << "before the environment is read";
        EXPECT_FALSE(e3IsLoaded()) << "asking for the limit does not read the environment";
        state.setOrvenEnv(dir.write("odbms.set", std::string("HOME_PATH = .\n") + c.line));
        // Reading any key loads the environment, and only after that does the limit reflect the
        // file.
        ASSERT_TRUE(e3GetEnvParam(EnvKey::UNIT));
        EXPECT_EQ(imagePixelLimit(), c.limit) << c.line;
    }
    // 8192 x 8192 = 67108864 pixels.
    EXPECT_EQ(kDefaultMaxImagePixels, 8192LL * 8192);
}

TEST(PictureLimits, SgiRowsThatCannotFillTheWidthAreRefused) {
    // Run-length rows: 2 bytes (one run unit and its value) give at most 127 values.
    for (const auto& [xsize, rowBytes, ok] : {std::tuple{127u, 2u, true}, std::tuple{128u, 2u, false},
                                              std::tuple{254u, 4u, true}, std::tuple{255u, 4u, false}}) {
        image_fixtures::SgiHeader h;
        // The type and dimension fields select a run-length file with two-byte... one byte per
        // value, two dimensions and a single channel, so each row has one start and one length
        // entry.
        h.type = 0x0101;
        h.dim = 2;
        h.xsize = xsize;
        h.ysize = 2;
        std::string file = image_fixtures::sgiHeader(h);
        // The 512-byte header is followed by two tables of two 4-byte entries each, so the data
        // begins at 528. Both rows point at the same bytes.
        const std::uint32_t data = 512 + 2 * 8;
        for (int i = 0; i < 2; ++i)
            image_fixtures::put32(file, data, false);
        for (int i = 0; i < 2; ++i)
            image_fixtures::put32(file, rowBytes, false);
        for (unsigned b = 0; b < rowBytes; b += 2)
            file += std::string{char(0x7f), char(0x55)};
        std::string error;
        auto image = decodeSgiMemory(bytes(file), file.size(), &error);
        EXPECT_EQ(image.has_value(), ok) << xsize << ": " << error;
        if (image) {
            // The last column of the top row must hold the repeated value.
            EXPECT_EQ(redOf(image->at(int(xsize) - 1, 1)), 0x55u);
        }
    }
}

TEST(PictureLimits, VistraToolTakesTheLimitFromTheEnvironmentFileNamed) {
    TempDir dir;
    // 1100 x 1000 pixels: more than one unit of 2^20.
    const std::string jpeg = *encodeJpegMemory(image_fixtures::pattern(1100, 1000), 50);
    const std::string in = dir.write("big.jpg", jpeg);
    const std::string one = dir.write("one.set", "HOME_PATH = .\nIMAGE_MAX_MEGAPIXELS = 1\n");
    const std::string two = dir.write("two.set", "HOME_PATH = .\nIMAGE_MAX_MEGAPIXELS = 2\n");
    EXPECT_EQ(runMeasured({VISTRA_TOOL, "image", "--env", one, in, "-o", dir.file("a.sgi")}).status, 1);
    EXPECT_FALSE(platform::isReadableFile(dir.file("a.sgi")));
    // With the larger limit the same file converts and the output exists.
    EXPECT_EQ(runMeasured({VISTRA_TOOL, "image", "--env", two, in, "-o", dir.file("b.sgi")}).status, 0);
    EXPECT_TRUE(platform::isReadableFile(dir.file("b.sgi")));
}
