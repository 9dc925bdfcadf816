#pragma once
// Movie files through FFmpeg's libraries. AVI: the stream header walkthroughs have always had (rate 30,
// scale = the frame-skip ratio, the frame rectangle, the stream name "Vistra Video"), Microsoft Video 1
// frames, every frame a key frame. MP4: H.264 when the library has an encoder for it. The format
// follows the file's extension.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct RgbaImage;

enum class MovieFormat { Avi, Mp4 };
// ".avi" or ".mp4" (any case); empty for another extension.
std::optional<MovieFormat> movieFormatOf(const std::string& file);

// AVI files beyond 2 GiB are not read by every player (signed 32-bit offsets); a recording stops
// before it gets there.
inline constexpr std::uint64_t MOVIE_AVI_SIZE_LIMIT = 2ull << 30;

struct MovieSettings {
    int width = 0;  // every frame has this size
    int height = 0;
    int ratio = 1;  // frame-skip ratio: the movie plays at 30 / ratio frames per second
    std::uint64_t sizeLimit = MOVIE_AVI_SIZE_LIMIT; // AVI only
};

enum class MovieAppend { Written, Failed, SizeLimit };

class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter(); // closes an open movie (the frames so far stay playable)
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Creates the movie (written beside the file and moved into place when it is closed, so a failed
    // start leaves an old file as it was). False after its message: 1385 (file), 1387 (stream), 1388
    // (encoder, also a ratio below 1 or a size the codec cannot take), 1389 (format).
    bool open(const std::string& file, const MovieSettings& settings);
    // Appends one picture of the movie's size (bottom row first). SizeLimit: an AVI would pass its
    // size limit with this frame; it is not written and the movie should be closed.
    MovieAppend append(const RgbaImage& frame);
    // Finishes the file and moves it into place; false after message 1390.
    bool close();

    bool isOpen() const;
    int frameCount() const;
    // Bytes written so far (an estimate while open).
    std::uint64_t bytesWritten() const;
    // The encoder used, for messages ("msvideo1", "libx264").
    std::string encoderName() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Why an MP4 cannot be recorded here (no H.264 encoder in the installed library), or empty.
std::string movieMp4Unavailable();
