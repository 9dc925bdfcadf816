#pragma once
// Rolled steel sections as polygons in the section plane (u across, v up), counter-clockwise.
// A is the section's depth (along v), B its width (along u), C the thickness of the web (the
// vertical part), D the thickness of the flanges (the horizontal parts). The section's box starts
// at (0, 0). Empty, with `why` set, when the dimensions do not make the section.

#include <array>
#include <string>
#include <vector>

namespace gen {

using Profile = std::vector<std::array<double, 2>>;

// H: two flanges of width B joined in the middle by the web.
Profile hSection(double a, double b, double c, double d, std::string& why);
// Channel: the web along u = 0, the flanges towards +u.
Profile channelSection(double a, double b, double c, double d, std::string& why);
// T: the flange on top, the web down its middle.
Profile tSection(double a, double b, double c, double d, std::string& why);
// L: the vertical leg of height A and thickness C along u = 0, the horizontal leg of width B and
// thickness D along v = 0.
Profile lSection(double a, double b, double c, double d, std::string& why);
// The area of a polygon (positive when counter-clockwise).
double profileArea(const Profile& p);

} // namespace gen
