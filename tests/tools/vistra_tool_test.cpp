// vistra-tool as a user runs it: a real process, its output and its exit status.
#include "env/config/environment.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd, const TempDir& scratch) {
    std::vector<std::string> argv = {VISTRA_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::Process p = platform::startProcess({.argv = argv, .workingDirectory = cwd, .stdoutFile = scratch.file("stdout.txt")});
    EXPECT_TRUE(p.valid());
    p.wait();
    return {p.exitCode(), readWhole(scratch.file("stdout.txt"))};
}

} // namespace

TEST(VistraToolEnv, BundledDataStoreResolvesInsideData) {
    TempDir scratch;
    ToolRun r = runTool({"env", "--env", "odbms.set"}, VISTRA_DATA_DIR, scratch);
    EXPECT_EQ(r.status, 0);
    // "." is the directory of the file, whatever the directory the tool was started in.
    const std::string data = platform::canonicalPath(VISTRA_DATA_DIR);
    EXPECT_NE(r.out.find("HOME_PATH=" + data + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("BIN_PATH=" + data + "/orven/bin\n"), std::string::npos);
    EXPECT_NE(r.out.find("FILE_PATH_MASTER_GEOMETRY=" + data + "/odb/geometry\n"), std::string::npos);
    EXPECT_NE(r.out.find("WINDOW=50 50 800 600\n"), std::string::npos);
    EXPECT_NE(r.out.find("CLEAR_COLOR=0.55 0.7 0.9\n"), std::string::npos);
    // Every directory the bundled store names exists.
    for (const char* dir : {"orven/bin", "orven/temp", "odb/scene", "odb/geometry", "odb/image", "odb/material",
                            "odb/texture", "orven/help", "orven/timer"})
        EXPECT_TRUE(platform::isDirectory(std::string(VISTRA_DATA_DIR) + "/" + dir)) << dir;
    int lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, E3_KEY_COUNT);
}

TEST(VistraToolEnv, NamedKeysOnlyInTheOrderAsked) {
    TempDir scratch;
    std::string env = scratch.write("my.set", "HOME_PATH=/srv/vistra\nSEARCH_MODE=all\n");
    ToolRun r = runTool({"env", "SEARCH_MODE", "--env", env, "FILE_PATH_JIREI_TEXTURE", "EMPHASIS_INDICATION_COLOR"},
                    scratch.path(), scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "SEARCH_MODE=3\nFILE_PATH_JIREI_TEXTURE=/srv/vistra/jireidb/texture\n"
                     "EMPHASIS_INDICATION_COLOR=1 0 0 1\n");
}

TEST(VistraToolEnv, UnknownKeysAndOptionsAreUsageErrors) {
    TempDir scratch;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"env", "FILE_PATH_SCENE"}, {"env", "--bogus"}, {"env", "--env"}, {"nosuch"}, {}}) {
        ToolRun r = runTool(args, scratch.path(), scratch);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_EQ(r.out, "");
    }
}

TEST(VistraToolEnv, MissingEnvironmentFileStillPrintsTheDefaults) {
    TempDir scratch;
    ToolRun r = runTool({"env", "--env", scratch.file("none.set"), "UNIT", "TEMP_PATH"}, scratch.path(), scratch);
    EXPECT_EQ(r.status, 1); // printed, but a run on the defaults is not a success
    EXPECT_EQ(r.out, "UNIT=m\nTEMP_PATH=../../orven/temp\n");
}

TEST(VistraToolInfo, DemoLandscapeLoadsWithItsTreeAndNoErrors) {
    TempDir scratch;
    ToolRun r = runTool({"info", "--env", "odbms.set", "odb/geometry/demo.geo", "--json"}, VISTRA_DATA_DIR, scratch);
    ASSERT_EQ(r.status, 0);
    // A few facts of the demo file, checked in the JSON text.
    EXPECT_NE(r.out.find("\"roots\":[\"DEMO\"]"), std::string::npos) << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("\"name\":\"TERRAIN\",\"type\":0,\"source\":\"unknown\",\"args\":[\"&GROUND\",\"地形\"],"
                         "\"faces\":1600"),
              std::string::npos);
    EXPECT_NE(r.out.find("\"name\":\"TR0.CROWN\""), std::string::npos);
    EXPECT_NE(r.out.find("\"errors\":[]"), std::string::npos);
    EXPECT_NE(r.out.find("\"leaves.sgi\""), std::string::npos);
}

TEST(VistraToolInfo, JsonCarriesGroupsLinksMatricesErrorsAndMessages) {
    TempDir scratch;
    scratch.mkdir("temp");
    std::string env = scratch.write("odbms.set", "HOME_PATH=" + scratch.path() + "\nTEMP_PATH=temp\nBIN_PATH=" +
                                                     std::string(VISTRA_DATA_DIR) + "/orven/bin\n");
    scratch.write("part.geo", "P=GROUP(x);");
    std::string file = scratch.write("model.geo",
                                     "V1=COORD(35123.456,0.1,0);V2=COORD(1,0,0);V3=COORD(0,1,0);P1=VERTEX(V1);"
                                     "P2=VERTEX(V2);P3=VERTEX(V3);F=FACE(P1,P2,P3);L=LINE(P1,P2);\n"
                                     "A=GROUP(\"a b;\\c\");GROUP_FACE(A,F);GROUP_LINE(A,L);M=MATERIAL(brick);"
                                     "GROUP_MATERIAL(A,M);B=FILE(part.geo);K=LINK(A,B);\n"
                                     "LINK_XFORM(K,LOAD,TRANSLATE,5,6,7);\nX=nosuch(1);\nC=FILE(missing.geo);\n");
    ToolRun r = runTool({"info", "--env", env, file, "--json"}, scratch.path(), scratch);
    ASSERT_EQ(r.status, 1); // the reader's errors are reported in the JSON and in the status
    EXPECT_NE(r.out.find("\"name\":\"A\",\"type\":0,\"source\":\"unknown\",\"args\":[\"a b;\\\\c\"],\"faces\":1,"
                         "\"lines\":1,\"concave\":0,\"points\":5,\"material\":\"brick\",\"texture\":null,"
                         "\"bbox\":[0,0,0,35123.456,1,0],\"children\":[{\"child\":\"B\",\"matrix\":[1,0,0,0,0,1,0,0,0,"
                         "0,1,0,5,6,7,1]}]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"code\":20002,\"detail\":\"nosuch\",\"location\":\"<" + file + "#4>\"}"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"code\":20009,\"detail\":\"missing.geo\""), std::string::npos);
    EXPECT_NE(r.out.find("\"name\":\"B.P\""), std::string::npos);
    EXPECT_NE(r.out.find("\"roots\":[\"A\",\"C\"]"), std::string::npos);
}

TEST(VistraToolInfo, UnreadableFileAndBadUsage) {
    TempDir scratch;
    EXPECT_EQ(runTool({"info", scratch.file("none.geo")}, scratch.path(), scratch).status, 1);
    EXPECT_EQ(runTool({"info"}, scratch.path(), scratch).status, 2);
    EXPECT_EQ(runTool({"info", "a.geo", "b.geo"}, scratch.path(), scratch).status, 2);
    EXPECT_EQ(runTool({"info", "--xml", "a.geo"}, scratch.path(), scratch).status, 2);
}

// The command registry as scripts see it: every menu entry once, by identifier, with whether it runs
// without the window.
TEST(VistraToolCommands, ListsEveryCommandWithItsMenuPathAndWhereItRuns) {
    TempDir scratch;
    ToolRun r = runTool({"commands", "--json"}, scratch.path(), scratch);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("{\"id\":32787,\"menu\":[\"ﾌｧｲﾙ(&F)\",\"上書き保存...\"],\"withoutWindow\":true"),
              std::string::npos)
        << r.out;
    // Tool windows need the desktop window; unbuilt entries are listed too.
    EXPECT_NE(r.out.find("{\"id\":32811,\"menu\":[\"編集(&E)\",\"移動/回転/スケール...\"],\"withoutWindow\":false"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"id\":32798,"), std::string::npos);
    EXPECT_NE(r.out.find("\"help\":\"mainfrm.txt\""), std::string::npos);
    // Text: one line per command.
    r = runTool({"commands"}, scratch.path(), scratch);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("32807  yes  表示(&V) > 透視図\n"), std::string::npos) << r.out;
    EXPECT_EQ(runTool({"commands", "extra"}, scratch.path(), scratch).status, 2);
}

// The works yard of the bundled store: its parts are made by the generator programs when it is read.
TEST(VistraToolInfo, TheYardSceneIsBuiltByTheGeneratorPrograms) {
    TempDir scratch;
    ToolRun r = runTool({"info", "--env", "odbms.set", "odb/scene/yard.scn"}, VISTRA_DATA_DIR, scratch);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* part : {"OFFICE.CUBE ", "TANK.CYLINDER ", "SAND.CONE ", "BEAM1.HSTEEL ", "BEAM2.HSTEEL ",
                             "POST1.FLATCYLI "})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    // Every part has faces: none stands for a failed run.
    EXPECT_EQ(r.out.find("ERROR "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("EMPTY "), std::string::npos) << r.out;
}

// The menus' check marks and keys come from the registry, so scripts see them too: the modes are
// checkable (none shown without a window), other entries are not; Esc and Delete are the keys of
// clear and delete.
TEST(VistraToolCommands, ListsCheckMarksAndKeys) {
    TempDir scratch;
    const ToolRun r = runTool({"commands", "--json"}, scratch.path(), scratch);
    ASSERT_EQ(r.status, 0);
    auto entry = [&](int id) {
        const auto at = r.out.find("{\"id\":" + std::to_string(id) + ",");
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('}', at) - at);
    };
    for (int id : {32807, 32817, 32843, 32808, 32840, 32809})
        EXPECT_NE(entry(id).find("\"checked\":false"), std::string::npos) << entry(id);
    EXPECT_NE(entry(32822).find("\"checked\":null"), std::string::npos) << entry(32822);
    EXPECT_NE(entry(32829).find("\"shortcuts\":[\"Esc\"]"), std::string::npos) << entry(32829);
    EXPECT_NE(entry(32816).find("\"shortcuts\":[\"Delete\"]"), std::string::npos) << entry(32816);
    EXPECT_NE(entry(32810).find("\"help\":\"Grid.txt\""), std::string::npos) << entry(32810);
}

// The works yard refers to the demo landscape (which includes the house and the trees) and runs five
// generator programs.
TEST(VistraToolRefs, ListsIncludedFilesThenGeneratorsThenTheirFiles) {
    TempDir scratch;
    ToolRun r = runTool({"refs", "--env", "odbms.set", "odb/scene/yard.scn"}, VISTRA_DATA_DIR, scratch);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string geometry = platform::canonicalPath(VISTRA_DATA_DIR) + "/odb/geometry/";
    const auto separator = r.out.find("\t----------------------------\n");
    ASSERT_NE(separator, std::string::npos) << r.out;
    const std::string files = r.out.substr(0, separator);
    for (const char* name : {"demo.geo", "house.geo", "tree.geo"})
        EXPECT_NE(files.find("\t" + geometry + name + "\n"), std::string::npos) << name << "\n" << r.out;
    EXPECT_EQ(files.find("CUBE"), std::string::npos);
    EXPECT_NE(r.out.find("\t----------------------------\n\tCONE\n\tCUBE\n\tCYLINDER\n\tFLATCYLI\n\tHSTEEL\n"
                         "\t----------------------------\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(runTool({"refs"}, scratch.path(), scratch).status, 2);
}
