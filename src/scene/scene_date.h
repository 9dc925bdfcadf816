#pragma once
// The date and clock time of the scene, with the place it is seen from: what the light dialog
// computes the sun for. One for the program run, beside the scene time (S3Time), which is what
// materials and the TIME parameters of generators follow; the scene module's reset puts it back to
// its defaults.

#include <functional>

struct S3SceneDate {
    float latitude = 35.0f;   // degrees, north positive
    float longitude = 135.0f; // degrees, east positive
    int month = 1;
    int day = 1;
    int hour = 12;  // the standard time of the meridian 135 degrees east
    int minute = 0;
    bool operator==(const S3SceneDate&) const = default;
};

S3SceneDate s3GetSceneDate();
// Stores the date as given (the light dialog checks it first) and tells the listener when it changed.
void s3SetSceneDate(const S3SceneDate& date);
// One listener, told when the date changes; null removes it.
void s3SetSceneDateListener(std::function<void()> listener);
// The defaults. The listener stays: it is wiring made once at start-up, not state.
void s3ResetSceneDate();
