#pragma once
// The file under an exporter: text goes to a temporary file beside the target, which replaces the
// target only when every write and the close succeeded. A failed export leaves the old file as it was.

#include <string>
#include <string_view>

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile(); // an export that was never committed is abandoned: the target stays as it was
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // False (with the reason in *error) when no file can be created beside `path`.
    bool open(const std::string& path, std::string* error = nullptr);
    ExportFile& operator<<(std::string_view text);
    ExportFile& operator<<(char c);
    // Writes what is buffered, closes and renames; false (the target untouched, the reason in *error)
    // when any write, the close or the replacement failed.
    bool commit(std::string* error = nullptr);

private:
    void flush();
    void abandon();
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    std::string buffer_;
    int errno_ = 0; // the first failed write
};
