/*
 * Builds the road or river window and connects its fields, buttons and menus to the road tool
 * functions, which do the work on model_. Each edit ends in changed(), which refreshes the fields,
 * tells the host the sketch changed and redraws the plan view; edits of the points, ground
 * following, offset or section also clear model_.built so execute() may build again. Building and
 * cancelling run through hooks_.change when it is set, so each is one step of the document
 * history, and run directly otherwise. The centre line comes from plan view picks, from the
 * coordinate fields or from a path file whose name savePath reuses.
 */
#include "app/qt/road_dialog.h"

#include "app/qt/form_widgets.h"
#include "app/qt/plan_view.h"
#include "app/core/main_state.h"
#include "env/config/environment.h"
#include "generators/section_files.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Both filters accept the .geo suffix in lower or upper case.
const char* const kPathFilter = "軌跡ファイル (*.geo *.GEO)";
const char* const kSectionFilter = "断面ファイル (*.geo *.GEO)";

// fromStdString reads the bytes as UTF-8.
QString u8(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* field(QWidget* parent, const char* id, const QString& text = {}) {
    auto* f = new QLineEdit(text, parent);
    f->setObjectName(id);
    return f;
}

// Blanks around the text are trimmed; empty or non-numeric text gives nullopt, so " 2.5 " gives
// 2.5 and "2.5m" gives nothing.
std::optional<double> number(const QLineEdit* f) {
    bool ok = false;
    const double v = f->text().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// %f always writes six decimals, so 12.5 shows as 12.500000.
QString fixed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return QString::fromLatin1(text);
}

} // namespace

CRoadDialog::CRoadDialog(RoadMode mode, Hooks hooks, QWidget* parent)
    : QDialog(parent), mode_(mode), hooks_(std::move(hooks)) {
    // The model carries the mode as well; mode_ picks the titles, section lists and history labels
    // here.
    model_.mode = mode;
    setWindowTitle(QString::fromUtf8(roadWindowTitle(mode)));
    setObjectName(mode == RoadMode::River ? "riverDialog" : "roadDialog");
    setModal(false);

    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
    file->addAction(QString::fromUtf8("軌跡読込..."), this, &CRoadDialog::loadPath);
    file->addAction(QString::fromUtf8("軌跡保存..."), this, &CRoadDialog::savePathAs);
    file->addAction(QString::fromUtf8("上書保存"), this, &CRoadDialog::savePath);
    file->addSeparator();
    file->addAction(QString::fromUtf8("終了"), this, &CRoadDialog::reject);
    // The plan view adds its own menus to the bar, between the file menu and the help menu.
    planView_ = new CPlanView(this);
    planView_->addMenu(menu, false);
    QMenu* help = menu->addMenu(QString::fromUtf8("ヘルプ(&H)"));
    const std::string title = roadWindowTitle(mode);
    help->addAction(QString::fromUtf8("ヘルプ"), this, [title] { showWindowHelp("Roadwnd.txt", title); });
    top->setMenuBar(menu);
    top->addWidget(planView_, 1);
    // Each pick in the plan view arrives at takePick in world coordinates.
    connect(planView_, &CPlanView::picked, this, &CRoadDialog::takePick);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("軌跡の種類"), this), 0, 0);
    type_ = new QComboBox(this);
    type_->setObjectName("roadType");
    // The item order matters: index 0 maps to ROAD_PATH_POLYLINE and any other index to
    // ROAD_PATH_SPLINE, both in the handler below and in refresh.
    type_->addItem(QString::fromUtf8("直線"));
    type_->addItem(QString::fromUtf8("曲線"));
    grid->addWidget(type_, 0, 1);
    grid_ = new QCheckBox(QString::fromUtf8("ｸﾞﾘｯﾄﾞ入力"), this);
    grid_->setObjectName("roadGrid");
    grid->addWidget(grid_, 0, 2);
    ground_ = new QCheckBox(QString::fromUtf8("地面"), this);
    ground_->setObjectName("roadGround");
    grid->addWidget(ground_, 1, 0);
    offset_ = field(this, "roadGroundOffset", "0");
    // Enabled only while ground following is on, as the ground_ handler below keeps it.
    offset_->setEnabled(false);
    offset_->setToolTip(QString::fromUtf8("地面からの高さ (m)"));
    grid->addWidget(offset_, 1, 1);
    static const char* const axes[3] = {"x", "y", "z"};
    static const char* const ids[3] = {"roadX", "roadY", "roadZ"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(axes[i]), this), 2 + i, 0);
        xyz_[i] = field(this, ids[i]);
        grid->addWidget(xyz_[i], 2 + i, 1, 1, 2);
        // Leaving any of the three fields tries to set the last control point from all three.
        connect(xyz_[i], &QLineEdit::editingFinished, this, &CRoadDialog::typedPoint);
    }
    top->addLayout(grid);

    auto* points = new QHBoxLayout;
    connect(formButton(this, points, "次入力", "roadNext"), &QPushButton::clicked, this, &CRoadDialog::nextInput);
    connect(formButton(this, points, "点取消", "roadCancelPoint"), &QPushButton::clicked, this, &CRoadDialog::cancelPoint);
    top->addLayout(points);

    auto* sectionRow = new QHBoxLayout;
    connect(formButton(this, sectionRow, "断面選択...", "roadSection"), &QPushButton::clicked, this,
            &CRoadDialog::chooseSection);
    // Read-only: the name changes only through refresh from the model.
    section_ = field(this, "roadSectionName", QString::fromUtf8(ROAD_NO_SECTION));
    section_->setReadOnly(true);
    sectionRow->addWidget(section_);
    top->addLayout(sectionRow);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(QString::fromUtf8("幅"), this));
    width_ = field(this, "roadWidth", "0");
    sizes->addWidget(width_);
    sizes->addWidget(new QLabel(QString::fromUtf8("高さ"), this));
    height_ = field(this, "roadHeight", "0");
    sizes->addWidget(height_);
    sizes->addWidget(new QLabel("m", this));
    top->addLayout(sizes);

    auto* run = new QHBoxLayout;
    connect(formButton(this, run, "実行", "roadExecute"), &QPushButton::clicked, this, &CRoadDialog::execute);
    connect(formButton(this, run, "取消", "roadCancel"), &QPushButton::clicked, this, &CRoadDialog::cancelRoad);
    connect(formButton(this, run, "閉じる", "roadClose"), &QPushButton::clicked, this, &CRoadDialog::reject);
    top->addLayout(run);

    // refresh sets the index under a QSignalBlocker, so this runs only when the user picks a kind,
    // not when the model is shown.
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
        roadSetPathType(model_, index == 0 ? ROAD_PATH_POLYLINE : ROAD_PATH_SPLINE, hooks_.ground);
        changed();
    });
    // Ground following changes the heights of the curve, so it is recomputed and any built road
    // counts as stale.
    connect(ground_, &QCheckBox::toggled, this, [this](bool on) {
        model_.groundFollow = on;
        offset_->setEnabled(on);
        model_.built = false;
        roadRecomputeCurve(model_, hooks_.ground);
        changed();
    });
    // Bad text is reported and the field returns to the model's offset; an unchanged value returns
    // early, so merely leaving the field neither recomputes nor redraws.
    connect(offset_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> v = number(offset_);
        if (!v) {
            uiMessageBox("地面からの高さ「" + offset_->text().toStdString() + "」は数ではありません。",
                         roadWindowTitle(mode_), MbButtons::Ok, MbIcon::Exclamation);
            offset_->setText(fixed(model_.groundOffset));
            return;
        }
        if (*v == model_.groundOffset) return;
        model_.groundOffset = *v;
        model_.built = false;
        roadRecomputeCurve(model_, hooks_.ground);
        changed();
    });
}

// The plan view is opened here and closed again in hideEvent, one open for each time the window is
// shown.
void CRoadDialog::open() {
    refresh();
    changed();
    show();
    raise();
    activateWindow();
    planView_->open();
}

// Fields first, then the host's sketch, then this window's own plan view.
void CRoadDialog::changed() {
    refresh();
    if (hooks_.sketchChanged) hooks_.sketchChanged();
    planView_->redraw();
}

void CRoadDialog::refresh() {
    // The coordinate fields show the last control point, or stay empty when there is none.
    const D3Vector* last = model_.controls.empty() ? nullptr : &model_.controls.back();
    for (int i = 0; i < 3; ++i) {
        // A field being typed in is left alone, so a refresh does not overwrite a half-typed
        // value.
        if (xyz_[i]->hasFocus()) continue;
        xyz_[i]->setText(last ? fixed(i == 0 ? last->x : i == 1 ? last->y : last->z) : QString());
    }
    section_->setText(u8(model_.sectionName.empty() ? std::string(ROAD_NO_SECTION) : model_.sectionName));
    const QSignalBlocker block(type_);
    type_->setCurrentIndex(model_.pathType == ROAD_PATH_POLYLINE ? 0 : 1);
}

void CRoadDialog::takePick(double x, double y) {
    // Snapped to the grid of the window's own view.
    if (grid_->isChecked()) planView_->snapToGrid(x, y);
    // A refused pick only beeps; built is cleared and the window updated either way.
    if (!roadPick(model_, x, y, hooks_.ground) && hooks_.beep) hooks_.beep();
    model_.built = false;
    changed();
}

void CRoadDialog::nextInput() {
    // When the next input is refused the window beeps and nothing is redrawn.
    if (!roadNextInput(model_)) {
        if (hooks_.beep) hooks_.beep();
        return;
    }
    changed();
}

void CRoadDialog::cancelPoint() {
    roadCancelPoint(model_, hooks_.ground);
    changed();
}

void CRoadDialog::typedPoint() {
    D3Vector p;
    double* v[3] = {&p.x, &p.y, &p.z};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> n = number(xyz_[i]);
        // A field left empty or half typed waits for the rest.
        if (!n) return;
        *v[i] = *n;
    }
    // All three fields parsed, e.g. x=1, y=2, z=3; if that equals the last control point exactly
    // nothing changes, so leaving a field unedited does not mark the road unbuilt.
    if (!model_.controls.empty()) {
        const D3Vector& last = model_.controls.back();
        if (last.x == p.x && last.y == p.y && last.z == p.z) return;
    }
    roadSetLastPoint(model_, p, hooks_.ground);
    model_.built = false;
    changed();
}

// A list that cannot be read ends here with no dialog; an empty list still opens it, and OK with
// nothing selected then leads to the file dialog.
void CRoadDialog::chooseSection() {
    const std::optional<std::vector<std::string>> entries = roadReadSectionList(mode_);
    if (!entries) return;
    QDialog dialog(this);
    dialog.setObjectName("sectionListDialog");
    dialog.setWindowTitle(QString::fromUtf8(roadSectionListTitle(mode_)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("sectionList");
    for (const std::string& e : *entries)
        list->addItem(u8(e));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Cancel or closing the list dialog leaves the section as it was.
    if (dialog.exec() != QDialog::Accepted) return;
    const QListWidgetItem* item = list->currentItem();
    // The current item may be unselected; only a selected one counts, otherwise the empty string
    // asks for a file.
    takeSectionChoice(item && item->isSelected() ? item->text().toStdString() : std::string());
}

// A chosen name replaces the section and marks the road unbuilt; only the fields refresh, since
// the path itself is unchanged.
void CRoadDialog::takeSectionChoice(const std::string& chosen) {
    if (!chosen.empty()) {
        model_.sectionName = chosen;
        model_.built = false;
        refresh();
        return;
    }
    // Nothing chosen: a section file of the geometry directory joins the list.
    if (!hooks_.askFile) return;
    // The file dialog starts in the master geometry directory, or with no start folder when there
    // is none.
    const std::optional<std::string> dir = roadMasterGeometryDir();
    const std::string file = hooks_.askFile(false, "断面ファイル", kSectionFilter, "geo", dir.value_or(""));
    if (file.empty()) return;
    const std::optional<std::string> list = roadSectionListPath(mode_);
    // The file only joins the mode's list; the model's section stays as it was until an entry is
    // chosen from the list.
    if (list) sectionListAdd(*list, file);
}

// On failure the message is shown and focus goes to the first bad field, width before height.
bool CRoadDialog::readSizes() {
    const std::optional<double> w = number(width_), h = number(height_);
    if (!w || !h) {
        uiMessageBox(std::string("幅と高さは数で指定して下さい (0 は断面の大きさのまま)。"), roadWindowTitle(mode_),
                     MbButtons::Ok, MbIcon::Exclamation);
        (w ? height_ : width_)->setFocus();
        return false;
    }
    // The model changes only when both parse, so a bad height also leaves the old width.
    model_.width = *w;
    model_.height = *h;
    return true;
}

bool CRoadDialog::execute() {
    // A road taken back by the main window's undo may be built again.
    if (model_.built && !roadExists(model_)) model_.built = false;
    if (model_.built) return false;
    // Width and height are read only when the section name contains a dot; otherwise the model
    // keeps its earlier sizes.
    if (model_.sectionName.find('.') != std::string::npos && !readSizes()) return false;
    D3Group* road = nullptr;
    const std::string sectionPath = roadSectionFilePath(model_.sectionName);
    // road is captured by reference so the result is still seen after the history hook has run
    // build.
    auto build = [this, &road, &sectionPath] {
        road = roadExecute(model_, sectionPath, hooks_.root ? hooks_.root() : nullptr);
    };
    // With a history hook the build is one step labelled by mode; without one it runs directly.
    if (hooks_.change)
        hooks_.change(mode_ == RoadMode::River ? "河川生成" : "道路生成", build);
    else
        build();
    changed();
    // True only when roadExecute returned a group.
    return road != nullptr;
}

bool CRoadDialog::cancelRoad() {
    bool removed = false;
    auto remove = [this, &removed] { removed = roadCancel(model_); };
    // A history step is recorded only when a road exists; otherwise remove runs directly and
    // leaves no step in the history.
    if (hooks_.change && roadExists(model_))
        hooks_.change(mode_ == RoadMode::River ? "河川取消" : "道路取消", remove);
    else
        remove();
    changed();
    return removed;
}

void CRoadDialog::loadPath() {
    if (!hooks_.askFile) return;
    const std::string file = hooks_.askFile(false, "軌跡読込", kPathFilter, "geo", "");
    if (file.empty()) return;
    // pathFile_ changes only when loading succeeded; the window redraws either way.
    if (roadLoadCentreLine(model_, file, hooks_.ground)) pathFile_ = file;
    changed();
}

void CRoadDialog::savePathAs() {
    if (!hooks_.askFile) return;
    const std::string file = hooks_.askFile(true, "軌跡保存", kPathFilter, "geo", "");
    // An empty name from a cancelled dialog or a failed save keeps the old pathFile_.
    if (!file.empty() && roadSaveCentreLine(model_, file)) pathFile_ = file;
}

// With no file remembered yet, saving works like save as.
void CRoadDialog::savePath() {
    if (pathFile_.empty())
        savePathAs();
    else
        roadSaveCentreLine(model_, pathFile_);
}

// Closing from the title bar goes through reject, like the "閉じる" button.
void CRoadDialog::closeEvent(QCloseEvent* event) {
    reject();
    event->accept();
}

void CRoadDialog::hideEvent(QHideEvent* event) {
    // The sketch belongs to the open window.
    if (hooks_.sketchChanged) hooks_.sketchChanged();
    // Closing the window deletes its view's draw area (a window minimised keeps it).
    if (!event->spontaneous()) planView_->close();
    QDialog::hideEvent(event);
}
