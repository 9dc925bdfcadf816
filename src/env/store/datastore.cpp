/*
 * Keeps the data store's process-wide state (current slot, per-slot search modes, scene time, the
 * time the records were loaded for, the user geometry directory and the registered loaders) and
 * turns short scene and geometry names into paths. Resolution picks a collection row from the slot
 * through the key table, uses the user geometry directory where allowed, and appends the default
 * extension. Scene time has two values: g_sceneTime is what lookups use, and g_appliedTime marks
 * the registries' records as matching it, so dbSetSceneTime can invalidate the records and
 * dbApplySceneTime reloads them. Loading goes through loaders registered with dbSetLoaders;
 * without them every load returns 0.
 */
#include "env/store/datastore.h"

#include "env/store/datastore_images.h"
#include "env/store/material_file.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/paths.h"

#include <climits>
#include <cstdlib>

namespace {

// Changed only by dbSetDB within 0 to DB_SLOTS-1, and by dbReset.
int g_slot = 0;
// Filled by dbOpen for slots 0 to 3 only; slots 4 to 9 keep 0.
int g_searchMode[DB_SLOTS] = {};
// Empty until set; dbGetSceneTime then reports 0.
std::optional<float> g_sceneTime;
std::optional<float> g_appliedTime; // the time every material and texture record was loaded for
std::optional<std::string> g_userDirectory;
DbLoaders g_loaders;

// Collection rows: base, scene, geometry, image, material, texture.
const EnvKey kKeys[4][6] = {
    {EnvKey::FILE_PATH_JIREI_DB, EnvKey::FILE_PATH_JIREI_SCENE, EnvKey::FILE_PATH_JIREI_GEOMETRY,
     EnvKey::FILE_PATH_JIREI_IMAGE, EnvKey::FILE_PATH_JIREI_MATERIAL, EnvKey::FILE_PATH_JIREI_TEXTURE},
    {EnvKey::FILE_PATH_YOUSO_DB, EnvKey::FILE_PATH_YOUSO_SCENE, EnvKey::FILE_PATH_YOUSO_GEOMETRY,
     EnvKey::FILE_PATH_YOUSO_IMAGE, EnvKey::FILE_PATH_YOUSO_MATERIAL, EnvKey::FILE_PATH_YOUSO_TEXTURE},
    {EnvKey::FILE_PATH_ZAIRYO_DB, EnvKey::FILE_PATH_ZAIRYO_SCENE, EnvKey::FILE_PATH_ZAIRYO_GEOMETRY,
     EnvKey::FILE_PATH_ZAIRYO_IMAGE, EnvKey::FILE_PATH_ZAIRYO_MATERIAL, EnvKey::FILE_PATH_ZAIRYO_TEXTURE},
    {EnvKey::FILE_PATH_MASTER_DB, EnvKey::FILE_PATH_MASTER_SCENE, EnvKey::FILE_PATH_MASTER_GEOMETRY,
     EnvKey::FILE_PATH_MASTER_IMAGE, EnvKey::FILE_PATH_MASTER_MATERIAL, EnvKey::FILE_PATH_MASTER_TEXTURE},
};

// True when the text from the last "." is `ext`, ignoring case.
bool hasExtension(const std::string& path, const char* ext) {
    // Only the last dot counts: "a.b.scn" gives ".scn" and matches, while "dir.x/file" gives
    // ".x/file", which matches nothing, so the default extension is appended.
    auto dot = path.rfind('.');
    return dot != std::string::npos && platform::equalsIgnoreCase(path.substr(dot), ext);
}


} // namespace

int dbSetDB(int slot) {
    // Out of range leaves the slot unchanged: dbSetDB(10) returns 0 and dbGetDB still gives the
    // previous slot.
    if (slot < 0 || slot >= DB_SLOTS) return 0;
    g_slot = slot;
    return 1;
}

int dbGetDB() { return g_slot; }

int dbInitialize() {
    // Both times are cleared, so the first dbApplySceneTime afterwards always takes the full
    // reload.
    g_sceneTime = std::nullopt;
    g_appliedTime = std::nullopt;
    return 1;
}

int dbOpen(int slot) {
    if (slot < 0 || slot > 3) return 0;
    EnvSlot* mode = e3GetEnvParam(EnvKey::SEARCH_MODE);
    // Without a SEARCH_MODE parameter the mode is 0; the value is read when the slot is opened and
    // is not refreshed later.
    g_searchMode[slot] = mode ? mode->ints[0] : 0;
    return 1;
}

int dbExit() { return 1; }
int dbSearchMode(int slot) { return slot >= 0 && slot < DB_SLOTS ? g_searchMode[slot] : 0; }

void dbSetSceneTime(float time) {
    // The records stay those of the time they were loaded for: only dbApplySceneTime renews them.
    if (g_appliedTime != time) g_appliedTime.reset();
    g_sceneTime = time;
}
float dbGetSceneTime() { return g_sceneTime.value_or(0.0f); }
bool dbHasSceneTime() { return g_sceneTime.has_value(); }
void dbReleaseSceneTime() {
    g_sceneTime.reset();
    g_appliedTime.reset();
}

namespace {
// Gives the materials and textures of the registries their records: all of them (a new time may
// change every material), or only those without one yet (a document just read registers its names
// without records).
void loadRecords(bool all) {
    // Indices start at 1, so index 0 never gets a record. dbAttachTexture reports failure only
    // when dbLoadTexture gives no image; an undecodable file still gets a placeholder and counts
    // as success.
    for (int m = 1; m < d3GetMaterialCount(); ++m)
        if (all || !d3GetMaterialData(m)) dbApplyMaterial(m);
    for (int t = 1; t < d3GetTextureCount(); ++t) {
        if (!all && d3GetTextureData(t)) continue;
        const char* name = d3GetTextureName(t);
        if (!name || !*name)
            z3Message(1378);
        else if (!dbAttachTexture(t))
            z3Message(1379, std::string(name));
    }
}
} // namespace

void dbApplySceneTime(float time) {
    // Both values must equal the time: after dbSetSceneTime(t) alone, g_appliedTime is empty, so
    // dbApplySceneTime(t) takes the full reload even though the time is unchanged.
    if (g_sceneTime == time && g_appliedTime == time) {
        loadRecords(false);
        return;
    }
    dbSetSceneTime(time);
    loadRecords(true);
    // Set only after the reload has visited every entry.
    g_appliedTime = time;
}

void dbApplyCurrentSceneTime() {
    // Fixes time 0 for later lookups without reloading existing records; g_appliedTime is left as
    // it was.
    if (!g_sceneTime) g_sceneTime = 0.0f;
    loadRecords(false);
}

void dbSetUserGeometryDirectory(const std::optional<std::string>& dir) {
    // Stored with '/' separators, so later joins and comparisons see one spelling.
    g_userDirectory = dir ? std::optional<std::string>(platform::toSlashes(*dir)) : std::nullopt;
}

const std::optional<std::string>& dbGetUserGeometryDirectory() { return g_userDirectory; }

EnvKey dbCollectionKey(int slot, DbKind kind) {
    // Slots 0 to 2 have their own rows; every other value, negative ones included, uses the master
    // row. For example, slot 7 with DbKind::Texture gives FILE_PATH_MASTER_TEXTURE.
    const int row = slot >= 0 && slot <= 2 ? slot : 3;
    return kKeys[row][static_cast<int>(kind)];
}

std::optional<std::string> dbCollectionDirectory(int slot, DbKind kind) {
    const EnvKey key = dbCollectionKey(slot, kind);
    std::optional<std::string> dir = e3GetEnvText(key);
    if (!dir) Z3StoreMessage(1068, std::string(e3KeyInfo(static_cast<int>(key)).name));
    return dir;
}

void dbNoteOpenedFile(const std::string& rawPath) {
    const std::string path = platform::toSlashes(rawPath);
    // The search starts at index 1, so a bare name, or a path whose only separator is its first
    // character such as "/a.scn", is ignored.
    const auto sep = path.find('/', 1);
    if (sep == std::string::npos) return;
    std::optional<std::string> master;
    // The extension test is a substring match anywhere in the path, with ".geo" tested first; any
    // other file is compared with HOME_PATH after message 1337.
    if (path.find(".geo") != std::string::npos || path.find(".GEO") != std::string::npos) {
        master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    } else if (path.find(".scn") != std::string::npos || path.find(".SCN") != std::string::npos) {
        master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
    } else {
        z3Message(1337);
        master = e3GetEnvText(EnvKey::HOME_PATH);
    }
    const std::string dir = platform::directoryPart(path);
    // Canonical paths let two spellings of the master directory compare equal; a file there clears
    // the user directory.
    if (master && platform::canonicalPath(dir) == platform::canonicalPath(*master)) {
        if (g_userDirectory) {
            z3Message(5363, *g_userDirectory);
            g_userDirectory.reset();
        }
        return;
    }
    // Messages and updates happen only when the directory changes, so reopening from the same
    // directory is silent.
    if (!g_userDirectory) {
        z3Message(5361, dir);
        g_userDirectory = dir;
    } else if (platform::canonicalPath(*g_userDirectory) != platform::canonicalPath(dir)) {
        z3Message(5362, *g_userDirectory, dir);
        g_userDirectory = dir;
    }
}

std::optional<std::string> dbResolveScenePath(const std::string& name) {
    std::string path;
    // A separator or a drive colon anywhere makes the name a path as given; only bare names are
    // looked up.
    if (name.find(':') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('/') != std::string::npos) {
        path = platform::toSlashes(name);
    } else {
        std::optional<std::string> dir;
        // Slot 0 and the master slots prefer the user directory; slots 1 and 2 always use their
        // collection directory.
        if ((g_slot == 0 || g_slot >= 3) && g_userDirectory)
            dir = g_userDirectory;
        else
            dir = dbCollectionDirectory(g_slot, DbKind::Scene);
        if (!dir) return std::nullopt;
        path = platform::joinPath(*dir, name);
    }
    if (!hasExtension(path, ".scn")) path += ".scn";
    return path;
}

std::optional<std::string> dbResolveGeometryPath(const std::string& name) {
    std::string path;
    // Unlike scene names, a name such as "sub/x", with '/' only in the middle, counts as relative
    // and is joined to a directory.
    if ((!name.empty() && (name[0] == '.' || name[0] == '\\' || name[0] == '/')) ||
        name.find(':') != std::string::npos) {
        path = platform::toSlashes(name);
    } else {
        const EnvKey key = dbCollectionKey(g_slot, DbKind::Geometry);
        std::optional<std::string> collection = e3GetEnvText(key);
        if (!collection && !(g_slot == 0 && g_userDirectory)) {
            Z3StoreMessage(1068, std::string(e3KeyInfo(static_cast<int>(key)).name));
            return std::nullopt;
        }
        const std::string dir = g_userDirectory ? *g_userDirectory : *collection;
        path = platform::joinPath(dir, name);
    }
    if (!hasExtension(path, ".geo")) path += ".geo";
    return path;
}

void dbSetLoaders(DbLoaders loaders) { g_loaders = std::move(loaders); }

int dbLoadScene(const char* name, std::vector<S3Scene*>* scenes) {
    if (scenes) scenes->clear();
    // Checked before resolution, so a missing loader stores no message 1068; the output vector has
    // already been cleared.
    if (!name || !g_loaders.loadScene) return 0;
    std::optional<std::string> path = dbResolveScenePath(name);
    if (!path) return 0;
    std::vector<S3Scene*> added = g_loaders.loadScene(*path);
    if (scenes) *scenes = added;
    return static_cast<int>(added.size());
}

int dbLoadGeometryGroups(const char* name, std::vector<D3Group*>* groups) {
    if (groups) groups->clear();
    if (!name || !g_loaders.loadGeometry) return 0;
    std::optional<std::string> path = dbResolveGeometryPath(name);
    if (!path) return 0;
    std::vector<D3Group*> loaded = g_loaders.loadGeometry(*path);
    // Null groups from the loader are dropped before counting, so the result counts only real
    // groups.
    std::erase(loaded, nullptr);
    if (groups) *groups = loaded;
    return static_cast<int>(loaded.size());
}

int dbLoadGeometry(const char* name, D3Group** holder) {
    if (holder) *holder = nullptr;
    std::vector<D3Group*> groups;
    if (dbLoadGeometryGroups(name, &groups) == 0) return 0;
    // Only the first group is handed out; the others stay loaded but are not returned.
    if (holder) *holder = groups.front();
    return 1;
}

void dbReset() {
    g_slot = 0;
    for (int& m : g_searchMode) m = 0;
    g_sceneTime.reset();
    g_appliedTime.reset();
    g_userDirectory.reset();
    // Also empties the picture registry, detaching the geometry model's texture entries from its
    // images first.
    dbReleaseTextures();
}
