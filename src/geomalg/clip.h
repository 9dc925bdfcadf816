#pragma once
// Clipping a face's outline by a cutting polygon in plan (x, y); z is carried along.

#include <span>
#include <vector>

struct U3Point {
    double x = 0, y = 0, z = 0;
};

inline constexpr int U3_CUT_INSIDE = 0;  // keep the parts of the subject inside the cutter
inline constexpr int U3_CUT_OUTSIDE = 1; // keep the parts outside it

enum class U3ClipStatus {
    Produced,  // the pieces replace the subject (no pieces: the subject goes)
    Unchanged, // the subject stays as it is
    Failed,    // bad input; the subject stays as it is
};

struct U3ClipResult {
    U3ClipStatus status = U3ClipStatus::Failed;
    std::vector<int> sizes;       // point count of each piece
    std::vector<U3Point> points;  // all pieces' points one after the other
    int pieceCount() const { return static_cast<int>(sizes.size()); }
};

// Clips the subject polygon by the cutter (both implicitly closed). Returns 1 when a result was
// produced, 0 when nothing changes or on failure (told apart by result.status).
// A cutter lying inside the subject with U3_CUT_OUTSIDE gives one piece with a hole in the seamed form:
// the subject's n points, its first point again, the cutter's m points from the seam's end on, run
// against the subject's winding, and that cutter point again (n + m + 2 points; seam flags belong at
// positions n and n + m + 1). The seam is the shortest one that crosses no edge, so the subject's list
// may start at another of its points. Pieces keep the subject's winding.
int u3ClipByPolygon(std::span<const U3Point> subject, std::span<const U3Point> cutter, int mode,
                    U3ClipResult& result);

// A cutting polygon prepared once for clipping many subjects by it (the ground's faces by a road's
// footprint): tidied, turned counter-clockwise, its edges indexed by their place in plan, so that a
// subject meets only the edges near it and an inside test reads only the edges level with the point.
// Clipping by it gives exactly what clipping by the polygon itself gives.
class U3Cutter {
public:
    explicit U3Cutter(std::span<const U3Point> cutter);

    // The polygon as given, and as the clipper works with it (repeated points dropped, counter-clockwise).
    const std::vector<U3Point>& given() const { return given_; }
    const std::vector<U3Point>& ring() const { return ring_; }
    // Finite, with at least three points enclosing an area.
    bool valid() const { return valid_; }
    double xmin() const { return x0_; }
    double xmax() const { return x1_; }
    double ymin() const { return y0_; }
    double ymax() const { return y1_; }
    // The edges (edge k runs from ring point k to the next) whose plan box comes within `margin` of
    // the box, in ascending order; others cannot meet anything inside the box.
    void edgesNear(double xmin, double xmax, double ymin, double ymax, double margin,
                   std::vector<int>& edges) const;
    // The even-odd test of a point against the ring.
    bool contains(double x, double y) const;

private:
    std::vector<U3Point> given_, ring_;
    bool valid_ = false;
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
    // A uniform grid over the ring's box: cell (i, j) lists the edges whose box (widened a little)
    // overlaps it, from cellStart_[j * cols_ + i] to the next cell's start.
    int cols_ = 1, rows_ = 1;
    double cellW_ = 1, cellH_ = 1;
    std::vector<int> cellStart_, cellEdges_;
    // Rows of the same height: each lists once every edge whose y range overlaps it.
    std::vector<int> rowStart_, rowEdges_;
};

// As above, by a prepared cutter.
int u3ClipByPolygon(std::span<const U3Point> subject, const U3Cutter& cutter, int mode, U3ClipResult& result);
