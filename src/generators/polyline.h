#pragma once
// The polyline window's vertex table: up to 100 vertices typed one at a time, stepped through with the
// arrow buttons, appended with "次入力" and taken out with "点削除"; OK makes a group holding the line.
// The window gives its text fields to these functions and shows what they leave there.

#include "generators/creation.h"
#include "geometry/matrix.h"

#include <array>
#include <string>

inline constexpr int LINE_MAX_VERTICES = 100;

struct LineTable {
    std::array<D3Vector, LINE_MAX_VERTICES> vertices{};
    int count = 0;   // vertices in use
    int current = 1; // the vertex shown, from 1
    std::string name = "group001";
};
// The process-wide table (reset by the module's reset).
LineTable& lineTable();

// The window's text fields: the count (editable), and the current vertex's coordinates.
struct LineFields {
    std::string count;
    std::string x, y, z;
};

// The window is made: the table is emptied.
void lineTableClear(LineTable& table);
// The command opens the window: the name "group001", vertex 1.
void lineTableOpen(LineTable& table);
// Fills the fields from the table: the count, and the current vertex with "%0.3lf" ("?" for a vertex
// not yet given).
void lineShow(const LineTable& table, LineFields& fields);
// The number of consecutive pairs of vertices that differ in a coordinate (0 below two vertices).
int lineSegmentCount(const LineTable& table);

// The count field as the buttons read it first: below 1 (or no number) message 5335 and "いくつ？" in
// the field, false; above 100 message 5336 and cut to 100. The table takes the count.
bool lineReadCount(LineTable& table, LineFields& fields);
// The count field was left with a value: 1 gives message 5337 and "いくつ？", above 100 message 5336
// and 100; a change of a table of two or more vertices is asked about first ("疑惑", OK/Cancel), and
// Cancel puts the old count back.
void lineCountLeft(LineTable& table, LineFields& fields);

// Stores the fields' coordinates into the current vertex (a field without a number gives 0).
void lineStore(LineTable& table, const LineFields& fields);
// "↑": store, the next vertex (after the last the first); "↓": store, the previous one (before the
// first the last). False when the count field refused.
bool lineUp(LineTable& table, LineFields& fields);
bool lineDown(LineTable& table, LineFields& fields);
// "次入力": store, the next vertex; past the last a new vertex at the origin is appended; past 100
// message 5336 and the number stays at 100.
bool lineNext(LineTable& table, LineFields& fields);
// "点削除": with three vertices or more, the current vertex goes and the following ones move down; the
// number stays, or becomes the new last. False (nothing changed) with fewer.
bool lineDelete(LineTable& table, LineFields& fields);

enum class LineOkResult { Created, TooFew, Failed };
// OK: stores the current vertex; with two vertices or more makes a group named by the table's name
// (source "unknown") holding the line, linked under the draw area's root. TooFew: nothing done (the
// window stays open). Failed: the name was refused (3339, 3340, 3304), or the group could not be made
// (1306 with "(null)" and the box "誤") or linked.
LineOkResult lineCreate(LineTable& table, const LineFields& fields, const CreateOptions& options = {});
