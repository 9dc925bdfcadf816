#pragma once
// The move, rotate and scale window: the rows of values, the selection and effect texts, and the
// buttons over the window-free edit of app/core/transform_edit.h. The shell gives it what it needs
// of the main window through hooks.

#include "app/core/transform_edit.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;

class CMoveDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> redraw;
        // Show the entry `level` of `path` as the highlight.
        std::function<void(const D3Path& path, int level)> highlight;
        // The edit ended: finished (the change is kept) or cancelled. The window redraws after it.
        std::function<void(bool finished)> ended;
        // Faces were turned over (the flip): the shell records it for undo.
        std::function<void(std::vector<FlippedGroup> turned)> flipped;
    };

    // Click targets of the check boxes beside the rows.
    static constexpr int TARGET_NONE = 0;
    static constexpr int TARGET_TRANSLATE = 1;
    static constexpr int TARGET_ROTATE = 2;
    static constexpr int TARGET_CENTRE = 4;

    explicit CMoveDialog(Hooks hooks, QWidget* parent = nullptr);

    // Starts the edit of the selection and shows the window when it opens.
    MoveOpenResult start(const D3Path& path, int level, int selectMode);
    bool editing() const { return edit_.active; }
    const MoveEdit& edit() const { return edit_; }

    MoveValues values() const;
    void setValues(const MoveValues& values);
    int clickTarget() const;
    void setClickTarget(int target);
    // A point picked in the drawing frame goes into the chosen row by the view: plan x and y, south
    // x and z, east y and z. False (nothing written) in other views or without a chosen row.
    bool takeClickPoint(int viewMode, const D3Vector& point);

    QString selectionText() const;
    QString effectText() const;

    // The buttons.
    void apply();
    void revert();
    void finish();
    // Cancel: from the shell (closing the main window) the selection stays as it is.
    void cancelEdit(bool fromShell = false);
    void flip();
    void toParent();
    void toChild();
    void showInfo();
    void showHelp();

protected:
    void reject() override;

private:
    void fill();
    void refreshTexts();
    // The serials of the path's links and groups, taken whenever the path is set.
    void rememberPath();
    // Whether every link and group of the path is still in the model. When one has gone (another
    // window deleted it), the edit is abandoned without touching the model, the user is told, and
    // false is returned.
    bool ensurePathAlive();
    // One step along the path (to the parent or the child): the window is filled anew, or it beeps.
    void step(bool (*move)(MoveEdit&));

    Hooks hooks_;
    MoveEdit edit_;
    D3PathSerials serials_;
    std::array<QDoubleSpinBox*, 12> fields_{}; // translate xyz, rotate xyz, scale xyz, centre xyz
    std::array<QCheckBox*, 3> targets_{};      // translate, rotate, centre
    QPlainTextEdit* selection_ = nullptr;
    QPlainTextEdit* effect_ = nullptr;
};
