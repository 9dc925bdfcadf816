#pragma once
// DXF export: every face and every polyline below a list of top groups as one 3-D POLYLINE entity
// with its VERTEX entities in world coordinates, coloured by the nearest entry of the 255-entry
// colour index table.

#include <array>
#include <string>
#include <vector>

struct D3Group;

// Writes the groups to `path` (atomically). More than one top group first shows the notice "DXF"
// captioned "FILE FORMAT". 1 when the file was written; 0 when it could not be created (a box
// captioned "Can't write open" with the name) or a write, the close or the replacement failed.
// Faces and polylines with a point that is not a finite number are left out of the file, and a box
// captioned "DXF" says how many.
int ExportDXF(const std::string& path, const std::vector<D3Group*>& groups);

// Polyline flags (group code 70): faces are closed 3-D polylines, polylines open ones.
inline constexpr int DXF_POLYLINE_CLOSED_3D = 9;
inline constexpr int DXF_POLYLINE_OPEN_3D = 8;

// Entry n (1 to 255) of the colour index table as red, green, blue in 0 to 255.
std::array<int, 3> dxfColorEntry(int n);
// The index of the nearest entry (sum of the component differences after scaling to 0 to 255 and
// rounding); of equally near entries the last wins; 0 when none is within 300.
int dxfColorIndex(float r, float g, float b);
