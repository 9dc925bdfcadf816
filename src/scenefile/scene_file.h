#pragma once
// Loading scene files, and the loaders that the data store and the scene model use: dbLoadScene and
// dbLoadGeometry read through the statement reader, scene images through the image decoders.

#include <memory>
#include <string>
#include <vector>

struct D3Group;
struct RgbaImage;
struct S3Scene;

// Reads a scene file into the scene model; the scenes it added, in order (none when the file cannot
// be opened or adds none).
std::vector<S3Scene*> i3ReadSceneFile(const std::string& path);

// A scene image (front or back) by its name as a scene file gives it: looked for in the image
// directories of the collections and the user geometry directory; null when none can be decoded.
std::shared_ptr<RgbaImage> i3LoadSceneImage(const std::string& name);

// Registers the scene and geometry loaders with the data store and the image loader with the scene
// model. A geometry file already loaded this way, whose top group is still in the model, is not
// read again.
void i3RegisterLoaders();
// The file a model's top group was read from (after the data store's lookup), "" for a group that
// was not read for a model or has been deleted since.
std::string i3ModelFilePath(const D3Group* top);
// After the model's groups were saved under another name (a scene saved as a copy): the file they
// are written back to from now on. Nothing for a group not read for a model.
void i3RebindModelFile(const D3Group* top, const std::string& file);
// Forgets which geometry files were read for models (part of i3ResetReader).
void i3ForgetModelFiles();
