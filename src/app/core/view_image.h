#pragma once
// Pictures of the view at a size other than the window's: the current draw area is drawn again into
// an offscreen buffer of the size asked for, as vistra-tool render draws.

#include "image/image.h"

// The largest side of such a picture: the batch tool's bound.
inline constexpr int VIEW_IMAGE_MAX_SIDE = 16384;

// Draws what the current draw area shows (its view, camera, display flags, colours, groups, images,
// lights, time and selection outline) into a picture of width x height pixels. The camera keeps its
// vertical angle and the orthographic views their height and centre; the other direction follows
// the picture's shape, so nothing is stretched. Afterwards no draw area is current: the caller
// assigns its window again. False, with nothing drawn, without a current draw area, for a size
// outside 1..VIEW_IMAGE_MAX_SIDE, or when no offscreen drawing is possible.
bool renderViewImage(int width, int height, RgbaImage& out);
