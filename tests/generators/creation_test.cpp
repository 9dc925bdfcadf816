// The creation sequence with the real generator programs: the statement run, the group found by its
// name and linked under the root, and every way it stops.
#include "generator_fixture.h"

#include "generators/creation.h"
#include "generators/sweep.h"
#include "platform/paths.h"

#include <fstream>

namespace {

struct CreationTest : GeneratorStoreTest {
    GeneratorRequest request(int kind, const std::string& name, D3Vector first, D3Vector second, double s1 = 0,
                             double s2 = 0, int count = 3) {
        GeneratorRequest r;
        r.kind = kind;
        r.name = name;
        r.first = first;
        r.second = second;
        r.scalar1 = s1;
        r.scalar2 = s2;
        r.count = count;
        return r;
    }
};

TEST_F(CreationTest, ABoxIsMadeByItsProgramAndLinkedUnderTheRoot) {
    GeneratorRequest r = request(SOLID_BOX, "BOX1", {0.3, 0.6, 0.9}, {1, 2, 3});
    ASSERT_EQ(createSolid(r), CreateResult::Created) << boxTexts();
    D3Group* box = childOfRoot("BOX1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, D3_GROUP_FILE);
    EXPECT_EQ(box->parents.size(), 1u);
    const D3Matrix identity = d3MatrixIdentity();
    EXPECT_EQ(box->parents.front()->matrix, identity);
    const Extent e = extentBelow(box);
    EXPECT_NEAR(e.xmin, 1, 1e-9);
    EXPECT_NEAR(e.xmax, 1.3, 1e-9);
    EXPECT_NEAR(e.ymax, 2.6, 1e-9);
    EXPECT_NEAR(e.zmax, 3.9, 1e-9);
    EXPECT_TRUE(clean.ui.boxes.empty()) << boxTexts();
}

TEST_F(CreationTest, EveryKindMakesItsSolidWithinItsExtent) {
    struct Case {
        GeneratorRequest r;
        double xmax, zmax, zmin = 0;
    };
    const Case cases[] = {
        {request(SOLID_SPHERE, "S", {}, {0, 0, 0}, 0, 0.5), 0.5, 0.5, -0.5},
        {request(SOLID_CYLINDER, "C", {0, 0, 2}, {0, 0, 0}, 0, 0.5), 0.5, 2},
        {request(SOLID_CONE, "K", {0, 0, 2}, {0, 0, 0}, 0, 0.5), 0.5, 2},
        {request(SOLID_PRISM, "P", {0, 0, 1}, {0, 0, 0}, 0, 0.5, 4), 0.5, 1},
        {request(SOLID_PYRAMID, "Q", {0, 0, 1}, {0, 0, 0}, 0.2, 0.5, 6), 0.5, 1},
    };
    for (const Case& c : cases) {
        GeneratorRequest r = c.r;
        ASSERT_EQ(createSolid(r), CreateResult::Created) << solidGenerator(r.kind) << "\n" << boxTexts();
        D3Group* g = childOfRoot(r.name);
        ASSERT_NE(g, nullptr) << solidGenerator(r.kind);
        const Extent e = extentBelow(g);
        EXPECT_LE(e.xmax, c.xmax + 1e-6) << solidGenerator(r.kind);
        EXPECT_GT(e.xmax, c.xmax * 0.7) << solidGenerator(r.kind);
        EXPECT_NEAR(e.zmax, c.zmax, 1e-6) << solidGenerator(r.kind);
        EXPECT_NEAR(e.zmin, c.zmin, 1e-6) << solidGenerator(r.kind);
    }
}

TEST_F(CreationTest, TheNameIsTrimmedAndMustBeThere) {
    GeneratorRequest r = request(SOLID_BOX, "   BOX2", {1, 1, 1}, {});
    ASSERT_EQ(createSolid(r), CreateResult::Created) << boxTexts();
    EXPECT_EQ(r.name, "BOX2");
    EXPECT_NE(childOfRoot("BOX2"), nullptr);

    r = request(SOLID_BOX, "", {1, 1, 1}, {});
    EXPECT_EQ(createSolid(r), CreateResult::NoName);
    EXPECT_TRUE(shown(3339));
    r = request(SOLID_BOX, "    ", {1, 1, 1}, {});
    EXPECT_EQ(createSolid(r), CreateResult::BlankName);
    EXPECT_TRUE(shown(3340));
    EXPECT_EQ(root->children.size(), 1u);
}

// Names the reader would cut, change or refuse made a group of another name (or none), so the
// creation ended in error -24 after the generator had run; they are refused with 3340 before.
TEST_F(CreationTest, ANameThatCannotStandInAStatementIsRefusedAsBlank) {
    for (const char* bad : {"A B", "A=B", "A(1", "A;B", "FILE", "A,B", "#A"}) {
        clean.ui.clear();
        GeneratorRequest r = request(SOLID_BOX, bad, {1, 1, 1}, {});
        EXPECT_EQ(createSolid(r), CreateResult::BlankName) << bad;
        EXPECT_TRUE(shown(3340)) << bad << "\n" << boxTexts();
        EXPECT_FALSE(shown(1326)) << bad;
    }
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(d3CountGroups(), 1);
}

// A second solid under a name in use found the older group by its name and linked that one again
// (or the reader refused the name): now the name is refused before anything runs.
TEST_F(CreationTest, ANameInUseIsRefused) {
    GeneratorRequest r = request(SOLID_BOX, "BOX3", {1, 1, 1}, {});
    ASSERT_EQ(createSolid(r), CreateResult::Created) << boxTexts();
    D3Group* first = childOfRoot("BOX3");
    const int groups = d3CountGroups();
    r = request(SOLID_BOX, "BOX3", {5, 5, 5}, {});
    EXPECT_EQ(createSolid(r), CreateResult::NameInUse);
    EXPECT_TRUE(shown(3304));
    EXPECT_EQ(root->children.size(), 1u);
    EXPECT_EQ(first->parents.size(), 1u);
    EXPECT_EQ(d3CountGroups(), groups);
    // The root's own name too.
    r = request(SOLID_BOX, "ROOT", {1, 1, 1}, {});
    EXPECT_EQ(createSolid(r), CreateResult::NameInUse);
}

TEST_F(CreationTest, OutOfRangeValuesRunNothingAndSayWhy) {
    GeneratorRequest r = request(SOLID_PRISM, "P1", {0, 0, 1}, {}, 0, 0.5, 2);
    EXPECT_EQ(createSolid(r), CreateResult::Refused);
    EXPECT_TRUE(shown(3322)) << boxTexts();
    EXPECT_EQ(d3FindGroup("P1"), nullptr);
    EXPECT_FALSE(shown(1326));
}

// The reader keeps an empty group of the name when the program wrote nothing; that group was linked
// as if the solid had been made. It is taken out again and the creation ends in error -24.
TEST_F(CreationTest, AGeneratorThatWritesNothingEndsInErrorMinus24) {
    ::unlink(dir.file("ext/CUBE").c_str());
    const std::string path = dir.write("ext/CUBE", "#!/bin/sh\nexit 1\n");
    ::chmod(path.c_str(), 0755);
    GeneratorRequest r = request(SOLID_BOX, "BOX4", {1, 1, 1}, {});
    EXPECT_EQ(createSolid(r), CreateResult::NotFound);
    EXPECT_TRUE(shown(1326)) << boxTexts();
    EXPECT_NE(boxTexts().find("BOX4"), std::string::npos);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(d3FindGroup("BOX4"), nullptr);
}

TEST_F(CreationTest, WithoutARootGroupTheSolidIsRefusedUnlessItMayBecomeTheRoot) {
    g3SetGroups({});
    GeneratorRequest r = request(SOLID_BOX, "BOX5", {1, 1, 1}, {});
    EXPECT_EQ(createSolid(r), CreateResult::NoRoot);
    EXPECT_TRUE(shown(1326));
    EXPECT_EQ(d3FindGroup("BOX5"), nullptr);
    CreateOptions options;
    options.rootlessAllowed = true;
    r = request(SOLID_BOX, "BOX5", {1, 1, 1}, {});
    ASSERT_EQ(createSolid(r, options), CreateResult::Created) << boxTexts();
    const std::vector<D3Group*> shownGroups = g3GetGroups();
    ASSERT_EQ(shownGroups.size(), 1u);
    EXPECT_EQ(shownGroups.front()->name, "BOX5");
    EXPECT_TRUE(shownGroups.front()->parents.empty());
}

struct SweepTest : CreationTest {
    std::vector<std::string> argsOf(const char* program) {
        std::vector<std::string> lines;
        std::ifstream in(dir.file(std::string("temp/") + program + ".args"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(SweepTest, StatementsNameTheFilesWithOrWithoutTheUserDirectory) {
    EXPECT_EQ(composeSweepStatement(SWEEP_ALONG_PATH, "GRP3", "a.geo", "b.geo", std::string("/d/g")),
              "GRP3=FILE(SWEEP1, /d/g/a.geo, /d/g/b.geo);");
    EXPECT_EQ(composeSweepStatement(SWEEP_TWO_FACES, "GRP3", "a.geo", "b.geo", std::nullopt),
              "GRP3=FILE(SWEEP2, a.geo, b.geo);");
    // A blank would be dropped by the reader: such a path is quoted.
    EXPECT_EQ(composeSweepStatement(SWEEP_ALONG_PATH, "G", "a b.geo", "c.geo", std::string("/x")),
              "G=FILE(SWEEP1, \"/x/a b.geo\", /x/c.geo);");
    EXPECT_EQ(composeSweepStatement(SWEEP_ALONG_PATH, "G", "", "c.geo", std::nullopt), "");
    EXPECT_EQ(sweepFilePath("/d", "section"), "/d/section.geo");
    EXPECT_EQ(sweepFilePath("/d", "section.GEO"), "/d/section.GEO");
    EXPECT_EQ(sweepFilePath("/d", "v1.2"), "/d/v1.2");
}

TEST_F(SweepTest, ASweepRunsItsProgramOnTheFilesFoundAndLinksTheResult) {
    const std::string section = dir.write("odb/geometry/section.geo", "P1=COORD(0,0,0);\n");
    dir.write("odb/geometry/path.geo", "P1=COORD(0,0,0);\n");
    ASSERT_EQ(runSweep(SWEEP_ALONG_PATH, "section", "path.geo"), SweepResult::Created) << boxTexts();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children.front()->child->name.rfind("GRP", 0), 0u);
    const std::vector<std::string> args = argsOf("SWEEP1");
    ASSERT_GE(args.size(), 3u);
    // The reader found both files in the master geometry directory; ".geo" was added to the bare name.
    EXPECT_EQ(platform::canonicalPath(args[0]), platform::canonicalPath(section));
    EXPECT_NE(args[1].find("path.geo"), std::string::npos);
}

TEST_F(SweepTest, MissingAndUnreadableFilesAreReported) {
    EXPECT_EQ(runSweep(SWEEP_TWO_FACES, "", "b"), SweepResult::MissingName);
    EXPECT_TRUE(shown(3014));
    EXPECT_EQ(runSweep(SWEEP_TWO_FACES, "nothere", "b"), SweepResult::Unreadable);
    EXPECT_TRUE(shown(3008));
    EXPECT_NE(boxTexts().find("nothere"), std::string::npos);
    EXPECT_TRUE(root->children.empty());
}

} // namespace
