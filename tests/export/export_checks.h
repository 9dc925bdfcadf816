#pragma once
// Independent checks of exported files: the external readers (tovrmlx3d for VRML, dxflib and
// ezdxf for DXF), a small evaluator of the VRML we write that places every shape in world
// coordinates, and the same elements taken straight from the model.

#include "geometry/model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace export_checks {

using Point = std::array<double, 3>;

// A face or polyline with its points in world coordinates of the model's z-up frame.
struct Element {
    bool line = false;
    std::vector<Point> points;
};

struct ReaderRun {
    bool started = false;
    int status = -1;
    std::string out;
    std::string err;
};
// Runs a program with its standard output and error in files of `scratch`.
ReaderRun runReader(const std::vector<std::string>& argv, const testing_support::TempDir& scratch);
// tovrmlx3d converting the file: it reports problems on standard error and exits 0 all the same.
ReaderRun parseWithTovrmlx3d(const std::string& file, const testing_support::TempDir& scratch);
// ezdxf's audit: "No errors found." on standard output when the file is sound (it exits 0 always).
ReaderRun auditWithEzdxf(const std::string& file, const testing_support::TempDir& scratch);

// What dxflib's callbacks saw.
struct DxfPolyline {
    int flags = 0;
    int color = -1;
    std::vector<Point> vertices;
    std::vector<int> vertexColors; // -1: none given
};
struct DxfRead {
    bool ok = false;
    int polylines = 0, vertices = 0, sequenceEnds = 0;
    std::vector<DxfPolyline> entities;
};
DxfRead readWithDxflib(const std::string& file);

// A written VRML world evaluated: every element of every shape instance (DEF and USE followed) in
// file order, in the model's frame; and the problems of names and references found on the way.
struct VrmlWorld {
    std::vector<Element> elements;
    std::vector<std::string> defNames;
    std::vector<std::string> problems;
};
VrmlWorld evaluateVrml(const std::string& text);

// The elements below the groups in the order the exporters walk them: a group's own elements, then
// its children through their links in creation order. With `facesFirst`, a group's faces come before
// its polylines (as in VRML shapes); otherwise the face list order holds.
std::vector<Element> modelElements(const std::vector<D3Group*>& tops, bool facesFirst);
// Faces (polylines included) and points below the groups, counted once per path.
struct ModelCounts {
    int elements = 0, points = 0;
};
ModelCounts modelCounts(const std::vector<D3Group*>& tops);

// Whether two lists agree element by element within `tolerance` times (1 + |coordinate|).
::testing::AssertionResult sameElements(const std::vector<Element>& expected,
                                        const std::vector<Element>& actual, double tolerance);

// Whether a name is a node name by the file grammar: no control characters, blanks, quotes,
// '#', ',', '.', brackets, braces or backslash; not starting with a digit, '+' or '-'; not a
// reserved word.
bool isValidVrmlName(const std::string& name);

} // namespace export_checks
