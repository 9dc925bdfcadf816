// One face: concave faces as their triangles, the view test of tree faces, material or colour, and
// the primitive with its points.
#include "draw_state.h"

#include <GL/gl.h>

#include <cmath>

namespace g3detail {

namespace {

// A tree face is drawn when it looks up or when it faces the eye closely enough.
constexpr float kUpTolerance = 0.0001f;
constexpr double kTreeCosine = 0.8;

bool facesUp(const std::array<float, 3>& n) {
    return std::fabs(n[0]) <= kUpTolerance && std::fabs(n[1]) <= kUpTolerance && std::fabs(n[2] - 1) <= kUpTolerance;
}

// The face's normal, or the normal of its outline when it holds none.
D3Vector faceNormal(const D3Face& face) {
    D3Vector n{face.normal[0], face.normal[1], face.normal[2]};
    if (n.x != 0 || n.y != 0 || n.z != 0) return n;
    D3Vector sum{0, 0, 0};
    const std::size_t count = face.points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const D3Point& a = face.points[i];
        const D3Point& b = face.points[(i + 1) % count];
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return sum;
}

} // namespace

bool treeFaceHidden(const D3Face& face) {
    if (facesUp(face.normal)) return false;
    const D3Vector n = faceNormal(face);
    const D3Matrix& m = sceneDrawState().modelview;
    // Row vectors: the eye-space direction is n times the upper 3x3.
    const double ex = n.x * m[0] + n.y * m[4] + n.z * m[8];
    const double ey = n.x * m[1] + n.y * m[5] + n.z * m[9];
    const double ez = n.x * m[2] + n.y * m[6] + n.z * m[10];
    const double length = std::sqrt(ex * ex + ey * ey + ez * ez);
    if (!(length > 0)) return true; // no direction: nothing of it can face the eye
    return std::fabs(ez) / length <= kTreeCosine;
}

namespace {

G3Rgba colorOf(const D3PointAttributes& a) {
    return {a.r, a.g, a.b, a.a};
}

void emitPoint(const D3Face& face, const D3Point& p, bool lit, const PassMode& mode) {
    const D3PointAttributes a = p.attributes();
    if ((face.pointFlags & D3_POINT_COLOR) && (p.flags & D3_POINT_COLOR)) {
        if (lit) {
            applyColorAsMaterial(colorOf(a));
            // The next face must give its own material again, not inherit this point's colour.
            sceneDrawState().cursor.force = true;
        } else {
            setColor(colorOf(a));
        }
    }
    if (p.flags & D3_POINT_NORMAL) setNormal({a.nx, a.ny, a.nz});
    if ((p.flags & D3_POINT_TEXTURE) && mode.textures) glTexCoord2f(a.u, a.v);
    glVertex3d(p.x, p.y, p.z);
}

// A shaded polygon goes into the open run of triangles, as a fan from its first point, when every
// point carries the same attributes: each corner then gets exactly what it gets as a polygon.
template <typename PointAt> bool runnable(const D3Face& face, int count, PointAt pointAt, const PassMode& mode) {
    if (!sceneDrawState().caching || (face.pointFlags & D3_POINT_COLOR)) return false;
    const std::uint32_t shared = (mode.textures ? D3_POINT_TEXTURE : 0) | D3_POINT_NORMAL;
    const std::uint32_t first = pointAt(0).flags & shared;
    for (int i = 1; i < count; ++i)
        if ((pointAt(i).flags & shared) != first) return false;
    return true;
}

template <typename PointAt> void addToRun(int count, PointAt pointAt, const PassMode& mode) {
    SceneDrawState& s = sceneDrawState();
    if (!s.runOpen) {
        glBegin(GL_TRIANGLES);
        s.runOpen = true;
    }
    auto corner = [&](const D3Point& p) {
        if (p.flags & (D3_POINT_NORMAL | D3_POINT_TEXTURE)) {
            const D3PointAttributes a = p.attributes();
            if (p.flags & D3_POINT_NORMAL) glNormal3f(a.nx, a.ny, a.nz);
            if ((p.flags & D3_POINT_TEXTURE) && mode.textures) glTexCoord2f(a.u, a.v);
        }
        glVertex3d(p.x, p.y, p.z);
    };
    for (int i = 1; i + 1 < count; ++i) {
        corner(pointAt(0));
        corner(pointAt(i));
        corner(pointAt(i + 1));
    }
    const D3Point& last = pointAt(count - 1);
    if (last.flags & D3_POINT_NORMAL) s.cursor.normal = {last.nx(), last.ny(), last.nz()};
}

template <typename PointAt>
void drawPrimitive(const D3Face& face, int count, PointAt pointAt, bool outline, const PassMode& mode) {
    const bool line = face.shape == D3_SHAPE_POLYLINE;
    const bool lit = !line && !mode.wireframe;
    if (lit && count >= 3 && runnable(face, count, pointAt, mode)) {
        addToRun(count, pointAt, mode);
        return;
    }
    closeRun();
    if (lit) {
        glBegin(GL_POLYGON);
        for (int i = 0; i < count; ++i)
            emitPoint(face, pointAt(i), true, mode);
        glEnd();
        return;
    }
    if (line || !outline) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < count; ++i)
            emitPoint(face, pointAt(i), false, mode);
        glEnd();
        return;
    }
    bool seams = false;
    for (int i = 0; i < count; ++i)
        seams = seams || (pointAt(i).flags & D3_POINT_SEAM);
    if (!seams) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < count; ++i)
            emitPoint(face, pointAt(i), false, mode);
        glEnd();
        return;
    }
    // A seam point ends the strip: the cut edge to the next point is not part of the outline.
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) {
        const D3Point& p = pointAt(i);
        emitPoint(face, p, false, mode);
        if ((p.flags & D3_POINT_SEAM) && i + 1 < count) {
            glEnd();
            glBegin(GL_LINE_STRIP);
        }
    }
    // Closing edge, unless it is a seam itself.
    if (!(pointAt(count - 1).flags & D3_POINT_SEAM)) emitPoint(face, pointAt(0), false, mode);
    glEnd();
}

template <typename PointAt> void drawPart(const D3Face& face, int count, PointAt pointAt, const PassMode& mode) {
    DrawCursor& c = sceneDrawState().cursor;
    const bool textured = ((face.flags & D3_FACE_TEXTURE) || (face.pointFlags & D3_POINT_TEXTURE)) &&
                          mode.textures && !mode.wireframe;
    const bool line = face.shape == D3_SHAPE_POLYLINE || mode.wireframe;
    setFaceSwitches(textured, !line);
    const bool hasColor = face.flags & D3_FACE_COLOR;
    const G3Rgba faceColor{face.color[0], face.color[1], face.color[2], face.color[3]};
    if (line) {
        applyColorMode(face.material, face.texture);
        if (hasColor) {
            applyColorAsMaterial(faceColor);
            c.force = true;
        } else if (c.force) {
            applyColorAsMaterial({0.8f, 0.8f, 0.8f, 1});
            c.force = false;
        }
    } else {
        const int material = face.material ? face.material : c.inheritedMaterial;
        const int texture = face.texture ? face.texture : c.inheritedTexture;
        applyMaterialMode(material, texture, mode);
        if (hasColor) {
            applyColorAsMaterial(faceColor);
            c.force = true;
        } else if (c.force) {
            applyMaterialMode(c.inheritedMaterial, c.inheritedTexture, mode);
        }
        if (face.flags & D3_FACE_NORMAL) setNormal(face.normal);
    }
    drawPrimitive(face, count, pointAt, mode.wireframe, mode);
}

} // namespace

bool drawFace(D3Face& face, bool tree, const PassMode& mode) {
    const int count = face.count();
    if (count < 1) return true;
    if (tree && mode.treeTest && mode.perspective && treeFaceHidden(face)) return true;
    if (face.shape == D3_SHAPE_CONCAVE && count > 3 && !mode.wireframe) {
        const auto* triangles = faceTriangles(face);
        if (!triangles) return false;
        for (const auto& t : *triangles)
            drawPart(face, 3, [&](int i) -> const D3Point& { return face.points[static_cast<std::size_t>(t[static_cast<std::size_t>(i)])]; }, mode);
        return true;
    }
    drawPart(face, count, [&](int i) -> const D3Point& { return face.points[static_cast<std::size_t>(i)]; }, mode);
    return true;
}

void drawFaceOutline(const D3Face& face) {
    glBegin(face.shape == D3_SHAPE_POLYLINE ? GL_LINE_STRIP : GL_LINE_LOOP);
    for (const D3Point& p : face.points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

} // namespace g3detail
