/*
 * Maps the platform's message box requests onto a QMessageBox, shows text files in viewer windows
 * and runs repeating timers keyed by an id. messageBox builds the buttons from a table per button
 * set, runs the box modally and maps the clicked button back to an answer. showTextFile creates a
 * self-deleting viewer and keeps a guarded pointer to it, so viewers() and the destructor skip
 * windows the user already closed. setTimer replaces any timer of the same id, and killTimer
 * defers the QTimer's deletion to the event loop.
 */
#include "app/qt/qt_platform.h"

#include "app/qt/app_setup.h"

#include "platform/encoding.h"
#include "platform/files.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The None case and any value not listed fall through to NoIcon.
QMessageBox::Icon iconFor(MbIcon icon) {
    switch (icon) {
    case MbIcon::Stop: return QMessageBox::Critical;
    case MbIcon::Information: return QMessageBox::Information;
    case MbIcon::Exclamation: return QMessageBox::Warning;
    case MbIcon::Question: return QMessageBox::Question;
    case MbIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// One button of a box: the answer it stands for, its UTF-8 label with & before the mnemonic
// letter, and the role Qt uses to place and treat it.
struct ButtonSpec {
    MbAnswer answer;
    const char* label;
    QMessageBox::ButtonRole role;
};

// The first entry of each list becomes the default button in messageBox. An unlisted value still
// gives a lone OK, so the list is never empty, which the front() call there needs.
std::vector<ButtonSpec> buttonsFor(MbButtons buttons) {
    switch (buttons) {
    case MbButtons::Ok: return {{MbAnswer::Ok, "OK", QMessageBox::AcceptRole}};
    case MbButtons::OkCancel:
        return {{MbAnswer::Ok, "OK", QMessageBox::AcceptRole}, {MbAnswer::Cancel, "キャンセル", QMessageBox::RejectRole}};
    case MbButtons::YesNo:
        return {{MbAnswer::Yes, "はい(&Y)", QMessageBox::YesRole}, {MbAnswer::No, "いいえ(&N)", QMessageBox::NoRole}};
    case MbButtons::YesNoCancel:
        return {{MbAnswer::Yes, "はい(&Y)", QMessageBox::YesRole},
                {MbAnswer::No, "いいえ(&N)", QMessageBox::NoRole},
                {MbAnswer::Cancel, "キャンセル", QMessageBox::RejectRole}};
    case MbButtons::AbortRetryIgnore:
        return {{MbAnswer::Abort, "中止(&A)", QMessageBox::RejectRole},
                {MbAnswer::Retry, "再試行(&R)", QMessageBox::AcceptRole},
                {MbAnswer::Ignore, "無視(&I)", QMessageBox::DestructiveRole}};
    case MbButtons::RetryCancel:
        return {{MbAnswer::Retry, "再試行(&R)", QMessageBox::AcceptRole},
                {MbAnswer::Cancel, "キャンセル", QMessageBox::RejectRole}};
    }
    return {{MbAnswer::Ok, "OK", QMessageBox::AcceptRole}};
}

} // namespace

CTextViewer::CTextViewer(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // A closed viewer deletes itself, and the QPointer that QtUi keeps to it then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(plainTextFont());
    resize(640, 480);
}

// The path is kept even when reading fails, and an empty title falls back to the path.
bool CTextViewer::showFile(const std::string& path, const std::string& title) {
    path_ = path;
    setWindowTitle(QString::fromStdString(title.empty() ? path : title));
    const std::optional<std::string> bytes = platform::readFile(path);
    if (!bytes) {
        setPlainText(QString::fromStdString("ファイル " + path + " を読み込めません。"));
        return false;
    }
    setPlainText(QString::fromStdString(platform::textToUtf8(*bytes)));
    return true;
}

// Only viewers still alive are deleted; closed ones have already deleted themselves, their
// QPointer gives null and deleting null does nothing.
QtUi::~QtUi() {
    for (const QPointer<CTextViewer>& v : viewers_)
        delete v.data();
}

MbAnswer QtUi::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(iconFor(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, MbAnswer>> map;
    for (const ButtonSpec& b : buttonsFor(request.buttons))
        map.emplace_back(box.addButton(QString::fromUtf8(b.label), b.role), b.answer);
    // The first button of the table is the default, the one Enter activates.
    box.setDefaultButton(static_cast<QPushButton*>(map.front().first));
    box.exec();
    // No added button matches when the box ended without a click on one, and the answer is then
    // Closed.
    for (const auto& [button, answer] : map)
        if (box.clickedButton() == button) return answer;
    return MbAnswer::Closed;
}

void QtUi::showTextFile(const std::string& path, const std::string& title) {
    // No parent: the viewer is its own top-level window, ended by its close or by the QtUi
    // destructor.
    auto* viewer = new CTextViewer;
    viewer->showFile(path, title);
    viewer->show();
    // viewers_ keeps every viewer ever shown; entries of closed windows stay behind as null
    // pointers.
    viewers_.emplace_back(viewer);
}

std::vector<CTextViewer*> QtUi::viewers() const {
    std::vector<CTextViewer*> open;
    for (const QPointer<CTextViewer>& v : viewers_)
        if (v) open.push_back(v.data());
    return open;
}

bool QtTimers::setTimer(int id, unsigned ms, TimerCallback callback) {
    // A timer already running under this id is stopped and replaced, so each id has at most one
    // timer.
    killTimer(id);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(ms));
    // The callback is moved into the lambda and gets the id on every timeout.
    QObject::connect(timer.get(), &QTimer::timeout, [id, cb = std::move(callback)] { cb(id); });
    timer->start();
    timers_[id] = std::move(timer);
    return true;
}

bool QtTimers::killTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // A callback may kill its own timer while the timer is still delivering its signal.
    QTimer* timer = it->second.release();
    // Released first, so erasing the map entry does not delete the timer; deleteLater removes it
    // once control is back in the event loop.
    timers_.erase(it);
    timer->stop();
    timer->deleteLater();
    return true;
}
