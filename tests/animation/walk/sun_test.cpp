#include "animation/walk/sun.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SunDirection, WorkedExampleOfMidsummerNoonAt35North135East) {
    const auto d = sunDirection({35.0f, 135.0f, 6, 21, 12, 0, 1});
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->east, 0.001459, 5e-7);
    EXPECT_NEAR(d->north, -0.19601, 5e-6);
    EXPECT_NEAR(d->up, 0.98060, 5e-6);
    const auto p = sunLightPosition(*d);
    EXPECT_DOUBLE_EQ(p[0], 4375.717);
    EXPECT_DOUBLE_EQ(p[1], -588026.763);
    EXPECT_DOUBLE_EQ(p[2], 2941803.083);
}

TEST(SunDirection, WinterNoonMidnightAndLongitude) {
    const auto winter = sunDirection({35.0f, 135.0f, 12, 22, 12, 0, 1});
    ASSERT_TRUE(winter);
    EXPECT_NEAR(winter->up, 0.520, 0.002);
    EXPECT_LT(winter->north, 0); // the sun stands in the south
    // Midnight mirrors noon half a year away: below the horizon, by as much as the winter sun is above.
    const auto midnight = sunDirection({35.0f, 135.0f, 6, 21, 0, 0, 1});
    ASSERT_TRUE(midnight);
    EXPECT_NEAR(midnight->up, -0.520, 0.002);
    const auto winterMidnight = sunDirection({35.0f, 135.0f, 12, 22, 0, 0, 1});
    ASSERT_TRUE(winterMidnight);
    EXPECT_NEAR(winterMidnight->up, -0.981, 0.002);
    // Fifteen degrees further east at noon is the sun of 13:00 on the meridian 135.
    const auto east = sunDirection({35.0f, 150.0f, 3, 10, 12, 0, 1});
    const auto later = sunDirection({35.0f, 135.0f, 3, 10, 13, 0, 1});
    ASSERT_TRUE(east && later);
    EXPECT_NEAR(east->east, later->east, 1e-12);
    EXPECT_NEAR(east->north, later->north, 1e-12);
    EXPECT_NEAR(east->up, later->up, 1e-12);
}

TEST(SunDirection, RefusesDatesThatAreNoDates) {
    struct Case {
        int month, day, hour, minute;
        bool valid;
    } cases[] = {{0, 10, 12, 0, false},  {13, 1, 12, 0, false}, {4, 31, 12, 0, false}, {2, 30, 12, 0, false},
                 {6, 0, 12, 0, false},   {6, 1, 24, 0, false},  {6, 1, 12, 60, false}, {6, 1, -1, 0, false},
                 {2, 29, 12, 0, true},   {12, 31, 23, 59, true}, {1, 1, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute));
        EXPECT_EQ(sunDirection({35.0f, 135.0f, c.month, c.day, c.hour, c.minute, 1}).has_value(), c.valid);
    }
    EXPECT_FALSE(sunPositionAccurate(35, 135, 2023, 2, 29, 12, 0, 9)); // no 29 February in 2023
    EXPECT_TRUE(sunPositionAccurate(35, 135, 2024, 2, 29, 12, 0, 9));
}

TEST(SunPositionAccurate, TokyoAtMidsummerNoon) {
    // 2024-06-21 03:00 UTC, given as the clock of UTC and of UTC+9.
    for (const auto& [hour, zone] : {std::pair{3, 0.0}, std::pair{12, 9.0}}) {
        const auto p = sunPositionAccurate(35.68, 139.77, 2024, 6, 21, hour, 0, zone);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->azimuth, 198.13, 0.1);
        EXPECT_NEAR(p->elevation, 77.20, 0.1);
        const double length = std::hypot(p->direction.east, p->direction.north, p->direction.up);
        EXPECT_NEAR(length, 1.0, 1e-6);
        EXPECT_LT(p->direction.east, 0); // past noon: the sun has gone west
        EXPECT_LT(p->direction.north, 0);
    }
}

TEST(SunPositionAccurate, MidwinterAndNight) {
    // Tokyo, 2024-12-21 11:39 JST, its true noon (19 minutes for the longitude, 2 for the equation of
    // time): the sun due south at 90 - 35.68 - 23.44 degrees.
    const auto noon = sunPositionAccurate(35.68, 139.77, 2024, 12, 21, 11, 39, 9);
    ASSERT_TRUE(noon);
    EXPECT_NEAR(noon->elevation, 90 - 35.68 - 23.44, 0.1);
    EXPECT_NEAR(noon->azimuth, 180, 0.3);
    const auto night = sunPositionAccurate(35.68, 139.77, 2024, 12, 21, 0, 0, 9);
    ASSERT_TRUE(night);
    EXPECT_LT(night->elevation, -60);
}
