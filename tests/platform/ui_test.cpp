/*
 * Checks the message-box and text-viewer calls against swappable backends; ScopedUiBackend
 * installs one for its lifetime and puts the previous one back. RecordingUi logs each box and
 * shown file, answering from queued answers first and then with the first button of the set;
 * StderrUi prints the box to stderr and answers with the set's default.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

TEST(MessageBox, RecorderAnswersFromScriptThenWithFirstButton) {
    RecordingUi ui;
    ScopedUiBackend scope(&ui);
    ui.queueAnswer(MbAnswer::No);
    EXPECT_EQ(uiMessageBox("text", "caption", MbButtons::YesNo, MbIcon::Question), MbAnswer::No);
    // The queue is empty now, so the first button answers: Yes here, Abort for AbortRetryIgnore.
    EXPECT_EQ(uiMessageBox("again", "caption", MbButtons::YesNo), MbAnswer::Yes);
    EXPECT_EQ(uiMessageBox("retry?", "c", MbButtons::AbortRetryIgnore), MbAnswer::Abort);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, "text");
    EXPECT_EQ(ui.boxes[0].caption, "caption");
    EXPECT_EQ(ui.boxes[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(ui.boxes[0].icon, MbIcon::Question);
}

TEST(MessageBox, ScopedBackendRestoresThePreviousOne) {
    RecordingUi outer, inner;
    ScopedUiBackend a(&outer);
    {
        ScopedUiBackend b(&inner);
        uiMessageBox("inner", "c");
    }
    uiMessageBox("outer", "c");
    EXPECT_EQ(inner.boxes.size(), 1u);
    ASSERT_EQ(outer.boxes.size(), 1u);
    EXPECT_EQ(outer.boxes[0].text, "outer");
}

TEST(MessageBox, AnswersBelongToTheirButtonSets) {
    EXPECT_TRUE(isAnswerOf(MbButtons::YesNoCancel, MbAnswer::Cancel));
    EXPECT_FALSE(isAnswerOf(MbButtons::YesNo, MbAnswer::Cancel));
    // Closed does not count as an answer to an Ok box.
    EXPECT_FALSE(isAnswerOf(MbButtons::Ok, MbAnswer::Closed));
    for (MbButtons b : {MbButtons::Ok, MbButtons::OkCancel, MbButtons::YesNo, MbButtons::YesNoCancel,
                        MbButtons::AbortRetryIgnore, MbButtons::RetryCancel})
        EXPECT_TRUE(isAnswerOf(b, defaultAnswer(b))) << buttonsName(b);
}

TEST(MessageBox, StderrPrinterAnswersWithTheDefault) {
    StderrUi printer;
    ScopedUiBackend scope(&printer);
    testing::internal::CaptureStderr();
    MbAnswer a = uiMessageBox("本文", "見出し", MbButtons::YesNo);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, MbAnswer::Yes);
    // StderrUi prints the caption in brackets before the text, with the Japanese text unchanged.
    EXPECT_NE(err.find("[見出し] 本文"), std::string::npos) << err;
}

TEST(TextViewer, RecorderKeepsPathAndTitle) {
    RecordingUi ui;
    ScopedUiBackend scope(&ui);
    uiShowTextFile("/tmp/IpErrLog.txt", "log");
    ASSERT_EQ(ui.files.size(), 1u);
    EXPECT_EQ(ui.files[0].path, "/tmp/IpErrLog.txt");
    EXPECT_EQ(ui.files[0].title, "log");
}
