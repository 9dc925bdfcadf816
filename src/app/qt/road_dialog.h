#pragma once
// The road and river window ("基本構成要素生成(道路)" / "(河川)"): the centre line picked in the plan
// view or typed, its kind, ground following, the section chosen from the mode's list, width and
// height, build and cancel, and centre lines in path files, over app/core/road_tool.h.

#include "app/core/road_tool.h"

#include <QDialog>

#include <functional>
#include <string>

class CPlanView;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CRoadDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        RoadGroundHeight ground;
        // The group the road is linked under (the scene's model root or the draw area's root).
        std::function<D3Group*()> root;
        // Runs a change of the model as one step of the document's history, marks the document
        // changed and redraws.
        std::function<void(const std::string& label, const std::function<void()>& change)> change;
        // The centre line changed: the plan shows it again.
        std::function<void()> sketchChanged;
        std::function<std::string(bool save, const std::string& title, const std::string& filter,
                                  const std::string& suffix, const std::string& start)>
            askFile;
        std::function<void()> beep;
    };

    CRoadDialog(RoadMode mode, Hooks hooks, QWidget* parent = nullptr);

    void open();
    RoadWindow& model() { return model_; }
    const std::string& pathFile() const { return pathFile_; }
    // The window's own plan view, where the centre line is picked.
    CPlanView* planView() const { return planView_; }

    // A pick in the plan view at world (x, y).
    void takePick(double x, double y);
    // The buttons and menu entries.
    void nextInput();
    void cancelPoint();
    // "断面選択...": the list dialog of the mode's section list.
    void chooseSection();
    // What OK in the list dialog does with the entry chosen ("" when none: a file dialog then
    // names a section file, which joins the list).
    void takeSectionChoice(const std::string& chosen);
    // "実行" and "取消". True when a road was built or removed.
    bool execute();
    bool cancelRoad();
    void loadPath();
    void savePathAs();
    void savePath();

    // The fields brought up to date with the model.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void typedPoint();
    void changed();
    bool readSizes();

    RoadMode mode_;
    Hooks hooks_;
    RoadWindow model_;
    std::string pathFile_;
    QComboBox* type_ = nullptr;
    QCheckBox* grid_ = nullptr;
    QCheckBox* ground_ = nullptr;
    QLineEdit* offset_ = nullptr;
    QLineEdit* xyz_[3] = {};
    QLineEdit* section_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    CPlanView* planView_ = nullptr;
};
