#include "scenefile/scene_file.h"

#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include "env/datastore.h"
#include "env/environment.h"
#include "geometry/model.h"
#include "env/datastore_images.h"
#include "image/image.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "scene/scene.h"

#include <unordered_map>

namespace {

// Top groups of the geometry files loaded for models, by resolved path, with their serials.
struct Loaded {
    D3Group* group;
    std::uint64_t serial;
    std::string file; // the file actually read
};
std::unordered_map<std::string, Loaded> g_loadedGeometry;

D3Group* loadGeometry(const std::string& path) {
    if (auto it = g_loadedGeometry.find(path); it != g_loadedGeometry.end()) {
        if (d3IsGroupAlive(it->second.group, it->second.serial)) return it->second.group;
        g_loadedGeometry.erase(it);
    }
    std::optional<std::string> found = i3ReferencePath(path.c_str());
    if (!found) return nullptr;
    D3Group* top = i3ReadGeometryFile(*found);
    if (top) g_loadedGeometry[path] = {top, top->serial, *found};
    return top;
}

} // namespace

std::string i3ModelFilePath(const D3Group* top) {
    for (const auto& [name, loaded] : g_loadedGeometry)
        if (loaded.group == top && d3IsGroupAlive(top, loaded.serial)) return loaded.file;
    return {};
}

void i3RebindModelFile(const D3Group* top, const std::string& file) {
    for (auto& [name, loaded] : g_loadedGeometry)
        if (loaded.group == top && d3IsGroupAlive(top, loaded.serial)) loaded.file = file;
}

std::vector<S3Scene*> i3ReadSceneFile(const std::string& rawPath) {
    std::vector<S3Scene*> added;
    std::optional<std::string> path = i3ReferencePath(platform::toSlashes(rawPath).c_str());
    platform::LineReader reader;
    if (!path || !reader.open(*path)) return added;
    const int before = s3GetSceneCount();
    I3Context ctx;
    ctx.fileName = *path;
    std::string line;
    while (reader.next(line)) {
        ++ctx.lineNo;
        if (i3Interpret(ctx, line, i3ProcessScope()) == 0) break;
    }
    for (int i = before; i < s3GetSceneCount(); ++i)
        added.push_back(s3GetScene(i));
    return added;
}

std::shared_ptr<RgbaImage> i3LoadSceneImage(const std::string& name) {
    // The data store owns the lookup (its candidate directories and messages); the scene keeps the
    // decoded picture.
    std::unique_ptr<RgbaImage> image = dbLoadImage(name);
    return image ? std::shared_ptr<RgbaImage>(std::move(image)) : nullptr;
}

void i3RegisterLoaders() {
    g_loadedGeometry.clear();
    dbSetLoaders({[](const std::string& path) {
                      std::vector<void*> scenes;
                      for (S3Scene* s : i3ReadSceneFile(path))
                          scenes.push_back(s);
                      return scenes;
                  },
                  loadGeometry});
    s3SetImageLoader(i3LoadSceneImage);
}
