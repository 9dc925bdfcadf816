#include "source_file.h"

#include "platform/encoding.h"
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

I3SourceFile::~I3SourceFile() { close(); }

bool I3SourceFile::open(const std::string& path, std::string* why) {
    close();
    end_ = failed_ = false;
    buffer_.clear();
    pos_ = 0;
    const int fd = platform::openRegularFile(path, false, why);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

void I3SourceFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Appends the next chunk to the buffer; false at the end of the file or on an error.
bool I3SourceFile::fill() {
    if (fd_ < 0 || end_ || failed_) return false;
    if (pos_ > 0) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + old, kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed_ = true;
        if (n == 0) end_ = true;
        buffer_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
        return n > 0;
    }
}

I3SourceFile::Status I3SourceFile::next(std::string& line, bool& ended) {
    line.clear();
    ended = false;
    const bool continued = inLine_;
    for (;;) {
        const std::size_t nl = buffer_.find('\n', pos_);
        const std::size_t avail = (nl == std::string::npos ? buffer_.size() : nl) - pos_;
        if (nl != std::string::npos && avail <= I3_MAX_LINE + 1) {
            std::size_t len = avail;
            if (len > 0 && buffer_[nl - 1] == '\r') --len;
            if (len <= I3_MAX_LINE) {
                line.assign(buffer_, pos_, len);
                pos_ = nl + 1;
                ended = true;
                inLine_ = false;
                return continued ? Status::Piece : Status::Line;
            }
        }
        if (avail > I3_MAX_LINE) {
            // A piece of a long line; a "\r" at its end stays (it is blank to the reader).
            line.assign(buffer_, pos_, I3_MAX_LINE);
            pos_ += I3_MAX_LINE;
            inLine_ = true;
            return continued ? Status::Piece : Status::Line;
        }
        if (fill()) continue;
        if (failed_) return Status::Failed;
        if (pos_ >= buffer_.size()) return Status::End;
        // The last line of a file without a final line end.
        std::size_t len = buffer_.size() - pos_;
        if (buffer_.back() == '\r') --len;
        line.assign(buffer_, pos_, len);
        pos_ = buffer_.size();
        ended = true;
        inLine_ = false;
        return continued ? Status::Piece : Status::Line;
    }
}

int i3FinishText(I3Context& ctx) {
    auto forget = [&ctx] {
        ctx.partial.clear();
        ctx.partialQuoted.clear();
        ctx.inQuote = false;
        ctx.pending.clear();
        ctx.consumed = ctx.scanPos = 0;
    };
    if (ctx.discarding) {
        // Reported when it grew too long.
        ctx.discarding = false;
        forget();
        return 1;
    }
    if (ctx.partial.empty() && !ctx.inQuote) return 1;
    // The statement as far as it goes, cut so that a file without any ";" does not fill the report.
    std::string detail = platform::utf8Truncate(ctx.partial, 80);
    if (detail.size() < ctx.partial.size()) detail += "...";
    const long last = ctx.lineNo;
    ctx.lineNo = ctx.partialLine > 0 ? ctx.partialLine : last;
    const int r = i3Error(ctx, I3_ERR_UNFINISHED_STATEMENT, detail);
    ctx.lineNo = last;
    forget();
    return r;
}

int i3ReadFailed(I3Context& ctx) { return i3Error(ctx, I3_ERR_READ_FAILED, ctx.fileName.value_or("")); }
