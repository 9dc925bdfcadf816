// BMP pictures: the core (12-byte) and info (40-byte and longer) headers; 1, 4 and 8 bits per pixel
// through a palette, 16 and 32 bits through bit masks, 24 and 32 bits as B, G, R(, x). Rows are
// padded to four bytes and stored bottom row first unless the height is negative. Run-length
// compressed files are refused.
#include "image/image_io.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"

#include <array>
#include <bit>

namespace {

// Compression codes accepted from the info header; any other value is refused.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// Little-endian reads, the byte order of every BMP field.
unsigned u16(const std::uint8_t* p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// One channel of a bit-field pixel: where its bits lie and how to widen them to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t top = 0; // largest value of the field

    // Example: mask 0x7c00 gives shift 10 and top 31; a mask with a hole, such as 0x0d, gives top
    // 15.
    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        top = (std::uint64_t(m) >> shift);
        // A mask with holes is taken up to its highest bit.
        top = (std::uint64_t(1) << std::bit_width(top)) - 1;
    }
    unsigned get(std::uint32_t pixel) const {
        if (!mask) return 0;
        std::uint64_t v = (pixel & mask) >> shift;
        // Scales 0..top to 0..255 with rounding: for top 31, value 31 gives 255 and value 16 gives
        // (4080 + 15) / 31 = 132.
        return unsigned((v * 255 + top / 2) / top);
    }
};

} // namespace

std::optional<RgbaImage> decodeBmpMemory(const std::uint8_t* data, std::size_t size, std::string* error,
                                         int maxSide, long long maxPixels) {
    auto fail = [error](const std::string& why) -> std::optional<RgbaImage> {
        if (error) *error = why;
        return std::nullopt;
    };
    // 26 bytes are the 14-byte file header plus the smallest (core) header.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return fail("not a BMP file");
    const std::uint32_t pixelOffset = u32(data + 10);
    const std::uint32_t headerSize = u32(data + 14);
    // The sum is taken in 64 bits so that a huge declared header size cannot wrap past the check.
    if (headerSize < 12 || std::uint64_t(14) + headerSize > size) return fail("truncated header");
    const std::uint8_t* h = data + 14;
    long long width, height;
    unsigned bpp;
    std::uint32_t compression = BI_RGB, colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t afterHeader = 14 + headerSize;
    // Core header: 16-bit unsigned width, signed 16-bit height and 3-byte palette entries.
    if (headerSize == 12) {
        width = u16(h + 4);
        height = static_cast<std::int16_t>(u16(h + 6));
        bpp = u16(h + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40) return fail("unknown header size " + std::to_string(headerSize));
        // Signed 32-bit fields; a zero or negative width is refused by imageWithinLimits below.
        width = static_cast<std::int32_t>(u32(h + 4));
        height = static_cast<std::int32_t>(u32(h + 8));
        bpp = u16(h + 14);
        compression = u32(h + 16);
        colorsUsed = u32(h + 32);
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            const int count = compression == BI_ALPHABITFIELDS ? 4 : 3;
            // Masks follow the 40-byte header, or are part of the longer ones.
            const std::uint8_t* m = h + 40;
            if (headerSize == 40) {
                if (afterHeader + 4u * count > size) return fail("truncated bit masks");
                afterHeader += 4u * count;
            } else if (headerSize < 40u + 4u * count) {
                return fail("unknown header size " + std::to_string(headerSize));
            }
            for (int i = 0; i < count; ++i)
                masks[i] = u32(m + 4 * i);
            // Headers of 56 bytes or more carry an alpha mask at offset 52 even under
            // BI_BITFIELDS.
            if (headerSize >= 56 && count == 3) masks[3] = u32(h + 52);
        } else if (compression != BI_RGB) {
            return fail("compression " + std::to_string(compression) + " not supported");
        }
    }
    // A negative height marks rows stored top row first; from here on the height is positive.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // Both limits are checked before anything is allocated.
    if (std::string why; !imageWithinLimits(width, height, maxSide, maxPixels, &why)) return fail(why);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail("bits per pixel " + std::to_string(bpp) + " not supported");
    if (compression != BI_RGB && bpp != 16 && bpp != 32)
        return fail("bit masks need 16 or 32 bits per pixel");

    std::array<std::uint32_t, 256> palette{};
    if (bpp <= 8) {
        const std::size_t maxColors = std::size_t(1) << bpp;
        // A count of 0, or one above 2^bpp, means the full 2^bpp entries.
        std::size_t colors = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        // Short palettes occur; what is missing stays black.
        std::size_t available = afterHeader < size ? (size - afterHeader) / paletteEntrySize : 0;
        // The palette ends at the pixel data or at the file end, whichever comes first: 8 bpp with
        // afterHeader 54 and pixelOffset 1078 gives (1078 - 54) / 4 = 256 entries.
        if (pixelOffset > afterHeader)
            available = std::min(available, (pixelOffset - afterHeader) / paletteEntrySize);
        colors = std::min(colors, available);
        for (std::size_t i = 0; i < colors; ++i) {
            const std::uint8_t* e = data + afterHeader + i * paletteEntrySize;
            // Entries are stored B, G, R.
            palette[i] = packRgba(e[2], e[1], e[0]);
        }
        for (std::size_t i = colors; i < palette.size(); ++i)
            palette[i] = packRgba(0, 0, 0);
    }
    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused; uncompressed 32-bit pixels
    // carry no alpha, so they come out opaque.
    if (compression == BI_RGB && bpp == 16) masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    if (compression == BI_RGB && bpp == 32)
        masks[0] = 0x00ff0000, masks[1] = 0x0000ff00, masks[2] = 0x000000ff, masks[3] = 0;
    const Field red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    // Rows are padded to 32 bits: width 3 at 24 bpp gives (72 + 31) / 32 * 4 = 12 bytes.
    const std::uint64_t stride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    // The whole pixel block must lie inside the file before the picture is allocated; the 64-bit
    // product cannot overflow because both sides are already bounded.
    if (pixelOffset < 14 + 12 || std::uint64_t(pixelOffset) + stride * std::uint64_t(height) > size)
        return fail("truncated pixel data");

    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(std::size_t(width) * height);
    bool anyAlpha = false;
    for (int row = 0; row < image.height; ++row) {
        const std::uint8_t* src = data + pixelOffset + stride * std::uint64_t(row);
        // Bottom-up files match the picture's bottom-first rows directly; top-down files are
        // flipped.
        const int y = topDown ? image.height - 1 - row : row;
        std::uint32_t* dst = &image.pixels[std::size_t(y) * image.width];
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            const unsigned perByte = 8 / bpp;
            const unsigned valueMask = (1u << bpp) - 1;
            for (int x = 0; x < image.width; ++x) {
                const unsigned byte = src[unsigned(x) / perByte];
                // The leftmost pixel lies in the highest bits: at 4 bpp, x = 3 reads byte 1 with
                // shift 8 - 4 * 2 = 0, its low nibble.
                const unsigned shift = 8 - bpp * (unsigned(x) % perByte + 1);
                // The index is at most 255, so it stays inside the 256-entry palette, whose unread
                // entries are black.
                dst[x] = palette[(byte >> shift) & valueMask];
            }
            break;
        }
        case 24:
            for (int x = 0; x < image.width; ++x)
                dst[x] = packRgba(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        default: {
            const unsigned step = bpp / 8;
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t p = step == 2 ? u16(src + 2 * x) : u32(src + 4 * x);
                const unsigned a = alpha.mask ? alpha.get(p) : 255;
                // Records whether any pixel had a nonzero alpha, for the all-zero check after the
                // loop.
                anyAlpha = anyAlpha || (alpha.mask && a != 0);
                dst[x] = packRgba(red.get(p), green.get(p), blue.get(p), a);
            }
            break;
        }
        }
    }
    // Many writers declare an alpha mask and leave it 0: such a picture is opaque, not invisible.
    if (alpha.mask && !anyAlpha)
        for (std::uint32_t& p : image.pixels)
            p |= 0xff000000u;
    return image;
}

// Reads the whole file and decodes it under the environment's pixel limit; a read or decode
// failure shows message 1002 with the path.
std::optional<RgbaImage> ReadBmpImage(const std::string& path) {
    std::optional<std::string> content = platform::readFile(path);
    std::optional<RgbaImage> image;
    if (content)
        image = decodeBmpMemory(reinterpret_cast<const std::uint8_t*>(content->data()), content->size(),
                                nullptr, kMaxImageSide, imagePixelLimit());
    if (!image) z3Message(1002, path);
    return image;
}
