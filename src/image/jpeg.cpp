// JPEG pictures through libjpeg, with an error manager that ends the decoding or encoding instead of
// the program: a damaged texture must not cost the user the work in the open scene.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
// jpeglib.h needs <cstdio> first.
#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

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

// Messages are not printed.
void quietOutput(j_common_ptr) {}

// libjpeg only warns when the data ends early or is damaged, and then pads the picture with grey:
// such a file is refused, not shown half grey. Other warnings (an unusual JFIF version, an odd
// progression) leave a good picture and are let through.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_EXTRANEOUS_DATA:
        errorExit(cinfo);
    default:
        ++cinfo->err->num_warnings;
    }
}

void useErrorManager(JpegError& error, j_common_ptr cinfo) {
    cinfo->err = jpeg_std_error(&error.manager);
    error.manager.error_exit = errorExit;
    error.manager.output_message = quietOutput;
    error.manager.emit_message = emitMessage;
    error.message[0] = 0;
}

// Where the decoder puts the picture; kept outside the frames that libjpeg's errors jump across.
struct DecodeTarget {
    int maxSide;
    long long maxPixels;
    std::size_t fileSize;
    RgbaImage* image;
};

// Whether `size` bytes can hold the coded picture at all. Huffman coding spends at least one bit
// on every 8 x 8 block of the full-resolution component (the DC difference of a baseline or a
// first progressive scan), so a file smaller than that cannot fill the picture. Arithmetic coding
// has no such floor; there the pixel limit alone bounds the memory.
bool sizeCanHold(const jpeg_decompress_struct& cinfo, std::size_t size) {
    if (cinfo.arith_code) return true;
    const unsigned long long blocks =
        (static_cast<unsigned long long>(cinfo.image_width) + 7) / 8 * ((cinfo.image_height + 7ull) / 8);
    return static_cast<unsigned long long>(size) * 8 >= blocks;
}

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
    // Checked before jpeg_start_decompress: for a progressive file the library allocates the
    // coefficients of the whole picture there.
    if (!imageWithinLimits(cinfo.image_width, cinfo.image_height, target.maxSide, target.maxPixels)) {
        std::snprintf(error.message, sizeof error.message, "image too large (%u x %u)", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!sizeCanHold(cinfo, target.fileSize)) {
        std::snprintf(error.message, sizeof error.message, "file too short for a %u x %u picture",
                      cinfo.image_width, cinfo.image_height);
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
                                          int maxSide, long long maxPixels) {
    RgbaImage image;
    DecodeTarget target{maxSide, maxPixels, size, &image};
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
        image = decodeJpegMemory(reinterpret_cast<const std::uint8_t*>(content->data()), content->size(),
                                 nullptr, kMaxImageSide, imagePixelLimit());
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
