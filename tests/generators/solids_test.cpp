// The window-free part of the six solid dialogs: the statements, the picks, the checks and the names.
#include "generators/solids.h"

#include "env/config/message_catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SolidForm form(int kind, D3Vector first, D3Vector second, double length1 = 0, double length2 = 0, double corners = 0) {
    SolidForm f = solidDefaults(kind);
    f.first = first;
    f.second = second;
    f.length1 = length1;
    f.length2 = length2;
    f.corners = corners;
    f.name = "S1";
    return f;
}

std::string statementOf(const SolidForm& f) {
    GeneratorRequest r;
    fillGeneratorRequest(r, f);
    return composeSolidStatement(r).text;
}

TEST(SolidStatement, EachKindWritesItsGeneratorWithItsNumbersInTheirOrder) {
    struct Case {
        SolidForm form;
        const char* statement;
    };
    const Case cases[] = {
        // Box: origin, then width, depth, height; six decimals.
        {form(SOLID_BOX, {1, 2, 3}, {0.3, 0.6, 0.9}),
         "S1=FILE(CUBE, 1.000000, 2.000000, 3.000000, 0.300000, 0.600000, 0.900000);"},
        {form(SOLID_SPHERE, {-1.5, 0, 2}, {9, 9, 9}, 0.6), "S1=FILE(SPHERE, -1.500000, 0.000000, 2.000000, 0.600000);"},
        // Cylinder, prism and pyramid with three decimals: bottom, top, then the lengths and N.
        {form(SOLID_CYLINDER, {0, 0, 0}, {0, 0, 0.6}, 0.3),
         "S1=FILE(CYLINDER, 0.000, 0.000, 0.000, 0.000, 0.000, 0.600, 0.300);"},
        {form(SOLID_PRISM, {1.23456, 0, 0}, {1, 2, 3}, 0.3, 0, 5),
         "S1=FILE(FLATCYLI, 1.235, 0.000, 0.000, 1.000, 2.000, 3.000, 0.300, 5);"},
        // Cone: R1 (bottom) before R2 (top); R2 = 0 is a full cone.
        {form(SOLID_CONE, {0, 0, 0}, {0, 0, 0.6}, 0.6, 0),
         "S1=FILE(CONE, 0.000000, 0.000000, 0.000000, 0.000000, 0.000000, 0.600000, 0.600000, 0.000000);"},
        {form(SOLID_PYRAMID, {0, 0, 0}, {0, 0, 0.6}, 0.6, 0.3, 7),
         "S1=FILE(FLATCONE, 0.000, 0.000, 0.000, 0.000, 0.000, 0.600, 0.600, 0.300, 7);"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statementOf(c.form), c.statement) << solidGenerator(c.form.kind);
}

TEST(SolidStatement, TheRequestCarriesTheValuesInItsOwnSlots) {
    GeneratorRequest r;
    fillGeneratorRequest(r, form(SOLID_CONE, {1, 2, 3}, {4, 5, 6}, 0.7, 0.2));
    EXPECT_EQ(r.second.x, 1); // bottom
    EXPECT_EQ(r.first.z, 6);  // top
    EXPECT_EQ(r.scalar2, 0.7); // R1
    EXPECT_EQ(r.scalar1, 0.2); // R2
    fillGeneratorRequest(r, form(SOLID_BOX, {1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(r.first.x, 4); // size
    EXPECT_EQ(r.second.x, 1); // origin
    EXPECT_EQ(r.count, 3);
    // The state an opening leaves: both points at the origin, the scalars 1, count 3, the name.
    resetGeneratorRequest(r, "GRP7");
    EXPECT_EQ(r.kind, SOLID_BOX);
    EXPECT_EQ(r.first.x, 0);
    EXPECT_EQ(r.scalar1, 1.0);
    EXPECT_EQ(r.scalar2, 1.0);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.name, "GRP7");
}

// The composer used to write nothing, silently, for a value out of range, leaving whatever statement
// was there before; now it gives no statement and says what is wrong, with the dialog's message.
TEST(SolidStatement, OutOfRangeValuesAreRefusedWithTheDialogsMessage) {
    struct Case {
        SolidForm form;
        int message; // 0: the plain box of the cone's R1
    };
    const Case cases[] = {
        {form(SOLID_SPHERE, {}, {}, 0), 3319},          {form(SOLID_CYLINDER, {}, {0, 0, 1}, -1), 3319},
        {form(SOLID_CONE, {}, {0, 0, 1}, 0, 0.3), 0},    {form(SOLID_CONE, {}, {0, 0, 1}, 0.6, -0.1), 3318},
        {form(SOLID_PRISM, {}, {0, 0, 1}, 0, 0, 5), 3319}, {form(SOLID_PRISM, {}, {0, 0, 1}, 0.3, 0, 2), 3322},
        {form(SOLID_PYRAMID, {}, {0, 0, 1}, 0, 0.3, 5), 3320},
        {form(SOLID_PYRAMID, {}, {0, 0, 1}, 0.6, -1, 5), 3321},
        {form(SOLID_PYRAMID, {}, {0, 0, 1}, 0.6, 0.3, 2), 3322},
    };
    for (const Case& c : cases) {
        GeneratorRequest r;
        fillGeneratorRequest(r, c.form);
        const ComposedStatement s = composeSolidStatement(r);
        EXPECT_TRUE(s.text.empty()) << s.text;
        ASSERT_TRUE(s.problem) << solidGenerator(c.form.kind);
        EXPECT_EQ(s.problem->message, c.message) << solidGenerator(c.form.kind);
        if (c.message == 0) {
            EXPECT_EQ(s.problem->text, "下円半径が不正");
            EXPECT_EQ(s.problem->caption, "Primcone");
        }
    }
    // A box of numbers is always composed, but "nan" never goes into a statement.
    GeneratorRequest r;
    fillGeneratorRequest(r, form(SOLID_BOX, {kNaN, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(composeSolidStatement(r).text.empty());
    EXPECT_TRUE(composeSolidStatement(r).problem);
}

TEST(SolidChecks, TheDialogChecksComeInTheirOrder) {
    struct Case {
        SolidForm form;
        std::optional<int> message; // nullopt: accepted; 0: a plain box
    };
    SolidForm noName = form(SOLID_SPHERE, {}, {}, 0); // both the name and the radius are wrong
    noName.name.clear();
    SolidForm boxNoName = form(SOLID_BOX, {}, {1, 1, 1});
    boxNoName.name.clear();
    const Case cases[] = {
        {noName, 3316},
        {boxNoName, std::nullopt}, // the box leaves the name to the creation
        {form(SOLID_CONE, {}, {}, 0, -1), 0}, // R1 first, R2 after
        {form(SOLID_CONE, {}, {}, 0.5, -1), 3318},
        {form(SOLID_CONE, {}, {}, 0.5, 0), std::nullopt},
        {form(SOLID_CYLINDER, {}, {}, 0), 3319},
        {form(SOLID_PRISM, {}, {}, -0.5, 0, 2), 3319},
        {form(SOLID_PRISM, {}, {}, 0.5, 0, 2), 3322},
        {form(SOLID_PRISM, {}, {}, 0.5, 0, 3.5), 3322}, // N is a whole number
        {form(SOLID_PYRAMID, {}, {}, 0, -1, 2), 3320},
        {form(SOLID_PYRAMID, {}, {}, 1, -1, 2), 3321},
        {form(SOLID_PYRAMID, {}, {}, 1, 0, 2), 3322},
        {form(SOLID_PYRAMID, {}, {}, 1, 0, 3), std::nullopt},
        // A field that is no number fails the check that reads it.
        {form(SOLID_SPHERE, {}, {}, kNaN), 3319},
        {form(SOLID_CONE, {}, {}, 0.5, kNaN), 3318},
        {form(SOLID_PRISM, {}, {}, 0.5, 0, kNaN), 3322},
        // A coordinate that is no number gets a box of its own.
        {form(SOLID_CYLINDER, {0, kNaN, 0}, {}, 1), 0},
        {form(SOLID_BOX, {}, {1, kNaN, 1}), 0},
    };
    for (const Case& c : cases) {
        const std::optional<SolidProblem> p = checkSolidForm(c.form);
        ASSERT_EQ(p.has_value(), c.message.has_value()) << solidGenerator(c.form.kind) << " " << (p ? p->text : "");
        if (p) {
            EXPECT_EQ(p->message, *c.message) << solidGenerator(c.form.kind);
        }
    }
}

TEST(SolidChecks, AProblemIsShownAsItsCatalogueMessageOrPlainBox) {
    testing_support::CleanState clean;
    z3LoadMessageText("W 3319 半径が不正\n");
    reportSolidProblem(SolidProblem{3319, {}, {}});
    reportSolidProblem(SolidProblem{0, "下円半径が不正", "Primcone"});
    ASSERT_EQ(clean.ui.boxes.size(), 2u);
    EXPECT_NE(clean.ui.boxes[0].text.find("半径が不正"), std::string::npos);
    EXPECT_NE(clean.ui.boxes[0].caption.find("3319"), std::string::npos);
    EXPECT_EQ(clean.ui.boxes[1].text, "下円半径が不正");
    EXPECT_EQ(clean.ui.boxes[1].caption, "Primcone");
}

TEST(SolidPick, PointSelectorsTakeTheCoordinatesOfTheView) {
    struct Case {
        int view;
        D3Vector expected; // from (9, 9, 9) after a pick at (1, 2, 3)
        bool changed;
    };
    const Case cases[] = {
        {2, {1, 2, 9}, true},   {1, {1, 9, 3}, true},  {8, {1, 9, 3}, true},
        {4, {9, 2, 3}, true},   {16, {9, 2, 3}, true}, {32, {9, 9, 9}, false},
    };
    for (const Case& c : cases)
        for (int selector : {SELECT_FIRST_POINT, SELECT_SECOND_POINT}) {
            SolidForm f = form(SOLID_CYLINDER, {9, 9, 9}, {9, 9, 9}, 1);
            f.selector = selector;
            EXPECT_EQ(solidPick(f, c.view, {1, 2, 3}), c.changed);
            const D3Vector& v = selector == SELECT_FIRST_POINT ? f.first : f.second;
            const D3Vector& other = selector == SELECT_FIRST_POINT ? f.second : f.first;
            EXPECT_EQ(v.x, c.expected.x) << c.view;
            EXPECT_EQ(v.y, c.expected.y) << c.view;
            EXPECT_EQ(v.z, c.expected.z) << c.view;
            EXPECT_EQ(other.x, 9);
            EXPECT_EQ(f.length1, 1);
        }
    // The box's size takes the picked point as it is, not relative to the origin.
    SolidForm box = form(SOLID_BOX, {1, 1, 1}, {0.3, 0.6, 0.9});
    box.selector = SELECT_SECOND_POINT;
    ASSERT_TRUE(solidPick(box, 2, {4, 5, 6}));
    EXPECT_EQ(box.second.x, 4);
    EXPECT_EQ(box.second.y, 5);
    EXPECT_EQ(box.second.z, 0.9);
}

TEST(SolidPick, LengthSelectorsMeasureFromTheirCentreInTheViewsPlane) {
    struct Case {
        int view;
        int selector;
        double expected;
    };
    // Bottom centre (1, 1, 0), top centre (4, 5, 2); the pick at (4, 5, 7).
    const Case cases[] = {
        {2, SELECT_FIRST_LENGTH, 5},  // sqrt(3² + 4²)
        {1, SELECT_FIRST_LENGTH, 3},  {8, SELECT_FIRST_LENGTH, 3},  // |dx|
        {4, SELECT_FIRST_LENGTH, 4},  {16, SELECT_FIRST_LENGTH, 4}, // |dy|
        {2, SELECT_SECOND_LENGTH, 0}, // R2 from the top centre
        {32, SELECT_FIRST_LENGTH, 0.5}, // perspective: unchanged
    };
    for (const Case& c : cases) {
        SolidForm f = form(SOLID_CONE, {1, 1, 0}, {4, 5, 2}, 0.5, 0.5);
        f.selector = c.selector;
        solidPick(f, c.view, {4, 5, 7});
        EXPECT_DOUBLE_EQ(c.selector == SELECT_SECOND_LENGTH ? f.length2 : f.length1, c.expected)
            << "view " << c.view << " selector " << c.selector;
    }
    // The sphere's radius from its centre; a selector the dialog lacks changes nothing.
    SolidForm sphere = form(SOLID_SPHERE, {1, 1, 0}, {}, 0.6);
    sphere.selector = SELECT_FIRST_LENGTH;
    ASSERT_TRUE(solidPick(sphere, 4, {0, -2, 0}));
    EXPECT_DOUBLE_EQ(sphere.length1, 3);
    sphere.selector = SELECT_SECOND_LENGTH;
    EXPECT_FALSE(solidPick(sphere, 2, {0, 0, 0}));
    EXPECT_DOUBLE_EQ(sphere.length1, 3);
}

TEST(SolidForm, DefaultsSelectorsAndArrows) {
    EXPECT_EQ(solidDefaults(SOLID_BOX).second.z, 0.9);
    EXPECT_EQ(solidDefaults(SOLID_CONE).length1, 0.6);
    EXPECT_EQ(solidDefaults(SOLID_CONE).length2, 0.3);
    EXPECT_EQ(solidDefaults(SOLID_PYRAMID).corners, 5);
    EXPECT_EQ(solidDefaults(SOLID_PRISM).second.z, 0.6);
    EXPECT_TRUE(solidHasSelector(SOLID_BOX, SELECT_SECOND_POINT));
    EXPECT_FALSE(solidHasSelector(SOLID_BOX, SELECT_FIRST_LENGTH));
    EXPECT_FALSE(solidHasSelector(SOLID_SPHERE, SELECT_SECOND_POINT));
    EXPECT_FALSE(solidHasSelector(SOLID_PRISM, SELECT_SECOND_LENGTH));
    EXPECT_TRUE(solidHasSelector(SOLID_PYRAMID, SELECT_SECOND_LENGTH));
    // "↓" gives the top the bottom's x and y; both z stay.
    SolidForm f = form(SOLID_CYLINDER, {1, 2, 3}, {4, 5, 6}, 1);
    solidCopyBottomToTop(f);
    EXPECT_EQ(f.second.x, 1);
    EXPECT_EQ(f.second.y, 2);
    EXPECT_EQ(f.second.z, 6);
    EXPECT_EQ(f.first.z, 3);
    f.second = {7, 8, 9};
    solidCopyTopToBottom(f);
    EXPECT_EQ(f.first.x, 7);
    EXPECT_EQ(f.first.y, 8);
    EXPECT_EQ(f.first.z, 3);
}

TEST(SolidNames, OnlyNamesThatStandInAStatementAreAccepted) {
    for (const char* good : {"GRP1", "box_A", "建物1", "S-1.2", "file"})
        EXPECT_TRUE(isStatementName(good)) << good;
    for (const char* bad : {"", "a b", "a=b", "a(", "a)", "a,b", "a;", "a\"b", "#x", "$1", "FILE", "GROUP", "a\tb"})
        EXPECT_FALSE(isStatementName(bad)) << bad;
}

} // namespace
