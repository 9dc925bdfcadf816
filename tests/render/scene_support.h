#pragma once
// Small scenes for the drawing tests: quads and groups built straight into the geometry model, and
// the window position of a world point in the current view.

#include "geometry/model.h"
#include "geometry/transform.h"
#include "image/image.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "render_support.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

inline D3Point point(double x, double y, double z, std::uint32_t flags = 0, float u = 0, float v = 0) {
    D3Point p;
    p.x = x, p.y = y, p.z = z;
    p.setTexture(u, v);
    p.flags = flags;
    return p;
}

// A face through the points with the given normal (flag set) and, optionally, texture coordinates.
inline D3Face* addFace(D3Group* g, std::vector<D3Point> points, std::array<float, 3> normal = {0, 0, 1},
                       int shape = D3_SHAPE_CONVEX) {
    D3FaceRecord f;
    f.points = std::move(points);
    f.flags = D3_FACE_NORMAL;
    f.normal = normal;
    f.shape = shape;
    for (const D3Point& p : f.points)
        f.pointFlags |= p.flags;
    return d3AddFace(g, f);
}

// A horizontal square [x0, x1] x [y0, y1] at height z, facing up; texture coordinates 0..1 when asked.
inline D3Face* addSquare(D3Group* g, double x0, double y0, double x1, double y1, double z = 0,
                         bool textured = false) {
    const std::uint32_t t = textured ? D3_POINT_TEXTURE : 0;
    return addFace(g, {point(x0, y0, z, t, 0, 0), point(x1, y0, z, t, 1, 0), point(x1, y1, z, t, 1, 1),
                       point(x0, y1, z, t, 0, 1)});
}

inline D3Group* group(const char* name, std::initializer_list<const char*> markers = {}) {
    D3Group* g = d3CreateGroup(name, D3_GROUP_ORDINARY, "unknown");
    for (const char* m : markers)
        d3AppendGroupString(g, m);
    return g;
}

inline D3Link* link(D3Group* parent, D3Group* child) {
    return d3CreateLink(parent, child);
}

// A material with the given diffuse colour and no ambient, so that a light straight on the face gives
// exactly the diffuse colour times the light's.
inline int material(const std::string& name, std::array<float, 4> diffuse,
                    std::array<float, 4> ambient = {0, 0, 0, 1}) {
    const int m = d3RegisterMaterial(name);
    auto record = std::make_unique<D3Material>();
    record->diffuse = diffuse;
    record->ambient = ambient;
    d3SetMaterialData(m, std::move(record));
    return m;
}

// A texture registry entry showing `image` (kept alive by the caller).
inline int texture(const std::string& name, RgbaImage* image) {
    const int t = d3RegisterTexture(name);
    d3SetTextureData(t, image);
    return t;
}

inline RgbaImage solidImage(int w, int h, std::uint32_t pixel) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w * h), pixel);
    return image;
}

// One white light shining straight down (towards -z).
inline G3LightGroup lightFromAbove(std::array<float, 3> color = {1, 1, 1}) {
    G3LightGroup lg;
    lg.name = "LG1";
    G3Light l;
    l.name = "L1";
    l.color = color;
    l.position = {0, 0, 1, 0};
    lg.lights.push_back(l);
    return lg;
}

// The window pixel of a world point in the current draw area's view.
inline std::array<int, 2> toWindow(double x, double y, double z) {
    const G3Drawarea& a = *g3CurrentDrawareaRecord();
    const G3GlMatrix& m = a.modelview;
    const G3GlMatrix& p = a.projection;
    double eye[4], clip[4];
    const double in[4] = {x, y, z, 1};
    for (int r = 0; r < 4; ++r) {
        eye[r] = 0;
        for (int c = 0; c < 4; ++c)
            eye[r] += m[static_cast<std::size_t>(c * 4 + r)] * in[c];
    }
    for (int r = 0; r < 4; ++r) {
        clip[r] = 0;
        for (int c = 0; c < 4; ++c)
            clip[r] += p[static_cast<std::size_t>(c * 4 + r)] * eye[c];
    }
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
    return {static_cast<int>((nx + 1) / 2 * a.width), static_cast<int>((ny + 1) / 2 * a.height)};
}

} // namespace render_test
