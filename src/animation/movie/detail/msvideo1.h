#pragma once
// Key frames of Microsoft Video 1 in its 16-bit form, encoded directly from our pictures: the
// library's encoder searches every block exhaustively and costs several times the drawing of the
// frame; this one makes each 4x4 block one colour, two colours or two colours per quarter.

#include <cstdint>
#include <vector>

struct RgbaImage;

// Encodes the lower-left width x height pixels (both multiples of 4, within the picture) of
// `picture` (bottom row first) into `out` (replacing its content).
void msvideo1EncodeKeyFrame(const RgbaImage& picture, int width, int height, std::vector<std::uint8_t>& out);
