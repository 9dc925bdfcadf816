/*
 * Finds and reads image files for scenes (dbLoadImage) and for textures (dbLoadTexture). Both
 * normalise separators and take the format from the extension. For names that are not paths, both
 * try the current collection, the current directory, the user geometry directory, the other
 * collections and finally the master collection, each under a per-format subdirectory. Scene
 * images go to the caller; textures stay in g_images, keyed by the resolved file and shared, with
 * the geometry model's texture entries pointing into them. dbReleaseTextures clears those entries
 * before freeing the images, and dbLoadTexture installs it as the model's release hook. URLs are
 * recognised but never fetched.
 */
#include "env/store/datastore_images.h"

#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "image/image_io.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// One entry per distinct texture file; it owns the image that the geometry model's texture entries
// refer to by raw pointer.
struct RegisteredImage {
    std::unique_ptr<RgbaImage> image;
    std::string path; // as resolved, for the listing
    std::string key;  // the file itself, so that two spellings of one path share a picture
};

std::vector<RegisteredImage> g_images;

bool isUrl(const std::string& path) {
    // Requires more than five characters, so "http:" on its own is not a URL.
    return path.size() > 5 &&
           (platform::startsWithIgnoreCase(path, "http:") || platform::startsWithIgnoreCase(path, "ftp:"));
}

// Names that are paths already: a drive prefix, a relative path from ".", an absolute path, a URL.
bool isPathName(const std::string& name) {
    // Reads name[0], so callers must pass non-empty names; both public loaders return early on
    // empty input.
    return (name.size() > 1 && name[1] == ':') || name[0] == '.' || platform::isAbsolutePath(name) ||
           isUrl(name);
}

std::optional<std::string> extensionAfterLastDot(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return name.substr(dot + 1);
}

std::optional<ImageFormat> sceneImageFormat(const std::string& name) {
    std::optional<std::string> ext = extensionAfterLastDot(name);
    if (!ext) return std::nullopt;
    // These are prefix tests: "tif" accepts both "tif" and "tiff", while "jpeg" is rejected
    // because it does not begin with "jpg".
    if (platform::startsWithIgnoreCase(*ext, "tif")) return ImageFormat::Tiff; // "tiff" too
    if (platform::startsWithIgnoreCase(*ext, "jpg")) return ImageFormat::Jpeg;
    if (platform::startsWithIgnoreCase(*ext, "sgi")) return ImageFormat::Sgi;
    if (platform::startsWithIgnoreCase(*ext, "bmp")) return ImageFormat::Bmp;
    return std::nullopt;
}

std::optional<ImageFormat> textureFormat(const std::string& name) {
    std::optional<std::string> ext = extensionAfterLastDot(name);
    if (!ext) return std::nullopt;
    // Stricter than scene images: "wood.tif" gets no format here, so dbLoadTexture returns null
    // for it.
    if (platform::startsWithIgnoreCase(*ext, "tiff")) return ImageFormat::Tiff;
    if (platform::startsWithIgnoreCase(*ext, "sgi")) return ImageFormat::Sgi;
    if (platform::startsWithIgnoreCase(*ext, "bmp")) return ImageFormat::Bmp;
    if (platform::startsWithIgnoreCase(*ext, "jpg")) return ImageFormat::Jpeg;
    return std::nullopt;
}

std::string sceneImageRelative(ImageFormat format, const std::string& name) {
    switch (format) {
    case ImageFormat::Tiff:
        return "tiff/" + name;
    case ImageFormat::Jpeg:
        return "jpg/" + name;
    case ImageFormat::Bmp:
        return "bmp/" + name;
    case ImageFormat::Sgi:
        break;
    }
    // Only SGI names are checked for an existing "sgi/" prefix, so "sgi/a.sgi" is not nested
    // twice.
    return name.compare(0, 4, "sgi/") == 0 ? name : "sgi/" + name;
}

// Texture subdirectories are named differently from scene-image ones: "jpeg/" and "bitmap/"
// instead of "jpg/" and "bmp/".
std::string textureRelative(ImageFormat format, const std::string& name) {
    switch (format) {
    case ImageFormat::Tiff:
        return "tiff/" + name;
    case ImageFormat::Jpeg:
        return "jpeg/" + name;
    case ImageFormat::Bmp:
        return "bitmap/" + name;
    case ImageFormat::Sgi:
        break;
    }
    return "sgi/" + name;
}

// The file a candidate names when it can be read, matching its name ignoring case when the exact
// name is missing.
std::optional<std::string> readable(const std::string& candidate) {
    // First a case-insensitive match, then the readability check on the file actually found.
    std::optional<std::string> found = platform::findFileIgnoreCase(candidate);
    if (found && platform::isReadableFile(*found)) return found;
    return std::nullopt;
}

// Unlike dbCollectionDirectory, a missing key stores no message here; it is used for the other
// collections, which are only fallbacks.
std::optional<std::string> collectionDirectory(int slot, DbKind kind) {
    return e3GetEnvText(dbCollectionKey(slot, kind));
}

void imageUrlFailed() {
    uiMessageBox("イメージのＵＲＬダウンロード失敗", "dbms:dbLoadImage");
}

std::string registryKey(const std::string& path) {
    // URLs are kept literally; files are keyed by their canonical path.
    if (isUrl(path)) return path;
    return platform::canonicalPath(path);
}

// A 1x1 image whose one pixel is 0. It is registered in place of a file that could not be decoded,
// so the texture entry still gets non-null data.
std::unique_ptr<RgbaImage> placeholder() {
    auto image = std::make_unique<RgbaImage>();
    image->width = 1;
    image->height = 1;
    image->pixels.assign(1, 0u);
    return image;
}

// Picks the file of a texture name that is not a path: the current collection's texture directory,
// the current directory, the user geometry directory, the other collections, and last the master
// collection, whose candidate is taken even when it cannot be read (after message 1375).
std::optional<std::string> resolveTexture(const std::string& name, ImageFormat format) {
    const int slot = dbGetDB();
    // Without the current slot's texture directory the search stops here, before the current and
    // user directories are tried.
    std::optional<std::string> dir = dbCollectionDirectory(slot, DbKind::Texture);
    if (!dir) return std::nullopt;
    const std::string relative = textureRelative(format, name);
    auto urlOrReadable = [](const std::string& c) -> std::optional<std::string> {
        if (isUrl(c)) return c;
        return readable(c);
    };
    // A URL is returned as found here; dbLoadTexture then skips decoding and registers a
    // placeholder for it.
    if (auto found = urlOrReadable(platform::joinPath(*dir, relative))) return found;
    if (auto found = urlOrReadable(name)) return found;
    if (const auto& user = dbGetUserGeometryDirectory()) {
        const std::string direct = platform::joinPath(*user, name);
        // A URL here would have to be fetched at once; nothing is fetched, so it is passed over.
        if (!isUrl(direct))
            if (auto found = readable(direct)) return found;
        // The "sgi" subdirectory is tried whatever the format.
        if (auto found = readable(platform::joinPath(platform::joinPath(*user, "sgi"), name))) return found;
    }
    // Tries slots 0 to 2 other than the current one. From slot 3 upward none is skipped, and the
    // current collection is already the master one.
    for (int other = 0; other <= 2; ++other) {
        if (other == slot) continue;
        std::optional<std::string> otherDir = collectionDirectory(other, DbKind::Texture);
        if (!otherDir) continue;
        const std::string candidate = platform::joinPath(*otherDir, relative);
        if (isUrl(candidate)) {
            z3Message(1398, candidate);
            continue;
        }
        if (auto found = readable(candidate)) return found;
    }
    std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_TEXTURE);
    if (!master) {
        Z3StoreMessage(1068, std::string(e3KeyInfo(static_cast<int>(EnvKey::FILE_PATH_MASTER_TEXTURE)).name));
        return std::nullopt;
    }
    const std::string last = platform::joinPath(*master, relative);
    if (auto found = urlOrReadable(last)) return found;
    // The unreadable master candidate is still returned, so the texture is registered under it
    // with a placeholder.
    z3Message(1375, relative);
    return last;
}

// Used only for the listing. Very short or dotless paths get fixed texts; otherwise the path is
// shown, with a note appended when it is relative.
std::string displayName(const std::string& path) {
    if (path.size() < 2) return "小";
    if (path.find('.') == std::string::npos) return "臭っ";
    // Drive, absolute and network paths are shown unchanged.
    if (path[1] == ':' || path[0] == '/' || path.compare(0, 2, "\\\\") == 0) return path;
    if (const auto& user = dbGetUserGeometryDirectory()) {
        const std::string inUser = platform::joinPath(*user, path);
        if (readable(inUser)) return inUser;
        return path + " (現在の作業環境(" + *user + ")には存在しない)";
    }
    if (readable(path)) return path + " (作業環境はないがカレントパスに存在)";
    return path + " 想定されないファイル状況";
}

} // namespace

// Scene images are not registered: each call reads the file again, and the caller owns the result.
std::unique_ptr<RgbaImage> dbLoadImage(const std::string& rawName) {
    if (rawName.empty()) return nullptr;
    const std::string name = platform::toSlashes(rawName);
    std::optional<ImageFormat> format = sceneImageFormat(name);
    if (!format) return nullptr;

    std::string path;
    if (isPathName(name)) {
        path = name;
    } else {
        const std::string relative = sceneImageRelative(*format, name);
        const int slot = dbGetDB();
        const auto& user = dbGetUserGeometryDirectory();
        std::optional<std::string> dir =
            slot >= 3 && user ? user : dbCollectionDirectory(slot, DbKind::Image);
        if (!dir) return nullptr;
        std::optional<std::string> found;
        const std::string first = platform::joinPath(*dir, relative);
        // A URL candidate shows the failure box, but the search goes on with local files.
        if (isUrl(first))
            imageUrlFailed(); // never fetched: the candidate stays unreadable
        else
            found = readable(first);
        if (!found) found = readable(name);
        if (!found && user) {
            found = readable(platform::joinPath(*user, name));
            if (!found) found = readable(platform::joinPath(*user, relative));
        }
        for (int other = 0; other <= 2 && !found; ++other) {
            if (other == slot) continue;
            // Other collections whose directory is a URL are skipped without a message.
            if (std::optional<std::string> otherDir = collectionDirectory(other, DbKind::Image))
                if (!isUrl(*otherDir)) found = readable(platform::joinPath(*otherDir, relative));
        }
        if (!found) {
            std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_IMAGE);
            if (!master) {
                Z3StoreMessage(1068,
                               std::string(e3KeyInfo(static_cast<int>(EnvKey::FILE_PATH_MASTER_IMAGE)).name));
                return nullptr;
            }
            // The master candidate is taken without a readability check; a missing file then fails
            // in ReadImageAs and null is returned.
            found = platform::joinPath(*master, relative);
        }
        path = *found;
    }
    if (isUrl(path)) {
        imageUrlFailed();
        return nullptr;
    }
    // Matches the final path ignoring case, falling back to the path unchanged.
    const std::string file = platform::findFileIgnoreCase(path).value_or(path);
    std::optional<RgbaImage> image = ReadImageAs(*format, file);
    if (!image) return nullptr;
    return std::make_unique<RgbaImage>(std::move(*image));
}

RgbaImage* dbLoadTexture(const std::string& rawName) {
    if (rawName.empty()) return nullptr;
    const std::string name = platform::toSlashes(rawName);
    std::optional<ImageFormat> format = textureFormat(name);
    if (!format) return nullptr;

    std::optional<std::string> resolved =
        isPathName(name) ? std::optional<std::string>(name) : resolveTexture(name, *format);
    if (!resolved) return nullptr;
    if (!isUrl(*resolved))
        if (std::optional<std::string> found = platform::findFileIgnoreCase(*resolved)) resolved = found;

    const std::string key = registryKey(*resolved);
    // Looked up by key before decoding, so two spellings of one file are decoded once and share
    // one image.
    for (const RegisteredImage& r : g_images)
        if (r.key == key) return r.image.get();

    std::unique_ptr<RgbaImage> image;
    // A file that is not there has been announced already (1375); the decoder would only add its own
    // complaint about the same file.
    if (!isUrl(*resolved) && readable(*resolved))
        if (std::optional<RgbaImage> decoded = ReadImageAs(*format, *resolved))
            image = std::make_unique<RgbaImage>(std::move(*decoded));
    // The placeholder is registered under the key too, so later requests for the file get it
    // without another decode or message 1376.
    if (!image) {
        z3Message(1376);
        image = placeholder();
    }
    RgbaImage* result = image.get();
    g_images.push_back(RegisteredImage{std::move(image), *resolved, key});
    // Resetting the geometry model must release what its texture registry refers to.
    d3SetTextureReleaseHook(dbReleaseTextures);
    return result;
}

void dbReleaseTextures() {
    // Only entries pointing at this registry's images are cleared; texture data set from elsewhere
    // is left alone.
    std::unordered_set<const RgbaImage*> ours;
    for (const RegisteredImage& r : g_images)
        ours.insert(r.image.get());
    for (int t = 1; t < d3GetTextureCount(); ++t)
        if (ours.count(d3GetTextureData(t))) d3SetTextureData(t, nullptr);
    // Freed only after the entries are detached, so no texture entry is left pointing at a freed
    // image.
    g_images.clear();
}

int dbAttachTexture(int texture) {
    if (texture < 1 || texture >= d3GetTextureCount()) return 0;
    const char* name = d3GetTextureName(texture);
    // A null name clears the entry's data; a placeholder image counts as success.
    RgbaImage* image = name ? dbLoadTexture(name) : nullptr;
    d3SetTextureData(texture, image);
    return image ? 1 : 0;
}

int dbCountImages() {
    return static_cast<int>(g_images.size());
}

void dbListImages(std::ostream& out) {
    long long bytes = 0;
    for (const RegisteredImage& r : g_images) {
        // Widened before multiplying, so the pixel count of a large image does not overflow int.
        const long long pixels = static_cast<long long>(r.image->width) * r.image->height;
        out << '\t' << displayName(r.path) << " (" << r.image->width << " * " << r.image->height << ") "
            << pixels << " pixels\n";
        // Counted at 4 bytes per pixel: 256 * 128 gives 32768 pixels and 131072 bytes.
        bytes += 4 * pixels;
    }
    out << "  ファイル数 " << g_images.size() << ",  バイト数 " << bytes << "\n";
}
