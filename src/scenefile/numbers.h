#pragma once
// Numbers as the writers put them into files: the shortest text that reads back to the same value,
// so a value that "%g" keeps whole looks exactly as "%g" writes it (0.1, 35000, 1e+20), and one that
// "%g" would round (35123.456) gets the digits it needs.

#include <array>
#include <string>

// Reads back with strtod to the same double.
std::string i3FormatDouble(double value);
// Reads back with strtod, narrowed to float, to the same float.
std::string i3FormatFloat(float value);
// The three components of a unit vector written so that the reader's NORMAL (read as doubles,
// normalised, narrowed to float) gives the same floats back wherever such a text exists.
std::array<std::string, 3> i3FormatNormal(float x, float y, float z);
