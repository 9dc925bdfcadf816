// FILE statements that name a generator program: the table, the argument vector the program gets,
// the output names, the exit code and output checks, and the solid read back into the group.
#include "reader_fixture.h"

#include "env/store/datastore.h"
#include "platform/paths.h"
#include "scenefile/generators.h"

#include <fstream>
#include <sys/stat.h>

namespace {

struct GeneratorTest : StatementTest {
    void SetUp() override {
        StatementTest::SetUp();
        dir.mkdir("bin");
        dir.mkdir("ext");
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                     "\nTEMP_PATH=temp\nBIN_PATH=bin\nEXTERNAL_PATH=ext\n"
                                                     "SEGS=12\nSPHERE=4 6\n"));
        lifecycle::resetAllModules();
        i3SetErrorHook([this](int code, const std::string& t, const std::string& d, const std::string& l) {
            if (code > 0) errors.push_back({code, t, d, l});
            return hookResult;
        });
        z3LoadMessageText("E 1004 表がない:%s\nE 1391 引数のファイルがない:%s\nE 1397 プログラムがない:%s\n"
                          "E 1348 出力名が尽きた\nW 3367 TIMEでない:%s\nW 3368 時刻がない\n"
                          "E 1310 表を読めない\nW 3371 表にない:%s\n");
        // The real programs, and a script that notes its arguments and answers as told.
        for (const char* name : {"CUBE", "CYLINDER"})
            ::symlink((std::string(VISTRA_EXTERNAL_DIR) + "/" + name).c_str(), dir.file(std::string("ext/") + name).c_str());
        script("ECHO", "printf '%s\\n' \"$@\" > args.txt\n"
                       "for last; do :; done\n"
                       "printf 'G=GROUP();' > \"$last\"\n"
                       "exit \"${ECHO_EXIT:-1}\"\n");
        ::symlink(dir.file("ext/ECHO").c_str(), dir.file("ext/ECHOFG").c_str());
        table("EXT(CUBE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n"
              "EXT(CYLINDER, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n"
              "EXT(ECHO, STRING, FILE, TIME, INT);\n"
              "EXT(ECHO0, STRING);\nEXT(SLEEPY);\nEXT(MISSING);\nEXT(ECHOFG, FACE, GROUP, LINE);\n");
    }
    void script(const std::string& name, const std::string& body) {
        const std::string path = dir.write("ext/" + name, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    void table(const std::string& text) {
        dir.write("bin/EXT.TAB", "# generators\n" + text);
        i3ResetGenerators();
    }
    std::vector<std::string> argsSeen() {
        std::vector<std::string> lines;
        std::ifstream in(dir.file("temp/args.txt"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : state.ui.boxes) t.push_back(b.text);
        return t;
    }
};

TEST_F(GeneratorTest, ACubeIsMadeByItsProgramAndReadIntoTheGroup) {
    ASSERT_EQ(run("G1=FILE(CUBE, 1, 2, 3, 4, 5, 6);"), 1);
    const D3Group* g = d3FindGroup("G1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, D3_GROUP_FILE);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(faceCount(g->children.front()->child), 6);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    // The output was read once and removed.
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/CUBE.g")));
    // A second cube of another size is its own solid, though its output had the same name.
    ASSERT_EQ(run("G3=FILE(CUBE, 0, 0, 0, 5, 5, 5);"), 1);
    const D3Group* second = d3FindGroup("G3")->children.front()->child;
    EXPECT_NE(second, g->children.front()->child);
    EXPECT_EQ(second->faces.front()->points.size(), 4u);
    double top = 0;
    for (const D3Face& f : second->faces)
        for (const D3Point& p : f.points) top = std::max(top, p.z);
    EXPECT_EQ(top, 5);
    // The division count of the environment goes to CYLINDER after the output path.
    ASSERT_EQ(run("G2=FILE(CYLINDER, 0, 0, 0, 0, 0, 1, 0.5);"), 1);
    EXPECT_EQ(faceCount(d3FindGroup("G2")->children.front()->child), 14);
}

TEST_F(GeneratorTest, TheProgramGetsEachArgumentAsItIsThenTheOutputPath) {
    geometryFile("house.GEO", "H=GROUP();");
    i3SetCurrentTimeSource([] { return std::optional<double>(12.5); });
    // An argument is one argument of the program whatever it holds: the quoted parts of x"y z"w
    // read as "xy zw", which a command line would have had to quote again.
    ASSERT_EQ(run(R"(E=FILE(ECHO, x"y z"w, house.GEO, TIME, 7);)"), 1);
    const std::vector<std::string> args = argsSeen();
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "xy zw");
    EXPECT_EQ(args[1], platform::canonicalPath(dir.file("odb/geometry")) + "/house.GEO");
    EXPECT_EQ(args[2], "12.500000");
    EXPECT_EQ(args[3], "7");
    EXPECT_EQ(args[4], dir.file("temp/ECHO.g"));
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(GeneratorTest, FacesLinesAndGroupsGoToTheProgramAsFilesOfTheirOwn) {
    ASSERT_EQ(run(std::string(kSquare) + "G=GROUP(mark);GROUP_FACE(G,F);L=LINE(P1,P3);"), 1);
    ASSERT_EQ(run("E=FILE(ECHOFG, F, G, L);"), 1);
    EXPECT_TRUE(errors.empty());
    // Named without their directory (the program runs in TEMP_PATH), each after its position.
    const std::vector<std::string> args = argsSeen();
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "F.g2");
    EXPECT_EQ(args[1], "G.g3");
    EXPECT_EQ(args[2], "L.g4");
    // The face as a group ROOT holding it; the group with its contents.
    d3Initialize();
    std::vector<D3Group*> roots;
    ASSERT_NE(i3ReadGeometryFile(dir.file("temp/F.g2"), &roots), nullptr);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name, "ROOT");
    ASSERT_EQ(faceCount(roots[0]), 1);
    const D3Face& face = *roots[0]->faces.front();
    ASSERT_EQ(face.points.size(), 4u);
    EXPECT_EQ(face.points[2].x, 1);
    EXPECT_EQ(face.points[2].y, 1);
    d3Initialize();
    const D3Group* g = i3ReadGeometryFile(dir.file("temp/G.g3"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(faceCount(g), 1);
    EXPECT_EQ(strings(g), std::vector<std::string>{"mark"});
    d3Initialize();
    const D3Group* l = i3ReadGeometryFile(dir.file("temp/L.g4"));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->faces.size(), 1u);
    EXPECT_EQ(l->faces.front()->points.size(), 2u);
}

TEST_F(GeneratorTest, AnUndefinedGroupArgumentRunsNothing) {
    ASSERT_EQ(run(std::string(kSquare) + "E=FILE(ECHOFG, F, NOGROUP, F);"), 1);
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_UNDEFINED_NAME, I3_ERR_CANNOT_OPEN}));
    EXPECT_TRUE(argsSeen().empty());
}

TEST_F(GeneratorTest, OutputNamesInUseAreSkipped) {
    dir.write("temp/ECHO.g", "x");
    dir.write("temp/ECHO.g0", "x");
    ASSERT_EQ(run("E=FILE(ECHO, s, \"\", TIME, 1);"), 1); // an empty FILE argument: not found
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"引数のファイルがない:"});
    state.ui.clear();
    geometryFile("p.geo", "P=GROUP();");
    ASSERT_EQ(run("E2=FILE(ECHO, s, p.geo, TIME, 1);"), 1);
    EXPECT_EQ(argsSeen().back(), dir.file("temp/ECHO.g1"));
    // Files it did not make are left alone.
    EXPECT_EQ(testing_support::readWhole(dir.file("temp/ECHO.g0")), "x");
    // The TIME argument without a time source: reported, 0 passed.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"時刻がない"});
    EXPECT_EQ(argsSeen()[2], "0.000000");
}

TEST_F(GeneratorTest, FailuresAreReportedAndTheOutputStillDecides) {
    geometryFile("p.geo", "P=GROUP();");
    // Exit code 0 with an output: the box, and the output is read all the same.
    ::setenv("ECHO_EXIT", "0", 1);
    ASSERT_EQ(run("E=FILE(ECHO, s, p.geo, TIME, 1);"), 1);
    ::unsetenv("ECHO_EXIT");
    ASSERT_FALSE(state.ui.boxes.empty());
    EXPECT_EQ(state.ui.boxes.back().text, "起動した外部関数がデータ生成に失敗(ExitCode:0)");
    EXPECT_EQ(d3FindGroup("E")->children.front()->child->name, "E.G");
    state.ui.clear();
    // No output at all: the box names the file; the group stands for nothing found.
    script("ECHO0", "exit 1\n");
    run("N=FILE(ECHO0, x);");
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "<2> 結果のファイル<" + dir.file("temp/ECHO0.g") + ">が存在しない");
    state.ui.clear();
    // More arguments than the table gives: refused before anything runs.
    errors.clear();
    run("M=FILE(ECHO0, x, y);");
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_BAD_PARAMETER, I3_ERR_CANNOT_OPEN}));
    // A program that is not there.
    state.ui.clear();
    run("Q=FILE(MISSING);");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"プログラムがない:" + dir.file("ext/MISSING")});
}

TEST_F(GeneratorTest, AHungProgramIsStoppedAfterTheTimeLimit) {
    script("SLEEPY", "sleep 30\n");
    i3SetGeneratorTimeLimit(0.3);
    run("S=FILE(SLEEPY);");
    ASSERT_FALSE(state.ui.boxes.empty());
    EXPECT_NE(state.ui.boxes.front().text.find("終わらないため止めました"), std::string::npos);
}

TEST_F(GeneratorTest, WithoutATableNothingRuns) {
    std::remove(dir.file("bin/EXT.TAB").c_str());
    i3ResetGenerators();
    run("G1=FILE(CUBE, 1, 2, 3, 4, 5, 6);");
    EXPECT_EQ(boxTexts().front(), "表がない:" + dir.file("bin") + "/EXT.TAB");
    EXPECT_EQ(d3FindGroup("G1")->children.front()->child->name, "ERROR");
}

TEST_F(GeneratorTest, GroupsMadeFromTheTimeAreRebuiltInPlaceForANewTime) {
    // A program whose square lies at the height of the time it is given; it notes its arguments.
    script("TIMED", "printf '%s\\n' \"$@\" > args.txt\n"
                    "printf 'V1=COORD(0,0,%s);V2=COORD(1,0,%s);V3=COORD(1,1,%s);"
                    "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);F=FACE(P1,P2,P3);S=GROUP();GROUP_FACE(S,F);' "
                    "\"$2\" \"$2\" \"$2\" > \"$3\"\nexit 1\n");
    table("EXT(CUBE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\nEXT(TIMED, STRING, TIME);\n");
    auto height = [](const D3Group* g) { return g->children.front()->child->faces.front()->points.front().z; };
    dbSetSceneTime(3);
    ASSERT_EQ(run(R"(T=FILE(TIMED, "a,b c", TIME);C=FILE(CUBE, 0, 0, 0, 1, 1, 1);R=GROUP();K=LINK(R,T);)"), 1);
    D3Group* t = d3FindGroup("T");
    D3Group* cube = d3FindGroup("C");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(height(t), 3);
    const std::string childName = t->children.front()->child->name;
    const D3Group* cubeChild = cube->children.front()->child;
    const std::uint64_t linkSerial = t->parents.front()->serial;
    int groupsBefore = 0;
    d3ForEachGroup([&](D3Group*) { return ++groupsBefore, 1; });

    dbSetSceneTime(7.25f);
    EXPECT_EQ(i3RegenerateTimeGroups(), 1);
    // The same group, linked where it was, with the same child name and the new time's shape.
    EXPECT_EQ(d3FindGroup("T"), t);
    EXPECT_EQ(t->parents.front()->serial, linkSerial);
    EXPECT_EQ(t->children.size(), 1u);
    EXPECT_EQ(t->children.front()->child->name, childName);
    EXPECT_EQ(height(t), 7.25);
    // The stored argument went to the program as one argument again, not split at its comma.
    EXPECT_EQ(argsSeen()[0], "a,b c");
    EXPECT_EQ(argsSeen()[1], "7.250000");
    // No container of the rerun is left, and a program without a TIME parameter did not run again.
    int groupsAfter = 0;
    d3ForEachGroup([&](D3Group*) { return ++groupsAfter, 1; });
    EXPECT_EQ(groupsAfter, groupsBefore);
    EXPECT_EQ(cube->children.front()->child, cubeChild);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();

    // A program that left the table is reported and its group kept; without a table nothing runs.
    table("EXT(CUBE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n");
    EXPECT_EQ(i3RegenerateTimeGroups(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"表にない:TIMED"});
    EXPECT_EQ(height(t), 7.25);
    state.ui.clear();
    std::remove(dir.file("bin/EXT.TAB").c_str());
    i3ResetGenerators();
    EXPECT_EQ(i3RegenerateTimeGroups(), -1);
    EXPECT_EQ(boxTexts().back(), "表を読めない");
}

// The sweeps as the desktop's sweep dialogs use them: the shipped table, the shipped section and path.
TEST_F(GeneratorTest, TheBundledSectionSweptAlongTheBundledPathIsASolid) {
    for (const char* name : {"SWEEP1", "SWEEP2"})
        ::symlink((std::string(VISTRA_EXTERNAL_DIR) + "/" + name).c_str(), dir.file(std::string("ext/") + name).c_str());
    dir.write("bin/EXT.TAB", testing_support::readWhole(std::string(VISTRA_DATA_DIR) + "/orven/bin/EXT.TAB"));
    i3ResetGenerators();
    for (const char* name : {"sweep_section.geo", "sweep_path.geo"})
        geometryFile(name, testing_support::readWhole(std::string(VISTRA_DATA_DIR) + "/odb/geometry/" + name));
    ASSERT_EQ(run("S=FILE(SWEEP1, sweep_section.geo, sweep_path.geo);"), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    // A square tube with one mitred corner: four sides along each leg and the two caps.
    EXPECT_EQ(faceCount(d3FindGroup("S")->children.front()->child), 10);
    // The section joined to itself moved up: the second one lies 0.5 above the first.
    geometryFile("raised.geo", "C1=COORD(-0.5,-0.5,0.5);C2=COORD(0.5,-0.5,0.5);C3=COORD(0.5,0.5,0.5);"
                               "C4=COORD(-0.5,0.5,0.5);P1=VERTEX(C1);P2=VERTEX(C2);P3=VERTEX(C3);P4=VERTEX(C4);"
                               "F=FACE(P1,P2,P3,P4);G=GROUP();GROUP_FACE(G,F);");
    ASSERT_EQ(run("T=FILE(SWEEP2, sweep_section.geo, raised.geo);"), 1);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    EXPECT_EQ(faceCount(d3FindGroup("T")->children.front()->child), 6); // a box
}

} // namespace
