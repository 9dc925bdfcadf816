#pragma once
// The file under an exporter: text goes to a temporary file beside the target, which replaces the
// target only when every write and the close succeeded. A failed export leaves the old file as it was.

#include "platform/files.h"

#include <string>
#include <string_view>

class ExportFile {
public:
    // False (with the reason in *error) when no file can be created beside `path`.
    bool open(const std::string& path, std::string* error = nullptr) { return file_.open(path, error); }
    ExportFile& operator<<(std::string_view text) {
        file_.write(text);
        return *this;
    }
    ExportFile& operator<<(char c) {
        file_.write(std::string_view(&c, 1));
        return *this;
    }
    // Writes what is buffered, closes and renames; false (the target untouched, the reason in *error)
    // when any write, the close or the replacement failed.
    bool commit(std::string* error = nullptr) { return file_.commit(error); }

private:
    platform::AtomicFile file_; // abandoned when destroyed uncommitted
};
