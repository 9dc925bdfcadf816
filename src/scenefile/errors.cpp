/*
 * Turns the reader's error codes into message text and passes each report to one hook for the
 * whole process, which i3SetErrorMode chooses: ignore, show a message, store a message, fail
 * silently, or write a log file. Codes 0 and -1 mark the start and end of a file rather than an
 * error, and the hook's return value is what i3Error returns. A document log, opened by
 * i3BeginDocumentLog and closed by i3EndDocumentLog, keeps one log file across the files a
 * document includes and keeps up to kKeptErrors errors for the caller. i3ResetErrors puts all of
 * this state back to its start, but leaves the log file as it is.
 */
#include "scenefile/reader.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

I3ErrorHook g_hook;
// -1 until a mode is set; i3SetErrorMode(-1) only reads it.
int g_mode = -1;
// Errors written since the log was started; the end marker shows the log only when this is above
// zero.
int g_logErrors = 0;
// While a document is read as a whole (the window's open), the log belongs to that document: the
// files it includes add to it instead of starting it again, and the errors are kept for the window to
// show once the reading is over.
bool g_documentLog = false;
std::vector<I3LoggedError> g_logged;
// Counts every error of the document, including those past kKeptErrors, so the caller can tell how
// many were not kept.
std::size_t g_loggedCount = 0;
// Enough to show and to list; a garbage file can give an error per line.
constexpr std::size_t kKeptErrors = 200;

// Null for any other code, including 20004; i3ErrorText then builds a generic text that carries
// the number.
const char* textOf(int code) {
    switch (code) {
    case 20001: return "コマンドが見当たらない";
    case 20002: return "コマンドが未定義";
    case 20003: return "コマンドラインが不正";
    case 20005: return "名称が重複";
    case 20006: return "パラメータの数が不足";
    case 20007: return "名称が未定義";
    case 20008: return "新規データ生成失敗";
    case 20009: return "ファイル開かず";
    case 20010: return "引数値不適";
    case 20011: return "引数失言";
    case 20012: return "コマンド未実装";
    case 20013: return "外部関数起動不能";
    case 20014: return "外部関数表が無い";
    case 20015: return "ファイル出力失敗";
    case 20016: return "解析中のファイルの中で循環的参照が検出された";
    case 20017: return "ファイルの循環的参照が検出された";
    case 20018: return "ファイルの入れ子が深過ぎる(64段まで)";
    case 20019: return "ファイル出力は許可されていない";
    case 20020: return "出力先は読込中のファイルと同じフォルダのファイル名に限る";
    case 20021: return "このファイルには出力しない(既存のファイルまたはリンク)";
    case 20022: return "ファイルの終わりで文が終わっていない";
    case 20023: return "数値が有限でない";
    case 20024: return "ファイル読込失敗";
    case 20025: return "文が長過ぎる";
    default: return nullptr;
    }
}

std::string messageText(int code, const std::string& text, const std::string& detail, const std::string& location) {
    char head[32];
    std::snprintf(head, sizeof head, "(%d)\n\n", code);
    // For the reader's own codes, `text` already holds the message, detail and location built by
    // i3Error, so only the "(code)" head is added; for other codes the head is followed by the
    // detail and the location.
    if (code >= 20001 && code <= I3_ERR_LAST) return head + text;
    return head + detail + "\n" + location;
}

// Appends to (or, with `create`, starts) the log. The log lies in a shared directory under a fixed
// name: a symbolic link planted there is not followed.
void writeLog(const std::string& text, bool create) {
    const std::string path = i3ErrorLogPath();
    if (path.empty()) return;
    // O_TRUNC starts the log afresh and O_APPEND adds to it; with O_NOFOLLOW a link makes the open
    // fail, and nothing is written.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (create ? O_TRUNC : O_APPEND);
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return;
    const char* p = text.data();
    std::size_t left = text.size();
    // write may take only part of the text; an error or a zero count ends the loop, which leaves
    // the log short rather than spinning.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Code 0 starts a new log headed by the detail; inside a document log it only adds a #FILE line,
// so an included file does not truncate the log. Code -1 shows the log when errors were written,
// but not inside a document log. Positive codes append. The result is always 1.
int logMode(int code, const std::string& text, const std::string& detail, const std::string& location) {
    if (code == 0) {
        if (g_documentLog) {
            writeLog("#FILE [" + detail + "]\n", false);
            return 1;
        }
        writeLog("#IP ERROR LOG [" + detail + "]\n", true);
        g_logErrors = 0;
    } else if (code == -1) {
        if (!g_documentLog && g_logErrors > 0) uiShowTextFile(i3ErrorLogPath(), "IpErrLog.txt");
    } else if (code > 0) {
        writeLog("\n" + std::to_string(code) + ":" + text + "\n\n", false);
        ++g_logErrors;
        if (g_documentLog) {
            ++g_loggedCount;
            if (g_logged.size() < kKeptErrors) g_logged.push_back({code, text, location});
        }
    }
    return 1;
}

} // namespace

std::string i3ErrorText(int code) {
    if (const char* t = textOf(code)) return t;
    char buf[96];
    std::snprintf(buf, sizeof buf, "インタープリタ失敗#%d(未定義)。", code);
    return buf;
}

std::string i3ErrorLogPath() {
    std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
    return temp ? platform::joinPath(*temp, "IpErrLog.txt") : std::string();
}

int i3Error(I3Context& ctx, int code, const std::optional<std::string>& detail) {
    const std::string message = i3ErrorText(code);
    char line[32];
    // Example: fileName "a.geo" and lineNo 12 give the location "<a.geo#12>".
    std::snprintf(line, sizeof line, "#%ld>", ctx.lineNo);
    const std::string location = "<" + ctx.fileName.value_or("") + line;
    const std::string full = detail ? message + "\n(" + *detail + ")\n" + location : message + "\n" + location;
    // With no hook (after a reset), every report returns 1.
    if (!g_hook) return 1;
    return g_hook(code, full, detail.value_or(""), location);
}

void i3SetErrorHook(I3ErrorHook hook) { g_hook = std::move(hook); }

// Mode -1 only reads the mode; an unknown mode reports message 3377 and leaves both the hook and
// the mode unchanged.
int i3SetErrorMode(int mode) {
    switch (mode) {
    case -1:
        return g_mode;
    case 0:
        g_hook = [](int, const std::string&, const std::string&, const std::string&) { return 1; };
        break;
    case 1:
        // Codes 0 and -1 only mark the start and end of a file: nothing to show.
        g_hook = [](int code, const std::string& text, const std::string& detail, const std::string& location) {
            if (code <= 0) return 1;
            z3Message(3376, messageText(code, text, detail, location));
            return 0;
        };
        break;
    case 2:
        g_hook = [](int code, const std::string& text, const std::string& detail, const std::string& location) {
            // Stores the message and returns 1 for every code.
            if (code > 0) Z3StoreMessage(3376, messageText(code, text, detail, location));
            return 1;
        };
        break;
    case 3:
        // Returns 0 for real errors without any output, and 1 for the file markers.
        g_hook = [](int code, const std::string&, const std::string&, const std::string&) { return code > 0 ? 0 : 1; };
        break;
    case 4:
        g_hook = [](int code, const std::string& text, const std::string& detail, const std::string& location) {
            return logMode(code, text, detail, location);
        };
        break;
    default:
        z3Message(3377, mode);
        return g_mode;
    }
    g_mode = mode;
    return g_mode;
}

// Must be paired with i3EndDocumentLog: until that call, code 0 from included files only appends
// to this log.
void i3BeginDocumentLog(const std::string& document) {
    writeLog("#IP ERROR LOG [" + document + "]\n", true);
    g_logErrors = 0;
    g_logged.clear();
    g_loggedCount = 0;
    g_documentLog = true;
}

I3DocumentErrors i3EndDocumentLog() {
    I3DocumentErrors result{std::move(g_logged), g_loggedCount};
    // A moved-from vector is valid but unspecified, so clearing it leaves a known empty list.
    g_logged.clear();
    g_loggedCount = 0;
    g_documentLog = false;
    return result;
}

void i3ResetErrors() {
    g_hook = nullptr;
    g_mode = -1;
    g_logErrors = 0;
    g_documentLog = false;
    g_logged.clear();
    g_loggedCount = 0;
}
