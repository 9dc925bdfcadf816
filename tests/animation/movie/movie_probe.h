/*
 * Runs ffprobe and ffmpeg as child processes on a finished movie and turns what they print into
 * values a test can compare: key/value stream facts, per-packet flags, decoder error text and one
 * decoded frame as RGB bytes. Every helper goes through run, which sends the child's standard
 * output and error to fixed files in the scratch directory and reads them back after the child
 * exits. Each run therefore replaces the previous run's output files. aviStreamHeaderField skips
 * the tools and reads the AVI stream header bytes directly.
 */
#pragma once
// Looking at movie files with FFmpeg's own programs (ffprobe, ffmpeg): what a player would see.

#include "platform/process.h"
#include "support/test_support.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace movie_probe {

struct Run {
    // Stays -1, with both texts empty, when the process could not be started.
    int status = -1;
    std::string out; // standard output
    std::string err; // standard error
};

inline Run run(const std::vector<std::string>& argv, const testing_support::TempDir& scratch) {
    platform::ProcessStart start;
    start.argv = argv;
    // Fixed file names, so each call overwrites the output of the previous one in the same scratch
    // directory.
    start.stdoutFile = scratch.file("probe.out");
    start.stderrFile = scratch.file("probe.err");
    platform::Process p = platform::startProcess(start);
    Run r;
    if (!p.valid()) return r;
    p.wait();
    r.status = p.exitCode();
    // Read only after wait, so the files hold everything the child wrote.
    r.out = testing_support::readWhole(scratch.file("probe.out"));
    r.err = testing_support::readWhole(scratch.file("probe.err"));
    return r;
}

// key=value lines of "ffprobe -show_entries ... -of default=nw=1" as a map.
inline std::map<std::string, std::string> streamInfo(const std::string& file, const testing_support::TempDir& scratch) {
    // -count_frames makes nb_read_frames a count of decoded frames, and nw=1 drops the section
    // wrappers, so each line is key=value; stream tags come out with a "TAG:" prefix, as in
    // "TAG:title".
    const Run r = run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=codec_name,codec_tag_string,nb_read_frames,r_frame_rate,width,height:stream_tags=title",
                       "-of", "default=nw=1", file},
                      scratch);
    std::map<std::string, std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        // Splits at the first '=', so "r_frame_rate=15/1" gives the key r_frame_rate and the value
        // "15/1"; lines without '=' are dropped and a repeated key keeps its last value.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// The flags of every video packet ("K_" for a key frame).
inline std::vector<std::string> packetFlags(const std::string& file, const testing_support::TempDir& scratch) {
    // With csv=p=0 each packet prints only its flags on one line, for example "K_" or "__".
    const Run r = run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of",
                       "csv=p=0", file},
                      scratch);
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Decodes the whole file; the messages of the decoder (empty when it decodes cleanly).
inline std::string decodeMessages(const std::string& file, const testing_support::TempDir& scratch) {
    const Run r = run({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, scratch);
    // A nonzero exit gets an "exit N: " prefix, so a failed decode is never reported as empty even
    // when stderr is empty.
    return r.status == 0 ? r.err : "exit " + std::to_string(r.status) + ": " + r.err;
}

// Frame n decoded as 8-bit RGB, top row first; empty on failure.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Points at three bytes (red, green, blue) of a row-major buffer whose row 0 is the top row.
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};
inline Picture decodeFrame(const std::string& file, int n, const testing_support::TempDir& scratch) {
    const std::string ppm = scratch.file("frame" + std::to_string(n) + ".ppm");
    // The comma inside eq(n,N) is escaped because a bare comma would separate filters; -frames:v 1
    // stops after the selected frame.
    run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-vf", "select=eq(n\\," + std::to_string(n) + ")",
         "-frames:v", "1", "-pix_fmt", "rgb24", "-c:v", "ppm", "-f", "image2", ppm},
        scratch);
    Picture p;
    const std::string data = testing_support::readWhole(ppm);
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    if (magic != "P6" || maxval != 255 || p.width < 1 || p.height < 1) return {};
    // Skips the single whitespace byte between maxval and the pixel data; maxval 255 guarantees
    // one byte per sample.
    in.get();
    // For example, 64 by 48 gives 9216 bytes.
    const std::size_t size = static_cast<std::size_t>(p.width) * p.height * 3;
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    // A short or missing file yields an empty Picture.
    if (data.size() < offset + size) return {};
    p.rgb.assign(data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset + size));
    return p;
}

// 32-bit little-endian field `offset` bytes into the video stream header ("strh" of "vids").
inline long aviStreamHeaderField(const std::string& file, int offset) {
    const std::string data = testing_support::readWhole(file);
    // Scans only the first 64 KiB and keeps at least 72 bytes after i, so the field read stays
    // inside the data for small offsets.
    for (std::size_t i = 0; i + 8 + 64 < data.size() && i < 64 * 1024; ++i) {
        // "strh" is followed by a 4-byte chunk size, so i + 8 is the stream type, and offset
        // counts from there: 20 is dwScale and 24 is dwRate.
        if (data.compare(i, 4, "strh") == 0 && data.compare(i + 8, 4, "vids") == 0) {
            const auto* b = reinterpret_cast<const unsigned char*>(data.data() + i + 8 + offset);
            // b[3] is widened first so a set top bit does not overflow int; the bytes 1E 00 00 00
            // give 30.
            return static_cast<long>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long>(b[3]) << 24);
        }
    }
    // No video stream header within the scanned range.
    return -1;
}

} // namespace movie_probe
