/*
 * Opens files for reading only when they are regular files, and reads them whole or line by line.
 * It also writes files through a temporary file. openRegularFile is shared by LineReader::open and
 * readFile. AtomicFile holds the target, the temporary name, the descriptor, a pending buffer and
 * the first write error. open must come first; commit flushes, syncs, closes and renames in that
 * order, and abandon removes the temporary file on failure or on destruction.
 */
#include "platform/files.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again once the file is known to be
// regular.
int openRegularFile(const std::string& path, bool noFollow, std::string* why) {
    if (path.empty()) {
        if (why) *why = "no file name";
        return -1;
    }
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    // If fstat, the regular-file check or clearing O_NONBLOCK fails, the descriptor is closed and
    // errno is left as EINVAL.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        if (why) *why = "not a regular file";
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path, bool noFollow) {
    close();
    failed_ = false;
    cut_ = false;
    const int fd = openRegularFile(path, noFollow);
    if (fd < 0) return false;
    // On success the FILE owns fd, and fclose later closes it; if fdopen fails, fd is closed here.
    file_ = ::fdopen(fd, "r");
    if (!file_) {
        ::close(fd);
        return false;
    }
    return true;
}

bool LineReader::next(std::string& line) {
    line.clear();
    cut_ = false;
    if (!file_) return false;
    bool any = false;
    for (int c; (c = getc_unlocked(file_)) != EOF;) {
        any = true;
        if (c == '\n') break;
        if (line.size() < MAX_LINE)
            line.push_back(static_cast<char>(c));
        else
            cut_ = true;
    }
    // Returns false only when not a single byte was read, so a last line without a trailing "\n"
    // is still returned.
    if (!any) {
        if (std::ferror(file_)) failed_ = true;
        return false;
    }
    if (std::ferror(file_)) failed_ = true;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void LineReader::rewind() {
    if (file_) {
        std::rewind(file_);
        failed_ = false;
    }
}

void LineReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::optional<std::string> readFile(const std::string& path, bool noFollow) {
    const int fd = openRegularFile(path, noFollow);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
std::string reason(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}
} // namespace

unsigned replacementMode(const std::string& path) {
    struct stat st;
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool AtomicFile::open(const std::string& path, std::string* error) {
    // Removes any temporary file left by an earlier open that was never committed.
    abandon();
    target_ = toSlashes(path);
    buffer_.clear();
    errno_ = 0;
    if (target_.empty() || isDirectory(target_)) {
        if (error) *error = reason("cannot create", target_, EISDIR);
        return false;
    }
    temporary_ = target_ + ".tmpXXXXXX";
    // mkstemp fills in the XXXXXX of temporary_ in place, so temporary_ then holds the real name
    // that abandon and commit remove or rename.
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        if (error) *error = reason("cannot create", target_, errno);
        return false;
    }
    // mkstemp makes the file private; give it the permissions of the file it replaces.
    ::fchmod(fd_, replacementMode(target_));
    return true;
}

void AtomicFile::write(std::string_view text) {
    buffer_.append(text);
    // Text is held until 64 KiB gather, so most writes make no system call.
    if (buffer_.size() >= kFlushSize) flush();
}

void AtomicFile::flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    // After the first failed write, every later flush only discards its buffer; errno_ keeps that
    // first error for commit.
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

void AtomicFile::abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

bool AtomicFile::commit(std::string* error, WriteStep* failed) {
    if (failed) *failed = WriteStep::None;
    auto fail = [&](const char* what, int err, WriteStep step) {
        if (error) *error = reason(what, target_, err);
        if (failed) *failed = step;
        abandon();
        ::unlink(temporary_.c_str());
        return false;
    };
    if (fd_ < 0) return fail("cannot write", EBADF, WriteStep::Create);
    flush();
    if (errno_ != 0) return fail("cannot write", errno_, WriteStep::Write);
    // An fsync that fails with EINVAL is accepted, since some files cannot be synced. Any other
    // error stops before the rename.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail("cannot write", errno, WriteStep::Write);
    const int fd = fd_;
    // fd_ is cleared before close so that abandon inside fail does not close the descriptor again.
    // Because abandon then returns at once, fail unlinks the temporary file itself.
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot close", errno, WriteStep::Write);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("cannot replace", errno, WriteStep::Replace);
    return true;
}

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error, WriteStep* failed) {
    AtomicFile file;
    if (!file.open(path, error)) {
        // AtomicFile::open reports no step, so Create is set here.
        if (failed) *failed = WriteStep::Create;
        return false;
    }
    file.write(content);
    return file.commit(error, failed);
}

} // namespace platform
