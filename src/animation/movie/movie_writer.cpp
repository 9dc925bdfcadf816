/*
 * Writes a movie file, choosing AVI or MP4 from the file's extension, into a temporary file beside
 * the target that `close` renames into place. For AVI, each picture is coded here as a Microsoft
 * Video 1 key frame and handed to the muxer as a ready packet. For MP4, each picture is converted
 * from RGBA to YUV 4:2:0 and fed to the H.264 encoder, and `drain` writes whatever packets the
 * encoder has ready. All library objects live in `State`, which `release` frees. The calls must
 * run in the order `open`, then `append` any number of times, then `close`; the destructor closes
 * an open movie.
 */
#include "animation/movie/movie_writer.h"

#include "msvideo1.h"

#include "env/config/message_catalogue.h"
#include "image/image.h"
#include "platform/paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The base rate: the time base is ratio / 30, so a frame-skip ratio of 2 plays at 15 frames per
// second.
constexpr int kAviRate = 30;
// What every AVI frame adds besides its data: the chunk header, the legacy and the OpenDML index.
constexpr std::uint64_t kAviFrameOverhead = 8 + 16 + 8;
// Room for the trailer of the file (headers are rewritten in place, the legacy index is appended).
constexpr std::uint64_t kAviTrailerRoom = 64 * 1024;

// Prefers libx264 by name and falls back to any registered H.264 encoder; null when there is none,
// which makes MP4 unavailable.
const AVCodec* h264Encoder() {
    if (const AVCodec* c = avcodec_find_encoder_by_name("libx264")) return c;
    return avcodec_find_encoder(AV_CODEC_ID_H264);
}

// Lowercases ASCII letters only, so ".AVI" matches ".avi"; every other byte passes through
// unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Our AVI keeps the stream header it always had: rate 30 and the frame-skip ratio as the scale (the
// muxer writes the reduced fraction, 1/15 for a ratio of 2), and the quality 10000.
void patchAviStreamHeader(const std::string& file, int ratio) {
    // Opened for update so the bytes are overwritten in place without changing the file's length;
    // a file that cannot be opened is left unpatched.
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    if (!f) return;
    // Only the start of the file is searched, where the muxer writes the stream headers.
    std::vector<unsigned char> head(16 * 1024);
    const std::size_t n = std::fread(head.data(), 1, head.size(), f);
    for (std::size_t i = 0; i + 8 + 40 <= n; ++i) {
        // The "vids" type right after the 8-byte chunk header selects the video stream's header.
        if (std::memcmp(&head[i], "strh", 4) != 0 || std::memcmp(&head[i + 8], "vids", 4) != 0) continue;
        // Writes little-endian, as RIFF stores its numbers; the seek before each write also
        // satisfies C's rule that a positioning call must come between a read and a write on an
        // update stream.
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            std::fseek(f, static_cast<long>(at), SEEK_SET);
            const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
            std::fwrite(b, 1, 4, f);
        };
        const std::size_t data = i + 8; // strh fields: fccType, fccHandler, flags, prio+lang, initial, scale, rate
        // Offsets inside strh: scale at 20, rate at 24, quality at 40. A ratio of 2 gives scale 2
        // and rate 30 in place of the reduced 1/15; the playback speed is the same.
        put32(data + 20, static_cast<std::uint32_t>(ratio));
        put32(data + 24, kAviRate);
        put32(data + 40, 10000); // quality
        // Only the first matching header is patched.
        break;
    }
    std::fclose(f);
}

} // namespace

// The extension is lowercased first, so "MOVIE.Mp4" gives Mp4.
std::optional<MovieFormat> movieFormatOf(const std::string& file) {
    const std::string ext = lower(platform::extensionOf(file));
    if (ext == ".avi") return MovieFormat::Avi;
    if (ext == ".mp4") return MovieFormat::Mp4;
    return std::nullopt;
}

// Empty when an H.264 encoder exists; otherwise a message for the user.
std::string movieMp4Unavailable() {
    return h264Encoder() ? std::string() : "この環境の FFmpeg には H.264 の符号化器がありません。AVI で記録して下さい。";
}

// Everything one movie needs. It is owned through `s_`, and it counts as open only once
// `headerWritten` is set.
struct MovieWriter::State {
    std::string file;
    // The name made by mkstemp; it stays empty until that call succeeds, which tells `fail`
    // whether there is a file to remove.
    std::string temp;
    MovieFormat format = MovieFormat::Avi;
    MovieSettings settings;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The number of frames appended so far, which is also the pts of the next frame.
    int frames = 0;
    // The settings size rounded down to a multiple of 4 (AVI) or 2 (MP4).
    int encodedWidth = 0;
    int encodedHeight = 0;
    bool headerWritten = false;
    // A running estimate: the header's size after `open`, plus each packet with the per-frame
    // overhead.
    std::uint64_t bytes = 0;
    // Reused for every frame; the encoder clears it, so its capacity carries over from frame to
    // frame.
    std::vector<std::uint8_t> block; // one encoded AVI frame

    ~State() { release(); }

    // The av_*_free calls null their own pointers, and `sws` and `fmt` are nulled by hand, so
    // running release twice (once in `fail`, again in the destructor) is harmless.
    void release() {
        if (sws) sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&enc);
        if (fmt) {
            // The output I/O context is closed separately, because avformat_free_context does not
            // close it.
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        fmt = nullptr;
        stream = nullptr;
    }

    // Writes the packets the encoder has ready; false on a write error.
    bool drain() {
        for (;;) {
            // Loops until EAGAIN (the encoder needs more input) or EOF (after a flush, everything
            // has been returned).
            const int r = avcodec_receive_packet(enc, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The muxer may set the stream's own time base when it writes the header, so packet
            // times are converted from the encoder's time base.
            av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The AVI overhead is counted for MP4 too; the size limit is only checked for AVI.
            bytes += static_cast<std::uint64_t>(packet->size) + kAviFrameOverhead;
            const int w = av_interleaved_write_frame(fmt, packet);
            av_packet_unref(packet);
            if (w < 0) return false;
        }
    }
};

MovieWriter::MovieWriter() = default;

// Closing here renames the frames so far into place as a playable file.
MovieWriter::~MovieWriter() {
    if (isOpen()) close();
}

// The State exists without a header only while `open` runs or has failed partway.
bool MovieWriter::isOpen() const {
    return s_ && s_->headerWritten;
}

int MovieWriter::frameCount() const {
    return s_ ? s_->frames : 0;
}

std::uint64_t MovieWriter::bytesWritten() const {
    return s_ ? s_->bytes : 0;
}

// "msvideo1" for AVI; for MP4, the name of the codec that was opened (for example "libx264").
std::string MovieWriter::encoderName() const {
    if (!s_) return "";
    if (s_->format == MovieFormat::Avi) return "msvideo1";
    return s_->enc && s_->enc->codec ? s_->enc->codec->name : "";
}

bool MovieWriter::open(const std::string& file, const MovieSettings& settings) {
    // A writer holds at most one movie; an open one is finished first.
    if (isOpen()) close();
    // The libraries' own notes (a scaler's "not yet implemented" for 16-bit colour) are no message for
    // our users; failures are reported through our messages.
    av_log_set_level(AV_LOG_ERROR);
    // The State is created before any checks so that `fail` always has something to release.
    s_ = std::make_unique<State>();
    State& s = *s_;
    const std::optional<MovieFormat> format = movieFormatOf(file);
    if (!format) {
        z3Message(1385, file);
        s_.reset();
        return false;
    }
    s.file = file;
    s.format = *format;
    s.settings = settings;
    // Microsoft Video 1 codes blocks of 4 x 4 pixels and H.264 in 4:2:0 needs even sides: the columns
    // on the right and the rows at the top beyond them are left out.
    const int multiple = s.format == MovieFormat::Avi ? 4 : 2;
    // Example: 642 x 482 becomes 640 x 480 for AVI and stays 642 x 482 for MP4.
    s.encodedWidth = settings.width / multiple * multiple;
    s.encodedHeight = settings.height / multiple * multiple;
    // Frees whatever has been made so far, removes the temporary file if it exists, shows the
    // message (with the file name when asked) and drops the state; it returns false so callers can
    // write `return fail(...)`.
    auto fail = [&](int message, bool withFile) {
        s.release();
        if (!s.temp.empty()) std::remove(s.temp.c_str());
        if (withFile)
            z3Message(message, file);
        else
            z3Message(message);
        s_.reset();
        return false;
    };
    // AVI needs no library encoder, because frames are coded here.
    const AVCodec* codec = s.format == MovieFormat::Avi ? nullptr : h264Encoder();
    // The sides must be at least 4 after rounding; the upper bound is checked on the requested
    // size.
    if ((s.format == MovieFormat::Mp4 && !codec) || settings.ratio < 1 || s.encodedWidth < 4 || s.encodedHeight < 4 ||
        settings.width > kMaxImageSide || settings.height > kMaxImageSide)
        return fail(1388, false);

    // The movie is written under a new name of our own beside the file (never through a link someone
    // left there) and moved into place when it is finished.
    std::string pattern = file + ".XXXXXX";
    // mkstemp replaces the Xs and creates the file exclusively, so an existing file or link under
    // that name is never opened.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return fail(1385, true);
    s.temp = pattern;
    // The umask can only be read by setting it, so it is put back at once. mkstemp creates the
    // file with mode 0600; this gives it the mode an ordinary creation would, for example 0644
    // under umask 022.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ready = fchmod(fd, 0666 & ~mask) == 0;
    // The descriptor is closed because the library reopens the file by name.
    if (::close(fd) != 0 || !ready) return fail(1385, true);
    // The muxer is named outright, because the temporary name ends in a random suffix rather than
    // the extension.
    if (avformat_alloc_output_context2(&s.fmt, nullptr, s.format == MovieFormat::Avi ? "avi" : "mp4",
                                       s.temp.c_str()) < 0 ||
        !s.fmt)
        return fail(1385, true);
    // "file:" keeps a name such as "rtmp:x.avi" a file name.
    if (avio_open(&s.fmt->pb, ("file:" + s.temp).c_str(), AVIO_FLAG_WRITE) < 0) return fail(1385, true);
    s.stream = avformat_new_stream(s.fmt, nullptr);
    if (!s.stream) return fail(1387, true);

    s.packet = av_packet_alloc();
    if (!s.packet) return fail(1388, false);
    // One pts step is one frame: with a ratio of 3, each frame lasts 1/10 second.
    s.stream->time_base = AVRational{settings.ratio, kAviRate};
    s.stream->avg_frame_rate = AVRational{kAviRate, settings.ratio};
    av_dict_set(&s.stream->metadata, "title", "Vistra Video", 0);
    // AVI uses no encoder context, so the codec parameters are filled in by hand.
    if (s.format == MovieFormat::Avi) {
        // Key frames of our own encoder (see msvideo1.h), 16-bit colour.
        AVCodecParameters* par = s.stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_MSVIDEO1;
        par->codec_tag = MKTAG('M', 'S', 'V', 'C');
        par->width = s.encodedWidth;
        par->height = s.encodedHeight;
        par->bits_per_coded_sample = 16;
        // Little-endian RGB555 matches the 16-bit words that msvideo1EncodeKeyFrame writes.
        par->format = AV_PIX_FMT_RGB555LE;
        if (avformat_write_header(s.fmt, nullptr) < 0) return fail(1387, true);
        s.headerWritten = true;
        // The size estimate starts at what the header took.
        s.bytes = static_cast<std::uint64_t>(avio_tell(s.fmt->pb));
        return true;
    }

    s.enc = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    if (!s.enc || !s.frame) return fail(1388, false);
    s.enc->width = s.encodedWidth;
    s.enc->height = s.encodedHeight;
    s.enc->time_base = AVRational{settings.ratio, kAviRate};
    s.enc->framerate = AVRational{kAviRate, settings.ratio};
    s.enc->thread_count = 1;
    s.enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame at least every 30 frames.
    s.enc->gop_size = 30;
    // These are options of the encoder's private data; their results are not checked, so an
    // encoder without them keeps its defaults.
    av_opt_set(s.enc->priv_data, "preset", "veryfast", 0);
    av_opt_set(s.enc->priv_data, "crf", "20", 0);
    // When the muxer wants global headers, the encoder puts its parameter sets into extradata
    // instead of into each key frame.
    if (s.fmt->oformat->flags & AVFMT_GLOBALHEADER) s.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.enc, codec, nullptr) < 0) return fail(1388, false);
    // This runs after avcodec_open2 so that the stream receives the extradata the open produced.
    if (avcodec_parameters_from_context(s.stream->codecpar, s.enc) < 0) return fail(1389, false);

    s.frame->format = s.enc->pix_fmt;
    s.frame->width = s.encodedWidth;
    s.frame->height = s.encodedHeight;
    // Allocated once and reused for every append.
    if (av_frame_get_buffer(s.frame, 0) < 0) return fail(1388, false);
    // Same size in and out, so point sampling only converts the pixel format.
    s.sws = sws_getContext(s.encodedWidth, s.encodedHeight, AV_PIX_FMT_RGBA, s.encodedWidth, s.encodedHeight,
                           s.enc->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!s.sws) return fail(1389, false);
    if (avformat_write_header(s.fmt, nullptr) < 0) return fail(1387, true);
    s.headerWritten = true;
    s.bytes = static_cast<std::uint64_t>(avio_tell(s.fmt->pb));
    return true;
}

MovieAppend MovieWriter::append(const RgbaImage& picture) {
    // A closed writer, or one whose open failed, accepts no frames.
    if (!isOpen()) return MovieAppend::Failed;
    State& s = *s_;
    // The picture must have exactly the settings size and width * height pixels, because its rows
    // are read at fixed strides.
    if (picture.width != s.settings.width || picture.height != s.settings.height ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return MovieAppend::Failed;
    if (s.format == MovieFormat::Avi) {
        // Encode first, then decide: the frame's real size counts against the limit.
        msvideo1EncodeKeyFrame(picture, s.encodedWidth, s.encodedHeight, s.block);
        // Adds the 32-byte frame overhead, 64 KiB for the trailer and 16 bytes of index per frame
        // including this one; at frames = 99 the index part is 1600.
        const std::uint64_t after = s.bytes + s.block.size() + kAviFrameOverhead + kAviTrailerRoom +
                                    16ull * (static_cast<std::uint64_t>(s.frames) + 1);
        // Nothing is written and neither `frames` nor `bytes` changes, so the movie can still be
        // closed as it is.
        if (after > s.settings.sizeLimit) return MovieAppend::SizeLimit;
        if (av_new_packet(s.packet, static_cast<int>(s.block.size())) < 0) return MovieAppend::Failed;
        std::memcpy(s.packet->data, s.block.data(), s.block.size());
        // In the stream time base ratio / 30, frame n starts at n.
        s.packet->pts = s.packet->dts = s.frames;
        s.packet->duration = 1;
        s.packet->flags |= AV_PKT_FLAG_KEY;
        s.packet->stream_index = s.stream->index;
        // Counted before the write; when the write fails, Failed is returned and `frames` does not
        // advance.
        s.bytes += s.block.size() + kAviFrameOverhead;
        const int w = av_interleaved_write_frame(s.fmt, s.packet);
        av_packet_unref(s.packet);
        if (w < 0) return MovieAppend::Failed;
        ++s.frames;
        return MovieAppend::Written;
    }
    // The encoder may still hold a reference to the frame's buffers from the previous send; this
    // gives the frame buffers that can be written.
    if (av_frame_make_writable(s.frame) < 0) return MovieAppend::Failed;
    // Bottom row first: start at the highest row kept and step backwards.
    const int stride = picture.width * 4;
    // Example: picture height 481 and encodedHeight 480 start at row 479 counted from the bottom,
    // which drops the top row; the negative stride then ends at row 0, giving the top-down order
    // the scaler expects.
    const std::uint8_t* top = reinterpret_cast<const std::uint8_t*>(picture.pixels.data()) +
                              static_cast<std::size_t>(s.encodedHeight - 1) * stride;
    const std::uint8_t* src[1] = {top};
    const int srcStride[1] = {-stride};
    sws_scale(s.sws, src, srcStride, 0, s.encodedHeight, s.frame->data, s.frame->linesize);
    // In the encoder's time base, one step per frame.
    s.frame->pts = s.frames;
    // H.264 may hold frames back, so packets can lag behind frames; drain writes only those
    // already ready.
    if (avcodec_send_frame(s.enc, s.frame) < 0 || !s.drain()) return MovieAppend::Failed;
    ++s.frames;
    return MovieAppend::Written;
}

bool MovieWriter::close() {
    if (!s_) return true;
    State& s = *s_;
    // A movie whose header was never written counts as a failure.
    bool ok = s.headerWritten;
    if (s.headerWritten) {
        // Sending null flushes the encoder; drain then writes the held packets until EOF.
        if (s.enc && (avcodec_send_frame(s.enc, nullptr) < 0 || !s.drain())) ok = false;
        if (av_write_trailer(s.fmt) < 0) ok = false;
        // The output is closed here so that a failed final write is seen; pb is then null, so
        // `release` does not close it again.
        if (s.fmt->pb && avio_closep(&s.fmt->pb) < 0) ok = false;
    }
    s.release();
    // Patched on the temporary file after it is closed, before the rename.
    if (ok && s.format == MovieFormat::Avi) patchAviStreamHeader(s.temp, s.settings.ratio);
    std::error_code ec;
    // The rename replaces any file already at the target.
    if (ok) std::filesystem::rename(s.temp, s.file, ec);
    // On any failure the temporary file is removed, so an earlier file at the target stays as it
    // was.
    if (!ok || ec) {
        std::remove(s.temp.c_str());
        z3Message(1390);
        ok = false;
    }
    s_.reset();
    return ok;
}
