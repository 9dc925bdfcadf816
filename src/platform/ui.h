#pragma once
// Message boxes and the text viewer: the only way core code talks to the user.
// The desktop program installs a Qt backend, tests a recorder, vistra-tool a stderr printer.

#include <deque>
#include <string>
#include <vector>

// Button sets of the desktop platform's message boxes.
enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };

enum class MbIcon { None, Stop, Information, Exclamation, Question };

// Answers keep the desktop platform's numeric values (OK 1 ... No 7); Closed means the box
// was dismissed without choosing a button.
enum class MbAnswer { Closed = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MbButtons buttons = MbButtons::Ok;
    MbIcon icon = MbIcon::None;
};

// The answer a box gives when nobody chooses: its first button.
MbAnswer defaultAnswer(MbButtons buttons);
// Whether an answer is one of the buttons of a set (Closed never is).
bool isAnswerOf(MbButtons buttons, MbAnswer answer);
const char* answerName(MbAnswer answer);
const char* buttonsName(MbButtons buttons);

class UiBackend {
public:
    virtual ~UiBackend() = default;
    virtual MbAnswer messageBox(const MessageBoxRequest& request) = 0;
    // Shows a text file read-only (help texts, error logs).
    virtual void showTextFile(const std::string& path, const std::string& title) = 0;
};

// Installs a backend (not owned; null restores the stderr printer) and returns the previous one.
UiBackend* uiSetBackend(UiBackend* backend);
UiBackend* uiBackend();

MbAnswer uiMessageBox(const std::string& text, const std::string& caption, MbButtons buttons = MbButtons::Ok,
                      MbIcon icon = MbIcon::None);
void uiShowTextFile(const std::string& path, const std::string& title);

// Prints every box to stderr and answers with the box's first button; text files are named, not shown.
class StderrUi : public UiBackend {
public:
    MbAnswer messageBox(const MessageBoxRequest& request) override;
    void showTextFile(const std::string& path, const std::string& title) override;
};

// Records every box and text file shown and answers from a script (then with the first button).
class RecordingUi : public UiBackend {
public:
    MbAnswer messageBox(const MessageBoxRequest& request) override;
    void showTextFile(const std::string& path, const std::string& title) override;

    void queueAnswer(MbAnswer answer) { answers_.push_back(answer); }
    void clear();

    struct ShownFile {
        std::string path;
        std::string title;
    };
    std::vector<MessageBoxRequest> boxes;
    std::vector<ShownFile> files;

private:
    std::deque<MbAnswer> answers_;
};

// Installs a backend for the lifetime of the guard and restores the previous one after.
class ScopedUiBackend {
public:
    explicit ScopedUiBackend(UiBackend* backend) : previous_(uiSetBackend(backend)) {}
    ~ScopedUiBackend() { uiSetBackend(previous_); }
    ScopedUiBackend(const ScopedUiBackend&) = delete;
    ScopedUiBackend& operator=(const ScopedUiBackend&) = delete;

private:
    UiBackend* previous_;
};
