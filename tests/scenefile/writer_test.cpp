/*
 * Checks the geometry writer: number text that reads back exactly, the statements OUTPUT and
 * OUTPUT_SCENE produce, and the rules for writing and replacing files. WriterTest runs statements
 * through the scene fixture, writes the named groups or scenes to out.txt in the scratch
 * directory, and returns the text. Most cases compare against kHeader followed by the expected
 * lines. Coordinates, vertices and faces are renamed with counters such as V00, P00 and F00, and
 * shared items are written once. i3SaveFile chooses the format from the file extension and refuses
 * to overwrite another loaded file.
 */
#include "scene_fixture.h"

#include "scenefile/numbers.h"

#include "platform/paths.h"

#include <sys/stat.h>

namespace {
// Every written file starts with this line, so whole-text comparisons are built on it.
const std::string kHeader = "# (ip ver.)Vistra 2.051 \n";
}

struct WriterTest : SceneStatementTest {
    // Writes the named groups (or scenes) with OUTPUT (OUTPUT_SCENE) and returns the file's text.
    std::string output(const std::string& names, bool scenes = false) {
        // Text without a file writes into the working directory, the scratch directory here.
        EXPECT_EQ(run(std::string("out.txt=") + (scenes ? "OUTPUT_SCENE(" : "OUTPUT(") + names + ");"), 1);
        return testing_support::readWhole(dir.file("out.txt"));
    }
};

// Each value is written in the shortest text that reads back to the same number: 0.0001 stays
// decimal while 1e-5 switches to an exponent, and -0 keeps its sign.
TEST(WriterNumbers, ShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},         {35123.456, "35123.456"},
        {35000, "35000"},     {1e20, "1e+20"},
        {2.5, "2.5"},         {-0.0, "-0"},
        {1234567, "1234567"}, {1.0 / 3, "0.3333333333333333"},
        {0.0001, "0.0001"},   {1e-5, "1e-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(i3FormatDouble(c.value), c.text) << c.text;
    EXPECT_EQ(i3FormatFloat(0.1f), "0.1");
    // A float needs fewer digits than a double: 0.33333334 against sixteen threes.
    EXPECT_EQ(i3FormatFloat(1.0f / 3), "0.33333334");
    EXPECT_EQ(i3FormatFloat(0.95f), "0.95");
    // Normal components are formatted one per string.
    const std::array<std::string, 3> n = i3FormatNormal(0, 0, 1);
    EXPECT_EQ(n, (std::array<std::string, 3>{"0", "0", "1"}));
}

TEST_F(WriterTest, OneTriangleWithoutAttributes) {
    ASSERT_EQ(run("G=GROUP();V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(0,1,0);P1=VERTEX(V1);P2=VERTEX(V2);"
                  "P3=VERTEX(V3);F=FACE(P1,P2,P3);GROUP_FACE(G,F);"),
              1);
    // A vertex with only a coordinate is written with its three other slots empty.
    EXPECT_EQ(output("G"), kHeader + "\tG = GROUP();\n"
                                     "\tV00 = COORD(0,0,0);\n"
                                     "\tV01 = COORD(1,0,0);\n"
                                     "\tV02 = COORD(0,1,0);\n"
                                     "\tP00 = VERTEX(V00, , , );\n"
                                     "\tP01 = VERTEX(V01, , , );\n"
                                     "\tP02 = VERTEX(V02, , , );\n"
                                     "\tF00 = FACE(P00, P01, P02);\n"
                                     "\tGROUP_FACE(G, F00);\n");
}

TEST_F(WriterTest, SharedCornerIsOneCoordinate) {
    // The two faces share P2 and P3, so only four coordinates are written and no V04 exists.
    ASSERT_EQ(run("G=GROUP(a,b);V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(0,1,0);V4=COORD(1,1,0);"
                  "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);P4=VERTEX(V4);"
                  "F1=FACE(P1,P2,P3);F2=FACE(P2,P4,P3);GROUP_FACE(G,F1,F2);"),
              1);
    const std::string text = output("G");
    EXPECT_NE(text.find("\tG = GROUP(a,b);\n"), std::string::npos);
    // Vertex names restart for each face: in F01, P00 names V01, while in F00 it named V00.
    // Coordinates keep their first numbers.
    EXPECT_NE(text.find("\tV03 = COORD(1,1,0);\n\tP00 = VERTEX(V01, , , );\n\tP01 = VERTEX(V03, , , );\n"
                        "\tP02 = VERTEX(V02, , , );\n\tF01 = FACE(P00, P01, P02);\n\tGROUP_FACE(G, F01);\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("V04"), std::string::npos);
}

TEST_F(WriterTest, SharedChildWrittenOnceAndMatricesOnlyWhenNotIdentity) {
    ASSERT_EQ(
        run("A=GROUP();B=GROUP();C=GROUP();R=GROUP();K1=LINK(A,C);K2=LINK(B,C);K3=LINK(R,A);K4=LINK(R,B);"
            "LINK_XFORM(K2,LOAD,TRANSLATE,35123.456,0.1,-2);"),
        1);
    // R is written first, then each child subtree before the link to it; C appears once, under A.
    // Only K02 gets LINK_XFORM, and its translation is written as a full matrix whose last row is
    // 35123.456, 0.1, -2, 1.
    EXPECT_EQ(output("R"), kHeader + "\tR = GROUP();\n"
                                     "\tA = GROUP();\n"
                                     "\tC = GROUP();\n"
                                     "\tK00 = LINK(A, C);\n"
                                     "\tK01 = LINK(R, A);\n"
                                     "\tB = GROUP();\n"
                                     "\tK02 = LINK(B, C);\n"
                                     "\tLINK_XFORM(K02, LOAD, MATRIX, 1, 0, 0, 0,\n"
                                     "\t\t 0, 1, 0, 0, 0, 0,\n"
                                     "\t\t 1, 0, 35123.456, 0.1, -2, 1);\n"
                                     "\tK03 = LINK(R, B);\n");
}

TEST_F(WriterTest, KeyholeWritesRepeatedVerticesOnce) {
    // The face returns to W0 and then to X0 to walk the hole, so ten positions use eight vertices.
    ASSERT_EQ(run("G=GROUP();O0=COORD(0,0,0);O1=COORD(10,0,0);O2=COORD(10,10,0);O3=COORD(0,10,0);"
                  "H0=COORD(3,3,0);H1=COORD(3,7,0);H2=COORD(7,7,0);H3=COORD(7,3,0);"
                  "W0=VERTEX(O0);W1=VERTEX(O1);W2=VERTEX(O2);W3=VERTEX(O3);"
                  "X0=VERTEX(H0);X1=VERTEX(H1);X2=VERTEX(H2);X3=VERTEX(H3);"
                  "F=FACE(W0,W1,W2,W3,W0,X0,X1,X2,X3,X0);CONCAVE(ON);GROUP_FACE(G,F);"),
              1);
    const std::string text = output("G");
    std::size_t vertices = 0;
    for (std::size_t p = text.find("VERTEX("); p != std::string::npos; p = text.find("VERTEX(", p + 1))
        ++vertices;
    EXPECT_EQ(vertices, 8u);
    EXPECT_NE(text.find("\tCONCAVE(ON);\n"), std::string::npos);
    // Repeated positions reuse P00 and P05, and the vertex list wraps after six entries.
    EXPECT_NE(text.find("\tF00 = FACE(P00, P01, P02, P03, P00, P05\n\t\t, P06, P07, P08, P05);\n"),
              std::string::npos)
        << text;
    // Read back, the cut edge is a seam again.
    I3Context again;
    // The model is cleared before reading the file back, so the face found is the re-read one.
    d3Initialize();
    ASSERT_TRUE(i3ReadGeometryFile(dir.file("out.txt")));
    const D3Face* face = d3FirstFace(d3FindGroup("G"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->shape, D3_SHAPE_CONCAVE);
    // Positions 4 and 9 are the repeats of W0 and X0, and both come back flagged as seams.
    EXPECT_EQ(face->points[4].flags & D3_POINT_SEAM, D3_POINT_SEAM);
    EXPECT_EQ(face->points[9].flags & D3_POINT_SEAM, D3_POINT_SEAM);
}

TEST_F(WriterTest, ScopeStrippingFollowsSwitchAndScope) {
    struct Case {
        bool stripping;
        const char* scope;
        const char* name;
        const char* written;
    } cases[] = {
        {false, "DOC", "DOC.G", "G"}, {true, "DOC", "DOC.G", "DOC.G"}, {false, "DOC", "DOCX.G", "DOCX.G"},
        {false, "DOC", "G", "G"},     {true, "", "A.G", "A.G"},        {false, "DOC", "DOC.A.G", "A.G"},
    };
    // With stripping false and scope DOC, one leading "DOC." is removed (DOC.A.G becomes A.G) but
    // DOCX.G is kept; with stripping true, names are written as given.
    for (const Case& c : cases) {
        i3SetOutputStripping(c.stripping);
        i3SetOutputScope(c.scope);
        EXPECT_EQ(i3WrittenGroupName(c.name), c.written) << c.name << " scope " << c.scope;
    }
    // Resetting the writer turns stripping back on.
    i3ResetWriter();
    EXPECT_TRUE(i3GetOutputStripping());
}

TEST_F(WriterTest, FileGroupIsWrittenAsItsStatementWithARelativeName) {
    geometryFile("part.geo", std::string("P=GROUP();") + kSquare + "GROUP_FACE(P,F);");
    const std::string full = dir.file("odb/geometry/part.geo");
    dbSetUserGeometryDirectory(dir.file("odb/geometry"));
    // Both FILE arguments are full paths inside the user geometry directory.
    ASSERT_EQ(run("R=GROUP();X=FILE(\"" + full + "\",2,\"" + full +
                  "\");M=MATERIAL(\"red brick\");"
                  "GROUP_MATERIAL(X,M);K=LINK(R,X);"),
              1);
    ASSERT_TRUE(errors.empty());
    const std::string text = output("R");
    // The FILE statement is written with names relative to that directory, and the material line
    // follows it.
    EXPECT_NE(text.find("\tX = FILE(\"part.geo\", 2, \"part.geo\");\n\tM = MATERIAL(\"red brick\");\n"
                        "\tGROUP_MATERIAL(X,M);\n"),
              std::string::npos)
        << text;
    // The file group is not expanded: no coordinates from part.geo are written.
    EXPECT_EQ(text.find("COORD"), std::string::npos); // the file stands for its contents
    // The stored statement keeps the full path.
    EXPECT_EQ(d3GetGroupStatement(d3FindGroup("X"))->args[0].text, full);
}

TEST_F(WriterTest, SharedCameraIsWrittenOnce) {
    // Both scenes use camera C and light group LG.
    ASSERT_EQ(run("C=CAMERA(1,2,3,4,5,6,0,0,1,45,1.5,0.5,500);T=TIME(0.1);L=LIGHT(POINT,0,0,10,1,1,0.5,0);"
                  "LG=LIGHTGROUP(L);A=SCENE(3D,,,,LG,,C,T);B=SCENE(IMAGE,,,,LG,,C,);"),
              1);
    // TIME comes first, and the shared camera and lights are written once; scene and light types
    // are written as numbers (3D as 2, IMAGE as 1, POINT as 2).
    EXPECT_EQ(output("A,B", true),
              kHeader + "\tT = TIME(0.1);\n"
                        "\tC = CAMERA(1, 2, 3\n\t\t,4, 5, 6\n\t\t,0, 0, 1\n\t\t,45, 1.5, 0.5, 500);\n"
                        "\tL = LIGHT(2, 0, 0, 10, 1\n\t\t,1, 0.5, 0);\n"
                        "\tLG = LIGHTGROUP(L);\n"
                        "\tA = SCENE(2, , , , LG, , C, T);\n"
                        "\tB = SCENE(1, , , , LG, , C, );\n");
}

TEST_F(WriterTest, OutputNamingAnUnknownGroupLeavesTheOldFile) {
    const std::string path = dir.write("keep.geo", "old\n");
    ASSERT_EQ(run("G=GROUP();"), 1);
    // An unknown name aborts the write before keep.geo is touched.
    EXPECT_EQ(run("keep.geo=OUTPUT(G,NOPE);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
    EXPECT_EQ(testing_support::readWhole(path), "old\n");
    // A file that this read did not create is never replaced.
    EXPECT_EQ(run("keep.geo=OUTPUT(G);"), 1);
    EXPECT_EQ(codes().back(), I3_ERR_OUTPUT_EXISTS);
    EXPECT_EQ(testing_support::readWhole(path), "old\n");
    // A target in a directory that does not exist has its own error code.
    EXPECT_EQ(run("\"no/such/dir/x.geo\"=OUTPUT(G);"), 1);
    EXPECT_EQ(codes().back(), I3_ERR_OUTPUT_NAME);
    // No name containing .tmp is left behind after any of the failures.
    for (const std::string& name : platform::listDirectory(dir.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(WriterTest, FailedReplaceReportsAndLeavesNoTemporaryFile) {
    const std::string path = dir.file("target.geo");
    // The output is opened before the directory appears, so the failure shows only when closing
    // replaces the target.
    I3OutputPtr out = i3OpenOutput(path);
    ASSERT_NE(out, nullptr);
    // Something takes the name meanwhile that a file cannot replace.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    dir.write("target.geo/inside", "x");
    std::string error;
    // Closing returns false and puts the reason into error.
    EXPECT_FALSE(i3CloseOutput(std::move(out), &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    for (const std::string& name : platform::listDirectory(dir.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(WriterTest, SaveDispatchesByFileName) {
    ASSERT_EQ(run("G=GROUP();"), 1);
    std::vector<D3Group*> roots{d3FindGroup("G")};
    // DXF and VRML targets, the extension matched in either case, each give 0 and a box naming the
    // format, and no file is created.
    EXPECT_EQ(i3SaveFile(dir.file("a.dxf"), roots, 0), 0);
    EXPECT_EQ(i3SaveFile(dir.file("a.WRL"), roots, 0), 0);
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_NE(state.ui.boxes[0].text.find("DXF"), std::string::npos);
    EXPECT_NE(state.ui.boxes[1].text.find("VRML"), std::string::npos);
    EXPECT_FALSE(platform::isReadableFile(dir.file("a.dxf")));

    EXPECT_EQ(i3SaveFile(dir.file("a.geo"), roots, 0), 1);
    EXPECT_EQ(testing_support::readWhole(dir.file("a.geo")), kHeader + "\tG = GROUP();\n");

    // A failure is reported with the path (error report -2 through message 1326).
    state.ui.boxes.clear();
    // A missing directory gives 0 and one box with the path.
    EXPECT_EQ(i3SaveFile(dir.file("none/a.geo"), roots, 0), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_NE(state.ui.boxes[0].text.find("Cannot Save File (" + dir.file("none/a.geo") + ")"),
              std::string::npos)
        << state.ui.boxes[0].text;
}

TEST_F(WriterTest, SavingOverAnotherLoadedFileIsRefused) {
    const std::string part = geometryFile("part.geo", "P=GROUP();");
    ASSERT_EQ(run("R=GROUP();X=FILE(\"" + part + "\");"), 1);
    std::vector<D3Group*> roots{d3FindGroup("R")};
    const std::string before = testing_support::readWhole(part);
    // part.geo is loaded through X, so saving over it is refused and its contents are left
    // unchanged.
    EXPECT_EQ(i3SaveFile(part, roots, 0), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_NE(state.ui.boxes[0].caption.find("3334"), std::string::npos);
    EXPECT_EQ(testing_support::readWhole(part), before);
    // The document itself may be saved over its own file, with its contents: a FILE statement naming
    // the file would be all that is left of it.
    EXPECT_EQ(i3SaveFile(part, roots, 0, d3FindGroup("X")), 1);
    EXPECT_EQ(i3SaveFile(part, {d3FindGroup("X")}, 0, d3FindGroup("X")), 1);
    const std::string saved = testing_support::readWhole(part);
    // Saving X itself writes its contents, not a FILE statement that points back to the same file.
    EXPECT_EQ(saved.find("FILE("), std::string::npos) << saved;
    EXPECT_NE(saved.find("GROUP("), std::string::npos) << saved;
}
