// One frame of a generated landscape of about 1,000,000 triangles drawn into an 800x600 offscreen
// buffer: a textured terrain grid in tiles, 2,000 trees (three crossed planes with an alpha texture,
// view-dependent) and 500 buildings with concave floor plans. Beside it, in the same run and context,
// the same triangles as bare indexed vertex arrays without the scene walk: what the machine can do.

#include "geomalg/triangulate.h"
#include "geometry/geometry.h"
#include "image/image.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

namespace {

constexpr int kTiles = 7;          // terrain tiles per side
constexpr int kTileCells = 100;    // quads per tile side: 700 x 700 quads, 980,000 triangles
constexpr double kCell = 2.0;      // metres
constexpr int kTrees = 2000;
constexpr int kBuildings = 500;
constexpr int kWidth = 800, kHeight = 600;

double height(double x, double y) {
    return 6 * std::sin(x / 90.0) * std::cos(y / 130.0) + 3 * std::sin((x + y) / 170.0);
}

D3Point pt(double x, double y, double z, float u = 0, float v = 0, std::uint32_t flags = 0) {
    D3Point p;
    p.x = x, p.y = y, p.z = z;
    p.u = u, p.v = v;
    p.flags = flags;
    return p;
}

RgbaImage noiseImage(int size, bool alpha, unsigned seed) {
    RgbaImage image;
    image.width = image.height = size;
    std::mt19937 rng(seed);
    for (int i = 0; i < size * size; ++i) {
        const unsigned g = 100 + rng() % 100;
        const unsigned a = alpha ? (rng() % 3 == 0 ? 0 : 255) : 255;
        image.pixels.push_back(packRgba(g / 3, g, g / 4, a));
    }
    return image;
}

struct Landscape {
    std::unique_ptr<OsmesaSurface> surface;
    RgbaImage grass = noiseImage(256, false, 1);
    RgbaImage leaves = noiseImage(64, true, 2);
    D3Group* root = nullptr;
    long triangles = 0;

    // The bare draw: one array set per texture (terrain, trees, buildings).
    struct Batch {
        std::vector<float> xyz, normal, uv;
        std::vector<unsigned> index;
        unsigned texture = 0;
        bool alpha = false;
        std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1};
    };
    std::vector<Batch> batches;

    void addVertex(Batch& b, const D3Point& p, const std::array<float, 3>& n) {
        b.xyz.insert(b.xyz.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        b.normal.insert(b.normal.end(), n.begin(), n.end());
        b.uv.insert(b.uv.end(), {p.u, p.v});
    }
    // Adds a face to the model and its triangles (a fan, or the concave cut) to the bare batch.
    void addFace(D3Group* g, Batch& b, std::vector<D3Point> points, std::array<float, 3> n, bool concave,
                 const D3Matrix& place) {
        D3FaceRecord f;
        f.points = points;
        f.flags = D3_FACE_NORMAL;
        f.normal = n;
        f.shape = concave ? D3_SHAPE_CONCAVE : D3_SHAPE_CONVEX;
        for (const D3Point& p : points)
            f.pointFlags |= p.flags;
        d3AddFace(g, f);
        std::vector<std::array<int, 3>> tris;
        if (concave) {
            u2Triangulate(points, tris);
        } else {
            for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
                tris.push_back({0, i, i + 1});
        }
        const std::array<float, 3> wn = [&] {
            D3Vector v = d3TransformVector({n[0], n[1], n[2]}, place);
            return std::array<float, 3>{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
        }();
        for (const auto& t : tris) {
            for (int k : t) {
                D3Point p = points[static_cast<std::size_t>(k)];
                const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, place);
                p.x = w.x, p.y = w.y, p.z = w.z;
                b.index.push_back(static_cast<unsigned>(b.xyz.size() / 3));
                addVertex(b, p, wn);
            }
            ++triangles;
        }
    }

    void build() {
        batches.resize(3);
        Batch& terrain = batches[0];
        Batch& trees = batches[1];
        Batch& houses = batches[2];
        trees.alpha = true;
        root = d3CreateGroup("landscape", D3_GROUP_ORDINARY, "unknown");
        const D3Matrix identity = d3MatrixIdentity();
        const int grass = d3RegisterTexture("grass.sgi");
        d3SetTextureData(grass, &this->grass);
        const int leaf = d3RegisterTexture("leaves.sgi");
        d3SetTextureData(leaf, &leaves);
        auto material = [](const char* name, std::array<float, 4> diffuse) {
            const int m = d3RegisterMaterial(name);
            auto r = std::make_unique<D3Material>();
            r->diffuse = diffuse;
            d3SetMaterialData(m, std::move(r));
            return m;
        };
        const int grassM = material("grass", {0.6f, 0.8f, 0.5f, 1});
        const int leafM = material("leaf", {0.5f, 0.8f, 0.4f, 1});
        terrain.diffuse = {0.6f, 0.8f, 0.5f, 1};
        trees.diffuse = {0.5f, 0.8f, 0.4f, 1};

        // Terrain tiles, each a ground group of quads with texture coordinates.
        const std::uint32_t tex = D3_POINT_TEXTURE | D3_POINT_NORMAL;
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx) {
                D3Group* tile = d3CreateGroup("tile", D3_GROUP_ORDINARY, "unknown");
                d3AppendGroupString(tile, "&GROUND");
                d3SetGroupMaterial(tile, grassM);
                d3SetGroupTexture(tile, grass);
                d3CreateLink(root, tile);
                for (int j = 0; j < kTileCells; ++j)
                    for (int i = 0; i < kTileCells; ++i) {
                        const double x0 = (tx * kTileCells + i) * kCell, y0 = (ty * kTileCells + j) * kCell;
                        const double x1 = x0 + kCell, y1 = y0 + kCell;
                        auto corner = [&](double x, double y) {
                            D3Point p = pt(x, y, height(x, y), static_cast<float>(x / 20), static_cast<float>(y / 20), tex);
                            p.nz = 1;
                            return p;
                        };
                        addFace(tile, terrain, {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)}, {0, 0, 1},
                                false, identity);
                    }
            }
        const double extent = kTiles * kTileCells * kCell;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> where(20, extent - 20);

        // Buildings: L-shaped prisms, each its own group with a concave floor and roof.
        const int concrete = material("concrete", {0.7f, 0.7f, 0.68f, 1});
        houses.diffuse = {0.7f, 0.7f, 0.68f, 1};
        for (int k = 0; k < kBuildings; ++k) {
            D3Group* b = d3CreateGroup("building", D3_GROUP_ORDINARY, "unknown");
            d3SetGroupMaterial(b, concrete);
            D3Link* l = d3CreateLink(root, b);
            const double x = where(rng), y = where(rng);
            const D3Matrix place = d3MatrixTranslation(x, y, height(x, y));
            d3SetLinkMatrix(l, place, D3_LOAD);
            const double plan[6][2] = {{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 16}, {0, 16}};
            const double top = 12;
            std::vector<D3Point> roof, floor;
            for (int i = 0; i < 6; ++i) {
                roof.push_back(pt(plan[i][0], plan[i][1], top));
                floor.push_back(pt(plan[5 - i][0], plan[5 - i][1], 0));
            }
            addFace(b, houses, roof, {0, 0, 1}, true, place);
            addFace(b, houses, floor, {0, 0, -1}, true, place);
            for (int i = 0; i < 6; ++i) {
                const int n = (i + 1) % 6;
                const double dx = plan[n][0] - plan[i][0], dy = plan[n][1] - plan[i][1];
                const double len = std::hypot(dx, dy);
                addFace(b, houses,
                        {pt(plan[i][0], plan[i][1], 0), pt(plan[n][0], plan[n][1], 0), pt(plan[n][0], plan[n][1], top),
                         pt(plan[i][0], plan[i][1], top)},
                        {static_cast<float>(dy / len), static_cast<float>(-dx / len), 0}, false, place);
            }
        }

        // Trees: one crown of three planes, shared by every tree's link.
        D3Group* crown = d3CreateGroup("crown", D3_GROUP_ORDINARY, "unknown");
        d3AppendGroupString(crown, "&TREE3");
        d3SetGroupMaterial(crown, leafM);
        d3SetGroupTexture(crown, leaf);
        std::vector<std::pair<std::vector<D3Point>, std::array<float, 3>>> planes;
        for (int k = 0; k < 3; ++k) {
            const double a = k * M_PI / 3, c = 3 * std::cos(a), s = 3 * std::sin(a);
            const std::uint32_t t = D3_POINT_TEXTURE;
            planes.push_back({{pt(-c, -s, 0, 0, 0, t), pt(c, s, 0, 1, 0, t), pt(c, s, 8, 1, 1, t), pt(-c, -s, 8, 0, 1, t)},
                              {static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)), 0}});
        }
        for (int k = 0; k < kTrees; ++k) {
            const double x = where(rng), y = where(rng);
            const D3Matrix place = d3MatrixTranslation(x, y, height(x, y));
            D3Link* l = d3CreateLink(root, crown);
            d3SetLinkMatrix(l, place, D3_LOAD);
            for (const auto& [points, n] : planes) {
                if (k == 0) {
                    addFace(crown, trees, points, n, false, place);
                } else {
                    // The model holds the crown once; the bare batch gets every copy.
                    const long before = triangles;
                    D3Group scratch;
                    (void)scratch;
                    for (int i = 1; i + 1 < 4; ++i) {
                        for (int v : {0, i, i + 1}) {
                            D3Point p = points[static_cast<std::size_t>(v)];
                            const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, place);
                            p.x = w.x, p.y = w.y, p.z = w.z;
                            trees.index.push_back(static_cast<unsigned>(trees.xyz.size() / 3));
                            addVertex(trees, p, n);
                        }
                        ++triangles;
                    }
                    (void)before;
                }
            }
        }
    }

    void start() {
        // A scratch environment: the renderer writes its format reports into TEMP_PATH.
        const std::string dir = "/tmp/vistra_render_bench";
        std::system(("mkdir -p " + dir).c_str());
        std::ofstream(dir + "/odbms.set") << "HOME_PATH=" << dir << "\nTEMP_PATH=.\n";
        ::setenv("ORVEN_ENV", (dir + "/odbms.set").c_str(), 1);
        wg3PrepareEnvironment();
        d3Initialize();
        g3Initialize();
        surface = std::make_unique<OsmesaSurface>(kWidth, kHeight);
        wg3CreateWindowDrawing(*surface);
        build();
        g3SetGroups(std::vector<D3Group*>{root});
        G3LightGroup lg;
        lg.name = "LG1";
        lg.lights.push_back({"L1", {1, 0.97f, 0.9f}, {-0.4f, -0.6f, 0.7f, 0}});
        lg.lights.push_back({"L2", {0.35f, 0.38f, 0.45f}, {0.5f, 0.4f, 0.3f, 0}});
        g3SetLightGroupRecord(&lg);
        const double extent = kTiles * kTileCells * kCell;
        G3Camera cam = g3DefaultCamera();
        cam.eye = {-0.15 * extent, -0.15 * extent, 0.45 * extent};
        cam.centre = {0.5 * extent, 0.5 * extent, 0};
        cam.angle = 50;
        cam.aspect = static_cast<double>(kWidth) / kHeight;
        cam.nearDist = 10;
        cam.farDist = 4 * extent;
        g3SetCameraPers(&cam);
        // Texture objects for the bare draw.
        for (Batch& b : batches) {
            const RgbaImage* image = &b == &batches[0] ? &grass : &b == &batches[1] ? &leaves : nullptr;
            if (!image) continue;
            glGenTextures(1, &b.texture);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void bareFrame() {
        g3Clear();
        g3SetViewMatrices();
        g3SetupLights();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (const Batch& b : batches) {
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, b.diffuse.data());
            if (b.texture) {
                glBindTexture(GL_TEXTURE_2D, b.texture);
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_ALPHA_TEST);
            }
            glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
            glNormalPointer(GL_FLOAT, 0, b.normal.data());
            glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index.size()), GL_UNSIGNED_INT, b.index.data());
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_ALPHA_TEST);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
    }
};

Landscape& landscape() {
    static Landscape* l = [] {
        auto* made = new Landscape;
        made->start();
        std::fprintf(stderr, "landscape: %ld triangles\n", made->triangles);
        return made;
    }();
    return *l;
}

void BM_SceneFrame(benchmark::State& state) {
    Landscape& l = landscape();
    g3SetDrawCaching(true);
    wg3Redraw(l.surface.get()); // the first frame makes the display lists and texture objects
    for (auto _ : state)
        wg3Redraw(l.surface.get());
    state.counters["triangles"] = static_cast<double>(l.triangles);
}

void BM_SceneFrameDirect(benchmark::State& state) {
    Landscape& l = landscape();
    g3SetDrawCaching(false);
    for (auto _ : state)
        wg3Redraw(l.surface.get());
    g3SetDrawCaching(true);
}

void BM_BareIndexedArrays(benchmark::State& state) {
    Landscape& l = landscape();
    for (auto _ : state)
        l.bareFrame();
}

} // namespace

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareIndexedArrays)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneFrameDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
