#pragma once
// The time window ("経年変化"), the grid window ("グリッド") and the scene choice of the view menu,
// over the window-free rules of app/core. Each is made hidden with the main window and shown by its
// command.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QRadioButton;
struct S3Scene;

class CTimeDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<S3Scene*()> scene; // the current scene, null for a geometry file
        std::function<void()> redraw;
        std::function<void()> changed; // the scene file has unsaved work
        // Runs a change of the time so that it is one undo step with this label. Null: it just runs.
        std::function<void(const std::string& label, const std::function<void()>& change)> record;
    };
    explicit CTimeDialog(Hooks hooks, QWidget* parent = nullptr);

    // Shows the current time in the field and remembers it, with the scene, for Cancel.
    void open();
    // Closes without putting anything back (the document or the scene was changed behind it).
    void abandon() { hide(); }
    // OK: true when the window closed. Text that is no time in range is explained in a box; the time
    // already shown beeps; both keep the window open.
    bool ok();
    void cancel();
    QLineEdit* field() const { return field_; }

protected:
    void reject() override { cancel(); }

private:
    Hooks hooks_;
    QLineEdit* field_ = nullptr;
    int opened_ = 0;
    S3Scene* scene_ = nullptr; // the scene whose time was read on opening
    std::uint64_t sceneSerial_ = 0;
};

class CGridDialog : public QDialog {
    Q_OBJECT
public:
    explicit CGridDialog(std::function<void()> redraw, QWidget* parent = nullptr);

    // "ＯＦＦ" marked and the spacing 1.0, whatever the current state.
    void open();
    void turnOn();
    void turnOff();
    void ok();
    QLineEdit* field() const { return field_; }
    QRadioButton* onButton() const { return on_; }
    QRadioButton* offButton() const { return off_; }
    // The draw area the settings go to: `within` runs them with it current (unset: the current one).
    void setTarget(std::function<void(const std::function<void()>&)> within) { within_ = std::move(within); }

private:
    double spacing() const;
    void onTarget(const std::function<void()>& change);

    std::function<void()> redraw_;
    std::function<void(const std::function<void()>&)> within_;
    QRadioButton* on_ = nullptr;
    QRadioButton* off_ = nullptr;
    QLineEdit* field_ = nullptr;
};

class CSceneChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // `choose` gets the index of the scene chosen.
    explicit CSceneChoiceDialog(std::function<void(int)> choose, QWidget* parent = nullptr);

    // Lists the scenes of the scene model with the current one marked.
    void open(int current);
    // Takes the marked entry: false when none is marked.
    bool ok();
    QListWidget* list() const { return list_; }

private:
    std::function<void(int)> choose_;
    QListWidget* list_ = nullptr;
};
