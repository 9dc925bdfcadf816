// The file under a writer: a temporary file beside the target that replaces it only when everything
// was written.
#include "scenefile/writer_state.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

I3Output::I3Output(std::string target, std::string temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

I3Output::~I3Output() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

I3Output& I3Output::operator<<(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) flush();
    return *this;
}

I3Output& I3Output::operator<<(const char* text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) flush();
    return *this;
}

void I3Output::flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && errno_ == 0) {
        ssize_t n = ::write(fd_, p, left);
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

bool I3Output::finish(std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error) *error = std::string(what) + " " + target_ + ": " + std::strerror(err);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
        return false;
    };
    flush();
    if (errno_ != 0) return fail("cannot write", errno_);
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot close", errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("cannot replace", errno);
    return true;
}

void I3OutputDeleter::operator()(I3Output* out) const {
    delete out;
}

std::string i3Number2(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return buf;
}

I3OutputPtr i3OpenOutput(const std::string& rawPath) {
    const std::string path = platform::toSlashes(rawPath);
    if (path.empty() || platform::isDirectory(path)) return nullptr;
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return nullptr;
    // mkstemp makes the file private; give it the permissions a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    I3OutputPtr out(new I3Output(path, temporary, fd));
    *out << "# (ip ver.)" << I3_VERSION_BANNER << " \n";
    return out;
}

bool i3CloseOutput(I3OutputPtr out, std::string* error) {
    if (!out) return false;
    return out->finish(error);
}
