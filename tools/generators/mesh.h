#pragma once
// A closed solid as the generator programs build it: points, and faces as lists of point indices in
// counter-clockwise order seen from outside (the reader takes a face's normal from that order).
// Points may carry a smooth normal for curved surfaces.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gen {

using Vec3 = std::array<double, 3>;

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double length(const Vec3& a);
Vec3 unit(const Vec3& a);

struct Mesh {
    struct Point {
        Vec3 at;
        std::optional<Vec3> normal; // a smooth normal (curved surfaces); none on flat faces
    };
    std::vector<Point> points;
    std::vector<std::vector<int>> faces;

    int add(const Vec3& at, std::optional<Vec3> normal = std::nullopt);
    void face(std::vector<int> corners) { faces.push_back(std::move(corners)); }
};

// Writes `mesh` as a geometry file holding one group `groupName` with the faces: COORD, NORMAL, VERTEX
// and FACE statements, numbers in the shortest form that reads back to the same double. The file is
// written beside `path` and renamed over it, so a reader never sees half a file. Empty on success,
// else what went wrong.
std::string writeGeometryFile(const Mesh& mesh, const std::string& groupName, const std::string& path);

} // namespace gen
