#pragma once
// The platform layer's Qt backends: message boxes over QMessageBox, the read-only text viewer and
// repeating timers over QTimer.

#include "platform/timer.h"
#include "platform/ui.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

// A read-only window over a text file (help texts, error logs); CP932 files are shown converted.
class CTextViewer : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextViewer(QWidget* parent = nullptr);
    // False when the file cannot be read (the window then says so).
    bool showFile(const std::string& path, const std::string& title);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class QtUi : public UiBackend {
public:
    ~QtUi() override;
    MbAnswer messageBox(const MessageBoxRequest& request) override;
    void showTextFile(const std::string& path, const std::string& title) override;
    // The viewer windows shown so far that are still open.
    std::vector<CTextViewer*> viewers() const;

private:
    std::vector<QPointer<CTextViewer>> viewers_;
};

class QtTimers : public TimerBackend {
public:
    bool setTimer(int id, unsigned ms, TimerCallback callback) override;
    bool killTimer(int id) override;
    bool isRunning(int id) const { return timers_.count(id) != 0; }

private:
    std::map<int, std::unique_ptr<QTimer>> timers_;
};
