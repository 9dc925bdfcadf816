#pragma once
// A new file written beside its target and renamed over it only when every write and the close
// succeeded, so that a failed save leaves the old file as it was and no partial file behind.

#include <cstdio>
#include <string>

class FileBeside {
public:
    explicit FileBeside(std::string target) : target_(std::move(target)) {}
    ~FileBeside(); // removes the temporary file unless committed
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // Creates the temporary file; false with the reason in *error.
    bool create(std::string* error = nullptr);
    std::FILE* stream() const { return stream_; }
    // Flushes, syncs and closes the temporary file, then renames it over the target.
    bool commit(std::string* error = nullptr);

private:
    std::string target_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};
