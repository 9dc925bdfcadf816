// The DXF writer: 3-D polylines in world coordinates.
#include "export/dxf.h"

#include "geometry/matrix.h"
#include "geometry/model.h"
#include "platform/ui.h"

#include "export_file.h"
#include "export_numbers.h"
#include "resources.h"

#include <cmath>
#include <vector>

namespace {

class DxfWriter {
public:
    explicit DxfWriter(ExportFile& out) : out_(out) {}

    // Faces and polylines left out because a point is not a finite number in world coordinates
    // (readers refuse "nan" and "inf").
    int skipped() const { return skipped_; }

    void writeGroup(const D3Group* g, const D3Matrix& m) {
        if (!g) return;
        const std::array<float, 3> groupColour = materialColour(g->material, {1, 1, 1});
        for (const D3Face& f : g->faces)
            writeElement(f, m, groupColour);
        for (const auto& link : g->children)
            writeGroup(link->child, d3MatrixMultiply(link->matrix, m));
    }

private:
    // A material's colour for drawings: its ambient and diffuse colours added.
    std::array<float, 3> materialColour(int material, const std::array<float, 3>& otherwise) {
        const D3Material* data = resources_.material(material);
        if (!data) return otherwise;
        return {data->ambient[0] + data->diffuse[0], data->ambient[1] + data->diffuse[1],
                data->ambient[2] + data->diffuse[2]};
    }

    void code(std::string_view c, std::string_view value) { out_ << c << '\n' << value << '\n'; }

    void writeElement(const D3Face& f, const D3Matrix& m, const std::array<float, 3>& groupColour) {
        // Transformed first: a finite point can still leave the range of a double under a link.
        world_.clear();
        for (const D3Point& p : f.points) {
            const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, m);
            if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) {
                ++skipped_;
                return;
            }
            world_.push_back(w);
        }
        const bool line = f.shape == D3_SHAPE_POLYLINE;
        code("  0", "POLYLINE");
        code(" 66", "1");
        // Closed for faces and open for polylines, both 3-D so that readers keep every height.
        code(" 70", exportInt(line ? DXF_POLYLINE_OPEN_3D : DXF_POLYLINE_CLOSED_3D));
        std::array<float, 3> colour = materialColour(f.material, groupColour);
        if (f.flags & D3_FACE_COLOR) colour = {f.color[0], f.color[1], f.color[2]};
        code(" 62", exportInt(dxfColorIndex(colour[0], colour[1], colour[2])));
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            const D3Point& p = f.points[i];
            const D3Vector& w = world_[i];
            code("  0", "VERTEX");
            if (p.flags & D3_POINT_COLOR) code(" 62", exportInt(dxfColorIndex(p.r(), p.g(), p.b())));
            code(" 10", exportFixedDouble(w.x));
            code(" 20", exportFixedDouble(w.y));
            code(" 30", exportFixedDouble(w.z));
        }
        code("  0", "SEQEND");
    }

    ExportFile& out_;
    ExportResources resources_;
    std::vector<D3Vector> world_;
    int skipped_ = 0;
};

} // namespace

int ExportDXF(const std::string& path, const std::vector<D3Group*>& groups) {
    if (groups.size() > 1) uiMessageBox("DXF", "FILE FORMAT");
    ExportFile out;
    if (!out.open(path)) {
        uiMessageBox(path, "Can't write open");
        return 0;
    }
    out << "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n"
        << "  0\nSECTION\n  2\nENTITIES\n";
    DxfWriter writer(out);
    for (const D3Group* g : groups)
        writer.writeGroup(g, d3MatrixIdentity());
    out << "  0\nENDSEC\n  0\nEOF\n";
    if (!out.commit()) return 0;
    if (writer.skipped() > 0)
        uiMessageBox(path + " に書き出しましたが、座標が数値でない (NaN または無限大) 面・線 " +
                         std::to_string(writer.skipped()) + " 個は除きました。形状の座標を確かめてください。",
                     "DXF");
    return 1;
}
