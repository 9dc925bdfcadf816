#pragma once
// Shared by the fuzz targets: message boxes answered with their first button, nothing printed.

#include "platform/ui.h"

#include <string>

class SilentUi : public UiBackend {
public:
    MbAnswer messageBox(const MessageBoxRequest& r) override { return defaultAnswer(r.buttons); }
    void showTextFile(const std::string&, const std::string&) override {}
};

// Installs the silent backend for the rest of the run.
inline void installSilentUi() {
    static SilentUi ui;
    uiSetBackend(&ui);
}
