/*
 * Loads, removes, makes and saves the back and fore pictures of the draw area. With a scene the
 * pictures are the scene's images. Without one, g_held owns them together with their file names.
 * Every change ends in show, which sets the draw area's picture and, for a picture, turns its
 * layer's flag on. resetSceneImages empties the held pair.
 */
#include "scene_images.h"

#include "env/store/datastore_images.h"
#include "env/config/message_catalogue.h"
#include "image/image_io.h"
#include "render/drawarea.h"
#include "scene/scene.h"

#include <memory>

namespace {

enum class Layer { Back, Fore };

// A picture shown by the draw area without a scene, with the file it came from or goes to.
struct HeldPicture {
    std::shared_ptr<RgbaImage> image;
    std::string file;
};
// Index 0 is the background and 1 the foreground.
HeldPicture g_held[2];

HeldPicture& held(Layer layer) {
    return g_held[layer == Layer::Back ? 0 : 1];
}

S3Image* sceneImage(const S3Scene* scene, Layer layer) {
    return layer == Layer::Back ? s3GetSceneBackImage(scene) : s3GetSceneFrontImage(scene);
}

// Pictures replaced or deleted stay in the scene model: another window may still show them, and the
// scene file writes only what a scene refers to.
void setSceneImage(S3Scene* scene, Layer layer, S3Image* image) {
    if (layer == Layer::Back)
        s3SetSceneBackImage(scene, image);
    else
        s3SetSceneFrontImage(scene, image);
}

const RgbaImage* shown(Layer layer) {
    return layer == Layer::Back ? g3GetBackImage() : g3GetForeImage();
}

void show(Layer layer, const RgbaImage* image) {
    if (layer == Layer::Back)
        g3SetBackImage(image);
    else
        g3SetForeImage(image);
    // Turning a picture off leaves the flag as it is.
    if (image) g3SetFlag(layer == Layer::Back ? G3_FLAG_BACKGROUND : G3_FLAG_FOREGROUND);
}

bool loadInto(S3Scene* scene, Layer layer, const std::string& path) {
    if (scene) {
        S3Image* image = s3CreateImage(s3NewImageName(), path);
        if (!image) return false;
        setSceneImage(scene, layer, image);
        show(layer, image->image.get());
        return true;
    }
    // Without a scene the picture is held here, so the pointer given to the draw area stays valid
    // until the picture is replaced or reset.
    std::unique_ptr<RgbaImage> picture = dbLoadImage(path);
    if (!picture) return false;
    held(layer) = {std::shared_ptr<RgbaImage>(std::move(picture)), path};
    show(layer, held(layer).image.get());
    return true;
}

bool remove(S3Scene* scene, Layer layer) {
    if (scene) {
        // False when the layer has nothing to remove.
        if (!sceneImage(scene, layer)) return false;
        setSceneImage(scene, layer, nullptr);
        show(layer, nullptr);
        return true;
    }
    if (!shown(layer)) return false;
    show(layer, nullptr);
    held(layer) = {};
    return true;
}

} // namespace

std::string foregroundNameFor(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 4);
    // An 'f' goes before every dot, or at the end when there is none: "sky.rgb" gives "skyf.rgb",
    // "a.b.rgb" gives "af.bf.rgb", and "sky" gives "skyf".
    bool dot = false;
    for (char c : name) {
        if (c == '.') {
            out += 'f';
            dot = true;
        }
        out += c;
    }
    if (!dot) out += 'f';
    return out;
}

std::string foregroundPathFor(const std::string& path) {
    if (path.empty()) return path;
    // Paths from data may use '\' as their separator.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Only the name after the last separator changes: "img/sky.rgb" gives "img/skyf.rgb".
    return path.substr(0, start) + foregroundNameFor(path.substr(start));
}

RgbaImage halfTransparentCopy(const RgbaImage& image) {
    RgbaImage copy = image;
    for (std::uint32_t& p : copy.pixels)
        p = packRgba(redOf(p), greenOf(p), blueOf(p), 128);
    return copy;
}

bool setBackgroundFromFile(S3Scene* scene, const std::string& path) {
    return loadInto(scene, Layer::Back, path);
}

bool deleteBackground(S3Scene* scene) {
    return remove(scene, Layer::Back);
}

bool loadForegroundFromFile(S3Scene* scene, const std::string& path) {
    return loadInto(scene, Layer::Fore, path);
}

bool deleteForeground(S3Scene* scene) {
    return remove(scene, Layer::Fore);
}

ForegroundMade makeForegroundFromBackground(S3Scene* scene) {
    const S3Image* back = scene ? s3GetSceneBackImage(scene) : nullptr;
    // With a scene, the background is the scene's image; without one, it is whatever the draw area
    // shows.
    const RgbaImage* backPicture = scene ? (back ? back->image.get() : nullptr) : g3GetBackImage();
    if (!backPicture) {
        z3Message(3314);
        return {};
    }
    if (scene ? s3GetSceneFrontImage(scene) != nullptr : g3GetForeImage() != nullptr) {
        // An existing foreground is not replaced: message 3315, and nothing is made.
        z3Message(3315);
        return {};
    }
    auto picture = std::make_shared<RgbaImage>(halfTransparentCopy(*backPicture));
    ForegroundMade made;
    made.made = true;
    if (scene) {
        made.name = foregroundNameFor(back->name);
        made.file = foregroundPathFor(back->file);
        S3Image* front = s3CreateImageFromPicture(made.name, made.file, picture);
        s3SetSceneFrontImage(scene, front);
    } else {
        const HeldPicture& source = held(Layer::Back);
        // A file name follows only when the background is the one held here; a picture shown by
        // other means gives an empty file.
        if (source.image.get() == backPicture) made.file = foregroundPathFor(source.file);
        held(Layer::Fore) = {picture, made.file};
    }
    show(Layer::Fore, picture.get());
    return made;
}

bool saveForegroundAsSgi(S3Scene* scene, const std::string& path) {
    S3Image* front = scene ? s3GetSceneFrontImage(scene) : nullptr;
    const RgbaImage* picture = scene ? (front ? front->image.get() : nullptr) : g3GetForeImage();
    if (!picture) return false;
    // Four channels: the foreground's alpha is what makes it a foreground.
    if (!WriteSgiImage(path, *picture, 4)) return false;
    // The saved file becomes the picture's file. A foreground shown but not held here keeps no
    // name.
    if (front)
        front->file = path;
    else if (held(Layer::Fore).image.get() == picture)
        held(Layer::Fore).file = path;
    return true;
}

void resetSceneImages() {
    for (Layer layer : {Layer::Back, Layer::Fore}) {
        // The picture is taken off the draw area before the held pointer is dropped, which may
        // free it. The draw area's picture is cleared only when it is the held one.
        if (held(layer).image && shown(layer) == held(layer).image.get()) show(layer, nullptr);
        held(layer) = {};
    }
}
