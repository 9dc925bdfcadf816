/*
 * Tests the FILE and FILE_SUMMIT statements, which read a geometry file into the current model,
 * along with the helpers i3LoadQmfg, i3ReadGeometryFile, i3DetachFileGroup and
 * i3QuoteGeometryName. Each test writes files into the fixture's odb/geometry directory and
 * interprets statement text with run. It then checks the resulting group tree by its scoped names,
 * the errors the hook recorded, and the message boxes captured by the fake UI. A file that is read
 * once is shared by later inclusions until it is detached. An answer queued on state.ui is used by
 * the next box that is shown.
 */
#include "reader_fixture.h"

#include "platform/paths.h"

namespace {
// LEAF and TRUNK are both linked under T, so T is the file's only root group; this is why an
// inclusion of this file expects exactly one child.
const std::string kTree = std::string(kSquare) + "LEAF=GROUP(&TREE3);GROUP_FACE(LEAF,F);TRUNK=GROUP();"
                                                 "T=GROUP();K1=LINK(T,LEAF);K2=LINK(T,TRUNK);";
} // namespace

TEST_F(StatementTest, IncludedFileRootsGoUnderTheContainerWithScopedNames) {
    geometryFile("tree.geo", kTree);
    // With scope "S", the container becomes S.A. The file's groups are named scope, then
    // container, then their own name, for example S.A.T.
    ASSERT_EQ(run("A=FILE(tree.geo);", "S"), 1);
    EXPECT_TRUE(errors.empty());
    D3Group* a = d3FindGroup("S.A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, D3_GROUP_FILE);
    EXPECT_EQ(a->source, "tree.geo");
    EXPECT_EQ(childNames(a), std::vector<std::string>{"S.A.T"});
    EXPECT_EQ(childNames(d3FindGroup("S.A.T")), (std::vector<std::string>{"S.A.LEAF", "S.A.TRUNK"}));
    const D3StatementCopy* st = d3GetGroupStatement(a);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->keyword, "FILE");
    EXPECT_EQ(st->args[0].text, "tree.geo");
    // The file name resolves under HOME_PATH, which SetUp pointed at the temporary directory.
    EXPECT_EQ(i3FileGroupPath(a), dir.file("odb/geometry/tree.geo"));
}

TEST_F(StatementTest, SummitInclusionIsNotScopedByTheContainer) {
    geometryFile("tree.geo", kTree);
    // Even under scope "S", a summit inclusion and the root it contains keep their bare names Q
    // and T.
    ASSERT_EQ(run("Q=FILE_SUMMIT(tree.geo);", "S"), 1);
    EXPECT_NE(d3FindGroup("Q"), nullptr);
    EXPECT_EQ(childNames(d3FindGroup("Q")), std::vector<std::string>{"T"});
}

TEST_F(StatementTest, TheSameFileIncludedTwiceSharesItsGroups) {
    geometryFile("tree.geo", kTree);
    ASSERT_EQ(run("A=FILE(tree.geo);B=FILE(tree.geo);"), 1);
    D3Group* a = d3FindGroup("A");
    D3Group* b = d3FindGroup("B");
    ASSERT_EQ(b->children.size(), 1u);
    // B links to the very group object made for A, so comparing the pointers shows that the
    // reading is shared.
    EXPECT_EQ(a->children[0]->child, b->children[0]->child);
    int leaves = 0;
    d3ForEachGroup([&](D3Group* g) {
        leaves += g->name == "A.LEAF";
        return 1;
    });
    // Exactly one group is named A.LEAF, so the second inclusion made no copy of the file's
    // groups.
    EXPECT_EQ(leaves, 1);
}

TEST_F(StatementTest, MissingFileGivesAnErrorChildAndReadingGoesOn) {
    ASSERT_EQ(run("A=FILE(nothere.geo);B=GROUP();"), 1);
    // The detail holds the name as written in the statement, and the following statement B is
    // still read.
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_CANNOT_OPEN});
    EXPECT_EQ(errors[0].detail, "nothere.geo");
    D3Group* a = d3FindGroup("A");
    ASSERT_EQ(childNames(a), std::vector<std::string>{"ERROR"});
    EXPECT_EQ(a->children[0]->child->source, "not exist");
    EXPECT_EQ(strings(a), std::vector<std::string>{"そんなファイル見付からない"});
    EXPECT_NE(d3FindGroup("B"), nullptr);
}

TEST_F(StatementTest, FileWithoutGroupsGivesAnEmptyChild) {
    // kSquare has geometry but no GROUP statement, so the file yields no root groups.
    geometryFile("bare.geo", kSquare);
    ASSERT_EQ(run("A=FILE(bare.geo);"), 1);
    D3Group* a = d3FindGroup("A");
    ASSERT_EQ(childNames(a), std::vector<std::string>{"EMPTY"});
    EXPECT_EQ(a->children[0]->child->source, "no contents");
}

TEST_F(StatementTest, AFileThatIncludesItselfIsRefused) {
    geometryFile("self.geo", "G=GROUP();X=FILE(self.geo);");
    ASSERT_EQ(run("A=FILE(self.geo);"), 1);
    // For a direct self-inclusion, the detail is the resolved full path of the file.
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_SELF_INCLUSION});
    EXPECT_EQ(errors[0].detail, dir.file("odb/geometry/self.geo"));
    geometryFile("ping.geo", "P=FILE(pong.geo);");
    geometryFile("pong.geo", "Q=FILE(ping.geo);");
    // The errors are cleared so that codes() holds only the errors of the two-file cycle.
    errors.clear();
    ASSERT_EQ(run("B=FILE(ping.geo);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_SELF_INCLUSION});
}

TEST_F(StatementTest, PositionalParametersReachTheIncludedFile) {
    geometryFile("param.geo", "G=GROUP($1,$2);");
    ASSERT_EQ(run("A=FILE(param.geo, 1.5, leaf);"), 1);
    // $1 and $2 take the FILE arguments that follow the file name.
    EXPECT_EQ(strings(d3FindGroup("A.G")), (std::vector<std::string>{"1.5", "leaf"}));
    geometryFile("bad.geo", "G=GROUP($3);H=GROUP($0);");
    ASSERT_EQ(run("B=FILE(bad.geo, 1, 2);"), 1);
    // With two arguments, $3 is out of range and $0 is refused; each gives one error.
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_BAD_PARAMETER, I3_ERR_BAD_PARAMETER}));
}

TEST_F(StatementTest, DuplicateContainerNameAsksWhatToDo) {
    geometryFile("tree.geo", kTree);
    ASSERT_EQ(run("A=GROUP();"), 1);
    state.ui.queueAnswer(MbAnswer::Retry);
    // B is made without a box. Only A clashes with the existing group, and the queued Retry leads
    // to a container named A_.
    ASSERT_EQ(run("B=FILE(tree.geo);A=FILE(tree.geo);"), 1);
    EXPECT_NE(d3FindGroup("A_"), nullptr);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "R3oreduz");
    EXPECT_EQ(state.ui.boxes[0].buttons, MbButtons::AbortRetryIgnore);
    EXPECT_NE(state.ui.boxes[0].text.find("貴殿指定の名称は使用済"), std::string::npos);

    state.ui.queueAnswer(MbAnswer::Abort);
    // Abort makes the whole interpretation return 0.
    EXPECT_EQ(run("A=FILE(tree.geo);"), 0);
    state.ui.queueAnswer(MbAnswer::Closed);
    I3Context other;
    EXPECT_EQ(i3Interpret(other, "A=FILE(tree.geo);", ""), 0); // a closed box reads nothing either
}

TEST_F(StatementTest, AFailingLineInsideAnIncludedFileAsks) {
    geometryFile("broken.geo", "G=GROUP();\nCLEAR(1);\nH=GROUP();\n");
    // With the hook returning 0, the failing CLEAR(1) line raises the box whose answer is queued
    // next.
    hookResult = 0; // every error stops the reading of its text
    state.ui.queueAnswer(MbAnswer::Ignore);
    ASSERT_EQ(run("A=FILE(broken.geo);"), 1);
    // Ignore skips only the failing line, so H is still read after it.
    EXPECT_EQ(childNames(d3FindGroup("A")), (std::vector<std::string>{"A.G", "A.H"}));
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "R3oreduz:i3_file()");
    EXPECT_NE(state.ui.boxes[0].text.find("[CLEAR(1);]"), std::string::npos) << state.ui.boxes[0].text;

    // Retry keeps what the file gave up to the failing line; Abort fails the including statement.
    geometryFile("broken2.geo", "G=GROUP();\nCLEAR(1);\nH=GROUP();\n");
    geometryFile("broken3.geo", "G=GROUP();\nCLEAR(1);\nH=GROUP();\n");
    state.ui.queueAnswer(MbAnswer::Retry);
    EXPECT_EQ(run("B=FILE(broken2.geo);"), 1);
    EXPECT_EQ(d3FindGroup("B.H"), nullptr);
    state.ui.queueAnswer(MbAnswer::Abort);
    EXPECT_EQ(run("C=FILE(broken3.geo);"), 0);
    // Reading the same file again shares the complete first reading.
    ASSERT_EQ(run("D=FILE(broken.geo);"), 1);
    // The first reading of broken.geo completed, so D is linked to the same root as A.
    EXPECT_EQ(d3FindGroup("D")->children[0]->child, d3FindGroup("A")->children[0]->child);
}

TEST_F(StatementTest, ResetInsideAnIncludedFileIsRefused) {
    geometryFile("reset.geo", "G=GROUP();RESET();H=GROUP();");
    ASSERT_EQ(run("A=FILE(reset.geo);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_NOT_IMPLEMENTED});
    // The RESET line is reported and skipped, and the groups on either side of it are still made.
    EXPECT_EQ(childNames(d3FindGroup("A")), (std::vector<std::string>{"A.G", "A.H"}));
}

TEST_F(StatementTest, GeometryFilesAreFoundThroughCollectionsAndTheUserDirectory) {
    dir.write("jireidb/geometry/case.geo", "G=GROUP(jirei);");
    dir.write("mine/House.GEO", "G=GROUP(user);");
    ASSERT_EQ(run("A=FILE(case.geo);"), 1);
    // case.geo is not in odb/geometry, so it is found in the jireidb collection.
    EXPECT_EQ(strings(d3FindGroup("A.G")), std::vector<std::string>{"jirei"});
    dbSetUserGeometryDirectory(dir.file("mine"));
    ASSERT_EQ(run("B=FILE(house.geo);"), 1); // case-insensitive fallback
    EXPECT_EQ(strings(d3FindGroup("B.G")), std::vector<std::string>{"user"});
    // A quoted absolute path is used as given.
    ASSERT_EQ(run("C=FILE(\"" + dir.file("mine/House.GEO") + "\");"), 1);
    EXPECT_EQ(childNames(d3FindGroup("C")).size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(StatementTest, GeneratorsAndUrlsCannotBeOpenedYet) {
    ASSERT_EQ(run("A=FILE(CUBE,1,2,3);B=FILE(http://example.invalid/a.geo);"), 1);
    // A generator name with its numbers and a URL each give one CANNOT_OPEN error, and the
    // container gets an ERROR child as it does for a missing file.
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_CANNOT_OPEN, I3_ERR_CANNOT_OPEN}));
    EXPECT_EQ(childNames(d3FindGroup("A")), std::vector<std::string>{"ERROR"});
}

TEST_F(StatementTest, LoadQmfgReadsTheFirstFileAsQmfgAndLaterOnesByLabel) {
    const std::string tree = geometryFile("tree.geo", kTree);
    // The label X is not used for the first load: its group is named QMFG and holds the file's
    // roots.
    D3Group* first = i3LoadQmfg("X", tree);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "QMFG");
    EXPECT_EQ(childNames(first), std::vector<std::string>{"T"});
    const std::string other = geometryFile("other.geo", "O=GROUP();");
    D3Group* second = i3LoadQmfg("Y", other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "Y");
    // The same file again: the QMFG root is refused.
    z3LoadMessageText("W 3391 既に読込済み\nW 3392 現在の文書\n");
    EXPECT_EQ(i3LoadQmfg("Z", tree), nullptr);
    EXPECT_EQ(state.ui.boxes.back().caption, "警告 (3391)");
}

TEST_F(StatementTest, ReadGeometryFileReturnsTheFirstRoot) {
    const std::string path = geometryFile("roots.geo", "A=GROUP();B=GROUP();C=GROUP();K=LINK(B,A);");
    D3Group* g = i3ReadGeometryFile(path);
    ASSERT_NE(g, nullptr);
    // A is linked under B, so B is the first root in file order, ahead of C.
    EXPECT_EQ(g->name, "B");
    EXPECT_EQ(i3ReadGeometryFile(dir.file("none.geo")), nullptr);
}

TEST_F(StatementTest, DetachMarksTheFileGroupAboveAGroup) {
    geometryFile("tree.geo", kTree);
    ASSERT_EQ(run("A=FILE(tree.geo);"), 1);
    // The call is made on a nested group, and it is the enclosing file container A that is marked.
    i3DetachFileGroup(d3FindGroup("A.LEAF"));
    EXPECT_EQ(d3FindGroup("A")->type, D3_GROUP_DETACHED);
    // A detached group is no longer shared.
    ASSERT_EQ(run("B=FILE(tree.geo);"), 1);
    EXPECT_NE(d3FindGroup("B")->children[0]->child, d3FindGroup("A")->children[0]->child);
}

TEST_F(StatementTest, QuotingGeometryNames) {
    EXPECT_EQ(i3QuoteGeometryName("tree"), "tree.geo");
    // A name with no extension gets .geo, and a name with a space is then put in quotes.
    EXPECT_EQ(i3QuoteGeometryName("my tree"), "\"my tree.geo\"");
    EXPECT_EQ(i3QuoteGeometryName("\"my tree\""), "\"my tree\"");
    // A name that already has an extension is returned unchanged.
    EXPECT_EQ(i3QuoteGeometryName("a.b"), "a.b");
}
