// The geometry writer: a group as GROUP, its faces as COORD, NORMAL, COLOR, TCOORD, VERTEX and FACE
// or LINE statements put into it with GROUP_FACE or GROUP_LINE, then its children and the LINK
// statements to them. A group that stands for an included file is written as its FILE statement.
#include "writer_state.h"

#include "scenefile/numbers.h"

#include "geometry/builders.h"
#include "geometry/model.h"
#include "platform/ui.h"

#include "statements.h"

#include <cstring>
#include <string_view>

namespace {

std::string num2(int n) {
    return i3Number2(n);
}

// Faces of this many points or more have their equal points written once, so that the cut edges of
// a polygon with holes come back as shared vertices.
constexpr int kMergeFrom = 8;

// The number of the point's coordinate in the current group, writing a COORD when it is new.
int coordNumber(I3Output& out, const D3Point& p) {
    I3Output::CoordKey key{};
    std::memcpy(&key.x, &p.x, 8);
    std::memcpy(&key.y, &p.y, 8);
    std::memcpy(&key.z, &p.z, 8);
    auto [it, added] = out.coords.emplace(key, static_cast<int>(out.coords.size()));
    if (added)
        out << "\tV" << num2(it->second) << " = COORD(" << i3FormatDouble(p.x) << "," << i3FormatDouble(p.y)
            << "," << i3FormatDouble(p.z) << ");\n";
    return it->second;
}

// For each point, the earlier point it repeats (-1 for none).
std::vector<int> repeats(const D3Face& face) {
    const int n = face.count();
    std::vector<int> repeatOf(static_cast<std::size_t>(n), -1);
    if (n < kMergeFrom) return repeatOf;
    std::vector<D3PointValue> copy;
    copy.reserve(face.points.size());
    for (const D3Point& point : face.points) {
        D3PointValue& p = copy.emplace_back(d3PointValue(point));
        if (p.flags > 15) uiMessageBox("臭い", "公害発生");
        p.flags &= 7;
    }
    std::unordered_map<std::string_view, int> first;
    for (int i = 0; i < n; ++i) {
        const std::string_view bytes(reinterpret_cast<const char*>(&copy[static_cast<std::size_t>(i)]),
                                     sizeof(D3PointValue));
        auto [it, added] = first.emplace(bytes, i);
        if (!added) repeatOf[static_cast<std::size_t>(i)] = it->second;
    }
    return repeatOf;
}

void writeNormal(I3Output& out, int number, float x, float y, float z) {
    const std::array<std::string, 3> t = i3FormatNormal(x, y, z);
    out << "\tN" << num2(number) << " = NORMAL(" << t[0] << ", " << t[1] << ", " << t[2] << ");\n";
}

void writeColor(I3Output& out, int number, float r, float g, float b, float a) {
    out << "\tC" << num2(number) << " = COLOR(" << i3FormatFloat(r) << ", " << i3FormatFloat(g) << ", "
        << i3FormatFloat(b) << ", " << i3FormatFloat(a) << ");\n";
}

// Writes one face or polyline; 0 for one without points.
int writeFace(I3Output& out, const D3Face& face, bool line) {
    const int n = face.count();
    if (n == 0) return 0;
    const std::vector<int> repeatOf = repeats(face);
    std::vector<int> coord(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        if (repeatOf[static_cast<std::size_t>(i)] >= 0) continue;
        const D3Point& p = face.points[static_cast<std::size_t>(i)];
        coord[static_cast<std::size_t>(i)] = coordNumber(out, p);
        if (p.flags & D3_POINT_NORMAL) writeNormal(out, i, p.nx(), p.ny(), p.nz());
        if (p.flags & D3_POINT_COLOR) writeColor(out, i, p.r(), p.g(), p.b(), p.a());
        if (p.flags & D3_POINT_TEXTURE)
            out << "\tT" << num2(i) << " = TCOORD(" << i3FormatFloat(p.u()) << ", " << i3FormatFloat(p.v())
                << ");\n";
    }
    for (int i = 0; i < n; ++i) {
        if (repeatOf[static_cast<std::size_t>(i)] >= 0) continue;
        const D3Point& p = face.points[static_cast<std::size_t>(i)];
        out << "\tP" << num2(i) << " = VERTEX(V" << num2(coord[static_cast<std::size_t>(i)]) << ", ";
        if (p.flags & D3_POINT_NORMAL) out << "N" << num2(i);
        out << ", ";
        if (p.flags & D3_POINT_TEXTURE) out << "T" << num2(i);
        out << ", ";
        if (p.flags & D3_POINT_COLOR) out << "C" << num2(i);
        out << ");\n";
    }
    const std::string counter = num2(line ? out.lineCounter : out.faceCounter);
    out << "\tF" << counter << (line ? " = LINE(" : " = FACE(");
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            if (i % 6 == 0) out << "\n\t\t";
            out << ", ";
        }
        const int r = repeatOf[static_cast<std::size_t>(i)];
        out << "P" << num2(r >= 0 ? r : i);
    }
    out << ");\n";
    const char* kind = line ? "LINE" : "FACE";
    // Read back, a face gets its normal from its points again: only a normal of its own, one that
    // differs from that, is written.
    std::array<float, 3> computed{};
    const bool ownNormal =
        (face.flags & D3_FACE_NORMAL) && (!i3PointsNormal(face.points, computed) || computed != face.normal);
    if (ownNormal) {
        writeNormal(out, n, face.normal[0], face.normal[1], face.normal[2]);
        out << "\t" << kind << "_NORMAL(F" << counter << ", N" << num2(n) << ");\n";
    }
    if (face.flags & D3_FACE_COLOR) {
        writeColor(out, n, face.color[0], face.color[1], face.color[2], face.color[3]);
        out << "\t" << kind << "_COLOR(F" << counter << ", C" << num2(n) << ");\n";
    }
    if (face.material > 0 && face.material < d3GetMaterialCount()) {
        out << "\tM = MATERIAL(" << i3QuoteIfNeeded(d3GetMaterialName(face.material)) << ");\n";
        out << "\t" << kind << "_MATERIAL(F" << counter << ", M);\n";
    }
    if (face.texture > 0 && face.texture < d3GetTextureCount()) {
        out << "\tI" << num2(n) << " = TEXTURE(\"" << d3GetTextureName(face.texture) << "\");\n";
        out << "\t" << kind << "_TEXTURE(F" << counter << ", I" << num2(n) << ");\n";
    }
    (line ? out.lineCounter : out.faceCounter)++;
    return 1;
}

void writeGroupMaterial(I3Output& out, const D3Group* g, const std::string& name, const char* separator) {
    if (g->material <= 0 || g->material >= d3GetMaterialCount()) return;
    out << "\tM = MATERIAL(" << i3QuoteIfNeeded(d3GetMaterialName(g->material)) << ");\n";
    out << "\tGROUP_MATERIAL(" << name << separator << "M);\n";
}

void writeGroupTexture(I3Output& out, const D3Group* g, const std::string& name, int number) {
    if (g->texture <= 0 || g->texture >= d3GetTextureCount()) return;
    out << "\tI" << num2(number) << " = TEXTURE(\"" << d3GetTextureName(g->texture) << "\");\n";
    out << "\tGROUP_TEXTURE(" << name << ", I" << num2(number) << ");\n";
}

// The group's strings as they are written: a file group leaves out the reader's note that its file
// was missing, which reading the FILE statement adds again.
std::vector<std::string> writtenStrings(const D3Group* g) {
    std::vector<std::string> strings;
    if (const D3StringList* s = d3GetGroupStrings(g))
        for (const std::string& text : s->strings)
            if (g->type != D3_GROUP_FILE || text != I3_NOT_FOUND_NOTE) strings.push_back(text);
    return strings;
}

void writeStrings(I3Output& out, const D3Group* g, const std::string& name) {
    out << "\t" << name << " = GROUP(";
    const std::vector<std::string> strings = writtenStrings(g);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (i > 0) out << ",";
        out << i3QuoteIfNeeded(strings[i]);
    }
    out << ");\n";
}

bool namesGeometryFile(const std::string& text) {
    return text.find(".geo") != std::string::npos || text.find(".GEO") != std::string::npos;
}

void writeFileGroup(I3Output& out, const D3Group* g, const std::string& name) {
    const D3StatementCopy* st = d3GetGroupStatement(g);
    // FILE_SUMMIT reads its file without the scope: written as FILE, its groups would be renamed.
    const bool summit = (g->isRoot() && g->name == "QMFG") || (st && st->keyword == "FILE_SUMMIT");
    out << "\t" << name << (summit ? " = FILE_SUMMIT(\"" : " = FILE(\"");
    if (st && !st->args.empty()) {
        out << i3RelativeGeometryName(st->args[0].text) << "\"";
        for (std::size_t i = 1; i < st->args.size(); ++i) {
            if (i % 6 == 0) out << "\n\t\t";
            out << ", ";
            const std::string& a = st->args[i].text;
            if (namesGeometryFile(a))
                out << "\"" << i3RelativeGeometryName(a) << "\"";
            else
                out << i3QuoteIfNeeded(a);
        }
    } else {
        out << i3RelativeGeometryName(g->source) << "\"";
    }
    out << ");\n";
    writeGroupMaterial(out, g, name, ",");
    writeGroupTexture(out, g, name, g->texture);
    if (!writtenStrings(g).empty()) writeStrings(out, g, name);
}

int writeGroupTree(I3Output& out, const D3Group* g) {
    if (!out.firstTime(I3Written::Group, g)) return 1;
    const std::string name = i3QuoteIfNeeded(i3WrittenGroupName(g->name));
    if (g->type == D3_GROUP_FILE && g != out.document) {
        // The FILE statement stands for the file's contents.
        writeFileGroup(out, g, name);
        return 1;
    }
    writeStrings(out, g, name);
    writeGroupTexture(out, g, name, 0);
    writeGroupMaterial(out, g, name, ", ");

    out.coords.clear();
    // Oldest first: GROUP_FACE puts each face at the head of the list, so the group read back lists
    // its faces in the order they have here.
    std::vector<const D3Face*> faces;
    faces.reserve(static_cast<std::size_t>(g->faces.size()));
    for (const D3Face& f : g->faces)
        faces.push_back(&f);
    for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
        const D3Face& f = **it;
        const bool line = f.shape == D3_SHAPE_POLYLINE;
        if (!line) {
            int shape = f.shape;
            if (shape == D3_SHAPE_CONVEX || shape == D3_SHAPE_CONCAVE)
                shape = d3PolygonIsConcave(f.points) ? D3_SHAPE_CONCAVE : D3_SHAPE_CONVEX;
            else if (shape != D3_SHAPE_SELF_INTERSECTING)
                shape = D3_SHAPE_CONVEX;
            const bool concave = shape != D3_SHAPE_CONVEX;
            if (concave != out.concave) {
                out << (concave ? "\tCONCAVE(ON);\n" : "\tCONCAVE(OFF);\n");
                out.concave = concave;
            }
        }
        if (!writeFace(out, f, line)) return 0;
        if (line)
            out << "\tGROUP_LINE(" << name << ", F" << num2(out.lineCounter - 1) << ");\n";
        else
            out << "\tGROUP_FACE(" << name << ", F" << num2(out.faceCounter - 1) << ");\n";
    }
    out.coords.clear();

    for (const auto& link : g->children) {
        if (!writeGroupTree(out, link->child)) return 0;
        const std::string k = num2(out.linkCounter);
        out << "\tK" << k << " = LINK(" << name << ", "
            << i3QuoteIfNeeded(i3WrittenGroupName(link->child->name)) << ");\n";
        const D3Matrix& m = link->matrix;
        if (m != d3MatrixIdentity()) {
            auto v = [&](int i) { return i3FormatDouble(m[static_cast<std::size_t>(i)]); };
            out << "\tLINK_XFORM(K" << k << ", LOAD, MATRIX, " << v(0) << ", " << v(1) << ", " << v(2) << ", "
                << v(3) << ",\n";
            out << "\t\t " << v(4) << ", " << v(5) << ", " << v(6) << ", " << v(7) << ", " << v(8) << ", "
                << v(9) << ",\n";
            out << "\t\t " << v(10) << ", " << v(11) << ", " << v(12) << ", " << v(13) << ", " << v(14)
                << ", " << v(15) << ");\n";
        }
        ++out.linkCounter;
    }
    return 1;
}

} // namespace

// A name or argument that holds a delimiter, a blank or a control character is quoted, so that it
// reads back whole; every other text is written as it stands.
std::string i3QuoteIfNeeded(const std::string& text) {
    for (unsigned char c : text) {
        if (c <= ' ' || c == '=' || c == '(' || c == ')' || c == ',' || c == ';') return "\"" + text + "\"";
    }
    return text;
}

int i3WriteGroup(I3Output& out, const D3Group* group) {
    if (!group) return 0;
    return writeGroupTree(out, group);
}
