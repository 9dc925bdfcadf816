#pragma once
// The plan view of a tool window (the road, river and plane windows), without Qt: a draw area of its
// own that shows the main view's model from above, with its own grid, scale bar, display mode and
// zoom. Each function acts on the current draw area; the window makes its own current around the
// call (render/drawarea_scope.h) and reads the main view's outside it.

#include "render/drawarea.h"

#include <cstdint>
#include <optional>
#include <vector>

// A number that changes whenever what the current draw area shows changes: the model revision, its
// root groups and every link matrix below them (moves are not counted by the revision). 0 without a
// draw area.
std::uint64_t viewModelKey();

// What a plan view takes from the main view: the root groups, the light group and the time, and
// (on opening) the display flags, colours and grid spacing.
struct PlanViewSource {
    std::vector<D3Group*> groups;
    bool hasLights = false;
    G3LightGroup lights;
    float time = 0;
    std::array<int, G3_FLAG_COUNT> flags{};
    std::array<G3Rgba, G3_COLOR_COUNT> colors{};
    double gridSpacing = 1.0;
    std::uint64_t key = 0; // viewModelKey() of the main view
};
// Of the current draw area; nothing without one.
std::optional<PlanViewSource> planViewSourceOfCurrent();

// Opening: the current draw area takes the source's model, flags, colours and grid, in plan, fitted
// to the scene ("初期表示" does the same again).
void planViewOpen(const PlanViewSource& source);
// A changed model: the current draw area takes the groups, lights and time and keeps its view,
// display mode and grid; other root groups than before (another document) are fitted anew.
void planViewFollow(const PlanViewSource& source);

// The commands of a tool window's 表示 menu. The display modes and the whole view use the main
// view's command identifiers (app/core/commands.h); the rest are the window's own.
namespace planview {
inline constexpr int ZoomIn = 1;      // 拡大
inline constexpr int ZoomOut = 2;     // 縮小
inline constexpr int Measure = 3;     // メジャー: the scale bar on or off
inline constexpr int ShiftLeft = 4;   // Shift+← and the other three: the view moves by a step
inline constexpr int ShiftRight = 5;
inline constexpr int ShiftUp = 6;
inline constexpr int ShiftDown = 7;
} // namespace planview

// Runs a command of the menu on the current draw area: the six display modes, 全体視界, 初期表示 and
// the window's own. False for an identifier it does not know (nothing changed).
bool planViewRun(int id);
// The check mark of a display mode or of メジャー.
bool planViewChecked(int id);

// "範囲": the plan box becomes the rectangle between two window pixels (rows downwards), widened to
// the window's shape so that nothing of it is cut off. False (nothing changed) outside the plan or
// for a rectangle without area.
bool planViewZoomToRect(int x0, int y0, int x1, int y1);

// The view's window changed from w0 x h0 to w1 x h1 pixels: the plan keeps its centre and its scale
// (a larger window shows more). Nothing for sizes below 1.
void planViewResized(int w0, int h0, int w1, int h1);

// The world (x, y) under a window pixel of the plan (rows downwards); nothing outside the plan.
std::optional<D3Vector> planViewPoint(int px, int py);
