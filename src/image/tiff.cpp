// TIFF pictures through libtiff's RGBA interface, which covers the usual photometric kinds, bit
// depths and compressions; libtiff's messages are collected instead of printed.
#include "image/image_io.h"

#include "env/message_catalogue.h"
#include "platform/files.h"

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

} // namespace

std::optional<RgbaImage> decodeTiffMemory(const std::uint8_t* data, std::size_t size, std::string* error,
                                          int maxSide) {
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
    if (!acceptableImageSize(width, height) || width > unsigned(maxSide) || height > unsigned(maxSide))
        return fail("bad picture size " + std::to_string(width) + " x " + std::to_string(height));
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), reason)) return fail(reason);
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
        image = decodeTiffMemory(reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
    if (!image) z3Message(1002, path);
    return image;
}
