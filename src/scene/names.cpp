// Automatic names: a counter per kind that counts every try, and a name is taken only when no object
// of that kind in the scenes has it.
#include "scene/scene.h"

#include "state.h"

#include <cstdio>
#include <functional>

using namespace s3detail;

namespace {

using NameTaken = std::function<bool(const S3Scene&, const std::string&)>;

// Tries the prefix with the counter, raising the counter on every try, used or not, until no scene
// reports the name. For example, with the camera counter at 3 and CAM3 held by a scene's camera,
// it returns CAM4 and leaves the counter at 5. Only objects that some scene refers to block a
// name; objects that no scene holds do not.
std::string newName(const char* prefix, int& counter, const NameTaken& taken) {
    for (;;) {
        const std::string name = prefix + std::to_string(counter++);
        bool used = false;
        for (const auto& s : state().scenes)
            used = used || taken(*s, name);
        if (!used) return name;
    }
}

// A null reference never matches, so a scene without that object never blocks a name.
template <typename T> bool named(const T* object, const std::string& name) {
    return object && object->name == name;
}

} // namespace

std::string s3NewSceneName() {
    // Scene names are compared with the scenes themselves, not with their objects.
    return newName("SCN", state().counters.scene,
                   [](const S3Scene& s, const std::string& n) { return s.name == n; });
}

std::string s3NewImageName() {
    // An image name is taken when either the front or the back image of any scene has it.
    return newName("IMG", state().counters.image, [](const S3Scene& s, const std::string& n) {
        return named(s.frontImage, n) || named(s.backImage, n);
    });
}

std::string s3NewModelName() {
    return newName("MDL", state().counters.model,
                   [](const S3Scene& s, const std::string& n) { return named(s.model, n); });
}

std::string s3NewCameraName() {
    return newName("CAM", state().counters.camera,
                   [](const S3Scene& s, const std::string& n) { return named(s.camera, n); });
}

std::string s3NewLightGroupName() {
    return newName("LG", state().counters.lightGroup,
                   [](const S3Scene& s, const std::string& n) { return named(s.lightGroup, n); });
}

std::string s3NewLightName() {
    return newName("L", state().counters.light, [](const S3Scene& s, const std::string& n) {
        // Only lights reached through a scene's light group count; lights in groups that no scene
        // holds, or in no group, leave the name free.
        if (!s.lightGroup) return false;
        for (const S3Light* l : s.lightGroup->lights)
            if (l->name == n) return true;
        return false;
    });
}

std::string s3NewTimeName() {
    return newName("T", state().counters.time,
                   [](const S3Scene& s, const std::string& n) { return named(s.time, n); });
}
