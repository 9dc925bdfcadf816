/*
 * These tests cover the environment-settings reader through its public calls. The first query to
 * e3GetEnvParam loads the file named by ORVEN_ENV, or else odbms.set in the current directory. It
 * applies defaults first, then returns a per-key slot holding text, ints or floats. Tests create a
 * CleanState so the loaded flag, the slots, the catalogue and the recorded UI boxes start empty.
 * EnvFile writes a file into a TempDir and forces the load. Directory values resolve relative text
 * below HOME_PATH, and a relative HOME_PATH resolves below the file's own directory. Reading
 * problems show up both as boxes in state.ui and as the list from e3GetLoadProblems.
 */
#include "env/config/environment.h"

#include "env/config/message_catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// Caption the reader uses when a file it tried could not be opened. It is the second caption when
// nothing is found, and both captions when ORVEN_ENV names a missing file.
const char* const kOpenFail = "環境変数 ORVEN_ENV で指定された環境設定ﾌｧｲﾙが開かない。以後の動作は保証されない";

// Returns "<unset>" both for an out-of-range key (null slot) and for a slot whose text is empty,
// so set and unset keys compare with one EXPECT_EQ.
std::string text(EnvKey key) {
    EnvSlot* s = e3GetEnvParam(key);
    return s && s->text ? *s->text : std::string("<unset>");
}

// Points ORVEN_ENV at a file with `content` and runs the first query.
struct EnvFile {
    CleanState state;
    TempDir dir;
    // CleanState is declared first, so it exists before the directory is written and ORVEN_ENV is
    // set before the HOME_PATH query triggers the load. Anything the load reports is therefore
    // already recorded when a test body starts.
    explicit EnvFile(const std::string& content) {
        state.setOrvenEnv(dir.write("odbms.set", content));
        state.chdir(dir.path()); // keeps a stray odbms.set in the build tree out of the way
        e3GetEnvParam(EnvKey::HOME_PATH);
    }
};

} // namespace

// With no variable and no odbms.set in the empty current directory, the first box names the unset
// variable. The second carries the open-failure caption with empty text, because there is no path
// to name.
TEST(Environment, WithoutAnyFileTheDefaultsHoldAndBothMessagesAreShown) {
    CleanState state;
    TempDir empty;
    state.chdir(empty.path());
    EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_IMAGE), "../../odb/image");
    EXPECT_EQ(state.captions(), (std::vector<std::string>{"壊滅的災害発生E3env", kOpenFail}));
    EXPECT_EQ(state.ui.boxes[0].text, "環境変数 ORVEN_ENV が未設定。以後の動作は保証されない");
    EXPECT_EQ(state.ui.boxes[1].text, "");

    EXPECT_EQ(text(EnvKey::HOME_PATH), "../.."); // used as written
    // BIN_PATH still joins below the default HOME_PATH, giving "../../orven/bin". No file
    // directory was read, so nothing anchors the result.
    EXPECT_EQ(text(EnvKey::BIN_PATH), "../../orven/bin");
    EXPECT_EQ(text(EnvKey::UNIT), "m");
    // COLOR_PRINTER has no default, so its text stays empty.
    EXPECT_EQ(text(EnvKey::COLOR_PRINTER), "<unset>");
    EXPECT_EQ(text(EnvKey::DOUBLE_BUFFER), "ON");
    EXPECT_EQ(text(EnvKey::EMPHASIS_INDICATION_TYPE), "OUTLINE3");
    EXPECT_EQ(text(EnvKey::CLASS_FILE_ZAIRYO3), "zaicls/zai_c3.cls"); // file names are not resolved
    EXPECT_EQ(text(EnvKey::EXTERNAL_PATH), "../../APAINI");
    EXPECT_EQ(text(EnvKey::FILE_PATH_ZAIRYO_TEXTURE), "../../zaidb/texture");

    EnvSlot* window = e3GetEnvParam(EnvKey::WINDOW);
    // WINDOW holds four ints; all four defaults are checked at once.
    EXPECT_EQ((std::vector<int>(window->ints, window->ints + 4)), (std::vector<int>{50, 50, 500, 500}));
    EXPECT_EQ(e3GetEnvParam(EnvKey::SPHERE)->ints[0], 8);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SPHERE)->ints[1], 16);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SEGS)->ints[0], 16);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::GRID_SIZE)->floats[0], 1.0f);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::GRID_COLOR)->floats[3], 1.0f);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::CLEAR_COLOR)->floats[3], 0.0f);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::EMPHASIS_INDICATION_COLOR)->floats[0], 1.0f);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::EMPHASIS_INDICATION_COLOR)->floats[1], 0.0f);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SEARCH_MODE)->ints[0], 0);
    EXPECT_EQ(e3GetEnvParam(EnvKey::JIREI_HIYOU)->ints[0], 1000);
    EXPECT_EQ(e3GetEnvParam(EnvKey::YOUSO_KAKAKU)->ints[0], 100);
    EXPECT_EQ(state.ui.boxes.size(), 2u); // the file is looked for once
}

// Key indexes are fixed: index 0 is HOME_PATH, index 60 is EXTERNAL_PATH of directory type, and
// e3FindKey maps a name back to its index.
TEST(Environment, KeyTableKeepsItsOrder) {
    EXPECT_STREQ(e3KeyInfo(0).name, "HOME_PATH");
    EXPECT_STREQ(e3KeyInfo(21).name, "SEARCH_MODE");
    EXPECT_STREQ(e3KeyInfo(48).name, "FILE_PATH_TXT_DB");
    EXPECT_STREQ(e3KeyInfo(60).name, "EXTERNAL_PATH");
    EXPECT_EQ(e3KeyInfo(60).type, E3_DIRECTORY);
    EXPECT_EQ(e3FindKey("FILE_PATH_ZAIRYO_TEXTURE"), static_cast<int>(EnvKey::FILE_PATH_ZAIRYO_TEXTURE));
    EXPECT_EQ(e3FindKey("file_path_help"), -1); // keys are case-sensitive
    // For every index, the lookup by name must return that same index. That only holds if no two
    // keys share a name.
    for (int i = 0; i < E3_KEY_COUNT; ++i) EXPECT_EQ(e3FindKey(e3KeyInfo(i).name), i);
}

// An absolute HOME_PATH of "/orven" turns the default relative BIN_PATH "orven/bin" into
// "/orven/orven/bin". No box is shown because the file opened.
TEST(Environment, RelativeDirectoriesHangBelowHomePath) {
    EnvFile env("HOME_PATH=/orven\n");
    EXPECT_EQ(text(EnvKey::BIN_PATH), "/orven/orven/bin");
    EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_GEOMETRY), "/orven/odb/geometry");
    EXPECT_TRUE(env.state.ui.boxes.empty());
}

TEST(Environment, OldKeyNamesAreReadAsTheirCurrentNames) {
    // FILE_PATH_SCENE, TIMER_PATH and HELP_PATH are old names. Blanks around "=" and the trailing
    // ";" are dropped from the first value.
    EnvFile env("FILE_PATH_SCENE = /data/scn;\nTIMER_PATH=timer\nHELP_PATH=c:\\help\n");
    EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_SCENE), "/data/scn");
    // Relative values hang below the default HOME_PATH, itself below the file's directory.
    EXPECT_EQ(text(EnvKey::FILE_PATH_TIMER), env.dir.path() + "/../../timer");
    // A drive prefix means nothing here: the value is relative like any other.
    EXPECT_EQ(text(EnvKey::FILE_PATH_HELP), env.dir.path() + "/../../c:/help");
    EXPECT_TRUE(env.state.ui.boxes.empty());
}

TEST(Environment, BackslashDirectoriesAreAbsoluteAndTurnedToSlashes) {
    // A value starting with a backslash counts as absolute, so "\\server\share\dxf" becomes
    // "//server/share/dxf". "snap\shots" only has a backslash inside, so it stays relative and
    // joins below the home.
    EnvFile env("FILE_PATH_DXF=\\\\server\\share\\dxf\nFILE_PATH_SNAPSHOT=snap\\shots\n");
    EXPECT_EQ(text(EnvKey::FILE_PATH_DXF), "//server/share/dxf");
    EXPECT_EQ(text(EnvKey::FILE_PATH_SNAPSHOT), env.dir.path() + "/../../snap/shots");
}

TEST(Environment, ResolvingTwiceGivesTheSameText) {
    EnvFile env("HOME_PATH=/h\n");
    // The second query must return the same slot without prepending HOME_PATH again. Here
    // "yousodb/image" below "/h" must stay "/h/yousodb/image".
    EnvSlot* first = e3GetEnvParam(EnvKey::FILE_PATH_YOUSO_IMAGE);
    std::string once = *first->text;
    EnvSlot* second = e3GetEnvParam(EnvKey::FILE_PATH_YOUSO_IMAGE);
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second->text, once);
    EXPECT_EQ(once, "/h/yousodb/image");
}

TEST(Environment, CollectionDirectoriesDeriveFromTheirBase) {
    // The JIREI scene and texture defaults hang below FILE_PATH_JIREI_DB, so "/cases" gives
    // "/cases/scene". The explicit relative JIREI_IMAGE "pictures" joins below HOME_PATH instead,
    // giving "/h/pictures". FILE_PATH_ZAIRYO_DB is set to empty text.
    EnvFile env("HOME_PATH=/h\nFILE_PATH_JIREI_DB=/cases\nFILE_PATH_JIREI_IMAGE=pictures\nFILE_PATH_ZAIRYO_DB=\n");
    EXPECT_EQ(text(EnvKey::FILE_PATH_JIREI_SCENE), "/cases/scene");
    EXPECT_EQ(text(EnvKey::FILE_PATH_JIREI_TEXTURE), "/cases/texture");
    EXPECT_EQ(text(EnvKey::FILE_PATH_JIREI_IMAGE), "/h/pictures");
    // An emptied base leaves its collection out instead of pointing at "/scene".
    EXPECT_EQ(text(EnvKey::FILE_PATH_ZAIRYO_SCENE), "<unset>");
}

// Two fresh environments are queried in opposite orders: base first, then derived first. Both give
// "/h/odb" and "/h/odb/geometry".
TEST(Environment, DerivedDirectoryDoesNotDependOnWhichKeyWasAskedFirst) {
    {
        EnvFile env("HOME_PATH=/h\n");
        EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_DB), "/h/odb");
        EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_GEOMETRY), "/h/odb/geometry");
    }
    {
        EnvFile env("HOME_PATH=/h\n");
        EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_GEOMETRY), "/h/odb/geometry");
        EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_DB), "/h/odb");
    }
}

TEST(Environment, SearchModeTakesOnlyItsFourWordsInEitherCase) {
    struct Case {
        const char* value;
        int mode;
    } cases[] = {{"AND", 0}, {"or", 1}, {"CLEAR", 2}, {"all", 3}, {"Or", 0}, {"OR ", 0}, {"", 0}};
    for (const Case& c : cases) {
        EnvFile env(std::string("SEARCH_MODE=") + c.value + "\n");
        EXPECT_EQ(e3GetEnvParam(EnvKey::SEARCH_MODE)->ints[0], c.mode) << c.value;
    }
}

TEST(Environment, ValuesRunToTheSemicolonAndKeepBlanksBeforeIt) {
    // Leading tabs and blanks around the key are skipped. The value starts after the blanks
    // following "=" and runs to ";", so "  mm ;" yields "mm ". Without a ";" it runs to the line
    // end and keeps its inner blanks.
    EnvFile env("\tUNIT \t=  mm ;comment\nCOLOR_PRINT=lpr -P color\nSCANNER=scan;\n");
    EXPECT_EQ(text(EnvKey::UNIT), "mm ");
    EXPECT_EQ(text(EnvKey::COLOR_PRINT), "lpr -P color");
    EXPECT_EQ(text(EnvKey::SCANNER), "scan");
}

TEST(Environment, NumbersScanInOrderAndKeepTheRestOnFailure) {
    // Numbers are scanned in order until one fails. WINDOW "10 20 x 40" stops at "x", so the last
    // two ints keep 500 and 500 and "40" is never read. SPHERE=4 replaces only its first int,
    // SEGS=abc leaves 16, and "2.5m" reads 2.5.
    EnvFile env("WINDOW = 10 20 x 40\nCLEAR_COLOR=0.5 0.25 1\nSPHERE=4\nSEGS=abc\nGRID_SIZE=2.5m\n"
                "JIREI_HIYOU=10000\nEMPHASIS_INDICATION_COLOR=0 1 0 0.5\n");
    EnvSlot* w = e3GetEnvParam(EnvKey::WINDOW);
    EXPECT_EQ((std::vector<int>(w->ints, w->ints + 4)), (std::vector<int>{10, 20, 500, 500}));
    EnvSlot* c = e3GetEnvParam(EnvKey::CLEAR_COLOR);
    EXPECT_FLOAT_EQ(c->floats[0], 0.5f);
    EXPECT_FLOAT_EQ(c->floats[1], 0.25f);
    EXPECT_FLOAT_EQ(c->floats[2], 1.0f);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SPHERE)->ints[0], 4);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SPHERE)->ints[1], 16);
    EXPECT_EQ(e3GetEnvParam(EnvKey::SEGS)->ints[0], 16);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::GRID_SIZE)->floats[0], 2.5f);
    EXPECT_EQ(e3GetEnvParam(EnvKey::JIREI_HIYOU)->ints[0], 10000);
    EXPECT_FLOAT_EQ(e3GetEnvParam(EnvKey::EMPHASIS_INDICATION_COLOR)->floats[3], 0.5f);
}

TEST(Environment, OnlyAHashInTheFirstColumnMarksAComment) {
    // The indented "# note = x" line is read as a key and boxed as "#", and NO_SUCH_KEY gets the
    // second box. GRID_SIZE without "=", the blank line, TEX_BASE_STYLE and DEBUG produce no box.
    EnvFile env("# HOME_PATH=/nowhere\n  # note = x\nGRID_SIZE\n\nTEX_BASE_STYLE=a\nDEBUG=1\nNO_SUCH_KEY=1\nUNIT=cm\n");
    EXPECT_EQ(env.state.captions(),
              (std::vector<std::string>{"odbms.set format undefined", "odbms.set format undefined"}));
    EXPECT_EQ(env.state.ui.boxes[0].text, "#");
    EXPECT_EQ(env.state.ui.boxes[1].text, "NO_SUCH_KEY");
    EXPECT_EQ(text(EnvKey::HOME_PATH), env.dir.path() + "/../.."); // the default, below the file's directory
    EXPECT_EQ(text(EnvKey::UNIT), "cm"); // reading goes on after a bad line
}

TEST(Environment, ALaterLineReplacesAnEarlierOne) {
    // Each line overwrites the slot, so the last UNIT wins. TEMP_PATH's default "orven/temp" lands
    // below the last HOME_PATH, "/b".
    EnvFile env("UNIT=cm\nUNIT=km\nHOME_PATH=/a\nHOME_PATH=/b\n");
    EXPECT_EQ(text(EnvKey::UNIT), "km");
    EXPECT_EQ(text(EnvKey::TEMP_PATH), "/b/orven/temp");
}

TEST(Environment, OverlongLinesAreRefusedWholeNotReadInPieces) {
    // The tail of an over-long line must not come back as a line of its own.
    std::string line = "UNIT=" + std::string(260, 'x') + "HOME_PATH=/evil";
    // The first line is over 260 characters. It gets one box and sets nothing, so UNIT keeps "m"
    // and HOME_PATH keeps its default, while the next line, SEGS=8, is still applied.
    EnvFile env(line + "\nSEGS=8\n");
    EXPECT_EQ(env.state.captions(), std::vector<std::string>{"odbms.set line too long"});
    EXPECT_EQ(text(EnvKey::UNIT), "m");
    EXPECT_EQ(text(EnvKey::HOME_PATH), env.dir.path() + "/../..");
    EXPECT_EQ(e3GetEnvParam(EnvKey::SEGS)->ints[0], 8);
}

TEST(Environment, Cp932FilesAreReadAsUtf8) {
    // "形状" in CP932 as a directory name.
    EnvFile env("HOME_PATH=/h\nFILE_PATH_HELP=\x8C\x60\x8F\xF3\n");
    EXPECT_EQ(text(EnvKey::FILE_PATH_HELP), "/h/形状");
}

// When ORVEN_ENV names a missing file, the first box names that path and the second says the
// current directory's odbms.set is used instead. That file is then read, so UNIT is "cwd".
TEST(Environment, UnreadableOrvenEnvIsNamedThenTheCurrentDirectoryServes) {
    CleanState state;
    TempDir dir;
    dir.write("odbms.set", "UNIT=cwd\n");
    state.chdir(dir.path());
    state.setOrvenEnv(dir.file("missing.set"));
    EXPECT_EQ(text(EnvKey::UNIT), "cwd");
    EXPECT_EQ(state.captions(), (std::vector<std::string>{kOpenFail, kOpenFail}));
    EXPECT_EQ(state.ui.boxes[0].text, dir.file("missing.set"));
    EXPECT_EQ(state.ui.boxes[1].text, "use odbms.set in cwd");
}

// ORVEN_ENV naming a directory is refused like a missing file. Both boxes carry the directory's
// path, and the current directory has no odbms.set, so UNIT keeps its default "m".
TEST(Environment, ADirectoryAsOrvenEnvIsNotAFile) {
    CleanState state;
    TempDir dir;
    state.chdir(dir.path());
    state.setOrvenEnv(dir.path());
    EXPECT_EQ(text(EnvKey::UNIT), "m");
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].text, dir.path());
    EXPECT_EQ(state.ui.boxes[1].text, dir.path());
}

// Before any catalogue is loaded, each out-of-range index returns null and shows its own box, and
// the file stays unread.
TEST(Environment, IndexesOutsideTheTableAreRefused) {
    {
        CleanState state;
        EXPECT_EQ(e3GetEnvParam(E3_KEY_COUNT), nullptr);
        EXPECT_EQ(e3GetEnvParam(-1), nullptr);
        EXPECT_EQ(state.captions(), (std::vector<std::string>{"壊滅的災害発生E3env", "壊滅的災害発生E3env"}));
        EXPECT_FALSE(e3IsLoaded()); // a bad index does not load the file
    }
    {
        EnvFile env("UNIT=m\n");
        // Once message 1068 is in the catalogue, the bad index is formatted into it and stored as
        // the pending message rather than shown.
        z3LoadMessageText("E 1068 未定義の環境変数(%s)です。\n");
        EXPECT_EQ(e3GetEnvParam(-5), nullptr);
        PendingMessage m = z3GetPending();
        EXPECT_TRUE(m.pending);
        EXPECT_EQ(m.number, 1068);
        EXPECT_EQ(m.text, "未定義の環境変数(-5)です。");
        EXPECT_TRUE(env.state.ui.boxes.empty()); // stored, not shown
    }
}

// dbSetString copies its text into the optional. A null text stores a marker string and leaves
// message 3372 pending.
TEST(Environment, SetStringCopiesAndReportsANullText) {
    CleanState state;
    z3LoadMessageText("E 3372 dbSetString に NULL が渡されました。\n");
    std::optional<std::string> slot;
    dbSetString(slot, "abc");
    EXPECT_EQ(slot, std::optional<std::string>("abc"));
    dbSetString(slot, nullptr);
    EXPECT_EQ(slot, std::optional<std::string>("<NULL dari dbSetString>"));
    EXPECT_EQ(z3GetPending().number, 3372);
}

// e3ClearEnv empties every slot (text unset, ints 0) but keeps the loaded flag. Later queries
// therefore neither reread the file nor restore defaults.
TEST(Environment, ClearForgetsValuesButTheFileIsNotReadAgain) {
    EnvFile env("UNIT=cm\n");
    EXPECT_EQ(text(EnvKey::UNIT), "cm");
    e3ClearEnv();
    EXPECT_TRUE(e3IsLoaded());
    EXPECT_EQ(text(EnvKey::UNIT), "<unset>");
    EXPECT_EQ(text(EnvKey::BIN_PATH), "<unset>");
    EXPECT_EQ(e3GetEnvParam(EnvKey::SEGS)->ints[0], 0);
}

// e3ParseEnvLine applies one line without any file once defaults are set. "SEGS = 24" is accepted
// and "HOME_PATH" without "=" is ignored silently. "=5" has an empty key and gives the only box,
// with empty text.
TEST(Environment, ParseLineWorksOnItsOwn) {
    CleanState state;
    e3SetDefaults();
    e3ParseEnvLine("SEGS = 24");
    e3ParseEnvLine("HOME_PATH");
    e3ParseEnvLine("=5");
    EXPECT_EQ(state.captions(), std::vector<std::string>{"odbms.set format undefined"});
    EXPECT_EQ(state.ui.boxes[0].text, "");
}

TEST(Environment, TheFileReadIsKnownAndATextIsCheckedAsTheReaderWouldTakeIt) {
    EnvFile env("HOME_PATH = /data\n");
    // e3GetEnvFilePath reports the file actually read, here the one ORVEN_ENV named.
    EXPECT_EQ(e3GetEnvFilePath(), env.dir.file("odbms.set"));
    const std::string text = "# comment = anything\n"
                             "HOME_PATH = /data\n"
                             "\n"
                             "no equals sign here\n"
                             "HELP_PATH = help\r\n"      // an old name
                             "FILE_PATH_ODB = x\n"       // a key the reader skips on purpose
                             "NO_SUCH_KEY = 1\n"
                             "UNIT=m;NOPE=1\n"           // what follows ";" is part of the value, not a key
                             "WINDOW = " + std::string(300, '1') + "\n";
    const std::vector<std::string> problems = e3CheckEnvText(text);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("行 7"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("NO_SUCH_KEY"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("行 9"), std::string::npos) << problems[1];
    EXPECT_TRUE(e3CheckEnvText("").empty());
}

TEST(Environment, RelativeHomePathHangsBelowTheFilesDirectoryWhereverTheProgramStarts) {
    struct Case {
        const char* line;  // the file's HOME_PATH line ("" for none: the default)
        bool belowFile;    // whether the home hangs below the file's directory
        const char* home;  // what follows that directory, or the whole home
    } cases[] = {
        {"HOME_PATH=.\n", true, ""},
        {"HOME_PATH=\n", true, ""},
        {"HOME_PATH=./a/./b\n", true, "/a/b"},
        {"HOME_PATH=sub\\dir\n", true, "/sub/dir"},
        {"", true, "/../.."},
        {"HOME_PATH=/srv/vistra\n", false, "/srv/vistra"},
        {"HOME_PATH=C:/orven\n", true, "/C:/orven"}, // a drive prefix means nothing here
    };
    // Each case starts the program in store and names the file as "data/odbms.set". "./a/./b"
    // becomes store/data/a/b, while "" and "." give store/data itself. The default "../.." is
    // appended unnormalised, and an absolute home is used as written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CleanState state;
        TempDir store, elsewhere;
        store.write("data/odbms.set", std::string(c.line) + "UNIT=m\n");
        // The file named relative to the directory the program starts in, which is not the file's.
        state.chdir(store.path());
        state.setOrvenEnv("data/odbms.set");
        const std::string home = c.belowFile ? store.file("data") + c.home : std::string(c.home);
        EXPECT_EQ(text(EnvKey::HOME_PATH), home);
        // Changing directory after the load must not move later results, so resolution is anchored
        // to the load.
        state.chdir(elsewhere.path()); // later queries do not depend on the directory either
        EXPECT_EQ(text(EnvKey::BIN_PATH), home + "/orven/bin");
        EXPECT_EQ(text(EnvKey::FILE_PATH_MASTER_SCENE), home + "/odb/scene");
        // None of the cases is reported as a load problem.
        EXPECT_TRUE(e3GetLoadProblems().empty());
    }
}

// With HOME_PATH "." in a file found in the current directory, TEMP_PATH becomes that directory
// plus "/orven/temp".
TEST(Environment, TheFileInTheCurrentDirectoryIsItsOwnHome) {
    CleanState state;
    TempDir dir;
    dir.write("odbms.set", "HOME_PATH=.\n");
    state.chdir(dir.path());
    EXPECT_EQ(text(EnvKey::TEMP_PATH), dir.path() + "/orven/temp");
    EXPECT_TRUE(e3GetLoadProblems().empty()); // found without ORVEN_ENV: said in a box, but not a problem
}

TEST(Environment, LoadProblemsNameWhatABatchRunMustNotIgnore) {
    struct Case {
        const char* what;
        std::optional<std::string> content; // the file ORVEN_ENV names; none: it does not exist
        std::vector<std::string> problems;  // a fragment of each problem, in order
    } cases[] = {
        {"a sound file", "HOME_PATH=/h\n# note\nUNIT=cm\nFILE_PATH_ODB=x\n", {}},
        {"a missing file", std::nullopt, {"cannot open the environment file"}},
        {"a picture", std::string("\xff\xd8\xff\xe0\0\x10JFIF\n\x01\x02", 13), {"sets nothing"}},
        {"only comments", "# HOME_PATH=/h\n\n", {"sets nothing"}},
        {"typos", "UNIT=m\nBIN_PAHT=x\n" + std::string(300, 'A') + "=1\n", {"line 2 has an unknown key", "line 3 is too long"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanState state;
        TempDir dir;
        state.chdir(dir.path());
        // Without content, the variable names a file that is never written.
        state.setOrvenEnv(c.content ? dir.write("my.set", *c.content) : dir.file("my.set"));
        e3GetEnvParam(EnvKey::UNIT);
        const std::vector<std::string>& problems = e3GetLoadProblems();
        ASSERT_EQ(problems.size(), c.problems.size()) << (problems.empty() ? "" : problems[0]);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
    }
    // Nothing at all: no variable and no file here.
    CleanState state;
    TempDir empty;
    state.chdir(empty.path());
    // With neither variable nor file there is exactly one problem. e3Reset then empties the list.
    state.unsetOrvenEnv();
    e3GetEnvParam(EnvKey::UNIT);
    ASSERT_EQ(e3GetLoadProblems().size(), 1u);
    EXPECT_NE(e3GetLoadProblems()[0].find("no environment file"), std::string::npos);
    e3Reset();
    EXPECT_TRUE(e3GetLoadProblems().empty());
}
