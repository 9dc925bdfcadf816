#pragma once
// Path files: "#JALAN(n)", the path type ("#SPLINE" or "#BIASA"), then one coordinate statement per
// point, "<TAB>JALAN000=COORD(x,y,z);". The road window writes its centre lines in the same form.

#include "animation/walk/path.h"

#include <string>

// The file text: coordinates with six decimals as always, or with every digit a value needs when six
// decimals would change it (survey coordinates keep their last digit on a round trip).
std::string walkPathText(const WalkPath& path);

enum class WalkPathRead { Read, CannotOpen, NoHeader, NoPoints, BadLine };
// Reads the text into the control points and the curve box ("#SPLINE" checks it); the divisions stay.
// The points are read to the end of the text whatever the header's count says. On failure `out` is
// untouched.
WalkPathRead walkParsePath(const std::string& text, WalkPath& out);

// File forms with their messages: 1364 cannot open or write, 1365 no header, 1366 no points, 1367 a
// bad type word or point line. Saving is atomic (a failed save leaves the old file).
bool walkSavePath(const std::string& file, const WalkPath& path);
bool walkLoadPath(const std::string& file, WalkPath& path);
