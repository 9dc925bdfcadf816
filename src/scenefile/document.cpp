#include "scenefile/document.h"

#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "platform/paths.h"
#include "scene/scene.h"
#include "scenefile/geometry_file.h"

#include <optional>
#include <sys/stat.h>

DocumentKind documentKindOf(const std::string& path) {
    return platform::equalsIgnoreCase(platform::extensionOf(path), ".scn") ? DOCUMENT_SCENE : DOCUMENT_GEOMETRY;
}

namespace {
// A document is a regular file: a FIFO would block and a device never end.
bool isReadableDocument(const std::string& path) {
    struct stat st;
    return platform::isReadableFile(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

bool readSceneDocument(const std::string& file, std::vector<S3Scene*>* scenes) {
    const std::string path = platform::toSlashes(file);
    if (!isReadableDocument(path)) return false;
    const std::string dir = platform::directoryPart(path).empty() ? "." : platform::directoryPart(path);
    const std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
    // As at start-up: a scene outside the master scene directory finds its geometry beside it.
    if (master && platform::canonicalPath(dir) == platform::canonicalPath(*master))
        dbSetUserGeometryDirectory(std::nullopt);
    else
        dbSetUserGeometryDirectory(dir);
    std::vector<S3Scene*> added;
    // A bare name would be looked up in the data store; the user named this very file.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    dbLoadScene(name.c_str(), &added);
    if (scenes) scenes->insert(scenes->end(), added.begin(), added.end());
    return true;
}

bool readGeometryDocument(const std::string& file) {
    const std::string path = platform::toSlashes(file);
    if (!isReadableDocument(path)) return false;
    // Files that the document includes are looked for beside it.
    const std::string dir = platform::directoryPart(path);
    dbSetUserGeometryDirectory(dir.empty() ? std::optional<std::string>(".") : std::optional<std::string>(dir));
    i3ReadGeometryFile(path);
    return true;
}
