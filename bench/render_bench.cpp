// One frame of a generated landscape of about 1,000,000 triangles drawn into an 800x600 offscreen
// buffer: a textured terrain grid in tiles, 2,000 or 20,000 trees (one crown of three crossed planes
// with an alpha texture, view-dependent, linked once per tree) and 500 buildings with concave floor
// plans. Beside it, in the same run and context, the plain draw of what the frame shows: indexed
// vertex arrays without the scene walk, vertices shared as a display list shares them (the terrain
// grid's corners, a face's points among its triangles), only the tree planes the tree test shows.
// Then what users wait for: the frame after moving one building, after changing one material's
// colour, the second frame after a reset, and a pick in one group of 1,000,000 quads.

#include "geomalg/triangulate.h"
#include "geometry/geometry.h"
#include "image/image.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/pick.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <span>

namespace {

constexpr int kTiles = 7;          // terrain tiles per side
constexpr int kTileCells = 100;    // quads per tile side: 700 x 700 quads, 980,000 triangles
constexpr double kCell = 2.0;      // metres
constexpr int kMaxTrees = 20000;
constexpr int kBigSide = 1000; // the one large group: 1000 x 1000 quads
constexpr int kBuildings = 500;
constexpr int kWidth = 800, kHeight = 600;

double height(double x, double y) {
    return 6 * std::sin(x / 90.0) * std::cos(y / 130.0) + 3 * std::sin((x + y) / 170.0);
}

D3Point pt(double x, double y, double z, float u = 0, float v = 0, std::uint32_t flags = 0) {
    D3Point p;
    p.x = x, p.y = y, p.z = z;
    p.setTexture(u, v);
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
    D3Group* root = nullptr;      // terrain tiles and buildings
    D3Group* crown = nullptr;     // the tree model, shared by every tree
    std::map<int, D3Group*> forests; // tree count -> a group linking that many crowns
    std::vector<D3Link*> buildingLinks;
    int concreteM = 0;
    long triangles = 0; // without trees
    long crownTriangles = 0;

    // The plain draw: one array set per texture (terrain, trees, buildings).
    struct Batch {
        std::vector<float> xyz, normal, uv;
        std::vector<unsigned> index;
        unsigned texture = 0;
        std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1};
    };
    Batch terrain, houses;
    // Trees: every copy's planes, the triangles of plane k of every copy in planeIndex[k].
    struct Forest {
        Batch batch;
        std::vector<std::vector<unsigned>> planeIndex;
        std::vector<D3Matrix> places; // each copy's matrix, for the copies drawn under their matrices
    };
    Batch crownBatch; // one crown in its own frame, plane k's triangles in crownPlaneIndex[k]
    std::vector<std::vector<unsigned>> crownPlaneIndex;
    std::map<int, Forest> bareForests;
    std::vector<std::array<float, 3>> crownNormals; // the face normal of each crown plane
    unsigned leafTexture = 0;

    static unsigned addVertex(Batch& b, double x, double y, double z, const std::array<float, 3>& n, float u, float v) {
        const unsigned index = static_cast<unsigned>(b.xyz.size() / 3);
        b.xyz.insert(b.xyz.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        b.normal.insert(b.normal.end(), n.begin(), n.end());
        b.uv.insert(b.uv.end(), {u, v});
        return index;
    }
    // Adds a face to the model and its triangles (a fan, or the concave cut) to the plain batch, the
    // face's points shared among its triangles.
    void addFace(D3Group* g, Batch* b, std::vector<D3Point> points, std::array<float, 3> n, bool concave,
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
        triangles += static_cast<long>(tris.size());
        if (!b) return;
        const D3Vector v = d3TransformVector({n[0], n[1], n[2]}, place);
        const std::array<float, 3> wn{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
        std::vector<unsigned> at;
        for (const D3Point& p : points) {
            const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, place);
            at.push_back(addVertex(*b, w.x, w.y, w.z, wn, p.u(), p.v()));
        }
        for (const auto& t : tris)
            for (int k : t)
                b->index.push_back(at[static_cast<std::size_t>(k)]);
    }

    static int material(const char* name, std::array<float, 4> diffuse) {
        const int m = d3RegisterMaterial(name);
        auto r = std::make_unique<D3Material>();
        r->diffuse = diffuse;
        d3SetMaterialData(m, std::move(r));
        return m;
    }

    void build() {
        root = d3CreateGroup("landscape", D3_GROUP_ORDINARY, "unknown");
        const D3Matrix identity = d3MatrixIdentity();
        const int grass = d3RegisterTexture("grass.sgi");
        d3SetTextureData(grass, &this->grass);
        const int leaf = d3RegisterTexture("leaves.sgi");
        d3SetTextureData(leaf, &leaves);
        const int grassM = material("grass", {0.6f, 0.8f, 0.5f, 1});
        const int leafM = material("leaf", {0.5f, 0.8f, 0.4f, 1});
        terrain.diffuse = {0.6f, 0.8f, 0.5f, 1};

        // Terrain tiles, each a ground group of quads with texture coordinates; the plain draw shares
        // the grid's corners.
        const std::uint32_t tex = D3_POINT_TEXTURE | D3_POINT_NORMAL;
        const std::array<float, 3> up{0, 0, 1};
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx) {
                D3Group* tile = d3CreateGroup("tile", D3_GROUP_ORDINARY, "unknown");
                d3AppendGroupString(tile, "&GROUND");
                d3SetGroupMaterial(tile, grassM);
                d3SetGroupTexture(tile, grass);
                d3CreateLink(root, tile);
                const unsigned first = static_cast<unsigned>(terrain.xyz.size() / 3);
                for (int j = 0; j <= kTileCells; ++j)
                    for (int i = 0; i <= kTileCells; ++i) {
                        const double x = (tx * kTileCells + i) * kCell, y = (ty * kTileCells + j) * kCell;
                        addVertex(terrain, x, y, height(x, y), up, static_cast<float>(x / 20), static_cast<float>(y / 20));
                    }
                auto at = [&](int i, int j) { return first + static_cast<unsigned>(j * (kTileCells + 1) + i); };
                for (int j = 0; j < kTileCells; ++j)
                    for (int i = 0; i < kTileCells; ++i) {
                        const double x0 = (tx * kTileCells + i) * kCell, y0 = (ty * kTileCells + j) * kCell;
                        const double x1 = x0 + kCell, y1 = y0 + kCell;
                        auto corner = [&](double x, double y) {
                            D3Point p = pt(x, y, height(x, y), static_cast<float>(x / 20), static_cast<float>(y / 20), tex);
                            p.setNormal(0, 0, 1);
                            return p;
                        };
                        addFace(tile, nullptr, {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)}, up,
                                false, identity);
                        terrain.index.insert(terrain.index.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                                   at(i + 1, j + 1), at(i, j + 1)});
                    }
            }
        const double extent = kTiles * kTileCells * kCell;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> where(20, extent - 20);

        // Buildings: L-shaped prisms, each its own group with a concave floor and roof.
        concreteM = material("concrete", {0.7f, 0.7f, 0.68f, 1});
        houses.diffuse = {0.7f, 0.7f, 0.68f, 1};
        for (int k = 0; k < kBuildings; ++k) {
            D3Group* b = d3CreateGroup("building", D3_GROUP_ORDINARY, "unknown");
            d3SetGroupMaterial(b, concreteM);
            D3Link* l = d3CreateLink(root, b);
            buildingLinks.push_back(l);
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
            addFace(b, &houses, roof, {0, 0, 1}, true, place);
            addFace(b, &houses, floor, {0, 0, -1}, true, place);
            for (int i = 0; i < 6; ++i) {
                const int n = (i + 1) % 6;
                const double dx = plan[n][0] - plan[i][0], dy = plan[n][1] - plan[i][1];
                const double len = std::hypot(dx, dy);
                addFace(b, &houses,
                        {pt(plan[i][0], plan[i][1], 0), pt(plan[n][0], plan[n][1], 0), pt(plan[n][0], plan[n][1], top),
                         pt(plan[i][0], plan[i][1], top)},
                        {static_cast<float>(dy / len), static_cast<float>(-dx / len), 0}, false, place);
            }
        }

        // Trees: one crown of three planes, linked once per tree from a forest group.
        crown = d3CreateGroup("crown", D3_GROUP_ORDINARY, "unknown");
        d3AppendGroupString(crown, "&TREE3");
        d3SetGroupMaterial(crown, leafM);
        d3SetGroupTexture(crown, leaf);
        std::vector<std::vector<D3Point>> planes;
        for (int k = 0; k < 3; ++k) {
            const double a = k * M_PI / 3, c = 3 * std::cos(a), s = 3 * std::sin(a);
            const std::uint32_t t = D3_POINT_TEXTURE;
            planes.push_back({pt(-c, -s, 0, 0, 0, t), pt(c, s, 0, 1, 0, t), pt(c, s, 8, 1, 1, t), pt(-c, -s, 8, 0, 1, t)});
            crownNormals.push_back({static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)), 0});
        }
        const long before = triangles;
        for (std::size_t k = 0; k < planes.size(); ++k)
            addFace(crown, nullptr, planes[k], crownNormals[k], false, identity);
        crownBatch.diffuse = {0.5f, 0.8f, 0.4f, 1};
        for (std::size_t p = 0; p < planes.size(); ++p) {
            std::vector<unsigned> at;
            for (const D3Point& q : planes[p]) at.push_back(addVertex(crownBatch, q.x, q.y, q.z, crownNormals[p], q.u(), q.v()));
            crownPlaneIndex.push_back({at[0], at[1], at[2], at[0], at[2], at[3]});
        }
        crownTriangles = triangles - before;
        triangles = before;
        std::vector<D3Matrix> places;
        for (int k = 0; k < kMaxTrees; ++k) {
            const double x = where(rng), y = where(rng);
            places.push_back(d3MatrixTranslation(x, y, height(x, y)));
        }
        for (int count : {2000, 20000}) {
            D3Group* forest = d3CreateGroup("forest", D3_GROUP_ORDINARY, "unknown");
            forests[count] = forest;
            Forest& bare = bareForests[count];
            bare.batch.diffuse = {0.5f, 0.8f, 0.4f, 1};
            bare.planeIndex.resize(planes.size());
            for (int k = 0; k < count; ++k) {
                D3Link* l = d3CreateLink(forest, crown);
                d3SetLinkMatrix(l, places[static_cast<std::size_t>(k)], D3_LOAD);
                bare.places.push_back(places[static_cast<std::size_t>(k)]);
                for (std::size_t p = 0; p < planes.size(); ++p) {
                    std::vector<unsigned> at;
                    for (const D3Point& q : planes[p]) {
                        const D3Vector w = d3TransformPoint({q.x, q.y, q.z}, places[static_cast<std::size_t>(k)]);
                        at.push_back(addVertex(bare.batch, w.x, w.y, w.z, crownNormals[p], q.u(), q.v()));
                    }
                    bare.planeIndex[p].insert(bare.planeIndex[p].end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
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
        build();
        show(2000);
    }

    // A fresh window drawing (as after a reset) showing the landscape with `trees` trees.
    void openWindow() {
        wg3CreateWindowDrawing(*surface);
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
        // Texture objects for the plain draw.
        auto upload = [](const RgbaImage& image) {
            unsigned name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            return name;
        };
        terrain.texture = upload(grass);
        leafTexture = upload(leaves);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    int shownTrees = -1;
    void show(int trees) {
        if (shownTrees < 0) openWindow();
        shownTrees = trees;
        g3SetGroups(std::vector<D3Group*>{root, forests.at(trees)});
    }

    static void drawBatch(const Batch& b, std::span<const unsigned> index, unsigned texture) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, b.diffuse.data());
        if (texture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_ALPHA_TEST);
        }
        glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
        glNormalPointer(GL_FLOAT, 0, b.normal.data());
        glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(index.size()), GL_UNSIGNED_INT, index.data());
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
    }

    // The tree test of the scene for a face normal under the current view (trees are only moved, so
    // the view decides for every copy alike).
    static bool treePlaneShown(const std::array<float, 3>& n, const double* m) {
        if (std::fabs(n[0]) <= 0.0001f && std::fabs(n[1]) <= 0.0001f && std::fabs(n[2] - 1) <= 0.0001f) return true;
        const double ex = n[0] * m[0] + n[1] * m[4] + n[2] * m[8];
        const double ey = n[0] * m[1] + n[1] * m[5] + n[2] * m[9];
        const double ez = n[0] * m[2] + n[1] * m[6] + n[2] * m[10];
        const double length = std::sqrt(ex * ex + ey * ey + ez * ez);
        return length > 0 && std::fabs(ez) / length > 0.8;
    }

    // `copiesUnderMatrices`: the trees drawn as the scene must draw them to give the same pixels, one
    // small draw per copy under the copy's own matrix (a lower bound for that way of drawing).
    void bareFrame(bool copiesUnderMatrices = false) {
        g3Clear();
        g3SetViewMatrices();
        g3SetupLights();
        double modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        drawBatch(terrain, terrain.index, terrain.texture);
        drawBatch(houses, houses.index, 0);
        const Forest& forest = bareForests.at(shownTrees);
        if (copiesUnderMatrices) {
            std::vector<unsigned> shown;
            for (std::size_t p = 0; p < crownNormals.size(); ++p)
                if (treePlaneShown(crownNormals[p], modelview))
                    shown.insert(shown.end(), crownPlaneIndex[p].begin(), crownPlaneIndex[p].end());
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, crownBatch.diffuse.data());
            glBindTexture(GL_TEXTURE_2D, leafTexture);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_ALPHA_TEST);
            glVertexPointer(3, GL_FLOAT, 0, crownBatch.xyz.data());
            glNormalPointer(GL_FLOAT, 0, crownBatch.normal.data());
            glTexCoordPointer(2, GL_FLOAT, 0, crownBatch.uv.data());
            for (const D3Matrix& m : forest.places) {
                glPushMatrix();
                glMultMatrixd(m.data());
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shown.size()), GL_UNSIGNED_INT, shown.data());
                glPopMatrix();
            }
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_ALPHA_TEST);
        } else {
            for (std::size_t p = 0; p < crownNormals.size(); ++p)
                if (treePlaneShown(crownNormals[p], modelview)) drawBatch(forest.batch, forest.planeIndex[p], leafTexture);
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
        std::fprintf(stderr, "landscape: %ld triangles without trees, %ld per tree\n", made->triangles,
                     made->crownTriangles);
        return made;
    }();
    return *l;
}

// With VISTRA_BENCH_PICTURES=DIR the last frame is kept as DIR/NAME.ppm, to compare builds and ways
// of drawing pixel for pixel.
void keepPicture(Landscape& l, const std::string& name) {
    const char* dir = std::getenv("VISTRA_BENCH_PICTURES");
    if (!dir) return;
    const RgbaImage image = l.surface->image();
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (std::uint32_t p : image.pixels) {
        const char rgb[3] = {static_cast<char>(p & 0xff), static_cast<char>((p >> 8) & 0xff),
                             static_cast<char>((p >> 16) & 0xff)};
        out.write(rgb, 3);
    }
}

void BM_SceneFrame(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(static_cast<int>(state.range(0)));
    g3SetDrawCaching(true);
    wg3Redraw(l.surface.get()); // the first frames make the display lists and texture objects
    wg3Redraw(l.surface.get());
    for (auto _ : state)
        wg3Redraw(l.surface.get());
    state.counters["triangles"] = static_cast<double>(l.triangles);
    keepPicture(l, "scene_" + std::to_string(state.range(0)));
}

void BM_PlainIndexedDraw(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(static_cast<int>(state.range(0)));
    for (auto _ : state)
        l.bareFrame();
    keepPicture(l, "plain_" + std::to_string(state.range(0)));
}

// The plain draw with the trees drawn one copy at a time under their matrices (see bareFrame).
void BM_PlainDrawCopiesUnderMatrices(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(static_cast<int>(state.range(0)));
    for (auto _ : state)
        l.bareFrame(true);
    keepPicture(l, "plain_copies_" + std::to_string(state.range(0)));
}

void BM_SceneFrameDirect(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(2000);
    g3SetDrawCaching(false);
    for (auto _ : state)
        wg3Redraw(l.surface.get());
    g3SetDrawCaching(true);
}

// One building moved (its link's matrix, as the move command sets it and notes the edit), then a frame.
void BM_FrameAfterMove(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(2000);
    g3SetDrawCaching(true);
    wg3Redraw(l.surface.get());
    wg3Redraw(l.surface.get());
    D3Link* link = l.buildingLinks[17];
    D3Matrix home{};
    d3GetLinkMatrix(link, home);
    int step = 0;
    for (auto _ : state) {
        const D3Matrix shift = d3MatrixTranslation(++step % 2 ? 5 : 0, 0, 0);
        d3SetLinkMatrix(link, d3MatrixMultiply(home, shift), D3_LOAD);
        d3NoteModelChange();
        wg3Redraw(l.surface.get());
    }
    d3SetLinkMatrix(link, home, D3_LOAD);
}

// One material's colour changed, then a frame.
void BM_FrameAfterMaterialChange(benchmark::State& state) {
    Landscape& l = landscape();
    l.show(2000);
    g3SetDrawCaching(true);
    wg3Redraw(l.surface.get());
    wg3Redraw(l.surface.get());
    int step = 0;
    for (auto _ : state) {
        auto record = std::make_unique<D3Material>(*d3GetMaterialData(l.concreteM));
        record->diffuse = ++step % 2 ? std::array<float, 4>{0.7f, 0.5f, 0.5f, 1} : std::array<float, 4>{0.7f, 0.7f, 0.68f, 1};
        d3SetMaterialData(l.concreteM, std::move(record));
        wg3Redraw(l.surface.get());
    }
}

// One group of 1,000,000 quads (2,000,000 triangles), as a large single-group geometry file gives.
struct BigGroup {
    D3Group* group = nullptr;
    D3Group* other = nullptr; // one face of another document, drawn before the reset
    BigGroup() {
        other = d3CreateGroup("other", D3_GROUP_ORDINARY, "unknown");
        D3FaceRecord o;
        o.flags = D3_FACE_NORMAL;
        o.normal = {1, 0, 0};
        o.points = {pt(0, 0, 0), pt(0, 1, 0), pt(0, 1, 1)};
        d3AddFace(other, std::move(o));
        group = d3CreateGroup("big", D3_GROUP_ORDINARY, "unknown");
        const double cell = 1.0;
        for (int j = 0; j < kBigSide; ++j)
            for (int i = 0; i < kBigSide; ++i) {
                D3FaceRecord f;
                f.flags = D3_FACE_NORMAL;
                f.normal = {0, 0, 1};
                const double x0 = i * cell, y0 = j * cell, x1 = x0 + cell, y1 = y0 + cell;
                auto corner = [&](double x, double y) {
                    auto z = [](double u, double v) { return 0.5 * height(u * 1.4, v * 1.4); };
                    D3Point p = pt(x, y, z(x, y), 0, 0, D3_POINT_NORMAL);
                    const double gx = (z(x + 0.5, y) - z(x - 0.5, y)), gy = (z(x, y + 0.5) - z(x, y - 0.5));
                    const double len = std::sqrt(gx * gx + gy * gy + 1);
                    p.setNormal(static_cast<float>(-gx / len), static_cast<float>(-gy / len),
                                static_cast<float>(1 / len));
                    return p;
                };
                f.points = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
                f.pointFlags = D3_POINT_NORMAL;
                d3AddFace(group, std::move(f));
            }
    }
    void show() {
        g3SetGroups(std::vector<D3Group*>{group});
        G3Camera cam = g3DefaultCamera();
        cam.eye = {-200, -300, 600};
        cam.centre = {kBigSide / 2.0, kBigSide / 2.0, 0};
        cam.angle = 50;
        cam.aspect = static_cast<double>(kWidth) / kHeight;
        cam.nearDist = 10;
        cam.farDist = 5000;
        g3SetCameraPers(&cam);
    }
};

BigGroup& bigGroup() {
    static BigGroup* b = [] {
        landscape(); // the context and environment
        return new BigGroup;
    }();
    return *b;
}

// The renderer reset (as when a document is opened), the first frame that makes the lists, and the
// second frame, which is measured.
void BM_SecondFrameAfterReset(benchmark::State& state) {
    Landscape& l = landscape();
    BigGroup& big = bigGroup();
    g3SetDrawCaching(true);
    for (auto _ : state) {
        state.PauseTiming();
        g3SetGroups(std::vector<D3Group*>{big.other});
        wg3Redraw(l.surface.get());
        g3Initialize();
        l.shownTrees = -1;
        l.openWindow();
        big.show();
        wg3Redraw(l.surface.get());
        state.ResumeTiming();
        wg3Redraw(l.surface.get());
    }
    g3Initialize();
    l.shownTrees = -1;
    l.show(2000);
}

// A click in the one large group: the pick of everything under a window point.
void BM_PickInLargeGroup(benchmark::State& state) {
    Landscape& l = landscape();
    BigGroup& big = bigGroup();
    big.show();
    wg3Redraw(l.surface.get());
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> device(-0.3, 0.3); // over the group
    g3Pick(0, 0, G3_SELECT_FACE); // the first pick may prepare what later ones use
    long hits = 0;
    for (auto _ : state)
        hits += g3Pick(device(rng), device(rng), G3_SELECT_FACE);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    l.show(2000);
}

// The first click after an edit inside the large group: its face hierarchy is made again.
void BM_PickAfterEditInLargeGroup(benchmark::State& state) {
    Landscape& l = landscape();
    BigGroup& big = bigGroup();
    big.show();
    wg3Redraw(l.surface.get());
    int step = 0;
    for (auto _ : state) {
        big.group->faces.front()->points[0].z += ++step % 2 ? 0.25 : -0.25;
        d3NoteModelChange();
        benchmark::DoNotOptimize(g3Pick(0.05, 0.05, G3_SELECT_FACE));
    }
    l.show(2000);
}

} // namespace

// Ratio pairs (scene / plain draw) run next to each other.
BENCHMARK(BM_SceneFrame)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainIndexedDraw)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainIndexedDraw)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainDrawCopiesUnderMatrices)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameAfterMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameAfterMaterialChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneFrameDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SecondFrameAfterReset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PickInLargeGroup)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(BM_PickAfterEditInLargeGroup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
