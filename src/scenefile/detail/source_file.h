#pragma once
// The files the statement reader reads: regular files only (a FIFO or a device would block or never
// end), taken line by line with the reader's line bound, and a failed read told apart from the end.

#include "scenefile/reader.h"

#include <string>

// Lines are taken in pieces of at most this many bytes, so that a file without line ends (or a
// device) cannot make one line without end; the pieces of a long line join up again.
inline constexpr std::size_t I3_MAX_LINE = 1024;

class I3SourceFile {
public:
    // Line: a whole line, or the first piece of a long one; Piece: a further piece of the same line.
    enum class Status { Line, Piece, End, Failed };

    I3SourceFile() = default;
    ~I3SourceFile();
    I3SourceFile(const I3SourceFile&) = delete;
    I3SourceFile& operator=(const I3SourceFile&) = delete;

    // False (with the reason in *why) when the path cannot be opened or is not a regular file.
    bool open(const std::string& path, std::string* why = nullptr);
    // The next line (or piece of one, at most I3_MAX_LINE bytes) without its "\n" and one "\r"
    // before it; `ended` tells whether the line ends after it. Failed is a read error, after which
    // nothing more is read.
    Status next(std::string& line, bool& ended);
    void close();

private:
    bool fill();
    int fd_ = -1;
    bool end_ = false;
    bool failed_ = false;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool inLine_ = false; // the last piece did not end its line
};

// Reads `path` into `ctx` line by line, executing its statements with `scope`. `onStop` is called
// with the line whose statements asked to stop and says what then happens: 1 go on, 0 stop reading
// and fail, 2 stop reading and succeed. A line too long, a failed read and a statement left unfinished
// at the end are reported through i3Error. Returns 1 when the file was read (to its end or until
// onStop said 2), 0 when reading stopped or failed, -1 when the file could not be opened (nothing
// reported; *why says why).
template <class OnStop>
int i3ReadSourceFile(I3Context& ctx, I3SourceFile& file, const std::string& scope, OnStop onStop);

// Reports a statement that the end of a text left unfinished (no closing ";", or an open quote) with
// the line where it began, and forgets it. 1 when there was none, else the error report's result.
int i3FinishText(I3Context& ctx);

// Reports a failed read of ctx's file.
int i3ReadFailed(I3Context& ctx);

template <class OnStop>
int i3ReadSourceFile(I3Context& ctx, I3SourceFile& file, const std::string& scope, OnStop onStop) {
    std::string line;
    std::string whole; // the line as far as it went, for onStop
    bool ended = true;
    for (;;) {
        const I3SourceFile::Status s = file.next(line, ended);
        if (s == I3SourceFile::Status::End) return i3FinishText(ctx) == 0 ? 0 : 1;
        if (s == I3SourceFile::Status::Failed) {
            i3ReadFailed(ctx);
            return 0;
        }
        int r;
        if (s == I3SourceFile::Status::Line) {
            ++ctx.lineNo;
            whole.swap(line); // kept for onStop without a copy; `line` is refilled by the next call
            r = i3InterpretPiece(ctx, whole, scope, true, ended);
        } else {
            r = i3InterpretPiece(ctx, line, scope, false, ended);
        }
        if (r != 0) continue;
        const int next = onStop(whole);
        if (next == 1) continue;
        return next == 2 ? 1 : 0;
    }
}
