/*
 * Reads and writes SGI image files one row at a time over a C stream, each open image carried by
 * an SgiImage that holds the header fields, the stream, a cached file offset and the run-length
 * row tables. iopen or iopenStream opens the image for reading or writing; getrow and putrow then
 * move one row of 16-bit values per call, and iclose ends the image, writing the header and, for
 * run-length files, both row tables before closing or flushing the stream. Reading checks the
 * header, the tables and the row positions against the file size before allocating or seeking.
 * Errors other than a failed open for writing go through sgiError, which passes the text to the
 * one installed handler or to stderr.
 */
#include "sgi.h"

#include "platform/ui.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

// Empty until sgiSetErrorHandler installs one; shared by every open image, so a handler set by one
// caller receives the errors of all of them.
SgiErrorHandler g_handler;

// The identification text written into the name field of every file we create.
const char* const kIdentification = "Vistra";

// The bytes of the header that carry fields; the rest up to 512 is reserved.
constexpr std::size_t kHeaderFields = 108;

// Reads a field in the file's byte order; the magic read in openForRead decides which order every
// later field uses.
unsigned get16(const std::uint8_t* p, bool little) {
    return little ? unsigned(p[0]) | unsigned(p[1]) << 8 : unsigned(p[0]) << 8 | unsigned(p[1]);
}
std::uint32_t get32(const std::uint8_t* p, bool little) {
    return little ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24
                  : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                        std::uint32_t(p[3]);
}
// Writes are always big-endian, whatever order a file was read in, so every file this code creates
// is big-endian.
void put16(std::uint8_t* p, unsigned v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// Skips the fseek when the cached offset already matches; offset -1 never equals a real position,
// so after an unknown position the next call always seeks. The offset is updated only when fseek
// succeeds.
bool seekTo(SgiImage* image, long long position) {
    if (position == image->offset) return true;
    if (std::fseek(image->file, static_cast<long>(position), SEEK_SET) != 0) return false;
    image->offset = position;
    return true;
}

// Adds the written bytes to the cached offset, so rows written one after another need no seek
// between them.
bool writeBytes(SgiImage* image, const void* data, std::size_t n) {
    if (std::fwrite(data, 1, n, image->file) != n) return false;
    image->offset += static_cast<long long>(n);
    return true;
}

bool readBytes(SgiImage* image, void* data, std::size_t n) {
    if (std::fread(data, 1, n, image->file) != n) {
        // The position is no longer known: make the next seek happen.
        image->offset = -1;
        return false;
    }
    image->offset += static_cast<long long>(n);
    return true;
}

// The whole header block is written from a zeroed buffer, so the reserved bytes after the fields
// are zero. The name is cut to 79 bytes, leaving at least one zero byte before the colormap field
// at 104 as its terminator.
bool writeHeader(SgiImage* image) {
    std::uint8_t header[SGI_HEADER_SIZE] = {};
    put16(header + 0, image->imagic);
    put16(header + 2, image->type);
    put16(header + 4, image->dim);
    put16(header + 6, image->xsize);
    put16(header + 8, image->ysize);
    put16(header + 10, image->zsize);
    put32(header + 12, image->min);
    put32(header + 16, image->max);
    put32(header + 20, image->wastebytes);
    std::memcpy(header + 24, image->name.data(), std::min<std::size_t>(image->name.size(), 79));
    put32(header + 104, image->colormap);
    return seekTo(image, 0) && writeBytes(image, header, sizeof header);
}

// Each entry becomes 4 big-endian bytes written at the current position; the caller seeks first.
bool writeTable(SgiImage* image, const std::vector<std::uint32_t>& table) {
    std::vector<std::uint8_t> bytes(table.size() * 4);
    for (std::size_t i = 0; i < table.size(); ++i)
        put32(bytes.data() + 4 * i, table[i]);
    return writeBytes(image, bytes.data(), bytes.size());
}

bool validType(unsigned type) {
    return (sgiStorage(type) == SGI_VERBATIM || sgiStorage(type) == SGI_RLE) &&
           (sgiBpc(type) == 1 || sgiBpc(type) == 2);
}

// Closes the stream only when the image owns it, so a stream lent by the caller stays open.
void release(SgiImage* image) {
    if (image->file && image->ownsFile) std::fclose(image->file);
    delete image;
}

// Takes ownership of the new image and either hands it back raw, for iclose to free, or frees it
// with its owned stream on every failure.
SgiImage* openForWrite(std::unique_ptr<SgiImage> image, unsigned type, unsigned dim, unsigned xsize,
                       unsigned ysize, unsigned zsize) {
    image->writing = true;
    image->type = type;
    image->xsize = xsize;
    // Sizes beyond the requested dimension are forced to 1, and the stored dim is then derived
    // from the sizes, not from the argument: dim 3 with zsize 1 and ysize 10 is stored as dim 2.
    image->ysize = dim > 1 ? ysize : 1;
    image->zsize = dim > 2 ? zsize : 1;
    image->dim = image->zsize != 1 ? 3 : image->ysize != 1 ? 2 : 1;
    // min starts above any 16-bit value and max at 0, so the first putrow sets both from real
    // data.
    image->min = 10000000;
    image->max = 0;
    image->name = kIdentification;
    if (!validType(type)) {
        sgiError("iopen: bad type (0x%x)\n", type);
        release(image.release());
        return nullptr;
    }
    // Each size must fit the header's 16-bit fields.
    if (image->xsize < 1 || image->xsize > 0xffff || image->ysize < 1 || image->ysize > 0xffff ||
        image->zsize < 1 || image->zsize > 0xffff) {
        sgiError("iopen: bad image size %u x %u x %u\n", image->xsize, image->ysize, image->zsize);
        release(image.release());
        return nullptr;
    }
    // Written now so that row data begins after it; iclose writes it again with the final min, max
    // and waste count.
    if (!writeHeader(image.get())) {
        sgiError("iopen: error on write of image header\n");
        release(image.release());
        return nullptr;
    }
    if (sgiStorage(type) == SGI_RLE) {
        const std::size_t rows = std::size_t(image->ysize) * image->zsize;
        // Row data starts after the header and both tables of 4 bytes per row: ysize 100 and zsize
        // 3 give 300 rows, 2400 table bytes, and rleend at the header size plus 2400. Offsets are
        // kept below 0x7fffffff so each fits a signed 32-bit value.
        const unsigned long long end = SGI_HEADER_SIZE + 2ull * rows * 4;
        if (end > 0x7fffffffull) {
            sgiError("iopen: error on table alloc\n");
            release(image.release());
            return nullptr;
        }
        image->rowstart.assign(rows, 0);
        // 0xffffffff marks a row never written; putrow uses it to tell a first write from a
        // rewrite.
        image->rowsize.assign(rows, 0xffffffffu);
        image->rleend = static_cast<std::uint32_t>(end);
    }
    // units holds one coded row of 16-bit units, sized by rleCompactBound for xsize values;
    // rowBytes holds the same row as bytes, at most 2 per unit.
    image->units.resize(rleCompactBound(image->xsize));
    image->rowBytes.resize(image->units.size() * 2);
    // Leaves the stream just past the header, where the first verbatim row goes; run-length rows
    // seek to rleend themselves.
    if (!seekTo(image.get(), SGI_HEADER_SIZE)) {
        sgiError("iopen: error on write of image header\n");
        release(image.release());
        return nullptr;
    }
    return image.release();
}

// Same ownership as openForWrite: fail releases the image and its owned stream.
SgiImage* openForRead(std::unique_ptr<SgiImage> image) {
    auto fail = [&image]() -> SgiImage* {
        release(image.release());
        return nullptr;
    };
    std::FILE* f = image->file;
    // The file size is taken once here and bounds every later table and row read.
    if (std::fseek(f, 0, SEEK_END) != 0 || (image->fileSize = std::ftell(f)) < 0 ||
        std::fseek(f, 0, SEEK_SET) != 0) {
        sgiError("iopen: error on read of image header\n");
        return fail();
    }
    // The stream is now known to be at 0, so the cached offset can be trusted.
    image->offset = 0;
    // Only the bytes that carry fields are read; the reserved rest is passed over by the later
    // seek.
    std::uint8_t header[kHeaderFields];
    if (!readBytes(image.get(), header, sizeof header)) {
        sgiError("iopen: error on read of image header\n");
        return fail();
    }
    char name[80];
    // The 79-byte name field gets its own terminator, as a file may fill it without one.
    std::memcpy(name, header + 24, 79);
    name[79] = 0;
    image->name = name;
    unsigned magic = get16(header, false);
    // When the first two bytes read big-endian as 0xda01, every later field is read little-endian;
    // imagic is then stored as SGI_MAGIC whatever order the file used.
    if (magic == 0xda01)
        image->littleEndian = true;
    else if (magic != SGI_MAGIC) {
        sgiError("iopen: bad magic (0x%x) in image file (%s)\nlike[%s]", magic, image->path.c_str(), name);
        return fail();
    }
    const bool le = image->littleEndian;
    image->imagic = SGI_MAGIC;
    image->type = get16(header + 2, le);
    image->dim = get16(header + 4, le);
    image->xsize = get16(header + 6, le);
    image->ysize = get16(header + 8, le);
    image->zsize = get16(header + 10, le);
    image->min = get32(header + 12, le);
    image->max = get32(header + 16, le);
    image->wastebytes = get32(header + 20, le);
    image->colormap = get32(header + 104, le);
    // type, dim and max all zero mark that header.
    if (image->type == 0 && image->dim == 0 && image->max == 0) {
        // The old header: verbatim bytes, three channels.
        image->type = sgiType(SGI_VERBATIM, 1);
        image->dim = 3;
        image->max = 255;
    }
    if (!validType(image->type)) {
        sgiError("iopen: bad type (0x%x) in image file (%s)\n", image->type, image->path.c_str());
        return fail();
    }
    // dim 4 is accepted and handled like dim 3 by img_seek.
    if (image->dim < 1 || image->dim > 4) {
        sgiError("iopen: bad dimension (%u) in image file (%s)\n", image->dim, image->path.c_str());
        return fail();
    }
    // Sizes the dimension does not have are 1, whatever the header holds there.
    if (image->dim < 2) image->ysize = 1;
    if (image->dim < 3) image->zsize = 1;
    // A zero size in any dimension the file has is refused.
    if (image->xsize == 0 || image->ysize == 0 || image->zsize == 0) {
        sgiError("iopen: bad image size %u x %u x %u in image file (%s)\n", image->xsize, image->ysize,
                 image->zsize, image->path.c_str());
        return fail();
    }

    // One table entry per row of each channel: ysize 200 and zsize 4 give 800 rows.
    const std::size_t rows = std::size_t(image->ysize) * image->zsize;
    const std::size_t bpc = sgiBpc(image->type);
    if (sgiStorage(image->type) == SGI_RLE) {
        // Both tables must lie inside the file before anything is allocated for them.
        const long long tableBytes = static_cast<long long>(rows) * 4;
        // A header giving 65535 x 65535 rows asks for about 17 GB of table; a short file fails
        // here before the vector is built.
        if (SGI_HEADER_SIZE + 2 * tableBytes > image->fileSize || !seekTo(image.get(), SGI_HEADER_SIZE)) {
            sgiError("iopen: error on read of rowstart\n");
            return fail();
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tableBytes));
        if (!readBytes(image.get(), bytes.data(), bytes.size())) {
            sgiError("iopen: error on read of rowstart\n");
            return fail();
        }
        image->rowstart.resize(rows);
        for (std::size_t i = 0; i < rows; ++i)
            image->rowstart[i] = get32(bytes.data() + 4 * i, le);
        // The rowsize table follows rowstart directly, so the same buffer is read again without a
        // seek.
        if (!readBytes(image.get(), bytes.data(), bytes.size())) {
            sgiError("iopen: error on read of rowsize\n");
            return fail();
        }
        image->rowsize.resize(rows);
        for (std::size_t i = 0; i < rows; ++i)
            image->rowsize[i] = get32(bytes.data() + 4 * i, le);
    }
    // rowBytes fits one verbatim row; readCodedRow enlarges it for a longer coded row.
    image->rowBytes.resize(std::size_t(image->xsize) * bpc);
    image->units.resize(rleCompactBound(image->xsize));
    if (!seekTo(image.get(), SGI_HEADER_SIZE)) {
        sgiError("iopen: error on read of image header\n");
        return fail();
    }
    return image.release();
}

// Reads and expands one coded row; the values the row does not reach stay 0.
int readCodedRow(SgiImage* image, std::span<std::uint16_t> values, std::size_t index) {
    const std::uint32_t start = image->rowstart[index];
    const std::uint32_t size = image->rowsize[index];
    // start and size come from the file, so the row is checked against the file size before the
    // buffer grows to size; the sum is taken in 64 bits, so a start near 0xffffffff cannot wrap.
    if (static_cast<long long>(start) + size > image->fileSize) {
        sgiError("getrow: row %zu lies outside the file\n", index);
        return -1;
    }
    if (image->rowBytes.size() < size) image->rowBytes.resize(size);
    if (!seekTo(image, start) || !readBytes(image, image->rowBytes.data(), size)) {
        sgiError("getrow: error on read of row data\n");
        return -1;
    }
    std::fill(values.begin(), values.begin() + image->xsize, 0);
    int produced;
    if (sgiBpc(image->type) == 1) {
        produced = rle_expand(image->rowBytes.data(), 1, size, values.data(), 2, image->xsize);
    } else {
        // 2-byte files code 16-bit units, assembled here in the file's byte order; an odd trailing
        // byte is dropped.
        const std::size_t n = size / 2;
        if (image->units.size() < n) image->units.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            image->units[i] = std::uint16_t(get16(&image->rowBytes[2 * i], image->littleEndian));
        produced = rle_expand(image->units.data(), 2, n, values.data(), 2, image->xsize);
    }
    if (produced < 0) {
        sgiError("getrow: bad run-length row %zu\n", index);
        return -1;
    }
    // Success returns xsize however many values the runs covered.
    return static_cast<int>(image->xsize);
}

// Tracks the range of all values written, for the header that iclose writes.
void noteValue(SgiImage* image, std::uint16_t v) {
    if (v < image->min) image->min = v;
    if (v > image->max) image->max = v;
}

} // namespace

// An empty handler sends errors back to stderr.
void sgiSetErrorHandler(SgiErrorHandler handler) {
    g_handler = std::move(handler);
}
const SgiErrorHandler& sgiErrorHandler() {
    return g_handler;
}

// Text longer than 1023 characters is cut off by vsnprintf.
void sgiError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_handler)
        g_handler(text);
    else
        std::fputs(text, stderr);
}

// The image starts with an unknown offset, so its first seek always reaches fseek. A mode starting
// with 'w' writes; any other reads, and the type and sizes are then ignored.
SgiImage* iopenStream(std::FILE* stream, bool ownsFile, const char* file, const char* mode, unsigned type,
                      unsigned dim, unsigned xsize, unsigned ysize, unsigned zsize) {
    auto image = std::make_unique<SgiImage>();
    image->file = stream;
    image->ownsFile = ownsFile;
    image->offset = -1; // unknown until the first seek
    image->path = file ? file : "";
    if (mode[0] == 'w') return openForWrite(std::move(image), type, dim, xsize, ysize, zsize);
    return openForRead(std::move(image));
}

SgiImage* iopen(const char* file, const char* mode, unsigned type, unsigned dim, unsigned xsize,
                unsigned ysize, unsigned zsize) {
    // Only modes starting with r or w are taken, and a '+' in the second position is refused.
    if (!file || !mode || (mode[0] != 'r' && mode[0] != 'w')) {
        sgiError("iopen: illegal open mode\n");
        return nullptr;
    }
    if (mode[1] == '+') {
        sgiError("iopen: read/write mode not supported\n");
        return nullptr;
    }
    if (mode[0] == 'w') {
        // A failed open for writing goes to a message box, not through sgiError, so an installed
        // handler does not see it.
        std::FILE* f = std::fopen(file, "wb");
        if (!f) {
            uiMessageBox("ファイルが書き込みモードで開けず", "Open");
            return nullptr;
        }
        return iopenStream(f, true, file, "w", type, dim, xsize, ysize, zsize);
    }
    std::FILE* f = std::fopen(file, "rb");
    if (!f) {
        sgiError("iopen: can't open input file %s\n", file);
        return nullptr;
    }
    return iopenStream(f, true, file, "r");
}

// Returns the row's file position, or -1 on a bad row, dim, type or seek.
long long img_seek(SgiImage* image, unsigned y, unsigned z) {
    if (y >= image->ysize || z >= image->zsize) {
        sgiError("img_seek: row number out of range\n");
        return -1;
    }
    const long long bpc = sgiBpc(image->type);
    const long long xsize = image->xsize;
    long long position;
    switch (sgiStorage(image->type)) {
    // Verbatim data keeps each channel as a block of ysize rows of xsize * bpc bytes: xsize 100,
    // bpc 1, ysize 50, y 2 and z 1 give the header size plus (2 + 1 * 50) * 100 = 5200.
    case SGI_VERBATIM:
        switch (image->dim) {
        case 1:
            position = SGI_HEADER_SIZE;
            break;
        case 2:
            position = SGI_HEADER_SIZE + y * xsize * bpc;
            break;
        case 3:
        case 4:
            position = SGI_HEADER_SIZE + (y + static_cast<long long>(z) * image->ysize) * xsize * bpc;
            break;
        default:
            sgiError("img_seek: weird dim\n");
            return -1;
        }
        break;
    case SGI_RLE:
        // Run-length rows are found through rowstart, indexed in the same channel-by-channel order
        // as the verbatim blocks.
        switch (image->dim) {
        case 1:
            position = image->rowstart[0];
            break;
        case 2:
            position = image->rowstart[y];
            break;
        case 3:
        case 4:
            position = image->rowstart[y + std::size_t(z) * image->ysize];
            break;
        default:
            sgiError("img_seek: weird dim\n");
            return -1;
        }
        break;
    default:
        sgiError("img_seek: weird image type\n");
        return -1;
    }
    if (!seekTo(image, position)) {
        sgiError("img_seek: error on seek to row\n");
        return -1;
    }
    return position;
}

// Whether the file can hold the first channels planes, checked before a picture is allocated for
// them.
bool sgiDataCanHold(const SgiImage* image, unsigned channels) {
    const unsigned long long bpc = sgiBpc(image->type);
    const unsigned long long rows = static_cast<unsigned long long>(image->ysize) * channels;
    // Verbatim files store every value, so the file size alone decides.
    if (sgiStorage(image->type) == SGI_VERBATIM)
        return SGI_HEADER_SIZE + rows * image->xsize * bpc <=
               static_cast<unsigned long long>(image->fileSize);
    if (image->rowsize.size() < rows) return false;
    for (std::size_t i = 0; i < rows; ++i) {
        const unsigned long long units = image->rowsize[i] / bpc;
        // A coded row expands to at most 127 values per pair of units, so a 4-byte row of 1-byte
        // values yields at most 254 values and an xsize of 300 fails.
        if (units / 2 * 127 < image->xsize) return false;
    }
    return true;
}

int getrow(SgiImage* image, std::span<std::uint16_t> values, unsigned y, unsigned z) {
    // An image opened for writing cannot be read.
    if (image->writing) return -1;
    if (values.size() < image->xsize) {
        sgiError("getrow: row buffer too small\n");
        return -1;
    }
    // Row and channel numbers beyond the file's dimension are folded to 0, so a dim-2 file gives
    // the same row for every z.
    if (image->dim < 3) z = 0;
    if (image->dim < 2) y = 0;
    if (img_seek(image, y, z) < 0) return -1;
    const unsigned bpc = sgiBpc(image->type);
    if (bpc != 1 && bpc != 2) {
        sgiError("getrow: weird bpp\n");
        return -1;
    }
    switch (sgiStorage(image->type)) {
    case SGI_VERBATIM: {
        const std::size_t n = std::size_t(image->xsize) * bpc;
        // Reads from the position img_seek just set.
        if (!readBytes(image, image->rowBytes.data(), n)) {
            sgiError("getrow: error on read of row data\n");
            return -1;
        }
        const std::uint8_t* p = image->rowBytes.data();
        if (bpc == 1)
            for (unsigned x = 0; x < image->xsize; ++x)
                values[x] = p[x];
        else
            for (unsigned x = 0; x < image->xsize; ++x)
                values[x] = std::uint16_t(get16(p + 2 * x, image->littleEndian));
        return static_cast<int>(image->xsize);
    }
    case SGI_RLE:
        return readCodedRow(image, values, y + std::size_t(z) * image->ysize);
    default:
        sgiError("getrow: weird image type\n");
        return -1;
    }
}

int putrow(SgiImage* image, std::span<const std::uint16_t> values, unsigned y, unsigned z) {
    // An image opened for reading cannot be written.
    if (!image->writing) return -1;
    if (values.size() < image->xsize) {
        sgiError("putrow: row buffer too small\n");
        return -1;
    }
    if (image->dim < 3) z = 0;
    if (image->dim < 2) y = 0;
    const unsigned bpc = sgiBpc(image->type);
    if (bpc != 1 && bpc != 2) {
        sgiError("putrow: weird bpp\n");
        return -1;
    }
    const unsigned xsize = image->xsize;
    // The header range counts the values as passed, before they are narrowed to the file's value
    // size.
    for (unsigned x = 0; x < xsize; ++x)
        noteValue(image, values[x]);
    std::uint8_t* bytes = image->rowBytes.data();
    switch (sgiStorage(image->type)) {
    case SGI_VERBATIM: {
        // A verbatim row has a fixed position, so writing it again overwrites it in place.
        if (img_seek(image, y, z) < 0) return -1;
        if (bpc == 1)
            for (unsigned x = 0; x < xsize; ++x)
                bytes[x] = std::uint8_t(values[x]);
        else
            for (unsigned x = 0; x < xsize; ++x)
                put16(bytes + 2 * x, values[x]);
        if (!writeBytes(image, bytes, std::size_t(xsize) * bpc)) {
            sgiError("putrow: error on write of row\n");
            return -1;
        }
        return static_cast<int>(xsize);
    }
    case SGI_RLE: {
        if (y >= image->ysize || z >= image->zsize) {
            sgiError("img_seek: row number out of range\n");
            return -1;
        }
        // Units are coded 16 bits wide in memory and narrowed to the file's value size below.
        int units = rle_compact(values.data(), 2, image->units.data(), 2, static_cast<int>(xsize),
                                image->units.size());
        // A failed compaction returns without an error message.
        if (units < 0) return -1;
        std::size_t length;
        if (bpc == 1) {
            for (int i = 0; i < units; ++i)
                bytes[i] = std::uint8_t(image->units[i]);
            length = static_cast<std::size_t>(units);
        } else {
            // Coded 2-byte units are written big-endian like everything else in the file.
            for (int i = 0; i < units; ++i)
                put16(bytes + 2 * i, image->units[i]);
            length = static_cast<std::size_t>(units) * 2;
        }
        const std::size_t index = y + std::size_t(z) * image->ysize;
        // Rewriting a row appends it at rleend; the old bytes stay in the file and are counted in
        // wastebytes.
        if (image->rowsize[index] != 0xffffffffu) image->wastebytes += image->rowsize[index];
        // The same offset limit as openForWrite, checked before the tables change.
        if (static_cast<unsigned long long>(image->rleend) + length > 0x7fffffffull) {
            sgiError("putrow: image file too large\n");
            return -1;
        }
        // Rows may be written in any order, since each records its own start and size; the tables
        // reach the file only at iclose.
        image->rowstart[index] = image->rleend;
        image->rowsize[index] = static_cast<std::uint32_t>(length);
        image->rleend += static_cast<std::uint32_t>(length);
        if (!seekTo(image, image->rowstart[index]) || !writeBytes(image, bytes, length)) {
            sgiError("putrow: error on write of row\n");
            return -1;
        }
        return static_cast<int>(xsize);
    }
    default:
        sgiError("putrow: weird image type\n");
        return -1;
    }
}

// Frees the image on every path, including failed writes.
int iclose(SgiImage* image) {
    if (!image) return -1;
    int result = 0;
    if (image->writing) {
        // The header is rewritten now that min, max and wastebytes are final; the tables follow it
        // at the header size, rowstart first, then rowsize.
        if (!writeHeader(image)) {
            sgiError("iclose: error on write of image header\n");
            result = -1;
        } else if (sgiStorage(image->type) == SGI_RLE) {
            if (!seekTo(image, SGI_HEADER_SIZE) || !writeTable(image, image->rowstart)) {
                sgiError("iclose: error on write of rowstart\n");
                result = -1;
            } else if (!writeTable(image, image->rowsize)) {
                sgiError("iclose: error on write of rowsize\n");
                result = -1;
            }
        }
    }
    int closed = 0;
    if (image->file) {
        // A borrowed stream is flushed, not closed, and its owner keeps it. The result is -1 on a
        // write error, else the fclose or fflush result.
        closed = image->ownsFile ? std::fclose(image->file) : std::fflush(image->file);
        image->file = nullptr;
    }
    delete image;
    return result < 0 ? -1 : closed;
}
