#pragma once
// Decoding picture files into RgbaImage records and saving pictures as JPEG or SGI files.
// Decoders return nothing on failure after telling the user (SGI: the format module's error box and
// stored message 1002; JPEG, TIFF, BMP: message 1002 with the file name); the caller substitutes
// its placeholder. Writers replace the target only when the whole file was written.

#include "image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The decoder a file name asks for, by its extension ignoring case: "jpg" JPEG, "tif" or "tiff"
// TIFF, "bmp" BMP, anything else SGI.
enum class ImageFormat { Sgi, Jpeg, Tiff, Bmp };
ImageFormat imageFormatOf(const std::string& path);

std::optional<RgbaImage> ReadSgiImage(const std::string& path);
std::optional<RgbaImage> ReadJpegImage(const std::string& path);
std::optional<RgbaImage> ReadTiffImage(const std::string& path);
std::optional<RgbaImage> ReadBmpImage(const std::string& path);
// Decodes by imageFormatOf(path).
std::optional<RgbaImage> ReadImageFile(const std::string& path);
// The same with the format given instead of taken from the name.
std::optional<RgbaImage> ReadImageAs(ImageFormat format, const std::string& path);

// The decoders over bytes in memory, without messages; `error` gets the reason for a failure.
// `maxSide` lowers the size bound (the fuzz targets use it to stay fast); `maxPixels` bounds
// width x height. Every decoder also refuses, before allocating the picture, a declared size that
// the file's bytes cannot possibly hold, so the memory a file can make us take stays in proportion
// to its size (up to the limits).
std::optional<RgbaImage> decodeSgiMemory(const std::uint8_t* data, std::size_t size,
                                         std::string* error = nullptr, int maxSide = kMaxImageSide,
                                         long long maxPixels = kDefaultMaxImagePixels);
std::optional<RgbaImage> decodeJpegMemory(const std::uint8_t* data, std::size_t size,
                                          std::string* error = nullptr, int maxSide = kMaxImageSide,
                                          long long maxPixels = kDefaultMaxImagePixels);
std::optional<RgbaImage> decodeBmpMemory(const std::uint8_t* data, std::size_t size,
                                         std::string* error = nullptr, int maxSide = kMaxImageSide,
                                         long long maxPixels = kDefaultMaxImagePixels);
std::optional<RgbaImage> decodeTiffMemory(const std::uint8_t* data, std::size_t size,
                                          std::string* error = nullptr, int maxSide = kMaxImageSide,
                                          long long maxPixels = kDefaultMaxImagePixels);

// The pixel limit of the file readers above (ReadSgiImage ...): the environment's
// IMAGE_MAX_MEGAPIXELS times kMegapixel once the environment has been read; kDefaultMaxImagePixels
// before that, or when the key is not positive.
long long imagePixelLimit();
// Whether a declared width x height is within both limits; false with the reason in *why.
bool imageWithinLimits(long long width, long long height, int maxSide, long long maxPixels,
                       std::string* why = nullptr);

// Writes a run-length coded SGI file, one byte per value, with 3 (R, G, B) or 4 (and A) channels.
// False, with the failure shown, when nothing was saved (the old file then stays as it was).
bool WriteSgiImage(const std::string& path, const RgbaImage& image, int channels = 3);
// Writes a baseline JPEG file at the given quality from R, G and B.
bool WriteJpegImage(const std::string& path, const RgbaImage& image, int quality = 75);

// The encoders into memory (tests and the writers above).
std::optional<std::string> encodeJpegMemory(const RgbaImage& image, int quality,
                                            std::string* error = nullptr);

// The 64 x 64 reduction of a picture for index thumbnails: each output pixel averages R, G and B
// over a box around the matching source point (A is 0). The box is at least 2 pixels wide and high,
// so pictures smaller than 128 pixels reduce too.
RgbaImage makeThumbnail(const RgbaImage& image);

// The image-save rule for a captured picture: the file name's extension ("jpg" or "sgi", ignoring
// case) chooses JPEG (quality 75) or SGI; an SGI file name (not its directory) containing "_s." or
// "small." gets the 64 x 64 thumbnail (a picture less than 64 pixels high is refused with a box and saved at
// full size). `sgiChannels` is 3 for captures, 4 to keep alpha.
enum class SaveResult { Saved, Failed, UnknownType };
SaveResult SaveImageFile(const std::string& path, const RgbaImage& image, int sgiChannels = 3);
