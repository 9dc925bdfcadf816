#include "scenefile/scene_file.h"

#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include "env/datastore.h"
#include "env/environment.h"
#include "geometry/model.h"
#include "image/image_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "scene/scene.h"

#include <unordered_map>

namespace {

// Top groups of the geometry files loaded for models, by resolved path, with their serials.
struct Loaded {
    D3Group* group;
    std::uint64_t serial;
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
    if (top) g_loadedGeometry[path] = {top, top->serial};
    return top;
}

bool startsWithIgnoreCase(const std::string& text, const char* prefix) {
    const std::string p = prefix;
    return text.size() >= p.size() && platform::equalsIgnoreCase(text.substr(0, p.size()), p);
}

std::optional<std::string> imageDirectory(int slot) {
    return e3GetEnvText(dbCollectionKey(slot, DbKind::Image));
}

} // namespace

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

std::shared_ptr<RgbaImage> i3LoadSceneImage(const std::string& rawName) {
    const std::string name = platform::toSlashes(rawName);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return nullptr;
    const std::string ext = name.substr(dot + 1);
    std::string sub;
    if (startsWithIgnoreCase(ext, "tif"))
        sub = "tiff/";
    else if (startsWithIgnoreCase(ext, "jpg"))
        sub = "jpg/";
    else if (startsWithIgnoreCase(ext, "bmp"))
        sub = "bmp/";
    else if (startsWithIgnoreCase(ext, "sgi"))
        sub = name.compare(0, 4, "sgi/") == 0 ? "" : "sgi/";
    else
        return nullptr;

    std::vector<std::string> candidates;
    if ((name.size() > 1 && name[1] == ':') || name[0] == '.' || platform::isAbsolutePath(name)) {
        candidates.push_back(name);
    } else {
        const std::string relative = sub + name;
        const int slot = dbGetDB();
        const std::optional<std::string>& user = dbGetUserGeometryDirectory();
        std::optional<std::string> first = slot >= 3 && user ? user : imageDirectory(slot);
        if (first) candidates.push_back(platform::joinPath(*first, relative));
        candidates.push_back(name);
        if (user) {
            candidates.push_back(platform::joinPath(*user, name));
            candidates.push_back(platform::joinPath(*user, relative));
        }
        for (int other = 0; other <= 2; ++other)
            if (other != slot)
                if (auto dir = imageDirectory(other))
                    candidates.push_back(platform::joinPath(*dir, relative));
        if (auto master = imageDirectory(3)) candidates.push_back(platform::joinPath(*master, relative));
    }
    for (const std::string& c : candidates) {
        std::optional<std::string> found = platform::findFileIgnoreCase(c);
        if (!found || !platform::isReadableFile(*found)) continue;
        std::optional<RgbaImage> image = ReadImageFile(*found);
        return image ? std::make_shared<RgbaImage>(std::move(*image)) : nullptr;
    }
    return nullptr;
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
