/*
 * Buffers exported text and writes it out in chunks to a temporary file that mkstemp creates
 * beside the target. commit then flushes, syncs, closes and renames that file over the target.
 * open must come first. abandon closes and deletes the temporary file, and it runs from the
 * destructor, from a new open and from a failing commit. The first failed write is kept in errno_;
 * it stops all later writes and commit reports it.
 */
#include "export/export_file.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// 65536 bytes: any << that brings the buffer to this size or more writes it out at once.
constexpr std::size_t kFlushSize = 1 << 16;

std::string reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}
} // namespace

ExportFile::~ExportFile() {
    abandon();
}

void ExportFile::abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

bool ExportFile::open(const std::string& rawPath, std::string* error) {
    abandon();
    target_ = platform::toSlashes(rawPath);
    buffer_.clear();
    errno_ = 0;
    if (target_.empty() || platform::isDirectory(target_)) {
        if (error) *error = reason("cannot create", target_, EISDIR);
        return false;
    }
    // mkstemp replaces the six X's in place with a unique suffix, which is why it gets the
    // string's writable data().
    temporary_ = target_ + ".tmpXXXXXX";
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        if (error) *error = reason("cannot create", target_, errno);
        return false;
    }
    // mkstemp makes the file private; give it the permissions a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return true;
}

ExportFile& ExportFile::operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushSize) flush();
    return *this;
}

ExportFile& ExportFile::operator<<(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kFlushSize) flush();
    return *this;
}

void ExportFile::flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    // A partial write goes on from where it stopped, and EINTR retries. The buffer is cleared even
    // after a failure, so a failed export stops growing in memory.
    while (left > 0 && errno_ == 0 && fd_ >= 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

bool ExportFile::commit(std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error) *error = reason(what, target_, err);
        abandon();
        return false;
    };
    if (fd_ < 0) return fail("cannot write", EBADF);
    flush();
    if (errno_ != 0) return fail("cannot write", errno_);
    // EINVAL means the file cannot be synced at all, and that does not count as a failure.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail("cannot write", errno);
    const int fd = fd_;
    // fd_ is cleared before close so that abandon neither closes it twice nor runs after this
    // point; the unlinks below remove the temporary file themselves.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temporary_.c_str());
        if (error) *error = reason("cannot close", target_, err);
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary_.c_str());
        if (error) *error = reason("cannot replace", target_, err);
        return false;
    }
    return true;
}
