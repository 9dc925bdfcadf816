// Texture objects: one per texture registry entry and rendering context, holding the entry's image
// fitted to powers of two. An image is given to OpenGL again only when the entry's picture changes.
#include "draw_state.h"

#include "env/config/message_catalogue.h"
#include "image/image.h"

#include <GL/gl.h>

#include <cstring>

namespace g3detail {

namespace {

// The largest power of two not above `side` and `maxSize` (1 below 2).
int fittedSide(int side, int maxSize) {
    // E.g. side 300 with maxSize 256 gives 256; with maxSize 4096 it also gives 256; side 0 gives
    // 1.
    int p = 1;
    while (p * 2 <= side && p * 2 <= maxSize)
        p *= 2;
    return p;
}

std::uint64_t checksumOf(const RgbaImage& image) {
    // A 64-bit hash of the pixels alone, each one mixed in by xor and then a multiply that wraps
    // around. The width and height are compared separately.
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t p : image.pixels)
        h = (h ^ p) * 1099511628211ull;
    return h;
}

int maxTextureSize() {
    int& cached = sceneDrawState().maxTextureSize;
    // A negative value means the size has not been asked for yet. A failed query is not stored, so
    // the next upload asks again.
    if (cached < 0) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (glGetError() != GL_NO_ERROR || size <= 0) {
            z3Message(1394);
            return 0; // the picture goes as it is
        }
        cached = size;
    }
    return cached;
}

void upload(TextureObject& object, const RgbaImage& image) {
    glBindTexture(GL_TEXTURE_2D, object.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const int maxSize = maxTextureSize();
    RgbaImage fitted;
    const RgbaImage* given = &image;
    // Refitted only when a side is not already its fitted value: 256×512 under a limit of 4096
    // goes as it is, while 300×200 goes as 256×128.
    if (maxSize > 0 &&
        (fittedSide(image.width, maxSize) != image.width || fittedSide(image.height, maxSize) != image.height)) {
        fitted = fitTextureImage(image, maxSize);
        given = &fitted;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, given->width, given->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 given->pixels.data());
    // A texture object starts with mipmapped minification; the draw area's settings are these.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Stores the registry image, not the fitted copy, so that prepareTextures compares against
    // what the registry holds.
    object.image = &image;
    object.pixels = image.pixels.data();
    object.width = image.width;
    object.height = image.height;
    ++sceneDrawState().cache->stats.uploads;
}

} // namespace

RgbaImage fitTextureImage(const RgbaImage& image, int maxSize) {
    RgbaImage out;
    out.width = fittedSide(image.width, maxSize);
    out.height = fittedSide(image.height, maxSize);
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // The pixels are already sized and zero-filled; a picture with no pixels gives a 1×1 result.
    if (image.width < 1 || image.height < 1) return out;
    for (int j = 0; j < out.height; ++j) {
        int y = static_cast<int>(static_cast<long long>(j) * image.height / out.height);
        if (y >= image.height) y = image.height - 1;
        for (int i = 0; i < out.width; ++i) {
            // Nearest sampling: with a width of 300 fitted to 256, column 255 takes 255 × 300 /
            // 256 = 298. The clamp below guards the last column.
            int x = static_cast<int>(static_cast<long long>(i) * image.width / out.width);
            if (x >= image.width) x = image.width - 1;
            out.at(i, j) = image.at(x, y);
        }
    }
    return out;
}

void prepareTextures() {
    SceneDrawState& s = sceneDrawState();
    ContextCache* cache = s.cache;
    if (!cache) return;
    // Pixels edited in place show only through the model's revision: compare checksums then.
    const bool recheck = cache->textureRevision != d3GetModelRevision();
    cache->textureRevision = d3GetModelRevision();
    const int count = d3GetTextureCount();
    // Index 0 gets no texture object.
    for (int t = 1; t < count; ++t) {
        const RgbaImage* image = d3GetTextureData(t);
        auto found = cache->textures.find(t);
        // An entry with no image, no size or too few pixels loses any object it had.
        if (!image || image->width < 1 || image->height < 1 ||
            image->pixels.size() < static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
            if (found != cache->textures.end()) {
                glDeleteTextures(1, &found->second.name);
                cache->textures.erase(found);
            }
            continue;
        }
        if (found == cache->textures.end()) {
            TextureObject object;
            glGenTextures(1, &object.name);
            found = cache->textures.emplace(t, object).first;
        }
        TextureObject& object = found->second;
        // A new image, a moved pixel buffer or a new size count as a change without any hashing.
        bool changed = object.image != image || object.pixels != image->pixels.data() ||
                       object.width != image->width || object.height != image->height;
        // The checksum is computed only when something changed or the model revision moved. This
        // catches a picture edited in place, where the pointer and size stay the same.
        if (changed || recheck) {
            const std::uint64_t sum = checksumOf(*image);
            changed = changed || sum != object.checksum;
            object.checksum = sum;
        }
        if (changed) upload(object, *image);
    }
    // Drops the objects of entries at or beyond the current texture count.
    for (auto it = cache->textures.begin(); it != cache->textures.end();) {
        if (it->first >= count) {
            glDeleteTextures(1, &it->second.name);
            it = cache->textures.erase(it);
        } else {
            ++it;
        }
    }
    cache->stats.textures = static_cast<int>(cache->textures.size());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Matches the unbound state, so the next bindTexture with a real entry binds again.
    s.cursor.texture = 0;
}

void bindTexture(int texture) {
    SceneDrawState& s = sceneDrawState();
    if (s.cursor.texture == texture) return;
    // closeRun is called before the texture changes.
    closeRun();
    GLuint name = 0;
    if (s.cache)
        if (auto found = s.cache->textures.find(texture); found != s.cache->textures.end()) name = found->second.name;
    glBindTexture(GL_TEXTURE_2D, name);
    s.cursor.texture = texture;
    // While a display list is being recorded, the binding is noted with its texture index and
    // object name.
    if (s.recording) s.recording->textures.emplace_back(texture, name);
}

} // namespace g3detail
