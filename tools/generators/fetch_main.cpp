// The download program: `vistra-fetch [options] URL LOCALPATH` copies one http, https or ftp
// resource to a local file. The program that reads a data store runs it to fetch URL references.
// The content is written to a temporary file beside LOCALPATH and renamed onto it only when the
// whole transfer succeeded, so LOCALPATH never holds half a file or a server's error page.
// Exit status: 0 done; 1 the transfer failed (no server, time-out, HTTP status 400 or more, too
// large); 2 bad usage or a refused URL; 3 the local file could not be written.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDone = 0, kTransferFailed = 1, kBadUsage = 2, kWriteFailed = 3;

// Defaults sized for geometry, textures and small programs: a slow but live server gets five
// minutes, a dead one half a minute, and nothing may fill the disk.
constexpr long kDefaultConnectTimeout = 30;
constexpr long kDefaultMaxTime = 300;
constexpr long long kDefaultMaxSize = 256LL * 1024 * 1024;

// The temporary file, removed when the program is stopped by a signal (a caller's own time-out).
char g_partial[4096];

extern "C" void onStop(int sig) {
    if (g_partial[0]) ::unlink(g_partial);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

struct Sink {
    int fd = -1;
    long long written = 0;
    long long limit = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    int writeErrno = 0;
};

extern "C" size_t onData(char* data, size_t size, size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink.written + static_cast<long long>(n) > sink.limit) {
        sink.tooLarge = true;
        return 0; // ends the transfer
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(sink.fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            sink.writeFailed = true;
            sink.writeErrno = errno;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    sink.written += static_cast<long long>(n);
    return n;
}

void usage() {
    std::fprintf(
        stderr,
        "usage: vistra-fetch [--connect-timeout SECONDS] [--max-time SECONDS] [--max-size BYTES] URL "
        "LOCALPATH\n"
        "  copies an http, https or ftp URL to LOCALPATH (written whole or not at all)\n"
        "  defaults: --connect-timeout %ld --max-time %ld --max-size %lld\n",
        kDefaultConnectTimeout, kDefaultMaxTime, kDefaultMaxSize);
}

bool parsePositive(const std::string& text, long long& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && value > 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool allowedScheme(const std::string& url) {
    const std::string l = lower(url);
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (l.rfind(scheme, 0) == 0 && l.size() > std::strlen(scheme)) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    long long connectTimeout = kDefaultConnectTimeout, maxTime = kDefaultMaxTime, maxSize = kDefaultMaxSize;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return kDone;
        }
        long long* target = a == "--connect-timeout" ? &connectTimeout
                            : a == "--max-time"      ? &maxTime
                            : a == "--max-size"      ? &maxSize
                                                     : nullptr;
        if (target) {
            if (i + 1 >= argc || !parsePositive(argv[i + 1], *target)) {
                std::fprintf(stderr, "vistra-fetch: %s needs a whole number greater than 0\n", a.c_str());
                return kBadUsage;
            }
            ++i;
        } else if (a.size() > 1 && a[0] == '-' && positional.empty()) {
            std::fprintf(stderr, "vistra-fetch: unknown option %s\n", a.c_str());
            usage();
            return kBadUsage;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || positional[1].empty()) {
        usage();
        return kBadUsage;
    }
    const std::string& url = positional[0];
    const std::string& local = positional[1];
    if (!allowedScheme(url)) {
        std::fprintf(stderr, "vistra-fetch: refused %s: only http://, https:// and ftp:// URLs are fetched\n",
                     url.c_str());
        return kBadUsage;
    }

    // Beside the target, so that the rename is atomic; O_EXCL and O_NOFOLLOW so that nothing already
    // there (a link planted in a shared directory) is written through.
    const std::string partial = local + ".part" + std::to_string(::getpid());
    if (partial.size() >= sizeof g_partial) {
        std::fprintf(stderr, "vistra-fetch: the local path is too long\n");
        return kBadUsage;
    }
    std::memcpy(g_partial, partial.c_str(), partial.size() + 1);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::signal(sig, onStop);
    Sink sink;
    sink.limit = maxSize;
    sink.fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (sink.fd < 0) {
        std::fprintf(stderr, "vistra-fetch: cannot create %s: %s\n", partial.c_str(), std::strerror(errno));
        g_partial[0] = 0;
        return kWriteFailed;
    }
    auto fail = [&](int status) {
        if (sink.fd >= 0) ::close(sink.fd);
        ::unlink(partial.c_str());
        return status;
    };

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "vistra-fetch: the transfer library cannot start\n");
        return fail(kTransferFailed);
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fprintf(stderr, "vistra-fetch: the transfer library cannot start\n");
        return fail(kTransferFailed);
    }
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Redirects are followed, but only to the same schemes: a server cannot send us to file: or
    // elsewhere on this machine by another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(maxTime));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxSize));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "vistra-fetch");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_global_cleanup();

    if (result != CURLE_OK) {
        if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            std::fprintf(stderr, "vistra-fetch: %s is larger than %lld bytes (--max-size)\n", url.c_str(),
                         maxSize);
        else if (sink.writeFailed) {
            std::fprintf(stderr, "vistra-fetch: cannot write %s: %s\n", partial.c_str(),
                         std::strerror(sink.writeErrno));
            return fail(kWriteFailed);
        } else if (result == CURLE_OPERATION_TIMEDOUT)
            std::fprintf(stderr, "vistra-fetch: %s: no complete answer within the time-out: %s\n",
                         url.c_str(), error[0] ? error : curl_easy_strerror(result));
        else if (result == CURLE_HTTP_RETURNED_ERROR)
            std::fprintf(stderr, "vistra-fetch: %s: the server answered with status %ld\n", url.c_str(),
                         status);
        else
            std::fprintf(stderr, "vistra-fetch: %s: %s\n", url.c_str(),
                         error[0] ? error : curl_easy_strerror(result));
        return fail(kTransferFailed);
    }
    if (::fsync(sink.fd) != 0 || ::close(sink.fd) != 0) {
        sink.fd = -1;
        std::fprintf(stderr, "vistra-fetch: cannot write %s: %s\n", partial.c_str(), std::strerror(errno));
        return fail(kWriteFailed);
    }
    sink.fd = -1;
    if (::rename(partial.c_str(), local.c_str()) != 0) {
        std::fprintf(stderr, "vistra-fetch: cannot put the download at %s: %s\n", local.c_str(),
                     std::strerror(errno));
        return fail(kWriteFailed);
    }
    g_partial[0] = 0;
    return kDone;
}
