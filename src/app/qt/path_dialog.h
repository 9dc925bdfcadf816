#pragma once
// The path window ("移動経路設定"): the point list with its editing, the curve, the camera settings,
// playback, the camera remote, path files and movie recording, over the window-free model of
// app/core/path_window.h. The shell gives it the view's camera and the plan's picks.

#include "app/core/path_record.h"
#include "app/core/path_window.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTimer;

class CPathDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        PathWindowHooks model;
        // A file name asked of the user ("" when cancelled).
        std::function<std::string(bool save, const std::string& title, const std::string& filter,
                                  const std::string& suffix)>
            askFile;
        // The size of the drawing (the movie's frames take it, to a multiple of 4).
        std::function<QSize()> drawSize;
        // Makes the window's draw area current again after an offscreen picture.
        std::function<void()> backToWindow;
        // The lens of the perspective camera (mm).
        std::function<void(int focalLength)> setFocalLength;
    };

    explicit CPathDialog(Hooks hooks, QWidget* parent = nullptr);
    ~CPathDialog() override;

    void open();
    PathWindowModel& model() { return *model_; }

    // A pick in the plan view at world (x, y): appended while "追加" is on (true), else not taken.
    bool takePick(double x, double y);

    // The buttons and menu entries.
    void addTyped();
    void replaceSelected();
    void deleteSelected();
    void deleteLast();
    void loadFile();
    void saveFileAs();
    void saveFile();
    // "動画保存": asks the file, then records frame by frame from the event loop with a progress window.
    void recordMovie();
    // The recording itself, without the file dialog. False after a message when it cannot start.
    bool startRecording(const std::string& file);
    bool recording() const { return recorder_ != nullptr; }
    int recordedFrames() const;
    QProgressDialog* progress() const { return progress_; }

    // The list and the texts brought up to date with the model.
    void refresh();

public:
    // "終了": stops playback and a recording (keeping its frames) and hides the window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void recordStep();
    void endRecording(bool cancelled);
    void showState();

    Hooks hooks_;
    std::unique_ptr<PathWindowModel> model_;
    QListWidget* list_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLineEdit* typed_[3] = {};
    QCheckBox* curve_ = nullptr;
    QLineEdit* divisions_ = nullptr;
    QLabel* frames_ = nullptr;
    QComboBox* gaze_ = nullptr;
    QSpinBox* elevation_ = nullptr;
    QDoubleSpinBox* eyeHeight_ = nullptr;
    QComboBox* focal_ = nullptr;
    QLineEdit* ratio_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* back_ = nullptr;
    QTimer* stateTimer_ = nullptr;
    // The recording in progress.
    std::unique_ptr<PathRecordSurface> surface_;
    std::unique_ptr<MovieRecorder> recorder_;
    QProgressDialog* progress_ = nullptr;
    QTimer* recordTimer_ = nullptr;
    std::string recordFile_;
    bool stepping_ = false; // the progress window turns the event loop while a frame is taken
};
