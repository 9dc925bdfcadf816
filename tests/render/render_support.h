#pragma once
// A renderer started on an offscreen surface, with a scratch TEMP_PATH and a catalogue whose
// messages name their own numbers ("M1411"), so that tests can tell which one was shown.

#include "env/config/message_catalogue.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace render_test {

inline const char* kCatalogue = "E 1062 M1062(%s)\nE 1337 M1337\nE 1406 M1406\nE 1407 M1407\nE 1410 M1410\n"
                                "E 1411 M1411\nE 1413 M1413\nW 3375 M3375\n";

class RenderTest : public ::testing::Test {
protected:
    testing_support::CleanState state;
    testing_support::TempDir dir;
    std::unique_ptr<OsmesaSurface> surface;

    void SetUp() override {
        dir.mkdir("temp");
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
        z3LoadMessageText(kCatalogue);
        wg3PrepareEnvironment();
        g3Initialize();
    }
    void TearDown() override {
        g3Initialize();
        surface.reset();
    }

    // A draw area on a new offscreen surface, assigned and ready to draw.
    int open(int width = 64, int height = 64) {
        surface = std::make_unique<OsmesaSurface>(width, height);
        return wg3CreateWindowDrawing(*surface);
    }

    std::array<int, 4> pixel(int x, int y) const {
        auto p = surface->pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // Texts of the boxes shown so far.
    std::string boxTexts() const {
        std::string all;
        for (const auto& b : state.ui.boxes)
            all += b.text + "|";
        return all;
    }
};

inline bool near(const std::array<int, 4>& p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

} // namespace render_test
