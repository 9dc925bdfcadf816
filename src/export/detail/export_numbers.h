#pragma once
// Numbers in exported files. VRML readers keep single-precision floats, so a value is written with
// the format the file layout asks for when that text reads back to the same float, and with the
// digits it needs otherwise: survey coordinates such as 35123.456 must not become 35123.5.

#include <string>

// As "%g" where that keeps the float, else the shortest text that reads back to it.
std::string exportGeneral(double value);
// Coordinates: the shortest text that reads back to the same double. Survey coordinates keep their
// millimetres, and a value beyond the float range stays a number instead of becoming "inf".
std::string exportCoordinate(double value);
// A colour component within 0 to 1, as files require; a value that is not a number gives 0.
float exportColourComponent(float value);
// As "%f" where that keeps the float, else the shortest text that reads back to it.
std::string exportFixed(double value);
// Plain "%f" (DXF coordinates: readers keep doubles, and micrometres are far below any drawing's use).
std::string exportFixedDouble(double value);
// "%d".
std::string exportInt(long long value);
