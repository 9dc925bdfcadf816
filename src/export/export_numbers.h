#pragma once
// Numbers in exported files. VRML readers keep single-precision floats, so a value is written with
// the format the file layout asks for when that text reads back to the same float, and with the
// digits it needs otherwise: survey coordinates such as 35123.456 must not become 35123.5.

#include <string>

// As "%g" where that keeps the float, else the shortest text that reads back to it.
std::string exportGeneral(double value);
// As "%f" where that keeps the float, else the shortest text that reads back to it.
std::string exportFixed(double value);
// Plain "%f" (DXF coordinates: readers keep doubles, and micrometres are far below any drawing's use).
std::string exportFixedDouble(double value);
// "%d".
std::string exportInt(long long value);
