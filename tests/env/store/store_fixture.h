#pragma once
// A master collection in a scratch directory, the shipped message catalogue, an empty geometry model
// and data store, and the numbers of the catalogue messages shown.

#include "env/store/datastore.h"
#include "env/store/datastore_images.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "image/image_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

struct StoreTest : ::testing::Test {
    testing_support::TempDir dir;
    testing_support::CleanState state;

    void SetUp() override {
        state.setOrvenEnv(
            dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nFILE_PATH_MASTER_DB=odb\n" + extraEnv()));
        z3LoadMessageText(testing_support::readWhole(VISTRA_DATA_DIR "/orven/bin/ERR_MSG.txt"));
        ASSERT_TRUE(z3IsLoaded());
        dbReset();
        d3Initialize();
        dbSetDB(3); // the master collection, as after start-up
        state.chdir(dir.mkdir("work"));
    }
    void TearDown() override {
        dbReset();
        d3Initialize();
        d3SetTextureReleaseHook(nullptr);
    }
    virtual std::string extraEnv() const { return ""; }

    // Numbers of the catalogue messages shown so far, in order (taken from the box captions).
    std::vector<int> shown() const {
        std::vector<int> numbers;
        for (const std::string& caption : state.captions()) {
            const auto open = caption.rfind('(');
            if (open != std::string::npos) numbers.push_back(std::atoi(caption.c_str() + open + 1));
        }
        return numbers;
    }
    int timesShown(int number) const {
        const std::vector<int> s = shown();
        return static_cast<int>(std::count(s.begin(), s.end(), number));
    }

    // A solid picture of w x h pixels.
    static RgbaImage solid(int w, int h, std::uint32_t pixel) {
        RgbaImage image;
        image.width = w;
        image.height = h;
        image.pixels.assign(static_cast<std::size_t>(w) * h, pixel);
        return image;
    }
    // Writes an SGI file (4 channels) at a path below the scratch directory.
    std::string sgiFile(const std::string& name, std::uint32_t pixel, int w = 2, int h = 2) {
        const std::string path = dir.file(name);
        dir.mkdir(name.substr(0, name.rfind('/')));
        EXPECT_TRUE(WriteSgiImage(path, solid(w, h, pixel), 4));
        return path;
    }
    std::string jpegFile(const std::string& name, std::uint32_t pixel) {
        const std::string path = dir.file(name);
        dir.mkdir(name.substr(0, name.rfind('/')));
        EXPECT_TRUE(WriteJpegImage(path, solid(8, 8, pixel), 95));
        return path;
    }
};
