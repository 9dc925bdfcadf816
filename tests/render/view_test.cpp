/*
 * Checks the view module against hand-computed numbers and against the matrices that the GL and
 * GLU calls build themselves. It covers the lens and angle conversion, camera records,
 * orthographic and perspective fits, camera moves and window-to-world mapping. The ViewTest
 * fixture calls d3Initialize around each test so that groups made in one test never reach the
 * next. A test first opens a surface or creates a draw area, then lists groups with show, sets a
 * view mode or camera, and reads the results back through area(). The rendering tests install
 * drawMarkedCube as the scene drawer and clear it again at the end.
 */
#include "render/view.h"

#include "geometry/model.h"
#include "geometry/transform.h"
#include "render/overlays.h"
#include "render_support.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

using render_test::near;
using render_test::RenderTest;

namespace {

// A group whose box runs from lo to hi (one polyline through both corners).
D3Group* boxGroup(const D3Vector& lo, const D3Vector& hi, const char* name = "box") {
    D3Group* g = d3CreateGroup(name, D3_GROUP_ORDINARY, "unknown");
    D3FaceRecord face;
    face.shape = D3_SHAPE_POLYLINE;
    D3Point a, b;
    a.x = lo.x, a.y = lo.y, a.z = lo.z;
    b.x = hi.x, b.y = hi.y, b.z = hi.z;
    // Two points are enough: the group's box is spanned by lo and hi, so the fits below see
    // exactly that box.
    face.points = {a, b};
    d3AddFace(g, face);
    return g;
}

struct ViewTest : RenderTest {
    void SetUp() override {
        // The base set-up runs first, so the model is emptied only after the test context exists.
        RenderTest::SetUp();
        d3Initialize();
    }
    void TearDown() override {
        RenderTest::TearDown();
        // Emptying again after the base tear-down keeps groups made here out of the next test's
        // scene box.
        d3Initialize();
    }
    // Valid only after open() or g3CreateDrawarea() has made a current draw area; before that the
    // pointer is not checked here.
    G3Drawarea& area() { return *g3CurrentDrawareaRecord(); }
    void show(D3Group* g) {
        D3Group* groups[] = {g};
        // The draw area takes a list of groups; a one-element array lists just g.
        g3SetGroups(groups);
    }
};

// Used after degenerate inputs (single points, zeroed cameras, up along the view) to show that no
// NaN or infinity reaches either matrix.
bool finiteMatrices(const G3Drawarea& a) {
    for (double v : a.projection)
        if (!std::isfinite(v)) return false;
    for (double v : a.modelview)
        if (!std::isfinite(v)) return false;
    return true;
}

void expectMatrix(const G3GlMatrix& ours, GLenum which, const char* what) {
    GLdouble gl[16];
    // Reads whichever GL matrix is named and compares all 16 elements in GL's column-major order
    // within 1e-6.
    glGetDoublev(which, gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours[static_cast<std::size_t>(i)], gl[i], 1e-6) << what << " [" << i << "]";
}

// ---------------------------------------------------------------------------------------------------
// Lenses and cameras

TEST(Lens, AngleAndFocalLength) {
    // Both values fit 2·atan(17.5/lens) in degrees, e.g. 2·atan(17.5/28) ≈ 64.01.
    EXPECT_NEAR(g3LensToAngle(28), 64.0108, 1e-4);
    EXPECT_NEAR(g3LensToAngle(50), 38.5801, 1e-4);
    EXPECT_NEAR(g3AngleToLens(g3LensToAngle(35)), 35, 1e-9);
    // A zero lens gives the full 180°, and both ends of the angle range map back to a zero lens
    // rather than dividing by zero.
    EXPECT_DOUBLE_EQ(g3LensToAngle(0), 180);
    EXPECT_DOUBLE_EQ(g3AngleToLens(0), 0);
    EXPECT_DOUBLE_EQ(g3AngleToLens(180), 0);
}

TEST(CameraValues, ThirteenValuesRoundTrip) {
    // As the checks show, index 4 is centre.y, index 9 the angle and index 12 the far distance;
    // converting back must give the same 13 values.
    std::array<double, 13> v{1, 2, 3, 4, 5, 6, 0, 0, 1, 45, 1.5, 0.5, 500};
    G3Camera c = g3CameraFromValues(v);
    EXPECT_DOUBLE_EQ(c.centre.y, 5);
    EXPECT_DOUBLE_EQ(c.angle, 45);
    EXPECT_DOUBLE_EQ(c.farDist, 500);
    EXPECT_EQ(g3CameraToValues(c), v);
}

// ---------------------------------------------------------------------------------------------------
// Matrices

TEST_F(ViewTest, MatricesAreThoseOfTheGlCalls) {
    ASSERT_EQ(open(100, 50), 0);
    G3Camera c = g3DefaultCamera();
    c.eye = {3, -7, 2};
    c.centre = {1, 1, 0.5};
    c.aspect = 2;
    c.nearDist = 0.5;
    c.farDist = 300;
    // Setting the camera rebuilds both stored matrices; they are compared with gluPerspective at
    // aspect 2 and gluLookAt with z up.
    g3SetCameraPers(&c);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.angle, 2, 0.5, 300);
    expectMatrix(area().projection, GL_PROJECTION_MATRIX, "perspective");
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3, -7, 2, 1, 1, 0.5, 0, 0, 1);
    expectMatrix(area().modelview, GL_MODELVIEW_MATRIX, "look-at");

    struct Case {
        int code;
        // The rotations are applied in order; each elevation first tilts -90° about x to bring z
        // up, then turns about z.
        double rotations[2][4];
    } cases[] = {
        {G3_VIEW_SOUTH, {{-90, 1, 0, 0}, {0, 0, 0, 1}}},  {G3_VIEW_PLAN, {{0, 0, 0, 1}, {0, 0, 0, 1}}},
        {G3_VIEW_EAST, {{-90, 1, 0, 0}, {-90, 0, 0, 1}}}, {G3_VIEW_NORTH, {{-90, 1, 0, 0}, {180, 0, 0, 1}}},
        {G3_VIEW_WEST, {{-90, 1, 0, 0}, {90, 0, 0, 1}}},
    };
    for (const Case& k : cases) {
        G3OrthoBox box{-3, 5, -1, 2, 4, -6};
        ASSERT_EQ(g3SetOrthoView(k.code, box), 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The box holds near 4 and far -6, but glOrtho is given -4 and 6: the stored near and far
        // distances reach GL negated.
        glOrtho(-3, 5, -1, 2, -4, 6);
        expectMatrix(area().projection, GL_PROJECTION_MATRIX, "ortho");
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (const auto& r : k.rotations)
            glRotated(r[0], r[1], r[2], r[3]);
        expectMatrix(area().modelview, GL_MODELVIEW_MATRIX, "view rotation");
    }
    // The rebuild leaves the model-view matrix selected.
    GLint mode = 0;
    // After the loop, the rebuilt matrices must leave GL_MODELVIEW current so that later drawing
    // goes to the model-view stack.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------------
// Which side each view shows

void drawBox(D3Vector lo, D3Vector hi, float r, float g, float b) {
    // Draws the six faces of an axis-aligned box as quads. For each axis, side picks lo or hi on
    // that axis and the corners walk the other two axes; with axis 0 and side 1, x is hi.x and (y,
    // z) runs through (lo,lo), (hi,lo), (hi,hi), (lo,hi). A box flat on one axis draws both of
    // those faces in the same place.
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    const double x[2] = {lo.x, hi.x}, y[2] = {lo.y, hi.y}, z[2] = {lo.z, hi.z};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                int i[3];
                i[axis] = side;
                i[(axis + 1) % 3] = c[0];
                i[(axis + 2) % 3] = c[1];
                glVertex3d(x[i[0]], y[i[1]], z[i[2]]);
            }
        }
    glEnd();
}

// A cube of side 2 at the origin, each face its own colour, and a small marker block beyond it to
// the east, north, west and south.
void drawMarkedCube() {
    // Lighting is off so that each face reads back as its exact flat colour.
    glDisable(GL_LIGHTING);
    // Each face is a flat box at ±1.001, just outside the ±1 square of the others, so the faces do
    // not share depth with each other's edges.
    const double e = 1.0, o = 1.001;
    auto face = [](D3Vector lo, D3Vector hi, float r, float g, float b) { drawBox(lo, hi, r, g, b); };
    face({o, -e, -e}, {o, e, e}, 1, 0, 0);   // +x red
    face({-o, -e, -e}, {-o, e, e}, 0, 1, 0); // -x green
    face({-e, o, -e}, {e, o, e}, 0, 0, 1);   // +y blue
    face({-e, -o, -e}, {e, -o, e}, 1, 1, 0); // -y yellow
    face({-e, -e, o}, {e, e, o}, 1, 1, 1);   // +z white
    face({-e, -e, -o}, {e, e, -o}, 1, 0, 1); // -z magenta
    // Above the middle height, so that elevations see the cube's face in the middle of the window.
    drawBox({1.3, -0.3, 0.5}, {1.9, 0.3, 0.9}, 0, 1, 1);            // east: cyan
    drawBox({-0.3, 1.3, 0.5}, {0.3, 1.9, 0.9}, 1, 0.5f, 0);         // north: orange
    drawBox({-1.9, -0.3, 0.5}, {-1.3, 0.3, 0.9}, 0.5f, 0, 1);       // west: purple
    drawBox({-0.3, -1.9, 0.5}, {0.3, -1.3, 0.9}, 0.5f, 0.5f, 0.5f); // south: grey
}

using Rgb = std::array<int, 3>;
// Expected 8-bit readbacks; a 0.5f channel reads as 128.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kWhite{255, 255, 255};
const Rgb kCyan{0, 255, 255}, kOrange{255, 128, 0}, kPurple{128, 0, 255}, kGrey{128, 128, 128};

TEST_F(ViewTest, EachViewLooksFromItsOwnSide) {
    ASSERT_EQ(open(64, 64), 0);
    // The group only drives the fit, giving a ±2 box in x and y and ±1 in z; the pixels come from
    // drawMarkedCube.
    show(boxGroup({-2, -2, -1}, {2, 2, 1}));
    g3SetSceneDrawer(drawMarkedCube);
    struct Case {
        int code;
        const char* name;
        Rgb centre, right, left;
        int markerRow; // the markers' middle height (0.7) lies on row 41 of the elevations
    } cases[] = {
        {G3_VIEW_PLAN, "plan", kWhite, kCyan, kPurple, 32},
        {G3_VIEW_SOUTH, "south", kYellow, kCyan, kPurple, 41},
        {G3_VIEW_EAST, "east", kRed, kOrange, kGrey, 41},
        {G3_VIEW_NORTH, "north", kBlue, kPurple, kCyan, 41},
        {G3_VIEW_WEST, "west", kGreen, kGrey, kOrange, 41},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g3SetViewMode(c.code), 1);
        // Pixel rows count from the bottom here, so row 53 lies above the middle row 32.
        ASSERT_EQ(wg3Redraw(surface.get()), 1);
        // The box spans -2.4..2.4 across 64 pixels: the markers' middles (1.6 out) fall on column 53 or 10.
        EXPECT_TRUE(near(pixel(32, 32), c.centre[0], c.centre[1], c.centre[2])) << c.name;
        // For an elevation the vertical span is also ±2.4 around z 0, so a height of 0.7 lands at
        // (0.7 + 2.4) / 4.8 × 64 ≈ 41.3, row 41.
        EXPECT_TRUE(near(pixel(53, c.markerRow), c.right[0], c.right[1], c.right[2], 4)) << c.name;
        EXPECT_TRUE(near(pixel(10, c.markerRow), c.left[0], c.left[1], c.left[2], 4)) << c.name;
    }
    // The plan also has north up and south down.
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PLAN), 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 53), 255, 128, 0, 4));
    EXPECT_TRUE(near(pixel(32, 10), 128, 128, 128, 4));
    g3SetSceneDrawer(nullptr);
}

TEST_F(ViewTest, PerspectiveFromTheSouthAndStraightDown) {
    ASSERT_EQ(open(64, 64), 0);
    g3SetSceneDrawer(drawMarkedCube);
    G3Camera c = g3DefaultCamera();
    c.eye = {0, -12, 0};
    c.centre = {0, 0, 0};
    g3SetCameraPers(&c);
    // Near and far are set from the eye's distance so that the cube lies between them.
    g3SetPersNearFar();
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 32), 255, 255, 0));
    // Looking straight down with z up: north comes up on the screen, east to the right.
    c.eye = {0, 0, 12};
    g3SetCameraPers(&c);
    ASSERT_TRUE(finiteMatrices(area()));
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 32), 255, 255, 255));
    // The markers' middles, 1.6 out and 11.1 below the eye, lie 7 pixels from the middle.
    int east = 39, north = 39;
    // 1.6 / 11.1 ≈ 0.144, and with the 32-pixel half-width this puts the markers at 39.
    EXPECT_TRUE(near(pixel(east, 32), 0, 255, 255, 4));
    EXPECT_TRUE(near(pixel(32, north), 255, 128, 0, 4));
    g3SetSceneDrawer(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Scene box and fits

TEST_F(ViewTest, SceneBoxFollowsLinksAndSkipsMissingGroups) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    D3Group* root = boxGroup({0, 0, 0}, {1, 1, 1}, "root");
    D3Group* child = boxGroup({0, 0, 0}, {1, 1, 1}, "child");
    D3Link* link = d3CreateLink(root, child);
    // The child is moved by (10, 0, -5), so its box runs 10..11 in x and -5..-4 in z; with the
    // root's 0..1 this gives x 0..11 and z -5..1.
    d3SetLinkMatrix(link, d3MatrixTranslation(10, 0, -5), D3_LOAD);
    D3Group* gone = boxGroup({-100, -100, -100}, {-99, -99, -99}, "gone");
    // The null entry and the group deleted below are both skipped, and afterwards only the root
    // stays listed.
    D3Group* groups[] = {root, nullptr, gone};
    g3SetGroups(groups);
    // Earlier message boxes are cleared so that only the one reported for the deleted group is
    // checked.
    state.ui.clear();
    // A group deleted while the draw area still lists it no longer counts.
    d3DeleteGroup(gone);
    g3ComputeSceneBox();
    const G3SceneBox& b = area().sceneBox;
    ASSERT_TRUE(b.valid);
    EXPECT_DOUBLE_EQ(b.min.x, 0);
    EXPECT_DOUBLE_EQ(b.max.x, 11);
    EXPECT_DOUBLE_EQ(b.min.z, -5);
    EXPECT_DOUBLE_EQ(b.max.z, 1);
    EXPECT_EQ(boxTexts(), "M1062(g3drl::setGroupBox)|");
    EXPECT_EQ(g3GetGroups().size(), 1u);

    // With no groups the box is marked invalid, but its bounds keep their last values, as max.y of
    // 1 shows.
    g3SetGroups({});
    EXPECT_FALSE(area().sceneBox.valid);
    EXPECT_DOUBLE_EQ(area().sceneBox.max.y, 1);
}

TEST_F(ViewTest, OrthographicFitsMatchTheWindow) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(100, 100);
    // In a square window, plan's larger extent is y's 20; 1.2 × 20 = 24 centred on (5, 10) gives x
    // -7..17 and y -2..22. For south, x's 10 wins: 12 centred on (5, 2.5) gives -1..11 and
    // -3.5..8.5.
    show(boxGroup({0, 0, 0}, {10, 20, 5}));
    struct Case {
        int code;
        double left, right, bottom, top, nearDist, farDist;
    } cases[] = {
        {G3_VIEW_PLAN, -7, 17, -2, 22, 10, -5},      {G3_VIEW_SOUTH, -1, 11, -3.5, 8.5, 20, -40},
        {G3_VIEW_EAST, -2, 22, -9.5, 14.5, 20, -10}, {G3_VIEW_NORTH, -11, 1, -3.5, 8.5, 40, -20},
        {G3_VIEW_WEST, -22, 2, -9.5, 14.5, 10, -20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g3SetViewMode(c.code), 1);
        int code = 0;
        G3OrthoBox b;
        ASSERT_EQ(g3GetOrthoView(code, b), 1);
        EXPECT_EQ(code, c.code);
        EXPECT_NEAR(b.left, c.left, 1e-9) << c.code;
        EXPECT_NEAR(b.right, c.right, 1e-9) << c.code;
        EXPECT_NEAR(b.bottom, c.bottom, 1e-9) << c.code;
        EXPECT_NEAR(b.top, c.top, 1e-9) << c.code;
        EXPECT_NEAR(b.nearDist, c.nearDist, 1e-9) << c.code;
        EXPECT_NEAR(b.farDist, c.farDist, 1e-9) << c.code;
    }
}

TEST_F(ViewTest, SinglePointSceneGivesAUsableView) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(64, 64);
    // The box has zero size, but each fit must still give a non-zero width, height and depth.
    show(boxGroup({3, 4, 5}, {3, 4, 5}));
    for (int code : {G3_VIEW_PLAN, G3_VIEW_SOUTH, G3_VIEW_EAST, G3_VIEW_NORTH, G3_VIEW_WEST}) {
        ASSERT_EQ(g3SetViewMode(code), 1);
        const G3OrthoBox& b = area().ortho;
        EXPECT_NEAR(b.right - b.left, 0.00024, 1e-9) << code;
        EXPECT_GT(b.top - b.bottom, 0) << code;
        EXPECT_NE(b.nearDist, b.farDist) << code;
        EXPECT_TRUE(finiteMatrices(area())) << code;
    }
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PERSPECTIVE), 1);
    EXPECT_TRUE(finiteMatrices(area()));
    EXPECT_GT(area().pers.nearDist, 0);
    EXPECT_GT(area().pers.farDist, area().pers.nearDist);
    EXPECT_NEAR(area().pers.centre.x, 3, 1e-9);
}

TEST_F(ViewTest, PerspectiveFitOfACube) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(100, 50);
    show(boxGroup({0, 0, 0}, {10, 10, 10}));
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PERSPECTIVE), 1);
    const G3Camera& c = area().pers;
    // R is the first candidate's length, 10 sqrt 2; the eye is 1.2 R from the centre towards K.
    double step = 1.2 * 10 * std::sqrt(2.0) / std::sqrt(3.0);
    EXPECT_NEAR(c.eye.x, 5 + step, 1e-9);
    EXPECT_NEAR(c.eye.y, 5 - step, 1e-9);
    EXPECT_NEAR(c.eye.z, 5 + step, 1e-9);
    EXPECT_DOUBLE_EQ(c.centre.x, 5);
    EXPECT_DOUBLE_EQ(c.aspect, 2);
    EXPECT_NEAR(c.angle, 64.0108, 1e-4);
    EXPECT_DOUBLE_EQ(c.nearDist, 1);
    EXPECT_DOUBLE_EQ(c.farDist, 1000);
}

TEST_F(ViewTest, PerspectiveFitRaisesFlatTerrain) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(64, 64);
    show(boxGroup({0, 0, 0}, {100, 50, 0}));
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PERSPECTIVE), 1);
    // z grows to -10..10; K = (100, 0, 10), C = (50, 25, 0); the candidate (-100, 50, 0) wins.
    D3Vector d{-50, 25, -10};
    d3Normalize(d);
    double r = std::sqrt(100.0 * 100 + 50 * 50);
    const G3Camera& c = area().pers;
    EXPECT_NEAR(c.eye.x, 50 - 1.2 * r * d.x, 1e-9);
    EXPECT_NEAR(c.eye.y, 25 - 1.2 * r * d.y, 1e-9);
    EXPECT_NEAR(c.eye.z, -1.2 * r * d.z, 1e-9);
    // |d| = √3225 ≈ 56.79, so d.z ≈ -0.176; 1.2 × 111.8 × 0.176 ≈ 23.63.
    EXPECT_NEAR(c.eye.z, 23.6254, 1e-3);
    EXPECT_DOUBLE_EQ(c.centre.z, 0);
}

TEST_F(ViewTest, PerspectiveNearAndFarKeepARatioOfAThousand) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    struct Case {
        double distance, nearDist, farDist;
    } cases[] = {{400, 2, 2000}, {5, 0.5, 500}, {50, 1, 1000}, {0.01, 0.001, 1}};
    for (const Case& k : cases) {
        G3Camera c = g3DefaultCamera();
        c.eye = {0, -k.distance, 0};
        g3SetCameraPers(&c);
        g3SetPersNearFar();
        EXPECT_NEAR(area().pers.nearDist, k.nearDist, 1e-9) << k.distance;
        EXPECT_NEAR(area().pers.farDist, k.farDist, 1e-9) << k.distance;
    }
}

TEST_F(ViewTest, SwitchingPlanToSouthRefits) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(100, 100);
    show(boxGroup({0, 0, 0}, {10, 20, 5}));
    g3SetViewMode(G3_VIEW_PLAN);
    // The zoom is not carried over: switching to south refits from the scene box, giving the same
    // -1 and 8.5 as a fresh south fit.
    g3Zoom(4);
    g3SetViewMode(G3_VIEW_SOUTH);
    EXPECT_NEAR(area().ortho.left, -1, 1e-9);
    EXPECT_NEAR(area().ortho.top, 8.5, 1e-9);
}

TEST_F(ViewTest, UnknownViewCodeIsRefused) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetViewMode(G3_VIEW_PLAN);
    // Code 3 is no view; the call returns 0, reports one message box and leaves the plan view in
    // place.
    EXPECT_EQ(g3SetViewMode(3), 0);
    EXPECT_EQ(g3GetViewMode(), G3_VIEW_PLAN);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    // The text and caption are compared byte for byte.
    EXPECT_EQ(state.ui.boxes[0].text, "カメラ初期設定困惑(3)");
    EXPECT_EQ(state.ui.boxes[0].caption, "G3drl.c : cameraViewing()");
    // The perspective code is refused for an orthographic box.
    EXPECT_EQ(g3SetOrthoView(G3_VIEW_PERSPECTIVE, G3OrthoBox{}), 0);
}

// ---------------------------------------------------------------------------------------------------
// Camera records

TEST_F(ViewTest, CameraNameIsCutAt79Characters) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    G3Camera c = g3DefaultCamera();
    // The last character is 3 bytes in UTF-8, so 78 + 3 = 81 bytes. A cut at 79 would split it, so
    // the whole character is dropped and message M3375 is reported.
    c.name = std::string(78, 'C') + "視"; // 81 bytes: the cut falls inside the last character
    g3SetCameraPers(&c);
    EXPECT_EQ(area().pers.name, std::string(78, 'C'));
    EXPECT_EQ(boxTexts(), "M3375|");
    // Exactly 79 bytes fits: the name is kept whole and no second message box appears.
    c.name = std::string(79, 'c');
    g3SetCameraPers(&c);
    EXPECT_EQ(area().pers.name.size(), 79u);
    EXPECT_EQ(state.ui.boxes.size(), 1u);
}

TEST_F(ViewTest, CameraIsOnlyGivenOutInPerspective) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    G3Camera out;
    ASSERT_EQ(g3GetCameraPers(out), 1);
    EXPECT_DOUBLE_EQ(out.eye.x, 1);
    g3SetViewMode(G3_VIEW_PLAN);
    // Outside perspective the call returns 0 and zeroes the camera it was given.
    EXPECT_EQ(g3GetCameraPers(out), 0);
    EXPECT_DOUBLE_EQ(out.eye.x, 0);
    EXPECT_DOUBLE_EQ(out.farDist, 0);
    G3OrthoBox box;
    int code = 0;
    EXPECT_EQ(g3GetOrthoView(code, box), 1);
    // A null camera leaves the stored camera zeroed, as the angle of 0 shows.
    g3SetCameraPers(nullptr);
    EXPECT_DOUBLE_EQ(area().pers.angle, 0);
    // A zeroed camera still gives usable matrices.
    g3SetViewMode(G3_VIEW_PERSPECTIVE);
    area().pers = G3Camera{};
    area().pers.eye = area().pers.centre = area().pers.up = {0, 0, 0};
    area().pers.angle = area().pers.aspect = area().pers.nearDist = area().pers.farDist = 0;
    g3SetViewMatrices();
    EXPECT_TRUE(finiteMatrices(area()));
    // In perspective there is no orthographic box to give out.
    EXPECT_EQ(g3GetOrthoView(code, box), 0);
}

// ---------------------------------------------------------------------------------------------------
// Camera moves

struct Move {
    const char* name;
    void (*apply)();
    D3Vector eye, centre;
};

TEST_F(ViewTest, CameraMovesAgainstHandComputedPoints) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    // Each move starts from the eye at (10, 0, 0) looking at the origin. Orbits turn the eye about
    // the centre, turns swing the centre about the eye, and pans shift both by the factor times
    // the distance of 10. Zoom divides the distance; a factor of 0, -1 or NaN leaves the camera
    // unchanged.
    const Move moves[] = {
        {"orbit h 90", [] { g3OrbitH(90); }, {0, 10, 0}, {0, 0, 0}},
        {"orbit h 360", [] { g3OrbitH(360); }, {10, 0, 0}, {0, 0, 0}},
        {"orbit v 30", [] { g3OrbitV(30); }, {8.660254037844386, 0, -5}, {0, 0, 0}},
        {"turn h 90", [] { g3TurnH(90); }, {10, 0, 0}, {10, -10, 0}},
        {"turn v 30", [] { g3TurnV(30); }, {10, 0, 0}, {1.339745962155614, 0, 5}},
        {"pan side", [] { g3PanSide(0.1); }, {10, 1, 0}, {0, 1, 0}},
        {"pan up", [] { g3PanUp(0.1); }, {10, 0, 1}, {0, 0, 1}},
        {"zoom 2", [] { g3Zoom(2); }, {5, 0, 0}, {0, 0, 0}},
        {"zoom 0", [] { g3Zoom(0); }, {10, 0, 0}, {0, 0, 0}},
        {"zoom -1", [] { g3Zoom(-1); }, {10, 0, 0}, {0, 0, 0}},
        {"zoom NaN", [] { g3Zoom(std::nan("")); }, {10, 0, 0}, {0, 0, 0}},
    };
    for (const Move& m : moves) {
        G3Camera c = g3DefaultCamera();
        c.eye = {10, 0, 0};
        c.centre = {0, 0, 0};
        g3SetCameraPers(&c);
        m.apply();
        const G3Camera& after = area().pers;
        EXPECT_NEAR(after.eye.x, m.eye.x, 1e-9) << m.name;
        EXPECT_NEAR(after.eye.y, m.eye.y, 1e-9) << m.name;
        EXPECT_NEAR(after.eye.z, m.eye.z, 1e-9) << m.name;
        EXPECT_NEAR(after.centre.x, m.centre.x, 1e-9) << m.name;
        EXPECT_NEAR(after.centre.y, m.centre.y, 1e-9) << m.name;
        EXPECT_NEAR(after.centre.z, m.centre.z, 1e-9) << m.name;
        EXPECT_TRUE(finiteMatrices(area())) << m.name;
    }
}

TEST_F(ViewTest, DegenerateCamerasDoNotMove) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    struct Case {
        const char* name;
        D3Vector eye, up;
    } cases[] = {{"eye on centre", {0, 0, 0}, {0, 0, 1}}, {"up along the view", {0, 0, 10}, {0, 0, 1}}};
    for (const Case& k : cases) {
        G3Camera c = g3DefaultCamera();
        c.eye = k.eye;
        c.centre = {0, 0, 0};
        c.up = k.up;
        g3SetCameraPers(&c);
        g3OrbitV(30);
        g3TurnV(30);
        g3PanSide(0.5);
        if (std::string(k.name) == "eye on centre") {
            g3OrbitH(30);
            g3PanUp(0.5);
        }
        EXPECT_DOUBLE_EQ(area().pers.eye.x, k.eye.x) << k.name;
        EXPECT_DOUBLE_EQ(area().pers.eye.z, k.eye.z) << k.name;
        EXPECT_DOUBLE_EQ(area().pers.centre.x, 0) << k.name;
        EXPECT_DOUBLE_EQ(area().pers.centre.y, 0) << k.name;
        EXPECT_TRUE(finiteMatrices(area())) << k.name;
    }
}

TEST_F(ViewTest, ZoomRecomputesNearAndFarOnlyWhenAsked) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    G3Camera c = g3DefaultCamera();
    c.eye = {0, -10, 0};
    c.centre = {0, 0, 0};
    g3SetCameraPers(&c);
    // The zoom halves the distance to 5, but near and far keep 1 and 1000 while automatic near and
    // far is off.
    g3Zoom(2);
    EXPECT_DOUBLE_EQ(area().pers.nearDist, 1);
    EXPECT_DOUBLE_EQ(area().pers.farDist, 1000);
    g3SetAutoNearFar(true);
    // A factor of 1 keeps the distance at 5; with auto on, near and far are recomputed to the 0.5
    // and 500 that distance gives.
    g3Zoom(1);
    g3SetAutoNearFar(false);
    EXPECT_NEAR(area().pers.nearDist, 0.5, 1e-12);
    EXPECT_NEAR(area().pers.farDist, 500, 1e-9);
}

TEST_F(ViewTest, OrthographicZoomAndPan) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{-7, 17, -2, 22, 10, -5});
    // The 24-wide box shrinks to 12 about its centre (5, 10): x -1..11 and y 4..16.
    g3Zoom(2);
    EXPECT_DOUBLE_EQ(area().ortho.left, -1);
    EXPECT_DOUBLE_EQ(area().ortho.right, 11);
    EXPECT_DOUBLE_EQ(area().ortho.bottom, 4);
    EXPECT_DOUBLE_EQ(area().ortho.top, 16);
    // The pan moves by 0.25 of the current 12 width, so 3 to the right; the pan up by -0.5 then
    // moves down by 6, from 4 to -2.
    g3PanSide(0.25);
    EXPECT_DOUBLE_EQ(area().ortho.left, 2);
    EXPECT_DOUBLE_EQ(area().ortho.right, 14);
    g3PanUp(-0.5);
    EXPECT_DOUBLE_EQ(area().ortho.bottom, -2);
    g3Zoom(0);
    EXPECT_DOUBLE_EQ(area().ortho.right, 14);
    EXPECT_TRUE(finiteMatrices(area()));
}

// ---------------------------------------------------------------------------------------------------
// Window points

TEST_F(ViewTest, WindowPointsLandWhereTheViewShowsThem) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetWindowSize(100, 80);
    show(boxGroup({-3, 1, 0}, {7, 9, 4}));
    const double points[][2] = {{0, 0}, {50, 40}, {99, 1}, {12.5, 77}};
    for (int code : {G3_VIEW_PLAN, G3_VIEW_SOUTH, G3_VIEW_EAST, G3_VIEW_NORTH, G3_VIEW_WEST}) {
        g3SetViewMode(code);
        for (const auto& p : points) {
            D3Vector w;
            ASSERT_TRUE(g3WindowToWorld(p[0], p[1], w));
            // Through the view's own matrices back to the window (rows counted downwards).
            const G3GlMatrix& mv = area().modelview;
            const G3GlMatrix& pr = area().projection;
            double e[4], c[4];
            for (int r = 0; r < 4; ++r)
                e[r] = mv[r] * w.x + mv[4 + r] * w.y + mv[8 + r] * w.z + mv[12 + r];
            for (int r = 0; r < 4; ++r)
                c[r] = pr[r] * e[0] + pr[4 + r] * e[1] + pr[8 + r] * e[2] + pr[12 + r] * e[3];
            // Clip coordinates go to the window with rows counted from the top, so the world point
            // must land back on the window point it came from.
            double px = (c[0] / c[3] + 1) / 2 * 100, py = 80 - (c[1] / c[3] + 1) / 2 * 80;
            EXPECT_NEAR(px, p[0], 1e-9) << code;
            EXPECT_NEAR(py, p[1], 1e-9) << code;
        }
    }
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{-7, 17, -2, 22, 10, -5});
    D3Vector w;
    // Column 50 of 100 is halfway across -7..17, giving 5. Row 20 of 80 is a quarter of the way
    // down from the top of 22, giving 16. Plan points lie at z 0.
    ASSERT_TRUE(g3WindowToWorld(50, 20, w));
    EXPECT_DOUBLE_EQ(w.x, 5);
    EXPECT_DOUBLE_EQ(w.y, 22 - 24 * 0.25);
    EXPECT_DOUBLE_EQ(w.z, 0);
    g3SetViewMode(G3_VIEW_PERSPECTIVE);
    // In perspective no point is returned and w is zeroed.
    EXPECT_FALSE(g3WindowToWorld(50, 20, w));
    EXPECT_DOUBLE_EQ(w.x, 0);
}

} // namespace
