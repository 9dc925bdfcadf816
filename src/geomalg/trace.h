#pragma once
// The outline of a region marked on a pixel grid, and its way back into world coordinates.

#include "geomalg/clip.h"

#include <array>
#include <span>
#include <vector>

using U3GridCorner = std::array<int, 2>; // (i, j): corner i of row j; cell (i, j) spans i..i+1, j..j+1

// Traces the outline of the region of marked cells (value 1; row j at j * width) that holds the first
// marked cell in row order, from that cell's lower-left corner, keeping the region on the right, and
// puts every corner passed into `corners`. Where the region touches itself at one corner the walk
// turns so as to stay with the cells it came along. Returns the number of corners; a walk that does
// not close reports catalogue message 7272 and returns what it found. 0 for an empty mask or one
// smaller than width * height.
int u3TraceOutline(int width, int height, std::span<const unsigned char> mask, std::vector<U3GridCorner>& corners);

// Grid corner (i, j) with depth d, read from a depth image of (width + 1) * (height + 1) values
// (row j at j * (width + 1)), becomes (left + i (right - left) / width, bottom + j (top - bottom) /
// height, high + d (low - high)). Returns the number of points; 0 when width or height is not positive,
// there are no depth values, the depth image is smaller than that, or a corner lies off the grid.
int u3TransGrid(int width, int height, double left, double right, double bottom, double top, double high,
                double low, std::span<const U3GridCorner> grid, std::span<const float> depth,
                std::vector<U3Point>& out);
