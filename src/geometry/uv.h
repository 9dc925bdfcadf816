#pragma once
// Texture coordinates projected from a plane: o is the origin, a and b the directions of u and v,
// su and sv the lengths of one texture repeat along them.

#include "geometry/matrix.h"
#include "geometry/model.h"

// The matrix taking a world point to (u, v) in its first two components: the inverse of the matrix
// with rows (su a, 0), (sv b, 0), (a x b, 0), (o, 1), a and b normalised. 0 when a or b is zero or
// they are parallel (or a scale is zero), else 1.
int d3UVMatrix(const D3Vector& o, const D3Vector& a, const D3Vector& b, double su, double sv, D3Matrix& out);
// Gives every point of the face u, v = the first two components of (p P) T and the texture flags.
// 0 for a null face.
int d3ApplyUVToFace(const D3Matrix& uvInverse, const D3Matrix& placement, D3Face* face);
// The same for every face of the group, then of each child group with placement L P (L its link's
// matrix), recursively. 0 for a null group.
int d3ApplyUVToGroup(const D3Matrix& uvInverse, const D3Matrix& placement, D3Group* group);
