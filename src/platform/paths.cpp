/*
 * Path helpers for data written on the desktop platform: the text functions split and join paths
 * at either separator without touching the disk, and the file-system functions turn '\' into '/'
 * before calling POSIX. findFileIgnoreCase builds on the split helpers and on listDirectory: it
 * tries an exact stat first, then scans the parent directory without regard to case. Case folding
 * covers ASCII letters only, so every other byte must match exactly.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string toSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

std::string joinPath(const std::string& dir, const std::string& name) {
    // An empty dir or an absolute name decides first, so joinPath("", "") gives "" and
    // joinPath("a", "/b") gives "/b". Both joinPath("a", "b") and joinPath("a/", "b") give "a/b".
    if (dir.empty() || isAbsolutePath(name)) return name;
    if (name.empty()) return dir;
    const char last = dir.back();
    if (last == '/' || last == '\\') return dir + name;
    return dir + "/" + name;
}

static std::string::size_type lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string fileNamePart(const std::string& path) {
    auto pos = lastSeparator(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string directoryPart(const std::string& path) {
    auto pos = lastSeparator(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string extensionOf(const std::string& path) {
    // The extension comes from the file name only, so a dot in a directory does not count:
    // "v1.2/readme" gives "" and "a.tar.gz" gives ".gz".
    std::string name = fileNamePart(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

static char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool startsWithIgnoreCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> findFileIgnoreCase(const std::string& rawPath) {
    if (rawPath.empty()) return std::nullopt;
    const std::string path = toSlashes(rawPath);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
    const std::string dir = directoryPart(path);
    const std::string name = fileNamePart(path);
    if (name.empty()) return std::nullopt;
    // A path with no separator lists the current directory and returns the bare entry. "/name"
    // lists "/", and joinPath gives "/entry". listDirectory sorts by byte order, so "MAP.txt" is
    // picked before "map.txt" when both exist.
    const std::string listed = dir.empty() ? (isAbsolutePath(path) ? "/" : ".") : dir;
    for (const std::string& entry : listDirectory(listed))
        if (equalsIgnoreCase(entry, name)) return dir.empty() && !isAbsolutePath(path) ? entry : joinPath(listed, entry);
    return std::nullopt;
}

std::vector<std::string> listDirectory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string canonicalPath(const std::string& path) {
    std::string p = toSlashes(path);
    if (char* real = ::realpath(p.c_str(), nullptr)) {
        std::string r = real;
        std::free(real);
        return r;
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool isReadableFile(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::access(path.c_str(), R_OK) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace platform
