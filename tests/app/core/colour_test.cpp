/*
 * Checks the colour and ground-marker logic of the application core on the AppCoreTest fixture. It
 * covers the ground check box taken from a group's string list, colour files written and read back
 * through the colour window's sliders, the debounced redraw driven by a manual clock, slider
 * scroll codes, and applying a colour in material mode. Each test builds groups and faces through
 * the fixture and calls one core function. It then checks the model, the window state, the pending
 * redraws and which message boxes were recorded in clean.ui. Message numbers are compared only as
 * identities, through shown().
 */
#include "app/core/colour_file.h"
#include "app/core/colour_window.h"
#include "app/core/debounce.h"
#include "app/core/ground_attribute.h"
#include "app/core/transform_edit.h"

#include "app_core_fixture.h"
#include "platform/timer.h"

namespace {

using GroundAttribute = AppCoreTest;
using ColourFile = AppCoreTest;
using ColourWindowTest = AppCoreTest;

// Checked needs both the marker string among the group's strings and a group-mode selection. A
// face selection or an empty target shows Indeterminate whether or not the marker is present.
TEST_F(GroundAttribute, BoxShowsTheGroupsMarkerOnlyForAGroupSelection) {
    D3Group* g = group("g");
    D3Face* f = triangle(g);
    EXPECT_EQ(groundBoxFor({SELECT_GROUP, g, f}), GroundBox::Unchecked);
    d3AppendGroupString(g, "&GROUND");
    EXPECT_EQ(groundBoxFor({SELECT_GROUP, g, f}), GroundBox::Checked);
    EXPECT_EQ(groundBoxFor({SELECT_FACE, g, f}), GroundBox::Indeterminate);
    EXPECT_EQ(groundBoxFor({0, nullptr, nullptr}), GroundBox::Indeterminate);
}

TEST_F(GroundAttribute, ClicksAddOnceRemoveAndRefuse) {
    D3Group* file = group("field", D3_GROUP_FILE);
    D3Group* g = group("g");
    d3CreateLink(file, g);
    d3AppendGroupString(g, "FLAT");
    d3AppendGroupString(g, "LOW");
    const AssignTarget target{SELECT_GROUP, g, nullptr};

    // Clicking to Checked twice appends the marker only once. Because g is linked below a file
    // group, the change also marks that file group as detached from its file.
    EXPECT_EQ(groundBoxClicked(target, GroundBox::Checked), GroundBox::Checked);
    EXPECT_EQ(groundBoxClicked(target, GroundBox::Checked), GroundBox::Checked);
    EXPECT_EQ(d3GetGroupStrings(g)->strings, (std::vector<std::string>{"FLAT", "LOW", "&GROUND"}));
    EXPECT_EQ(file->type, D3_GROUP_DETACHED);

    // One marker goes, the later arguments move up by one (a second marker is an argument too).
    d3GetGroupStrings(g)->strings = {"FLAT", "&GROUND", "LOW", "&GROUND"};
    // Asking for Indeterminate is treated as a removal. Only the first '&GROUND' is erased, so
    // {FLAT,&GROUND,LOW,&GROUND} becomes {FLAT,LOW,&GROUND}, and the box then reports Unchecked.
    EXPECT_EQ(groundBoxClicked(target, GroundBox::Indeterminate), GroundBox::Unchecked);
    EXPECT_EQ(d3GetGroupStrings(g)->strings, (std::vector<std::string>{"FLAT", "LOW", "&GROUND"}));
    d3GetGroupStrings(g)->strings = {"FLAT", "LOW"};

    // Each refused click gives the target, the state asked for, the state the box must show
    // afterwards and the expected message number. A message of 0 stands for a box whose text is
    // '!ui'.
    struct Case {
        AssignTarget target;
        GroundBox after;
        GroundBox shows;
        int message;
    };
    D3Group* bare = group("bare");
    const Case cases[] = {
        {target, GroundBox::Indeterminate, GroundBox::Unchecked, 3301}, // no marker to remove
        {{SELECT_FACE, g, nullptr}, GroundBox::Unchecked, GroundBox::Indeterminate, 3300},
        {{0, nullptr, nullptr}, GroundBox::Checked, GroundBox::Indeterminate, 3014},
        {{SELECT_GROUP, bare, nullptr}, GroundBox::Indeterminate, GroundBox::Unchecked, 0}, // "!ui"
    };
    for (const Case& c : cases) {
        // Clearing the recorded boxes for each case lets boxCount() prove that exactly one box
        // came from this click.
        clean.ui.clear();
        EXPECT_EQ(groundBoxClicked(c.target, c.after), c.shows);
        ASSERT_EQ(boxCount(), 1);
        if (c.message)
            EXPECT_TRUE(shown(c.message)) << c.message;
        else
            EXPECT_EQ(clean.ui.boxes[0].text, "!ui");
    }
    // None of the refused clicks changed g's strings.
    EXPECT_EQ(d3GetGroupStrings(g)->strings, (std::vector<std::string>{"FLAT", "LOW"}));
}

TEST_F(ColourFile, RoundTripThroughTheWindowsTexts) {
    testing_support::TempDir dir;
    const std::string path = dir.file("colour.geo");
    ColourWindow window;
    // Slider positions are hundredths, so 12 saves as 0.120, 100 as 1.000 and 57 as 0.570, as the
    // expected file text shows.
    window.sliders = {12, 0, 100, 57};
    ASSERT_TRUE(colourWindowSave(window, path));
    EXPECT_EQ(testing_support::readWhole(path), "#WARNA\n\tSAVECOLOR=COLOR(0.120,0.000,1.000,0.570);\n");
    EXPECT_EQ(window.lastColourFile, path);

    ColourWindow loaded;
    D3Group* g = group("g");
    D3Face* f = triangle(g);
    RedrawDebouncer redraw(nullptr);
    // Loading onto a face selection returns 1, puts the four values back into the sliders and the
    // face colour, and queues one redraw. The debouncer has a null callback, so the test reads
    // pending() instead of counting calls.
    ASSERT_EQ(colourWindowLoad(loaded, path, {SELECT_FACE, g, f}, redraw), 1);
    EXPECT_EQ(loaded.sliders, window.sliders);
    EXPECT_FLOAT_EQ(f->color[0], 0.12f);
    EXPECT_FLOAT_EQ(f->color[3], 0.57f);
    EXPECT_EQ(redraw.pending(), 1);
}

TEST_F(ColourFile, BadFilesAreRefusedWithTheirMessage) {
    testing_support::TempDir dir;
    struct Case {
        // Null means the path points at a file that is never written.
        const char* text; // null: no file
        int message;
    };
    // Each kind of bad file has its own message number: missing, blank, wrong header, and a COLOR
    // line with too few values, no line, or a non-number.
    const Case cases[] = {
        {nullptr, 1414},
        {"", 1417},
        {"  \n\n", 1417},
        {"#COLOR\n\tSAVECOLOR=COLOR(0.1,0.2,0.3,0.4);\n", 1415},
        {"#WARNA\n\tSAVECOLOR=COLOR(0.1,0.2,0.3);\n", 1416},
        {"#WARNA\n", 1416},
        {"#WARNA\n\tSAVECOLOR=COLOR(0.1,nan,0.3,0.4);\n", 1416},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        clean.ui.clear();
        // The counter gives every written case its own file name, so no case reads a file left by
        // an earlier one.
        const std::string path =
            c.text ? dir.write("c" + std::to_string(n++) + ".geo", c.text) : dir.file("missing.geo");
        ColourWindow window;
        window.sliders = {1, 2, 3, 4};
        RedrawDebouncer redraw(nullptr);
        EXPECT_EQ(colourWindowLoad(window, path, {SELECT_GROUP, group("g"), nullptr}, redraw), 0);
        EXPECT_TRUE(shown(c.message));
        // A refused load leaves the sliders as they were and queues no redraw.
        EXPECT_EQ(window.sliders, (std::array<int, 4>{1, 2, 3, 4}));
        EXPECT_EQ(redraw.pending(), 0);
    }
    // CRLF line ends parse as well as LF ones.
    EXPECT_TRUE(parseColourFile("#WARNA\r\n\tSAVECOLOR=COLOR(1,0.5,0,1);\r\n").has_value());
}

TEST_F(ColourFile, OverwriteNeedsARememberedNameAndReportsAFailedWrite) {
    testing_support::TempDir dir;
    ColourWindow window;
    // With no remembered file name, overwrite fails at once.
    EXPECT_FALSE(colourWindowOverwrite(window));
    window.lastColourFile = dir.file("no/such/dir/c.geo");
    // With a name whose directory does not exist, the write fails and message 1364 is shown.
    EXPECT_FALSE(colourWindowOverwrite(window));
    EXPECT_TRUE(shown(1364));
}

TEST(RedrawDebounce, OneRedrawTwoHundredMillisecondsAfterTheLastMove) {
    ManualClock& clock = uiManualClock();
    int redraws = 0;
    RedrawDebouncer redraw([&] { ++redraws; });
    // Each change restarts the 200 ms wait, and three changes 150 ms apart end with 150 ms
    // elapsed. The 49 ms after that reach 199 ms and give no redraw. The next 1 ms fires exactly
    // one redraw and stops the timer, and later time adds none.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(redraw.changed());
        clock.advance(150);
    }
    EXPECT_EQ(redraws, 0);
    clock.advance(49);
    EXPECT_EQ(redraws, 0);
    clock.advance(1);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(clock.isRunning(RedrawDebouncer::TIMER_ID));
    clock.advance(1000);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(redraw.pending(), 0);
}

TEST(ColourSliders, ScrollCodesMoveAndClamp) {
    struct Case {
        int from;
        ScrollCode code;
        int track;
        std::optional<int> to;
    };
    // Line moves by 1 and Page by 10, clamped to 0..100, so 95 plus a page gives 100. ThumbTrack
    // takes the track value, also clamped, so 140 gives 100. ThumbPosition and EndScroll give no
    // new position.
    const Case cases[] = {
        {50, ScrollCode::LineLeft, 0, 49},
        {50, ScrollCode::LineRight, 0, 51},
        {50, ScrollCode::PageLeft, 0, 40},
        {95, ScrollCode::PageRight, 0, 100},
        {5, ScrollCode::PageLeft, 0, 0},
        {50, ScrollCode::ThumbTrack, 77, 77},
        {50, ScrollCode::ThumbTrack, 140, 100},
        {50, ScrollCode::ThumbPosition, 77, std::nullopt},
        {50, ScrollCode::EndScroll, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderScroll(c.from, c.code, c.track), c.to);
    // sliderText shows position/100 with three decimals. sliderPositionFor rounds 0.126 * 100 =
    // 12.6 to 13 and clamps negative values to 0.
    EXPECT_EQ(sliderText(7), "0.070");
    EXPECT_EQ(sliderPositionFor(0.126), 13);
    EXPECT_EQ(sliderPositionFor(-3), 0);
}

TEST_F(ColourWindowTest, MaterialModeSetsSpecularAndKeepsDiffuseAlpha) {
    D3Group* file = group("site", D3_GROUP_FILE);
    D3Group* g = group("g");
    d3CreateLink(file, g);
    D3Face* f = triangle(g);
    ColourWindow window;
    window.colourMode = false;
    window.preview.diffuse[3] = 0.25f;
    // In material mode the first sliders set the preview's diffuse colour, so 50 gives 0.5 green.
    // The fourth slider, 30, becomes specular 0.3 rather than diffuse alpha, which keeps its
    // earlier 0.25. Shininess comes out as 64.
    window.sliders = {100, 50, 0, 30};
    RedrawDebouncer redraw(nullptr);
    ASSERT_EQ(colourWindowApply(window, {SELECT_GROUP, g, f}, redraw), 1);
    EXPECT_FLOAT_EQ(window.preview.diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(window.preview.diffuse[3], 0.25f);
    EXPECT_FLOAT_EQ(window.preview.specular[0], 0.3f);
    EXPECT_FLOAT_EQ(window.preview.shininess, 64.0f);
    EXPECT_FLOAT_EQ(f->color[1], 0.5f);
    EXPECT_EQ(file->type, D3_GROUP_DETACHED);
    // The apply leaves one entry in cancelStore and detaches the file group above g.
    EXPECT_EQ(window.cancelStore.size(), 1u);

    // An empty target makes apply return 0 and show message 3348.
    EXPECT_EQ(colourWindowApply(window, {0, nullptr, nullptr}, redraw), 0);
    EXPECT_TRUE(shown(3348));
}

} // namespace
