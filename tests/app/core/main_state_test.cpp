/*
 * Tests the main window's decision helpers in isolation. It covers view and display commands
 * mapped to codes and flag sets, the save question's outcomes and wording, and the window
 * placement read from the settings file. It also covers the arrow-key navigation table and the
 * splitting of a scanner command line into words. CleanState and TempDir give each test a fresh UI
 * recorder and its own settings file.
 */
#include "app/core/main_state.h"
#include "app/core/navigation.h"

#include "app/core/commands.h"
#include "render/drawarea.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

// The view codes are distinct single bits from 1 to 32, and a command that is not a view gives 0.
TEST(ViewCommands, CodesOfTheSixViews) {
    EXPECT_EQ(viewModeForCommand(cmd::Perspective), 32);
    EXPECT_EQ(viewModeForCommand(cmd::South), 1);
    EXPECT_EQ(viewModeForCommand(cmd::Plan), 2);
    EXPECT_EQ(viewModeForCommand(cmd::East), 4);
    EXPECT_EQ(viewModeForCommand(cmd::North), 8);
    EXPECT_EQ(viewModeForCommand(cmd::West), 16);
    EXPECT_EQ(viewModeForCommand(cmd::Save), 0);
}

// Only asking for perspective while already in perspective beeps; repeating any other view still
// counts as a change.
TEST(ViewCommands, PerspectiveInPerspectiveOnlyBeeps) {
    EXPECT_EQ(viewSwitchFor(G3_VIEW_PERSPECTIVE, G3_VIEW_PERSPECTIVE), ViewSwitch::Beep);
    EXPECT_EQ(viewSwitchFor(G3_VIEW_PLAN, G3_VIEW_PERSPECTIVE), ViewSwitch::Change);
    EXPECT_EQ(viewSwitchFor(G3_VIEW_PLAN, G3_VIEW_PLAN), ViewSwitch::Change);
    EXPECT_EQ(viewSwitchFor(G3_VIEW_PERSPECTIVE, G3_VIEW_SOUTH), ViewSwitch::Change);
}

// Texture sets its flag and clears wireframe, and shading clears both. The two ground commands
// swap flags 14 and 15, the off command clears both, and a view command gives no result.
TEST(DisplayCommands, FlagsSwitchedOnAndOff) {
    auto texture = displayFlagsForCommand(cmd::TextureMode);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->on, std::vector<int>{G3_FLAG_TEXTURE});
    EXPECT_EQ(texture->off, std::vector<int>{G3_FLAG_WIREFRAME});
    auto shading = displayFlagsForCommand(cmd::ShadingMode);
    ASSERT_TRUE(shading);
    EXPECT_TRUE(shading->on.empty());
    EXPECT_EQ(shading->off, (std::vector<int>{G3_FLAG_TEXTURE, G3_FLAG_WIREFRAME}));
    auto wire = displayFlagsForCommand(cmd::WireframeMode);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->on, std::vector<int>{G3_FLAG_WIREFRAME});
    auto groundOnly = displayFlagsForCommand(cmd::GroundOnly);
    ASSERT_TRUE(groundOnly);
    EXPECT_EQ(groundOnly->on, std::vector<int>{14});
    EXPECT_EQ(groundOnly->off, std::vector<int>{15});
    auto groundTexture = displayFlagsForCommand(cmd::GroundTexture);
    ASSERT_TRUE(groundTexture);
    EXPECT_EQ(groundTexture->on, std::vector<int>{15});
    EXPECT_EQ(groundTexture->off, std::vector<int>{14});
    auto off = displayFlagsForCommand(cmd::GroundOptionsOff);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->off, (std::vector<int>{14, 15}));
    EXPECT_FALSE(displayFlagsForCommand(cmd::Plan));
}

// Only Yes saves and only No goes on without saving: closing the question keeps the work.
TEST(SaveQuestion, OnlyExplicitAnswersLeaveTheWork) {
    EXPECT_EQ(saveOutcomeFor(MbAnswer::Yes), SaveOutcome::SaveThenProceed);
    EXPECT_EQ(saveOutcomeFor(MbAnswer::No), SaveOutcome::Proceed);
    EXPECT_EQ(saveOutcomeFor(MbAnswer::Cancel), SaveOutcome::Stay);
    EXPECT_EQ(saveOutcomeFor(MbAnswer::Closed), SaveOutcome::Stay);
}

TEST(SaveQuestion, AsksYesNoCancelNamingTheFile) {
    testing_support::CleanState clean;
    // The queued No is the answer the recorder gives the box, and askToSave passes it back.
    clean.ui.queueAnswer(MbAnswer::No);
    MainState state;
    state.fileKind = FILE_KIND_GEOMETRY;
    state.filePath = "/some/where/park.geo";
    state.unsaved = true;
    EXPECT_EQ(askToSave(state), MbAnswer::No);
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].buttons, MbButtons::YesNoCancel);
    EXPECT_NE(clean.ui.boxes[0].text.find("park.geo"), std::string::npos);
}

TEST(MainWindowPlacement, FromTheWindowKeyOrTheDefaults) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    // HOME_PATH points into the temp dir. The WINDOW key holds x, y, width and draw height, and
    // the window height adds a fixed 81 to the draw height.
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nWINDOW = 10 20 640 480\n"));
    WindowPlacement p = mainWindowPlacement();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480 + 81);
    EXPECT_EQ(p.drawHeight, 480);
}

TEST(MainWindowPlacement, TheKeysDefaultWhenTheFileHasNone) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    // Without a WINDOW key, x defaults to 50 and the draw size to 500, giving a window height of
    // 581.
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\n"));
    WindowPlacement p = mainWindowPlacement();
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.width, 500);
    EXPECT_EQ(p.height, 500 + 81);
}

TEST(MainWindowPlacement, AnUnusableSizeGivesTheFixedPlacement) {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    // A zero size does not fall back to the key defaults but to a fixed placement at 70, 70. Its
    // height of 531 is 450 plus the same 81.
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nWINDOW = 10 20 0 0\n"));
    WindowPlacement p = mainWindowPlacement();
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(p.width, 450);
    EXPECT_EQ(p.height, 531);
}

TEST(KeyNavigation, EachKeyMakesItsMoveAndOppositeKeysOppositeMoves) {
    struct Case {
        NavKey key;
        bool shift, alt;
        KeyMove::Kind kind;
    };
    // Plain arrows orbit, Shift pans, Alt turns, PageUp zooms and Shift+Home shows the whole view.
    const Case cases[] = {
        {NavKey::Left, false, false, KeyMove::OrbitH}, {NavKey::Up, false, false, KeyMove::OrbitV},
        {NavKey::Left, true, false, KeyMove::PanSide}, {NavKey::Down, true, false, KeyMove::PanUp},
        {NavKey::Right, false, true, KeyMove::TurnH},  {NavKey::Up, false, true, KeyMove::TurnV},
        {NavKey::PageUp, false, false, KeyMove::Zoom}, {NavKey::Home, true, false, KeyMove::WholeView},
    };
    for (const Case& c : cases) {
        const std::optional<KeyMove> move = keyMoveFor(c.key, c.shift, c.alt);
        ASSERT_TRUE(move) << static_cast<int>(c.key);
        EXPECT_EQ(move->kind, c.kind) << static_cast<int>(c.key);
    }
    // Opposite keys give the same amount with opposite signs.
    EXPECT_EQ(keyMoveFor(NavKey::Left, false, false)->amount, -keyMoveFor(NavKey::Right, false, false)->amount);
    EXPECT_EQ(keyMoveFor(NavKey::Up, true, false)->amount, -keyMoveFor(NavKey::Down, true, false)->amount);
    // Zooming in and out by a key come back to the same view.
    EXPECT_DOUBLE_EQ(keyMoveFor(NavKey::PageUp, false, false)->amount * keyMoveFor(NavKey::Minus, false, false)->amount, 1.0);
    EXPECT_GT(keyMoveFor(NavKey::Plus, false, false)->amount, 1.0);
    // Shift and Alt together map to no move.
    EXPECT_FALSE(keyMoveFor(NavKey::Left, true, true));
}

TEST(ScannerCommand, CommandLinesSplitIntoWordsWithoutAShell) {
    using Words = std::vector<std::string>;
    struct Case {
        const char* line;
        std::optional<Words> words;
    };
    // Words split on runs of spaces and tabs, and double quotes group a word and may leave it
    // empty. Shell characters stay literal text, a blank line gives no words, and an unclosed
    // quote gives no result.
    const Case cases[] = {
        {"scan", Words{"scan"}},
        {"  /opt/scan/bin/scan   -r 300\t--out x.bmp ", Words{"/opt/scan/bin/scan", "-r", "300", "--out", "x.bmp"}},
        {"\"/opt/my scanner/scan\" \"a b\"", Words{"/opt/my scanner/scan", "a b"}},
        {"scan \"\"", Words{"scan", ""}},
        {"scan; rm -rf / $(x) `y`", Words{"scan;", "rm", "-rf", "/", "$(x)", "`y`"}}, // plain words, never run
        {"   ", Words{}},
        {"scan \"open", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}
