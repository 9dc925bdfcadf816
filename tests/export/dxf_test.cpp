/*
 * Tests the DXF exporter, starting with the colour table and the nearest-colour lookup. Whole
 * exports then go through the ExportTest fixture, whose statements build a model and whose
 * exportDxf writes out.dxf and returns its text. expectFaithful reads that file back with dxflib,
 * compares polylines, sequence ends, vertices and coordinates against the elements taken straight
 * from the model, and runs ezdxf's audit on it. Further cases cover an empty group list, two top
 * groups, an unwritable path and points that are not finite numbers.
 */
#include "export_fixture.h"

#include "geometry/matrix.h"
#include "geometry/transform.h"
#include "platform/paths.h"

#include <limits>

using export_checks::modelCounts;
using export_checks::modelElements;

TEST(DxfColours, TableEntries) {
    struct Case {
        int n;
        std::array<int, 3> rgb;
    } cases[] = {
        {1, {255, 0, 0}},     {2, {255, 255, 0}},     {5, {0, 0, 255}},       {7, {255, 255, 255}},
        {9, {255, 255, 255}}, {10, {255, 0, 0}},      {11, {230, 0, 0}},      {13, {179, 0, 0}},
        {15, {128, 0, 0}},    {17, {77, 0, 0}},       {19, {26, 0, 0}},       {20, {255, 64, 0}},
        {25, {128, 32, 0}},   {40, {255, 191, 0}},    {120, {0, 255, 191}},   {130, {0, 255, 225}},
        {131, {0, 230, 230}}, {170, {0, 0, 255}},     {249, {26, 0, 6}},      {250, {0, 0, 0}},
        {251, {51, 51, 51}},  {254, {204, 204, 204}}, {255, {255, 255, 255}},
    };
    // Each case pairs a table index with the RGB triple dxfColorEntry is expected to return; the
    // index is streamed on failure to name the case.
    for (const Case& c : cases)
        EXPECT_EQ(dxfColorEntry(c.n), c.rgb) << c.n;
}

TEST(DxfColours, NearestEntryAndTheLastOfEqualOnesWins) {
    struct Case {
        std::array<float, 3> colour;
        int index;
    } cases[] = {
        {{1, 0, 0}, 10},  // equal to 1 and 10
        {{1, 1, 1}, 255}, // equal to 7, 8, 9 and 255
        {{0, 0, 0}, 250},
        {{0, 0, 1}, 170}, // equal to 5 and 170
        {{0, 1, 1}, 4},   // 130 is not cyan
        {{0, 1, 225 / 255.0f}, 130},
        {{0.2f, 0.2f, 0.2f}, 251},
        {{3, 3, 3}, 0}, // nothing within 300
    };
    for (const Case& c : cases)
        EXPECT_EQ(dxfColorIndex(c.colour[0], c.colour[1], c.colour[2]), c.index)
            << c.colour[0] << " " << c.colour[1] << " " << c.colour[2];
}

struct DxfExport : ExportTest {
    // dxflib reads what the model holds, polyline by polyline, and ezdxf's audit finds nothing.
    void expectFaithful(const std::string& file, const std::vector<D3Group*>& tops) {
        const export_checks::DxfRead read = export_checks::readWithDxflib(file);
        ASSERT_TRUE(read.ok);
        const export_checks::ModelCounts counts = modelCounts(tops);
        // Counts are per path, so a group reached through two links is expected twice.
        EXPECT_EQ(read.polylines, counts.elements);
        EXPECT_EQ(read.sequenceEnds, counts.elements);
        EXPECT_EQ(read.vertices, counts.points);
        const std::vector<export_checks::Element> expected = modelElements(tops, false);
        std::vector<export_checks::Element> found;
        for (const export_checks::DxfPolyline& p : read.entities) {
            // Flag 8 marks an open 3-D polyline and 9 a closed one. The index falls back to 0 once
            // more polylines are read than expected, so the lookup stays in range and sameElements
            // reports the surplus.
            EXPECT_EQ(p.flags, expected[found.size() < expected.size() ? found.size() : 0].line ? 8 : 9);
            found.push_back({p.flags == 8, p.vertices});
        }
        EXPECT_TRUE(export_checks::sameElements(expected, found, 1e-6));
        // The audit writes into the same scratch directory, replacing any earlier reader.out and
        // reader.err.
        const export_checks::ReaderRun audit = export_checks::auditWithEzdxf(file, dir);
        EXPECT_TRUE(audit.started) << "python3-ezdxf is missing (scripts/install-deps.sh installs it)";
        EXPECT_NE(audit.out.find("No errors found."), std::string::npos) << audit.out << audit.err;
        EXPECT_EQ(audit.err, "");
    }
};

TEST_F(DxfExport, SmallDrawingWordForWord) {
    // G holds a coloured triangle and links to H, whose two-point line is moved by (10, 20, 30);
    // only G is exported, so H appears through the link.
    ASSERT_EQ(run("G=GROUP();V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(0,1,2.5);C=COLOR(0,0,1,1);"
                  "P1=VERTEX(V1,,,C);P2=VERTEX(V2);P3=VERTEX(V3);F=FACE(P1,P2,P3);GROUP_FACE(G,F);"
                  "H=GROUP();Q1=VERTEX(V1);Q2=VERTEX(V2);L=LINE(Q1,Q2);GROUP_LINE(H,L);"
                  "K=LINK(G,H);LINK_XFORM(K,LOAD,TRANSLATE,10,20,30);"),
              1);
    d3SetGroupMaterial(group("G"), addMaterial("red", {0.9f, 0, 0}, {0.1f, 0, 0}));
    const std::string text = exportDxf({group("G")});
    EXPECT_EQ(text, "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                    // The face: closed 3-D, the group's material (ambient + diffuse = pure red, entry 10).
                    "  0\nPOLYLINE\n 66\n1\n 70\n9\n 62\n10\n"
                    "  0\nVERTEX\n 62\n170\n 10\n0.000000\n 20\n0.000000\n 30\n0.000000\n"
                    "  0\nVERTEX\n 10\n1.000000\n 20\n0.000000\n 30\n0.000000\n"
                    "  0\nVERTEX\n 10\n0.000000\n 20\n1.000000\n 30\n2.500000\n"
                    "  0\nSEQEND\n"
                    // The polyline: open 3-D, white, moved by its link.
                    "  0\nPOLYLINE\n 66\n1\n 70\n8\n 62\n255\n"
                    "  0\nVERTEX\n 10\n10.000000\n 20\n20.000000\n 30\n30.000000\n"
                    "  0\nVERTEX\n 10\n11.000000\n 20\n20.000000\n 30\n30.000000\n"
                    "  0\nSEQEND\n"
                    "  0\nENDSEC\n  0\nEOF\n");
    EXPECT_TRUE(state.ui.boxes.empty());
    // exportDxf wrote out.dxf under its default name, the same file read back here.
    expectFaithful(dir.file("out.dxf"), {group("G")});
}

TEST_F(DxfExport, SharedGroupsRotatedAndScaledLinksInWorldCoordinates) {
    // R reaches S twice, through EMPTY and through X, each path with its own translation, rotation
    // and scale. The translation by 35000 and 12000 checks that large world coordinates still
    // agree within the relative tolerance.
    ASSERT_EQ(
        run("S=GROUP();V1=COORD(0,0,0);V2=COORD(2,0,0);V3=COORD(2,1,0.5);V4=COORD(0,1,1);"
            "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);P4=VERTEX(V4);F=FACE(P1,P2,P3,P4);"
            "L=LINE(P1,P3,P4);C=COLOR(0,1,0,1);FACE_COLOR(F,C);GROUP_FACE(S,F);GROUP_LINE(S,L);"
            "EMPTY=GROUP();X=GROUP();R=GROUP();K1=LINK(R,EMPTY);K2=LINK(EMPTY,S);K3=LINK(R,X);K4=LINK(X,S);"
            "LINK_XFORM(K1,LOAD,TRANSLATE,35000,12000,5);LINK_XFORM(K2,LOAD,ROTATE_A,1,2,3,41);"
            "LINK_XFORM(K3,LOAD,SCALE,2,3,0.5);LINK_XFORM(K3,POST,ROTATE_Z,-70);"
            "LINK_XFORM(K4,LOAD,ROTATE_X,90);LINK_XFORM(K4,POST,TRANSLATE,1,1,1);"),
        1);
    const std::vector<D3Group*> tops{group("R")};
    EXPECT_NE(exportDxf(tops), "");
    expectFaithful(dir.file("out.dxf"), tops);
    // S is written once per path, its polyline (the newer element) first: white, then the face in
    // its own green (entry 90).
    const export_checks::DxfRead read = export_checks::readWithDxflib(dir.file("out.dxf"));
    // Two paths times S's face and polyline give four polylines: entries 0 and 1 come from the
    // first path, 2 and 3 from the second.
    ASSERT_EQ(read.entities.size(), 4u);
    EXPECT_EQ(read.entities[0].color, 255);
    EXPECT_EQ(read.entities[1].color, 90);
    EXPECT_EQ(read.entities[3].color, 90);
}

TEST_F(DxfExport, EmptyListAndTwoTopGroups) {
    // With no groups, only the section frame and EOF remain.
    EXPECT_EQ(exportDxf({}), "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                             "  0\nENDSEC\n  0\nEOF\n");
    expectFaithful(dir.file("out.dxf"), {});
    EXPECT_TRUE(state.ui.boxes.empty());

    ASSERT_EQ(run("A=GROUP();B=GROUP();"), 1);
    EXPECT_NE(exportDxf({group("A"), group("B")}), "");
    // Two top groups are still written, but one box is raised.
    EXPECT_EQ(shownBoxes(state.ui), std::vector<std::string>{"FILE FORMAT:DXF"});
}

TEST_F(DxfExport, FileThatCannotBeCreatedIsReported) {
    ASSERT_EQ(run("A=GROUP();"), 1);
    const std::string path = dir.file("missing/out.dxf");
    // The directory does not exist, so opening fails: ExportDXF returns 0, reports the path and
    // leaves no file.
    EXPECT_EQ(ExportDXF(path, {group("A")}), 0);
    EXPECT_EQ(shownBoxes(state.ui), std::vector<std::string>{"Can't write open:" + path});
    EXPECT_FALSE(platform::isReadableFile(path));
}

TEST_F(DxfExport, ElementsWithPointsThatAreNoNumbersAreLeftOutAndTheUserIsTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds a face record straight from coordinates, without the statement language, so NaN and
    // infinity can be stored.
    auto face = [](std::vector<std::array<double, 3>> points, int shape) {
        D3FaceRecord f;
        for (const auto& p : points) {
            D3Point q;
            q.x = p[0], q.y = p[1], q.z = p[2];
            f.points.push_back(q);
        }
        f.shape = shape;
        return f;
    };
    D3Group* g = d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown");
    d3AddFace(g, face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, D3_SHAPE_CONVEX));
    d3AddFace(g, face({{0, 0, 0}, {1, nan, 0}, {0, 1, 0}}, D3_SHAPE_CONVEX));
    d3AddFace(g, face({{0, 0, std::numeric_limits<double>::infinity()}, {1, 0, 0}}, D3_SHAPE_POLYLINE));
    // Finite in the group, beyond a double once scaled by its link.
    D3Group* h = d3CreateGroup("H", D3_GROUP_ORDINARY, "unknown");
    // 1e300 scaled by 1e10 is 1e310, above the largest double (about 1.8e308), so the transformed
    // point becomes infinite.
    d3AddFace(h, face({{1e300, 0, 0}, {1, 0, 0}, {0, 1, 0}}, D3_SHAPE_CONVEX));
    D3Link* link = d3CreateLink(g, h);
    ASSERT_NE(link, nullptr);
    d3SetLinkMatrix(link, d3MatrixScale(1e10, 1, 1), D3_LOAD);

    const std::string text = exportDxf({g});
    ASSERT_FALSE(text.empty());
    // Printed as text, a non-finite coordinate would show up as one of these words.
    for (const char* word : {"nan", "inf"})
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "DXF");
    EXPECT_NE(state.ui.boxes[0].text.find("面・線 3 個は除きました"), std::string::npos)
        << state.ui.boxes[0].text;
    const export_checks::DxfRead read = export_checks::readWithDxflib(dir.file("out.dxf"));
    EXPECT_TRUE(read.ok);
    // Of the four elements only G's first triangle survives; the NaN face, the infinite polyline
    // and H's overflowed face are the three dropped.
    EXPECT_EQ(read.polylines, 1);
    EXPECT_EQ(read.vertices, 3);
}
