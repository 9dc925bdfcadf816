/*
 * Saves through a temporary file beside the target. create opens it, the caller writes to
 * stream(), and commit flushes, syncs and renames it over the target; the destructor removes any
 * temporary left uncommitted.
 */
#include "file_beside.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool failWith(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}
} // namespace

FileBeside::~FileBeside() {
    if (stream_) std::fclose(stream_);
    if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

bool FileBeside::create(std::string* error) {
    // Beside the target, so the rename stays in one directory; mkstemp replaces the six X
    // characters.
    std::string temp = target_ + ".tmpXXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return failWith(error, "cannot create " + temp);
    temp_ = temp;
    // mkstemp makes the file private; give it the permissions of the file it replaces.
    ::fchmod(fd, platform::replacementMode(target_));
    stream_ = ::fdopen(fd, "w+b");
    if (!stream_) {
        int err = errno;
        ::close(fd);
        errno = err;
        return failWith(error, "cannot open " + temp);
    }
    return true;
}

bool FileBeside::commit(std::string* error) {
    if (!stream_) return false;
    std::FILE* f = stream_;
    // Cleared first so the destructor never closes the stream a second time, even when commit
    // fails.
    stream_ = nullptr;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    // EINVAL means the file cannot be synced, which is not taken as a write failure.
    if (ok && ::fsync(::fileno(f)) != 0 && errno != EINVAL) ok = false;
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        errno = err;
        return failWith(error, "cannot write " + target_);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return failWith(error, "cannot replace " + target_);
    committed_ = true;
    return true;
}
