// The VRML writer: groups as Transform nodes, faces and polylines as shapes.
#include "export/vrml.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "image/image.h"
#include "platform/ui.h"

#include "export_file.h"
#include "export_numbers.h"
#include "resources.h"
#include "vrml_names.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// The rights line of the header (its wording is ours).
constexpr const char* kRightsLine =
    "# Copyright (C) 2024-2025 the Vistra authors. Exported landscape geometry.";

// Text for a comment: a line break inside would end the comment and leave the rest as syntax.
std::string commentText(const std::string& text) {
    std::string out = text;
    // Each CR and LF becomes one blank, so "a\r\nb" becomes "a  b".
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

bool isFinite(const D3Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
// A face with no points counts as finite. writeShapes drops any face that fails this check as a
// whole.
bool hasFinitePoints(const D3Face& f) {
    for (const D3Point& p : f.points)
        if (!isFinite(p)) return false;
    return true;
}
// A template so it takes both the 3-element scale and translation and the 4-element rotation.
template <std::size_t N> bool allFinite(const std::array<double, N>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// One shared vertex table: a position equal in x, y and z to an earlier one reuses its index.
class VertexTable {
public:
    // try_emplace inserts only a new key, and gives it points_.size() before the push. Indices are
    // therefore dense, in first-seen order: (0,0,0), (1,0,0), (0,0,0) give 0, 1, 0.
    int indexOf(const D3Point& p) {
        const Key key{p.x, p.y, p.z};
        auto [it, added] = index_.try_emplace(key, static_cast<int>(points_.size()));
        if (added) points_.push_back(key);
        return it->second;
    }
    struct Key {
        double x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    const std::vector<Key>& points() const { return points_; }

private:
    struct Hash {
        // Both zeros map to 0 because +0.0 == -0.0 under Key's operator==, and equal keys must
        // hash alike.
        static std::uint64_t bits(double v) { return v == 0 ? 0 : std::bit_cast<std::uint64_t>(v); }
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(bits(k.x) * 0x9E3779B97F4A7C15ull ^
                                            (bits(k.y) + 0x632BE59BD9B4E019ull) * 31 ^ bits(k.z));
        }
    };
    std::unordered_map<Key, int, Hash> index_;
    std::vector<Key> points_;
};

class VrmlWriter {
public:
    // writeGroup uses the top list to treat a top group that is also some group's child as reused.
    VrmlWriter(ExportFile& out, const std::vector<D3Group*>& tops) : out_(out) {
        for (const D3Group* g : tops)
            tops_.insert(g);
    }

    // Faces and polylines left out because a point is not a finite number (no reader takes "nan"),
    // and link transforms left out for the same reason.
    int skippedElements() const { return skippedElements_; }
    int skippedLinks() const { return skippedLinks_; }

    void writeTop(const D3Group* group) {
        line(0, "Group{");
        line(1, "children[");
        // No link, so a top's first writing has no transform; material 0 means none is inherited.
        writeGroup(group, nullptr, 2, 0);
        line(1, "]");
        line(0, "}");
    }

private:
    void indent(int n) {
        for (int i = 0; i < n; ++i)
            out_ << '\t';
    }
    void line(int n, std::string_view text) {
        indent(n);
        out_ << text << '\n';
    }
    std::string groupComment(const D3Group* g) {
        return "#GROUP(" + commentText(g->source) + ") type=" + std::to_string(g->type);
    }

    // n is the indent level and m1 the inherited material number. written_ lives as long as the
    // writer, so a group first written under one top becomes a USE under any later top.
    void writeGroup(const D3Group* g, const D3Link* link, int n, int m1) {
        if (!g) return;
        if (!written_.insert(g).second) {
            // Written before: this place shows the same node again through its own link.
            line(n, "Transform{ " + groupComment(g));
            // A top group that was already written arrives with no link, so its Transform holds
            // only the USE.
            if (link) writeLinkInfo(link->matrix, n + 1);
            line(n + 1, "children[");
            line(n + 2, "USE " + names_.nameFor(g, g->name));
            line(n + 1, "]");
            line(n, "}");
            return;
        }
        // A group shown again later is reused with its contents only: the link of its first place
        // goes into a Transform around it, or every reuse would carry that link as well as its own.
        const bool reused = g->parentCount() > 1 || (g->parentCount() > 0 && tops_.count(g));
        if (link && reused) {
            line(n, "Transform{ " + groupComment(g));
            writeLinkInfo(link->matrix, n + 1);
            line(n + 1, "children[");
            writeDefinition(g, nullptr, n + 2, m1);
            line(n + 1, "]");
            line(n, "}");
            return;
        }
        writeDefinition(g, link, n, m1);
    }

    void writeDefinition(const D3Group* g, const D3Link* link, int n, int m1) {
        const std::string& name = names_.nameFor(g, g->name);
        std::string head = "DEF " + name + " Transform{ " + groupComment(g);
        // The original name goes into a comment when the valid, unique name differs, for example
        // "1st" written as "_1st".
        if (name != g->name) head += " name=" + commentText(g->name);
        line(n, head);
        if (link) writeLinkInfo(link->matrix, n + 1);
        line(n + 1, "children[");
        // A group's own non-zero material is inherited by its shapes and all of its descendants; 0
        // keeps the parent's.
        if (g->material != 0) m1 = g->material;
        writeShapes(g, n + 2, m1);
        if (g->childCount() > 0)
            line(n + 1, "#ANAKAN");
        else
            line(n, "### ANAK TA ###");
        for (const auto& child : g->children)
            writeGroup(child->child, child.get(), n + 2, m1);
        line(n + 1, "]");
        line(n, "}");
    }

    void writeLinkInfo(const D3Matrix& matrix, int n) {
        VrmlLinkInfo info = vrmlDecomposeLink(matrix);
        if (!allFinite(info.scale) || !allFinite(info.rotation) || !allFinite(info.translation)) {
            ++skippedLinks_;
            // The default info has every has-flag false, so only the marker comments are written
            // and the node stays untransformed.
            info = VrmlLinkInfo{};
        }
        for (const VrmlLinkInfo::Check& check : info.failed) {
            char text[64];
            std::snprintf(text, sizeof text, "%s = %le", check.name.c_str(), check.residual);
            // Each failed check yields two messages: its name, then its name and residual
            // formatted with "%le".
            z3Message(3327, check.name);
            z3Message(3343, std::string(text));
        }
        line(n, "#LINK INFO");
        // Only the parts the decomposition marked present are written; the others keep the VRML
        // field defaults.
        if (info.hasScale)
            line(n, "scale " + exportFixed(info.scale[0]) + " " + exportFixed(info.scale[1]) + " " +
                        exportFixed(info.scale[2]));
        if (info.hasRotation)
            line(n, "rotation " + exportFixed(info.rotation[0]) + " " + exportFixed(info.rotation[1]) + " " +
                        exportFixed(info.rotation[2]) + " " + exportFixed(info.rotation[3]));
        if (info.hasTranslation)
            line(n, "translation " + exportFixed(info.translation[0]) + " " +
                        exportFixed(info.translation[1]) + " " + exportFixed(info.translation[2]));
        line(n, "#END OF LINK INFO");
    }

    // The colour of a shape from its first element: its own colour, else its material's (or the
    // inherited one's) diffuse colour, else white.
    std::array<float, 3> colourOf(const D3Face& first, int m1) {
        std::array<float, 3> colour{1, 1, 1};
        // The face's own material comes before the inherited one: a face with material 0 under m1
        // = 5 takes material 5's diffuse colour. The face colour flag then overrides both.
        const int material = first.material != 0 ? first.material : m1;
        if (material != 0)
            if (const D3Material* data = resources_.material(material))
                colour = {data->diffuse[0], data->diffuse[1], data->diffuse[2]};
        if (first.flags & D3_FACE_COLOR) colour = {first.color[0], first.color[1], first.color[2]};
        return colour;
    }
    static std::string colourText(const std::array<float, 3>& c) {
        // Each component is clamped first, so 1.4 is written as 1 and NaN as 0.
        return exportGeneral(exportColourComponent(c[0])) + " " + exportGeneral(exportColourComponent(c[1])) +
               " " + exportGeneral(exportColourComponent(c[2]));
    }

    // A group gives at most one face shape and one line shape. Colour and material come from each
    // list's first element, so the other elements share them.
    void writeShapes(const D3Group* g, int n, int m1) {
        std::vector<const D3Face*> faces, lines;
        for (const D3Face& f : g->faces) {
            if (!hasFinitePoints(f)) {
                ++skippedElements_;
                continue;
            }
            (f.shape == D3_SHAPE_POLYLINE ? lines : faces).push_back(&f);
        }
        if (!faces.empty()) writeFaceShape(faces, n, m1);
        // Polylines are open and unlit: a set of lines, not polygons.
        if (!lines.empty()) writeLineShape(lines, n, m1);
    }

    void writeFaceShape(const std::vector<const D3Face*>& faces, int n, int m1) {
        const D3Face& first = *faces.front();
        line(n, "Shape{ #FACE");
        line(n + 1, "appearance Appearance{");
        line(n + 2, "material Material{");
        line(n + 3, "diffuseColor " + colourText(colourOf(first, m1)));
        // The material comment takes precedence over the texture comment. The texture comment also
        // needs D3_FACE_TEXTURE, while the texture itself is written whenever first.texture is
        // non-zero.
        if (first.material != 0)
            line(n + 2, "#FACE_MATERIAL(" + std::to_string(first.material) + ")");
        else if (first.texture != 0 && (first.flags & D3_FACE_TEXTURE))
            line(n + 2, "#FACE_TEXTURE(" + std::to_string(first.texture) + ")");
        line(n + 2, "}");
        if (first.texture != 0) writePixelTexture(resources_.texture(first.texture), n + 1);
        line(n + 1, "}");
        line(n + 1, "geometry IndexedFaceSet{");
        bool concave = false;
        // Every face is checked, not just the first, because the single convex field covers the
        // whole set.
        for (const D3Face* f : faces)
            if (f->shape == D3_SHAPE_CONCAVE || f->shape == D3_SHAPE_SELF_INTERSECTING) concave = true;
        if (first.count() > 0) writeIndexedGeometry(faces, n + 2);
        // The faces are declared clockwise and two-sided, so readers draw both sides.
        line(n + 2, "normalPerVertex FALSE");
        line(n + 2, "ccw FALSE");
        line(n + 2, "solid FALSE");
        // Without this readers may split concave faces as if they were convex.
        if (concave) line(n + 2, "convex FALSE");
        line(n + 1, "}");
        line(n, "}");
    }

    void writeLineShape(const std::vector<const D3Face*>& lines, int n, int m1) {
        const D3Face& first = *lines.front();
        line(n, "Shape{ #LINE");
        line(n + 1, "appearance Appearance{");
        line(n + 2, "material Material{");
        // Lines are drawn in their emissive colour.
        line(n + 3, "emissiveColor " + colourText(colourOf(first, m1)));
        if (first.material != 0) line(n + 2, "#LINE_MATERIAL(" + std::to_string(first.material) + ")");
        line(n + 2, "}");
        line(n + 1, "}");
        line(n + 1, "geometry IndexedLineSet{");
        writeIndexedGeometry(lines, n + 2);
        line(n + 1, "}");
        line(n, "}");
    }

    void writePixelTexture(const RgbaImage* image, int n) {
        // The product is taken in size_t before at() is used: a 4 by 3 image needs at least 12
        // pixels. An image that fails this check writes no texture field at all.
        if (!image || image->width <= 0 || image->height <= 0 ||
            image->pixels.size() <
                static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height))
            return;
        line(n, "texture PixelTexture {");
        // Four components per pixel: red, green, blue and alpha.
        line(n + 1, "image " + std::to_string(image->width) + " " + std::to_string(image->height) + " 4");
        // Both the stored image and the file's pixels run from the bottom row up.
        char word[16];
        for (int y = 0; y < image->height; ++y) {
            indent(n + 1);
            for (int x = 0; x < image->width; ++x) {
                const std::uint32_t p = image->at(x, y);
                // Packed as 0xRRGGBBAA with a trailing blank, so opaque red gives "0xff0000ff ".
                // The 11 characters and the terminator fit in word.
                std::snprintf(word, sizeof word, "0x%08x ",
                              redOf(p) << 24 | greenOf(p) << 16 | blueOf(p) << 8 | alphaOf(p));
                out_ << word;
            }
            out_ << '\n';
        }
        line(n + 1, "}");
    }

    // coord and coordIndex of the elements at level n, each element's indices closed by -1.
    void writeIndexedGeometry(const std::vector<const D3Face*>& elements, int n) {
        // Each geometry node gets a fresh table, so its indices start at 0.
        VertexTable table;
        std::vector<int> indices;
        for (const D3Face* f : elements) {
            for (const D3Point& p : f->points)
                indices.push_back(table.indexOf(p));
            indices.push_back(-1);
        }
        line(n, "coord Coordinate{");
        indent(n + 1);
        out_ << "point[";
        bool firstPoint = true;
        for (const VertexTable::Key& p : table.points()) {
            if (!firstPoint) {
                out_ << ",\n";
                indent(n + 2);
            }
            firstPoint = false;
            // A model point (1, 2, 3) is written as "1 3 -2".
            out_ << exportCoordinate(p.x) << ' ' << exportCoordinate(p.z) << ' ' << exportCoordinate(-p.y);
        }
        out_ << " ]\n";
        line(n, "}");
        line(n, "coordIndex[");
        indent(n + 1);
        // Commas separate the indices, a line break follows each -1, and the last index closes
        // with "]". Two triangles sharing an edge give "0,1,2,-1," on one line and "2,1,3,-1]" on
        // the next.
        for (std::size_t i = 0; i < indices.size(); ++i) {
            out_ << std::to_string(indices[i]);
            if (i + 1 == indices.size()) {
                out_ << "]\n";
            } else {
                out_ << ',';
                if (indices[i] == -1) {
                    out_ << '\n';
                    indent(n + 1);
                }
            }
        }
    }

    ExportFile& out_;
    ExportResources resources_;
    VrmlNames names_;
    // written_ and names_ cover every top in the file, so DEF names stay unique and USE finds the
    // groups of earlier tops.
    std::unordered_set<const D3Group*> written_;
    std::unordered_set<const D3Group*> tops_;
    int skippedElements_ = 0;
    int skippedLinks_ = 0;
};

} // namespace

int ExportVRML(const std::string& path, const std::vector<D3Group*>& groups) {
    if (groups.size() > 1) uiMessageBox("VRML", "FILE FORMAT");
    ExportFile out;
    if (!out.open(path)) {
        uiMessageBox(path, "Can't write open");
        return 0;
    }
    out << "#VRML V2.0 utf8\n"
        << "#QMF vistra.exe \n"
        << kRightsLine << '\n';
    // The writer is built only after the file opened. Its ExportResources constructor applies the
    // current scene time before any record is read.
    VrmlWriter writer(out, groups);
    for (const D3Group* g : groups)
        writer.writeTop(g);
    // A failed commit returns 0 with no box. Skipped elements and links are reported only after
    // the file was written.
    if (!out.commit()) return 0;
    if (writer.skippedElements() > 0 || writer.skippedLinks() > 0)
        uiMessageBox(path + " に書き出しましたが、座標が数値でない (NaN または無限大) 面・線 " +
                         std::to_string(writer.skippedElements()) + " 個と変換 " +
                         std::to_string(writer.skippedLinks()) +
                         " 個は除きました。形状の座標を確かめてください。",
                     "VRML");
    return 1;
}
