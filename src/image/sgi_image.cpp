// Whole SGI pictures: decoding a file into RGBA and writing a picture as a run-length coded file.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include "file_beside.h"
#include "sgi.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

// Lets a handle call iclose on every return path, so a written image gets its header and tables
// and an owned stream is closed.
struct ImageCloser {
    void operator()(SgiImage* image) const { iclose(image); }
};
using ImageHandle = std::unique_ptr<SgiImage, ImageCloser>;

// Channel values as 8 bits: 2-byte values are scaled (65535 becomes 255), not cut to their low byte.
inline unsigned to8(std::uint16_t v, bool wide) {
    // Rounds to nearest: 32768 gives (32768 * 255 + 32767) / 65535 = 128.
    return wide ? (unsigned(v) * 255u + 32767u) / 65535u : v & 0xffu;
}

// Reads every row of an open image. Fails on the first row that cannot be read: a picture with
// holes in it is not handed on.
std::optional<RgbaImage> decodeRows(SgiImage* image, int maxSide, long long maxPixels) {
    const unsigned zsize = image->zsize;
    // Channels past the fourth are not read: zsize 5 gives 4.
    const unsigned channels = zsize >= 4 ? 4 : zsize;
    // Each side is checked on its own before imageWithinLimits looks at the pair.
    if (image->xsize > unsigned(maxSide) || image->ysize > unsigned(maxSide)) {
        sgiError("ReadSgiImage: image too large (%u x %u)\n", image->xsize, image->ysize);
        return std::nullopt;
    }
    if (std::string why; !imageWithinLimits(image->xsize, image->ysize, maxSide, maxPixels, &why)) {
        sgiError("ReadSgiImage: %s\n", why.c_str());
        return std::nullopt;
    }
    // Only the planes that will be read are checked, and before the picture is allocated.
    if (!sgiDataCanHold(image, channels)) {
        sgiError("ReadSgiImage: the file is too short for a %u x %u picture\n", image->xsize, image->ysize);
        return std::nullopt;
    }
    RgbaImage out;
    out.width = static_cast<int>(image->xsize);
    out.height = static_cast<int>(image->ysize);
    out.pixels.resize(std::size_t(out.width) * out.height);
    const bool wide = sgiBpc(image->type) == 2;
    std::array<std::vector<std::uint16_t>, 4> rows;
    for (unsigned c = 0; c < channels; ++c)
        rows[c].resize(image->xsize);
    // SGI row y lands at picture row y, both keeping the bottom row first. Every channel of a row
    // is read before it is packed; any failed getrow drops the whole picture.
    for (int y = 0; y < out.height; ++y) {
        for (unsigned c = 0; c < channels; ++c)
            if (getrow(image, rows[c], unsigned(y), c) < 0) return std::nullopt;
        std::uint32_t* dst = &out.pixels[std::size_t(y) * out.width];
        const std::uint16_t* r = rows[0].data();
        switch (channels) {
        case 1:
            for (int x = 0; x < out.width; ++x) {
                unsigned g = to8(r[x], wide);
                dst[x] = packRgba(g, g, g);
            }
            break;
        case 2:
            for (int x = 0; x < out.width; ++x) {
                unsigned g = to8(r[x], wide);
                dst[x] = packRgba(g, g, g, to8(rows[1][x], wide));
            }
            break;
        case 3:
            for (int x = 0; x < out.width; ++x)
                dst[x] = packRgba(to8(r[x], wide), to8(rows[1][x], wide), to8(rows[2][x], wide));
            break;
        default:
            for (int x = 0; x < out.width; ++x)
                dst[x] = packRgba(to8(r[x], wide), to8(rows[1][x], wide), to8(rows[2][x], wide),
                                  to8(rows[3][x], wide));
            break;
        }
    }
    return out;
}

// Shows each SGI error text in a message box.
void showSgiError(const std::string& text) {
    uiMessageBox(text, "イメージ災害発生(Imgsgi:Open)");
}

} // namespace

std::optional<RgbaImage> ReadSgiImage(const std::string& path) {
    // The handler stays installed after the call; the module's reset clears it.
    sgiSetErrorHandler(showSgiError);
    ImageHandle image(iopen(path.c_str(), "r"));
    std::optional<RgbaImage> out;
    if (image) out = decodeRows(image.get(), kMaxImageSide, imagePixelLimit());
    // Message 1002 is stored on any failure, a failed open included.
    if (!out) Z3StoreMessage(1002, path);
    return out;
}

std::optional<RgbaImage> decodeSgiMemory(const std::uint8_t* data, std::size_t size, std::string* error,
                                         int maxSide, long long maxPixels) {
    std::string errors;
    // The previous handler is saved and restored after the handle's scope ends, so errors raised
    // while iclose runs are collected too.
    SgiErrorHandler previous = sgiErrorHandler();
    sgiSetErrorHandler([&errors](const std::string& text) { errors += text; });
    std::optional<RgbaImage> out;
    // fmemopen does not take an empty buffer; an empty file has no header anyway.
    std::FILE* stream = size ? ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr;
    if (!stream)
        errors += "iopen: error on read of image header\n";
    else {
        // The image owns the memory stream, so iclose closes it.
        ImageHandle image(iopenStream(stream, true, "(memory)", "r"));
        if (image) out = decodeRows(image.get(), maxSide, maxPixels);
    }
    sgiSetErrorHandler(std::move(previous));
    // The collected text is handed on only when decoding failed.
    if (!out && error) *error = errors;
    return out;
}

// Only 3 or 4 channels are written, and the pixel count must match the size.
bool WriteSgiImage(const std::string& path, const RgbaImage& image, int channels) {
    if ((channels != 3 && channels != 4) || !acceptableImageSize(image.width, image.height) ||
        image.pixels.size() != std::size_t(image.width) * image.height) {
        ReportError(-2, path.c_str());
        return false;
    }
    // The stream stays with file: the SGI image is opened with ownsFile false, so iclose only
    // flushes it.
    FileBeside file(path);
    if (!file.create()) {
        uiMessageBox(path, "Isave : file can't open");
        return false;
    }
    // Run-length coded, 1 byte per value, 3 dimensions.
    ImageHandle sgi(iopenStream(file.stream(), false, path.c_str(), "w", sgiType(SGI_RLE, 1), 3,
                                unsigned(image.width), unsigned(image.height), unsigned(channels)));
    if (!sgi) {
        ReportError(-2, path.c_str());
        return false;
    }
    std::array<std::vector<std::uint16_t>, 4> rows;
    for (auto& row : rows)
        row.resize(std::size_t(image.width));
    bool ok = true;
    for (int y = 0; y < image.height && ok; ++y) {
        const std::uint32_t* src = &image.pixels[std::size_t(y) * image.width];
        // All four channels are split out; only the first channels rows are written.
        for (int x = 0; x < image.width; ++x) {
            rows[0][x] = std::uint16_t(redOf(src[x]));
            rows[1][x] = std::uint16_t(greenOf(src[x]));
            rows[2][x] = std::uint16_t(blueOf(src[x]));
            rows[3][x] = std::uint16_t(alphaOf(src[x]));
        }
        for (int c = 0; c < channels && ok; ++c)
            ok = putrow(sgi.get(), rows[c], unsigned(y), unsigned(c)) >= 0;
    }
    // The header declares the full range of a byte, not the range the picture happens to use:
    // other readers take min and max as the black and white points and would stretch the picture.
    sgi->min = 0;
    sgi->max = 255;
    // iclose runs before commit so the header and tables are in the stream first; release keeps
    // the handle from closing the image a second time.
    ok = iclose(sgi.release()) == 0 && ok;
    if (!ok || !file.commit()) {
        ReportError(-2, path.c_str());
        return false;
    }
    return true;
}
