#pragma once
// What the road, river and plane windows need from the document and the data store, without Qt:
// where a built group is linked, the section lists in the master geometry directory, centre lines in
// path files, the sections the plane window writes, and the edits of a selected face.

#include "generators/plane_drawing.h"
#include "generators/road_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Document;

// The group a built road or shape is linked under: the root of the shown scene's model when the
// document is a scene file, else the draw area's first root. Null when there is none.
D3Group* toolTargetRoot(const Document& document);

// The master geometry directory (FILE_PATH_MASTER_GEOMETRY); reports -6 when the environment has none.
std::optional<std::string> roadMasterGeometryDir();
// The section list file of a mode in that directory (its case-insensitive twin when only that exists).
std::optional<std::string> roadSectionListPath(RoadMode mode);
// The entries of the mode's section list; reports -7 with the path when it cannot be read.
std::optional<std::vector<std::string>> roadReadSectionList(RoadMode mode);
// Where a chosen section file is read from: an absolute name as it is, else in the master geometry
// directory (tree.GEO found for tree.geo, as data stores made elsewhere mix the two).
std::string roadSectionFilePath(const std::string& name);

// Centre lines as path files ("#SPLINE" for the curve, "#BIASA" for the polyline), with the messages
// 1364-1367 of the path files. Saving leaves out a moving point that was not placed.
bool roadSaveCentreLine(const RoadWindow& w, const std::string& file);
bool roadLoadCentreLine(RoadWindow& w, const std::string& file, const RoadGroundHeight& ground);

// The section kinds the plane window writes: a plain geometry file, or a road or river section that
// joins the mode's section list.
enum class SectionKind { Plain, Road, River };
// Writes a section text to `file` (atomically; "FILE開かず" when it cannot be written) and adds the
// file to the kind's section list. False when the file was not written.
bool planeWriteSection(const std::string& file, const std::string& text, SectionKind kind);
// The "#ROADSECTION" text of a selected face (its points in the group's own coordinates); empty for
// a face of fewer than 2 points.
std::string planeFaceSectionText(const D3Face& face);

// Edits of the selected face: changes of the model that the document's open change records (the face
// is noted before it changes; a face taken out is kept for undo). False, or null, when the face is not
// in the group; nothing changed then.
// "面を裏返す": the face's points in the other order, its normal turned with them.
bool planeReverseFace(D3Group* group, D3Face* face);

// A picked plan position on the grid of the draw area (when it has one; otherwise as it is).
void toolSnapToGrid(double& x, double& y);

// A face taken out of its group ("面の削除"), or moved into a new group of its own linked under it
// ("面を別グループにする"; the new group).
bool planeDeleteFace(D3Group* group, D3Face* face);
D3Group* planeFaceToOwnGroup(D3Group* group, D3Face* face);
