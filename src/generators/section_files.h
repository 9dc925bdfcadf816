#pragma once
// The files the plane window writes for roads and rivers: cross-sections in the "#ROADSECTION" form,
// the point file "pnts.dat" in TEMP_PATH, and the names added to a section list.

#include "geometry/model.h"
#include "generators/plane_drawing.h"

#include <optional>
#include <string>
#include <vector>

enum class SectionSource { Points, Face };

// The section text: from entered points (a road or river section maps the plane's y to z and is an
// open line) or from a face (x, y, z as they are, the outline closed back to its first point).
// Coordinates keep every digit they need, so a face at survey coordinates keeps its millimetres.
std::string sectionText(const std::vector<PlanePoint>& points, SectionSource source, bool roadOrRiver);
// The points a section is written from: the entered points and the point under construction unless
// it repeats the last one.
std::vector<PlanePoint> sectionPoints(const PlaneDrawing& d);

// "pnts.dat": "%d 個の点が入力されている", then one "%+10.3f\t%+10.3f\t%+10.3f" line per point.
std::string pointFileText(const std::vector<PlanePoint>& points);
// Every point line of the text, however many the first line announces; nullopt when the first line
// is missing or a point line is not three numbers.
std::optional<std::vector<PlanePoint>> parsePointFile(const std::string& text);
// Where the point file lives: TEMP_PATH/pnts.dat (nullopt without TEMP_PATH).
std::optional<std::string> pointFilePath();

// Adds the file's name (without directory) to the section list file in `listPath` unless a line
// already holds it. False (with "開かず" and the path shown) when the list cannot be read or written.
bool sectionListAdd(const std::string& listPath, const std::string& sectionFile);
