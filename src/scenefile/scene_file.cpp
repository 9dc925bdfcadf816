/*
 * Reads scene files into the scene model and loads geometry files for models, caching each load in
 * g_loadedGeometry under the path it was requested by. A cache entry keeps the top groups together
 * with their serials, so an entry whose groups have been deleted is noticed, dropped and read
 * again. i3RegisterLoaders empties the cache and hands i3ReadSceneFile and loadGeometry to the
 * data store and i3LoadSceneImage to the scene model. i3ModelFilePath and i3RebindModelFile find
 * an entry by its first top group. A scene file's new scenes are found by comparing the scene
 * count before and after reading it.
 */
#include "scenefile/scene_file.h"

#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "geometry/model.h"
#include "env/store/datastore_images.h"
#include "image/image.h"
#include "platform/paths.h"
#include "scene/scene.h"

#include "source_file.h"

#include <unordered_map>

namespace {

// Top groups of the geometry files loaded for models, by resolved path, with their serials.
struct Loaded {
    // The top groups returned by i3ReadGeometryFile, in order; serials[i] belongs to groups[i].
    std::vector<D3Group*> groups;
    std::vector<std::uint64_t> serials;
    std::string file; // the file actually read
};
// Keyed by the path passed to loadGeometry as given, not by the path the lookup resolved it to.
std::unordered_map<std::string, Loaded> g_loadedGeometry;

// An entry counts as alive only if it has at least one group and none has been freed; an entry
// with no groups is always read again.
bool allAlive(const Loaded& loaded) {
    for (std::size_t i = 0; i < loaded.groups.size(); ++i)
        if (!d3IsGroupAlive(loaded.groups[i], loaded.serials[i])) return false;
    return !loaded.groups.empty();
}

// Returns the cached groups when all are alive and erases the entry when they are not. An
// unresolvable or unreadable file yields an empty list and caches nothing.
std::vector<D3Group*> loadGeometry(const std::string& path) {
    if (auto it = g_loadedGeometry.find(path); it != g_loadedGeometry.end()) {
        if (allAlive(it->second)) return it->second.groups;
        g_loadedGeometry.erase(it);
    }
    std::optional<std::string> found = i3ReferencePath(path.c_str());
    if (!found) return {};
    std::vector<D3Group*> tops;
    if (!i3ReadGeometryFile(*found, &tops)) return {};
    // The serials are taken right after reading, so a group freed and replaced at the same address
    // later fails d3IsGroupAlive.
    Loaded loaded{tops, {}, *found};
    for (D3Group* g : tops)
        loaded.serials.push_back(g->serial);
    g_loadedGeometry[path] = std::move(loaded);
    return tops;
}

} // namespace

// Linear scan, matching only the first top group of each entry and only while that group is alive.
std::string i3ModelFilePath(const D3Group* top) {
    for (const auto& [name, loaded] : g_loadedGeometry)
        if (!loaded.groups.empty() && loaded.groups.front() == top && d3IsGroupAlive(top, loaded.serials.front()))
            return loaded.file;
    return {};
}

// Every entry whose first top group matches is rebound, not just the first one found.
void i3RebindModelFile(const D3Group* top, const std::string& file) {
    for (auto& [name, loaded] : g_loadedGeometry)
        if (!loaded.groups.empty() && loaded.groups.front() == top && d3IsGroupAlive(top, loaded.serials.front()))
            loaded.file = file;
}

std::vector<S3Scene*> i3ReadSceneFile(const std::string& rawPath) {
    std::vector<S3Scene*> added;
    // Backslashes become slashes before the lookup, so Windows-style paths resolve too.
    std::optional<std::string> path = i3ReferencePath(platform::toSlashes(rawPath).c_str());
    I3SourceFile reader;
    if (!path || !reader.open(*path)) return added;
    // Scenes at indices from this count up to the count after reading are taken as the ones this
    // file added.
    const int before = s3GetSceneCount();
    I3Context ctx;
    ctx.fileName = *path;
    i3ReadSourceFile(ctx, reader, i3ProcessScope(), [](const std::string&) { return 0; });
    for (int i = before; i < s3GetSceneCount(); ++i)
        added.push_back(s3GetScene(i));
    return added;
}

std::shared_ptr<RgbaImage> i3LoadSceneImage(const std::string& name) {
    // The data store owns the lookup (its candidate directories and messages); the scene keeps the
    // decoded picture.
    std::unique_ptr<RgbaImage> image = dbLoadImage(name);
    // The unique_ptr becomes a shared_ptr; a failed load gives null.
    return image ? std::shared_ptr<RgbaImage>(std::move(image)) : nullptr;
}

// Once cleared, the next loadGeometry for any path reads its file again.
void i3ForgetModelFiles() { g_loadedGeometry.clear(); }

void i3RegisterLoaders() {
    // Cleared first, so no geometry cached under an earlier registration is reused.
    g_loadedGeometry.clear();
    dbSetLoaders({i3ReadSceneFile, loadGeometry});
    s3SetImageLoader(i3LoadSceneImage);
}
