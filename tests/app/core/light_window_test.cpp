/*
 * Tests the light window's functions against the fixture's real message catalogue. They read and
 * range-check the sun fields, compute a sun position by the formula or the accurate sun, read and
 * write back an edited light, and apply a light unit to the scene, the current draw area and the
 * shared scene date. Each refusal is expected to show a message box, counted through the fixture's
 * recorded UI boxes.
 */
#include "app/core/light_window.h"

#include "main_commands_fixture.h"

#include "scene/scene_date.h"

#include <cmath>

namespace {

using LightWindow = MainCommandTest;

TEST_F(LightWindow, FieldsOutOfTheirRangeAreRefusedWithAMessageNamingThem) {
    struct Case {
        const char* what;
        LightSunFields fields;
        const char* named;
    };
    // Builds default LightSunFields with one change applied, so each case differs from the
    // defaults only in the fields it names.
    auto with = [](auto change) {
        LightSunFields f;
        change(f);
        return f;
    };
    // Each expected fragment quotes the offending field's label with the rejected text. The
    // leap-day case is named by its year, because 29 February passes when no year is checked.
    const Case cases[] = {
        {"month 13", with([](LightSunFields& f) { f.month = "13"; }), "月「13」"},
        {"month 0", with([](LightSunFields& f) { f.month = "0"; }), "月「0」"},
        {"30 February", with([](LightSunFields& f) { f.month = "2", f.day = "30"; }), "日「30」"},
        {"31 April", with([](LightSunFields& f) { f.month = "4", f.day = "31"; }), "日「31」"},
        {"day 0", with([](LightSunFields& f) { f.day = "0"; }), "日「0」"},
        {"latitude 91", with([](LightSunFields& f) { f.latitude = "91"; }), "緯度「91」"},
        {"latitude text", with([](LightSunFields& f) { f.latitude = "北"; }), "緯度「北」"},
        {"longitude -181", with([](LightSunFields& f) { f.longitude = "-181"; }), "経度「-181」"},
        {"hour 24", with([](LightSunFields& f) { f.hour = "24"; }), "時「24」"},
        {"minute 60", with([](LightSunFields& f) { f.minute = "60"; }), "分「60」"},
        {"minute 1.5", with([](LightSunFields& f) { f.minute = "1.5"; }), "分「1.5」"},
        {"accurate year 1800", with([](LightSunFields& f) { f.accurate = true, f.year = "1800"; }), "年「1800」"},
        {"accurate zone 20", with([](LightSunFields& f) { f.accurate = true, f.zone = "20"; }), "時差「20」"},
        {"29 February 2023", with([](LightSunFields& f) { f.accurate = true, f.year = "2023", f.month = "2", f.day = "29"; }),
         "2023年"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that boxes[0] holds this case's message from the read.
        clean.ui.clear();
        EXPECT_FALSE(lightReadSunFields(c.fields));
        EXPECT_FALSE(lightComputeSun(c.fields));
        ASSERT_EQ(boxCount(), 2); // once for each call
        EXPECT_NE(clean.ui.boxes[0].text.find(c.named), std::string::npos) << clean.ui.boxes[0].text;
    }
    // The limits themselves are days and places that exist.
    clean.ui.clear();
    // Unary plus turns each captureless lambda into a function pointer, so the braced list has a
    // single element type. Each limit must pass without any box.
    for (auto change : {+[](LightSunFields& f) { f.month = "2", f.day = "29"; },
                        +[](LightSunFields& f) { f.latitude = "-90", f.longitude = "180"; },
                        +[](LightSunFields& f) { f.hour = "23", f.minute = "59"; },
                        +[](LightSunFields& f) { f.accurate = true, f.year = "2024", f.month = "2", f.day = "29"; }}) {
        LightSunFields f;
        change(f);
        EXPECT_TRUE(lightReadSunFields(f));
    }
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(LightWindow, ComputeGivesTheSunLightPositionByTheFormulaOrTheAccurateSun) {
    LightSunFields f;
    f.month = "6";
    f.day = "21";
    const auto p = lightComputeSun(f);
    ASSERT_TRUE(p);
    EXPECT_NEAR((*p)[0], 4375.717, 0.002);
    EXPECT_NEAR((*p)[1], -588026.763, 0.002);
    EXPECT_NEAR((*p)[2], 2941803.083, 0.002);
    // The accurate sun of Tokyo on 21 June 2024 at 12:00 local time (03:00 UTC): azimuth 198.13 degrees,
    // elevation 77.20, so high in the south and a little west, where the formula puts it east of south.
    f.latitude = "35.68";
    f.longitude = "139.77";
    f.accurate = true;
    f.year = "2024";
    f.zone = "9";
    const auto q = lightComputeSun(f);
    ASSERT_TRUE(q);
    // The components have length 3e6: 4375.7, -588026.8 and 2941803.1 square to a sum of 9e12.
    // That makes z/3e6 the sine of the elevation.
    const double elevation = std::asin((*q)[2] / 3e6) * 180 / M_PI;
    // atan2(x, y) measures from +y toward +x. For this vector with negative x and y it is about
    // -161.87, and adding 360 gives 198.13.
    const double azimuth = std::atan2((*q)[0], (*q)[1]) * 180 / M_PI + 360;
    EXPECT_NEAR(elevation, 77.20, 0.1);
    EXPECT_NEAR(azimuth, 198.13, 0.1);
}

TEST_F(LightWindow, AnEditedLightIsCheckedAndComesBackFromItsFields) {
    LightEditFields f;
    clean.ui.clear();
    EXPECT_FALSE(lightReadEditFields(f)); // no name
    // The name is trimmed, and with a name present the out-of-range green component is what
    // refuses.
    f.name = "  SUN ";
    f.colour[1] = "1.5";
    EXPECT_FALSE(lightReadEditFields(f));
    EXPECT_NE(clean.ui.boxes.back().text.find("G「1.5」"), std::string::npos);
    f.colour[1] = "0.5";
    f.position = {"4375.717", "-588026.763", "2941803.083"};
    const auto light = lightReadEditFields(f);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->name, "SUN");
    EXPECT_EQ(light->kind, 1);
    EXPECT_EQ(light->position[3], 0.0f); // parallel: a direction
    EXPECT_EQ(light->colour[1], 0.5f);
    // Writing the light back to fields and reading them again must give the same position and
    // colour, so the text form loses nothing here.
    const auto again = lightReadEditFields(lightEditFieldsOf(*light));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->position, light->position);
    EXPECT_EQ(again->colour, light->colour);
    f.kind = 2;
    EXPECT_EQ(lightReadEditFields(f)->position[3], 1.0f); // point: a place
}

// Builds a unit dated 21 June 09:00 at latitude 43 with `lights` parallel lights. Light i sits at
// x = i, so the second light is recognised by x = 1.
LightUnit unitOf(int lights) {
    LightUnit unit;
    unit.sun.month = 6;
    unit.sun.day = 21;
    unit.sun.hour = 9;
    unit.sun.latitude = 43.0f;
    for (int i = 0; i < lights; ++i) {
        LightUnitLight l;
        l.name = "L" + std::to_string(i);
        l.kind = 1;
        l.position = {float(i), -1, 2, 0};
        l.colour = {1, 0.5f, 0.25f};
        unit.lights.push_back(l);
    }
    return unit;
}

TEST_F(LightWindow, ApplyingGivesTheSceneTheUnitsLightsAndItsDate) {
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(lightApplyUnit(scene, LightUnit{}));
    ASSERT_TRUE(lightApplyUnit(scene, unitOf(2)));
    const S3LightGroup* group = s3GetSceneLightGroup(scene);
    ASSERT_EQ(s3GetLightGroupCount(group), 2);
    const S3Light* second = s3GetLightGroupLight(group, 1);
    EXPECT_EQ(second->x, 1.0f);
    EXPECT_EQ(second->g, 0.5f);
    EXPECT_EQ(second->kind, 1);
    // The draw area shows them.
    ASSERT_EQ(g3CurrentDrawareaRecord()->lightGroup.lights.size(), 2u);
    EXPECT_EQ(g3CurrentDrawareaRecord()->lightGroup.lights[1].position[0], 1.0f);
    // The date takes no scene argument: it is one shared value, read back after the apply.
    const S3SceneDate date = s3GetSceneDate();
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 21);
    EXPECT_EQ(date.hour, 9);
    EXPECT_EQ(date.latitude, 43.0f);
    // More than a light group holds: the first eight, and the limit is named.
    clean.ui.clear();
    // With ten lights the apply still succeeds, clamps to S3_MAX_LIGHTS and shows catalogue
    // message 3397.
    ASSERT_TRUE(lightApplyUnit(scene, unitOf(10)));
    EXPECT_TRUE(shown(3397));
    EXPECT_EQ(s3GetLightGroupCount(s3GetSceneLightGroup(scene)), S3_MAX_LIGHTS);
}

TEST_F(LightWindow, AGeometryDocumentShowsTheLightsWithoutAScene) {
    // With a null scene only the draw area's light group is filled, and no scene is created.
    ASSERT_TRUE(lightApplyUnit(nullptr, unitOf(3)));
    EXPECT_EQ(g3CurrentDrawareaRecord()->lightGroup.lights.size(), 3u);
    EXPECT_EQ(s3GetSceneCount(), 0);
}

TEST_F(LightWindow, TheSceneDateTellsItsListenerOnlyOfAChange) {
    // Resetting first makes the default date the starting point, so setting an equal date must not
    // notify.
    s3ResetSceneDate();
    int told = 0;
    s3SetSceneDateListener([&told] { ++told; });
    S3SceneDate d;
    s3SetSceneDate(d); // the same as now
    EXPECT_EQ(told, 0);
    d.hour = 15;
    s3SetSceneDate(d);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(s3GetSceneDate().hour, 15);
    s3ResetSceneDate();
    EXPECT_EQ(s3GetSceneDate().hour, 12);
    // The listener captures a local by reference, so it is removed before the test returns.
    s3SetSceneDateListener(nullptr);
}

} // namespace
