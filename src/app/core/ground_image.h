#pragma once
// Ground following for the road window: heights read from the ground image of the current draw area
// (its "&GROUND" groups drawn straight down, render/ground.h), made once and kept while the model
// shown is unchanged, made again after a change.

#include "generators/road_window.h"
#include "render/ground.h"

#include <cstdint>
#include <memory>
#include <optional>

class GroundImageHeights {
public:
    // The ground height at (x, y); nothing outside the image, where it holds no ground, or when no
    // image can be made (no draw area or context, no ground).
    std::optional<double> heightAt(double x, double y);
    // How many times the image has been made (for tests: a second lookup on the same model makes none).
    int builds() const { return builds_; }

private:
    G3GroundPixel pixel_;
    std::uint64_t key_ = 0;
    bool made_ = false; // an attempt was made for key_ (perhaps without ground)
    int builds_ = 0;
};

// The road window's ground: the heights of a ground image of its own.
RoadGroundHeight roadImageGround();
