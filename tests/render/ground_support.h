#pragma once
// Ground scenes for the ground and road tests: one "&GROUND" group holding a square plane.

#include "render/ground.h"
#include "render/scene_draw.h"
#include "scene_support.h"

#include <functional>

namespace render_test {

class GroundTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        g3Reset(); // renderer-wide settings too, the ground pixel resolution among them
        z3LoadMessageText(std::string(kCatalogue) + "E 7272 M7272(%s)\n");
        ASSERT_GE(open(64, 64), 0);
    }

    // A ground group with the square [-half, half]^2 as one face whose corners lie on z = f(x, y), shown
    // as the draw area's only root group (with `others` beside it).
    D3Group* groundPlane(double half, const std::function<double(double, double)>& f,
                         std::vector<D3Group*> others = {}) {
        D3Group* g = group("ground", {"&GROUND"});
        addFace(g, {point(-half, -half, f(-half, -half)), point(half, -half, f(half, -half)),
                    point(half, half, f(half, half)), point(-half, half, f(-half, half))});
        others.insert(others.begin(), g);
        g3SetGroups(others);
        return g;
    }
};

} // namespace render_test
