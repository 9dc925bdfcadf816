#pragma once
// Reading text files line by line, and writing files so that a failure never leaves a half-written one.

#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// Reads physical lines of any length; drops the trailing "\n" and one "\r" before it.
class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // noFollow: refuse a symbolic link as the last path component (fixed names in shared directories).
    bool open(const std::string& path, bool noFollow = false);
    bool isOpen() const { return file_ != nullptr; }
    bool next(std::string& line);
    // True when reading stopped on an error rather than at the end of the file.
    bool failed() const { return failed_; }
    void rewind();
    void close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    char* buffer_ = nullptr; // getline's buffer, kept between lines
    std::size_t capacity_ = 0;
};

// The whole file; null when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path, bool noFollow = false);

// Writes `content` to a new file beside `path`, checks every write and the close, then renames it
// over `path`: either the new content is there, or the old file is untouched. A symbolic link at
// `path` is replaced, never followed. On failure returns false with a reason in *error and the step
// that failed in *failed.
enum class WriteStep { None, Create, Write, Replace };
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr,
                     WriteStep* failed = nullptr);

} // namespace platform
