#pragma once
// The SGI image file: a 512-byte big-endian header, then the rows of each channel, either verbatim
// or run-length coded with a row-start and a row-size table. Rows are read and written one
// (row, channel) at a time as 16-bit values whatever the file's bytes per value.
//
// Reading accepts both byte orders, 1 and 2 bytes per value, dimensions 1 to 3 (4 as 3), any
// channel count and the old header (type, dimension and max all 0). Writing is always big-endian.
// Every size and offset taken from a file is checked against the file before it is used.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Type word: storage kind in the high byte, bytes per value in the low byte.
constexpr unsigned SGI_VERBATIM = 0x0000;
constexpr unsigned SGI_RLE = 0x0100;
constexpr unsigned sgiType(unsigned storage, unsigned bpc) {
    return storage | bpc;
}
constexpr unsigned sgiStorage(unsigned type) {
    return type & 0xff00u;
}
constexpr unsigned sgiBpc(unsigned type) {
    return type & 0x00ffu;
}

constexpr int SGI_MAGIC = 474;
constexpr long SGI_HEADER_SIZE = 512;

struct SgiImage {
    // Header fields. While reading, ysize and zsize are those the dimension gives effect to
    // (1 for the dimensions that do not have them).
    unsigned imagic = SGI_MAGIC;
    unsigned type = 0;
    unsigned dim = 0;
    unsigned xsize = 0;
    unsigned ysize = 0;
    unsigned zsize = 0;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    std::uint32_t wastebytes = 0;
    std::string name; // at most 79 characters
    std::uint32_t colormap = 0;

    // Access.
    std::FILE* file = nullptr;
    bool ownsFile = true;
    bool writing = false;
    bool littleEndian = false; // the file's byte order (set only by reading a reversed file)
    std::string path;          // for messages
    long long fileSize = 0;    // while reading: every offset and length is checked against it
    long long offset = 0;      // current file position

    // Run-length files: the end of coded data and the two tables, in machine order.
    std::uint32_t rleend = 0;
    std::vector<std::uint32_t> rowstart;
    std::vector<std::uint32_t> rowsize;

    // Reused for every row: coded or raw bytes of one row, and the coded units while writing.
    std::vector<std::uint8_t> rowBytes;
    std::vector<std::uint16_t> units;
};

// Opens `file` for reading ("r") or creates it for writing ("w"); the last five arguments matter
// only for writing. A mode with "+" (read and write) is refused. Null on failure, after the error
// text went to the error handler.
SgiImage* iopen(const char* file, const char* mode, unsigned type = 0, unsigned dim = 0, unsigned xsize = 0,
                unsigned ysize = 0, unsigned zsize = 0);
// The same over a stream that is already open (a temporary file, memory); `file` is used for
// messages only. With ownsFile the stream is closed by iclose and on failure.
SgiImage* iopenStream(std::FILE* stream, bool ownsFile, const char* file, const char* mode, unsigned type = 0,
                      unsigned dim = 0, unsigned xsize = 0, unsigned ysize = 0, unsigned zsize = 0);

// Reads row y of channel z into values (at least xsize of them): xsize, or -1.
int getrow(SgiImage* image, std::span<std::uint16_t> values, unsigned y, unsigned z);
// Writes row y of channel z from the first xsize values: xsize, or -1.
int putrow(SgiImage* image, std::span<const std::uint16_t> values, unsigned y, unsigned z);
// The file position of row y of channel z, the file moved there: the position, or -1.
long long img_seek(SgiImage* image, unsigned y, unsigned z);
// Whether an image open for reading can hold the first `channels` channels it declares: verbatim
// rows all inside the file; every coded row long enough to expand to xsize values (a run unit and
// its value give at most 127). Checked before a picture is allocated for the file.
bool sgiDataCanHold(const SgiImage* image, unsigned channels);
// Finishes a written image (header and tables), closes the file and releases the handle: the
// result of closing, or -1 when writing the header or the tables failed.
int iclose(SgiImage* image);

// Run-length coding in memory. Values and units are in machine order: one byte each for bpp 1,
// a std::uint16_t each for bpp 2; any other size fails with -1.
// Codes `count` values into at most `capacity` units: the number of units written with the end
// unit, or -1 when the output would not fit.
int rle_compact(const void* input, int inputBpp, void* output, int outputBpp, int count,
                std::size_t capacity);
// Expands units (at most `inputUnits` of them, up to the end unit) into at most `capacity` values:
// the number of values produced, or -1 when a packet overruns the output or the input.
int rle_expand(const void* input, int inputBpp, std::size_t inputUnits, void* output, int outputBpp,
               std::size_t capacity);
// The most units rle_compact can need for `count` values.
constexpr std::size_t rleCompactBound(std::size_t count) {
    return count + (count + 125) / 126 + 1;
}

// Every error text is handed to the handler; without one it goes to the standard error output.
using SgiErrorHandler = std::function<void(const std::string&)>;
void sgiSetErrorHandler(SgiErrorHandler handler);
const SgiErrorHandler& sgiErrorHandler();
// Formats an error text and hands it on as the module's own errors are.
void sgiError(const char* format, ...) __attribute__((format(printf, 1, 2)));
