#include "animation/movie/movie_writer.h"

#include "image/image.h"
#include "animation/movie/movie_probe.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// A picture in two halves: the lower half (rows 0.. in memory) one colour, the upper half another,
// so that a frame stored upside down shows.
RgbaImage twoTone(int w, int h, std::uint32_t bottom, std::uint32_t top) {
    RgbaImage img{w, h, {}};
    img.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = y < h / 2 ? bottom : top;
    return img;
}

RgbaImage noise(int w, int h, unsigned seed) {
    RgbaImage img{w, h, {}};
    img.pixels.resize(static_cast<std::size_t>(w) * h);
    for (auto& p : img.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = packRgba(seed >> 8, seed >> 16, seed >> 24);
    }
    return img;
}

void expectColour(const movie_probe::Picture& p, int x, int y, int r, int g, int b, int tolerance) {
    ASSERT_FALSE(p.rgb.empty());
    const std::uint8_t* c = p.at(x, y);
    EXPECT_NEAR(c[0], r, tolerance) << x << "," << y;
    EXPECT_NEAR(c[1], g, tolerance) << x << "," << y;
    EXPECT_NEAR(c[2], b, tolerance) << x << "," << y;
}

} // namespace

TEST(MovieWriter, AviHasTheStreamHeaderCodecKeyFramesAndUprightFrames) {
    CleanState clean;
    TempDir dir;
    const std::string file = dir.file("walk.avi");
    MovieWriter w;
    ASSERT_TRUE(w.open(file, {64, 48, 2}));
    EXPECT_FALSE(std::filesystem::exists(file)); // moved into place when finished
    for (int i = 0; i < 6; ++i) {
        const int v = i * 40;
        ASSERT_EQ(w.append(twoTone(64, 48, packRgba(200, 40, v), packRgba(30, 180, 60))), MovieAppend::Written);
    }
    EXPECT_EQ(w.encoderName(), "msvideo1");
    ASSERT_TRUE(w.close());
    EXPECT_TRUE(clean.ui.boxes.empty());
    // Only the movie is left: the file it was written under has become it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    auto info = movie_probe::streamInfo(file, dir);
    EXPECT_EQ(info["codec_name"], "msvideo1");
    EXPECT_EQ(info["codec_tag_string"], "MSVC");
    EXPECT_EQ(info["nb_read_frames"], "6");
    EXPECT_EQ(info["r_frame_rate"], "15/1");
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    EXPECT_EQ(info["TAG:title"], "Vistra Video");
    EXPECT_EQ(movie_probe::aviStreamHeaderField(file, 20), 2);  // scale: the frame-skip ratio
    EXPECT_EQ(movie_probe::aviStreamHeaderField(file, 24), 30); // rate
    const std::vector<std::string> flags = movie_probe::packetFlags(file, dir);
    ASSERT_EQ(flags.size(), 6u);
    for (const std::string& f : flags) EXPECT_EQ(f.substr(0, 1), "K");
    EXPECT_EQ(movie_probe::decodeMessages(file, dir), "");
    // Decoded top row first: the upper half is green, the lower half red with the frame's blue.
    const movie_probe::Picture first = movie_probe::decodeFrame(file, 0, dir);
    expectColour(first, 32, 5, 30, 180, 60, 10);
    expectColour(first, 32, 40, 200, 40, 0, 10);
    const movie_probe::Picture last = movie_probe::decodeFrame(file, 5, dir);
    expectColour(last, 32, 40, 200, 40, 200, 10);
}

TEST(MovieWriter, RatioBelowOneAndBadPlacesAreRefused) {
    CleanState clean;
    TempDir dir;
    MovieWriter w;
    EXPECT_FALSE(w.open(dir.file("a.avi"), {64, 48, 0}));
    EXPECT_FALSE(w.open(dir.file("no/such/dir/a.avi"), {64, 48, 1}));
    EXPECT_FALSE(w.open(dir.file("a.mov"), {64, 48, 1}));
    EXPECT_EQ(clean.ui.boxes.size(), 3u);
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.append(twoTone(64, 48, 0, 0)), MovieAppend::Failed);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // An old movie stays as it was when a new one cannot be started over it.
    const std::string old = dir.write("old.avi", "old content");
    EXPECT_FALSE(w.open(old, {2, 2, 1}));
    EXPECT_EQ(testing_support::readWhole(old), "old content");
}

TEST(MovieWriter, FramesOfAnotherSizeAreRefused) {
    CleanState clean;
    TempDir dir;
    MovieWriter w;
    ASSERT_TRUE(w.open(dir.file("a.avi"), {64, 48, 1}));
    EXPECT_EQ(w.append(twoTone(64, 50, 0, 0)), MovieAppend::Failed);
    EXPECT_EQ(w.append(twoTone(64, 48, 0, 0)), MovieAppend::Written);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(movie_probe::streamInfo(dir.file("a.avi"), dir)["nb_read_frames"], "1");
}

TEST(MovieWriter, AviSizeLimitStopsBeforeTheFrameThatWouldPassIt) {
    CleanState clean;
    TempDir dir;
    const std::string file = dir.file("big.avi");
    MovieSettings s{160, 120, 1};
    s.sizeLimit = 300 * 1024;
    MovieWriter w;
    ASSERT_TRUE(w.open(file, s));
    int written = 0;
    MovieAppend last = MovieAppend::Written;
    for (int i = 0; i < 200 && last == MovieAppend::Written; ++i) {
        last = w.append(noise(160, 120, static_cast<unsigned>(i)));
        written += last == MovieAppend::Written;
    }
    ASSERT_EQ(last, MovieAppend::SizeLimit);
    EXPECT_GT(written, 2);
    EXPECT_EQ(w.frameCount(), written);
    ASSERT_TRUE(w.close());
    EXPECT_LE(std::filesystem::file_size(file), s.sizeLimit);
    EXPECT_EQ(movie_probe::streamInfo(file, dir)["nb_read_frames"], std::to_string(written));
    EXPECT_EQ(movie_probe::decodeMessages(file, dir), "");
}

TEST(MovieWriter, Mp4WithH264AtThirtyOverRatio) {
    if (!movieMp4Unavailable().empty()) GTEST_SKIP() << movieMp4Unavailable();
    CleanState clean;
    TempDir dir;
    const std::string file = dir.file("walk.MP4");
    MovieWriter w;
    ASSERT_TRUE(w.open(file, {65, 49, 3})); // odd sides: the last column and row are left out
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(w.append(twoTone(65, 49, packRgba(220, 30, 30), packRgba(30, 30, 220))), MovieAppend::Written);
    ASSERT_TRUE(w.close());
    auto info = movie_probe::streamInfo(file, dir);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["nb_read_frames"], "10");
    EXPECT_EQ(info["r_frame_rate"], "10/1");
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    EXPECT_EQ(movie_probe::decodeMessages(file, dir), "");
    const movie_probe::Picture p = movie_probe::decodeFrame(file, 9, dir);
    expectColour(p, 32, 5, 30, 30, 220, 24);
    expectColour(p, 32, 40, 220, 30, 30, 24);
}

TEST(MovieWriter, AviBlocksKeepThePictureWhateverTheirContent) {
    // Stripes, diagonal edges, gradients and noise: blocks of one colour, of two, and of two per
    // quarter, bright pixels in every corner of a block (the last pixel's bit decides the codes).
    CleanState clean;
    TempDir dir;
    const int w = 96, h = 64;
    RgbaImage img{w, h, {}};
    img.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p;
            if (x < 24) p = (x / 2 + y / 2) % 2 ? packRgba(250, 250, 250) : packRgba(10, 20, 30);
            else if (x < 48) p = x - 24 > y % 24 ? packRgba(200, 30, 30) : packRgba(30, 30, 200);
            else if (x < 72) p = packRgba(x * 3, y * 4, 128);
            else p = packRgba((x * 37 + y * 91) % 256, (x * 13 + y * 7) % 256, (x * y) % 256);
            // A dark grey whose one-colour code would read as a skip code.
            if (x < 8 && y < 8) p = packRgba(8, 8, 8);
            img.at(x, y) = p;
        }
    const std::string file = dir.file("blocks.avi");
    MovieWriter writer;
    ASSERT_TRUE(writer.open(file, {w, h, 1}));
    ASSERT_EQ(writer.append(img), MovieAppend::Written);
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(movie_probe::decodeMessages(file, dir), "");
    const movie_probe::Picture p = movie_probe::decodeFrame(file, 0, dir);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    expectColour(p, 2, h - 3, 8, 8, 8, 6);
    expectColour(p, 9, h - 3, 250, 250, 250, 6); // the block beside it is decoded in its place
    // Per region: the mean error stays small where a block can hold the content (the stripes, edges
    // and gradient), and the noise is at least near.
    const int limits[4] = {6, 6, 6, 40};
    for (int region = 0; region < 4; ++region) {
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = region * 24; x < region * 24 + 24; ++x) {
                const std::uint32_t q = img.at(x, h - 1 - y);
                const std::uint8_t* c = p.at(x, y);
                sum += std::abs(c[0] - static_cast<int>(redOf(q))) + std::abs(c[1] - static_cast<int>(greenOf(q))) +
                       std::abs(c[2] - static_cast<int>(blueOf(q)));
            }
        EXPECT_LT(sum / (24.0 * h * 3), limits[region]) << "region " << region;
    }
}

TEST(MovieWriter, SidesAreCutToWholeBlocks) {
    CleanState clean;
    TempDir dir;
    MovieWriter w;
    ASSERT_TRUE(w.open(dir.file("odd.avi"), {67, 50, 1}));
    ASSERT_EQ(w.append(twoTone(67, 50, packRgba(200, 40, 0), packRgba(30, 180, 60))), MovieAppend::Written);
    ASSERT_TRUE(w.close());
    auto info = movie_probe::streamInfo(dir.file("odd.avi"), dir);
    EXPECT_EQ(info["width"], "64");
    EXPECT_EQ(info["height"], "48");
    // The rows at the top are the ones left out: the picture's lower half stays the lower half.
    const movie_probe::Picture p = movie_probe::decodeFrame(dir.file("odd.avi"), 0, dir);
    expectColour(p, 10, 47, 200, 40, 0, 10);
    expectColour(p, 10, 0, 30, 180, 60, 10);
}

TEST(MovieWriter, NamesAreFileNamesAndMoviesGetTheUsualPermissions) {
    CleanState clean;
    TempDir dir;
    clean.chdir(dir.path());
    // A name that looks like a network address is still a file here.
    MovieWriter w;
    ASSERT_TRUE(w.open("rtmp:walk.avi", {32, 32, 1}));
    ASSERT_EQ(w.append(twoTone(32, 32, 0, 0)), MovieAppend::Written);
    ASSERT_TRUE(w.close());
    ASSERT_TRUE(std::filesystem::exists(dir.file("rtmp:walk.avi")));
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("rtmp:walk.avi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}
