#include "app/core/transform_edit.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/ui.h"
#include "scenefile/geometry_file.h"

#include <algorithm>

namespace {

bool validLevel(const MoveEdit& edit) {
    return edit.level >= 0 && edit.level < static_cast<int>(edit.path.size());
}

// Saves the current link's matrix and resets the rows: what filling the window does.
void fill(MoveEdit& edit) {
    edit.values = MoveValues{};
    edit.savedValid = false;
    if (D3Link* link = moveEditLink(edit)) edit.savedValid = d3GetLinkMatrix(link, edit.saved) == 1;
}

void restoreSaved(MoveEdit& edit) {
    D3Link* link = moveEditLink(edit);
    if (link && edit.savedValid) d3SetLinkMatrix(link, edit.saved, D3_LOAD);
}

// The Yes/No/Cancel question before a placement under a summit is edited.
MbAnswer askIntermediate() {
    return uiMessageBox("サミットとの間に新しい中間のグループを挿入し、位置変更等に対応する？", "問題発生",
                        MbButtons::YesNoCancel, MbIcon::Question);
}

void endEdit(MoveEdit& edit) {
    edit.active = false;
}

} // namespace

D3Group* moveEditGroup(const MoveEdit& edit) {
    return validLevel(edit) ? edit.path[static_cast<std::size_t>(edit.level)].group : nullptr;
}

D3Link* moveEditLink(const MoveEdit& edit) {
    return validLevel(edit) ? edit.path[static_cast<std::size_t>(edit.level)].link : nullptr;
}

bool moveEditUnderSummit(const MoveEdit& edit) {
    const D3Link* link = moveEditLink(edit);
    return link && link->parent && link->parent->parentCount() == 0;
}

std::string moveIntermediateName(const std::string& name) {
    const std::string base = name + ".ORG";
    if (!d3FindGroup(base)) return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!d3FindGroup(candidate)) return candidate;
    }
}

int moveInsertIntermediate(MoveEdit& edit) {
    D3Group* selected = moveEditGroup(edit);
    D3Link* summitLink = moveEditLink(edit);
    if (!selected || !summitLink) {
        z3Message(1340);
        return 0;
    }
    if (std::find(selected->parents.begin(), selected->parents.end(), summitLink) ==
        selected->parents.end()) {
        z3Message(1340);
        return 0;
    }
    const std::string name = moveIntermediateName(selected->name);
    D3Group* middle = d3CreateGroup(name, D3_GROUP_ORDINARY, "unknown");
    if (!middle) {
        z3Message(1338);
        return 0;
    }
    // The summit's link keeps its matrix and its place among the summit's children, so the file is
    // written and drawn in the same order; it now leads to the new group. The new group makes every
    // path through it one pair longer, which the model refuses past its bound.
    D3Link* inner = d3CreateLink(middle, selected);
    if (!inner || !d3SetLinkChild(summitLink, middle)) {
        if (inner) d3DeleteLink(inner);
        d3DeleteGroup(middle);
        z3Message(1339);
        return 0;
    }

    const auto at = edit.path.begin() + edit.level;
    edit.path.insert(at, D3PathPair{summitLink, middle});
    edit.path[static_cast<std::size_t>(edit.level) + 1].link = inner;
    ++edit.level;
    edit.saved = d3MatrixIdentity();
    d3GetLinkMatrix(inner, edit.saved);
    edit.savedValid = true;
    d3NoteModelChange();
    z3Message(5313, name);
    return 1;
}

MoveOpenResult moveEditOpen(MoveEdit& edit, const D3Path& path, int level, int selectMode) {
    edit = MoveEdit{};
    if (path.empty() || level < 0 || level >= static_cast<int>(path.size()) || selectMode != SELECT_GROUP) {
        uiMessageBox("   セレクトされていません", "インフォメーション", MbButtons::Ok, MbIcon::Information);
        return MoveOpenResult::NotSelected;
    }
    edit.path = path;
    edit.level = level;
    edit.active = true;

    // A group picked inside a file's own root is edited through the file's group.
    D3Group* current = moveEditGroup(edit);
    if (edit.level >= 1 && current->name.find(".ROOT") != std::string::npos &&
        edit.path[static_cast<std::size_t>(edit.level) - 1].group->type == D3_GROUP_FILE)
        --edit.level;

    if (moveEditLink(edit)) {
        if (moveEditUnderSummit(edit)) {
            switch (askIntermediate()) {
            case MbAnswer::Yes:
                if (!moveInsertIntermediate(edit)) {
                    endEdit(edit);
                    return MoveOpenResult::Failed;
                }
                break;
            case MbAnswer::No:
                z3Message(5314);
                break;
            default: // Cancel, or the box closed without an answer
                z3Message(5312);
                endEdit(edit);
                return MoveOpenResult::Cancelled;
            }
        }
    } else if (z3Ask(7300) == 0) {
        endEdit(edit);
        return MoveOpenResult::Cancelled;
    }
    fill(edit);
    return MoveOpenResult::Opened;
}

int moveEditApply(MoveEdit& edit, const MoveValues& values) {
    if (!edit.active) return 0;
    if (moveEditUnderSummit(edit) && z3Ask(7309) == 1) {
        switch (askIntermediate()) {
        case MbAnswer::Yes:
            // The summit link goes back to where it was before the new group takes the moves, or an
            // earlier Apply would stay in it and the group would move twice.
            restoreSaved(edit);
            if (!moveInsertIntermediate(edit)) {
                endEdit(edit);
                return 0;
            }
            break;
        case MbAnswer::No:
            uiMessageBox("NO", "適用");
            break;
        case MbAnswer::Cancel:
            uiMessageBox("CANCEL", "適用");
            break;
        default:
            uiMessageBox("APASAJA", "適用");
            break;
        }
    }
    restoreSaved(edit);
    const D3Path path(edit.path.begin(), edit.path.begin() + edit.level + 1);
    if (!d3AddTravMatrixToTailLink(path, values.translate, values.rotate, values.scale, values.centre)) {
        ReportError(-21, "SetLayoutGroupLink");
        return 0;
    }
    return 1;
}

int moveEditRevert(MoveEdit& edit) {
    if (!edit.active) return 0;
    restoreSaved(edit);
    return 1;
}

int moveEditFinish(MoveEdit& edit) {
    if (!edit.active) return 0;
    // The placement belongs to the group above; the file that holds that group no longer matches.
    if (edit.level >= 1) i3DetachFileGroup(edit.path[static_cast<std::size_t>(edit.level) - 1].group);
    endEdit(edit);
    return 1;
}

int moveEditCancel(MoveEdit& edit) {
    if (!edit.active) return 0;
    restoreSaved(edit);
    endEdit(edit);
    return 1;
}

void flipFace(D3Face& face) {
    auto& points = face.points;
    const std::size_t n = points.size();
    if (n == 0) return;
    // Point i's seam flag marks the edge from point i to the next. Reversed, that edge runs from the
    // old point i+1, so the flags shift by one place.
    std::vector<bool> seam(n);
    for (std::size_t i = 0; i < n; ++i)
        seam[i] = (points[i].flags & D3_POINT_SEAM) != 0;
    std::reverse(points.begin(), points.end());
    for (std::size_t j = 0; j < n; ++j) {
        // New point j is old point n-1-j; its edge to new point j+1 is the old edge (n-2-j) -> (n-1-j),
        // and the closing edge stays the old closing edge.
        const bool s = j + 1 < n ? seam[n - 2 - j] : seam[n - 1];
        points[j].flags = s ? (points[j].flags | D3_POINT_SEAM) : (points[j].flags & ~D3_POINT_SEAM);
        if (points[j].flags & D3_POINT_NORMAL) {
            points[j].setNormal(-points[j].nx(), -points[j].ny(), -points[j].nz());
        }
    }
    // A stated normal turns with the face, or the face would be lit from behind.
    if (face.flags & D3_FACE_NORMAL)
        for (float& c : face.normal)
            c = -c;
}

int moveEditFlip(MoveEdit& edit, std::vector<FlippedGroup>* turned) {
    D3Group* top = moveEditGroup(edit);
    if (!top) return -1;
    // A group shared below twice must turn once, or it would turn back: the walk meets each group once.
    int count = 0;
    d3ForEachGroupBelow(top, [&](D3Group* g) {
        for (D3Face& face : g->faces)
            flipFace(face);
        if (turned) turned->push_back({g, g->serial});
        ++count;
        return 1;
    });
    d3NoteModelChange();
    return count;
}

std::unique_ptr<UndoStep> flipStep(std::vector<FlippedGroup> groups) {
    auto turn = [groups] {
        for (const FlippedGroup& f : groups)
            if (!d3IsGroupAlive(f.group, f.serial)) return false;
        for (const FlippedGroup& f : groups)
            for (D3Face& face : f.group->faces)
                flipFace(face);
        d3NoteModelChange();
        return true;
    };
    const std::size_t bytes = sizeof(FunctionStep) + groups.size() * sizeof(FlippedGroup);
    return std::make_unique<FunctionStep>(turn, turn, bytes);
}

bool moveEditToParent(MoveEdit& edit) {
    if (edit.level < 2) return false;
    --edit.level;
    fill(edit);
    return true;
}

bool moveEditToChild(MoveEdit& edit) {
    if (edit.level >= static_cast<int>(edit.path.size()) - 1) return false;
    ++edit.level;
    fill(edit);
    return true;
}
