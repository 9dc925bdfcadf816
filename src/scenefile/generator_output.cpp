// The files that this process's generator runs created, the only files reading may delete.
#include "scenefile/file_reference.h"

#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Created {
    std::string path; // resolved directory + "/" + name
    dev_t device;
    ino_t inode;
    // An inode number is soon used again: a file made later under the same name differs here.
    struct timespec changed;
    off_t size;
};
std::vector<Created> g_created;

// The path with its directory resolved (links in the directory followed, the name itself not), and
// the file's identity; nothing when the name is not a regular file itself.
std::optional<Created> identify(const std::string& rawPath) {
    const std::string path = platform::toSlashes(rawPath);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string dir = platform::directoryPart(path);
    const std::string name = platform::fileNamePart(path);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (dir.empty()) dir = path[0] == '/' ? "/" : ".";
    return Created{platform::canonicalPath(dir) + "/" + name, st.st_dev, st.st_ino, st.st_ctim, st.st_size};
}

std::vector<Created>::iterator findEntry(const Created& c) {
    for (auto it = g_created.begin(); it != g_created.end(); ++it)
        if (it->path == c.path && it->device == c.device && it->inode == c.inode &&
            it->changed.tv_sec == c.changed.tv_sec && it->changed.tv_nsec == c.changed.tv_nsec && it->size == c.size)
            return it;
    return g_created.end();
}

} // namespace

bool i3RegisterGeneratorOutput(const std::string& path) {
    std::optional<Created> c = identify(path);
    if (!c) return false;
    if (findEntry(*c) == g_created.end()) g_created.push_back(*c);
    return true;
}

bool i3IsGeneratorOutput(const std::string& path) {
    std::optional<Created> c = identify(path);
    return c && findEntry(*c) != g_created.end();
}

bool i3RemoveGeneratorOutput(const std::string& path) {
    std::optional<Created> c = identify(path);
    if (!c) return false;
    auto it = findEntry(*c);
    if (it == g_created.end()) return false;
    g_created.erase(it);
    return ::unlink(c->path.c_str()) == 0;
}

void i3ForgetGeneratorOutputs() { g_created.clear(); }
