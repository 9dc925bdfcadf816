/*
 * Exports small models to VRML and checks the text, the message boxes and the written file. The
 * models are built either by statement scripts through run or by direct model calls.
 * expectFaithful ties the checks together: the out.wrl in the test directory must pass the
 * external tovrmlx3d parser without errors, and evaluateVrml must turn the text into the same
 * elements that modelElements gives for the top groups. The tests cover exact output, DEF and USE
 * for shared groups, the y-up frame, materials and textures, line sets, concave faces, node names,
 * link warnings, unwritable files and non-finite numbers.
 */
#include "export_fixture.h"

#include "geometry/transform.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

using export_checks::evaluateVrml;
using export_checks::modelElements;
using export_checks::sameElements;

namespace {

// Builds a face record straight from coordinates. The shape defaults to convex; callers pass
// D3_SHAPE_POLYLINE for a polyline.
D3FaceRecord faceThrough(std::vector<std::array<double, 3>> points, int shape = D3_SHAPE_CONVEX) {
    D3FaceRecord face;
    for (const auto& p : points) {
        D3Point q;
        q.x = p[0], q.y = p[1], q.z = p[2];
        face.points.push_back(q);
    }
    face.shape = shape;
    return face;
}

// Every export starts with these two lines; the unwritable-file test checks a replaced file
// against them as a prefix.
const char* kHeader = "#VRML V2.0 utf8\n#QMF vistra.exe \n";

// Moving on by one character after each hit also counts overlapping matches.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A triangle in z = 0 as statements, with vertices P1..P3 and face named `face`.
std::string triangle(const std::string& face, double x0 = 0, double y0 = 0) {
    // std::to_string writes six decimals, so 0 becomes 0.000000. V3 has z 2, which the y-up file
    // writes as its second coordinate. The statement names are fixed, so repeated calls reuse V1
    // to V3 and P1 to P3.
    auto n = [](double v) { return std::to_string(v); };
    return "V1=COORD(" + n(x0) + "," + n(y0) + ",0);V2=COORD(" + n(x0 + 1) + "," + n(y0) + ",0);V3=COORD(" +
           n(x0) + "," + n(y0 + 1) + ",2);P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);" + face +
           "=FACE(P1,P2,P3);";
}

} // namespace

struct VrmlExport : ExportTest {
    // The file parses without a word from the independent reader, and every element lands where the
    // model puts it.
    void expectFaithful(const std::string& text, const std::vector<D3Group*>& tops) {
        EXPECT_FALSE(text.empty());
        const export_checks::ReaderRun run = export_checks::parseWithTovrmlx3d(dir.file("out.wrl"), dir);
        EXPECT_TRUE(run.started) << "tovrmlx3d is missing (scripts/install-deps.sh installs it)";
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // evaluateVrml works on the text string while tovrmlx3d reads the file, so both are
        // checked.
        const export_checks::VrmlWorld world = evaluateVrml(text);
        EXPECT_EQ(world.problems, std::vector<std::string>{});
        // Elements must agree within 1e-6.
        EXPECT_TRUE(sameElements(modelElements(tops, true), world.elements, 1e-6));
    }
};

TEST_F(VrmlExport, SmallWorldWordForWord) {
    // A holds the triangle and links to B, whose link K1 has a translation, and to C, with no
    // transform. run must return 1 for the script.
    ASSERT_EQ(run("A=GROUP();" + triangle("F") +
                  "GROUP_FACE(A,F);B=GROUP();C=GROUP();K1=LINK(A,B);K2=LINK(A,C);"
                  "LINK_XFORM(K1,LOAD,TRANSLATE,1,2,3);"),
              1);
    // The expected text takes the group's source from the model.
    const std::string src = group("A")->source;
    const std::string text = exportVrml({group("A")});
    // The closing block of a group with no children, shared by B and C.
    const std::string leaf = "\t\t\t\t\tchildren[\n"
                             "\t\t\t\t### ANAK TA ###\n"
                             "\t\t\t\t\t]\n"
                             "\t\t\t\t}\n";
    // The triangle's points (0,0,0), (1,0,0) and (0,1,2) are written as (x, z, -y): 0 0 -0, 1 0 -0
    // and 0 2 -1, with the negated zero keeping its sign. K1's (1, 2, 3) becomes 1 3 -2 the same
    // way, and K2 gets an empty link info block.
    EXPECT_EQ(text, std::string(kHeader) +
                        "# Copyright (C) 2024-2025 the Vistra authors. Exported landscape geometry.\n"
                        "Group{\n"
                        "\tchildren[\n"
                        "\t\tDEF A Transform{ #GROUP(" +
                        src +
                        ") type=0\n"
                        "\t\t\tchildren[\n"
                        "\t\t\t\tShape{ #FACE\n"
                        "\t\t\t\t\tappearance Appearance{\n"
                        "\t\t\t\t\t\tmaterial Material{\n"
                        "\t\t\t\t\t\t\tdiffuseColor 1 1 1\n"
                        "\t\t\t\t\t\t}\n"
                        "\t\t\t\t\t}\n"
                        "\t\t\t\t\tgeometry IndexedFaceSet{\n"
                        "\t\t\t\t\t\tcoord Coordinate{\n"
                        "\t\t\t\t\t\t\tpoint[0 0 -0,\n"
                        "\t\t\t\t\t\t\t\t1 0 -0,\n"
                        "\t\t\t\t\t\t\t\t0 2 -1 ]\n"
                        "\t\t\t\t\t\t}\n"
                        "\t\t\t\t\t\tcoordIndex[\n"
                        "\t\t\t\t\t\t\t0,1,2,-1]\n"
                        "\t\t\t\t\t\tnormalPerVertex FALSE\n"
                        "\t\t\t\t\t\tccw FALSE\n"
                        "\t\t\t\t\t\tsolid FALSE\n"
                        "\t\t\t\t\t}\n"
                        "\t\t\t\t}\n"
                        "\t\t\t#ANAKAN\n"
                        "\t\t\t\tDEF B Transform{ #GROUP(" +
                        group("B")->source +
                        ") type=0\n"
                        "\t\t\t\t\t#LINK INFO\n"
                        "\t\t\t\t\ttranslation 1.000000 3.000000 -2.000000\n"
                        "\t\t\t\t\t#END OF LINK INFO\n" +
                        leaf + "\t\t\t\tDEF C Transform{ #GROUP(" + group("C")->source +
                        ") type=0\n"
                        "\t\t\t\t\t#LINK INFO\n"
                        "\t\t\t\t\t#END OF LINK INFO\n" +
                        leaf +
                        "\t\t\t]\n"
                        "\t\t}\n"
                        "\t]\n"
                        "}\n");
    // A clean export shows no message box.
    EXPECT_TRUE(state.ui.boxes.empty());
    expectFaithful(text, {group("A")});
}

TEST_F(VrmlExport, SharedGroupIsDefinedOnceAndPlacedByEachOfItsLinks) {
    // S is reached three times: through X, through Y and straight from R, each link with its own
    // mix of rotation, scale and translation.
    ASSERT_EQ(run("S=GROUP();" + triangle("F") +
                  "GROUP_FACE(S,F);X=GROUP();Y=GROUP();R=GROUP();"
                  "K1=LINK(X,S);K2=LINK(Y,S);K3=LINK(R,X);K4=LINK(R,Y);K5=LINK(R,S);"
                  "LINK_XFORM(K1,LOAD,ROTATE_Z,90);LINK_XFORM(K1,POST,TRANSLATE,10,0,0);"
                  "LINK_XFORM(K2,LOAD,SCALE,2,2,3);LINK_XFORM(K2,POST,ROTATE_A,1,1,1,-50);"
                  "LINK_XFORM(K3,LOAD,TRANSLATE,35000,12000,5);LINK_XFORM(K4,LOAD,ROTATE_X,30);"
                  "LINK_XFORM(K5,LOAD,ROTATE_Y,-120);"),
              1);
    const std::vector<D3Group*> tops{group("R")};
    const std::string text = exportVrml(tops);
    // The first visit writes S with DEF and the two later ones reuse it, so the evaluated world
    // holds three elements.
    EXPECT_EQ(count(text, "DEF S "), 1);
    EXPECT_EQ(count(text, "USE S\n"), 2);
    // On failure, the first box's text is printed.
    EXPECT_TRUE(state.ui.boxes.empty()) << state.ui.boxes.front().text;
    expectFaithful(text, tops);
    EXPECT_EQ(evaluateVrml(text).elements.size(), 3u);
}

TEST_F(VrmlExport, ReuseNeverComesBeforeTheDefinition) {
    // S's first referring link comes from B, but A is walked first.
    ASSERT_EQ(run("S=GROUP();" + triangle("F") +
                  "GROUP_FACE(S,F);A=GROUP();B=GROUP();R=GROUP();"
                  "K1=LINK(B,S);K2=LINK(A,S);K3=LINK(R,A);K4=LINK(R,B);LINK_XFORM(K2,LOAD,TRANSLATE,5,0,0);"),
              1);
    // R's links are walked in creation order, K3 to A before K4 to B. So S is first written inside
    // A, even though B's link to S was made first.
    const std::string text = exportVrml({group("R")});
    ASSERT_NE(text.find("DEF S "), std::string::npos);
    // A USE before its DEF would refer to an undefined node.
    EXPECT_LT(text.find("DEF S "), text.find("USE S"));
    expectFaithful(text, {group("R")});
}

TEST_F(VrmlExport, TopGroupThatIsAlsoAChildKeepsItsOwnPlaceEachTime) {
    ASSERT_EQ(run("S=GROUP();" + triangle("F") +
                  "GROUP_FACE(S,F);R=GROUP();K=LINK(R,S);"
                  "LINK_XFORM(K,LOAD,TRANSLATE,0,0,9);"),
              1);
    // S is a top group and also R's child, so it is exported twice: once under R and once as its
    // own top.
    const std::vector<D3Group*> tops{group("R"), group("S")};
    const std::string text = exportVrml(tops);
    // The notice comes first; each top group gets its own block.
    ASSERT_FALSE(state.ui.boxes.empty());
    // The notice about this is the first box shown.
    EXPECT_EQ(shownBoxes(state.ui).front(), "FILE FORMAT:VRML");
    // Each top group gets its own Group block, so there are two.
    EXPECT_EQ(count(text, "\nGroup{\n"), 2);
    expectFaithful(text, tops);
}

TEST_F(VrmlExport, FacesSharingAnEdgeShareTheirPoints) {
    // The two triangles share P2 and P3, the diagonal of the unit square.
    ASSERT_EQ(run("G=GROUP();V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(0,1,0);V4=COORD(1,1,0);"
                  "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);P4=VERTEX(V4);"
                  "F1=FACE(P1,P2,P3);F2=FACE(P2,P4,P3);GROUP_FACE(G,F1,F2);"),
              1);
    const std::string text = exportVrml({group("G")});
    // Newest face first: F2 gives points 0 to 2, F1 adds only (0, 0, 0).
    EXPECT_NE(text.find("point[1 0 -0,\n\t\t\t\t\t\t\t\t1 0 -1,\n\t\t\t\t\t\t\t\t0 0 -1,\n"
                        "\t\t\t\t\t\t\t\t0 0 -0 ]\n"),
              std::string::npos)
        << text;
    // F2 indexes 0, 1, 2, and F1's P1, P2 and P3 become 3, 0 and 2, since only P1 is new.
    EXPECT_NE(text.find("coordIndex[\n\t\t\t\t\t\t\t0,1,2,-1,\n\t\t\t\t\t\t\t3,0,2,-1]\n"), std::string::npos)
        << text;
    expectFaithful(text, {group("G")});
}

TEST_F(VrmlExport, SurveyCoordinatesKeepEveryDigit) {
    // Survey-size coordinates with three decimals, plus a link translation of 0.0000125 that six
    // fixed decimals cannot hold.
    ASSERT_EQ(run("G=GROUP();V1=COORD(35123.456,12001.25,6);V2=COORD(35124,12001.25,6);V3=COORD(35123.456,"
                  "12002,6.5);"
                  "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);F=FACE(P1,P2,P3);GROUP_FACE(G,F);"
                  "H=GROUP();K=LINK(G,H);LINK_XFORM(K,LOAD,TRANSLATE,0.0000125,0,0);"),
              1);
    const std::string text = exportVrml({group("G")});
    // V1 (35123.456, 12001.25, 6) is written as x, z, -y with no trailing zeros.
    EXPECT_NE(text.find("point[35123.456 6 -12001.25,"), std::string::npos) << text;
    // "%f" would write 0.000013.
    EXPECT_NE(text.find("translation 1.25e-05 0.000000 -0.000000\n"), std::string::npos) << text;
}

TEST_F(VrmlExport, MaterialColourTextureAndTheirComments) {
    // Three groups are made from triangles at x 0, 5 and 9. H's face gets its own colour, and G
    // links to H and T.
    ASSERT_EQ(run("G=GROUP();" + triangle("F") + "GROUP_FACE(G,F);H=GROUP();" + triangle("F", 5) +
                  "C=COLOR(0.5,0.25,1,1);FACE_COLOR(F,C);GROUP_FACE(H,F);T=GROUP();" + triangle("F", 9) +
                  "GROUP_FACE(T,F);K1=LINK(G,H);K2=LINK(G,T);"),
              1);
    // addMaterial returns the index that face and group materials refer to and that the comments
    // print.
    const int red = addMaterial("red", {1, 0, 0.25f});
    const int wall = addMaterial("wall", {0.5f, 0.5f, 0.5f});
    d3SetGroupMaterial(group("G"), red);
    // Each face of H takes the wall material, which its own colour then overrides.
    for (D3Face& f : group("H")->faces)
        f.material = wall;
    // 2 x 2, bottom row first: red, green; then blue, half-transparent white.
    const int tex = addTexture(
        "check.sgi", 2, 2,
        {packRgba(255, 0, 0), packRgba(0, 255, 0), packRgba(0, 0, 255), packRgba(255, 255, 255, 128)});
    setFaceTexture(group("T"), tex);
    const std::string text = exportVrml({group("G")});
    // G's faces name no material: the group's is inherited.
    EXPECT_NE(text.find("\t\t\t\t\t\t\tdiffuseColor 1 0 0.25\n\t\t\t\t\t\t}\n"), std::string::npos) << text;
    // H's face has its own colour, which wins over its material; the comment names the material.
    EXPECT_NE(
        text.find("diffuseColor 0.5 0.25 1\n\t\t\t\t\t\t\t\t#FACE_MATERIAL(" + std::to_string(wall) + ")\n"),
        std::string::npos)
        << text;
    // T inherits G's material for its colour and embeds its texture.
    EXPECT_NE(
        text.find("diffuseColor 1 0 0.25\n\t\t\t\t\t\t\t\t#FACE_TEXTURE(" + std::to_string(tex) + ")\n"),
        std::string::npos)
        << text;
    // The image line gives width, height and four components. Each pixel is one hex number in red,
    // green, blue, alpha order, so packRgba(255, 255, 255, 128) appears as 0xffffff80, with rows
    // written bottom first.
    EXPECT_NE(text.find("\t\t\t\t\t\t\ttexture PixelTexture {\n"
                        "\t\t\t\t\t\t\t\timage 2 2 4\n"
                        "\t\t\t\t\t\t\t\t0xff0000ff 0x00ff00ff \n"
                        "\t\t\t\t\t\t\t\t0x0000ffff 0xffffff80 \n"
                        "\t\t\t\t\t\t\t\t}\n"),
              std::string::npos)
        << text;
    expectFaithful(text, {group("G")});
}

TEST_F(VrmlExport, PolylinesBecomeLineSetsAndConcaveFacesAreMarked) {
    // The fourth point (2, 1) sits in from the square's top edge, making the five-point face
    // concave; CONCAVE(ON) and CONCAVE(OFF) bracket its GROUP_FACE. L runs through P1, P3 and P5.
    ASSERT_EQ(run("G=GROUP();V1=COORD(0,0,0);V2=COORD(4,0,0);V3=COORD(4,4,0);V4=COORD(2,1,0);V5=COORD(0,4,0);"
                  "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);P4=VERTEX(V4);P5=VERTEX(V5);"
                  "F=FACE(P1,P2,P3,P4,P5);CONCAVE(ON);GROUP_FACE(G,F);CONCAVE(OFF);"
                  "L=LINE(P1,P3,P5);GROUP_LINE(G,L);R=GROUP();K=LINK(R,G);LINK_XFORM(K,LOAD,ROTATE_Z,33);"),
              1);
    const std::string text = exportVrml({group("R")});
    EXPECT_EQ(count(text, "geometry IndexedFaceSet{"), 1);
    EXPECT_EQ(count(text, "geometry IndexedLineSet{"), 1);
    // Only the concave face carries convex FALSE; the line set has no such field in VRML.
    EXPECT_EQ(count(text, "convex FALSE\n"), 1);
    const export_checks::VrmlWorld world = evaluateVrml(text);
    // In the evaluated world the face comes first and the line second.
    ASSERT_EQ(world.elements.size(), 2u);
    EXPECT_EQ(world.elements[0].points.size(), 5u);
    EXPECT_TRUE(world.elements[1].line);
    EXPECT_EQ(world.elements[1].points.size(), 3u);
    expectFaithful(text, {group("R")});
}

TEST_F(VrmlExport, GroupNamesBecomeValidUniqueNodeNames) {
    // The root has type 0; each child has type 1 and source x.geo, which appear in the expected
    // comments.
    D3Group* root = d3CreateGroup("scene root", 0, "unknown");
    std::vector<D3Group*> kids;
    // The names cover a dot, a clash between tree.geo and tree_geo, a leading digit, a repeated
    // name, the keyword USE and non-ASCII text.
    for (const char* name : {"tree.geo", "tree_geo", "1st", "DUP", "DUP", "USE", "木.geo"}) {
        D3Group* g = d3CreateGroup(name, 1, "x.geo");
        d3CreateLink(root, g);
        d3CreateLink(root, g); // each is reused once
        kids.push_back(g);
    }
    const std::string text = exportVrml({root});
    const export_checks::VrmlWorld world = evaluateVrml(text);
    EXPECT_EQ(world.problems, std::vector<std::string>{});
    std::vector<std::string> names = world.defNames;
    // The second DUP group becomes DUP_2, and USE gets a trailing underscore.
    EXPECT_EQ(names, (std::vector<std::string>{"scene_root", "tree_geo", "tree_geo_2", "_1st", "DUP", "DUP_2",
                                               "USE_", "木_geo"}));
    // The group's own name stays readable in the comment.
    EXPECT_NE(text.find("DEF tree_geo Transform{ #GROUP(x.geo) type=1 name=tree.geo\n"), std::string::npos)
        << text;
    // A group whose name is already valid gets no name= in its comment.
    EXPECT_NE(text.find("DEF DUP Transform{ #GROUP(x.geo) type=1\n"), std::string::npos) << text;
    // The second link to each child is a USE, so USE DUP_2 appears exactly once.
    EXPECT_EQ(count(text, "USE DUP_2\n"), 1);
    // Only the parser's error output is checked here.
    const export_checks::ReaderRun run = export_checks::parseWithTovrmlx3d(dir.file("out.wrl"), dir);
    EXPECT_EQ(run.err, "");
}

TEST_F(VrmlExport, LinksThatAreNoRotationRaiseTheWarningsOthersDoNot) {
    // K1 is an oblique rotation plus a translation and K2 a plain rotation about z. Both break
    // down cleanly, so no box is shown.
    ASSERT_EQ(run("A=GROUP();B=GROUP();C=GROUP();K1=LINK(A,B);K2=LINK(A,C);"
                  "LINK_XFORM(K1,LOAD,ROTATE_A,1,2,3,37);LINK_XFORM(K1,POST,TRANSLATE,3,4,5);"
                  "LINK_XFORM(K2,LOAD,ROTATE_Z,30);"),
              1);
    EXPECT_NE(exportVrml({group("A")}), "");
    EXPECT_TRUE(state.ui.boxes.empty());

    // Scaling along the parent's x after K2's rotation makes a shear, which no scale, rotation and
    // translation can express.
    ASSERT_EQ(run("LINK_XFORM(K2,POST,SCALE,2,1,1);"), 1);
    EXPECT_NE(exportVrml({group("A")}), "");
    const std::vector<std::string> boxes = shownBoxes(state.ui);
    // The shear gives two boxes. Each is checked for its own number and the PUTAR SISA check name,
    // and the second prints a negative value in exponent form.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("3327"), std::string::npos);
    EXPECT_NE(boxes[0].find("PUTAR SISA"), std::string::npos);
    EXPECT_NE(boxes[1].find("3343"), std::string::npos);
    EXPECT_NE(boxes[1].find("PUTAR SISA = -"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[1].find("e-01"), std::string::npos) << boxes[1];
}

TEST_F(VrmlExport, FileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    ASSERT_EQ(run("A=GROUP();"), 1);
    const std::string path = dir.file("missing/out.wrl");
    // The missing/ directory does not exist, so ExportVRML returns 0, shows one box naming the
    // path and creates nothing.
    EXPECT_EQ(ExportVRML(path, {group("A")}), 0);
    EXPECT_EQ(shownBoxes(state.ui), std::vector<std::string>{"Can't write open:" + path});
    EXPECT_FALSE(platform::isReadableFile(path));

    // An existing file is replaced whole.
    dir.write("old.wrl", "old");
    // Writing over old.wrl returns 1, and the file then starts with the header; rfind from
    // position 0 tests only for a prefix.
    EXPECT_EQ(ExportVRML(dir.file("old.wrl"), {group("A")}), 1);
    EXPECT_EQ(testing_support::readWhole(dir.file("old.wrl")).rfind(kHeader, 0), 0u);
    for (const std::string& name : platform::listDirectory(dir.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(VrmlExport, CoordinatesAreWrittenAsDoublesThatReadBackExactly) {
    // Built through the model: the reader has its own view of such numbers.
    D3Group* g = d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown");
    const std::vector<std::array<double, 3>> points{
        {35123.4567891, 12001.2345678, 6.0001}, {1e300, -2e200, 0.1}, {-35000.01, 12000.02, 1e-310}};
    d3AddFace(g, faceThrough(points));
    const std::string text = exportVrml({g});
    // Values as large as 1e300 must not be printed as inf.
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    const std::size_t at = text.find("point[");
    ASSERT_NE(at, std::string::npos);
    // The file's frame is y up: (x, y, z) is written (x, z, -y).
    const char* p = text.c_str() + at + 6;
    for (const auto& q : points) {
        char* end = nullptr;
        // strtod skips the spaces and reads each number in turn. For the second point, -2e200
        // comes back as z 2e200.
        const double x = std::strtod(p, &end), y = std::strtod(end, &end), z = std::strtod(end, &end);
        EXPECT_EQ(x, q[0]);
        EXPECT_EQ(y, q[2]);
        EXPECT_EQ(z, -q[1]);
        // The comma after a point's third number is skipped; the last point ends at the closing
        // bracket.
        p = end + (*end == ',' ? 1 : 0);
    }
    const export_checks::ReaderRun run = export_checks::parseWithTovrmlx3d(dir.file("out.wrl"), dir);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(VrmlExport, FacesWithPointsThatAreNoNumbersAreLeftOutAndTheUserIsTold) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    D3Group* g = d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown");
    // G has one good face and three that carry a NaN or an infinity, one of them a polyline.
    d3AddFace(g, faceThrough({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    d3AddFace(g, faceThrough({{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}));
    d3AddFace(g, faceThrough({{0, 0, -inf}, {1, 0, 0}, {0, 1, 0}}));
    d3AddFace(g, faceThrough({{5, 5, 5}, {6, inf, 5}}, D3_SHAPE_POLYLINE));
    // H's face is finite, but its colour holds NaN, 7 and -1.
    D3FaceRecord coloured = faceThrough({{2, 0, 0}, {3, 0, 0}, {2, 1, 0}});
    coloured.flags |= D3_FACE_COLOR;
    coloured.color = {float(nan), 7.0f, -1.0f, 1.0f};
    D3Group* h = d3CreateGroup("H", D3_GROUP_ORDINARY, "unknown");
    d3AddFace(h, coloured);
    D3Link* link = d3CreateLink(g, h);
    ASSERT_NE(link, nullptr);
    // Element 12 holds the x translation, as in the link code here.
    link->matrix[12] = nan; // a translation that is no number

    const std::string text = exportVrml({g});
    ASSERT_FALSE(text.empty());
    // No non-finite value may reach the text in any spelling.
    for (const char* word : {"nan", "NaN", "inf"})
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
    // The colour must appear as 0 1 0: NaN becomes 0, 7 is clamped to 1 and -1 to 0.
    EXPECT_NE(text.find("diffuseColor 0 1 0\n"), std::string::npos) << text;
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "VRML");
    // The single VRML box carries the counts 3 and 1, matching G's three bad elements and the one
    // broken link.
    EXPECT_NE(state.ui.boxes[0].text.find("面・線 3 個と変換 1 個は除きました"), std::string::npos)
        << state.ui.boxes[0].text;
    const export_checks::ReaderRun run = export_checks::parseWithTovrmlx3d(dir.file("out.wrl"), dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // What is left: the good face of G, and H's face where the broken link is no transform.
    const export_checks::VrmlWorld world = evaluateVrml(text);
    EXPECT_EQ(world.problems, std::vector<std::string>{});
    ASSERT_EQ(world.elements.size(), 2u);
    EXPECT_EQ(world.elements[0].points.size(), 3u);
    // H's face still starts at x 2, because the link with a NaN translation is written as no
    // transform.
    EXPECT_NEAR(world.elements[1].points[0][0], 2.0, 1e-9);
}
