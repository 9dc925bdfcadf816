/*
 * Tests the scene-file reader from raw lines to interpreted statements. i3PutLine feeds text into
 * a context, and i3GetStatement hands back each completed statement with blanks outside quotes
 * removed. i3ParseStatement splits a statement into label, keyword and arguments, each with an
 * integer and a floating value, and i3Execute and i3Interpret run statements and send problems
 * through the error hook. The fixture's hook records each report and returns hookResult, so a test
 * can let reading go on or stop it. The error-mode tests set no hook of their own and check what
 * the reader shows in boxes, writes to the log under the temp path, or hands to a document.
 */
#include "scenefile/reader.h"

#include "env/config/message_catalogue.h"
#include "support/test_support.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

struct Reported {
    int code;
    std::string text, detail, location;
};

// A clean reader with a hook that records every error and lets reading go on.
struct ReaderTest : ::testing::Test {
    // Its ui.boxes and ui.files record what the reader showed or opened; the tests inspect them
    // there.
    CleanState state;
    I3Context ctx;
    std::vector<Reported> errors;
    // Returned by the hook on every report: 1 lets reading go on, and 0 makes i3Interpret stop and
    // return 0, as AStopFromTheHookEndsInterpretation checks.
    int hookResult = 1;
    void SetUp() override {
        // The reader keeps state between tests, so it is reset before the hook is installed, and
        // TearDown resets it again so the next test starts the same way.
        i3ResetReader();
        i3SetErrorHook([this](int code, const std::string& t, const std::string& d, const std::string& l) {
            errors.push_back({code, t, d, l});
            return hookResult;
        });
    }
    void TearDown() override { i3ResetReader(); }

    // Every line is fed in before any statement is drained, so a statement split over several
    // lines comes out once; text after the last ';' stays buffered in ctx and completes on a later
    // call.
    std::vector<std::string> statements(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) i3PutLine(ctx, l);
        std::vector<std::string> out;
        while (auto s = i3GetStatement(ctx)) out.push_back(*s);
        return out;
    }
    // Only the codes, in report order, so a test can compare the whole sequence and catch an extra
    // or missing report.
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const Reported& r : errors) c.push_back(r.code);
        return c;
    }
};

} // namespace

// Blanks and tabs outside quotes vanish, and the line ends between "G1 =", "GROUP" and "( ) ;" are
// joined, giving "G1=GROUP()"; two statements on one line still come out separately.
TEST_F(ReaderTest, WhitespaceOutsideQuotesIsInsignificantAndStatementsSpanLines) {
    EXPECT_EQ(statements({"V01 = COORD(1, 2, 3);V02=COORD(1,2,3);", "  G1 =", "\tGROUP", "  ( ) ;"}),
              (std::vector<std::string>{"V01=COORD(1,2,3)", "V02=COORD(1,2,3)", "G1=GROUP()"}));
}

// Inside quotes, blanks, ';' and the line break are kept and the quote marks themselves are
// dropped, so "two" and "lines" join with a newline.
TEST_F(ReaderTest, QuotesKeepBlanksDelimitersAndLineEnds) {
    EXPECT_EQ(statements({"T1 = TEXTURE(\"brick wall; red.sgi\");", "A=FILE(\"two", "lines\");"}),
              (std::vector<std::string>{"T1=TEXTURE(brick wall; red.sgi)", "A=FILE(two\nlines)"}));
}

// Only a '#' in column one skips its line; the '#' after G1's ';' is kept as text and, with blanks
// removed, becomes the start of the next statement, "#noteG2=GROUP()".
TEST_F(ReaderTest, OnlyAHashInTheFirstColumnMakesACommentLine) {
    EXPECT_EQ(statements({"# G=GROUP();", "G1=GROUP(); # note", "G2=GROUP();"}),
              (std::vector<std::string>{"G1=GROUP()", "#noteG2=GROUP()"}));
}

// Consecutive ';' with nothing between them give no statement; "unfinished(1" has no ';', so it
// stays in ctx and a second call still yields nothing.
TEST_F(ReaderTest, EmptyStatementsAndTrailingTextAreNotStatements) {
    EXPECT_EQ(statements({";;  ; G=GROUP(); unfinished(1"}), std::vector<std::string>{"G=GROUP()"});
    EXPECT_FALSE(i3GetStatement(ctx));
    // The unfinished statement is completed by later text.
    EXPECT_EQ(statements({",2);"}), std::vector<std::string>{"unfinished(1,2)"});
}

// A line starting with the bytes FF FE is refused as a whole, so even the well-formed GROUP
// statement on it is lost, and exactly one message box is shown.
TEST_F(ReaderTest, Utf16ByteOrderMarkLineIsRefusedWithABox) {
    EXPECT_TRUE(statements({"\xFF\xFEG=GROUP();"}).empty());
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "unicode");
    EXPECT_EQ(state.ui.boxes[0].caption, "bencana manusia");
}

// Bytes above 127 are copied untouched, together with the ordinary byte that follows one of them,
// while the blank after the comma is still removed.
TEST_F(ReaderTest, BytesAbove127PassThroughUnchanged) {
    EXPECT_EQ(statements({"G=GROUP(\x8C\x60\x8F\xF3, 日本);"}),
              std::vector<std::string>{"G=GROUP(\x8C\x60\x8F\xF3,日本)"});
}

// The label is the text before '=', the keyword runs up to '(' and the arguments are split at
// top-level commas.
TEST_F(ReaderTest, ParseSplitsLabelKeywordAndArgumentsWithTheirNumbers) {
    I3Statement st;
    ASSERT_EQ(i3ParseStatement(ctx, "L=LINK_XFORM(0x1F,010,-2.5e1,abc,,7x)", st), 1);
    EXPECT_TRUE(st.hasLabel);
    EXPECT_EQ(st.label, "L");
    EXPECT_EQ(st.keyword, "LINK_XFORM");
    ASSERT_EQ(st.argc(), 6);
    struct Expect {
        const char* text;
        long ival;
        double dval;
    } expect[] = {{"0x1F", 31, 31}, {"010", 8, 10}, {"-2.5e1", -2, -25}, {"abc", 0, 0}, {"", 0, 0}, {"7x", 7, 7}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(st.arg(i), expect[i].text);
        EXPECT_EQ(st.args[i].ival, expect[i].ival) << i;
        EXPECT_DOUBLE_EQ(st.args[i].dval, expect[i].dval) << i;
    }
    // A statement without '=' still parses, with hasLabel false and no report.
    ASSERT_EQ(i3ParseStatement(ctx, "GROUP()", st), 1);
    EXPECT_FALSE(st.hasLabel);
    EXPECT_EQ(st.argc(), 1); // one empty argument
    EXPECT_TRUE(errors.empty());
}

// Parentheses nested inside an argument keep their commas, so g(h(1)) is one argument; text after
// the statement's closing parenthesis is dropped without a box.
TEST_F(ReaderTest, BalancedParenthesesStayInsideAnArgument) {
    I3Statement st;
    ASSERT_EQ(i3ParseStatement(ctx, "A=FILE(f(2),g(h(1)),x)ignored", st), 1);
    ASSERT_EQ(st.argc(), 3);
    EXPECT_EQ(st.arg(0), "f(2)");
    EXPECT_EQ(st.arg(1), "g(h(1))");
    EXPECT_EQ(st.arg(2), "x");
    EXPECT_TRUE(state.ui.boxes.empty());
}

// When the parentheses do not balance, parsing still returns 1. If the text ends at ')', that ')'
// is taken as the statement's close, the argument becomes "f(2" and warning 3365 is shown. If text
// follows, "f(2)" is kept whole and warning 3366 is shown. Loading the two messages gives the
// boxes their captions.
TEST_F(ReaderTest, UnbalancedParenthesesAreReportedAndRepaired) {
    z3LoadMessageText("W 3365 括弧の対応が不正です(%s)\nW 3366 引数が閉じられていません(%s)\n");
    I3Statement st;
    ASSERT_EQ(i3ParseStatement(ctx, "A=FILE(f(2)", st), 1);
    EXPECT_EQ(st.arg(0), "f(2");
    EXPECT_EQ(state.ui.boxes.back().caption, "警告 (3365)");
    ASSERT_EQ(i3ParseStatement(ctx, "A=FILE(f(2)x", st), 1);
    EXPECT_EQ(st.arg(0), "f(2)");
    EXPECT_EQ(state.ui.boxes.back().caption, "警告 (3366)");
}

// Each malformed statement gives exactly one report. The detail is the whole statement for a
// structural fault, the keyword for a keyword-table fault and the token for a parameter fault.
// Keywords are case-sensitive, so "coord" and "EFFECTS" are undefined. i3Execute still returns 1
// because the hook lets reading go on.
TEST_F(ReaderTest, MalformedStatementsGetTheirCodesAndDetails) {
    struct Case {
        const char* text;
        int code;
        const char* detail;
    } cases[] = {
        {"GROUP", I3_ERR_NO_COMMAND, "GROUP"},
        {"G=GROUP", I3_ERR_BAD_COMMAND_LINE, "G=GROUP"},
        {"G=GROUP,1)", I3_ERR_BAD_COMMAND_LINE, "G=GROUP,1)"},
        {"G=GROUP(1", I3_ERR_BAD_COMMAND_LINE, "G=GROUP(1"},
        {"V=coord(1,2,3)", I3_ERR_UNDEFINED_COMMAND, "coord"},
        {"F=FACE(a,b)", I3_ERR_TOO_FEW_ARGS, "FACE"},
        {"FACE(a,b,c)", I3_ERR_NO_LABEL, "FACE"},
        {"CLEAR(x)", I3_ERR_NOT_IMPLEMENTED, "CLEAR"},
        {"E=EFFECTS(1)", I3_ERR_UNDEFINED_COMMAND, "EFFECTS"},
        {"G=GROUP($1)", I3_ERR_BAD_PARAMETER, "$1"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(i3Execute(ctx, c.text, ""), 1) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].code, c.code) << c.text;
        EXPECT_EQ(errors[0].detail, c.detail) << c.text;
    }
}

TEST_F(ReaderTest, ErrorTextNamesTheCodeTheDetailAndTheLocation) {
    ctx.fileName = "/data/park.geo";
    ctx.lineNo = 12;
    i3Execute(ctx, "FACE(a,b,c)", "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "インタープリタ失敗#20004(未定義)。\n(FACE)\n</data/park.geo#12>");
    EXPECT_EQ(errors[0].location, "</data/park.geo#12>");
    I3Context plain;
    plain.lineNo = 3;
    i3Error(plain, 20009, std::nullopt);
    EXPECT_EQ(errors.back().text, "ファイル開かず\n<#3>");
}

// $n is replaced by params[n] before the numbers are read, so $1 gives dval 1.5. params[0], here
// "tree.geo", cannot be reached. $0, an index past the end, a non-digit, a bare '$' and trailing
// text after the digits are each reported as a bad parameter.
TEST_F(ReaderTest, PositionalParametersComeFromTheIncludingStatement) {
    ctx.params = {"tree.geo", "1.5", "leaf"};
    I3Statement st;
    ASSERT_EQ(i3ParseStatement(ctx, "G=GROUP($1,$2)", st), 1);
    EXPECT_EQ(st.arg(0), "1.5");
    EXPECT_DOUBLE_EQ(st.args[0].dval, 1.5);
    EXPECT_EQ(st.arg(1), "leaf");
    for (const char* bad : {"G=GROUP($0)", "G=GROUP($3)", "G=GROUP($x)", "G=GROUP($)", "G=GROUP($1x)"}) {
        errors.clear();
        i3Execute(ctx, bad, "");
        EXPECT_EQ(codes(), std::vector<int>{I3_ERR_BAD_PARAMETER}) << bad;
    }
}

TEST_F(ReaderTest, CommentBlocksSkipEverythingButMalformedStatements) {
    EXPECT_EQ(i3Interpret(ctx, "COMMENT(ON); X=UNKNOWN(1); CLEAR(1); FACE(a,b,c); G=GROUP(; W=WFACE(x);", ""), 1);
    // The unknown keyword and CLEAR are skipped; the unlabelled FACE and the broken GROUP are still
    // reported; the labelled WFACE ends the block.
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_NO_LABEL, I3_ERR_BAD_COMMAND_LINE}));
    EXPECT_FALSE(ctx.commentMode);
    EXPECT_EQ(i3Interpret(ctx, "COMMENT(ON);COMMENT(on);CLEAR(1);", ""), 1);
    EXPECT_EQ(codes().back(), I3_ERR_NOT_IMPLEMENTED); // "on" is not ON: the block ended
}

// Only the exact argument ON turns concave mode on, and any other argument such as YES turns it
// off; IM and EMPTY are accepted without a report.
TEST_F(ReaderTest, ConcaveModeFollowsItsArgument) {
    i3Interpret(ctx, "CONCAVE(ON);", "");
    EXPECT_TRUE(ctx.concaveMode);
    i3Interpret(ctx, "CONCAVE(YES);", "");
    EXPECT_FALSE(ctx.concaveMode);
    i3Interpret(ctx, "IM(x);EMPTY(y);", "");
    EXPECT_TRUE(errors.empty());
}

// With the hook returning 0, the first CLEAR report stops interpretation, so the second CLEAR
// never runs and only one error is recorded.
TEST_F(ReaderTest, AStopFromTheHookEndsInterpretation) {
    hookResult = 0;
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1); CLEAR(2);", ""), 0);
    EXPECT_EQ(errors.size(), 1u);
}

// i3RunStatement uses one process-wide context that keeps its state between calls. Comment mode
// set by the first call still skips CLEAR in the second, and each call adds one to the line count,
// so the third call's error is located at "<#3>".
TEST_F(ReaderTest, ProcessContextCountsLinesAndKeepsItsState) {
    i3RunStatement("COMMENT(ON);");
    i3RunStatement("CLEAR(1);");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(i3ProcessContext().lineNo, 2);
    i3RunStatement("COMMENT(OFF);CLEAR(1);");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].location, "<#3>");
}

// Lookups are exact and case-sensitive: WFACE maps to the comment code and needs a label, CAMERA
// needs 13 arguments, SCENE 8 and GROUP none, and "group" is not found.
TEST_F(ReaderTest, KeywordTableIsExact) {
    EXPECT_EQ(i3FindKeyword("WFACE")->code, I3_COMMENT);
    EXPECT_TRUE(i3FindKeyword("WFACE")->labelRequired);
    EXPECT_FALSE(i3FindKeyword("COMMENT")->labelRequired);
    EXPECT_EQ(i3FindKeyword("CAMERA")->minArgs, 13);
    EXPECT_EQ(i3FindKeyword("SCENE")->minArgs, 8);
    EXPECT_EQ(i3FindKeyword("GROUP")->minArgs, 0);
    // The scene writer's EFFECT and EFFECTGROUP read back (codes 1005 and 1006).
    EXPECT_EQ(i3FindKeyword("EFFECT")->code, I3_EFFECT);
    EXPECT_EQ(i3FindKeyword("EFFECTGROUP")->code, I3_EFFECTGROUP);
    EXPECT_EQ(i3FindKeyword("group"), nullptr);
}

// Without a hook, the mode decides the outcome. Mode 0 shows nothing and goes on, and mode 3 shows
// nothing but stops at the first error. Mode 1 shows one box with message 3376 and stops. Mode 2
// goes on and leaves 3376 pending instead of showing a box.
TEST(ReaderErrorModes, ModesDecideWhatIsShownAndWhetherReadingGoesOn) {
    CleanState state;
    TempDir dir;
    dir.mkdir("temp");
    // HOME_PATH points at the scratch directory, so TEMP_PATH resolves to its temp subdirectory.
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
    z3LoadMessageText("E 3376 解析エラー\\n%s\nE 3377 モード(%d)が不正\n");
    i3ResetReader();
    I3Context ctx;

    // i3SetErrorMode returns the mode in force after the call, which is why a refused mode returns
    // the old one.
    EXPECT_EQ(i3SetErrorMode(0), 0);
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);CLEAR(2);", ""), 1);
    EXPECT_TRUE(state.ui.boxes.empty());

    i3SetErrorMode(3);
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);CLEAR(2);", ""), 0);
    EXPECT_TRUE(state.ui.boxes.empty());

    i3SetErrorMode(1);
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);CLEAR(2);", ""), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "エラー (3376)");
    EXPECT_EQ(state.ui.boxes[0].text, "解析エラー \n(20012)\n\nコマンド未実装\n(CLEAR)\n<#0>");

    i3SetErrorMode(2);
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);", ""), 1);
    EXPECT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(z3GetPending().number, 3376);

    EXPECT_EQ(i3SetErrorMode(7), 2); // refused: the mode stays
    EXPECT_EQ(state.ui.boxes.back().caption, "エラー (3377)");
    EXPECT_EQ(i3SetErrorMode(-1), 2);
    i3ResetReader();
}

// In mode 4, i3Error with code 0 starts a fresh log headed by the given name, and code -1 ends it.
// The log is opened for the user only if an error was written in between, so the first, empty pair
// opens nothing. Each entry's location comes from ctx.fileName, hence "<a.geo#4>" under the
// "b.geo" header.
TEST(ReaderErrorModes, LogModeWritesTheLogAndShowsItOnlyAfterErrors) {
    CleanState state;
    TempDir dir;
    dir.mkdir("temp");
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
    i3ResetReader();
    i3SetErrorMode(4);
    I3Context ctx;
    ctx.fileName = "a.geo";
    i3Error(ctx, 0, std::string("a.geo"));
    i3Error(ctx, -1, std::nullopt);
    EXPECT_TRUE(state.ui.files.empty());
    EXPECT_EQ(testing_support::readWhole(dir.file("temp/IpErrLog.txt")), "#IP ERROR LOG [a.geo]\n");

    i3Error(ctx, 0, std::string("b.geo"));
    ctx.lineNo = 4;
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);CLEAR(2);", ""), 1);
    i3Error(ctx, -1, std::nullopt);
    ASSERT_EQ(state.ui.files.size(), 1u);
    EXPECT_EQ(state.ui.files[0].path, dir.file("temp/IpErrLog.txt"));
    EXPECT_EQ(testing_support::readWhole(dir.file("temp/IpErrLog.txt")),
              "#IP ERROR LOG [b.geo]\n\n20012:コマンド未実装\n(CLEAR)\n<a.geo#4>\n\n\n20012:コマンド未実装\n(CLEAR)\n"
              "<a.geo#4>\n\n");
    i3ResetReader();
}

// A document read as a whole: the log starts afresh for it, the files it includes add to it, nothing
// is shown on the way, and the errors are handed to the window.
TEST(ReaderErrorModes, ADocumentLogStartsAfreshAndKeepsTheErrorsOfItsFiles) {
    CleanState state;
    TempDir dir;
    dir.mkdir("temp");
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
    i3ResetReader();
    i3SetErrorMode(4);
    I3Context ctx;
    ctx.fileName = "old.geo";
    ctx.lineNo = 1;
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(1);", ""), 1); // an error of an earlier reading

    // Beginning a document truncates the log and heads it with the document's name, so the earlier
    // CLEAR(1) error appears in neither the log nor the returned count.
    i3BeginDocumentLog("a.scn");
    ctx.fileName = "a.scn";
    ctx.lineNo = 3;
    EXPECT_EQ(i3Interpret(ctx, "CLEAR(2);", ""), 1);
    I3Context included;
    included.fileName = "b.geo";
    // Inside a document, code 0 for an included file adds a "#FILE [b.geo]" section instead of
    // restarting the log, and code -1 opens nothing.
    i3Error(included, 0, std::string("b.geo"));
    included.lineNo = 7;
    EXPECT_EQ(i3Interpret(included, "CLEAR(3);", ""), 1);
    i3Error(included, -1, std::nullopt);
    // Ending the document returns the number of errors and their reports in errors.first, with the
    // location of each; nothing was shown while the document was read.
    const I3DocumentErrors errors = i3EndDocumentLog();

    EXPECT_TRUE(state.ui.files.empty());
    ASSERT_EQ(errors.count, 2u);
    ASSERT_EQ(errors.first.size(), 2u);
    EXPECT_EQ(errors.first[0].code, 20012);
    EXPECT_EQ(errors.first[0].location, "<a.scn#3>");
    EXPECT_EQ(errors.first[1].location, "<b.geo#7>");
    EXPECT_EQ(testing_support::readWhole(dir.file("temp/IpErrLog.txt")),
              "#IP ERROR LOG [a.scn]\n\n20012:コマンド未実装\n(CLEAR)\n<a.scn#3>\n\n#FILE [b.geo]\n\n"
              "20012:コマンド未実装\n(CLEAR)\n<b.geo#7>\n\n");

    // The next document starts its own log; without errors it hands over none.
    i3BeginDocumentLog("c.geo");
    EXPECT_EQ(i3EndDocumentLog().count, 0u);
    EXPECT_EQ(testing_support::readWhole(dir.file("temp/IpErrLog.txt")), "#IP ERROR LOG [c.geo]\n");
    i3ResetReader();
}

// Out-of-range integers saturate at LONG_MAX and LONG_MIN as strtol does, and 1e999 overflows to
// infinity as strtod does, yet the parse still succeeds.
TEST_F(ReaderTest, HugeNumbersReadAsCDoesWithoutOverflow) {
    I3Statement st;
    ASSERT_EQ(i3ParseStatement(ctx, "V=COORD(55555555555555555555,-99999999999999999999,1e999)", st), 1);
    EXPECT_EQ(st.args[0].ival, LONG_MAX);
    EXPECT_EQ(st.args[1].ival, LONG_MIN);
    EXPECT_DOUBLE_EQ(st.args[0].dval, 55555555555555555555.0);
    EXPECT_TRUE(std::isinf(st.args[2].dval));
}
