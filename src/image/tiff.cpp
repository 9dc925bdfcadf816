// TIFF pictures through libtiff's RGBA interface, which covers the usual photometric kinds, bit
// depths and compressions; libtiff's messages are collected instead of printed.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>

namespace {

// Reading from bytes in memory.
struct MemoryFile {
    const std::uint8_t* data;
    toff_t size;
    toff_t position;
};

tmsize_t memoryRead(thandle_t handle, void* buffer, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (n <= 0 || f->position >= f->size) return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), f->size - f->position);
    std::memcpy(buffer, f->data + f->position, count);
    f->position += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t memoryWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t memorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    toff_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->size : 0;
    // Offsets are unsigned: a "negative" SEEK_CUR/SEEK_END offset wraps around as intended.
    f->position = base + offset;
    return f->position;
}
int memoryClose(thandle_t) {
    return 0;
}
toff_t memorySize(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}
int noMap(thandle_t, void**, toff_t*) {
    return 0;
}
void noUnmap(thandle_t, void*, toff_t) {}

int collect(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* text = static_cast<std::string*>(user);
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    if (!text->empty()) *text += "; ";
    if (module) *text += std::string(module) + ": ";
    *text += line;
    return 1; // handled: nothing goes to the standard error output
}
int ignore(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// libtiff's own buffers (strips, tiles) are bounded as well as the picture.
constexpr tmsize_t kMaxTiffAllocation = 256 * 1024 * 1024;

// The most a compressed strip or tile expands: above what LZW, Deflate, PackBits and JPEG reach
// (about 2730, 1032, 64 and 1536 to 1), so no real file is refused.
constexpr std::uint64_t kMaxExpansion = 4096;

// Whether the strips or tiles that lie in the file can hold the picture they declare: their bytes
// at least the decoded size when uncompressed; at least one bit per row for the fax codings (a blank
// row takes one); the decoded size over kMaxExpansion for every other coding. A file that claims a
// huge picture from a few bytes is refused before anything is allocated for it.
bool dataCanHold(TIFF* tif, std::uint64_t fileSize, std::uint32_t height, std::string* why) {
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const std::uint64_t decoded =
        tiled ? TIFFTileSize64(tif) * pieces : TIFFScanlineSize64(tif) * height * planes;
    std::uint64_t needed;
    switch (compression) {
    case COMPRESSION_NONE:
        needed = decoded;
        break;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        needed = (std::uint64_t(height) * planes + 7) / 8;
        break;
    default:
        needed = (decoded + kMaxExpansion - 1) / kMaxExpansion;
        break;
    }
    std::uint64_t stored = 0;
    for (std::uint32_t i = 0; i < pieces && stored < needed; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        if (offset >= fileSize) continue;
        stored += std::min(TIFFGetStrileByteCount(tif, i), fileSize - offset);
    }
    if (pieces > 0 && stored >= needed && decoded > 0) return true;
    *why = "the file holds " + std::to_string(stored) + " bytes of picture data, too few for its size";
    return false;
}

} // namespace

std::optional<RgbaImage> decodeTiffMemory(const std::uint8_t* data, std::size_t size, std::string* error,
                                          int maxSide, long long maxPixels) {
    std::string messages;
    auto fail = [&](const std::string& why) -> std::optional<RgbaImage> {
        if (error) *error = messages.empty() ? why : why + ": " + messages;
        return std::nullopt;
    };
    MemoryFile file{data, size, 0};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return fail("out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), collect, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
    // "m": no memory mapping, the procedures above do the reading.
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("(memory)", "rm", &file, memoryRead, memoryWrite,
                                                            memorySeek, memoryClose, memorySize, noMap,
                                                            noUnmap, options.get()));
    if (!tiff) return fail("not a TIFF file");
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (std::string why; !imageWithinLimits(width, height, maxSide, maxPixels, &why)) return fail(why);
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), reason)) return fail(reason);
    if (std::string why; !dataCanHold(tiff.get(), size, height, &why)) return fail(why);
    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(std::size_t(width) * height, 0);
    // libtiff's packed words hold R in the lowest byte, then G, B, A: the record's own layout.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, image.pixels.data(), ORIENTATION_BOTLEFT, 1))
        return fail("cannot decode");
    return image;
}

std::optional<RgbaImage> ReadTiffImage(const std::string& path) {
    std::optional<std::string> content = platform::readFile(path);
    std::optional<RgbaImage> image;
    if (content)
        image = decodeTiffMemory(reinterpret_cast<const std::uint8_t*>(content->data()), content->size(),
                                 nullptr, kMaxImageSide, imagePixelLimit());
    if (!image) z3Message(1002, path);
    return image;
}
