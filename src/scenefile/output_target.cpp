// Where OUTPUT and OUTPUT_SCENE may write: a document names only a file beside itself, never a path,
// never a symbolic link, never a file that the same read did not create; and reading may be told not
// to write at all.
#include "output_target.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_allowed = true;

bool created(const I3Context& ctx, const struct stat& st) {
    if (!ctx.created) return false;
    for (const auto& [device, inode] : ctx.created->ids)
        if (device == static_cast<unsigned long long>(st.st_dev) && inode == static_cast<unsigned long long>(st.st_ino))
            return true;
    return false;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Puts the temporary file in the target's place; a target that appeared meanwhile is not replaced
// unless `replace`.
int moveIntoPlace(int dir, const std::string& temporary, const std::string& name, bool replace) {
    if (replace) return ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
    if (::renameat2(dir, temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link fails on an existing name as well.
    if (::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) != 0) return errno;
    ::unlinkat(dir, temporary.c_str(), 0);
    return 0;
}

} // namespace

void i3SetOutputAllowed(bool allowed) { g_allowed = allowed; }
bool i3OutputAllowed() { return g_allowed; }
void i3ResetOutputTargets() { g_allowed = true; }

bool i3IsPlainOutputName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    // A drive or URL prefix ("C:", "http:") is a path too.
    if (name.find(':') != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string i3OutputDirectory(const I3Context& ctx) {
    if (!ctx.fileName) return ".";
    const std::string file = platform::toSlashes(*ctx.fileName);
    const std::string dir = platform::directoryPart(file);
    if (!dir.empty()) return dir;
    return !file.empty() && file[0] == '/' ? "/" : ".";
}

int i3WriteOutputFile(I3Context& ctx, const std::string& name, const std::string& content, std::string& written) {
    if (!i3OutputAllowed()) return I3_ERR_OUTPUT_NOT_ALLOWED;
    if (!i3IsPlainOutputName(name)) return I3_ERR_OUTPUT_NAME;
    const std::string dirPath = i3OutputDirectory(ctx);
    Fd dir(::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return I3_ERR_OUTPUT_FAILED;

    struct stat st;
    const bool exists = ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && (!S_ISREG(st.st_mode) || !created(ctx, st))) return I3_ERR_OUTPUT_EXISTS;

    // A temporary name of our own beside the target; O_EXCL and O_NOFOLLOW so that nothing planted
    // there is written through.
    static std::mt19937_64 random{std::random_device{}()};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".tmp%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        temporary = "." + name + suffix;
        fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return I3_ERR_OUTPUT_FAILED;
    struct stat made;
    const bool ok = writeAll(fd, content) && ::fsync(fd) == 0 && ::fstat(fd, &made) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return I3_ERR_OUTPUT_FAILED;
    }
    const int moved = moveIntoPlace(dir.fd, temporary, name, exists);
    if (moved != 0) {
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return moved == EEXIST ? I3_ERR_OUTPUT_EXISTS : I3_ERR_OUTPUT_FAILED;
    }
    if (!ctx.created) ctx.created = std::make_shared<I3CreatedFiles>();
    ctx.created->ids.emplace_back(static_cast<unsigned long long>(made.st_dev), static_cast<unsigned long long>(made.st_ino));
    written = dirPath == "/" ? "/" + name : platform::joinPath(dirPath, name);
    return 0;
}
