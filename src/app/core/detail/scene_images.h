#pragma once
// The background and foreground pictures of the main window's scene menu. With a current scene the
// scene refers to the picture (and the scene file saves its name); without one (a geometry file is
// open) only the current draw area shows it, and this module keeps the picture alive until it is
// replaced or deleted. Showing a picture switches its display flag on (5 for the background, 6 for
// the foreground); deleting one leaves the flag as the user set it. Each returns whether something
// changed; the window redraws, and with a scene sets its unsaved flag.

#include <string>

struct RgbaImage;
struct S3Scene;

// The name of the foreground drawn from a background: "f" before every "." ("sky.sgi" gives
// "skyf.sgi", "a.b.sgi" gives "af.bf.sgi"), or at the end of a name without one.
std::string foregroundNameFor(const std::string& name);
// The same rule on the file-name part of a path only: dots of directory names do not count, so the
// foreground is saved beside its background ("/data/v1.2/sky.sgi" gives "/data/v1.2/skyf.sgi").
// An empty path stays empty.
std::string foregroundPathFor(const std::string& path);

// The picture with every pixel's alpha 128 and its colours kept: the half-transparent foreground.
RgbaImage halfTransparentCopy(const RgbaImage& image);

// Reads the picture through the data store's image lookup (SGI, JPEG, BMP, TIFF by extension) and
// shows it as the background. False when it cannot be read (the decoder has told the user).
bool setBackgroundFromFile(S3Scene* scene, const std::string& path);
// The background goes; false when there was none.
bool deleteBackground(S3Scene* scene);

// The same for the foreground.
bool loadForegroundFromFile(S3Scene* scene, const std::string& path);
bool deleteForeground(S3Scene* scene);

struct ForegroundMade {
    bool made = false;
    std::string name; // the foreground image's name ("" without a scene)
    std::string file; // where the window offers to save it as SGI ("" when the background has none)
};
// A foreground from the background: needs a background (else message 3314) and no foreground yet
// (else message 3315). The copy is half transparent, named by foregroundNameFor and
// foregroundPathFor, and shown with flag 6.
ForegroundMade makeForegroundFromBackground(S3Scene* scene);

// Writes the foreground as an SGI file with alpha. With a scene its foreground then refers to that
// file. False when there is no foreground or the file could not be written (the writer said why).
bool saveForegroundAsSgi(S3Scene* scene, const std::string& path);

// Lets go of the pictures held without a scene (this module's reset); a draw area still showing one
// of them shows none, so that it never draws a picture that is gone.
void resetSceneImages();
