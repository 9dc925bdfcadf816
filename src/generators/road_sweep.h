#pragma once
// Roads and rivers as a cross-section swept along a centre line: the section's polylines lie in the
// x-z plane (x the offset to the right of the direction of travel, z the height above the centre
// line); every pair of consecutive section vertices becomes a strip of textured quadrilaterals.

#include "geometry/matrix.h"
#include "geometry/model.h"

#include <span>
#include <string>
#include <vector>

// The section's polylines found in the group and below it, in order.
std::vector<const D3Face*> roadSectionLines(const D3Group* section);

// Scales the section's line vertices to `width` and `height`: x by width / x extent and z by
// height / z extent, each axis on its own (an axis without extent stays as it is: a flat section
// still gets its width). Nothing changes when either size is 0.
void roadScaleSection(D3Group* section, double width, double height);

// The rail of one section vertex: the centre line moved sideways by `offset` (mitred at the inner
// points, so that it keeps its distance from both segments) and lifted by `lift`. Consecutive centre
// points that coincide in plan count once; a turn back on itself keeps the side of the segment before.
std::vector<D3Vector> roadRail(std::span<const D3Vector> centre, double offset, double lift);

// Builds the road group (fresh name, file name "unknown"): one sub-group per section polyline,
// linked under it, with the strips' faces and the polyline's materials, colours and flags. Null,
// after the error report, when the section has no line, a line has one vertex only, or the centre
// line has fewer than two points apart in plan.
D3Group* roadSweep(const D3Group* section, std::span<const D3Vector> centre);

// The section list file of a mode, in the master geometry directory: "ROAD_SEC.set" or
// "RIVER_SEC.set".
inline constexpr const char* ROAD_SECTION_LIST = "ROAD_SEC.set";
inline constexpr const char* RIVER_SECTION_LIST = "RIVER_SEC.set";
enum class RoadMode { Road = 10, River = 11 };
const char* roadSectionListName(RoadMode mode);
// The entries of a section list text: one file name per line (up to 255 characters), empty lines
// skipped, in file order.
std::vector<std::string> roadParseSectionList(const std::string& text);
