/*
 * Provides the vector helpers and Mesh::add, and turns a Mesh into the statement text of a
 * geometry file. writeGeometryFile builds the whole text in memory first. Each point gets a COORD,
 * an optional NORMAL and a VERTEX statement named by its index. Then comes one GROUP, and each
 * face gets a FACE and a GROUP_FACE statement naming those vertices. Only then is the text written
 * to a temporary file beside the target and renamed over it.
 */
#include "mesh.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace gen {

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 unit(const Vec3& a) {
    const double l = length(a);
    // A zero vector comes back as it is, not divided by zero, so callers get {0,0,0} rather than
    // NaNs.
    return l > 0 ? a * (1 / l) : a;
}

int Mesh::add(const Vec3& at, std::optional<Vec3> normal) {
    points.push_back({at, normal});
    // The new point's index (0 for the first) is what face corner lists hold.
    return static_cast<int>(points.size()) - 1;
}

namespace {

void number(std::string& out, double v) {
    if (v == 0) v = 0; // no "-0"
    char buffer[32];
    // Without a format argument to_chars gives the shortest text that reads back to the same
    // double, independent of locale; for example, 0.1 is written as "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

void triple(std::string& out, const char* keyword, const Vec3& v) {
    out += keyword;
    out += '(';
    number(out, v[0]);
    out += ',';
    number(out, v[1]);
    out += ',';
    number(out, v[2]);
    out += ");";
}

} // namespace

std::string writeGeometryFile(const Mesh& mesh, const std::string& groupName, const std::string& path) {
    std::string text = "# generated solid\n";
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        // Names come from the index: point 3 gives C3, N3 and P3, for instance
        // "P3=VERTEX(C3,N3);".
        const std::string n = std::to_string(i);
        text += "C" + n + "=";
        triple(text, "COORD", mesh.points[i].at);
        if (mesh.points[i].normal) {
            text += "N" + n + "=";
            triple(text, "NORMAL", *mesh.points[i].normal);
            text += "P" + n + "=VERTEX(C" + n + ",N" + n + ");\n";
        } else {
            text += "P" + n + "=VERTEX(C" + n + ");\n";
        }
    }
    text += groupName + "=GROUP();\n";
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const std::string name = "F" + std::to_string(f);
        text += name + "=FACE(";
        for (std::size_t k = 0; k < mesh.faces[f].size(); ++k) {
            if (k) text += ',';
            // A face {0,2,3} becomes "F0=FACE(P0,P2,P3);GROUP_FACE(name,F0);".
            text += "P" + std::to_string(mesh.faces[f][k]);
        }
        text += ");GROUP_FACE(" + groupName + "," + name + ");\n";
    }
    // The process id in the name keeps two processes writing the same path from sharing one
    // temporary file.
    const std::string temporary = path + ".part" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return "cannot create " + temporary + ": " + std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write so the handle is released, and its result counts
    // because buffered data is flushed there.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // errno is read before remove, which may change it.
        const std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        return "cannot write " + path + ": " + why;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        return "cannot write " + path + ": " + why;
    }
    // An empty string means success.
    return {};
}

} // namespace gen
