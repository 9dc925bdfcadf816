#include "geomalg/trace.h"

#include "env/config/message_catalogue.h"

#include <cstdio>

namespace {

// Directions in grid steps: east, north, west, south (counter-clockwise order).
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, 1, 0, -1};

class Mask {
public:
    Mask(int w, int h, std::span<const unsigned char> cells) : w_(w), h_(h), cells_(cells) {}
    // Cells off the grid count as unmarked (the grid padded by one cell).
    bool marked(int i, int j) const {
        return i >= 0 && j >= 0 && i < w_ && j < h_ && cells_[static_cast<std::size_t>(j) * w_ + i] == 1;
    }

private:
    int w_, h_;
    std::span<const unsigned char> cells_;
};

// The cell ahead on the left or right of a walk standing at corner (x, y) facing `dir`.
void cellsAhead(int x, int y, int dir, int& li, int& lj, int& ri, int& rj) {
    switch (dir) {
    case 0: // east: ahead-left (x, y), ahead-right (x, y - 1)
        li = x, lj = y, ri = x, rj = y - 1;
        break;
    case 1: // north
        li = x - 1, lj = y, ri = x, rj = y;
        break;
    case 2: // west
        li = x - 1, lj = y - 1, ri = x - 1, rj = y;
        break;
    default: // south
        li = x, lj = y - 1, ri = x - 1, rj = y - 1;
        break;
    }
}

} // namespace

int u3TraceOutline(int width, int height, std::span<const unsigned char> mask, std::vector<U3GridCorner>& corners) {
    corners.clear();
    if (width <= 0 || height <= 0 || mask.size() < static_cast<std::size_t>(width) * height) return 0;
    const Mask grid(width, height, mask);
    int sx = -1, sy = -1;
    for (int j = 0; j < height && sx < 0; ++j)
        for (int i = 0; i < width; ++i)
            if (grid.marked(i, j)) {
                sx = i;
                sy = j;
                break;
            }
    if (sx < 0) return 0;

    // The lower-left corner of the first cell: with nothing below or to the left, the walk goes north
    // with the cell on its right.
    int x = sx, y = sy, dir = 1;
    // Each boundary edge is passed once, so a closed walk has at most this many steps.
    const long bound = 4L * width * height + 4;
    int px = x, py = y;
    for (long steps = 0;; ++steps) {
        corners.push_back({x, y});
        if (steps > bound) {
            std::printf(" ====== %d times Totological loop ======== \n", 10);
            for (int k = 0; k < 4; ++k) {
                const int ci = x - (k & 1), cj = y - (k >> 1);
                if (ci < 0 || cj < 0 || ci >= width || cj >= height)
                    std::printf(" RIGHTGRID(%d,%d) = out of area \n", ci, cj);
                else
                    std::printf(" RIGHTGRID(%d,%d) = %d \n", ci, cj, grid.marked(ci, cj) ? 1 : 0);
            }
            std::printf("Start Coordinates, (x,y) = (%d,%d) \n", sx, sy);
            std::printf("Present Coordinates, (x,y) = (%d,%d) \n", x, y);
            std::printf("Previous Coordinates, (x,y) = (%d,%d) \n", px, py);
            char text[160];
            std::snprintf(text, sizeof text, "Infinite Loop!! start point(%d,%d),present point(%d,%d)", sx, sy, x, y);
            z3Message(7272, text);
            corners.pop_back();
            return static_cast<int>(corners.size());
        }
        int li, lj, ri, rj;
        cellsAhead(x, y, dir, li, lj, ri, rj);
        const bool left = grid.marked(li, lj), right = grid.marked(ri, rj);
        if (right && !left) {
            // straight on
        } else if (!right && !left) {
            dir = (dir + 3) % 4; // the region turns away to the right
        } else if (left && right) {
            dir = (dir + 1) % 4; // the region closes in ahead: turn left
        } else {
            // Only the cell ahead on the left: the region touches itself at this corner. Turning right
            // stays with the cells the walk came along.
            dir = (dir + 3) % 4;
        }
        px = x;
        py = y;
        x += kDx[dir];
        y += kDy[dir];
        if (x == sx && y == sy) break;
    }
    return static_cast<int>(corners.size());
}

int u3TransGrid(int width, int height, double left, double right, double bottom, double top, double high,
                double low, std::span<const U3GridCorner> grid, std::span<const float> depth,
                std::vector<U3Point>& out) {
    out.clear();
    if (width <= 0 || height <= 0 || depth.empty()) return 0;
    const std::size_t stride = static_cast<std::size_t>(width) + 1;
    if (depth.size() < stride * (static_cast<std::size_t>(height) + 1)) return 0;
    std::vector<U3Point> points;
    points.reserve(grid.size());
    for (const U3GridCorner& g : grid) {
        const int i = g[0], j = g[1];
        if (i < 0 || j < 0 || i > width || j > height) return 0;
        const double d = depth[static_cast<std::size_t>(j) * stride + i];
        points.push_back({left + i * (right - left) / width, bottom + j * (top - bottom) / height, high + d * (low - high)});
    }
    out = std::move(points);
    return static_cast<int>(out.size());
}
