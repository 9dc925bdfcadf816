#pragma once
// What a tool command needs of the program's core: the environment, the message catalogue and the
// libraries started as the window starts them; message boxes printed to stderr and kept, reader
// errors kept (they are data for the tool, and reading goes on after them).

#include "platform/ui.h"

#include <optional>
#include <string>
#include <vector>

class ToolSession : public UiBackend {
public:
    struct Message {
        std::optional<int> number; // a catalogue message's number
        std::string caption;
        std::string text;
    };
    struct ReaderError {
        int code;
        std::string detail;
        std::string location;
    };

    ToolSession();
    ~ToolSession() override;
    // Starts the core; false (with the reason printed) when the environment file or the message
    // catalogue could not be read cleanly, or a library could not start.
    bool start();
    // Whether the work goes on after `file` was read: reader errors stop it (said on stderr) unless
    // the user accepts them with --keep-going.
    bool acceptReading(const std::string& file, bool keepGoing) const;

    MbAnswer messageBox(const MessageBoxRequest& request) override;
    void showTextFile(const std::string& path, const std::string& title) override;

    std::vector<Message> messages;
    std::vector<ReaderError> errors;
    bool echo = true; // print boxes to stderr as they come

private:
    UiBackend* previous_ = nullptr;
};

// Prints what went wrong with the environment file (and, when asked, the message catalogue) on
// stderr; false when anything did.
bool toolReportEnvironmentProblems(bool withCatalogue);
