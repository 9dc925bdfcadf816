#pragma once
// The data store: turns the short names that scenes, geometry files and the user give into readable
// files of the four collections (slot 0 examples, 1 elements, 2 materials, 3-9 the master collection),
// with the user geometry directory (where the user opened a file outside the master directories)
// taking precedence for most lookups.

#include "env/config/environment.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct D3Group;
struct S3Scene;

inline constexpr int DB_SLOTS = 10;

// Selects the current slot; 0 (nothing changes) outside 0 to 9.
int dbSetDB(int slot);
int dbGetDB();
// Allocates the scene-time value (0). Returns 1.
int dbInitialize();
// Records the search mode of a slot 0 to 3 (1), 0 for any other slot.
int dbOpen(int slot);
int dbExit();
// The search mode recorded for a slot when it was opened.
int dbSearchMode(int slot);

// The scene time used by material lookups, and whether one has been set. Setting it alone leaves the
// records of the registries as they are; dbApplySceneTime renews them.
void dbSetSceneTime(float time);
float dbGetSceneTime();
bool dbHasSceneTime();
void dbReleaseSceneTime();
// The scene time as every front end (view, window, exports, vistra-tool) applies it: the lookups move
// to `time` and every material and texture of the registries gets its record for it (messages 1378
// for a texture without a file name, 1379 for one that cannot be loaded). When the records were
// loaded for that very time already, only entries still without a record get one.
void dbApplySceneTime(float time);
// The records an export writes: entries still without a record get theirs at the time set (0 when
// none has been); records already there are kept as they are (what the view shows, edits included).
void dbApplyCurrentSceneTime();

// The user geometry directory ('/' separators); empty optional when unset.
void dbSetUserGeometryDirectory(const std::optional<std::string>& dir);
const std::optional<std::string>& dbGetUserGeometryDirectory();
// Called with the full path of a scene or geometry file the user has just opened: a file outside the
// master directory sets (5361) or replaces (5362) the user geometry directory, one inside it clears
// it (5363).
void dbNoteOpenedFile(const std::string& path);

// The directory of a kind in the current slot's collection; null (message 1068 stored with the key's
// name) when the key has no value.
enum class DbKind { Base, Scene, Geometry, Image, Material, Texture };
EnvKey dbCollectionKey(int slot, DbKind kind);
std::optional<std::string> dbCollectionDirectory(int slot, DbKind kind);

// The path a scene or geometry name resolves to in the current slot (extension added), or null.
std::optional<std::string> dbResolveScenePath(const std::string& name);
std::optional<std::string> dbResolveGeometryPath(const std::string& name);

// The loaders behind dbLoadScene and dbLoadGeometry live in the statement reader, above this library:
// it registers them at start.
struct DbLoaders {
    // Reads a scene file into the scene model; returns the scenes it added, in order.
    std::function<std::vector<S3Scene*>(const std::string& path)> loadScene;
    // Loads a geometry file; returns its top groups (the file's groups that are roots), none on failure.
    std::function<std::vector<D3Group*>(const std::string& path)> loadGeometry;
};
void dbSetLoaders(DbLoaders loaders);

// The number of scenes the file added (0 on any failure), with the scenes.
int dbLoadScene(const char* name, std::vector<S3Scene*>* scenes);
// 1 with the loaded geometry's first top group, or 0.
int dbLoadGeometry(const char* name, D3Group** holder);
// The number of top groups of the loaded geometry file (0 on any failure), with the groups in the
// file's order: a scene shows them all.
int dbLoadGeometryGroups(const char* name, std::vector<D3Group*>* groups);

// Forgets everything (tests and shutdown): slot 0, no user directory, no scene time, no pictures.
void dbReset();
