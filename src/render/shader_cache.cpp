// Mesa keeps compiled shaders in a cache directory under the user's home. Where that cannot be
// written (a read-only or missing home, as for service accounts and sandboxes) every context would
// try and fail again; the cache goes to a private directory under the temporary directory instead.
#include "render/binding.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The home Mesa puts its cache under: the user's entry in the password database, not $HOME (a
// read-only $HOME does not stop Mesa when that home can be written, and a writable $HOME does not
// help it when that home cannot).
std::string homeDirectory() {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
    return "";
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `dir` is, or could be made as, a directory that this process can write into: the nearest
// part of the path that exists must be a writable directory.
bool canWriteDirectory(std::string dir) {
    for (int depth = 0; depth < 64 && !dir.empty(); ++depth) {
        struct stat st {};
        if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0;
        if (errno != ENOENT) return false;
        const std::string up = parentOf(dir);
        if (up == dir) return false;
        dir = up;
    }
    return false;
}

// A directory of our own under the temporary directory: made with mode 0700, or found as a real
// directory (not a link) owned by this user and closed to others; empty otherwise.
std::string privateTempDirectory() {
    std::string base = envText("TMPDIR");
    if (base.empty() || base[0] != '/') base = "/tmp";
    const std::string dir = base + "/vistra-shader-cache-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "";
    return dir;
}

} // namespace

std::string wg3PrepareShaderCache() {
    // The user's choice holds, under either of the names Mesa reads.
    if (std::getenv("MESA_SHADER_CACHE_DIR") || std::getenv("MESA_GLSL_CACHE_DIR")) return "";
    std::string base = envText("XDG_CACHE_HOME");
    if (base.empty() || base[0] != '/') {
        const std::string home = homeDirectory();
        base = home.empty() ? "" : home + "/.cache";
    }
    if (!base.empty() && canWriteDirectory(base + "/mesa_shader_cache")) return "";
    const std::string dir = privateTempDirectory();
    if (dir.empty()) return "";
    setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
    return dir;
}
