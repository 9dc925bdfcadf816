// The selection: candidate entries, the current candidate, the single highlight, parent and child
// moves, and the faces an entry stands for.
#include "render/selection.h"

#include "env/config/message_catalogue.h"

#include "state.h"

#include <cmath>
#include <cstddef>

namespace {

// Program-wide, not per draw area: the selection mode and the index of the current candidate in
// the current draw area's candidate list. resetSelection puts back group mode and candidate 0.
struct SelectionState {
    int mode = G3_SELECT_GROUP;
    int current = 0;
};

SelectionState& selectionState() {
    static SelectionState s;
    return s;
}

// True only when the level indexes an element of the path, so an empty path is never in range.
bool levelInPath(const G3SelectionEntry& entry) {
    return entry.level >= 0 && entry.level < static_cast<int>(entry.path.size());
}

// Takes the current candidate and, with flag 10 on, shows it as the highlight. Failures go to the
// error report under the name of the step that failed.
int takeCurrent() {
    G3SelectionEntry entry;
    // g3GetSelPath refuses an index outside the list or a candidate whose groups or face are gone,
    // so a stale current candidate ends in the error report and not in a highlight.
    if (!g3GetSelPath(selectionState().current, entry)) {
        ReportError(-13, "g3GetSelPath");
        return 0;
    }
    // With flag 10 off the highlight is left as it is and the step still succeeds.
    if (g3GetFlag(G3_FLAG_HIGHLIGHT) && !g3SetSingleHilight(entry)) {
        ReportError(-22, "g3SetSingleHilight");
        return 0;
    }
    return 1;
}

// The current candidate's own record, so that a level change stays with it.
G3SelectionEntry* currentRecord() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    const int k = selectionState().current;
    // Null without a draw area or with the index outside the list, e.g. after g3ClearSelPath:
    // current 0 and size 0.
    if (!a || k < 0 || k >= static_cast<int>(a->candidates.size())) return nullptr;
    return &a->candidates[static_cast<std::size_t>(k)];
}

} // namespace

namespace g3detail {

void resetSelection() {
    selectionState() = SelectionState{};
}

} // namespace g3detail

int g3SetSelectMode(int mode) {
    // Anything below G3_SELECT_GROUP or above G3_SELECT_COLOR is refused and the stored mode
    // stays.
    if (mode < G3_SELECT_GROUP || mode > G3_SELECT_COLOR) return 0;
    selectionState().mode = mode;
    return 1;
}

int g3GetSelectMode() {
    return selectionState().mode;
}

int g3GetSelPath(int index, G3SelectionEntry& out) {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || index < 0 || index >= static_cast<int>(a->candidates.size())) return 0;
    const G3SelectionEntry& entry = a->candidates[static_cast<std::size_t>(index)];
    if (!g3IsSelEntryAlive(entry)) return 0;
    // A copy: changing `out` leaves the candidate list as it is.
    out = entry;
    return 1;
}

int g3SetSingleHilight(const G3SelectionEntry& entry) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !levelInPath(entry) || !g3IsSelEntryAlive(entry)) return 0;
    // assign(1, entry) drops every earlier highlight, so at most one entry is highlighted.
    a->highlights.assign(1, entry);
    return 1;
}

void g3ClearHilight() {
    if (G3Drawarea* a = g3CurrentDrawareaRecord()) a->highlights.clear();
}

void g3ClearSelPath() {
    if (G3Drawarea* a = g3CurrentDrawareaRecord()) a->candidates.clear();
    // The index goes back to 0 even when there is no draw area.
    selectionState().current = 0;
}

int g3ParentGroup(G3SelectionEntry& entry) {
    if (entry.mode == G3_SELECT_FACE || entry.level <= 0) return 0;
    // E.g. level 2 becomes 1; level 0 is refused above.
    --entry.level;
    return 1;
}

int g3ChildGroup(G3SelectionEntry& entry) {
    if (entry.mode == G3_SELECT_FACE || entry.path.empty()) return 0;
    // The last valid level is size - 1: with a path of 3 elements, level 1 becomes 2 and level 2
    // is refused.
    if (entry.level >= static_cast<int>(entry.path.size()) - 1) return 0;
    ++entry.level;
    return 1;
}

int g3GetCandidateCount() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    return a ? static_cast<int>(a->candidates.size()) : 0;
}

int g3GetCurrentCandidate() {
    return selectionState().current;
}

int g3SelectAtWindow(double mouseX, double mouseY) {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return 0;
    // Cleared before the click is checked, so even a click outside the window leaves no highlight.
    g3ClearHilight();
    double x = 0, y = 0;
    // Window rows count downwards and device y upwards: in a 600-row window, mouseY 100 is
    // converted from 500.
    if (!g3WindowToDevice(mouseX, a->width, x) || !g3WindowToDevice(a->height - mouseY, a->height, y))
        return 0;
    const int count = g3Pick(x, y, selectionState().mode);
    selectionState().current = 0;
    // Empty ground or sky under the mouse selects nothing; that is no failure to report.
    if (count == 0) return 0;
    return takeCurrent();
}

int g3SelectNext() {
    const int count = g3GetCandidateCount();
    if (count == 0) return 0;
    int& current = selectionState().current;
    // Wraps and repairs: with 3 candidates, 1 becomes 2, 2 becomes 0, and a negative index becomes
    // 0.
    current = (current + 1 >= count || current < 0) ? 0 : current + 1;
    return takeCurrent();
}

int g3SelectParent() {
    G3SelectionEntry* entry = currentRecord();
    // Works on the stored record, so the new level stays in the candidate list; takeCurrent then
    // reads it back and highlights the group at that level.
    if (!entry || !g3ParentGroup(*entry)) return 0;
    return takeCurrent();
}

int g3SelectChild() {
    G3SelectionEntry* entry = currentRecord();
    if (!entry || !g3ChildGroup(*entry)) return 0;
    return takeCurrent();
}

void g3ClearSelection() {
    g3ClearHilight();
    g3ClearSelPath();
}

bool g3IsSelEntryAlive(const G3SelectionEntry& entry) {
    if (entry.serials.empty()) return true;
    if (!d3IsPathAlive(entry.path, entry.serials)) return false;
    // Without a face, or with an empty path, the serial check alone decides.
    if (!entry.face || entry.path.empty()) return true;
    // The face must still be one of the hit group's faces.
    for (const D3Face& f : entry.path.back().group->faces)
        if (&f == entry.face) return true;
    return false;
}

D3Group* g3GetSelGroup(const G3SelectionEntry& entry) {
    if (!levelInPath(entry)) return nullptr;
    return entry.path[static_cast<std::size_t>(entry.level)].group;
}

// Written as !(difference <= 0.001), so a NaN channel counts as a different colour.
bool g3IsSameColorFace(const D3Face& a, const D3Face& b) {
    for (std::size_t k = 0; k < 3; ++k)
        if (!(std::fabs(a.color[k] - b.color[k]) <= 0.001f)) return false;
    return true;
}

std::vector<D3Face*> g3GetSelFaces(const G3SelectionEntry& entry) {
    std::vector<D3Face*> faces;
    if (entry.mode == G3_SELECT_FACE) {
        if (entry.face && g3IsSelEntryAlive(entry)) faces.push_back(entry.face);
        return faces;
    }
    // An entry that is no longer alive, or whose level lies outside its path, gives an empty list.
    D3Group* top = g3IsSelEntryAlive(entry) ? g3GetSelGroup(entry) : nullptr;
    if (!top) return faces;
    // A colour entry without a face lists every face below the group, as group mode does.
    const bool byColor = entry.mode == G3_SELECT_COLOR && entry.face;
    // Each group once, however many paths lead to it.
    d3ForEachGroupBelow(top, [&](D3Group* g) {
        for (D3Face& f : g->faces)
            if (!byColor || g3IsSameColorFace(f, *entry.face)) faces.push_back(&f);
        return 1;
    });
    return faces;
}
