// JPEG pictures through libjpeg, with an error manager that ends the decoding or encoding instead of
// the program: a damaged texture must not cost the user the work in the open scene.
#include "image/image_io.h"

#include "env/message_catalogue.h"
#include "platform/files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
// jpeglib.h needs <cstdio> first.
#include <jpeglib.h>

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    JpegError* error = reinterpret_cast<JpegError*>(cinfo->err);
    cinfo->err->format_message(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (a truncated file, stray bytes) let the decoding go on as the library intends; they are
// not printed.
void quietOutput(j_common_ptr) {}

void useErrorManager(JpegError& error, j_common_ptr cinfo) {
    cinfo->err = jpeg_std_error(&error.manager);
    error.manager.error_exit = errorExit;
    error.manager.output_message = quietOutput;
    error.message[0] = 0;
}

// Where the decoder puts the picture; kept outside the frames that libjpeg's errors jump across.
struct DecodeTarget {
    int maxSide;
    RgbaImage* image;
};

__attribute__((noinline)) std::uint32_t* allocatePixels(DecodeTarget& target, int width, int height) {
    target.image->width = width;
    target.image->height = height;
    target.image->pixels.assign(std::size_t(width) * height, 0);
    return target.image->pixels.data();
}

// No object with a destructor lives in this frame: libjpeg's errors leave it through longjmp.
bool decodeInto(const std::uint8_t* data, std::size_t size, DecodeTarget& target, JpegError& error) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    useErrorManager(error, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > unsigned(target.maxSide) || cinfo.image_height > unsigned(target.maxSide)) {
        std::snprintf(error.message, sizeof error.message, "image too large (%u x %u)", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Greyscale, YCbCr and RGB files all come out as R, G, B and A = 255; other colour spaces
    // (CMYK) are refused by the library.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    std::uint32_t* pixels = allocatePixels(target, width, height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Scanlines come top first; the picture keeps its bottom row first.
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(pixels + std::size_t(height - 1 - int(cinfo.output_scanline)) * width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// As decodeInto: no destructors in this frame. The output buffer belongs to the caller.
bool encodeInto(const RgbaImage& image, int quality, unsigned char** buffer, unsigned long* size,
                JpegError& error) {
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    useErrorManager(error, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA; // the alpha byte is skipped
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint32_t* src =
            image.pixels.data() + std::size_t(image.height - 1 - int(cinfo.next_scanline)) * image.width;
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(src));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::optional<RgbaImage> decodeJpegMemory(const std::uint8_t* data, std::size_t size, std::string* error,
                                          int maxSide) {
    RgbaImage image;
    DecodeTarget target{maxSide, &image};
    auto jpegError = std::make_unique<JpegError>();
    if (!decodeInto(data, size, target, *jpegError)) {
        if (error) *error = jpegError->message;
        return std::nullopt;
    }
    return image;
}

std::optional<RgbaImage> ReadJpegImage(const std::string& path) {
    std::optional<std::string> content = platform::readFile(path);
    std::optional<RgbaImage> image;
    if (content)
        image = decodeJpegMemory(reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
    if (!image) z3Message(1002, path);
    return image;
}

std::optional<std::string> encodeJpegMemory(const RgbaImage& image, int quality, std::string* error) {
    if (!acceptableImageSize(image.width, image.height) ||
        image.pixels.size() != std::size_t(image.width) * image.height) {
        if (error) *error = "bad picture size";
        return std::nullopt;
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    auto jpegError = std::make_unique<JpegError>();
    bool ok = encodeInto(image, quality, &buffer, &size, *jpegError);
    // The library allocates the output buffer with malloc.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    if (!ok) {
        if (error) *error = jpegError->message;
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

bool WriteJpegImage(const std::string& path, const RgbaImage& image, int quality) {
    std::optional<std::string> bytes = encodeJpegMemory(image, quality);
    platform::WriteStep failed = platform::WriteStep::None;
    if (bytes && platform::writeFileAtomic(path, *bytes, nullptr, &failed)) return true;
    if (failed == platform::WriteStep::Create) std::fprintf(stderr, "can't open %s\n", path.c_str());
    ReportError(-2, path.c_str());
    return false;
}
