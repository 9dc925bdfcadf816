#pragma once
// The plane drawing window ("平面作成"): points picked in the plan view become a face or a prism,
// marked as ground, written to a file, merged into a group of the name given, or cut as a hole into
// the selected face ("lobang"); sections for roads and rivers, the point file, and the edits of the
// selected face. Over generators/plane_drawing.h and app/core/road_tool.h.

#include "app/core/road_tool.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class CPlanView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPlaneDialog : public QDialog {
    Q_OBJECT
public:
    struct SelectedFace {
        D3Group* group = nullptr; // the group holding the face
        D3Face* face = nullptr;
        bool anything = false; // something is selected (perhaps without a face)
    };
    struct Hooks {
        std::function<D3Group*()> root;
        std::function<SelectedFace()> selection;
        // A change of the model as one step of the document's history (marked changed, redrawn).
        std::function<void(const std::string& label, const std::function<void()>& change)> change;
        std::function<void()> sketchChanged;
        std::function<std::string(bool save, const std::string& title, const std::string& filter,
                                  const std::string& suffix, const std::string& start)>
            askFile;
        std::function<void()> beep;
    };

    explicit CPlaneDialog(Hooks hooks, QWidget* parent = nullptr);

    void open();
    PlaneDrawing& model() { return model_; }
    // The kind of section "面をファイル保存する" writes (the list it joins).
    SectionKind sectionKind() const;
    // The window's own plan view, where the points are picked.
    CPlanView* planView() const { return planView_; }

    // A pick in the plan view at world (x, y): the moving point.
    void takePick(double x, double y);
    // The buttons. True when they did something.
    bool nextInput();
    void cancelPoint();
    bool execute();
    bool undo();
    void nextCreate();
    // ">" writes pnts.dat (and shows it), "<" reads it back.
    bool savePoints();
    bool loadPoints();
    // The menu entries on the selected face.
    bool deleteFace();
    bool faceToOwnGroup();
    bool saveSection();
    bool reverseFace();

    void refresh();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void changed();
    bool readOptions();
    SelectedFace selectedFace(bool quiet = false);

    Hooks hooks_;
    PlaneDrawing model_;
    QCheckBox* ground_ = nullptr;
    QCheckBox* solid_ = nullptr;
    QLineEdit* height_ = nullptr;
    QCheckBox* file_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QCheckBox* grid_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* next_ = nullptr;
    CPlanView* planView_ = nullptr;
};
