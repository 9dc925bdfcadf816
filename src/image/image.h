#pragma once
// The in-memory picture every decoder produces and every writer takes: 32-bit RGBA words, row by
// row, bottom row first (row 0 is the bottom of the picture, as OpenGL expects). A word holds R in
// its lowest byte, then G, B and A, so that on this machine the bytes of a pixel are R, G, B, A.

#include <cstdint>
#include <vector>

struct RgbaImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels; // width * height words

    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decoders refuse pictures larger than this on either side: it bounds the memory a file can make
// us allocate (16384 x 16384 x 4 bytes = 1 GiB) and keeps every size product inside 32 bits.
constexpr int kMaxImageSide = 16384;

constexpr std::uint32_t packRgba(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
    return (r & 0xffu) | (g & 0xffu) << 8 | (b & 0xffu) << 16 | (a & 0xffu) << 24;
}
constexpr unsigned redOf(std::uint32_t p) {
    return p & 0xffu;
}
constexpr unsigned greenOf(std::uint32_t p) {
    return p >> 8 & 0xffu;
}
constexpr unsigned blueOf(std::uint32_t p) {
    return p >> 16 & 0xffu;
}
constexpr unsigned alphaOf(std::uint32_t p) {
    return p >> 24 & 0xffu;
}

// Whether width x height is a picture the decoders accept (both sides 1 to kMaxImageSide).
constexpr bool acceptableImageSize(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide;
}

// The most pixels a decoded picture may have unless the environment says otherwise: 64 "megapixels"
// of 2^20 pixels each (8192 x 8192, 256 MiB of RGBA). The side bound alone would let a small hostile
// file make us allocate 1 GiB.
constexpr long long kMegapixel = 1LL << 20;
constexpr long long kDefaultMaxImagePixels = 64 * kMegapixel;
