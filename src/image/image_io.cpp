// Choosing a decoder or an encoder from a file name, and the thumbnail reduction of saved pictures.
#include "image/image_io.h"

#include "env/config/environment.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <algorithm>

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// An index thumbnail is asked for by a file name such as "house_s.sgi" or "hillsmall.sgi".
bool wantsThumbnail(const std::string& path) {
    const std::string name = lowerAscii(platform::fileNamePart(path));
    return name.find("_s.") != std::string::npos || name.find("small.") != std::string::npos;
}

constexpr int kThumbnailSide = 64;

} // namespace

long long imagePixelLimit() {
    // Only an environment already read: a picture decoded before start-up (or in a test) must not
    // make the environment file be looked for, with its messages.
    const EnvSlot* slot = e3IsLoaded() ? e3GetEnvParam(EnvKey::IMAGE_MAX_MEGAPIXELS) : nullptr;
    const long long megapixels = slot ? slot->ints[0] : 0;
    return megapixels > 0 ? megapixels * kMegapixel : kDefaultMaxImagePixels;
}

bool imageWithinLimits(long long width, long long height, int maxSide, long long maxPixels,
                       std::string* why) {
    std::string reason;
    if (!acceptableImageSize(width, height) || width > maxSide || height > maxSide)
        reason = "bad picture size " + std::to_string(width) + " x " + std::to_string(height);
    else if (width * height > maxPixels)
        reason = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than " + std::to_string(maxPixels) +
                 "; see IMAGE_MAX_MEGAPIXELS in the environment file)";
    if (reason.empty()) return true;
    if (why) *why = reason;
    return false;
}

ImageFormat imageFormatOf(const std::string& path) {
    const std::string ext = lowerAscii(platform::extensionOf(path));
    if (ext == ".jpg") return ImageFormat::Jpeg;
    if (ext == ".tif" || ext == ".tiff") return ImageFormat::Tiff;
    if (ext == ".bmp") return ImageFormat::Bmp;
    return ImageFormat::Sgi;
}

std::optional<RgbaImage> ReadImageFile(const std::string& path) { return ReadImageAs(imageFormatOf(path), path); }

std::optional<RgbaImage> ReadImageAs(ImageFormat format, const std::string& path) {
    switch (format) {
    case ImageFormat::Jpeg:
        return ReadJpegImage(path);
    case ImageFormat::Tiff:
        return ReadTiffImage(path);
    case ImageFormat::Bmp:
        return ReadBmpImage(path);
    case ImageFormat::Sgi:
        break;
    }
    return ReadSgiImage(path);
}

RgbaImage makeThumbnail(const RgbaImage& image) {
    RgbaImage out;
    out.width = kThumbnailSide;
    out.height = kThumbnailSide;
    out.pixels.assign(std::size_t(kThumbnailSide) * kThumbnailSide, 0);
    if (image.width < 1 || image.height < 1) return out;
    // The box around each source point is size / 128 on either side; at least 1, so that pictures
    // under 128 pixels still have a box to average (and nothing is divided by an empty one).
    const long long halfW = std::max(1, image.width / (2 * kThumbnailSide));
    const long long halfH = std::max(1, image.height / (2 * kThumbnailSide));
    for (int j = 0; j < kThumbnailSide; ++j) {
        const long long cy = static_cast<long long>(image.height) * j / kThumbnailSide;
        const long long y0 = std::max(0LL, cy - halfH), y1 = std::min<long long>(image.height, cy + halfH);
        for (int i = 0; i < kThumbnailSide; ++i) {
            const long long cx = static_cast<long long>(image.width) * i / kThumbnailSide;
            const long long x0 = std::max(0LL, cx - halfW), x1 = std::min<long long>(image.width, cx + halfW);
            unsigned long long r = 0, g = 0, b = 0, n = 0;
            for (long long y = y0; y < y1; ++y)
                for (long long x = x0; x < x1; ++x) {
                    const std::uint32_t p = image.at(int(x), int(y));
                    r += redOf(p);
                    g += greenOf(p);
                    b += blueOf(p);
                    ++n;
                }
            out.at(i, j) = packRgba(unsigned(r / n), unsigned(g / n), unsigned(b / n), 0);
        }
    }
    return out;
}

SaveResult SaveImageFile(const std::string& path, const RgbaImage& image, int sgiChannels) {
    const std::string ext = lowerAscii(platform::extensionOf(path));
    if (ext == ".jpg") return WriteJpegImage(path, image, 75) ? SaveResult::Saved : SaveResult::Failed;
    if (ext != ".sgi") return SaveResult::UnknownType;
    if (wantsThumbnail(path)) {
        if (image.height < kThumbnailSide) {
            uiMessageBox("イメージが小さい", "OnMenuImageSave");
        } else {
            // The thumbnail carries no alpha.
            return WriteSgiImage(path, makeThumbnail(image), 3) ? SaveResult::Saved : SaveResult::Failed;
        }
    }
    return WriteSgiImage(path, image, sgiChannels) ? SaveResult::Saved : SaveResult::Failed;
}
