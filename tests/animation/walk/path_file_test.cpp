/*
 * Tests the walk path text format: a '#JALAN(n)' header, then a '#SPLINE' or '#BIASA' line for the
 * curve flag, then one JALANnnn=COORD(x,y,z); statement per control. walkPathText writes it, and
 * walkParsePath reads it into a WalkPath and returns a WalkPathRead code. walkSavePath and
 * walkLoadPath add files and message boxes. The tests pin exact output and lossless round trips,
 * and accept CRLF, %g numbers and a wrong count. Every refused text must leave the path untouched.
 */
#include "animation/walk/path_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

TEST(WalkPathFile, WritesTheHeaderTypeAndCoordinateStatements) {
    WalkPath p;
    p.controls = {{1, 2, 3}, {-4.5, 0.25, 1e-6}};
    p.showCurve = true;
    EXPECT_EQ(walkPathText(p), "#JALAN(2)\n#SPLINE\n\tJALAN000=COORD(1.000000,2.000000,3.000000);\n"
                               "\tJALAN001=COORD(-4.500000,0.250000,0.000001);\n");
    p.showCurve = false;
    // The header '#JALAN(2)\n' is 10 characters, so the 7 that follow are the type line.
    EXPECT_EQ(walkPathText(p).substr(10, 7), "#BIASA\n");
}

TEST(WalkPathFile, SurveyCoordinatesSurviveARoundTripByteForByte) {
    WalkPath p;
    // Values such as 0.1 + 0.2 and 1e-9 need more than six decimals. The exact comparisons
    // therefore show the writer adds digits when a value needs them, while 1 still prints as
    // 1.000000.
    p.controls = {{-35123.4567891234, 128456.98765432109, 12.3456789}, {0.1 + 0.2, 7, 1e-9}, {1, 2, 3}};
    const std::string text = walkPathText(p);
    WalkPath back;
    ASSERT_EQ(walkParsePath(text, back), WalkPathRead::Read);
    ASSERT_EQ(back.controls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.controls[i].x, p.controls[i].x);
        EXPECT_EQ(back.controls[i].y, p.controls[i].y);
        EXPECT_EQ(back.controls[i].z, p.controls[i].z);
    }
    EXPECT_EQ(walkPathText(back), text);
}

TEST(WalkPathFile, ReadsRoadFilesAndIgnoresTheCountHeader) {
    // The road window writes "%g"; the header says 2 but three points follow; CRLF line ends.
    const std::string road = "#JALAN(2)\r\n#BIASA\r\n\tJALAN000=COORD(1.5,2,3);\r\n\tJALAN001=COORD(4e+06,-5,6);\r\n"
                             "\tJALAN002=COORD(7,8,9);\r\n";
    WalkPath p;
    p.showCurve = true;
    ASSERT_EQ(walkParsePath(road, p), WalkPathRead::Read);
    ASSERT_EQ(p.controls.size(), 3u);
    EXPECT_EQ(p.controls[1].x, 4e6);
    EXPECT_FALSE(p.showCurve);
    // A header that claims a huge count reads what is there.
    ASSERT_EQ(walkParsePath("#JALAN(2000000000)\n#SPLINE\n\tJALAN000=COORD(1,2,3);\n", p), WalkPathRead::Read);
    EXPECT_EQ(p.controls.size(), 1u);
    EXPECT_TRUE(p.showCurve);
}

TEST(WalkPathFile, BadFilesAreRefusedWithTheirMessageAndChangeNothing) {
    struct Case {
        const char* text;
        WalkPathRead result;
    } cases[] = {{"", WalkPathRead::NoHeader},
                 {"JALAN(1)\n#SPLINE\n", WalkPathRead::NoHeader},
                 {"#JALAN(1)\n#SPLINE\n", WalkPathRead::NoPoints},
                 {"#JALAN(1)\n", WalkPathRead::NoPoints},
                 {"#JALAN(1)\n#CURVE\n\tJALAN000=COORD(1,2,3);\n", WalkPathRead::BadLine},
                 {"#JALAN(1)\n#BIASA\n\tJALAN000=COORD(1,2);\n", WalkPathRead::BadLine},
                 {"#JALAN(1)\n#BIASA\n\tJALAN000=COORD(1,nan,3);\n", WalkPathRead::BadLine},
                 {"#JALAN(1)\n#BIASA\n\tJALAN000=COORD(1,2,3)x;\n", WalkPathRead::BadLine}};
    // Each text is parsed into a path seeded with one control at (9,9,9). After any refusal that
    // control must still be the only one; an unknown type line, two coordinates, nan and trailing
    // text all count as BadLine.
    for (const Case& c : cases) {
        WalkPath p;
        p.controls = {{9, 9, 9}};
        EXPECT_EQ(walkParsePath(c.text, p), c.result) << c.text;
        ASSERT_EQ(p.controls.size(), 1u);
        EXPECT_EQ(p.controls[0].x, 9);
    }
}

TEST(WalkPathFile, SaveAndLoadFiles) {
    CleanState clean;
    TempDir dir;
    WalkPath p;
    p.controls = {{1, 2, 3}, {4, 5, 6}};
    ASSERT_TRUE(walkSavePath(dir.file("walk.geo"), p));
    WalkPath back;
    ASSERT_TRUE(walkLoadPath(dir.file("walk.geo"), back));
    EXPECT_EQ(back.controls.size(), 2u);
    EXPECT_TRUE(clean.ui.boxes.empty());
    EXPECT_FALSE(walkLoadPath(dir.file("none.geo"), back));
    // Each failed load raises one box, and the two controls loaded earlier stay in place.
    EXPECT_FALSE(walkLoadPath(dir.write("bad.geo", "#JALAN(1)\n#BIASA\nrubbish\n"), back));
    EXPECT_EQ(clean.ui.boxes.size(), 2u);
    EXPECT_EQ(back.controls.size(), 2u);
}
