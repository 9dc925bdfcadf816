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
    // Starts the core; false (with the reason printed) when a library could not start.
    bool start();

    MbAnswer messageBox(const MessageBoxRequest& request) override;
    void showTextFile(const std::string& path, const std::string& title) override;

    std::vector<Message> messages;
    std::vector<ReaderError> errors;
    bool echo = true; // print boxes to stderr as they come

private:
    UiBackend* previous_ = nullptr;
};
