#pragma once
// The shell's side of the shape generation windows (the six solids, the two sweeps, the polyline):
// opening sets the interaction mode to the solid's kind and gives the dialog a fresh group name; a
// creation runs as one change of the document, recorded for undo, marks the geometry changed and sets
// the interaction mode back to idle. The logic of the windows lives in src/generators.

#include "generators/creation.h"
#include "generators/polyline.h"
#include "generators/solids.h"
#include "generators/sweep.h"

#include <string>

class AppCore;

// The command identifiers of the shape menu's entries.
namespace cmd {
inline constexpr int SolidBox = 32780;
inline constexpr int SolidSphere = 32813;
inline constexpr int SolidCylinder = 32818;
inline constexpr int SolidCone = 32782;
inline constexpr int SolidPrism = 32783;
inline constexpr int SolidPyramid = 32805;
inline constexpr int SweepAlongPath = 32784;
inline constexpr int SweepTwoFaces = 32785;
inline constexpr int Polyline = 32788;
} // namespace cmd

// The menu command of a solid kind, and the kind of a menu command (0 for another).
int solidCommand(int kind);
int solidKindForCommand(int id);
// The change's name in the edit menu ("直方体", ...).
std::string solidChangeName(int kind);

// A solid's dialog opens: the request takes the kind and a fresh group name ("GRP%d"), the shell's
// interaction mode becomes the kind. The name for the dialog's field.
std::string openSolidWindow(AppCore& core, int kind);
// The dialog closes without a creation: the interaction mode goes back to idle when it was the kind's.
void closeSolidWindow(AppCore& core, int kind);
// Whether picks in the views go to the dialog of `kind` now.
bool solidWindowTakesPicks(const AppCore& core, int kind);

// OK of a solid's dialog: the dialog's checks, then the creation sequence as one change of the
// document. Created when the solid is in the model (the dialog closes); anything else keeps it open.
CreateResult createSolidFromForm(AppCore& core, const SolidForm& form);
// "実行" of a sweep dialog, as one change.
SweepResult runSweepCommand(AppCore& core, int kind, const std::string& first, const std::string& second);
// OK of the polyline window, as one change.
LineOkResult createLineCommand(AppCore& core, LineTable& table, const LineFields& fields);

// What a creation in the open document may do: a geometry document without a root group takes the new
// group as its root.
CreateOptions creationOptions(const AppCore& core);
