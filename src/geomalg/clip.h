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
