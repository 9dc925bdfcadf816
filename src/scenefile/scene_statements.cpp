// The scene statements: TIME, CAMERA, LIGHT, LIGHTGROUP, MODEL, IMAGE, SCENE, and the EFFECT and
// EFFECTGROUP statements that the scene writer produces. Every one names a new object with its label.
#include "statements.h"

#include "env/store/datastore.h"
#include "scene/scene.h"

namespace {

// Reports the label as a duplicate name and returns what i3Error returns, which every handler
// passes on as its own result.
int duplicate(I3Context& ctx, const std::string& label) {
    return i3Error(ctx, I3_ERR_DUPLICATE_NAME, label);
}
// Reports that the scene model returned no object for this label.
int refused(I3Context& ctx, const std::string& label) {
    return i3Error(ctx, I3_ERR_CREATE_FAILED, label);
}

// The live object a name stands for in the reader; a name whose object the scene model has freed
// is no longer defined.
template <typename T> T* defined(I3Context& ctx, int kind, const std::string& name) {
    // An empty name is never looked up, so an empty reference always resolves to null.
    if (name.empty()) return nullptr;
    const int e = ctx.symbols.find(kind, name);
    // find gives a negative number for a name not defined with this kind.
    return e >= 0 ? ctx.symbols.sceneObject<T>(e) : nullptr;
}

// define returns the existing entry when the name is already defined with this kind, so this
// rebinds that entry to the new object.
void nameObject(I3Context& ctx, int kind, const std::string& name, S3Object* object) {
    ctx.symbols.setSceneObject(ctx.symbols.define(kind, name), object);
}

// The writer stores kinds as integers: "0" to "3" read back as themselves; the words stand for the
// kinds that files written by hand name.
int kindOf(const std::string& text, const char* word1, const char* word2) {
    // Maps word1 to 1, word2 to 2, a single digit "0" to "3" to itself, and anything else to 3:
    // "POINT" gives 2, "7" gives 3, "" gives 3.
    if (text == word1) return 1;
    if (text == word2) return 2;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text[0] - '0';
    return 3;
}

} // namespace

// A TIME with a label already defined sets the existing time instead of reporting a duplicate.
// Only argument 0 is checked, so the result is either 0 (bad) or -1.
int i3_time(I3Context& ctx, I3Statement& st, const std::string&) {
    if (i3NonFiniteArgument(st, 0, 1, true) == 0) return i3BadNumber(ctx, st, 0);
    // Narrowed to float, which the narrow check above made sure stays finite.
    const float value = static_cast<float>(st.args[0].dval);
    if (S3Time* time = defined<S3Time>(ctx, I3K_TIME, st.label)) {
        s3SetTime(time, value);
        return 1;
    }
    S3Time* time = s3CreateTime(st.label);
    if (!time) return refused(ctx, st.label);
    s3SetTime(time, value);
    nameObject(ctx, I3K_TIME, st.label, time);
    return 1;
}

int i3_camera(I3Context& ctx, I3Statement& st, const std::string&) {
    // The duplicate test comes before the number test, so a repeated label is reported even when
    // its values are also bad.
    if (defined<S3Camera>(ctx, I3K_CAMERA, st.label)) return duplicate(ctx, st.label);
    // Values are checked without narrowing, so a camera value only has to be finite as a double.
    if (int bad = i3NonFiniteArgument(st, 0, S3_CAMERA_VALUES, false); bad >= 0) return i3BadNumber(ctx, st, bad);
    S3Camera* camera = s3CreateCamera(st.label);
    if (!camera) return refused(ctx, st.label);
    S3CameraValues v{};
    for (int i = 0; i < S3_CAMERA_VALUES; ++i)
        v[static_cast<std::size_t>(i)] = st.args[static_cast<std::size_t>(i)].dval;
    s3SetCamera(camera, v);
    nameObject(ctx, I3K_CAMERA, st.label, camera);
    return 1;
}

int i3_light(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3Light>(ctx, I3K_LIGHT, st.label)) return duplicate(ctx, st.label);
    // Argument 0 is the kind, a word.
    if (int bad = i3NonFiniteArgument(st, 1, 8, true); bad >= 0) return i3BadNumber(ctx, st, bad);
    // "PARALLEL" gives kind 1, "POINT" gives 2.
    S3Light* light = s3CreateLight(st.label, kindOf(st.arg(0), "PARALLEL", "POINT"));
    if (!light) return refused(ctx, st.label);
    auto f = [&](int i) { return static_cast<float>(st.args[static_cast<std::size_t>(i)].dval); };
    // Arguments 1-4 are the position, 5-7 the colour.
    s3SetLightPosition(light, f(1), f(2), f(3), f(4));
    s3SetLightColor(light, f(5), f(6), f(7));
    nameObject(ctx, I3K_LIGHT, st.label, light);
    return 1;
}

int i3_lightgroup(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3LightGroup>(ctx, I3K_LIGHTGROUP, st.label)) return duplicate(ctx, st.label);
    S3LightGroup* group = s3CreateLightGroup(st.label);
    if (!group) return refused(ctx, st.label);
    // The group is named before its members are added, so a later undefined light leaves it
    // created and named, holding the lights before that one.
    nameObject(ctx, I3K_LIGHTGROUP, st.label, group);
    for (const I3Argument& a : st.args) {
        // An empty argument stands for no light: a group without lights is written as LIGHTGROUP().
        if (a.text.empty()) continue;
        S3Light* light = defined<S3Light>(ctx, I3K_LIGHT, a.text);
        // Reading of the list stops at the first undefined light.
        if (!light) return i3Error(ctx, I3_ERR_UNDEFINED_NAME, a.text);
        s3S35LightGroupLight(group, light);
    }
    return 1;
}

int i3_effect(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3Effect>(ctx, I3K_EFFECT, st.label)) return duplicate(ctx, st.label);
    // Argument 0's integer value is the effect's kind.
    S3Effect* effect = s3CreateEffect(st.label, static_cast<int>(st.args[0].ival));
    if (!effect) return refused(ctx, st.label);
    nameObject(ctx, I3K_EFFECT, st.label, effect);
    return 1;
}

int i3_effectgroup(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3EffectGroup>(ctx, I3K_EFFECTGROUP, st.label)) return duplicate(ctx, st.label);
    S3EffectGroup* group = s3CreateEffectGroup(st.label);
    if (!group) return refused(ctx, st.label);
    nameObject(ctx, I3K_EFFECTGROUP, st.label, group);
    for (const I3Argument& a : st.args) {
        // As in LIGHTGROUP, an empty argument stands for no effect.
        if (a.text.empty()) continue;
        S3Effect* effect = defined<S3Effect>(ctx, I3K_EFFECT, a.text);
        // Stops at the first undefined effect, keeping the ones already added.
        if (!effect) return i3Error(ctx, I3_ERR_UNDEFINED_NAME, a.text);
        s3AddEffectGroupEffect(group, effect);
    }
    return 1;
}

int i3_model(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3Model>(ctx, I3K_MODEL, st.label)) return duplicate(ctx, st.label);
    const std::string& file = st.arg(0);
    const std::optional<std::string>& user = dbGetUserGeometryDirectory();
    // When the user geometry directory is not already an "http:" location and the model file
    // mentions "http:", everything before the file's last slash or backslash becomes the user
    // geometry directory.
    if ((!user || user->compare(0, 5, "http:") != 0) && file.find("http:") != std::string::npos) {
        const auto sep = file.find_last_of("/\\");
        // A file with no separator leaves the directory unchanged.
        if (sep != std::string::npos) dbSetUserGeometryDirectory(file.substr(0, sep));
    }
    S3Model* model = s3CreateModel(st.label, file);
    if (!model) return refused(ctx, st.label);
    nameObject(ctx, I3K_MODEL, st.label, model);
    return 1;
}

int i3_image(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3Image>(ctx, I3K_IMAGE, st.label)) return duplicate(ctx, st.label);
    S3Image* image = s3CreateImage(st.label, st.arg(0));
    if (!image) return refused(ctx, st.label);
    nameObject(ctx, I3K_IMAGE, st.label, image);
    return 1;
}

int i3_scene(I3Context& ctx, I3Statement& st, const std::string&) {
    if (defined<S3Scene>(ctx, I3K_SCENE, st.label)) return duplicate(ctx, st.label);
    // "IMAGE" gives kind 1, "3D" gives 2.
    S3Scene* scene = s3CreateScene(st.label, kindOf(st.arg(0), "IMAGE", "3D"));
    if (!scene) return refused(ctx, st.label);
    nameObject(ctx, I3K_SCENE, st.label, scene);
    // References that are empty or not defined stay null.
    s3SetSceneFrontImage(scene, defined<S3Image>(ctx, I3K_IMAGE, st.arg(1)));
    s3SetSceneBackImage(scene, defined<S3Image>(ctx, I3K_IMAGE, st.arg(2)));
    s3SetSceneModel(scene, defined<S3Model>(ctx, I3K_MODEL, st.arg(3)));
    s3SetSceneLightGroup(scene, defined<S3LightGroup>(ctx, I3K_LIGHTGROUP, st.arg(4)));
    s3SetSceneEffectGroup(scene, defined<S3EffectGroup>(ctx, I3K_EFFECTGROUP, st.arg(5)));
    s3SetSceneCamera(scene, defined<S3Camera>(ctx, I3K_CAMERA, st.arg(6)));
    s3SetSceneTime(scene, defined<S3Time>(ctx, I3K_TIME, st.arg(7)));
    return 1;
}

// Looks the name up under each kind in the order listed and deletes only the first match, so a
// scene and an image sharing a name lose only the scene. Effects and light groups are not
// searched. Returns 1 when a name was found, -1 otherwise.
int i3DeleteSceneObject(I3Context& ctx, const std::string& name) {
    static const int kKinds[] = {I3K_SCENE, I3K_IMAGE, I3K_MODEL, I3K_CAMERA, I3K_LIGHT, I3K_TIME};
    for (int kind : kKinds) {
        const int e = ctx.symbols.find(kind, name);
        if (e < 0) continue;
        S3Object* object = ctx.symbols.sceneObject<S3Object>(e);
        // Marking before deleting raises the entry's kind and takes it out of the index, so the
        // name no longer resolves even when its object was already freed.
        ctx.symbols.markDeleted(e);
        if (!object) return 1; // already freed with a scene
        switch (kind) {
        case I3K_SCENE:
            s3DeleteScene(static_cast<S3Scene*>(object));
            break;
        case I3K_IMAGE:
            s3DeleteImage(static_cast<S3Image*>(object));
            break;
        case I3K_MODEL:
            s3DeleteModel(static_cast<S3Model*>(object));
            break;
        case I3K_CAMERA:
            s3DeleteCamera(static_cast<S3Camera*>(object));
            break;
        case I3K_LIGHT:
            s3DeleteLight(static_cast<S3Light*>(object));
            break;
        // I3K_TIME is the only kind left in the list.
        default:
            s3DeleteTime(static_cast<S3Time*>(object));
            break;
        }
        return 1;
    }
    return -1;
}
