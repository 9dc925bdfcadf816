// The geometry statements: coordinates, normals, texture coordinates and colours combine through
// vertices into faces and polylines, which GROUP_FACE and GROUP_LINE copy into groups of the model.
#include "statements.h"

#include "geometry/model.h"
#include "geometry/seams.h"
#include "geometry/transform.h"
#include "platform/ui.h"

#include <cmath>

namespace {

// Both return i3Error's result, so a handler can return them directly.
int undefined(I3Context& ctx, const std::string& name) { return i3Error(ctx, I3_ERR_UNDEFINED_NAME, name); }
int refused(I3Context& ctx, const std::string& label) { return i3Error(ctx, I3_ERR_CREATE_FAILED, label); }

// The live entry of a kind for a name given as an argument; an empty name is none.
int lookup(I3Context& ctx, int kind, const std::string& name) {
    // An empty argument gives -1 without a search, which is how optional vertex slots stay empty.
    return name.empty() ? -1 : ctx.symbols.find(kind, name);
}

// A group entry that still holds a live group, or -1.
int groupEntry(I3Context& ctx, std::string_view scopedName) {
    int e = ctx.symbols.find(I3K_GROUP, scopedName);
    // An entry whose group was deleted counts as no group.
    return e >= 0 && ctx.symbols.group(e) ? e : -1;
}

// The same for a group named in an argument, scoped without making a string per statement.
int groupEntry(I3Context& ctx, const std::string& scope, const std::string& name) {
    if (scope.empty()) return groupEntry(ctx, std::string_view(name));
    // One buffer per thread, reused. The view passed on points into it and is valid only until the
    // next call on that thread. Scope "A" and name "B" look up "A.B".
    thread_local std::string scoped;
    scoped.assign(scope).append(1, '.').append(name);
    return groupEntry(ctx, std::string_view(scoped));
}

} // namespace

int i3_coord(I3Context& ctx, I3Statement& st, const std::string&) {
    // All three numbers must be finite; the first bad one is reported and nothing is defined.
    if (int bad = i3NonFiniteArgument(st, 0, 3, false); bad >= 0) return i3BadNumber(ctx, st, bad);
    int e = ctx.symbols.define(I3K_COORD, st.label);
    ctx.symbols.coord(e) = {st.args[0].dval, st.args[1].dval, st.args[2].dval};
    return 1;
}

int i3_normal(I3Context& ctx, I3Statement& st, const std::string&) {
    if (int bad = i3NonFiniteArgument(st, 0, 3, false); bad >= 0) return i3BadNumber(ctx, st, bad);
    D3Vector v{st.args[0].dval, st.args[1].dval, st.args[2].dval};
    d3Normalize(v); // a zero vector stays zero
    int e = ctx.symbols.define(I3K_NORMAL, st.label);
    // Stored as floats with a 0 fourth value, like the other value entries.
    ctx.symbols.values(e) = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 0};
    return 1;
}

int i3_tcoord(I3Context& ctx, I3Statement& st, const std::string&) {
    if (int bad = i3NonFiniteArgument(st, 0, 2, true); bad >= 0) return i3BadNumber(ctx, st, bad);
    int e = ctx.symbols.define(I3K_TCOORD, st.label);
    ctx.symbols.values(e) = {static_cast<float>(st.args[0].dval), static_cast<float>(st.args[1].dval), 0, 0};
    return 1;
}

int i3_color(I3Context& ctx, I3Statement& st, const std::string&) {
    // Opaque black until set. Three arguments give alpha 1 and four give the fourth as alpha; five
    // or more skip the checks and define opaque black.
    std::array<float, 4> c{0, 0, 0, 1.0f};
    if (st.argc() <= 4) {
        if (int bad = i3NonFiniteArgument(st, 0, 4, true); bad >= 0) return i3BadNumber(ctx, st, bad);
        for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(st.args[i].dval);
        if (st.argc() == 4) c[3] = static_cast<float>(st.args[3].dval);
    }
    int e = ctx.symbols.define(I3K_COLOR, st.label);
    ctx.symbols.values(e) = c;
    return 1;
}

int i3_vertex(I3Context& ctx, I3Statement& st, const std::string&) {
    // The argument order is coordinate, normal, texture coordinate, colour; arguments past the
    // fourth are ignored.
    static const int kKinds[4] = {I3K_COORD, I3K_NORMAL, I3K_TCOORD, I3K_COLOR};
    std::array<int, 4> refs{-1, -1, -1, -1};
    for (int i = 0; i < 4 && i < st.argc(); ++i) {
        // An empty slot means the attribute is absent, but a non-empty name must be defined:
        // VERTEX(C0,,T0) has no normal.
        if (st.arg(i).empty()) continue;
        refs[i] = lookup(ctx, kKinds[i], st.arg(i));
        if (refs[i] < 0) return undefined(ctx, st.arg(i));
    }
    // The coordinate is required even when its argument is empty or missing.
    if (refs[0] < 0) return undefined(ctx, st.arg(0));
    int e = ctx.symbols.define(I3K_VERTEX, st.label);
    ctx.symbols.setVertex(e, refs);
    return 1;
}

int i3_face(I3Context& ctx, I3Statement& st, const std::string&) {
    // Kept per thread so its capacity is reused across statements.
    thread_local std::vector<int> vertices;
    vertices.clear();
    const bool isLine = st.code == I3_LINE;
    // Vertices defined long before lie at random places of a large index: fetched together, they
    // wait for memory once rather than once per vertex.
    for (const I3Argument& a : st.args) ctx.symbols.prefetch(I3K_VERTEX, a.text);
    for (const I3Argument& a : st.args) {
        int v = lookup(ctx, I3K_VERTEX, a.text);
        // Any undefined vertex stops the statement before the label is defined.
        if (v < 0) return undefined(ctx, a.text);
        vertices.push_back(v);
    }
    int e = ctx.symbols.define(isLine ? I3K_LINE : I3K_FACE, st.label);
    ctx.symbols.setFace(e, isLine, vertices);
    return 1;
}

int i3_faceattr(I3Context& ctx, I3Statement& st, const std::string&) {
    // The LINE_ variants look up a polyline and the FACE_ ones a face of the same name.
    const bool line = st.code == I3_LINE_NORMAL || st.code == I3_LINE_COLOR || st.code == I3_LINE_TEXTURE ||
                      st.code == I3_LINE_MATERIAL;
    int f = lookup(ctx, line ? I3K_LINE : I3K_FACE, st.arg(0));
    if (f < 0) return undefined(ctx, st.arg(0));
    int kind = 0;
    switch (st.code) {
    case I3_FACE_NORMAL:
    case I3_LINE_NORMAL: kind = I3K_NORMAL; break;
    case I3_FACE_COLOR:
    case I3_LINE_COLOR: kind = I3K_COLOR; break;
    case I3_FACE_MATERIAL:
    case I3_LINE_MATERIAL: kind = I3K_MATERIAL; break;
    // The texture statements of both kinds.
    default: kind = I3K_TEXTURE; break;
    }
    int a = lookup(ctx, kind, st.arg(1));
    if (a < 0) return undefined(ctx, st.arg(1));
    ctx.symbols.attachToFace(f, a);
    return 1;
}

void i3BuildFace(I3Context& ctx, int entry, D3FaceRecord& out) {
    I3SymbolTable& sym = ctx.symbols;
    const I3FaceAttachments d = sym.faceAttachments(entry);
    const std::span<const int> vertices = sym.faceVertices(entry);
    // Reset first, so a record the caller reuses starts empty each time.
    out = D3FaceRecord{};
    const std::size_t n = vertices.size();
    out.points.resize(n);
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // v holds the four entries set by i3_vertex (coordinate, normal, texture coordinate,
        // colour), with -1 for an absent one.
        const std::array<int, 4> v = sym.vertex(vertices[i]);
        D3Point& p = out.points[i];
        const std::array<double, 3>& c = sym.coord(v[0]);
        p.x = c[0], p.y = c[1], p.z = c[2];
        // The attributes gathered first and stored once: one record in the pool per point, not one per kind.
        D3PointAttributes a;
        if (v[1] >= 0) {
            const std::array<float, 4>& nv = sym.values(v[1]);
            a.nx = nv[0], a.ny = nv[1], a.nz = nv[2];
            p.flags |= D3_POINT_NORMAL;
        }
        if (v[2] >= 0) {
            const std::array<float, 4>& t = sym.values(v[2]);
            a.u = t[0], a.v = t[1];
            p.flags |= D3_POINT_TEXTURE;
        }
        if (v[3] >= 0) {
            const std::array<float, 4>& col = sym.values(v[3]);
            a.r = col[0], a.g = col[1], a.b = col[2], a.a = col[3];
            p.flags |= D3_POINT_COLOR;
        }
        // A point with no attribute stores none.
        if (p.flags) p.setAttributes(a);
        // pointFlags is the union over all points, so it says which attributes any point has.
        flags |= p.flags;
    }
    if (d.material >= 0) out.material = sym.number(d.material);
    if (d.texture >= 0) {
        out.texture = sym.number(d.texture);
        out.flags |= D3_FACE_TEXTURE;
    }
    if (d.color >= 0) {
        out.color = sym.values(d.color);
        out.flags |= D3_FACE_COLOR;
    }
    // A polygon with holes is written as one outline that runs in and back out along cut edges.
    flags |= d3MarkSeams(vertices, out.points);
    out.pointFlags = flags;
    // An attached normal wins; otherwise one is computed from the points, and when that fails the
    // face has no normal flag.
    if (d.normal >= 0) {
        const std::array<float, 4>& nv = sym.values(d.normal);
        out.normal = {nv[0], nv[1], nv[2]};
        out.flags |= D3_FACE_NORMAL;
    } else if (std::array<float, 3> normal; i3PointsNormal(out.points, normal)) {
        out.normal = normal;
        out.flags |= D3_FACE_NORMAL;
    }
    // A face is marked convex here; GROUP_FACE chooses d3AddConcaveFace when concave mode is on.
    out.shape = sym.faceIsLine(entry) ? D3_SHAPE_POLYLINE : D3_SHAPE_CONVEX;
}

bool i3PointsNormal(const std::vector<D3Point>& points, std::array<float, 3>& normal) {
    // Only the first 10 points count; fewer than 3 leave the sum zero, so false is returned.
    const std::size_t used = std::min<std::size_t>(points.size(), 10);
    double sx = 0, sy = 0, sz = 0;
    if (used >= 3) {
        const D3Point& p0 = points[0];
        // Sums the cross products of a fan from point 0. Example: (0,0,0),(1,0,0),(0,1,0) give one
        // term (0,0,1) of length 1, so the normal is (0,0,1). Counter-clockwise corners seen from
        // +z point it to +z.
        for (std::size_t k = 1; k + 1 < used; ++k) {
            const D3Point& a = points[k];
            const D3Point& b = points[k + 1];
            const double ax = a.x - p0.x, ay = a.y - p0.y, az = a.z - p0.z;
            const double bx = b.x - p0.x, by = b.y - p0.y, bz = b.z - p0.z;
            sx += ay * bz - az * by;
            sy += az * bx - ax * bz;
            sz += ax * by - ay * bx;
        }
    }
    const double len = std::sqrt(sx * sx + sy * sy + sz * sz);
    // Collinear or coincident points (length 0) and NaN or infinite sums all return false and
    // leave normal untouched.
    if (!(len > 0) || !std::isfinite(len)) return false;
    normal = {static_cast<float>(sx / len), static_cast<float>(sy / len), static_cast<float>(sz / len)};
    return true;
}

int i3_group(I3Context& ctx, I3Statement& st, const std::string& scope) {
    // Names are scoped: in scope "A", label "B" becomes "A.B".
    const std::string name = i3ScopedName(scope, st.label);
    int e = groupEntry(ctx, name);
    D3Group* g = nullptr;
    // A new group is made only when no live one has the name; otherwise the existing group gets
    // the strings.
    if (e < 0) {
        g = d3CreateGroup(name, D3_GROUP_ORDINARY, "unknown");
        if (!g) return refused(ctx, st.label);
        e = ctx.symbols.define(I3K_GROUP, name);
        ctx.symbols.setGroup(e, g);
    } else {
        g = ctx.symbols.group(e);
    }
    // Every argument is appended as a group string, on each statement that names the group.
    for (const I3Argument& a : st.args) d3AppendGroupString(g, a.text);
    return 1;
}

int i3_link(I3Context& ctx, I3Statement& st, const std::string& scope) {
    int p = groupEntry(ctx, scope, st.arg(0));
    if (p < 0) return undefined(ctx, st.arg(0));
    int c = groupEntry(ctx, scope, st.arg(1));
    if (c < 0) return undefined(ctx, st.arg(1));
    // The link label is used unscoped. A label that already holds a live link makes the statement
    // a successful no-op.
    int k = ctx.symbols.find(I3K_LINK, st.label);
    if (k >= 0 && ctx.symbols.link(k)) return 1;
    D3Link* link = d3CreateLink(ctx.symbols.group(p), ctx.symbols.group(c));
    if (!link) return refused(ctx, st.label);
    k = ctx.symbols.define(I3K_LINK, st.label);
    ctx.symbols.setLink(k, link);
    return 1;
}

int i3_material(I3Context& ctx, I3Statement& st, const std::string&) {
    int e = ctx.symbols.define(I3K_MATERIAL, st.label);
    // The entry keeps only the number that d3RegisterMaterial returns.
    ctx.symbols.number(e) = d3RegisterMaterial(st.arg(0));
    return 1;
}

int i3_texture(I3Context& ctx, I3Statement& st, const std::string&) {
    int e = ctx.symbols.define(I3K_TEXTURE, st.label);
    ctx.symbols.number(e) = d3RegisterTexture(st.arg(0));
    return 1;
}

int i3_groupface(I3Context& ctx, I3Statement& st, const std::string& scope) {
    int g = groupEntry(ctx, scope, st.arg(0));
    if (g < 0) return undefined(ctx, st.arg(0));
    D3Group* group = ctx.symbols.group(g);
    const bool lines = st.code == I3_GROUP_LINE;
    // Only faces follow concaveMode; lines always go through d3AddFace.
    const bool concave = !lines && ctx.concaveMode;
    // One record is reused: i3BuildFace resets it on each pass, so moving it into d3AddFace leaves
    // nothing stale.
    D3FaceRecord face;
    for (int i = 1; i < st.argc(); ++i) {
        int f = lookup(ctx, lines ? I3K_LINE : I3K_FACE, st.arg(i));
        if (f < 0) return undefined(ctx, st.arg(i));
        i3BuildFace(ctx, f, face);
        D3Face* added = concave ? d3AddConcaveFace(group, face) : d3AddFace(group, std::move(face));
        // A failure stops the statement, and faces added before it stay in the group.
        if (!added) return refused(ctx, st.arg(i));
    }
    return 1;
}

int i3_groupattr(I3Context& ctx, I3Statement& st, const std::string& scope) {
    const bool material = st.code == I3_GROUP_MATERIAL;
    // The attribute is checked before the group, so when both are undefined the attribute's name
    // is reported.
    int a = lookup(ctx, material ? I3K_MATERIAL : I3K_TEXTURE, st.arg(1));
    if (a < 0) return undefined(ctx, st.arg(1));
    int g = groupEntry(ctx, scope, st.arg(0));
    if (g < 0) return undefined(ctx, st.arg(0));
    D3Group* group = ctx.symbols.group(g);
    const int number = ctx.symbols.number(a);
    const int ok = material ? d3SetGroupMaterial(group, number) : d3SetGroupTexture(group, number);
    return ok ? 1 : refused(ctx, st.arg(0));
}

int i3_delete(I3Context& ctx, I3Statement& st, const std::string&) {
    const std::string& name = st.arg(0);
    // Group names are tried first, then links, then scene objects; the first kind with an entry of
    // that name is deleted.
    if (int g = ctx.symbols.find(I3K_GROUP, name); g >= 0) {
        D3Group* group = ctx.symbols.group(g);
        ctx.symbols.markDeleted(g);
        // The entry is marked deleted even when its group is already gone. The group's statement
        // and string slots are cleared before the group is deleted.
        if (group) {
            d3SetGroupAttribute(group, D3_SLOT_STATEMENT, nullptr);
            d3SetGroupAttribute(group, D3_SLOT_STRINGS, nullptr);
            d3DeleteGroupAll(group);
        }
        return 1;
    }
    if (int k = ctx.symbols.find(I3K_LINK, name); k >= 0) {
        D3Link* link = ctx.symbols.link(k);
        ctx.symbols.markDeleted(k);
        if (link) d3DeleteLink(link);
        return 1;
    }
    if (i3DeleteSceneObject(ctx, name) > 0) return 1;
    return undefined(ctx, name);
}

int i3_reset(I3Context& ctx, I3Statement&, const std::string&) {
    // Inside an included file the including reader still fills its container group: emptying the
    // model under it would pull that group away.
    if (ctx.including) return i3Error(ctx, I3_ERR_NOT_IMPLEMENTED, std::string("RESET"));
    // The symbols are cleared before the model is initialised again.
    ctx.clear();
    d3Initialize();
    return 1;
}

int i3_linkxform(I3Context& ctx, I3Statement& st, const std::string&) {
    int k = ctx.symbols.find(I3K_LINK, st.arg(0));
    if (k < 0) return undefined(ctx, st.arg(0));
    // The arguments are link, mode, operation, then numbers from index 3; value(i, fallback) gives
    // the fallback for a missing number.
    const std::string& op = st.arg(2);
    if (int bad = i3NonFiniteArgument(st, 3, st.argc(), false); bad >= 0) return i3BadNumber(ctx, st, bad);
    auto value = [&](int i, double fallback) { return 3 + i < st.argc() ? st.args[3 + i].dval : fallback; };
    D3Matrix m;
    if (op == "IDENTITY") {
        m = d3MatrixIdentity();
    } else if (op == "TRANSLATE") {
        // TRANSLATE with one number 5 gives (5,0,0); SCALE defaults each factor to 1.
        m = d3MatrixTranslation(value(0, 0), value(1, 0), value(2, 0));
    } else if (op == "ROTATE_X") {
        m = d3MatrixRotation(value(0, 0), 1, 0, 0);
    } else if (op == "ROTATE_Y") {
        m = d3MatrixRotation(value(0, 0), 0, 1, 0);
    } else if (op == "ROTATE_Z") {
        m = d3MatrixRotation(value(0, 0), 0, 0, 1);
    } else if (op == "ROTATE_A") {
        // ROTATE_A takes its axis from the first three numbers and its angle from the fourth.
        m = d3MatrixRotation(value(3, 0), value(0, 0), value(1, 0), value(2, 0));
    } else if (op == "SCALE") {
        m = d3MatrixScale(value(0, 1), value(1, 1), value(2, 1));
    } else if (op == "MATRIX") {
        const D3Matrix id = d3MatrixIdentity();
        // The numbers fill the 16 elements in order, and missing ones are taken from the identity.
        for (int i = 0; i < 16; ++i) m[static_cast<std::size_t>(i)] = value(i, id[static_cast<std::size_t>(i)]);
    } else {
        return i3Error(ctx, I3_ERR_BAD_XFORM, op);
    }
    const std::string& mode = st.arg(1);
    // The mode is checked after the operation, so when both are wrong the operation is reported.
    int code = mode == "LOAD" ? D3_LOAD : mode == "PRE" ? D3_PRE : mode == "POST" ? D3_POST : 0;
    if (!code) return i3Error(ctx, I3_ERR_BAD_XFORM, mode);
    D3Link* link = ctx.symbols.link(k);
    // For an entry whose link was deleted, a message box is shown instead of i3Error, and 0 is
    // returned.
    if (!link) {
        uiMessageBox("存在しないリンクにマトリックスは設定不可", "R3oreduz : i3_linkxform()");
        return 0;
    }
    d3SetLinkMatrix(link, m, code);
    return 1;
}
