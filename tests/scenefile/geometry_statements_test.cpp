/*
 * Tests the geometry statement reader through run(), which feeds statement text to the reader.
 * VERTEX combines coordinates, normals, texture coordinates and colours, FACE collects vertices,
 * and GROUP_FACE copies the face, as it stands at that moment, into a group, newest first. Further
 * tests cover concave mode, seam marks on retraced edges, reporting of undefined names, LINK
 * cycles and LINK_XFORM matrices, DELETE and RESET, and scoped names. A final test reads a large
 * file through i3ReadGeometryFile. Results are read back from the D3Group records found with
 * d3FindGroup.
 */
#include "reader_fixture.h"

#include "geometry/transform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST_F(StatementTest, FacesBuildFromVerticesIntoGroupsWithComputedNormals) {
    // kSquare defines the square face F and its vertices, which every later statement in this test
    // relies on.
    ASSERT_EQ(run(kSquare), 1);
    // GROUP's arguments are kept as the group's strings, in order and with the & included.
    ASSERT_EQ(run("G=GROUP(&GROUND, roof);GROUP_FACE(G,F);"), 1);
    EXPECT_TRUE(errors.empty());
    D3Group* g = d3FindGroup("G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(strings(g), (std::vector<std::string>{"&GROUND", "roof"}));
    ASSERT_EQ(faceCount(g), 1);
    const D3Face* f = g->faces.front();
    ASSERT_EQ(f->count(), 4);
    EXPECT_EQ(f->points[2].x, 1);
    EXPECT_EQ(f->points[2].y, 1);
    EXPECT_EQ(f->shape, D3_SHAPE_CONVEX);
    EXPECT_TRUE(f->flags & D3_FACE_NORMAL);
    // The computed normal is unit length and points along +z for this outline in the z = 0 plane.
    EXPECT_FLOAT_EQ(f->normal[2], 1.0f);
    // Adding the face also grows the group's bounding box, here to x = 1.
    EXPECT_EQ(g->box.xmax, 1);
    EXPECT_EQ(g->source, "unknown");
}

TEST_F(StatementTest, VertexAttributesBecomePointFlagsAndFaceAttributesFaceFlags) {
    ASSERT_EQ(run("V1=COORD(0,0,0);V2=COORD(2,0,0);V3=COORD(0,2,0);N=NORMAL(0,0,5);T=TCOORD(0.5,1);"
                  "C=COLOR(1,0,0);C4=COLOR(0,1,0,0.5);CX=COLOR(1,1,1,1,1);"
                  "P1=VERTEX(V1,N,T,C);P2=VERTEX(V2,,T);P3=VERTEX(V3);F=FACE(P1,P2,P3);"
                  "M=MATERIAL(brick);I=TEXTURE(\"brick wall.sgi\");"
                  "FACE_MATERIAL(F,M);FACE_TEXTURE(F,I);FACE_COLOR(F,C4);FACE_NORMAL(F,N);G=GROUP();GROUP_FACE(G,F);"),
              1);
    EXPECT_TRUE(errors.empty());
    const D3Face* f = d3FindGroup("G")->faces.front();
    // Each point's flags show which attributes its VERTEX gave, and the empty second argument of
    // P2 left out the normal.
    EXPECT_EQ(f->points[0].flags, D3_POINT_NORMAL | D3_POINT_TEXTURE | D3_POINT_COLOR);
    EXPECT_EQ(f->points[1].flags, D3_POINT_TEXTURE);
    EXPECT_EQ(f->points[2].flags, 0u);
    // pointFlags is the union of the flags of the face's points.
    EXPECT_EQ(f->pointFlags, D3_POINT_NORMAL | D3_POINT_TEXTURE | D3_POINT_COLOR);
    EXPECT_FLOAT_EQ(f->points[0].nz(), 1.0f); // normalised
    EXPECT_FLOAT_EQ(f->points[0].u(), 0.5f);
    // Only normal, colour and texture appear among the face flags; the material is set without a
    // flag.
    EXPECT_EQ(f->flags, D3_FACE_NORMAL | D3_FACE_COLOR | D3_FACE_TEXTURE);
    EXPECT_FLOAT_EQ(f->color[3], 0.5f);
    EXPECT_STREQ(d3GetMaterialName(f->material), "brick");
    EXPECT_STREQ(d3GetTextureName(f->texture), "brick wall.sgi");
    // Registering the same texture name again returns the handle the face already holds.
    EXPECT_EQ(d3RegisterTexture("brick wall.sgi"), f->texture);
    // A colour of more than four values is black and opaque.
    ASSERT_EQ(run("FACE_COLOR(F,CX);GROUP_FACE(G,F);"), 1);
    EXPECT_FLOAT_EQ(d3FindGroup("G")->faces.front()->color[0], 0.0f);
    EXPECT_FLOAT_EQ(d3FindGroup("G")->faces.front()->color[3], 1.0f);
}

TEST_F(StatementTest, AttachmentsTakeEffectAtTheNextGroupFace) {
    // The colour is attached after F is already in G, so that first copy carries no colour flag.
    ASSERT_EQ(run(std::string(kSquare) + "C=COLOR(0,0,1);G=GROUP();GROUP_FACE(G,F);FACE_COLOR(F,C);"), 1);
    D3Group* g = d3FindGroup("G");
    ASSERT_EQ(faceCount(g), 1);
    EXPECT_FALSE(g->faces.front()->flags & D3_FACE_COLOR);
    ASSERT_EQ(run("GROUP_FACE(G,F);"), 1);
    ASSERT_EQ(faceCount(g), 2);
    EXPECT_TRUE(g->faces.front()->flags & D3_FACE_COLOR); // newest first
    // Redefining a coordinate changes faces built afterwards, not those already in a group.
    ASSERT_EQ(run("V3=COORD(5,5,5);GROUP_FACE(G,F);"), 1);
    EXPECT_EQ(g->faces.front()->points[2].x, 5);
    // next() walks to the older copy, built before V3 was redefined, which still has x = 1.
    EXPECT_EQ(g->faces.front()->next()->points[2].x, 1);
}

TEST_F(StatementTest, ConcaveModeAppliesToFacesNotToLines) {
    ASSERT_EQ(run(std::string(kSquare) + "L=LINE(P1,P2,P3);G=GROUP();CONCAVE(ON);GROUP_FACE(G,F);GROUP_LINE(G,L);"
                                         "CONCAVE(OFF);GROUP_FACE(G,F);"),
              1);
    D3Group* g = d3FindGroup("G");
    std::vector<int> shapes;
    for (const D3Face& f : g->faces) shapes.push_back(f.shape);
    // Read newest first: the face added after OFF, then the line, then the face added under ON.
    EXPECT_EQ(shapes, (std::vector<int>{D3_SHAPE_CONVEX, D3_SHAPE_POLYLINE, D3_SHAPE_CONCAVE}));
}

TEST_F(StatementTest, RetracedEdgesOfALongOutlineAreMarkedAsSeams) {
    // Outer square A B C D, a cut from A into a hole E F G and back: A B C D A E F G E A... written as
    // one outline of 9 points: A B C D A E F G E, the edge E->A (8 -> 0) retracing A->E (4 -> 5).
    std::string text = "A=COORD(0,0,0);B=COORD(10,0,0);C=COORD(10,10,0);D=COORD(0,10,0);"
                       "E=COORD(2,2,0);FF=COORD(4,2,0);GG=COORD(3,4,0);"
                       "PA=VERTEX(A);PB=VERTEX(B);PC=VERTEX(C);PD=VERTEX(D);PE=VERTEX(E);PF=VERTEX(FF);PG=VERTEX(GG);"
                       "F=FACE(PA,PB,PC,PD,PA,PE,PF,PG,PE);G=GROUP();GROUP_FACE(G,F);";
    ASSERT_EQ(run(text), 1);
    const D3Face* f = d3FindGroup("G")->faces.front();
    std::vector<int> seams;
    // A seam flag marks the edge that starts at that point, so edges 4 to 5 and 8 to 0 give
    // indices 4 and 8.
    for (int i = 0; i < f->count(); ++i)
        if (f->points[static_cast<std::size_t>(i)].flags & D3_POINT_SEAM) seams.push_back(i);
    // Edge 8 -> 0 (E -> A) retraces edge 4 -> 5 (A -> E).
    EXPECT_EQ(seams, (std::vector<int>{4, 8}));
    EXPECT_TRUE(f->pointFlags & D3_POINT_SEAM);
}

TEST_F(StatementTest, UndefinedNamesAreReportedAndNothingIsDefined) {
    struct Case {
        const char* text;
        const char* detail;
    } cases[] = {
        {"P=VERTEX(nosuch);", "nosuch"},
        {"V=COORD(0,0,0);P=VERTEX(V,nonormal);", "nonormal"},
        {"F=FACE(P1,P2,nosuch);", "nosuch"},
        {"FACE_COLOR(nosuch,C);", "nosuch"},
        {"FACE_COLOR(F,nosuch);", "nosuch"},
        {"GROUP_FACE(nosuch,F);", "nosuch"},
        {"G=GROUP();GROUP_FACE(G,nosuch);", "nosuch"},
        {"GROUP_MATERIAL(G,nosuch);", "nosuch"},
        {"M=MATERIAL(x);GROUP_MATERIAL(nosuch,M);", "nosuch"},
        {"K=LINK(nosuch,G);", "nosuch"},
        {"DELETE(nosuch);", "nosuch"},
        {"LINK_XFORM(nosuch,LOAD,IDENTITY);", "nosuch"},
    };
    ASSERT_EQ(run(kSquare), 1);
    // Cases run in sequence on one reader, so later ones use names defined by earlier ones; for
    // example, GROUP_MATERIAL(G,...) relies on the G created by the case before it.
    for (const Case& c : cases) {
        errors.clear();
        run(c.text);
        ASSERT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME}) << c.text;
        EXPECT_EQ(errors[0].detail, c.detail) << c.text;
    }
    // The failing VERTEX of the first case left no vertex symbol named P.
    EXPECT_EQ(ctx.symbols.find(I3K_VERTEX, "P"), -1);
}

TEST_F(StatementTest, LinksJoinGroupsOnceAndRefuseCycles) {
    // The second LINK of the same pair adds no second child.
    ASSERT_EQ(run("A=GROUP();B=GROUP();K=LINK(A,B);K=LINK(A,B);"), 1);
    D3Group* a = d3FindGroup("A");
    EXPECT_EQ(childNames(a), std::vector<std::string>{"B"});
    // Linking B to A would close a cycle, so it fails with CREATE_FAILED naming K2, and B gains no
    // child.
    run("K2=LINK(B,A);");
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_CREATE_FAILED});
    EXPECT_EQ(errors[0].detail, "K2");
    EXPECT_TRUE(d3FindGroup("B")->children.empty());
}

TEST_F(StatementTest, LinkXformComposesOperations) {
    // POST applies ROTATE_Z after the loaded translation, so the origin moves to (1,0,0) and is
    // then turned to (0,1,0).
    ASSERT_EQ(run("A=GROUP();B=GROUP();K=LINK(A,B);LINK_XFORM(K,LOAD,TRANSLATE,1);LINK_XFORM(K,POST,ROTATE_Z,90);"), 1);
    D3Matrix m;
    d3GetLinkMatrix(d3FindGroup("A")->children[0].get(), m);
    D3Vector origin = d3TransformPoint({0, 0, 0}, m);
    EXPECT_NEAR(origin.x, 0, 1e-12);
    EXPECT_NEAR(origin.y, 1, 1e-12);
    // PRE applies the rotation before the translation, so the origin is left in place by it and
    // then moved to (1,0,0).
    ASSERT_EQ(run("LINK_XFORM(K,LOAD,TRANSLATE,1);LINK_XFORM(K,PRE,ROTATE_Z,90);"), 1);
    d3GetLinkMatrix(d3FindGroup("A")->children[0].get(), m);
    origin = d3TransformPoint({0, 0, 0}, m);
    EXPECT_NEAR(origin.x, 1, 1e-12);
    EXPECT_NEAR(origin.y, 0, 1e-12);
    // Sixteen values fill the matrix in order, so the leading values 5, 6 and 7 of the last row
    // land at indices 12 to 14.
    ASSERT_EQ(run("LINK_XFORM(K,LOAD,MATRIX,1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1);"), 1);
    d3GetLinkMatrix(d3FindGroup("A")->children[0].get(), m);
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(m[14], 7);
    ASSERT_EQ(run("LINK_XFORM(K,LOAD,MATRIX,2,0,0,0,0,2,0,0,0,0,2,0);"), 1); // last row stays identity
    d3GetLinkMatrix(d3FindGroup("A")->children[0].get(), m);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[15], 1);
    EXPECT_EQ(m[12], 0);
    // SCALE with a single value scales x only: m[0] becomes 2 while m[5] stays 1.
    ASSERT_EQ(run("LINK_XFORM(K,LOAD,SCALE,2);"), 1);
    d3GetLinkMatrix(d3FindGroup("A")->children[0].get(), m);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[5], 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(StatementTest, LinkXformRefusesUnknownOperationsAndModes) {
    ASSERT_EQ(run("A=GROUP();B=GROUP();K=LINK(A,B);"), 1);
    // Each of the three calls is refused with BAD_XFORM, and the detail holds the word that was
    // rejected.
    run("LINK_XFORM(K,ADD,TRANSLATE,1,2,3);LINK_XFORM(K,LOAD,SHEAR);LINK_XFORM(K,ADD,SHEAR);");
    ASSERT_EQ(codes(), (std::vector<int>{I3_ERR_BAD_XFORM, I3_ERR_BAD_XFORM, I3_ERR_BAD_XFORM}));
    EXPECT_EQ(errors[0].detail, "ADD");
    EXPECT_EQ(errors[1].detail, "SHEAR");
    EXPECT_EQ(errors[2].detail, "SHEAR"); // the operation is examined first
    // A link entry whose link is gone cannot take a matrix.
    run("DELETE(K);");
    errors.clear();
    // run still returns 1 while recording the error, because K's entry now names a link that is
    // gone.
    EXPECT_EQ(run("LINK_XFORM(K,LOAD,IDENTITY);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
}

TEST_F(StatementTest, DeleteRemovesGroupsWithTheirChildrenAndTheNameCanBeReused) {
    ASSERT_EQ(run(std::string(kSquare) + "A=GROUP();B=GROUP();K=LINK(A,B);GROUP_FACE(B,F);DELETE(A);"), 1);
    EXPECT_EQ(d3FindGroup("A"), nullptr);
    EXPECT_EQ(d3FindGroup("B"), nullptr);
    // B went with A: the reader must not use its entry any more.
    errors.clear();
    run("GROUP_FACE(B,F);");
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
    // Defining a group under a freed name gives a new group that carries only its own strings.
    ASSERT_EQ(run("A=GROUP(again);"), 1);
    EXPECT_EQ(strings(d3FindGroup("A")), std::vector<std::string>{"again"});
}

TEST_F(StatementTest, GroupsDeletedBehindTheReadersBackAreNotUsed) {
    ASSERT_EQ(run(std::string(kSquare) + "G=GROUP();"), 1);
    // The group is deleted directly in the geometry model, and the reader's symbol still names it.
    d3DeleteGroupAll(d3FindGroup("G"));
    errors.clear();
    run("GROUP_FACE(G,F);");
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
    ASSERT_EQ(run("G=GROUP();GROUP_FACE(G,F);"), 1); // defined afresh
    EXPECT_EQ(faceCount(d3FindGroup("G")), 1);
}

TEST_F(StatementTest, ResetEmptiesReaderAndModelAndDropsTheRestOfThePendingText) {
    // RESET empties the geometry model and the symbol table, and the H=GROUP() after it in the
    // same text is never read.
    ASSERT_EQ(run(std::string(kSquare) + "G=GROUP();RESET();H=GROUP();"), 1);
    EXPECT_EQ(d3CountGroups(), 0);
    EXPECT_EQ(ctx.symbols.size(), 0);
    // A new run after RESET reads normally again.
    ASSERT_EQ(run("H=GROUP();"), 1);
    EXPECT_NE(d3FindGroup("H"), nullptr);
}

TEST_F(StatementTest, ScopedGroupNames) {
    // The second argument is a scope prefix, joined with a dot in front of each group name.
    ASSERT_EQ(run("G=GROUP();H=GROUP();K=LINK(G,H);", "S.A"), 1);
    D3Group* g = d3FindGroup("S.A.G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(childNames(g), std::vector<std::string>{"S.A.H"});
    EXPECT_GE(ctx.symbols.find(I3K_LINK, "K"), 0); // links are never scoped
}

TEST_F(StatementTest, ALargeGridReadsBackPointForPoint) {
    // A terrain file large enough that the reader's tables grow many times over, with the number
    // forms files hold, vertices with and without normals, redefined faces and deleted rows: every
    // point must come out as strtod reads its text.
    const int n = 120;
    auto coordText = [](int i, int j, int axis) {
        char buf[64];
        // x grows by 0.5 per column from 35000, y falls by 0.25 per row from -12000, and z lies
        // from 10 to just under 15, from a modular mix of i and j.
        const double v = axis == 0 ? 35000 + i * 0.5 : axis == 1 ? -12000 - j * 0.25 : 10 + 0.001 * ((i * 7919 + j * 104729) % 5000);
        // The format rotates with i + j + axis among three decimals, 17 significant digits,
        // exponent form and %g, so neighbouring numbers use different forms.
        switch ((i + j + axis) % 4) {
        case 0: std::snprintf(buf, sizeof buf, "%.3f", v); break;
        case 1: std::snprintf(buf, sizeof buf, "%.17g", v); break;
        case 2: std::snprintf(buf, sizeof buf, "%e", v); break;
        default: std::snprintf(buf, sizeof buf, "%g", v); break;
        }
        return std::string(buf);
    };
    auto name = [](const char* prefix, int i, int j) { return prefix + std::to_string(i) + "_" + std::to_string(j); };
    std::string text = "N=NORMAL(0,0,3);\n";
    for (int j = 0; j <= n; ++j) {
        text += "R" + std::to_string(j) + "=GROUP(&GROUND);\n";
        for (int i = 0; i <= n; ++i) {
            text += name("C", i, j) + "=COORD(" + coordText(i, j, 0) + ", " + coordText(i, j, 1) + ",\t" +
                    coordText(i, j, 2) + ");";
            // Every seventh diagonal vertex takes the normal N, whose length of 3 must read back
            // normalised.
            text += name("P", i, j) + (((i + j) % 7 == 0) ? "=VERTEX(" + name("C", i, j) + ",N);" : "=VERTEX(" + name("C", i, j) + ");");
        }
        text += "\n";
        if (j == 0) continue;
        for (int i = 0; i < n; ++i) {
            const std::string f = name("F", i, j);
            // Every fifth face name is first defined as a throwaway triangle and then redefined,
            // so only the later quad reaches the group.
            if (i % 5 == 0) text += f + "=FACE(" + name("P", 0, 0) + "," + name("P", 1, 0) + "," + name("P", 0, 1) + ");";
            text += f + "=FACE(" + name("P", i, j - 1) + "," + name("P", i + 1, j - 1) + "," + name("P", i + 1, j) + "," +
                    name("P", i, j) + ");GROUP_FACE(R" + std::to_string(j) + "," + f + ");\n";
        }
        // Every tenth row is deleted once it is filled, so its group must be gone after the read.
        if (j % 10 == 0) text += "DELETE(R" + std::to_string(j) + ");\n";
    }
    const std::string path = geometryFile("grid.geo", text);
    // The call returns the first group defined, R0, which gets no faces because the first row only
    // defines vertices.
    D3Group* first = i3ReadGeometryFile(path);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "R0");
    for (int j = 1; j <= n; ++j) {
        D3Group* row = d3FindGroup("R" + std::to_string(j));
        if (j % 10 == 0) {
            EXPECT_EQ(row, nullptr) << j;
            continue;
        }
        ASSERT_NE(row, nullptr) << j;
        ASSERT_EQ(faceCount(row), n) << j;
        int i = n - 1; // newest first
        for (const D3Face& face : row->faces) {
            ASSERT_EQ(face.count(), 4);
            // Corners in the order the FACE statement listed them.
            const int corner[4][2] = {{i, j - 1}, {i + 1, j - 1}, {i + 1, j}, {i, j}};
            for (int k = 0; k < 4; ++k) {
                const auto [ci, cj] = corner[k];
                const D3Point& p = face.points[static_cast<std::size_t>(k)];
                // Exact equality: each coordinate must equal strtod of the very text written,
                // whichever format it used.
                ASSERT_EQ(p.x, std::strtod(coordText(ci, cj, 0).c_str(), nullptr)) << ci << "," << cj;
                ASSERT_EQ(p.y, std::strtod(coordText(ci, cj, 1).c_str(), nullptr)) << ci << "," << cj;
                ASSERT_EQ(p.z, std::strtod(coordText(ci, cj, 2).c_str(), nullptr)) << ci << "," << cj;
                const bool normal = (ci + cj) % 7 == 0;
                // Only vertices given N carry a flag; the vertices of the throwaway triangles
                // never reached a group.
                ASSERT_EQ(p.flags, normal ? D3_POINT_NORMAL : 0u) << ci << "," << cj;
                if (normal) {
                    EXPECT_EQ(p.nz(), 1.0f);
                }
            }
            --i;
        }
    }
}
