#include "scenefile/url_fetch.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Longer than the download program's own transfer time-out, so that it normally ends by itself
// and cleans up after itself.
constexpr double kDefaultFetchLimit = 600;
double g_fetchLimit = kDefaultFetchLimit;

const char* const kRefusedCaption = "ダウンロードの拒否";

std::string lowerExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// A local name must neither climb out of nor hide in the directory it lands in.
bool isPlainName(const std::string& name) {
    bool plain = !name.empty() && name.front() != '.';
    for (unsigned char c : name)
        plain = plain && c >= 0x20 && c != 0x7f && c != '/' && c != '\\';
    return plain;
}

// `name` when it is a plain file name, else null after a message box naming the URL.
std::optional<std::string> plainLocalName(const std::string& url, const std::string& name) {
    if (isPlainName(name)) return name;
    uiMessageBox(
        "URL " + url + " の名前「" + name +
            "」はファイル名として使えないため取得しません。\n"
            "空の名前、「.」で始まる名前 (「..」を含む)、ディレクトリや制御文字を含む名前は使えません。",
        kRefusedCaption);
    return std::nullopt;
}

// The directory a data reference's copy lands in. Programs and tables (".exe", ".tab") named by data
// go to TEMP_PATH like any other file: BIN_PATH holds what the program runs and trusts.
std::string copyDirectory(const std::string& ext, bool& known) {
    known = true;
    std::optional<std::string> dir;
    if (ext == "geo") {
        dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    } else if (ext == "scn") {
        dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
    } else if (ext == "sgi") {
        if (std::optional<std::string> textures = e3GetEnvText(EnvKey::FILE_PATH_MASTER_TEXTURE)) {
            dir = platform::joinPath(*textures, "sgi");
            std::error_code ec;
            std::filesystem::create_directory(*dir, ec);
        }
    } else {
        known = false;
    }
    if (!dir) dir = e3GetEnvText(EnvKey::TEMP_PATH);
    return dir.value_or(".");
}

bool firstByteIsLessThan(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const int c = std::fgetc(f);
    std::fclose(f);
    return c == '<';
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs the download program for `url` into `local`; true when it ended well and left a copy whose
// first byte is not "<" (a server's page is deleted).
bool download(const std::string& url, const std::string& local) {
    const std::optional<std::string> bin = e3GetEnvText(EnvKey::BIN_PATH);
    const std::string program = platform::joinPath(bin.value_or("."), i3DownloadProgramName());
    if (::access(program.c_str(), X_OK) != 0) {
        z3Message(1058, program);
        return false;
    }
    std::fflush(nullptr);
    std::string why;
    platform::Process p = platform::startProcess({.argv = {program, url, local}}, &why);
    if (!p.valid()) {
        uiMessageBox(program + ": " + why, "CreateProcess失敗");
        return false;
    }
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    while (p.poll() == platform::Process::State::Running) {
        if (g_fetchLimit > 0 && std::chrono::duration<double>(clock::now() - start).count() > g_fetchLimit) {
            p.kill(); // the program removes its partial file when told to stop
            p.wait();
            uiMessageBox("ダウンロードが " + std::to_string(static_cast<long>(g_fetchLimit)) +
                             " 秒以内に終わらないため止めました: " + url,
                         "R3oreduz");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A failed fetch reports itself on standard error; a file at `local` now is not its work.
    if (p.poll() != platform::Process::State::Exited || p.exitCode() != 0) return false;
    if (!isRegularFile(local)) return false;
    if (firstByteIsLessThan(local)) {
        std::remove(local.c_str());
        return false;
    }
    return true;
}

std::string hex(const unsigned char* bytes, unsigned n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Moves a checked download into place: renamed when on the same file system, else copied beside the
// target and renamed, so the target is whole or absent.
bool moveInto(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    const std::string partial = to + ".part" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || std::rename(partial.c_str(), to.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    std::remove(from.c_str());
    return true;
}

void refuseUntrusted(const std::string& url, const std::string& copy, const std::string& digest) {
    const std::optional<std::string> list = i3TrustedListPath();
    uiMessageBox(
        "ダウンロードした " + url +
            " は信頼リストにないため使いません。\n"
            "内容 (" +
            copy + ") を確かめ、信頼する場合はその SHA-256\n" + digest + "\nを" +
            (list ? "信頼リスト " + *list + " に一行で書き加えてください。"
                  : "一行に書いたファイルを環境設定ファイルのキー TRUSTED_DOWNLOADS で指定してください。"),
        kRefusedCaption);
}

} // namespace

const char* i3DownloadProgramName() {
    return VISTRA_FETCH_PROGRAM_NAME;
}

bool i3IsUrl(const std::string& text) {
    return platform::startsWithIgnoreCase(text, "http:") || platform::startsWithIgnoreCase(text, "https:") ||
           platform::startsWithIgnoreCase(text, "ftp:");
}

std::string i3UrlDirectory(const std::string& url) {
    return platform::directoryPart(url);
}

std::optional<std::string> i3FetchUrl(const std::string& url) {
    if (!i3IsUrl(url)) {
        z3Message(1400, url);
        return std::nullopt;
    }
    const std::optional<std::string> name = plainLocalName(url, platform::fileNamePart(url));
    if (!name) return std::nullopt;
    bool known = false;
    const std::string local = platform::joinPath(copyDirectory(lowerExtension(*name), known), *name);
    if (known && isRegularFile(local)) {
        // A copy fetched before (or a file of the store by that name) is used as it is, unless it is
        // a server's page kept by mistake.
        if (firstByteIsLessThan(local))
            std::remove(local.c_str());
        else if (platform::isReadableFile(local))
            return local;
    } else if (!known) {
        std::remove(local.c_str());
    }
    if (!download(url, local)) return std::nullopt;
    return local;
}

int i3FetchGeometryUrl(std::string& name) {
    if (name.find(".geo") == std::string::npos && name.find(".GEO") == std::string::npos) {
        z3Message(1403);
        return 0;
    }
    if (!i3IsUrl(name)) return 0;
    const std::optional<std::string> copy = i3FetchUrl(name);
    if (!copy) return 0;
    if (!platform::isReadableFile(*copy)) {
        z3Message(1399, *copy);
        return 0;
    }
    if (!dbGetUserGeometryDirectory()) dbSetUserGeometryDirectory(i3UrlDirectory(name));
    name = *copy;
    return 2;
}

I3TrustedFetch i3FetchTrusted(const std::string& url, const std::string& rawName, bool executable,
                              std::string& path) {
    path.clear();
    const std::optional<std::string> name = plainLocalName(url, rawName);
    if (!name) return I3TrustedFetch::Refused;
    if (*name == i3DownloadProgramName()) {
        uiMessageBox("ダウンロードプログラムと同じ名前 " + *name + " は取得しません: " + url,
                     kRefusedCaption);
        return I3TrustedFetch::Refused;
    }
    const std::optional<std::string> bin = e3GetEnvText(EnvKey::BIN_PATH);
    const std::string target = platform::joinPath(bin.value_or("."), *name);
    if (isRegularFile(target)) {
        const std::optional<std::string> digest = i3Sha256OfFile(target);
        if (digest && i3IsTrustedDigest(*digest)) {
            path = target;
            return I3TrustedFetch::Fetched;
        }
    }
    // The download waits outside BIN_PATH until it is found trusted.
    const std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
    const std::string copy = platform::joinPath(temp.value_or("."), *name + ".download");
    std::remove(copy.c_str());
    if (!download(url, copy)) return I3TrustedFetch::NotFetched;
    const std::optional<std::string> digest = i3Sha256OfFile(copy);
    if (!digest) {
        path = copy;
        return I3TrustedFetch::Unreadable;
    }
    if (!i3IsTrustedDigest(*digest)) {
        refuseUntrusted(url, copy, *digest);
        return I3TrustedFetch::Refused;
    }
    if (!moveInto(copy, target)) {
        path = copy;
        return I3TrustedFetch::Unreadable;
    }
    if (executable) ::chmod(target.c_str(), 0755);
    path = target;
    return I3TrustedFetch::Fetched;
}

std::optional<std::string> i3TrustedListPath() {
    const std::optional<std::string> value = e3GetEnvText(EnvKey::TRUSTED_DOWNLOADS);
    if (!value || value->empty()) return std::nullopt;
    const std::string path = platform::toSlashes(*value);
    if (platform::isAbsolutePath(path)) return path;
    const std::optional<std::string> home = e3GetEnvText(EnvKey::HOME_PATH);
    return home ? platform::joinPath(platform::toSlashes(*home), path) : path;
}

bool i3IsTrustedDigest(const std::string& digest) {
    const std::optional<std::string> list = i3TrustedListPath();
    if (!list || digest.size() != 64) return false;
    std::ifstream in(*list);
    // One digest a line, as sha256sum writes it (the file name after it is a note); "#" comments.
    for (std::string line; std::getline(in, line);) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        std::string word = line.substr(i, line.find_first_of(" \t\r", i) - i);
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == digest) return true;
    }
    return false;
}

std::optional<std::string> i3Sha256OfFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    unsigned char buffer[65536];
    for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        ok = EVP_DigestUpdate(ctx, buffer, n) == 1;
    ok = ok && !std::ferror(f);
    std::fclose(f);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return hex(digest, length);
}

void i3SetFetchTimeLimit(double seconds) {
    g_fetchLimit = seconds;
}
void i3ResetUrlFetch() {
    g_fetchLimit = kDefaultFetchLimit;
}
