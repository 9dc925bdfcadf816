/*
 * Builds the inputs and reference data the image tests compare against: a fixed colour pattern, a
 * small binary PNM reader and writer with a conversion from RgbaImage, byte-order helpers that
 * build 512-byte SGI headers, and a runner for outside programs. writePnm emits the header layout
 * that parsePnm expects, including the single newline after maxval. put32 is made of two put16
 * calls, and sgiHeader uses both for every field in the chosen byte order.
 */
#include "image_fixtures.h"

#include "platform/process.h"

#include <sstream>

namespace image_fixtures {

// Each channel is a different function of x and y. For example, x=2, y=1 gives R 17, G 16 and B
// 2^4=6, with A 5 when alpha is wanted and 255 otherwise.
RgbaImage pattern(int width, int height, bool withAlpha) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at(x, y) =
                packRgba(unsigned(x * 7 + 3), unsigned(y * 11 + 5), unsigned((x * y) ^ (x + 2 * y)),
                         withAlpha ? unsigned(x + y * 3) : 255u);
    return image;
}

Pnm parsePnm(const std::string& bytes) {
    Pnm pnm;
    std::size_t pos = 0;
    // Returns the next whitespace-separated word and skips '#' comments up to their newline. It
    // leaves pos on the whitespace that ended the word, and returns an empty string at the end of
    // the input.
    auto token = [&]() {
        std::string t;
        while (pos < bytes.size()) {
            char c = bytes[pos];
            if (c == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                if (!t.empty()) break;
                ++pos;
            } else {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    std::string magic = token();
    // Any other magic, an empty input included, returns the default Pnm, whose width 0 marks the
    // failure.
    if (magic != "P5" && magic != "P6") return pnm;
    int w = std::stoi(token()), h = std::stoi(token());
    unsigned maxval = static_cast<unsigned>(std::stoul(token()));
    // This step is needed because token stops on that blank without consuming it.
    ++pos; // the single blank after maxval
    const int channels = magic == "P6" ? 3 : 1;
    // A maxval above 255 means two bytes per sample, most significant first: the bytes 0x01 0x02
    // give 258.
    const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
    const std::size_t count = std::size_t(w) * h * channels;
    // A body too short for width*height*channels samples fails with width 0, because the fields
    // are filled only after this check.
    if (bytes.size() < pos + count * bytesPerSample) return pnm;
    pnm.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos + i * bytesPerSample);
        pnm.samples[i] = bytesPerSample == 2 ? unsigned(p[0]) << 8 | p[1] : p[0];
    }
    pnm.width = w;
    pnm.height = h;
    pnm.channels = channels;
    pnm.maxval = maxval;
    return pnm;
}

std::string writePnm(const Pnm& pnm) {
    std::ostringstream out;
    out << (pnm.channels == 3 ? "P6" : "P5") << "\n"
        << pnm.width << " " << pnm.height << "\n"
        << pnm.maxval << "\n";
    std::string text = out.str();
    for (unsigned s : pnm.samples) {
        if (pnm.maxval > 255) text += char(s >> 8);
        text += char(s & 0xff);
    }
    return text;
}

Pnm toPnm(const RgbaImage& image) {
    Pnm pnm;
    pnm.width = image.width;
    pnm.height = image.height;
    pnm.channels = 3;
    pnm.maxval = 255;
    // Rows are taken from the last index down to 0, so RgbaImage row height-1 becomes the PNM's
    // first row.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t p = image.at(x, y);
            pnm.samples.insert(pnm.samples.end(), {redOf(p), greenOf(p), blueOf(p)});
        }
    return pnm;
}

// Writes the low 16 bits as two bytes: 0x1234 gives 34 12 when little and 12 34 otherwise.
void put16(std::string& out, unsigned v, bool little) {
    if (little)
        out += {char(v & 0xff), char(v >> 8 & 0xff)};
    else
        out += {char(v >> 8 & 0xff), char(v & 0xff)};
}

void put32(std::string& out, std::uint32_t v, bool little) {
    if (little) {
        put16(out, v & 0xffff, true);
        put16(out, v >> 16, true);
    } else {
        put16(out, v >> 16, false);
        put16(out, v & 0xffff, false);
    }
}

// Offsets: magic 0, type 2, dim 4, x/y/zsize 6 to 10, min 12, max 16, a zero word at 20, an
// 80-byte name at 24 and a zero word at 104. The rest is zero up to 512, where row data or tables
// may follow.
std::string sgiHeader(const SgiHeader& h) {
    std::string out;
    put16(out, h.magic, h.little);
    put16(out, h.type, h.little);
    put16(out, h.dim, h.little);
    put16(out, h.xsize, h.little);
    put16(out, h.ysize, h.little);
    put16(out, h.zsize, h.little);
    put32(out, h.min, h.little);
    put32(out, h.max, h.little);
    put32(out, 0, h.little);
    std::string name = "fixture";
    name.resize(80, '\0');
    out += name;
    put32(out, 0, h.little);
    out.resize(512, '\0');
    return out;
}

// Returns -1 when the process does not start, dropping the error text, and also when wait reports
// any state other than Exited.
int run(const std::vector<std::string>& argv, const std::string& stdoutFile) {
    std::string error;
    platform::Process p = platform::startProcess({.argv = argv, .stdoutFile = stdoutFile}, &error);
    if (!p.valid()) return -1;
    return p.wait() == platform::Process::State::Exited ? p.exitCode() : -1;
}

} // namespace image_fixtures
