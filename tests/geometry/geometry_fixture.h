/*
 * GeometryTest resets the model in its constructor and, in its destructor, clears the texture
 * release hook before terminating the model. Its boxes and captions read the recorded UI state
 * held in clean. faceWith and liveGroups are free helpers for building face records and listing
 * live groups, and EXPECT_VEC_NEAR compares a vector with three expected coordinates.
 */
#pragma once
// A clean geometry model for each test, with message boxes recorded and a small catalogue for the
// numbered messages the model shows.

#include "env/config/message_catalogue.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

class GeometryTest : public ::testing::Test {
protected:
    GeometryTest() { d3Initialize(); }
    ~GeometryTest() override {
        // Any release hook a test set is removed before the model is torn down.
        d3SetTextureReleaseHook(nullptr);
        d3Terminate();
    }

    void loadCatalogue() {
        // Each line gives E, a message number and its text, where %s takes an argument; the link
        // tests expect numbers 1351 to 1354 as box text with the arguments filled in.
        z3LoadMessageText("E 1062 グループが見つかりません(%s)\n"
                          "E 1326 報告:%s\n"
                          "E 1351 親なし\n"
                          "E 1352 子なし\n"
                          "E 1353 親と子が同じ\n"
                          "E 1354 子(%s)は親(%s)の上位\n");
    }

    const std::vector<MessageBoxRequest>& boxes() const { return clean.ui.boxes; }
    std::vector<std::string> captions() const { return clean.captions(); }

    testing_support::CleanState clean;
};

// A face whose material number tells it apart, with the given points.
inline D3FaceRecord faceWith(std::vector<D3Vector> corners, int material = 0) {
    D3FaceRecord face;
    face.material = material;
    for (const D3Vector& c : corners) {
        D3Point p;
        p.x = c.x;
        p.y = c.y;
        p.z = c.z;
        face.points.push_back(p);
    }
    return face;
}

// Collects live groups in the order d3ForEachGroup visits them; the callback always returns 1, so
// the walk never stops early.
inline std::vector<D3Group*> liveGroups() {
    std::vector<D3Group*> out;
    d3ForEachGroup([&](D3Group* g) {
        out.push_back(g);
        return 1;
    });
    return out;
}

// Evaluates actual once into v_ and checks each coordinate within 1e-9; the do-while makes the
// macro behave as one statement.
#define EXPECT_VEC_NEAR(actual, ex, ey, ez)                                                                  \
    do {                                                                                                     \
        const D3Vector v_ = (actual);                                                                        \
        EXPECT_NEAR(v_.x, (ex), 1e-9);                                                                       \
        EXPECT_NEAR(v_.y, (ey), 1e-9);                                                                       \
        EXPECT_NEAR(v_.z, (ez), 1e-9);                                                                       \
    } while (0)
