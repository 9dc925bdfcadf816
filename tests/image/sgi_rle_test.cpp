// Run-length coding of SGI rows.
#include "sgi.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Compacts one-byte values into one-byte units in a buffer of rleCompactBound size, then trims the
// buffer to the returned count. std::max stops a failing -1 from becoming a huge size.
std::vector<std::uint8_t> compact8(const std::vector<std::uint8_t>& values) {
    std::vector<std::uint8_t> out(rleCompactBound(values.size()));
    int n = rle_compact(values.data(), 1, out.data(), 1, int(values.size()), out.size());
    EXPECT_GT(n, 0);
    out.resize(std::size_t(std::max(n, 0)));
    return out;
}

// Collects every text the SGI code reports. The destructor removes the handler so that no later
// call writes into a destroyed object.
struct ErrorCatcher {
    std::string text;
    ErrorCatcher() {
        sgiSetErrorHandler([this](const std::string& t) { text += t; });
    }
    ~ErrorCatcher() { sgiSetErrorHandler(nullptr); }
};

} // namespace

TEST(SgiRle, RunThenShortTailCodesTailAsOneLiteralPacket) {
    const std::vector<std::uint8_t> row = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3};
    // Ten nines become a run unit: count 10, then the value. The unequal tail becomes one literal
    // unit 0x80|3 followed by its three values, and 0 ends the row.
    EXPECT_EQ(compact8(row), (std::vector<std::uint8_t>{10, 9, 0x83, 1, 2, 3, 0}));
}

TEST(SgiRle, LongLiteralsSplitAt126) {
    std::vector<std::uint8_t> row(300);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = std::uint8_t(i % 2 ? i : 255 - i); // no three equal
    std::vector<std::uint8_t> coded = compact8(row);
    // The 300 literals split into 126 + 126 + 48, each with its own count unit, plus the final 0:
    // 304 units, with counts at offsets 0, 127 and 254.
    ASSERT_EQ(coded.size(), 300u + 3 + 1);
    EXPECT_EQ(coded[0], 0x80 + 126);
    EXPECT_EQ(coded[127], 0x80 + 126);
    EXPECT_EQ(coded[254], 0x80 + 48);
    EXPECT_EQ(coded.back(), 0);
    EXPECT_EQ(coded[1], row[0]);
    EXPECT_EQ(coded[128], row[126]);
}

TEST(SgiRle, LongRunSplitsAt126) {
    std::vector<std::uint8_t> row(130, 42);
    // The 130 equal values become runs of 126 and 4.
    EXPECT_EQ(compact8(row), (std::vector<std::uint8_t>{126, 42, 4, 42, 0}));
}

TEST(SgiRle, RoundTripsEveryUnitSizeCombination) {
    std::mt19937 random(7);
    std::vector<std::uint16_t> values(1000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = (i / 50) % 2 ? std::uint16_t(random() % 4 + 200) : std::uint16_t(i % 37 == 0 ? 300 : 77);
    for (int ibpp : {1, 2})
        for (int obpp : {1, 2}) {
            SCOPED_TRACE(testing::Message() << ibpp << " -> " << obpp);
            std::vector<std::uint8_t> in8(values.begin(), values.end());
            const void* in = ibpp == 1 ? static_cast<const void*>(in8.data()) : values.data();
            // Capacity is counted in units, not bytes, so both output buffers hold the same number
            // of units.
            std::vector<std::uint16_t> units(rleCompactBound(values.size()));
            std::vector<std::uint8_t> units8(units.size());
            void* out = obpp == 1 ? static_cast<void*>(units8.data()) : units.data();
            int n = rle_compact(in, ibpp, out, obpp, int(values.size()), units.size());
            ASSERT_GT(n, 0);
            std::vector<std::uint16_t> back(values.size());
            // Expansion always writes two-byte values and must return exactly the row length.
            ASSERT_EQ(rle_expand(out, obpp, std::size_t(n), back.data(), 2, back.size()), int(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i) {
                // A one-byte stage keeps the low byte only.
                const unsigned expected = (ibpp == 1 || obpp == 1) ? values[i] & 0xff : values[i];
                ASSERT_EQ(back[i], expected) << i;
            }
        }
}

TEST(SgiRle, CompactionRefusesAnOutputTooSmall) {
    std::vector<std::uint8_t> row = {1, 2, 3, 4, 5};
    std::vector<std::uint8_t> out(5);
    // Five unequal values need seven units (a count, five values and the end 0), so a five-unit
    // buffer is refused with -1.
    EXPECT_EQ(rle_compact(row.data(), 1, out.data(), 1, 5, out.size()), -1);
    out.resize(rleCompactBound(5));
    EXPECT_EQ(rle_compact(row.data(), 1, out.data(), 1, 5, out.size()), 7);
}

TEST(SgiRle, ExpansionStopsAtEveryOverrun) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> units;
        std::size_t capacity;
        int result;
    };
    // A count below 0x80 repeats the next value, 0x80 plus n copies n literals, and 0 ends the
    // row. Input that runs out with no end unit returns what was decoded: 2 + 1 = 3.
    const Case cases[] = {
        {"repeat past the output", {5, 7, 0}, 4, -1},
        {"literals past the output", {0x85, 1, 2, 3, 4, 5, 0}, 4, -1},
        {"literals past the input", {0x85, 1, 2}, 10, -1},
        {"repeat without its value", {5}, 10, -1},
        {"no end unit", {2, 7, 0x81, 9}, 10, 3},
        {"end unit stops early", {2, 7, 0, 3, 3}, 10, 2},
        {"exact fit", {4, 1, 0}, 4, 4},
    };
    for (const Case& c : cases) {
        // The eight bytes past the capacity start as 0xEE and must stay that way, which proves
        // nothing was written beyond the limit.
        std::vector<std::uint8_t> out(c.capacity + 8, 0xEE);
        EXPECT_EQ(rle_expand(c.units.data(), 1, c.units.size(), out.data(), 1, c.capacity), c.result)
            << c.what;
        for (std::size_t i = c.capacity; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE) << c.what << " wrote past";
    }
}

TEST(SgiRle, BadUnitSizesAreRefusedWithTheirText) {
    ErrorCatcher errors;
    std::uint8_t in[4] = {1, 1, 1, 0}, out[16];
    // Only unit sizes 1 and 2 are accepted, and the text names both sizes given.
    EXPECT_EQ(rle_compact(in, 3, out, 1, 4, sizeof out), -1);
    EXPECT_EQ(errors.text, "rle_compact: bad bpp: 3 1\n");
    errors.text.clear();
    EXPECT_EQ(rle_expand(in, 1, 4, out, 4, 4), -1);
    EXPECT_EQ(errors.text, "rle_expand: bad bpp: 1 4\n");
}
