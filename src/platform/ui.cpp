/*
 * Sends every message box and text-file request through one global backend pointer, which starts
 * at a built-in stderr printer. uiMessageBox packs its arguments into a MessageBoxRequest for
 * whatever backend is installed. defaultAnswer supplies the answer when nobody chooses, and the
 * name functions turn buttons and answers into the words the stderr printer writes. RecordingUi
 * keeps every request and takes its answers from a first-in, first-out queue.
 */
#include "platform/ui.h"

#include "platform/encoding.h"

#include <cstdio>

namespace {
StderrUi g_stderrUi;
UiBackend* g_backend = &g_stderrUi;
} // namespace

MbAnswer defaultAnswer(MbButtons buttons) {
    switch (buttons) {
    case MbButtons::Ok:
    case MbButtons::OkCancel:
        return MbAnswer::Ok;
    case MbButtons::YesNo:
    case MbButtons::YesNoCancel:
        return MbAnswer::Yes;
    case MbButtons::AbortRetryIgnore:
        return MbAnswer::Abort;
    case MbButtons::RetryCancel:
        return MbAnswer::Retry;
    }
    // Reached only for a value outside the enumerators, such as an integer cast to MbButtons. The
    // fallbacks of the functions below work the same way.
    return MbAnswer::Ok;
}

bool isAnswerOf(MbButtons buttons, MbAnswer a) {
    switch (buttons) {
    case MbButtons::Ok:
        return a == MbAnswer::Ok;
    case MbButtons::OkCancel:
        return a == MbAnswer::Ok || a == MbAnswer::Cancel;
    case MbButtons::YesNo:
        return a == MbAnswer::Yes || a == MbAnswer::No;
    case MbButtons::YesNoCancel:
        return a == MbAnswer::Yes || a == MbAnswer::No || a == MbAnswer::Cancel;
    case MbButtons::AbortRetryIgnore:
        return a == MbAnswer::Abort || a == MbAnswer::Retry || a == MbAnswer::Ignore;
    case MbButtons::RetryCancel:
        return a == MbAnswer::Retry || a == MbAnswer::Cancel;
    }
    return false;
}

const char* answerName(MbAnswer answer) {
    switch (answer) {
    case MbAnswer::Closed:
        return "closed";
    case MbAnswer::Ok:
        return "OK";
    case MbAnswer::Cancel:
        return "Cancel";
    case MbAnswer::Abort:
        return "Abort";
    case MbAnswer::Retry:
        return "Retry";
    case MbAnswer::Ignore:
        return "Ignore";
    case MbAnswer::Yes:
        return "Yes";
    case MbAnswer::No:
        return "No";
    }
    return "?";
}

const char* buttonsName(MbButtons buttons) {
    switch (buttons) {
    case MbButtons::Ok:
        return "OK";
    case MbButtons::OkCancel:
        return "OK/Cancel";
    case MbButtons::YesNo:
        return "Yes/No";
    case MbButtons::YesNoCancel:
        return "Yes/No/Cancel";
    case MbButtons::AbortRetryIgnore:
        return "Abort/Retry/Ignore";
    case MbButtons::RetryCancel:
        return "Retry/Cancel";
    }
    return "?";
}

UiBackend* uiSetBackend(UiBackend* backend) {
    // The built-in printer is reported as null, so passing the result back restores it. For
    // example, ScopedUiBackend over a recorder saves null, and its destructor puts the stderr
    // printer back.
    UiBackend* previous = g_backend == &g_stderrUi ? nullptr : g_backend;
    g_backend = backend ? backend : &g_stderrUi;
    return previous;
}

UiBackend* uiBackend() { return g_backend; }

MbAnswer uiMessageBox(const std::string& text, const std::string& caption, MbButtons buttons, MbIcon icon) {
    return g_backend->messageBox(MessageBoxRequest{text, caption, buttons, icon});
}

void uiShowTextFile(const std::string& path, const std::string& title) { g_backend->showTextFile(path, title); }

MbAnswer StderrUi::messageBox(const MessageBoxRequest& request) {
    MbAnswer answer = defaultAnswer(request.buttons);
    // Box texts quote files (statements, names, paths): their bytes are escaped for the terminal.
    std::fprintf(stderr, "[%s] %s", platform::escapeForTerminal(request.caption).c_str(),
                 platform::escapeForTerminal(request.text, true).c_str());
    // A newline is added only to a non-empty text that lacks one, so a text ending in '\n' is not
    // followed by a blank line.
    if (!request.text.empty() && request.text.back() != '\n') std::fputc('\n', stderr);
    // A box with one button offers no choice, so only boxes with several buttons get the answer
    // line.
    if (request.buttons != MbButtons::Ok)
        std::fprintf(stderr, "  (%s: answered %s)\n", buttonsName(request.buttons), answerName(answer));
    return answer;
}

void StderrUi::showTextFile(const std::string& path, const std::string& title) {
    std::fprintf(stderr, "[%s] see %s\n", platform::escapeForTerminal(title).c_str(), platform::escapeForTerminal(path).c_str());
}

MbAnswer RecordingUi::messageBox(const MessageBoxRequest& request) {
    // The request is recorded before the answer is chosen, so a box answered from the script still
    // appears in boxes. Queued answers are not checked against the box's buttons, so a test can
    // return Closed or any other value.
    boxes.push_back(request);
    if (answers_.empty()) return defaultAnswer(request.buttons);
    MbAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingUi::showTextFile(const std::string& path, const std::string& title) {
    files.push_back(ShownFile{path, title});
}

void RecordingUi::clear() {
    boxes.clear();
    files.clear();
    // Unused queued answers are dropped too, so answers queued for one test do not carry over to
    // the next.
    answers_.clear();
}
