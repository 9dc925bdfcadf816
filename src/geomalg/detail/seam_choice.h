#pragma once
// The search for an admissible seam between an outline and a hole (internal to the library).

#include "geometry/model.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

struct SeamChoice {
    int outer = 0; // index in the outline's list
    int hole = 0;  // index in the hole's list
    double distance2 = 0;
};

// The nearest admissible pair, ties to the first found (outline in order, then hole). A pair is
// admissible when the outline point and the point before it are no seam points, the two points are
// apart, and the segment meets no edge of the outline other than the two at its outline point, no edge
// of the hole other than the two at its hole point, and no edge of the other rings.
std::optional<SeamChoice> chooseSeam(std::span<const D3Point> outline, std::span<const D3Point> hole,
                                     std::span<const std::vector<D3Point>> others);

// The outline rotated to start at `choice.outer`, that point again as a seam point, then the hole from
// `choice.hole` run against the outline's winding, and that hole point again as a seam point.
std::vector<D3Point> joinAtSeam(std::span<const D3Point> outline, std::span<const D3Point> hole,
                                const SeamChoice& choice);
