/*
 * Lets a batch command use the program's core without a window. The constructor installs the
 * session as the UI backend and the destructor puts back the one it replaced. start() brings the
 * core up and hooks the reader's errors. Message boxes are kept in `messages`, each with the
 * number read from its caption, and answered with the default answer for their buttons. Reader
 * errors with a positive code are kept in `errors`, which acceptReading then checks. While `echo`
 * is set, both are also printed to stderr through terminal escaping.
 */
#include "session.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "env/startup/startup.h"
#include "geometry/model.h"
#include "platform/encoding.h"
#include "scenefile/reader.h"
#include "tool.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The number in a catalogue message's caption: "エラー (1002)" and the other kinds' captions.
std::optional<int> captionNumber(const std::string& caption) {
    // The caption prefixes that carry a message number; a caption that starts with none of them
    // gives nullopt.
    static const char* const kKinds[] = {"確認 (", "エラー (", "インフォメーション (", "警告 (", "Message ("};
    for (const char* kind : kKinds) {
        const std::string prefix = kind;
        // compare() is nonzero for a caption shorter than the prefix, so back() is reached only on
        // a caption at least as long as the prefix, and never on an empty one.
        if (caption.compare(0, prefix.size(), prefix) != 0 || caption.back() != ')') continue;
        // The text between the prefix and the closing ')', e.g. "Message (1002)" gives "1002".
        const std::string digits = caption.substr(prefix.size(), caption.size() - prefix.size() - 1);
        char* end = nullptr;
        long n = std::strtol(digits.c_str(), &end, 10);
        // Every character must be used and there must be at least one. A failed parse tries the
        // next prefix rather than stopping; "Message ()" gives an empty text and so nullopt.
        if (!digits.empty() && end && *end == '\0') return static_cast<int>(n);
    }
    return std::nullopt;
}
} // namespace

// uiSetBackend returns the backend it replaces. The destructor restores it, so sessions must end
// in the reverse order of their making.
ToolSession::ToolSession() { previous_ = uiSetBackend(this); }
ToolSession::~ToolSession() {
    // The hook captures `this`, so it is removed before the session goes away and cannot be called
    // on a dead session.
    i3SetErrorHook(nullptr);
    uiSetBackend(previous_);
}

bool ToolSession::start() {
    // The steps run in this order, and each failure returns false before the later steps:
    // environment and catalogue problems, then the libraries' start-up, then the output rule and
    // the error hook.
    d3InstallOutOfMemoryHandler();
    StartMainWindow();
    if (!toolReportEnvironmentProblems(true)) return false;
    // RunLibraryStartup gives a code only when a step failed; an empty optional means every step
    // started.
    if (std::optional<int> exitCode = RunLibraryStartup(LibraryStartupSteps())) {
        std::fprintf(stderr, "vistra-tool: the program's libraries could not start (code %d)\n", *exitCode);
        return false;
    }
    // A batch run does not let the files it reads write files unless asked to.
    i3SetOutputAllowed(toolAllowsOutput());
    // Codes of 0 or below are neither kept nor printed. The hook returns 1 for every code.
    i3SetErrorHook([this](int code, const std::string& text, const std::string& detail, const std::string& location) {
        if (code > 0) {
            errors.push_back({code, detail, location});
            // The text quotes the file: its bytes must not reach the terminal as they are.
            if (echo) std::fprintf(stderr, "error %d: %s\n", code, platform::escapeForTerminal(text, true).c_str());
        }
        return 1;
    });
    return true;
}

bool ToolSession::acceptReading(const std::string& file, bool keepGoing) const {
    // True with no reader errors at all, or with --keep-going whatever the count; e.g. 3 errors
    // and no --keep-going give false.
    if (errors.empty() || keepGoing) return true;
    std::fprintf(stderr, "vistra-tool: %zu reader error(s) in %s (above); --keep-going accepts them\n", errors.size(),
                 file.c_str());
    return false;
}

MbAnswer ToolSession::messageBox(const MessageBoxRequest& request) {
    messages.push_back({captionNumber(request.caption), request.caption, request.text});
    // The answer is chosen before printing and does not depend on `echo`.
    MbAnswer answer = defaultAnswer(request.buttons);
    if (echo) {
        std::fprintf(stderr, "[%s] %s", platform::escapeForTerminal(request.caption).c_str(),
                     platform::escapeForTerminal(request.text, true).c_str());
        // The newline is added only when the text lacks one, so each box ends exactly one line.
        if (request.text.empty() || request.text.back() != '\n') std::fputc('\n', stderr);
    }
    return answer;
}

// Unlike a message box, nothing is kept in `messages`; only the title and the path are printed.
void ToolSession::showTextFile(const std::string& path, const std::string& title) {
    if (echo)
        std::fprintf(stderr, "[%s] see %s\n", platform::escapeForTerminal(title).c_str(),
                     platform::escapeForTerminal(path).c_str());
}

// toolEnv passes false, so the catalogue's problem is counted only for commands that ask for it.
// An empty catalogue problem text counts as no problem.
bool toolReportEnvironmentProblems(bool withCatalogue) {
    std::vector<std::string> problems = e3GetLoadProblems();
    if (withCatalogue && !z3GetLoadProblem().empty()) problems.push_back(z3GetLoadProblem());
    for (const std::string& p : problems)
        std::fprintf(stderr, "vistra-tool: %s\n", p.c_str());
    // Every problem is printed before the result is decided, so the user sees all of them at once.
    if (problems.empty()) return true;
    // The built-in defaults name no real data store: going on would give a wrong result quietly.
    std::fprintf(stderr, "vistra-tool: stopped; name a working environment file with --env FILE or ORVEN_ENV\n");
    return false;
}
