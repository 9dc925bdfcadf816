#pragma once
// Paths as the program's data writes them: files made on the desktop platform use '\' and mix
// the case of names, so readers accept both separators and fall back to a case-insensitive match.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Every '\' becomes '/'.
std::string toSlashes(std::string path);
// A path is absolute when it begins with '/' or '\'.
bool isAbsolutePath(const std::string& path);
// "dir/name", with exactly one separator between; an absolute or empty name is returned as it is
// (an empty dir gives the name).
std::string joinPath(const std::string& dir, const std::string& name);
// The part after the last '/' or '\' (the whole text when there is none).
std::string fileNamePart(const std::string& path);
// The part before the last '/' or '\' (empty when there is none).
std::string directoryPart(const std::string& path);
// The extension with its dot ("" when the file name has none); case kept.
std::string extensionOf(const std::string& path);

bool equalsIgnoreCase(const std::string& a, const std::string& b);
bool startsWithIgnoreCase(const std::string& text, const std::string& prefix);

// The path of an existing file: `path` itself when it exists, else the first entry (by name) of its
// directory whose name matches the file name ignoring ASCII case. Separators may be '\'.
std::optional<std::string> findFileIgnoreCase(const std::string& path);

// The names in a directory (no "." and ".."), sorted by byte order; empty when it cannot be read.
std::vector<std::string> listDirectory(const std::string& dir);

// The path with its symbolic links, "." and ".." resolved when it exists; otherwise with '\' as '/'
// and no trailing separator. Two spellings of one existing file give the same text.
std::string canonicalPath(const std::string& path);

bool isReadableFile(const std::string& path);
bool isDirectory(const std::string& path);

} // namespace platform
