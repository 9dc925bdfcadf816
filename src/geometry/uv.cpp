/*
 * Builds the matrix taking world points to (u, v) for a planar projection, then writes u and v
 * into face points; the face and group functions combine d3UVMatrix's output with each placement.
 */
#include "geometry/uv.h"

int d3UVMatrix(const D3Vector& o, const D3Vector& a, const D3Vector& b, double su, double sv, D3Matrix& out) {
    D3Vector na = a;
    D3Vector nb = b;
    if (!d3Normalize(na) || !d3Normalize(nb)) return 0;
    const D3Vector n = d3Cross(na, nb);
    const D3Matrix frame = {su * na.x, su * na.y, su * na.z, 0, //
                            sv * nb.x, sv * nb.y, sv * nb.z, 0, //
                            n.x,       n.y,       n.z,       0, //
                            o.x,       o.y,       o.z,       1};
    // Parallel a and b give a zero third row, so the inversion fails and 0 is returned.
    return d3MatrixInverse(frame, out);
}

int d3ApplyUVToFace(const D3Matrix& uvInverse, const D3Matrix& placement, D3Face* face) {
    d3NoteModelChange();
    if (!face) return 0;
    const D3Matrix m = d3MatrixMultiply(placement, uvInverse);
    face->flags |= D3_FACE_TEXTURE;
    face->pointFlags |= D3_POINT_TEXTURE;
    for (D3Point& p : face->points) {
        const D3Vector uv = d3TransformPoint({p.x, p.y, p.z}, m);
        p.setTexture(static_cast<float>(uv.x), static_cast<float>(uv.y));
        p.flags |= D3_POINT_TEXTURE;
    }
    return 1;
}

int d3ApplyUVToGroup(const D3Matrix& uvInverse, const D3Matrix& placement, D3Group* group) {
    if (!group) return 0;
    for (D3Face& face : group->faces)
        d3ApplyUVToFace(uvInverse, placement, &face);
    for (const auto& link : group->children)
        d3ApplyUVToGroup(uvInverse, d3MatrixMultiply(link->matrix, placement), link->child);
    return 1;
}
