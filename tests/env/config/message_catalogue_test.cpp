/*
 * These tests cover the message catalogue. z3LoadMessageText parses lines of kind letter, number
 * and text into records. z3Message, z3Ask, z3AskAnswer and z3BoxFor turn a number into a box whose
 * caption, buttons and icon follow the kind. Z3StoreMessage formats a record into one pending
 * slot, which z3ShowPending later shows or drops. Without a catalogue, each entry point shows a
 * fallback box and returns its own value. ReportError builds a fixed-form line per error code and
 * shows it through message 1326.
 */
#include "env/config/message_catalogue.h"

#include "env/config/environment.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

TEST(Catalogue, ConfirmationShowsYesNoWithItsNumberAndBlanksForUnderscores) {
    CleanState state;
    z3LoadMessageText("C 7314 選択した_グループを_削除しますか？\n");
    // Each answer is queued before the question that consumes it: No gives 0 and Yes gives 1.
    state.ui.queueAnswer(MbAnswer::No);
    EXPECT_EQ(z3Ask(7314), 0);
    state.ui.queueAnswer(MbAnswer::Yes);
    EXPECT_EQ(z3Ask(7314), 1);
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].caption, "確認 (7314)");
    EXPECT_EQ(state.ui.boxes[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(state.ui.boxes[0].text, "選択した グループを 削除しますか？");
}

TEST(Catalogue, KindsGiveCaptionButtonsAndIcon) {
    struct Case {
        char kind;
        const char* caption;
        MbButtons buttons;
        MbIcon icon;
    } cases[] = {
        {'C', "確認 (12)", MbButtons::YesNo, MbIcon::Question},
        {'E', "エラー (12)", MbButtons::Ok, MbIcon::Stop},
        {'I', "インフォメーション (12)", MbButtons::Ok, MbIcon::Information},
        {'W', "警告 (12)", MbButtons::Ok, MbIcon::Exclamation},
        {'X', "Message (12)", MbButtons::Ok, MbIcon::Stop},
    };
    for (const Case& c : cases) {
        // The unknown kind 'X' still gets a box with an English caption and the Stop icon.
        MessageBoxRequest r = z3BoxFor(c.kind, 12, "t");
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.icon, c.icon);
    }
}

TEST(Catalogue, AnyAnswerButNoCountsAsYes) {
    CleanState state;
    z3LoadMessageText("C 7300 続けますか？\nE 1000 失敗しました。\n");
    // A closed box counts as yes. The following z3Message finds no queued answer and returns 1.
    state.ui.queueAnswer(MbAnswer::Closed);
    EXPECT_EQ(z3Ask(7300), 1);
    EXPECT_EQ(z3Message(1000), 1);
}

TEST(Catalogue, ExplicitAnswerTellsEveryButtonApartAndIsFormattedLikeAQuestion) {
    CleanState state;
    z3LoadMessageText("C 7305 グループ(%s)を削除しますか？\n");
    for (MbAnswer given : {MbAnswer::Yes, MbAnswer::No, MbAnswer::Cancel, MbAnswer::Closed}) {
        SCOPED_TRACE(answerName(given));
        state.ui.clear();
        state.ui.queueAnswer(given);
        // z3AskAnswer returns the raw answer and formats its argument like a question. It never
        // leaves a pending message.
        EXPECT_EQ(z3AskAnswer(7305, std::string("house")), given);
        ASSERT_EQ(state.ui.boxes.size(), 1u);
        EXPECT_EQ(state.ui.boxes[0].text, "グループ(house)を削除しますか？");
        EXPECT_EQ(state.ui.boxes[0].caption, "確認 (7305)");
        EXPECT_EQ(state.ui.boxes[0].buttons, MbButtons::YesNo);
        EXPECT_FALSE(z3GetPending().pending);
    }
}

TEST(Catalogue, ExplicitAnswerWithoutACatalogueIsNeverYes) {
    CleanState state;
    state.ui.queueAnswer(MbAnswer::Yes);
    // Without a catalogue, no box is shown and Closed is returned, so a caller can never read a
    // yes.
    EXPECT_EQ(z3AskAnswer(7305, "house"), MbAnswer::Closed);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(Catalogue, TextStartsAtTheFirstPlaceItsFirstWordOccurs) {
    CleanState state;
    // The first word "E" occurs as the kind word; "34" occurs inside the number.
    z3LoadMessageText("E 12 E stop\nW 1234 34 left\nI 5 5_ok\n");
    // "E" first occurs at column 0, so the whole line becomes the text. "34" first occurs inside
    // "1234", so the text starts there as "34 34 left".
    EXPECT_EQ(z3FindMessage(12)->text, "E 12 E stop");
    EXPECT_EQ(z3FindMessage(1234)->text, "34 34 left");
    EXPECT_EQ(z3FindMessage(5)->text, "5 ok"); // "5_ok" is one word: it occurs only where it stands
}

TEST(Catalogue, OnlyKindLettersFollowedByABlankMakeMessageLines) {
    CleanState state;
    // Only "I 7 ok" and the tab-separated "W\t8" are kept, the CR being stripped. The comment,
    // "E1234", the blank line and kind X are skipped without any box.
    z3LoadMessageText("# E 1 comment\nE1234 no blank\n\nX 5 other kind\nI 7 ok\r\nW\t8 tabbed\n");
    ASSERT_EQ(z3Catalogue().size(), 2u);
    EXPECT_EQ(z3Catalogue()[0].number, 7);
    EXPECT_EQ(z3Catalogue()[0].text, "ok");
    EXPECT_EQ(z3Catalogue()[1].number, 8);
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(Catalogue, EscapesKeepTheirLength) {
    CleanState state;
    z3LoadMessageText("I 1 一行目\\n二行目\\tタブ\\\\終わり\n");
    // Each two-character escape becomes a blank plus the control character, so the byte count is
    // unchanged.
    EXPECT_EQ(z3FindMessage(1)->text, "一行目 \n二行目 \tタブ \\終わり");
}

TEST(Catalogue, FirstRecordOfANumberWins) {
    CleanState state;
    // A later record with an already-used number is ignored, kind included.
    z3LoadMessageText("E 5 first\nW 5 second\n");
    EXPECT_EQ(z3FindMessage(5)->text, "first");
    EXPECT_EQ(z3FindMessage(5)->kind, "E");
}

TEST(Catalogue, BadLinesAreReportedAndTheRestLoads) {
    CleanState state;
    std::string tooLong = "E 9 " + std::string(510, 'x');
    // The 514-character line, "W 2" without text and "E x text" with no number each get a box. A
    // last box reports 2 of the 4 message lines loaded, and the catalogue still counts as loaded.
    z3LoadMessageText("E 1 good\n" + tooLong + "\nW 2\nE x text\nI 3 fine\n");
    EXPECT_EQ(state.captions(), (std::vector<std::string>{"z3LoadMessage():too long message detected",
                                                          "z3LoadMessage() detected illegal format",
                                                          "z3LoadMessage() detected illegal format",
                                                          "z3LoadMessage() could't get all messages"}));
    EXPECT_EQ(state.ui.boxes[3].text, "2/4 loaded");
    EXPECT_TRUE(z3IsLoaded());
    EXPECT_NE(z3FindMessage(1), nullptr);
    EXPECT_NE(z3FindMessage(3), nullptr);
    EXPECT_EQ(z3FindMessage(9), nullptr);
}

TEST(Catalogue, MissingNumberGivesTheVersionWarning) {
    CleanState state;
    z3LoadMessageText("E 1 x\n");
    // A number missing from a loaded catalogue shows a box under that number's error caption.
    z3Message(4242);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "エラー (4242)");
    EXPECT_EQ(state.ui.boxes[0].text,
              "エラーメッセージ番号[4242]がエラーメッセージリスト[ERR_MSG.txt]にない。\nERR_MSG.txt の Version "
              "が古過ぎるか、インストール失敗が示唆される。");
}

TEST(Catalogue, WithoutACatalogueEveryEntryPointHasItsFallback) {
    CleanState state;
    // z3Message returns 1 and z3Ask returns -1. Z3StoreMessage shows its box at once and leaves
    // nothing pending, so z3ShowPending returns -1.
    EXPECT_EQ(z3Message(1320), 1);
    EXPECT_EQ(z3Ask(7314), -1);
    Z3StoreMessage(1319, "x");
    EXPECT_EQ(z3ShowPending(true), -1);
    EXPECT_FALSE(z3GetPending().pending);
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].text, "メッセージ番号：1320");
    EXPECT_EQ(state.ui.boxes[0].caption,
              "エラーメッセージが読み込まれていない状況において、以下のメッセージを出力しようとした");
    EXPECT_EQ(state.ui.boxes[1].text, "エラーメッセージがロードされてない状態でエラー(1319)発生");
    EXPECT_EQ(state.ui.boxes[1].caption, "Z3StoreMessage");
}

TEST(Catalogue, PendingMessageIsShownOnceAndThenCleared) {
    CleanState state;
    z3LoadMessageText("W 3001 値(%d)が範囲外です。\n");
    // Showing with nothing pending returns 1 and shows no box. Passing false drops the pending
    // message without a box.
    EXPECT_EQ(z3ShowPending(true), 1); // nothing pending
    Z3StoreMessage(3001, 99);
    PendingMessage m = z3GetPending();
    EXPECT_TRUE(m.pending);
    EXPECT_EQ(m.kind, 'W');
    EXPECT_EQ(m.text, "値(99)が範囲外です。");
    EXPECT_TRUE(state.ui.boxes.empty());
    EXPECT_EQ(z3ShowPending(true), 1);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "警告 (3001)");
    EXPECT_FALSE(z3GetPending().pending);
    Z3StoreMessage(3001, 1);
    EXPECT_EQ(z3ShowPending(false), 1);
    EXPECT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_FALSE(z3GetPending().pending);
}

TEST(Catalogue, ATextThatDoesNotFitItsArgumentsIsShownUnformatted) {
    CleanState state;
    z3LoadMessageText("E 1 名前(%s)と%n\nE 2 番号%s\n");
    // Standard error is captured so whatever the mismatched formats print stays out of the test
    // output. Both texts are shown exactly as written.
    testing::internal::CaptureStderr();
    z3Message(1, "a");
    z3Message(2, 5);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].text, "名前(%s)と%n");
    EXPECT_EQ(state.ui.boxes[1].text, "番号%s");
}

TEST(Catalogue, FormattedTextIsCutAt511BytesOnACharacterBoundary) {
    CleanState state;
    z3LoadMessageText("E 1 %s\n");
    // The argument is 300 'a', 100 'b', one three-byte character and 300 'c', 703 bytes in all.
    // The result must end between 509 and 511 bytes.
    Z3StoreMessage(1, std::string(300, 'a') + std::string(100, 'x').replace(0, 100, 100, 'b') + std::string("あ", 3) +
                          std::string(300, 'c'));
    std::string t = z3GetPending().text;
    EXPECT_LE(t.size(), 511u);
    EXPECT_GE(t.size(), 509u);
}

TEST(Catalogue, Cp932CatalogueIsConverted) {
    CleanState state;
    // "E 1 エラー" with the text in CP932.
    z3LoadMessageText("E 1 \x83\x47\x83\x89\x81\x5B\n");
    EXPECT_EQ(z3FindMessage(1)->text, "エラー");
}

TEST(Catalogue, LoadsFromBinPathAndFallsBackToTheCurrentDirectory) {
    {
        CleanState state;
        TempDir dir;
        dir.write("bin/ERR_MSG.txt", "I 1 from_bin\n");
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nBIN_PATH=bin\n"));
        state.chdir(dir.path());
        // The catalogue is looked for as ERR_MSG.txt in BIN_PATH, and underscores become blanks
        // when it is read.
        z3LoadMessage();
        EXPECT_TRUE(state.ui.boxes.empty());
        EXPECT_EQ(z3FindMessage(1)->text, "from bin");
    }
    {
        CleanState state;
        TempDir dir;
        dir.write("ERR_MSG.txt", "I 1 from_cwd\n");
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nBIN_PATH=nobin\n"));
        state.chdir(dir.path());
        // When BIN_PATH has no catalogue, one box names the path tried and the current directory's
        // copy is loaded.
        z3LoadMessage();
        EXPECT_EQ(state.captions(), std::vector<std::string>{"Z3err:z3LoadMessage() can't open following file."});
        EXPECT_EQ(state.ui.boxes[0].text, dir.path() + "/nobin/ERR_MSG.txt");
        EXPECT_EQ(z3FindMessage(1)->text, "from cwd");
    }
    {
        CleanState state;
        TempDir dir;
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\n"));
        state.chdir(dir.path());
        // When neither place has a catalogue, a second warning box follows. Later messages fall
        // back to showing their bare number.
        z3LoadMessage();
        EXPECT_EQ(state.captions(), (std::vector<std::string>{"Z3err:z3LoadMessage() can't open following file.",
                                                              "警告(Z3err)"}));
        EXPECT_FALSE(z3IsLoaded());
        z3Message(5);
        EXPECT_EQ(state.ui.boxes.back().text, "メッセージ番号：5");
    }
}

TEST(Catalogue, FreeForgetsTheCatalogue) {
    CleanState state;
    z3LoadMessageText("E 1 x\n");
    // z3FreeMessage drops every record, so z3Ask returns its no-catalogue value -1.
    z3FreeMessage();
    EXPECT_FALSE(z3IsLoaded());
    EXPECT_EQ(z3FindMessage(1), nullptr);
    EXPECT_EQ(z3Ask(1), -1);
}

TEST(ErrorReport, CodesChooseTheirLinesAndShowThroughMessage1326) {
    CleanState state;
    z3LoadMessageText("E 1326 報告:%s\n");
    struct Case {
        int code;
        const char* detail;
        const char* line;
    } cases[] = {
        {-1, "ignored", "< ERROR >>> Cannot Allocation !!!\n"},
        {-7, "a.geo", "< ERROR >>> Cannot Open File (a.geo) !!!\n"},
        {-10, "dbSetDB( 3 )", "< ERROR >>> dbSetDB( 3 )...\n"},
        {-6, "BIN_PATH", "< ERROR >>> Cannot Get Environment (BIN_PATH)!!!\n"},
        {-17, "Bad Filetype Is 'DB_DT_IMAGE'", "< ERROR >>> Illegal Data (Bad Filetype Is 'DB_DT_IMAGE') !!!\n"},
        {-19, nullptr, "< ERROR >>> Bad 'orven' Called Option !!!\n"},
        {-24, "g", "< ERROR >>> Undefind Group (g) !!!\n"},
        {-103, "note", "< WARNING >>> note...\n"},
        {-8, "x", "< ????? >>> Illegal Kind Error !!!\n"},
        {0, "x", "< ????? >>> Illegal Kind Error !!!\n"},
        {-7, "%s%n", "< ERROR >>> Cannot Open File (%s%n) !!!\n"}, // a detail is never a format
    };
    for (const Case& c : cases) {
        state.ui.clear();
        EXPECT_EQ(ReportError(c.code, c.detail), c.line);
        ASSERT_EQ(state.ui.boxes.size(), 1u);
        EXPECT_EQ(state.ui.boxes[0].caption, "エラー (1326)");
        EXPECT_EQ(state.ui.boxes[0].text, std::string("報告:") + c.line);
    }
}

TEST(ErrorReport, LongDetailIsCutToFitAMessage) {
    CleanState state;
    z3LoadMessageText("E 1326 %s\n");
    // A 2000-character detail is shortened so the whole line fits in 511 bytes, with its closing
    // ") !!!\n" kept.
    std::string line = ReportError(-7, std::string(2000, 'p').c_str());
    EXPECT_LE(line.size(), 511u);
    EXPECT_EQ(line.substr(line.size() - 6), ") !!!\n"); // the end of the line survives the cut
}
