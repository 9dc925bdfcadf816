// The SGI file module: headers, rows, both storage kinds and byte orders, and files that lie.
#include "sgi.h"

#include "image/module.h"
#include "image_fixtures.h"
#include "platform/lifecycle.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using image_fixtures::put16;
using image_fixtures::put32;
using image_fixtures::sgiHeader;
using image_fixtures::SgiHeader;
using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Gathers every reported text and removes its handler on destruction, so no later call reaches a
// destroyed object.
struct ErrorCatcher {
    std::string text;
    ErrorCatcher() {
        sgiSetErrorHandler([this](const std::string& t) { text += t; });
    }
    ~ErrorCatcher() { sgiSetErrorHandler(nullptr); }
};

// Gives each position a value that also depends on the channel. Columns with x % 9 below 4 share
// 1000+z, making runs of four. Narrow values keep the low byte (1000 gives 232), and wide ones are
// multiplied by 61 and cut to 16 bits.
std::uint16_t valueAt(unsigned x, unsigned y, unsigned z, bool wide) {
    unsigned v = x * 31 + y * 7 + z * 101 + (x / 5) * 3;
    if (x % 9 < 4) v = 1000 + z; // runs, so that coding has repeats to find
    return std::uint16_t(wide ? v * 61 : v & 0xff);
}

// Reads big-endian numbers from the file text. Each char passes through uint8_t so that bytes
// above 0x7f are not sign-extended.
unsigned be16(const std::string& s, std::size_t at) {
    return unsigned(std::uint8_t(s[at])) << 8 | std::uint8_t(s[at + 1]);
}
std::uint32_t be32(const std::string& s, std::size_t at) {
    return std::uint32_t(be16(s, at)) << 16 | be16(s, at + 2);
}

} // namespace

TEST(SgiFile, WrittenRowsReadBackForEveryKind) {
    TempDir dir;
    struct Shape {
        unsigned dim, x, y, z, storedDim;
    };
    // storedDim is the dimension the writer is expected to keep: dim 3 with one channel becomes 2,
    // and dim 1 stays 1 even when five channels are requested.
    const Shape shapes[] = {{1, 40, 1, 1, 1},  {2, 40, 6, 1, 2}, {3, 40, 6, 1, 2}, {3, 13, 4, 3, 3},
                            {3, 300, 3, 4, 3}, {3, 7, 2, 5, 3},  {1, 9, 5, 5, 1},  {2, 9, 5, 5, 2}};
    // Each shape runs with both storage kinds and with one or two bytes per value. The 300-wide
    // shape makes coded rows long enough to need several packets.
    for (unsigned storage : {SGI_VERBATIM, SGI_RLE})
        for (unsigned bpc : {1u, 2u})
            for (const Shape& s : shapes) {
                SCOPED_TRACE(testing::Message() << "storage " << storage << " bpc " << bpc << " dim " << s.dim
                                                << " " << s.x << "x" << s.y << "x" << s.z);
                const std::string path = dir.file("rows.sgi");
                SgiImage* out = iopen(path.c_str(), "w", sgiType(storage, bpc), s.dim, s.x, s.y, s.z);
                ASSERT_NE(out, nullptr);
                EXPECT_EQ(out->dim, s.storedDim);
                // The loops follow the ysize and zsize the writer kept, which for lower dimensions
                // need not be the y and z requested.
                const unsigned ys = out->ysize, zs = out->zsize;
                std::vector<std::uint16_t> row(s.x);
                for (unsigned z = 0; z < zs; ++z)
                    for (unsigned y = 0; y < ys; ++y) {
                        for (unsigned x = 0; x < s.x; ++x)
                            row[x] = valueAt(x, y, z, bpc == 2);
                        ASSERT_EQ(putrow(out, row, y, z), int(s.x));
                    }
                ASSERT_EQ(iclose(out), 0);

                SgiImage* in = iopen(path.c_str(), "r");
                ASSERT_NE(in, nullptr);
                EXPECT_EQ(in->type, sgiType(storage, bpc));
                EXPECT_EQ(in->dim, s.storedDim);
                EXPECT_EQ(in->xsize, s.x);
                EXPECT_EQ(in->ysize, ys);
                EXPECT_EQ(in->zsize, zs);
                for (unsigned z = 0; z < zs; ++z)
                    for (unsigned y = 0; y < ys; ++y) {
                        // Filling with 0xBEEF makes any value that getrow leaves unwritten fail
                        // the comparison.
                        std::fill(row.begin(), row.end(), 0xBEEF);
                        ASSERT_EQ(getrow(in, row, y, z), int(s.x));
                        for (unsigned x = 0; x < s.x; ++x)
                            ASSERT_EQ(row[x], valueAt(x, y, z, bpc == 2)) << x;
                    }
                EXPECT_EQ(iclose(in), 0);
            }
}

TEST(SgiFile, HeaderAndTwoByteCodedUnitsAreWrittenBigEndian) {
    TempDir dir;
    const std::string path = dir.file("be.sgi");
    SgiImage* out = iopen(path.c_str(), "w", sgiType(SGI_RLE, 2), 2, 3, 1, 1);
    ASSERT_NE(out, nullptr);
    std::vector<std::uint16_t> row = {0x0102, 0x0102, 0x0102};
    ASSERT_EQ(putrow(out, row, 0, 0), 3);
    ASSERT_EQ(iclose(out), 0);
    const std::string file = readWhole(path);
    // The file holds 512 header bytes, a 4-byte row start and a 4-byte row size, then three
    // two-byte units: a run count of 3, the value 0x0102 and the end 0.
    ASSERT_EQ(file.size(), 512u + 8 + 6);
    EXPECT_EQ(be16(file, 0), 474u);
    EXPECT_EQ(be16(file, 2), 0x0102u);
    EXPECT_EQ(be16(file, 4), 1u); // one row, one channel
    EXPECT_EQ(be16(file, 6), 3u);
    EXPECT_EQ(be16(file, 8), 1u);
    EXPECT_EQ(be16(file, 10), 1u);
    EXPECT_EQ(be32(file, 12), 0x0102u); // min
    EXPECT_EQ(be32(file, 16), 0x0102u); // max
    EXPECT_EQ(be32(file, 20), 0u);
    EXPECT_EQ(file.substr(24, 7), std::string("Vistra\0", 7));
    EXPECT_EQ(be32(file, 512), 520u); // row start
    EXPECT_EQ(be32(file, 516), 6u);   // row size
    EXPECT_EQ(file.substr(520), std::string("\x00\x03\x01\x02\x00\x00", 6));
}

// Hand-built files in both byte orders must decode to the same values, and littleEndian must
// report which order each file used.
TEST(SgiFile, BothByteOrdersReadTheSameValues) {
    TempDir dir;
    const std::vector<std::uint16_t> values = {0x1234, 0x1234, 0x1234, 0xfedc, 7};
    for (unsigned storage : {SGI_VERBATIM, SGI_RLE}) {
        std::vector<std::vector<std::uint16_t>> rows;
        for (bool little : {false, true}) {
            SgiHeader h;
            h.type = sgiType(storage, 2);
            h.dim = 2;
            h.xsize = 5;
            h.max = 0xfedc;
            h.little = little;
            std::string file = sgiHeader(h);
            if (storage == SGI_RLE) {
                // Row start 520 follows the header and the two one-entry tables. Size 12 covers
                // six two-byte units: a run of 3 of 0x1234, a literal 0x82 with 0xfedc and 7, then
                // 0.
                put32(file, 520, little);
                put32(file, 12, little);
                for (unsigned u : {3u, 0x1234u, 0x82u, 0xfedcu, 7u, 0u})
                    put16(file, u, little);
            } else {
                for (std::uint16_t v : values)
                    put16(file, v, little);
            }
            const std::string path = dir.write(little ? "le.sgi" : "be.sgi", file);
            SgiImage* in = iopen(path.c_str(), "r");
            ASSERT_NE(in, nullptr);
            EXPECT_EQ(in->littleEndian, little);
            EXPECT_EQ(in->max, 0xfedcu);
            std::vector<std::uint16_t> row(5);
            EXPECT_EQ(getrow(in, row, 0, 0), 5);
            rows.push_back(row);
            iclose(in);
        }
        EXPECT_EQ(rows[0], values) << "storage " << storage;
        EXPECT_EQ(rows[1], values) << "storage " << storage;
    }
}

TEST(SgiFile, OldHeaderReadsAsThreeVerbatimChannels) {
    TempDir dir;
    SgiHeader h;
    h.type = 0;
    h.dim = 0;
    h.max = 0;
    h.xsize = 2;
    h.ysize = 1;
    h.zsize = 3;
    // Verbatim channels follow one another: 1,2 is channel 0, 3,4 is channel 1 and 5,6 is channel
    // 2, which is why row 0 of channel 2 reads 5, 6.
    std::string file = sgiHeader(h) + std::string("\x01\x02\x03\x04\x05\x06", 6);
    SgiImage* in = iopen(dir.write("old.sgi", file).c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->type, sgiType(SGI_VERBATIM, 1));
    EXPECT_EQ(in->dim, 3u);
    EXPECT_EQ(in->max, 255u);
    std::vector<std::uint16_t> row(2);
    EXPECT_EQ(getrow(in, row, 0, 2), 2);
    EXPECT_EQ(row, (std::vector<std::uint16_t>{5, 6}));
    iclose(in);
}

TEST(SgiFile, RewritingACodedRowAppendsAndCountsTheWaste) {
    TempDir dir;
    const std::string path = dir.file("waste.sgi");
    SgiImage* out = iopen(path.c_str(), "w", sgiType(SGI_RLE, 1), 2, 4, 2, 1);
    ASSERT_NE(out, nullptr);
    std::vector<std::uint16_t> first = {1, 2, 3, 4}, second = {9, 9, 9, 9}, other = {5, 5, 5, 5};
    // Row 0 is written, then row 1, then row 0 again. The new row 0 lands past row 1, the old
    // row's size is counted as waste, and rleend moves to the end of the new row.
    ASSERT_EQ(putrow(out, first, 0, 0), 4);
    const std::uint32_t firstStart = out->rowstart[0], firstSize = out->rowsize[0];
    ASSERT_EQ(putrow(out, other, 1, 0), 4);
    ASSERT_EQ(putrow(out, second, 0, 0), 4);
    EXPECT_EQ(out->wastebytes, firstSize);
    EXPECT_GT(out->rowstart[0], firstStart);
    EXPECT_EQ(out->rleend, out->rowstart[0] + out->rowsize[0]);
    ASSERT_EQ(iclose(out), 0);
    SgiImage* in = iopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    // The reader reports the same waste after reopening.
    EXPECT_EQ(in->wastebytes, firstSize);
    std::vector<std::uint16_t> row(4);
    EXPECT_EQ(getrow(in, row, 0, 0), 4);
    EXPECT_EQ(row, second);
    EXPECT_EQ(getrow(in, row, 1, 0), 4);
    EXPECT_EQ(row, other);
    iclose(in);
}

TEST(SgiFile, RowsOutsideTheImageAndWrongDirectionsAreRefused) {
    TempDir dir;
    ErrorCatcher errors;
    const std::string path = dir.file("small.sgi");
    SgiImage* out = iopen(path.c_str(), "w", sgiType(SGI_VERBATIM, 1), 3, 2, 2, 3);
    ASSERT_NE(out, nullptr);
    std::vector<std::uint16_t> row(2, 1);
    // A write handle refuses getrow without any text, so only the out-of-range putrow below adds
    // the single expected line.
    EXPECT_EQ(getrow(out, row, 0, 0), -1);
    EXPECT_EQ(putrow(out, row, 2, 0), -1);
    EXPECT_EQ(errors.text, "img_seek: row number out of range\n");
    // Every row is filled so that the file closes complete before it is reopened.
    for (unsigned z = 0; z < 3; ++z)
        for (unsigned y = 0; y < 2; ++y)
            putrow(out, row, y, z);
    iclose(out);

    errors.text.clear();
    SgiImage* in = iopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    // A read handle refuses putrow without any text. Row 2 and channel 3 are each one past the
    // last.
    EXPECT_EQ(putrow(in, row, 0, 0), -1);
    EXPECT_EQ(getrow(in, row, 2, 0), -1);
    EXPECT_EQ(errors.text, "img_seek: row number out of range\n");
    errors.text.clear();
    EXPECT_EQ(getrow(in, row, 0, 3), -1);
    EXPECT_EQ(errors.text, "img_seek: row number out of range\n");
    std::vector<std::uint16_t> shortRow(1);
    // A row buffer shorter than xsize (1 of 2) is refused.
    EXPECT_EQ(getrow(in, shortRow, 0, 0), -1);
    iclose(in);
}

TEST(SgiFile, ReadWriteModeIsRefused) {
    ErrorCatcher errors;
    // The mode is refused before any file is touched, so the nonexistent path adds no open error.
    EXPECT_EQ(iopen("/nonexistent/x.sgi", "r+"), nullptr);
    EXPECT_EQ(errors.text, "iopen: read/write mode not supported\n");
}

TEST(SgiFile, AFileThatCannotBeCreatedShowsTheOpenBox) {
    CleanState state;
    TempDir dir;
    // Creating a file in a missing directory returns null and shows a single box captioned Open.
    EXPECT_EQ(iopen(dir.file("missing/x.sgi").c_str(), "w", sgiType(SGI_RLE, 1), 2, 2, 2, 1), nullptr);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "Open");
    EXPECT_EQ(state.ui.boxes[0].text, "ファイルが書き込みモードで開けず");
}

// Files whose header or tables lie: each one is refused at opening or at its first row, with a
// text for the error handler, and never makes the reader step outside its buffers (the sanitizers
// watch that).
TEST(SgiFile, LyingFilesAreRefused) {
    TempDir dir;
    SgiHeader rle;
    rle.type = sgiType(SGI_RLE, 1);
    rle.dim = 2;
    rle.xsize = 4;
    rle.ysize = 1;
    // Builds a one-row, one-channel run-length file: the header, one big-endian row start, one row
    // size, then the data, which begins at 520.
    auto coded = [&](std::uint32_t start, std::uint32_t size, const std::string& data) {
        std::string f = sgiHeader(rle);
        put32(f, start, false);
        put32(f, size, false);
        return f + data;
    };
    SgiHeader verbatim;
    verbatim.xsize = 4;
    verbatim.ysize = 2;
    verbatim.dim = 2;
    // 60000 rows by 60000 channels make tables far larger than the file, so reading them must fail
    // instead of trusting the header.
    SgiHeader huge = rle;
    huge.ysize = 60000;
    huge.zsize = 60000;
    huge.dim = 3;
    SgiHeader badMagic = verbatim;
    badMagic.magic = 0x1234;
    SgiHeader badType = verbatim;
    badType.type = 3;
    SgiHeader badDim = verbatim;
    badDim.dim = 9;
    SgiHeader zero = verbatim;
    zero.xsize = 0;
    struct Case {
        const char* what;
        std::string file;
        bool opens;
        const char* text;
    };
    // Texts are matched as prefixes. Header faults fail at opening. A table entry outside the
    // file, a run of 0x7f over a width of 4, a literal of 4 with only 2 values, and 5 verbatim
    // bytes where two 4-byte rows need 8 all fail only at a row.
    const Case cases[] = {
        {"empty file", "", false, "iopen: error on read of image header\n"},
        {"truncated header", sgiHeader(verbatim).substr(0, 100), false,
         "iopen: error on read of image header\n"},
        {"bad magic", sgiHeader(badMagic), false, "iopen: bad magic (0x1234)"},
        {"bad type", sgiHeader(badType), false, "iopen: bad type"},
        {"bad dimension", sgiHeader(badDim), false, "iopen: bad dimension"},
        {"zero width", sgiHeader(zero), false, "iopen: bad image size"},
        {"tables larger than the file", sgiHeader(huge), false, "iopen: error on read of rowstart\n"},
        {"row size table cut", sgiHeader(rle) + std::string(6, '\0'), false,
         "iopen: error on read of rowstart\n"},
        {"row start outside the file", coded(0x7ffffff0u, 3, std::string("\x04\x01\x00", 3)), true,
         "getrow:"},
        {"row size outside the file", coded(520, 0xffffffffu, std::string("\x04\x01\x00", 3)), true,
         "getrow:"},
        {"row expands past its width", coded(520, 3, std::string("\x7f\x01\x00", 3)), true,
         "getrow: bad run-length row"},
        {"literal packet cut", coded(520, 3, std::string("\x84\x01\x02", 3)), true,
         "getrow: bad run-length row"},
        {"verbatim rows cut", sgiHeader(verbatim) + "abcde", true, "getrow: error on read of row data\n"},
    };
    for (const Case& c : cases) {
        ErrorCatcher errors;
        SgiImage* in = iopen(dir.write("lie.sgi", c.file).c_str(), "r");
        if (!c.opens) {
            EXPECT_EQ(in, nullptr) << c.what;
        } else {
            ASSERT_NE(in, nullptr) << c.what << ": " << errors.text;
            std::vector<std::uint16_t> row(in->xsize);
            // Both the first and the last row are read, because a cut verbatim file still has a
            // whole first row and fails only on row 1.
            int first = getrow(in, row, 0, 0), second = getrow(in, row, in->ysize - 1, 0);
            EXPECT_TRUE(first == -1 || second == -1) << c.what;
            iclose(in);
        }
        // rfind at position 0 checks that c.text starts the collected text.
        EXPECT_EQ(errors.text.rfind(c.text, 0), 0u) << c.what << ": " << errors.text;
    }
}

// The picture library's reset leaves no SGI error handler behind for the next user.
TEST(SgiModule, ResetRemovesAnInstalledErrorHandler) {
    // Registers the picture module so that resetAllModules reaches the SGI error handler.
    imageRegisterModule();
    sgiSetErrorHandler([](const std::string&) {});
    ASSERT_TRUE(sgiErrorHandler());
    lifecycle::resetAllModules();
    EXPECT_FALSE(sgiErrorHandler());
}
