#pragma once
// Pictures of the data store: scene images (backgrounds and fronts), decoded anew for each request,
// and textures, decoded once per resolved file and kept in the store's image registry until they are
// all released. The texture registry of the geometry model refers to the registered images.
//
// Names are looked up by format in subdirectories of the collection's image or texture directory
// (images: tiff, jpg, bmp, sgi; textures: tiff, jpeg, bitmap, sgi), then in the current directory,
// the user geometry directory and the other collections. URL references ("http:", "ftp:") are not
// fetched: they count as failed downloads.

#include "image/image.h"

#include <memory>
#include <ostream>
#include <string>

// A new picture for a scene image name, or null: the extension must begin with "tif", "jpg", "sgi"
// or "bmp" (ignoring case); a name that begins with "." or "/" (or a drive or URL prefix) is a path.
std::unique_ptr<RgbaImage> dbLoadImage(const std::string& name);

// The registered picture of a texture name, decoded only the first time its file is asked for. Null
// when the name is unusable: no extension, an extension that does not begin with "tiff", "sgi", "bmp"
// or "jpg", or no texture directory in the current collection (message 1068 stored). A file found
// nowhere is announced (1375) and, like a file that cannot be decoded, stands as a registered 1 x 1
// placeholder whose pixel is 0 (1376), so that a scene with a missing texture still draws.
RgbaImage* dbLoadTexture(const std::string& name);

// Releases every registered picture and empties the registry; texture registry entries of the
// geometry model that referred to them are cleared. Registered as the geometry model's texture
// release hook, so that resetting the model releases the pictures too.
void dbReleaseTextures();

// Gives texture registry entry `texture` the picture of its name (dbLoadTexture). 1 when it has one,
// 0 for a number out of range or an unusable name (the entry then has no picture).
int dbAttachTexture(int texture);

// The number of registered pictures.
int dbCountImages();

// Writes the registry as text: one line per picture with its display name and size, then the number
// of files and of bytes.
void dbListImages(std::ostream& out);
