// Triangles of concave faces, cut once per face and kept while the face's corners stay as they were.
// Kept apart from the rendering contexts: the triangles depend on the face alone.
#include "draw_state.h"

#include "geomalg/triangulate.h"

#include <unordered_map>

namespace g3detail {

namespace {

struct CutFace {
    std::vector<double> corners; // x, y, z of each point when cut
    int shape = 0;
    std::vector<std::array<int, 3>> triangles;
};

std::unordered_map<const D3Face*, CutFace>& cutFaces() {
    static std::unordered_map<const D3Face*, CutFace> faces;
    return faces;
}

bool sameCorners(const CutFace& cut, const D3Face& face) {
    if (cut.shape != face.shape || cut.corners.size() != face.points.size() * 3) return false;
    for (std::size_t i = 0; i < face.points.size(); ++i) {
        const D3Point& p = face.points[i];
        if (cut.corners[3 * i] != p.x || cut.corners[3 * i + 1] != p.y || cut.corners[3 * i + 2] != p.z)
            return false;
    }
    return true;
}

} // namespace

const std::vector<std::array<int, 3>>* faceTriangles(D3Face& face) {
    auto& faces = cutFaces();
    if (auto found = faces.find(&face); found != faces.end()) {
        // A face that could be cut only in part was reported when it was cut; it is drawn as far as
        // it was cut from then on.
        // A face at the address of a removed one counts as new unless its corners match too.
        if (sameCorners(found->second, face)) return &found->second.triangles;
        faces.erase(found);
    }
    // The cutting itself, with its questions about damaged faces, is the geometry algorithms' own; the
    // triangles it hands over are matched back to the face's points by their order.
    CutFace cut;
    const int former = face.shape;
    std::vector<std::array<int, 3>> triangles;
    bool partial = false;
    if (face.count() > 3) {
        const U2TriangulateStatus status = u2Triangulate(face.points, triangles);
        if (status == U2TriangulateStatus::NoArea) {
            // Let the full routine ask its questions and change the face's kind.
            u2TriangulateFace(face, [](const D3FaceRecord&) {});
            if (face.shape != former) d3NoteModelChange();
            return nullptr;
        }
        // What cannot be cut is left undrawn: drawn as a plain polygon, a face with holes would be
        // filled across its holes and bays.
        partial = status == U2TriangulateStatus::NoEar;
    } else if (face.count() == 3) {
        triangles.push_back({0, 1, 2});
    } else {
        return nullptr;
    }
    cut.shape = face.shape;
    cut.corners.reserve(face.points.size() * 3);
    for (const D3Point& p : face.points) {
        cut.corners.push_back(p.x);
        cut.corners.push_back(p.y);
        cut.corners.push_back(p.z);
    }
    cut.triangles = std::move(triangles);
    if (ContextCache* cache = sceneDrawState().cache) ++cache->stats.triangulations;
    // Faces come and go with the model; a cache grown far beyond use is started afresh.
    if (faces.size() > 200000) faces.clear();
    const auto* kept = &faces.emplace(&face, std::move(cut)).first->second.triangles;
    return partial ? nullptr : kept;
}

} // namespace g3detail
