#pragma once
// The shape generation windows: the six solid dialogs, the two sweep dialogs and the polyline window,
// thin forms over src/generators and app/core/solid_window.h.

#include "app/core/solid_window.h"

#include <QDialog>

#include <array>

class AppCore;
class CMainFrame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One solid's modeless dialog. Its fields keep their values across openings within a run.
class CSolidDialog : public QDialog {
    Q_OBJECT
public:
    CSolidDialog(int kind, AppCore& core, CMainFrame& frame);

    int kind() const { return kind_; }
    // The menu command: a fresh group name, the interaction mode, the first selector, shown.
    void open() override;
    // The form as typed (a field without a number is NaN) and back.
    SolidForm form() const;
    void setForm(const SolidForm& form);
    // A point picked in a view (world coordinates, snapped as the grid says) for the selected fields.
    bool pick(int viewCode, const D3Vector& point);
    // The buttons.
    void ok();
    void copyDown();
    void copyUp();
    void showHelp();
    // Cancel: closes without a creation, the interaction mode back to idle.
    void cancel() { reject(); }

protected:
    void reject() override;

private:
    QLineEdit* addField(const char* id);

    int kind_;
    AppCore& core_;
    CMainFrame& frame_;
    std::array<QLineEdit*, 3> first_{};
    std::array<QLineEdit*, 3> second_{};
    QLineEdit* length1_ = nullptr;
    QLineEdit* length2_ = nullptr;
    QLineEdit* corners_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::array<QCheckBox*, 4> selectors_{};
};

// "掃引体１面作成" and "掃引体（二面）作成": two geometry file names and "実行".
class CSweepDialog : public QDialog {
    Q_OBJECT
public:
    CSweepDialog(int kind, AppCore& core, CMainFrame& frame);
    void open() override;
    void setNames(const QString& first, const QString& second);
    // "選択" beside field 0 or 1: a geometry file chosen in the sweep directory, its name written in.
    void choose(int field);
    // "実行": closes when the solid was made.
    void run();

private:
    int kind_;
    AppCore& core_;
    CMainFrame& frame_;
    std::array<QLineEdit*, 2> files_{};
};

// "原始図形生成（線）": the vertex table one vertex at a time.
class CPolylineDialog : public QDialog {
    Q_OBJECT
public:
    CPolylineDialog(AppCore& core, CMainFrame& frame);
    void open() override;
    void up();
    void down();
    void next();
    void deletePoint();
    void countLeft();
    void ok();

private:
    LineFields fields() const;
    void display(const LineFields& fields);

    AppCore& core_;
    CMainFrame& frame_;
    QLabel* number_ = nullptr;
    QLabel* segments_ = nullptr;
    QLineEdit* count_ = nullptr;
    std::array<QLineEdit*, 3> xyz_{};
    QLineEdit* name_ = nullptr;
};

// Creates the windows, registers their commands and routes the views' clicks to the open solid dialog.
void installSolidWindows(CMainFrame& frame);
