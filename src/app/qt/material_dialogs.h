#pragma once
// The material window ("マテリアル": colour sliders, the mode radios, the ground box, colour files)
// and the material selection window ("マテリアルの選択": the materials of a material file), over the
// window-free assignment of app/core. The shell gives them the selection and a redraw.

#include "app/core/colour_window.h"
#include "app/core/ground_attribute.h"

#include <QCheckBox>
#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>


class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollBar;

struct MaterialHooks {
    // The current selection as the assignments take it (mode 0 without one).
    std::function<AssignTarget()> target;
    std::function<void()> redraw;
    // The model changed: the document has unsaved work.
    std::function<void()> changed;
    // Runs a change to the model so that it is one undo step with this label; steps with the same
    // non-empty merge key in a row (the slider moves) become one. Null: the change just runs.
    std::function<void(const std::string& label, const std::string& mergeKey, const std::function<void()>& change)>
        record;
};

// A lit sphere in the material's colours, drawn on the CPU so that it needs no rendering context.
class CMaterialPreview : public QWidget {
    Q_OBJECT
public:
    explicit CMaterialPreview(QWidget* parent = nullptr);
    void setMaterial(const D3Material& material);
    const D3Material& material() const { return material_; }
    // The sphere's colour at the centre of the pane, where the light falls straight.
    QImage render(int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    D3Material material_;
};

// The three-state box that goes unchecked, checked, third state, as the editing windows expect.
class CGroundBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class CMaterialSelectWindow;

class CMaterialWindow : public QDialog {
    Q_OBJECT
public:
    CMaterialWindow(MaterialHooks hooks, QWidget* parent = nullptr);
    ~CMaterialWindow() override;

    // Shows the window with the mode radio set from `colourMode` and takes up the selection.
    void open(bool colourMode);
    // Takes up the selection again (after a material was chosen, or when the selection changed).
    void takeUpSelection(bool newSelection);

    // A slider move as the scroll bar reports it (index 0 red .. 3 fourth).
    void scroll(int slider, ScrollCode code, int trackPosition = 0);
    // The timer's work: one redraw after the last slider move.
    void fireRedraw() { debouncer_.fire(); }
    int pendingRedraws() const { return debouncer_.pending(); }

    // Puts the faces recoloured since the selection was taken up back as they were; their number.
    int undoColours();

    // Colour files (menu "ファイル").
    bool saveColourFile(const std::string& path);
    bool overwriteColourFile();
    bool loadColourFile(const std::string& path);

    CMaterialSelectWindow* selectWindow();
    const ColourWindow& state() const { return window_; }
    CMaterialPreview* preview() const { return preview_; }
    CGroundBox* groundBox() const { return ground_; }
    QScrollBar* slider(int i) const { return sliders_[static_cast<std::size_t>(i)]; }
    QString sliderText(int i) const;

private:
    void setMode(bool colourMode);
    void showSliders();
    void groundClicked();
    void menuSaveColour();
    void menuOverwriteColour();
    void menuLoadColour();

    MaterialHooks hooks_;
    ColourWindow window_;
    RedrawDebouncer debouncer_;
    QRadioButton* materialRadio_ = nullptr;
    QRadioButton* colourRadio_ = nullptr;
    std::array<QScrollBar*, 4> sliders_{};
    std::array<QLineEdit*, 4> texts_{};
    QLabel* fourthLabel_ = nullptr;
    CGroundBox* ground_ = nullptr;
    CMaterialPreview* preview_ = nullptr;
    CMaterialSelectWindow* select_ = nullptr;
    bool updating_ = false;
};

class CMaterialSelectWindow : public QDialog {
    Q_OBJECT
public:
    CMaterialSelectWindow(MaterialHooks hooks, std::function<void()> chosen, QWidget* parent = nullptr);

    // Fills the list from the material file (a name in the material directory or a path).
    void fill(const std::string& file = "mat_1.mtl");
    // Chooses an entry as a click in the list does: 0 when the material could not be loaded.
    int choose(const QString& name);
    QListWidget* list() const { return list_; }
    CMaterialPreview* preview() const { return preview_; }

private:
    MaterialHooks hooks_;
    std::function<void()> chosen_;
    QListWidget* list_ = nullptr;
    CMaterialPreview* preview_ = nullptr;
};
