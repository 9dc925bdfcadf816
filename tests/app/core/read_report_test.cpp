/*
 * Tests for the read-report functions: the check that tells statement text from other files by
 * their first bytes, the summary text built from a read's error list, and the message boxes shown
 * after a read, for a document named at start and for a foreign file. Boxes and opened files are
 * not shown but recorded in the CleanState's ui, and each answer a box gets must be queued before
 * the call that shows it. Error lists come from errorsOf, so counts, codes and locations are known
 * in advance.
 */
#include "read_report.h"

#include "scenefile/reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// Each case is a file's opening bytes and whether they may start a statement file; the s suffix
// keeps the embedded NUL bytes, which a plain literal would cut off at the first NUL.
TEST(ReadReport, OnlyTextCanBeAStatementFile) {
    struct Case {
        std::string head;
        bool text;
    } cases[] = {
        {"G1=GROUP(\"a\");\n", true},
        {"# comment\r\nV=COORD(1,2,3);\r\n", true},
        {"\x83\x56\x81\x5b\x83\x93=SCENE();\n", true}, // CP932
        {"シーン=SCENE();\n", true},                   // UTF-8
        {"", true},                                    // an empty file reads as nothing
        {"\xFF\xFEG\0=\0"s, false},                    // UTF-16
        {"\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, false},      // JPEG
        {"\x7F"
         "ELF\x02\x01\x01\0\0\0"s,
         false},                                          // a program
        {"PK\x03\x04\x14\0\x06\0"s, false},               // an archive
        {"\x01\x02\x03\x04\x05\x06\x07\x08 text", false}, // control bytes, no NUL
    };
    // The last case has no NUL yet is expected to be refused, so the check is not only a search
    // for NUL.
    for (const Case& c : cases)
        EXPECT_EQ(looksLikeStatementText(c.head), c.text) << c.head;
}

TEST(ReadReport, AFileIsJudgedByItsFirstBytes) {
    testing_support::TempDir dir;
    EXPECT_TRUE(fileLooksLikeStatementText(dir.write("a.geo", "G=GROUP(\"x\");\n")));
    EXPECT_FALSE(fileLooksLikeStatementText(dir.write("b.geo", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s)));
    // A file that does not exist counts as not text rather than failing the call.
    EXPECT_FALSE(fileLooksLikeStatementText(dir.file("missing.geo")));
    const std::string message = notOurFileMessage(dir.file("b.geo"));
    // rfind with position 0 is 0 only when the message starts with the file's name and that text.
    EXPECT_EQ(message.rfind("b.geo は Vistra のファイルではありません", 0), 0u) << message;
}

namespace {

// Builds count errors, all with code 20002, each message being three lines: the text, (FOOi) and
// the location; the location's number is i + 10, so error 0 reads #10 and error 1 reads #11.
I3DocumentErrors errorsOf(std::size_t count) {
    I3DocumentErrors errors;
    errors.count = count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string location = "</d/a.geo#" + std::to_string(i + 10) + ">";
        errors.first.push_back(
            {20002, "コマンドが未定義\n(FOO" + std::to_string(i) + ")\n" + location, location});
    }
    return errors;
}

} // namespace

TEST(ReadReport, TheSummaryCountsTheErrorsAndListsTheFirstWithFileAndLine) {
    // No errors give an empty summary.
    EXPECT_EQ(readErrorSummary("/d/a.scn", errorsOf(0), "/t/IpErrLog.txt"), "");

    const std::string two = readErrorSummary("/d/a.scn", errorsOf(2), "/t/IpErrLog.txt");
    EXPECT_NE(two.find("a.scn の読み込みで 2 件のエラー"), std::string::npos) << two;
    EXPECT_NE(two.find("20002: コマンドが未定義 (FOO0)  </d/a.geo#10>"), std::string::npos) << two;
    EXPECT_NE(two.find("(FOO1)  </d/a.geo#11>"), std::string::npos) << two;
    EXPECT_EQ(two.find("..."), std::string::npos) << two;
    EXPECT_NE(two.find("/t/IpErrLog.txt"), std::string::npos) << two;

    // With 40 errors the list stops after FOO4, the fifth, and "..." stands for the rest while the
    // count still says 40.
    const std::string many = readErrorSummary("/d/a.scn", errorsOf(40), "/t/IpErrLog.txt");
    EXPECT_NE(many.find("40 件"), std::string::npos) << many;
    EXPECT_NE(many.find("(FOO4)"), std::string::npos) << many;
    EXPECT_EQ(many.find("(FOO5)"), std::string::npos) << many;
    EXPECT_NE(many.find("..."), std::string::npos) << many;
}

TEST(ReadReport, YesShowsTheWholeLog) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    dir.mkdir("temp");
    // The settings file makes dir/temp the temporary path, where the full log is expected below.
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
    EXPECT_EQ(reportReadErrors("/d/a.scn", errorsOf(0)), 0u);
    EXPECT_TRUE(clean.ui.boxes.empty());

    // No still shows the one Yes/No box but opens no file; the return is the error count.
    clean.ui.queueAnswer(MbAnswer::No);
    EXPECT_EQ(reportReadErrors("/d/a.scn", errorsOf(3)), 3u);
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].buttons, MbButtons::YesNo);
    EXPECT_TRUE(clean.ui.files.empty());

    clean.ui.queueAnswer(MbAnswer::Yes);
    reportReadErrors("/d/a.scn", errorsOf(3));
    ASSERT_EQ(clean.ui.files.size(), 1u);
    EXPECT_EQ(clean.ui.files[0].path, dir.file("temp/IpErrLog.txt"));
}

TEST(ReadReport, ADocumentNamedAtStartThatCannotBeFoundIsSaidSo) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    dir.mkdir("temp");
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
    // false says the document was not found; even with no errors one box is shown.
    reportStartRead("nowhere.scn", false, errorsOf(0));
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    // Message 1002 ("cannot open or read"); this store has no catalogue, so its number is shown.
    EXPECT_NE(clean.ui.boxes[0].text.find("1002"), std::string::npos) << clean.ui.boxes[0].text;

    clean.ui.boxes.clear();
    reportStartRead("found.scn", true, errorsOf(0));
    EXPECT_TRUE(clean.ui.boxes.empty());
    clean.ui.queueAnswer(MbAnswer::No);
    // A document not found but with errors returns their count and asks Yes/No.
    EXPECT_EQ(reportStartRead("broken.scn", false, errorsOf(2)), 2u);
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].buttons, MbButtons::YesNo);
}

TEST(ReadReport, AForeignFileIsRefusedWithItsNameAndTextIsNot) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    // A JPEG header under a .scn name is refused by its content, not its extension.
    EXPECT_TRUE(refuseForeignFile(dir.write("photo.scn", "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s)));
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].text.rfind("photo.scn は Vistra のファイルではありません", 0), 0u) << clean.ui.boxes[0].text;
    clean.ui.boxes.clear();
    // Text, and names that are no file here (the data store may still find them), are left to the reader.
    EXPECT_FALSE(refuseForeignFile(dir.write("park.scn", "S=SCENE();\n")));
    EXPECT_FALSE(refuseForeignFile(dir.file("nowhere.scn")));
    EXPECT_TRUE(clean.ui.boxes.empty());
}
