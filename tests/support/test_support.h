#pragma once
// Shared pieces of the test suites: a scratch directory, a clean process state, a recorder for
// message boxes.

#include "platform/ui.h"

#include <string>
#include <vector>

namespace testing_support {

// A fresh directory under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (creating its directories) and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string mkdir(const std::string& name) const;

private:
    std::string path_;
};

std::string readWhole(const std::string& path);

// Runs the test with a recording message-box backend, the process in `dir` (when given), ORVEN_ENV
// set as asked, and every registered module reset before and after (the platform's timers and the
// configuration at least: environment, message catalogue, hand-over name).
class CleanState {
public:
    CleanState();
    ~CleanState();
    CleanState(const CleanState&) = delete;
    CleanState& operator=(const CleanState&) = delete;

    void setOrvenEnv(const std::string& path);
    void unsetOrvenEnv();
    void chdir(const std::string& dir);

    RecordingUi ui;
    // Captions of the boxes shown so far.
    std::vector<std::string> captions() const;

private:
    UiBackend* previousUi_;
    std::string oldCwd_;
    bool hadEnv_ = false;
    std::string oldEnv_;
};

} // namespace testing_support
