/*
 * Sets and reads link matrices and walks the group graph depth first, handing each group its
 * accumulated world matrix. The walk keeps the current chain of (link, group) pairs in the shared
 * state so a callback can read it through d3GetPath, and d3TraverseGroup saves an enclosing walk's
 * path and restores it afterwards. Paths can be recorded as serials for a later liveness check,
 * turned into a world matrix, or used to move their last group.
 */
#include "geometry/transform.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include "state.h"

using d3detail::state;

int d3SetLinkMatrix(D3Link* link, const D3Matrix& matrix, int mode) {
    static const char* const caption = "D3dml : d3SetLinkMatrix()";
    if (!link) {
        uiMessageBox("存在しないリンクにマトリックス設定不可", caption);
        return 0;
    }
    // Logged before the mode is checked, so an unknown mode is logged too.
    d3detail::logMatrix(link);
    switch (mode) {
    case D3_LOAD:
        link->matrix = matrix;
        return 1;
    case D3_PRE:
        link->matrix = d3MatrixMultiply(matrix, link->matrix);
        return 1;
    case D3_POST:
        link->matrix = d3MatrixMultiply(link->matrix, matrix);
        return 1;
    default:
        uiMessageBox("未定義モードでマトリックス設定不可", caption);
        return 0;
    }
}

int d3GetLinkMatrix(const D3Link* link, D3Matrix& out) {
    if (!link) return 0;
    out = link->matrix;
    return 1;
}

int d3TraverseGroupRec(D3Group* group, const D3TraverseCallback& callback, const D3Matrix& parentMatrix,
                       const D3Matrix& linkMatrix) {
    if (!group) {
        z3Message(1062, "d3TraverseGroupRec()");
        return 0;
    }
    // From a root both are the identity; a child reached through link L then gets L x I = L.
    const D3Matrix accumulated = d3MatrixMultiply(linkMatrix, parentMatrix);
    auto& path = state().path;
    // By index: the list is re-read on every step, so a callback that adds links cannot leave this loop
    // holding a stale iterator.
    for (std::size_t i = 0; i < group->children.size(); ++i) {
        D3Link* link = group->children[i].get();
        path.push_back({link, link->child});
        const int result = d3TraverseGroupRec(link->child, callback, accumulated, link->matrix);
        // Popped before the result is checked, so a walk ended by a callback still leaves the path
        // as it found it.
        path.pop_back();
        // A 0 from below skips the remaining siblings and this group's own callback.
        if (result == 0) return 0;
    }
    return callback ? callback(group, accumulated) : 1;
}

int d3TraverseGroup(D3Group* group, const D3TraverseCallback& callback) {
    auto& path = state().path;
    // A callback may start a traversal of its own; the outer path comes back when it ends.
    D3Path outer;
    // Swapping gives this walk an empty path and parks the caller's in outer; the second swap
    // gives it back.
    outer.swap(path);
    path.reserve(D3_MAX_PATH_PAIRS);
    path.push_back({nullptr, group});
    const D3Matrix identity = d3MatrixIdentity();
    const int result = d3TraverseGroupRec(group, callback, identity, identity);
    path.swap(outer);
    return result;
}

D3PathSerials d3PathSerials(const D3Path& path) {
    D3PathSerials serials;
    serials.reserve(path.size());
    for (const D3PathPair& pair : path)
        serials.push_back({pair.link ? pair.link->serial : 0, pair.group ? pair.group->serial : 0});
    return serials;
}

bool d3IsPathAlive(const D3Path& path, const D3PathSerials& serials) {
    if (serials.size() != path.size()) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const D3PathPair& pair = path[i];
        if (!d3IsGroupAlive(pair.group, serials[i][1])) return false;
        // The root pair has no link, so only its group is compared.
        if (pair.link && !d3IsLinkAlive(pair.link, serials[i][0])) return false;
    }
    return true;
}

const D3Path& d3GetPath() {
    return state().path;
}

D3Matrix d3PathMatrix(const D3Path& path) {
    // Multiplies from the last pair back, each on the right: for root, L1, L2 this gives L2 x L1.
    D3Matrix m = d3MatrixIdentity();
    for (std::size_t i = path.size(); i-- > 0;)
        if (path[i].link) m = d3MatrixMultiply(m, path[i].link->matrix);
    return m;
}

int d3AddTravMatrixToTailLink(const D3Path& path, const D3Vector& t, const D3Vector& r, const D3Vector& s,
                              const D3Vector& c) {
    const D3Matrix p = d3PathMatrix(path);
    D3Matrix m = d3MatrixTranslation(-c.x, -c.y, -c.z);
    m = d3MatrixMultiply(m, d3MatrixScale(s.x, s.y, s.z));
    m = d3MatrixMultiply(m, d3MatrixRotation(r.z, 0, 0, 1));
    m = d3MatrixMultiply(m, d3MatrixRotation(r.y, 0, 1, 0));
    m = d3MatrixMultiply(m, d3MatrixRotation(r.x, 1, 0, 0));
    m = d3MatrixMultiply(m, d3MatrixTranslation(c.x, c.y, c.z));
    m = d3MatrixMultiply(m, d3MatrixTranslation(t.x, t.y, t.z));
    D3Matrix w = m;
    D3Matrix inverse;
    // With p = L x rest, where L is the tail link, setting the link to p x m x p⁻¹ x L makes the
    // new world matrix p x m, the old one followed by the move; when p has no inverse, m is
    // applied to the link as it is.
    if (d3MatrixInverse(p, inverse)) w = d3MatrixMultiply(d3MatrixMultiply(p, m), inverse);
    D3Link* tail = path.empty() ? nullptr : path.back().link;
    // An empty or root-only path has no tail link, so this fails with a message box as well as the
    // error report.
    if (!d3SetLinkMatrix(tail, w, D3_PRE)) {
        ReportError(-21, "d3AddTravMatrixToTailLink");
        return 0;
    }
    return 1;
}
