#pragma once
// Reading text files line by line, and writing files so that a failure never leaves a half-written one.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads physical lines of any length; drops the trailing "\n" and one "\r" before it.
class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Only regular files are read: a device (/dev/zero) would grow a line without end and a FIFO would
    // block the program. noFollow: refuse a symbolic link as the last path component (fixed names in
    // shared directories).
    bool open(const std::string& path, bool noFollow = false);
    bool isOpen() const { return file_ != nullptr; }
    // A line longer than MAX_LINE comes as its first MAX_LINE bytes (the rest is skipped) and
    // lineCut() tells so: every caller refuses far shorter lines, and memory stays bounded.
    static constexpr std::size_t MAX_LINE = 1 << 20;
    bool next(std::string& line);
    bool lineCut() const { return cut_; }
    // True when reading stopped on an error rather than at the end of the file.
    bool failed() const { return failed_; }
    void rewind();
    void close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool cut_ = false;
};

// Opens a regular file for reading and returns its descriptor, or -1 (with the reason in *why): a
// device would never end and a FIFO would block, so only regular files are read. noFollow: refuse a
// symbolic link as the last path component.
int openRegularFile(const std::string& path, bool noFollow = false, std::string* why = nullptr);

// The whole file; null when it cannot be opened or read, or is no regular file.
std::optional<std::string> readFile(const std::string& path, bool noFollow = false);

// The permission bits for a new file that will replace `path`: those of the regular file there now
// (a private file stays private after a save), else what a plain create gives under the umask.
// A symbolic link at `path` is not followed (it is replaced, not written through).
unsigned replacementMode(const std::string& path);

// A file written through a temporary file beside its target: text is buffered and written as it
// comes; commit() checks every write, syncs, closes and renames over the target. Destroying one that
// was not committed removes the temporary file, so the target stays as it was.
enum class WriteStep { None, Create, Write, Replace };
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False (with the reason in *error) when no file can be created beside `path` or `path` is a
    // directory. '\' in the path counts as '/'.
    bool open(const std::string& path, std::string* error = nullptr);
    void write(std::string_view text);
    // False, the target untouched, with the reason in *error and the failed step in *failed.
    bool commit(std::string* error = nullptr, WriteStep* failed = nullptr);
    void abandon();
    bool isOpen() const { return fd_ >= 0; }

private:
    void flush();
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    std::string buffer_;
    int errno_ = 0; // the first failed write
};

// Writes `content` to a new file beside `path`, checks every write and the close, then renames it
// over `path`: either the new content is there, or the old file is untouched. The new file takes the
// old one's permissions; being a new file, it does not keep the old one's hard links. A symbolic link at
// `path` is replaced, never followed. On failure returns false with a reason in *error and the step
// that failed in *failed.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr,
                     WriteStep* failed = nullptr);

} // namespace platform
