#pragma once
// The texts the desktop window shows around the drawing: the title, the toolbar's buttons and
// tooltips, and the fields of the status bar. No Qt here, so that they are tested without a window.

#include "app/core/main_state.h"
#include "geometry/matrix.h"

#include <optional>
#include <string>
#include <vector>

struct G3SelectionEntry;

// The program's name and version, as the title and the about box show it.
inline constexpr const char* kProgramTitle = "Vistra 2.07(NV)";

// "demo.scn * — Vistra 2.07(NV)": the document's file name ("新しいデータ" before it has one) and "*"
// while it has unsaved work; the plain program title when nothing is open.
std::string windowTitle(const MainState& state);

// A menu label as a tooltip says it: without its accelerator ("ﾌｧｲﾙ(&F)" gives "ﾌｧｲﾙ", "E&xit" gives
// "Exit", "&&" stays one "&") and without the trailing dots of an entry that opens a window.
std::string plainLabel(const std::string& label);

// The toolbar, in order: a command and the short text of its button; id 0 is a separator. The
// tooltip is the command's plain label.
struct ToolbarEntry {
    int id;
    const char* text;
};
const std::vector<ToolbarEntry>& toolbarLayout();

// Status bar fields.
// "B1  (demo/buildings/B1)": the selected group's name and the names from its root down; "選択なし"
// without a selection. A face selection says so.
std::string selectionStatusText(const G3SelectionEntry* entry);
// The name of a view mode ("透視図", "平面図", "南立面", ...); "" for an unknown code.
std::string viewStatusText(int viewMode);
// "シーン SCN1  時間 10": the shown scene (scene files) and the draw area's time when it has one.
std::string sceneStatusText(const MainState& state, std::optional<double> time);
// The world coordinates under the cursor in the plan and elevation views, on the two axes the view
// shows ("X 35040.00  Y 12030.00" in plan); "" in perspective, where a pixel has no single point.
std::string cursorStatusText(int viewMode, const D3Vector& world);
