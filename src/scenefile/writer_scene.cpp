// The scene writer: a scene as the TIME, CAMERA, LIGHT, LIGHTGROUP, EFFECT, EFFECTGROUP, MODEL and
// IMAGE statements of the objects it refers to, then its SCENE statement.
#include "writer_state.h"

#include "scenefile/numbers.h"

#include "scene/scene.h"

namespace {

// A null reference becomes an empty name, so the SCENE statement still keeps a field in that
// position.
std::string name(const S3Object* object) {
    return object ? i3QuoteIfNeeded(object->name) : std::string();
}

void writeTime(I3Output& out, const S3Time* time) {
    // Writes nothing for a null time or when firstTime returns false.
    if (!time || !out.firstTime(I3Written::Time, time)) return;
    out << "\t" << name(time) << " = TIME(" << i3FormatFloat(time->value) << ");\n";
}

void writeCamera(I3Output& out, const S3Camera* camera) {
    if (!camera || !out.firstTime(I3Written::Camera, camera)) return;
    // The camera has 13 values, written as three lines of three and a last line of four.
    auto v = [&](int i) { return i3FormatDouble(camera->values[static_cast<std::size_t>(i)]); };
    out << "\t" << name(camera) << " = CAMERA(" << v(0) << ", " << v(1) << ", " << v(2);
    out << "\n\t\t," << v(3) << ", " << v(4) << ", " << v(5);
    out << "\n\t\t," << v(6) << ", " << v(7) << ", " << v(8);
    out << "\n\t\t," << v(9) << ", " << v(10) << ", " << v(11) << ", " << v(12) << ");\n";
}

// Names separated by ", ", with a line break before the separator of names 6, 12, ...
template <typename T> void writeNameList(I3Output& out, const std::vector<T*>& objects) {
    // For seven names a to g this gives "a, b, c, d, e, f", a line break with two tabs, then ",
    // g".
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) {
            if (i % 6 == 0) out << "\n\t\t";
            out << ", ";
        }
        out << name(objects[i]);
    }
}

void writeLightGroup(I3Output& out, const S3LightGroup* group) {
    if (!group || !out.firstTime(I3Written::LightGroup, group)) return;
    // Lights go out before the LIGHTGROUP that names them. A light that firstTime rejects gets no
    // LIGHT statement but is still listed in the group.
    for (const S3Light* l : group->lights) {
        if (!out.firstTime(I3Written::Light, l)) continue;
        // The kind is written as an integer, then x, y, z and w, with r, g and b on the next line.
        out << "\t" << name(l) << " = LIGHT(" << std::to_string(l->kind) << ", " << i3FormatFloat(l->x)
            << ", " << i3FormatFloat(l->y) << ", " << i3FormatFloat(l->z) << ", " << i3FormatFloat(l->w);
        out << "\n\t\t," << i3FormatFloat(l->r) << ", " << i3FormatFloat(l->g) << ", " << i3FormatFloat(l->b)
            << ");\n";
    }
    out << "\t" << name(group) << " = LIGHTGROUP(";
    writeNameList(out, group->lights);
    out << ");\n";
}

void writeEffectGroup(I3Output& out, const S3EffectGroup* group) {
    if (!group || !out.firstTime(I3Written::EffectGroup, group)) return;
    // Same pattern as the lights: EFFECT statements first, then the group lists every effect.
    for (const S3Effect* e : group->effects) {
        if (!out.firstTime(I3Written::Effect, e)) continue;
        out << "\t" << name(e) << " = EFFECT(" << std::to_string(e->value) << ");\n";
    }
    out << "\t" << name(group) << " = EFFECTGROUP(";
    writeNameList(out, group->effects);
    out << ");\n";
}

void writeModel(I3Output& out, const S3Model* model) {
    // A model with no name or no file gets no MODEL statement, but the SCENE statement still lists
    // its name, which may be empty.
    if (!model || model->name.empty() || model->file.empty()) return;
    if (!out.firstTime(I3Written::Model, model)) return;
    out << "\t" << name(model) << " = MODEL(\"" << i3RelativeGeometryName(model->file) << "\");\n";
}

void writeImage(I3Output& out, const S3Image* image, bool front) {
    if (!image || !out.firstTime(I3Written::Image, image)) return;
    std::string file = i3RelativeImageName(image->file);
    // The image lookup adds the "sgi" directory itself.
    if (front && (file.compare(0, 4, "sgi\\") == 0 || file.compare(0, 4, "sgi/") == 0)) file.erase(0, 4);
    out << "\t" << name(image) << " = IMAGE(\"" << file << "\");\n";
}

} // namespace

// Always returns 1 and writes nothing for a null scene. Referenced objects are written before the
// SCENE statement that names them.
int i3WriteScene(I3Output& out, const S3Scene* scene) {
    if (!scene) return 1;
    writeTime(out, scene->time);
    writeCamera(out, scene->camera);
    writeLightGroup(out, scene->lightGroup);
    writeEffectGroup(out, scene->effectGroup);
    writeModel(out, scene->model);
    writeImage(out, scene->frontImage, true);
    writeImage(out, scene->backImage, false);
    // The fields after the kind are front image, back image, model, light group, effect group,
    // camera and time, and a missing one leaves an empty field.
    out << "\t" << name(scene) << " = SCENE(" << std::to_string(scene->kind);
    // The casts give the braced list a single element type, so it can be deduced as an
    // initializer_list.
    for (const S3Object* o :
         {static_cast<const S3Object*>(scene->frontImage), static_cast<const S3Object*>(scene->backImage),
          static_cast<const S3Object*>(scene->model), static_cast<const S3Object*>(scene->lightGroup),
          static_cast<const S3Object*>(scene->effectGroup), static_cast<const S3Object*>(scene->camera),
          static_cast<const S3Object*>(scene->time)})
        out << ", " << name(o);
    out << ");\n";
    return 1;
}
