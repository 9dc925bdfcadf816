/*
 * Tests the light unit text format: seven '#KEY:value' sun lines followed by one NAME=LIGHT(kind,
 * four position values, three colour values); statement per light. lightUnitText writes it;
 * parseLightUnit and parseLightUnitLine read it. loadLightUnitFile and saveLightUnitFile add files
 * and message boxes on top. The checks pin the exact text, a lossless and byte-stable round trip,
 * name trimming, how short lines and unknown modes are reported, and a demo unit whose sun light
 * matches sunDirection.
 */
#include "animation/walk/light_unit.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// The sun fields are latitude, longitude, month, day, hour, minute and mode, in that order. The
// lights carry values such as 4375.717 and -588026.763, which need more digits than a short float
// format keeps.
LightUnit sample() {
    LightUnit u;
    u.sun = {35.68f, 139.77f, 6, 21, 12, 30, 2};
    u.lights.push_back({"SUN", 1, {4375.717f, -588026.763f, 2941803.083f, 0}, {1, 1, 0.9f}});
    u.lights.push_back({"L2", 2, {-35123.45f, 12.5f, 3, 1}, {0.5f, 0.25f, 0}});
    return u;
}

} // namespace

TEST(LightUnitFile, WritesTheSunHeaderAndLightStatements) {
    LightUnit u;
    u.sun = {35.0f, 135.0f, 1, 2, 12, 0, 1};
    u.lights.push_back({"L1", 0, {10, -50, 20, 0}, {1, 1, 1}});
    // Latitude and longitude print with six decimals and the integers plainly. Every line ends in
    // a bare newline, and each light line starts with a tab.
    EXPECT_EQ(lightUnitText(u), "#IDO:35.000000\n#KEIDO:135.000000\n#MONTH:1\n#DAY:2\n#HOUR:12\n#MINUTE:0\n#MODE:1\n"
                                "\tL1=LIGHT(0,10,-50,20,0,1,1,1);\n");
}

TEST(LightUnitFile, RoundTripKeepsEveryValueAndIsByteStable) {
    const LightUnit u = sample();
    const std::string text = lightUnitText(u);
    LightUnitReadReport report;
    const LightUnit back = parseLightUnit(text, report);
    EXPECT_TRUE(report.shortLines.empty());
    EXPECT_FALSE(report.unknownMode);
    EXPECT_EQ(back.sun.latitude, u.sun.latitude);
    EXPECT_EQ(back.sun.longitude, u.sun.longitude);
    EXPECT_EQ(back.sun.minute, 30);
    EXPECT_EQ(back.sun.mode, 2);
    ASSERT_EQ(back.lights.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.lights[i].name, u.lights[i].name);
        EXPECT_EQ(back.lights[i].kind, u.lights[i].kind);
        EXPECT_EQ(back.lights[i].position, u.lights[i].position); // "%g" alone would cut 4375.717 to 4375.72
        EXPECT_EQ(back.lights[i].colour, u.lights[i].colour);
    }
    // Writing the parsed unit again must give the same bytes, so parsing loses nothing the writer
    // emits.
    EXPECT_EQ(lightUnitText(back), text);
}

TEST(LightUnitFile, NameIsTheTrimmedTextBeforeTheEqualsSign) {
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {{"\tL1=LIGHT(1,0,0,1,0,1,1,1);", "L1"},
                 {"  Sun Morning = LIGHT(1,0,0,1,0,1,1,1);", "Sun Morning"}, // no "L" before "=" at all
                 {"\tSUN=LIGHT(1,0,0,1,0,1,1,1);", "SUN"},
                 {"\tWEST LAMP=LIGHT(2,1,2,3,1,1,1,1);", "WEST LAMP"}};
    // Leading tabs or spaces and the space before '=' are dropped, while inner spaces stay, as in
    // 'WEST LAMP'.
    for (const Case& c : cases) {
        LightUnitLight l;
        bool isLight = false;
        ASSERT_TRUE(parseLightUnitLine(c.line, l, isLight)) << c.line;
        EXPECT_EQ(l.name, c.name);
    }
}

TEST(LightUnitFile, ShortLinesAndUnknownModesAreReportedAndTheRestRead) {
    CleanState clean;
    TempDir dir;
    // The first line ends in CRLF, yet it and the later fields still read. Mode 7 is the unknown
    // mode, and light A has only three of its eight numbers.
    const std::string file = dir.write("u.s", "#IDO:35.000000\r\n#KEIDO:135.000000\n#MONTH:3\n#DAY:4\n#HOUR:5\n"
                                              "#MINUTE:6\n#MODE:7\n\tA=LIGHT(1,2,3);\n\tB=LIGHT(1,0,0,1,0,1,1,1);\n");
    LightUnit u;
    // The load still succeeds: the short line is dropped and B is kept. Two boxes are shown, the
    // first carrying the short line itself as its text.
    ASSERT_TRUE(loadLightUnitFile(file, u));
    ASSERT_EQ(u.lights.size(), 1u);
    EXPECT_EQ(u.lights[0].name, "B");
    EXPECT_EQ(u.sun.month, 3);
    EXPECT_EQ(u.sun.minute, 6);
    const std::vector<std::string> captions = clean.captions();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "パラメータ不足");
    EXPECT_EQ(clean.ui.boxes[0].text, "\tA=LIGHT(1,2,3);");
    EXPECT_EQ(clean.ui.boxes[1].text, "臭っ");
}

TEST(LightUnitFile, SaveAndLoadThroughFiles) {
    CleanState clean;
    TempDir dir;
    const LightUnit u = sample();
    ASSERT_TRUE(saveLightUnitFile(dir.file("sun.s"), u));
    LightUnit back;
    ASSERT_TRUE(loadLightUnitFile(dir.file("sun.s"), back));
    EXPECT_EQ(lightUnitText(back), lightUnitText(u));
    EXPECT_TRUE(clean.ui.boxes.empty());
    // A directory that does not exist: refused with a message, nothing written.
    EXPECT_FALSE(saveLightUnitFile(dir.file("no/such/dir/sun.s"), u));
    EXPECT_EQ(clean.ui.boxes.size(), 1u);
    // A missing file fails to load with one more box, so the count goes 0, 1, 2 across the two
    // failures.
    EXPECT_FALSE(loadLightUnitFile(dir.file("missing.s"), back));
    EXPECT_EQ(clean.ui.boxes.size(), 2u);
}

TEST(LightUnitFile, TheShippedDemoUnitReadsBackByteForByte) {
    // The demo unit comes from the data directory. Parsing it and writing it again must reproduce
    // the file exactly, so its layout follows the writer's.
    const std::string text = testing_support::readWhole(std::string(VISTRA_DATA_DIR) + "/odb/scene/demo_sun.s");
    LightUnitReadReport report;
    const LightUnit u = parseLightUnit(text, report);
    ASSERT_EQ(u.lights.size(), 2u);
    EXPECT_TRUE(report.shortLines.empty());
    EXPECT_EQ(lightUnitText(u), text);
    // Its sun is the sun of its place and time.
    const auto d = sunDirection(u.sun);
    ASSERT_TRUE(d);
    // The first light serves as the sun. Its position must lie within 0.2 of the point
    // sunLightPosition derives from the unit's own place and time.
    const auto p = sunLightPosition(*d);
    EXPECT_NEAR(u.lights[0].position[0], p[0], 0.2);
    EXPECT_NEAR(u.lights[0].position[1], p[1], 0.2);
    EXPECT_NEAR(u.lights[0].position[2], p[2], 0.2);
}
