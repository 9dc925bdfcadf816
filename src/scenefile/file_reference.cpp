/*
 * Finds the files that statements and references name. A global collection number chooses which
 * configured directories hold scene and geometry files: 1 to 3 pick a named collection, and any
 * other value picks the master directories. i3ResolveFileArgument chooses the search by the
 * argument's extension. It can resolve the name to a scene directory, to a search through geometry
 * directories and URLs, to the temporary directory, or to a generator. i3ReferencePath and
 * i3OpenReference resolve a raw path as it is or under the user geometry directory. Fetching a URL
 * can set that user directory, which is state shared with the data store.
 */
#include "scenefile/file_reference.h"

#include "env/store/datastore.h"
#include "env/config/message_catalogue.h"
#include "platform/paths.h"
#include "scenefile/generators.h"
#include "scenefile/url_fetch.h"

namespace {

int g_collection = 0;

std::string extensionFromLastDot(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

EnvKey geometryKey(int collection) {
    switch (collection) {
    case 1: return EnvKey::FILE_PATH_JIREI_GEOMETRY;
    case 2: return EnvKey::FILE_PATH_YOUSO_GEOMETRY;
    case 3: return EnvKey::FILE_PATH_ZAIRYO_GEOMETRY;
    default: return EnvKey::FILE_PATH_MASTER_GEOMETRY;
    }
}

EnvKey sceneKey(int collection) {
    switch (collection) {
    case 1: return EnvKey::FILE_PATH_JIREI_SCENE;
    case 2: return EnvKey::FILE_PATH_YOUSO_SCENE;
    case 3: return EnvKey::FILE_PATH_ZAIRYO_SCENE;
    default: return EnvKey::FILE_PATH_MASTER_SCENE;
    }
}

// The readable file at dir/name (a case-insensitive match counts), or null. A directory on a server
// gives the fetched copy.
std::optional<std::string> readableIn(const std::optional<std::string>& dir, const std::string& name) {
    if (!dir) return std::nullopt;
    if (i3IsUrl(*dir)) {
        std::string url = platform::joinPath(*dir, name);
        if (i3FetchGeometryUrl(url) == 2) return url;
        return std::nullopt;
    }
    std::optional<std::string> found = platform::findFileIgnoreCase(platform::joinPath(*dir, name));
    if (found && platform::isReadableFile(*found)) return found;
    return std::nullopt;
}

} // namespace

void i3SetCollection(int collection) { g_collection = collection; }
int i3GetCollection() { return g_collection; }

std::optional<std::string> i3CollectionGeometryDirectory(int collection) {
    return e3GetEnvText(geometryKey(collection));
}

std::optional<std::string> i3CollectionSceneDirectory(int collection) { return e3GetEnvText(sceneKey(collection)); }

// Returns 1 with `path` set when the file was found. Returns 0 with `path` left as the argument
// when a geometry file was not found, or 0 from the fetch failure. Otherwise it returns what the
// generator returns.
int i3ResolveFileArgument(I3Context& ctx, const I3Statement& st, std::string& path) {
    const std::string a = platform::toSlashes(st.arg(0));
    const std::string ext = extensionFromLastDot(a);
    path.clear();
    if (platform::equalsIgnoreCase(ext, ".scn")) {
        std::optional<std::string> dir = i3CollectionSceneDirectory(g_collection);
        // A .scn name returns 1 whether or not the file exists; `path` is the joined name when
        // there is no case-insensitive match.
        path = dir ? platform::joinPath(*dir, a) : a;
        if (auto found = platform::findFileIgnoreCase(path)) path = *found;
        return 1;
    }
    if (platform::equalsIgnoreCase(ext, ".geo")) {
        if (i3IsUrl(a)) {
            const std::optional<std::string> copy = i3FetchUrl(a);
            if (!copy || !platform::isReadableFile(*copy)) {
                z3Message(1401, a);
                return 0;
            }
            // Files that the fetched one includes by name are then looked for beside it.
            if (!dbGetUserGeometryDirectory()) dbSetUserGeometryDirectory(i3UrlDirectory(a));
            path = *copy;
            return 1;
        }
        // An out-of-range collection is searched as the master. Example: g_collection 5 gives
        // current 0, so the master directory is searched first, then collections 1, 2 and 3.
        const int current = g_collection >= 0 && g_collection <= 3 ? g_collection : 0;
        if (auto found = readableIn(i3CollectionGeometryDirectory(current), a)) {
            path = *found;
            return 1;
        }
        if (auto found = readableIn(dbGetUserGeometryDirectory(), a)) {
            path = *found;
            return 1;
        }
        // An absolute name found in neither directory is not tried in the other collections.
        if (platform::isAbsolutePath(a)) {
            path = a;
            return 0;
        }
        for (int c = 0; c <= 3; ++c) {
            if (c == current) continue;
            if (auto found = readableIn(i3CollectionGeometryDirectory(c), a)) {
                path = *found;
                return 1;
            }
        }
        path = a;
        return 0;
    }
    // Any other extension whose first letter is s or g. Example: "part.stl" becomes
    // TEMP_PATH/part.stl, or "part.stl" unchanged without TEMP_PATH, and the result is always 1.
    if (ext.size() >= 2 && (ext[1] == 's' || ext[1] == 'S' || ext[1] == 'g' || ext[1] == 'G')) {
        std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
        path = temp ? platform::joinPath(*temp, a) : a;
        return 1;
    }
    // A generator name: the program computes the geometry.
    return i3RunGenerator(ctx, st, path);
}

std::optional<std::string> i3ReferencePath(const char* rawPath) {
    if (!rawPath) {
        z3Message(1002, "NULL POINTER");
        return std::nullopt;
    }
    if (!*rawPath) {
        z3Message(1002, "NULL STRING");
        return std::nullopt;
    }
    // The search order is: a URL fetched (which also replaces the user directory), then the path
    // itself, then the path under the user geometry directory.
    const std::string path = platform::toSlashes(rawPath);
    if (i3IsUrl(path)) {
        const std::optional<std::string> copy = i3FetchUrl(path);
        if (!copy || !platform::isReadableFile(*copy)) return std::nullopt;
        dbSetUserGeometryDirectory(i3UrlDirectory(path));
        return copy;
    }
    if (auto found = platform::findFileIgnoreCase(path); found && platform::isReadableFile(*found)) return found;
    const std::optional<std::string>& user = dbGetUserGeometryDirectory();
    // Only relative names without ':' are joined, so a drive letter or scheme is never put under
    // the directory.
    if (user && path.find(':') == std::string::npos && !platform::isAbsolutePath(path)) {
        auto found = platform::findFileIgnoreCase(platform::joinPath(*user, path));
        if (found && platform::isReadableFile(*found)) return found;
    }
    return std::nullopt;
}

std::FILE* i3OpenReference(const char* path, const char* mode, std::string* opened) {
    std::optional<std::string> found = i3ReferencePath(path);
    if (!found) return nullptr;
    std::FILE* f = std::fopen(found->c_str(), mode);
    // `opened` is written only when the open succeeded.
    if (f && opened) *opened = *found;
    return f;
}

// Example: "my part" has no dot, so it becomes "my part.geo", and the space makes it "\"my
// part.geo\"". A name that already has any dot gets no extension.
std::string i3QuoteGeometryName(const std::string& name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name;
    std::string out = name;
    if (out.find('.') == std::string::npos) out += ".geo";
    if (out.find(' ') != std::string::npos) out = "\"" + out + "\"";
    return out;
}
