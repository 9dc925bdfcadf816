#pragma once
// The scene model: what the user looks at. A scene refers to a model (root groups loaded from a
// geometry file), a camera, a light group of up to eight lights, a time value, front and back
// images and an effect group. Process-wide state for the one user-interface thread; s3Initialize
// resets all of it.
//
// Ownership. The scene model owns every scene and every object it hands out (cameras, lights, light
// groups, effects, effect groups, models, images, times), whether or not a scene refers to it yet.
// Scenes, light groups and effect groups only refer to objects. Freeing an object clears every
// reference to it held inside the scene model (a scene's camera becomes null, a light leaves the
// light groups that held it); holders outside the model (the statement reader's names) keep the
// object's serial and test it with s3IsObjectAlive before they use it. A model's root groups belong
// to the geometry model: the model keeps their serials and hands out only those still alive.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct D3Group;
struct RgbaImage;

inline constexpr int S3_MAX_SCENES = 100;
inline constexpr int S3_MAX_LIGHTS = 8;

// Scene kinds.
inline constexpr int S3_SCENE_PROGRAM = 0; // made by the program
inline constexpr int S3_SCENE_IMAGE = 1;
inline constexpr int S3_SCENE_3D = 2;
inline constexpr int S3_SCENE_OTHER = 3;

// Light kinds.
inline constexpr int S3_LIGHT_PROGRAM = 0;
inline constexpr int S3_LIGHT_PARALLEL = 1;
inline constexpr int S3_LIGHT_POINT = 2;
inline constexpr int S3_LIGHT_OTHER = 3;

// ---------------------------------------------------------------------------------------------------
// Records

struct S3Object {
    virtual ~S3Object() = default;
    std::string name;
    std::uint64_t serial = 0; // unique for the life of the process; see s3IsObjectAlive
    // Same values (the change log compares a record with its copy from before a change).
    bool operator==(const S3Object&) const = default;
};

// Eye, centre (look-at point), up vector, vertical field of view in degrees, aspect, near, far.
inline constexpr int S3_CAMERA_VALUES = 13;
using S3CameraValues = std::array<double, S3_CAMERA_VALUES>;
struct S3Camera : S3Object {
    S3CameraValues values{};
    bool operator==(const S3Camera&) const = default;
};

struct S3Light : S3Object {
    int kind = S3_LIGHT_PROGRAM;
    float r = 0, g = 0, b = 0;        // each in [0, 1]
    float x = 0, y = 0, z = 0, w = 0; // w = 0: a direction
    bool operator==(const S3Light&) const = default;
};

struct S3LightGroup : S3Object {
    std::vector<S3Light*> lights; // at most S3_MAX_LIGHTS
    bool operator==(const S3LightGroup&) const = default;
};

struct S3Effect : S3Object {
    int value = 0;
    bool operator==(const S3Effect&) const = default;
};

struct S3EffectGroup : S3Object {
    std::vector<S3Effect*> effects;
    bool operator==(const S3EffectGroup&) const = default;
};

struct S3Model : S3Object {
    std::string file; // the geometry file as it was named
    struct Root {
        D3Group* group = nullptr;
        std::uint64_t serial = 0;
        bool operator==(const Root&) const = default;
    };
    std::vector<Root> roots;
    bool operator==(const S3Model&) const = default;
};

struct S3Image : S3Object {
    std::string file; // the picture file as it was named
    std::shared_ptr<RgbaImage> image;
    bool operator==(const S3Image&) const = default;
};

struct S3Time : S3Object {
    float value = 0;
    bool operator==(const S3Time&) const = default;
};

struct S3Scene : S3Object {
    int kind = S3_SCENE_PROGRAM;
    S3Image* frontImage = nullptr;
    S3Image* backImage = nullptr;
    S3Model* model = nullptr;
    S3Camera* camera = nullptr;
    S3LightGroup* lightGroup = nullptr;
    S3EffectGroup* effectGroup = nullptr;
    S3Time* time = nullptr;
    bool operator==(const S3Scene&) const = default;
};

// ---------------------------------------------------------------------------------------------------
// Initialisation

// Forgets every scene and object (the geometry of models stays in the geometry model), the automatic
// name counters and the viewpoint backup. Returns 1.
int s3Initialize();

// How images are loaded (by the data store's image lookup); null when the file cannot be loaded.
using S3ImageLoader = std::function<std::shared_ptr<RgbaImage>(const std::string& file)>;
void s3SetImageLoader(S3ImageLoader loader);

// Whether a handle kept outside the scene model still names the object it was taken from. Never
// reads through the pointer.
bool s3IsObjectAlive(const S3Object* object, std::uint64_t serial);

// ---------------------------------------------------------------------------------------------------
// Creation: each returns the new object, or null.

// Appended to the scene table with no references; null when the table holds S3_MAX_SCENES scenes.
S3Scene* s3CreateScene(const std::string& name, int kind);
S3Camera* s3CreateCamera(const std::string& name);
S3Light* s3CreateLight(const std::string& name, int kind);
S3LightGroup* s3CreateLightGroup(const std::string& name);
S3Time* s3CreateTime(const std::string& name);
S3Effect* s3CreateEffect(const std::string& name, int value);
S3EffectGroup* s3CreateEffectGroup(const std::string& name);
// Loads the picture through the image loader; null when it cannot be loaded.
S3Image* s3CreateImage(const std::string& name, const std::string& file);
// An image of a picture the program made (a foreground drawn from a background): `file` names where it
// is to be saved, nothing is read. Null for a null picture.
S3Image* s3CreateImageFromPicture(const std::string& name, const std::string& file,
                                  std::shared_ptr<RgbaImage> picture);
// Loads the geometry file with dbLoadGeometryGroups and keeps all of its top groups; null when that
// yields no group. When a scene of the table already has a model whose first group is the file's
// first top group, that model is returned.
S3Model* s3CreateModel(const std::string& name, const std::string& file);

// A program-made scene (kind 0, automatic names): camera, light group with one white light, time 0.
// Null, with error report -14 naming the creation that failed, when one fails.
S3Scene* s3CreateDefaultScene();

// ---------------------------------------------------------------------------------------------------
// Values

void s3SetCamera(S3Camera* camera, const S3CameraValues& values);
void s3SetLightPosition(S3Light* light, float x, float y, float z, float w);
// Each component clamped to [0, 1].
void s3SetLightColor(S3Light* light, float r, float g, float b);
void s3SetTime(S3Time* time, float value);
// Appends a light; 0 with message 3397 when the group already holds S3_MAX_LIGHTS lights.
int s3S35LightGroupLight(S3LightGroup* group, S3Light* light);
int s3AddEffectGroupEffect(S3EffectGroup* group, S3Effect* effect);

// The model's root groups that are still in the geometry model.
std::vector<D3Group*> s3GetModelGroups(const S3Model* model);

// ---------------------------------------------------------------------------------------------------
// Scene references

void s3SetSceneFrontImage(S3Scene* scene, S3Image* image);
void s3SetSceneBackImage(S3Scene* scene, S3Image* image);
void s3SetSceneModel(S3Scene* scene, S3Model* model);
void s3SetSceneCamera(S3Scene* scene, S3Camera* camera);
// The old group is deleted when no other scene uses a light group of its name and it is not the new
// group; an old group whose name lacks "LG" is kept with a warning box.
void s3SetSceneLightGroup(S3Scene* scene, S3LightGroup* group);
void s3SetSceneEffectGroup(S3Scene* scene, S3EffectGroup* group);
void s3SetSceneTime(S3Scene* scene, S3Time* time);

// ---------------------------------------------------------------------------------------------------
// Queries

int s3GetSceneCount();
S3Scene* s3GetScene(int index);            // null out of range
int s3GetSceneIndex(const S3Scene* scene); // -1 when not in the table
S3Image* s3GetSceneFrontImage(const S3Scene* scene);
S3Image* s3GetSceneBackImage(const S3Scene* scene);
S3Model* s3GetSceneModel(const S3Scene* scene);
S3Camera* s3GetSceneCamera(const S3Scene* scene);
S3LightGroup* s3GetSceneLightGroup(const S3Scene* scene);
S3EffectGroup* s3GetSceneEffectGroup(const S3Scene* scene);
S3Time* s3GetSceneTime(const S3Scene* scene);
int s3GetLightGroupCount(const S3LightGroup* group);
S3Light* s3GetLightGroupLight(const S3LightGroup* group, int index); // null out of range

// ---------------------------------------------------------------------------------------------------
// Automatic names: "SCN%d", "IMG%d", "MDL%d", "CAM%d", "LG%d", "L%d", "T%d" from a counter per kind
// that counts every try, skipping names used by the objects of all scenes.

std::string s3NewSceneName();
std::string s3NewImageName();
std::string s3NewModelName();
std::string s3NewCameraName();
std::string s3NewLightGroupName();
std::string s3NewLightName();
std::string s3NewTimeName();

// ---------------------------------------------------------------------------------------------------
// Deletion

// Frees the scene and each object it refers to that no other scene refers to by name (a light of its
// light group only when no other light group holds a light of that name); a model's root groups are
// deleted from the geometry model. Later scenes move down. 0 (nothing changed) for a scene that is
// not in the table.
int s3DeleteScene(S3Scene* scene);
// Deletes the last scene until none is left.
void s3DeleteAllScenes();
// Free one object (the DELETE statement): every reference to it in scenes and groups is cleared. A
// model's root groups are deleted from the geometry model. 0 for an object that is not alive.
int s3DeleteImage(S3Image* image);
int s3DeleteModel(S3Model* model);
int s3DeleteCamera(S3Camera* camera);
int s3DeleteLight(S3Light* light);
int s3DeleteTime(S3Time* time);

// ---------------------------------------------------------------------------------------------------
// Viewpoint backup: one slot holding a camera's 13 values and name.

// Fills the empty slot from the camera; message 3349 (nothing changes) when it is full.
int s3SaveViewpoint(const S3Camera* camera);
// Copies the slot back into the camera and empties it. With an empty slot a warning box is shown and
// the camera stays as it is (0).
int s3RestoreViewpoint(S3Camera* camera);
void s3DiscardViewpoint();
bool s3HasViewpointBackup();
