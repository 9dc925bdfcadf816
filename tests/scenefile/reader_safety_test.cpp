// What a hostile or damaged file must not do through the reader: delete files, write files outside
// its own directory or over files it did not make, hide a statement it cut short, carry numbers that
// are not finite into the model, or make the reader block or grow without bound.
#include "scene_fixture.h"

#include "scenefile/document.h"

#include "platform/paths.h"

#include "source_file.h"
#include "statements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {
const std::string kFixtures = VISTRA_SOURCE_DIR "/tests/fixtures/reader/";

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
} // namespace

using ReaderSafety = SceneStatementTest;

TEST_F(ReaderSafety, ReadingDeletesOnlyGeneratorOutputThisProcessRegistered) {
    const std::string statements = "G=GROUP();";
    const std::string unregistered = dir.write("temp/gen.s01", statements);
    const std::string victim = dir.write("victim.sh", statements);
    const std::string target = dir.write("temp/real.s03", statements);
    ASSERT_EQ(::symlink("real.s03", dir.file("temp/alias.s04").c_str()), 0);
    const std::string registered = dir.write("temp/made.s05", statements);
    ASSERT_TRUE(i3RegisterGeneratorOutput(registered));
    ASSERT_TRUE(i3RegisterGeneratorOutput(target));
    // Registered, then replaced by another file under the same name: not the file that was made.
    const std::string replaced = dir.write("temp/swap.s06", statements);
    ASSERT_TRUE(i3RegisterGeneratorOutput(replaced));
    ASSERT_EQ(::unlink(replaced.c_str()), 0);
    dir.write("temp/swap.s06", statements + "H=GROUP();");

    ASSERT_EQ(run("A=FILE(gen.s01);B=FILE(../victim.sh);C=FILE(alias.s04);D=FILE(\"./../temp/real.s03\");"
                  "E=FILE(swap.s06);F=FILE(made.s05);"),
              1);
    EXPECT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_TRUE(exists(unregistered));
    EXPECT_TRUE(exists(victim));
    EXPECT_TRUE(exists(dir.file("temp/alias.s04")));
    EXPECT_TRUE(exists(replaced));
    // Another spelling of a registered path is the same file: read once, then gone.
    EXPECT_FALSE(exists(target));
    EXPECT_FALSE(exists(registered));
    EXPECT_EQ(childNames(d3FindGroup("F")), std::vector<std::string>{"F.G"});
    EXPECT_FALSE(i3IsGeneratorOutput(registered));
}

TEST_F(ReaderSafety, OutputWritesOnlyPlainNamesBesideTheDocument) {
    dir.mkdir("doc");
    dir.mkdir("doc/sub");
    dir.write("secret.geo", "keep\n");
    ASSERT_EQ(::symlink("../secret.geo", dir.file("doc/link.geo").c_str()), 0);
    const std::string doc = dir.write("doc/doc.geo", "G=GROUP();\n"
                                                     "\"../outside.geo\"=OUTPUT(G);\n"
                                                     "\"" + dir.file("absolute.geo") + "\"=OUTPUT(G);\n"
                                                     "\"sub/inner.geo\"=OUTPUT(G);\n"
                                                     "\"sub\\\\inner.geo\"=OUTPUT(G);\n"
                                                     "..=OUTPUT(G);\n"
                                                     "\"C:x.geo\"=OUTPUT(G);\n"
                                                     "link.geo=OUTPUT(G);\n"
                                                     "sub=OUTPUT(G);\n"
                                                     "beside.geo=OUTPUT(G);\n"
                                                     "H=GROUP();\n"
                                                     "beside.geo=OUTPUT(H);\n");
    z3LoadMessageText("I 3393 書き出し:%s\n");
    ASSERT_NE(i3ReadGeometryFile(doc), nullptr);
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_OUTPUT_NAME, I3_ERR_OUTPUT_NAME, I3_ERR_OUTPUT_NAME,
                                         I3_ERR_OUTPUT_NAME, I3_ERR_OUTPUT_NAME, I3_ERR_OUTPUT_NAME,
                                         I3_ERR_OUTPUT_EXISTS, I3_ERR_OUTPUT_EXISTS}));
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].location, "<" + doc + "#" + std::to_string(i + 2) + ">") << i;
    for (const char* name : {"outside.geo", "absolute.geo", "doc/sub/inner.geo", "doc/sub\\inner.geo", "doc/C:x.geo"})
        EXPECT_FALSE(exists(dir.file(name))) << name;
    EXPECT_EQ(testing_support::readWhole(dir.file("secret.geo")), "keep\n");
    // The same read may write its own file again.
    EXPECT_EQ(testing_support::readWhole(dir.file("doc/beside.geo")), "# (ip ver.)Vistra 2.051 \n\tH = GROUP();\n");
    int notes = 0;
    for (const MessageBoxRequest& box : state.ui.boxes) notes += box.text.find(dir.file("doc/beside.geo")) != std::string::npos;
    EXPECT_EQ(notes, 2);
    // A later read did not create it: refused, the file stays.
    errors.clear();
    d3Initialize();
    ASSERT_NE(i3ReadGeometryFile(dir.write("doc/again.geo", "G=GROUP();beside.geo=OUTPUT(G);")), nullptr);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_OUTPUT_EXISTS});
    EXPECT_EQ(testing_support::readWhole(dir.file("doc/beside.geo")), "# (ip ver.)Vistra 2.051 \n\tH = GROUP();\n");
    for (const std::string& name : platform::listDirectory(dir.file("doc")))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(ReaderSafety, OutputOfAnIncludedFileGoesBesideThatFileAndCanBeTurnedOff) {
    geometryFile("part.geo", "P=GROUP();made.geo=OUTPUT(P);");
    ASSERT_EQ(run("A=FILE(part.geo);"), 1);
    EXPECT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_NE(testing_support::readWhole(dir.file("odb/geometry/made.geo")).find("P = GROUP();"), std::string::npos);

    i3SetOutputAllowed(false);
    ASSERT_EQ(run("G=GROUP();off.geo=OUTPUT(G);off.scn=OUTPUT_SCENE();"), 1);
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_OUTPUT_NOT_ALLOWED, I3_ERR_OUTPUT_NOT_ALLOWED}));
    EXPECT_FALSE(exists(dir.file("off.geo")));
    EXPECT_FALSE(exists(dir.file("off.scn")));
    i3ResetReader();
    EXPECT_TRUE(i3OutputAllowed());
}

TEST_F(ReaderSafety, AStatementCutShortByTheEndOfTheFileIsReportedWhereItBegan) {
    struct Case {
        const char* fixture;
        int line;
        const char* detail;
    } cases[] = {
        {"truncated.doc", 2, "H=GROUP(a,b"},
        {"unclosed_quote.doc", 2, "H=GROUP(open quote);\nK=GROUP();\n"},
    };
    for (const Case& c : cases) {
        errors.clear();
        d3Initialize();
        const std::string path = dir.write(c.fixture, testing_support::readWhole(kFixtures + c.fixture));
        EXPECT_NE(i3ReadGeometryFile(path), nullptr) << c.fixture;
        ASSERT_EQ(codes(), std::vector<int>{I3_ERR_UNFINISHED_STATEMENT}) << c.fixture;
        EXPECT_EQ(errors[0].location, "<" + path + "#" + std::to_string(c.line) + ">");
        EXPECT_EQ(errors[0].detail, c.detail);
        EXPECT_NE(d3FindGroup("G"), nullptr);
        // The same through FILE.
        errors.clear();
        geometryFile(std::string(c.fixture) + ".geo", testing_support::readWhole(kFixtures + c.fixture));
        ASSERT_EQ(run(std::string("I=FILE(\"") + c.fixture + ".geo\");"), 1);
        EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNFINISHED_STATEMENT}) << c.fixture;
    }
    // Text handed over without a file keeps waiting for the rest of its statement.
    errors.clear();
    EXPECT_EQ(run("X=GROUP("), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReaderSafety, NumbersThatAreNotFiniteAreRefused) {
    ASSERT_EQ(run("K0=GROUP();K1=GROUP();K=LINK(K0,K1);L=LIGHT(PARALLEL,0,0,1,0,1,1,1);"), 1);
    struct Case {
        const char* statement;
        const char* detail;
    } cases[] = {
        {"V=COORD(nan,0,0);", "nan"},
        {"V=COORD(0,1e999,0);", "1e999"},
        {"V=COORD(0,0,-inf);", "-inf"},
        {"V=COORD(0,0,0x1p99999);", "0x1p99999"},
        {"N=NORMAL(INF,0,1);", "INF"},
        {"T=TCOORD(0,1e39);", "1e39"}, // finite as a double, not as the float it is kept in
        {"C=COLOR(1,NaN,0);", "NaN"},
        {"C=COLOR(1,0,0,-1e300);", "-1e300"},
        {"LINK_XFORM(K,LOAD,TRANSLATE,1,infinity,0);", "infinity"},
        {"LINK_XFORM(K,POST,MATRIX,1,0,0,0,0,1,0,0,0,0,1,0,0,0,nan,1);", "nan"},
        {"LINK_XFORM(K,PRE,ROTATE_X,-1e400);", "-1e400"},
        {"CA=CAMERA(0,0,0,1,1,1,0,0,1,45,1.5,nan,1000);", "nan"},
        {"LI=LIGHT(POINT,0,0,1e50,0,1,1,1);", "1e50"},
        {"TI=TIME(inf);", "inf"},
    };
    const D3Matrix before = d3FindGroup("K0")->children[0]->matrix;
    for (const Case& c : cases) {
        errors.clear();
        ASSERT_EQ(run(c.statement), 1);
        ASSERT_EQ(codes(), std::vector<int>{I3_ERR_BAD_NUMBER}) << c.statement;
        EXPECT_EQ(errors[0].detail, c.detail) << c.statement;
    }
    for (const char* name : {"V", "N", "T", "C"}) {
        for (int kind : {I3K_COORD, I3K_NORMAL, I3K_TCOORD, I3K_COLOR}) {
            EXPECT_LT(ctx.symbols.find(kind, name), 0) << name;
        }
    }
    EXPECT_EQ(d3FindGroup("K0")->children[0]->matrix, before);
    EXPECT_LT(ctx.symbols.find(I3K_CAMERA, "CA"), 0);
    // Large finite values are fine where they are kept as doubles.
    errors.clear();
    ASSERT_EQ(run("V=COORD(1e300,-1e300,0);C=COLOR(1,0.5,0);"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReaderSafety, IncludesNestedTooDeepReportTheLimitNotACycle) {
    for (int i = 0; i < 70; ++i)
        geometryFile("n" + std::to_string(i) + ".geo", "G=GROUP();N=FILE(n" + std::to_string(i + 1) + ".geo);");
    geometryFile("n70.geo", "G=GROUP();");
    ASSERT_EQ(run("A=FILE(n0.geo);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_INCLUDE_TOO_DEEP});
    EXPECT_EQ(errors[0].detail, dir.file("odb/geometry/n64.geo"));
    EXPECT_NE(i3ErrorText(I3_ERR_INCLUDE_TOO_DEEP), i3ErrorText(I3_ERR_CIRCULAR_REFERENCE));
}

TEST_F(ReaderSafety, OnlyRegularFilesAreRead) {
    I3SourceFile source;
    std::string why;
    EXPECT_FALSE(source.open("/dev/zero", &why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_FALSE(source.open(dir.path(), &why));
    EXPECT_FALSE(readGeometryDocument("/dev/zero"));

    // A FIFO named by FILE is refused without waiting for a writer. The writer thread opens its end
    // (blocking until some reader opens) and gives a statement: a reader that read FIFOs would
    // take it.
    const std::string fifo = dir.file("odb/geometry/pipe.geo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // When the reader opened the FIFO only to close it again, the write finds no reader: that must
        // end the write (EPIPE), not the test process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const char text[] = "G=GROUP();\n";
        (void)!::write(fd, text, sizeof text - 1);
        ::close(fd);
    });
    ASSERT_EQ(run("A=FILE(pipe.geo);"), 1);
    // Release the writer whether or not the reader opened the FIFO.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_CANNOT_OPEN});
    EXPECT_EQ(childNames(d3FindGroup("A")), std::vector<std::string>{"ERROR"});
}

TEST_F(ReaderSafety, LongLinesAreReadInPiecesAndOverlongStatementsAreSkipped) {
    // A line far over the line bound, with a quoted text across the cut between pieces: read as a
    // whole line.
    std::string line;
    for (int i = 0; i < 60; ++i) line += "G" + std::to_string(i) + "=GROUP(a,b);";
    line += "Q=GROUP(\"" + std::string(1500, 'q') + " x\");";
    ASSERT_GT(line.size(), 2 * I3_MAX_LINE);
    std::string path = dir.write("long.geo", "#" + std::string(3000, 'c') + "=NOPE();\n" + line + "\r\nH=GROUP();\n");
    EXPECT_NE(i3ReadGeometryFile(path), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front().text;
    EXPECT_NE(d3FindGroup("G59"), nullptr);
    EXPECT_EQ(strings(d3FindGroup("Q")), std::vector<std::string>{std::string(1500, 'q') + " x"});
    EXPECT_NE(d3FindGroup("H"), nullptr);

    // A statement over the statement bound is one error, where it began; reading resumes after its ";".
    d3Initialize();
    const std::string huge(I3_MAX_STATEMENT + 10, 'x');
    path = dir.write("huge.geo", "G=GROUP();\nL=GROUP(" + huge + ");H=GROUP();\n");
    EXPECT_NE(i3ReadGeometryFile(path), nullptr);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_STATEMENT_TOO_LONG});
    EXPECT_EQ(errors[0].location, "<" + path + "#2>");
    EXPECT_EQ(d3FindGroup("L"), nullptr);
    EXPECT_NE(d3FindGroup("H"), nullptr);
    // Text without any ";" at all: the same one error, nothing more at its end.
    errors.clear();
    path = dir.write("nosemicolon.geo", std::string(3 * I3_MAX_STATEMENT, 'y'));
    i3ReadGeometryFile(path);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_STATEMENT_TOO_LONG});
}

TEST_F(ReaderSafety, SavedFilesKeepSummitInclusionsAndMissingFileNotesStayOnce) {
    geometryFile("tree.geo", testing_support::readWhole(kFixtures + "tree.geo"));
    const std::string source = dir.write("doc.geo", testing_support::readWhole(kFixtures + "summit_and_missing.doc"));
    // The document is read under a scope, as the program reads one beside others.
    i3SetProcessScope("S");
    auto readAndWrite = [&](const std::string& from, const std::string& to) {
        i3ResetFileGroups();
        d3Initialize();
        i3ReadGeometryFile(from);
        std::vector<D3Group*> roots;
        d3ForEachRootGroup([&](D3Group* g) {
            roots.push_back(g);
            return 1;
        });
        EXPECT_EQ(i3WriteGroups(dir.file(to), roots, 0), 1);
        return testing_support::readWhole(dir.file(to));
    };
    const std::string first = readAndWrite(source, "first.geo");
    const std::string second = readAndWrite(dir.file("first.geo"), "second.geo");
    const std::string third = readAndWrite(dir.file("second.geo"), "third.geo");
    EXPECT_EQ(second, third);
    EXPECT_EQ(first, second);
    EXPECT_NE(third.find("T = FILE_SUMMIT(\"tree.geo\");"), std::string::npos) << third;
    EXPECT_NE(d3FindGroup("T"), nullptr);
    EXPECT_EQ(d3FindGroup("S.T"), nullptr);
    EXPECT_EQ(strings(d3FindGroup("S.M")), std::vector<std::string>{I3_NOT_FOUND_NOTE});
    i3SetProcessScope("");
}
