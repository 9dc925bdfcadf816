/*
 * Lets the user make planes from points picked in the window's own plan view, and edit or save
 * faces chosen in the main view. Picks set the moving point in model_; the point buttons edit the
 * point list; 実行 copies the form into model_ and hands it with a PlaneTarget to planeExecute.
 * Every step that changes the document runs inside hooks_.change under a label, so it becomes one
 * change in the history; without that hook, execute and undo run directly, but the face menu
 * entries do nothing. After each change, changed() updates the texts and buttons, tells the shell
 * the sketch changed, and redraws the plan view.
 */
#include "app/qt/plane_dialog.h"

#include "app/qt/form_widgets.h"
#include "app/qt/plan_view.h"
#include "app/core/main_state.h"
#include "env/config/message_catalogue.h"
#include "generators/section_files.h"
#include "platform/files.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "平面作成";
const char* const kGeoFilter = "形状ファイル (*.geo *.GEO)";

// Every message here uses the window's caption with an exclamation icon and an OK button.
void say(const std::string& text) { uiMessageBox(text, kCaption, MbButtons::Ok, MbIcon::Exclamation); }

} // namespace

CPlaneDialog::CPlaneDialog(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName("planeDialog");
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* faces = menu->addMenu(QString::fromUtf8("面(&M)"));
    faces->addAction(QString::fromUtf8("面の削除"), this, &CPlaneDialog::deleteFace);
    faces->addAction(QString::fromUtf8("面を別グループにする"), this, &CPlaneDialog::faceToOwnGroup);
    faces->addAction(QString::fromUtf8("面をファイル保存する..."), this, &CPlaneDialog::saveSection);
    faces->addAction(QString::fromUtf8("面を裏返す"), this, &CPlaneDialog::reverseFace);
    faces->addSeparator();
    faces->addAction(QString::fromUtf8("終了"), this, &CPlaneDialog::reject);
    planView_ = new CPlanView(this);
    // true adds 初期表示 to the view's 表示 menu.
    planView_->addMenu(menu, true);
    QMenu* help = menu->addMenu(QString::fromUtf8("ヘルプ(&H)"));
    help->addAction(QString::fromUtf8("平面作成のヘルプ"), this, [] { showWindowHelp("Planewnd.txt", kCaption); });
    help->addAction(QString::fromUtf8("穴あけ (lobang) のヘルプ"), this, [] { showWindowHelp("Lobang.txt", kCaption); });
    top->setMenuBar(menu);
    top->addWidget(planView_, 1);
    connect(planView_, &CPlanView::picked, this, &CPlaneDialog::takePick);

    auto* options = new QGridLayout;
    ground_ = new QCheckBox(QString::fromUtf8("地面の属性"), this);
    ground_->setObjectName("planeGround");
    options->addWidget(ground_, 0, 0);
    grid_ = new QCheckBox(QString::fromUtf8("ｸﾞﾘｯﾄﾞ入力"), this);
    grid_->setObjectName("planeGrid");
    options->addWidget(grid_, 0, 1);
    solid_ = new QCheckBox(QString::fromUtf8("立体生成"), this);
    solid_->setObjectName("planeSolid");
    options->addWidget(solid_, 1, 0);
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(new QLabel(QString::fromUtf8("高さ"), this));
    height_ = new QLineEdit("0", this);
    height_->setObjectName("planeHeight");
    // Editable only while 立体生成 is checked, through the toggled connection below.
    height_->setEnabled(false);
    heightRow->addWidget(height_);
    heightRow->addWidget(new QLabel("m", this));
    options->addLayout(heightRow, 1, 1);
    file_ = new QCheckBox(QString::fromUtf8("ﾌｧｲﾙ生成"), this);
    file_->setObjectName("planeFile");
    options->addWidget(file_, 2, 0);
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName("planeFileName");
    // Read-only: only the file dialog opened by ﾌｧｲﾙ生成 fills it.
    fileName_->setReadOnly(true);
    options->addWidget(fileName_, 2, 1);
    options->addWidget(new QLabel(QString::fromUtf8("名称"), this), 3, 0);
    name_ = new QLineEdit(this);
    name_->setObjectName("planeName");
    name_->setToolTip(QString::fromUtf8("作るグループの名前 (同じ名前のグループがあれば加えます)。"
                                        "lobang: 選択した面に穴をあけます"));
    options->addWidget(name_, 3, 1);
    options->addWidget(new QLabel(QString::fromUtf8("断面の種類"), this), 4, 0);
    kind_ = new QComboBox(this);
    kind_->setObjectName("planeSectionKind");
    kind_->addItem(QString::fromUtf8("一般"));
    kind_->addItem(QString::fromUtf8("道路断面"));
    kind_->addItem(QString::fromUtf8("河川断面"));
    kind_->setToolTip(QString::fromUtf8("面をファイル保存するとき: 道路・河川断面は x-z 面の断面として書き、"
                                        "断面ファイルリストに加えます"));
    options->addWidget(kind_, 4, 1);
    top->addLayout(options);

    count_ = new QLabel(this);
    count_->setObjectName("planeCount");
    top->addWidget(count_);
    auto* points = new QHBoxLayout;
    connect(formButton(this, points, "次入力", "planeNext"), &QPushButton::clicked, this, &CPlaneDialog::nextInput);
    connect(formButton(this, points, "点取消", "planeCancelPoint"), &QPushButton::clicked, this,
            &CPlaneDialog::cancelPoint);
    connect(formButton(this, points, ">", "planeSavePoints"), &QPushButton::clicked, this, &CPlaneDialog::savePoints);
    connect(formButton(this, points, "<", "planeLoadPoints"), &QPushButton::clicked, this, &CPlaneDialog::loadPoints);
    top->addLayout(points);
    auto* run = new QHBoxLayout;
    connect(formButton(this, run, "実行", "planeExecute"), &QPushButton::clicked, this, &CPlaneDialog::execute);
    undo_ = formButton(this, run, "取消", "planeUndo");
    connect(undo_, &QPushButton::clicked, this, &CPlaneDialog::undo);
    next_ = formButton(this, run, "次作成", "planeNextCreate");
    connect(next_, &QPushButton::clicked, this, &CPlaneDialog::nextCreate);
    connect(formButton(this, run, "閉じる", "planeClose"), &QPushButton::clicked, this, &CPlaneDialog::reject);
    top->addLayout(run);

    connect(solid_, &QCheckBox::toggled, height_, &QWidget::setEnabled);
    // Unchecking clears the name; checking asks for a .geo file, starting in the road master
    // geometry directory when there is one. A cancel, or no askFile hook, unchecks the box with
    // its signals blocked, so the uncheck does not come back into this handler.
    connect(file_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            fileName_->clear();
            return;
        }
        const std::optional<std::string> dir = roadMasterGeometryDir();
        const std::string file =
            hooks_.askFile ? hooks_.askFile(true, "ﾌｧｲﾙ生成", kGeoFilter, "geo", dir.value_or("")) : std::string();
        if (file.empty()) {
            const QSignalBlocker block(file_);
            file_->setChecked(false);
            return;
        }
        fileName_->setText(QString::fromStdString(file));
    });
    // The count and the visibility of 取消 and 次作成 are set to match the empty model from the start.
    refresh();
}

void CPlaneDialog::open() {
    // The view is opened after show(), so its frame takes the laid-out size and its first redraw,
    // which needs the view visible, happens.
    changed();
    show();
    raise();
    activateWindow();
    planView_->open();
}

SectionKind CPlaneDialog::sectionKind() const {
    const int i = kind_->currentIndex();
    // Index 2 gives River; index 0 and any other index give Plain.
    return i == 1 ? SectionKind::Road : i == 2 ? SectionKind::River : SectionKind::Plain;
}

void CPlaneDialog::refresh() {
    // With 3 points and a moving point this reads "入力点 3 + 移動点".
    count_->setText(QString::fromUtf8("入力点 %1%2")
                        .arg(model_.points.size())
                        .arg(model_.moving ? QString::fromUtf8(" + 移動点") : QString()));
    undo_->setVisible(model_.executed);
    next_->setVisible(model_.executed);
    // The name is not overwritten while the user is typing in it.
    if (!name_->hasFocus()) name_->setText(QString::fromStdString(model_.name));
}

void CPlaneDialog::changed() {
    refresh();
    if (hooks_.sketchChanged) hooks_.sketchChanged();
    planView_->redraw();
}

void CPlaneDialog::takePick(double x, double y) {
    // Snapped to the grid of the window's own view.
    if (grid_->isChecked()) planView_->snapToGrid(x, y);
    // A pick replaces the moving point, with z 0, so repeated picks move one point instead of
    // adding points.
    model_.moving = PlanePoint{x, y, 0};
    changed();
}

bool CPlaneDialog::nextInput() {
    const bool taken = planeNextInput(model_);
    // The beep marks a 次入力 that took no point; the window is refreshed either way.
    if (!taken && hooks_.beep) hooks_.beep();
    changed();
    return taken;
}

void CPlaneDialog::cancelPoint() {
    planeCancelPoint(model_);
    changed();
}

bool CPlaneDialog::readOptions() {
    bool ok = true;
    // The height must be a number only when a solid is made; otherwise text such as "abc" is
    // stored as 0.
    const double h = height_->text().trimmed().toDouble(&ok);
    if (solid_->isChecked() && !ok) {
        say("高さ「" + height_->text().toStdString() + "」は数ではありません。");
        return false;
    }
    model_.height = ok ? h : 0;
    model_.makeSolid = solid_->isChecked();
    model_.groundAttribute = ground_->isChecked();
    model_.writeFile = file_->isChecked();
    model_.outputFile = fileName_->text().toStdString();
    model_.gridInput = grid_->isChecked();
    model_.name = name_->text().trimmed().toStdString();
    return true;
}

bool CPlaneDialog::execute() {
    if (!readOptions()) return false;
    PlaneTarget target;
    target.root = hooks_.root ? hooks_.root() : nullptr;
    // The face selected in the main view is taken only in hole mode, quietly, so no message
    // appears when there is none.
    if (planeIsHoleMode(model_)) {
        const SelectedFace s = selectedFace(true);
        target.selectedGroup = s.group;
        target.selectedFace = s.face;
        target.anythingSelected = s.anything;
    }
    bool built = false;
    // Whatever execute makes, merges or cuts, the document's change records.
    auto run = [this, &built, &target] { built = planeExecute(model_, target); };
    if (hooks_.change)
        hooks_.change("平面作成", run);
    else
        run();
    changed();
    return built;
}

bool CPlaneDialog::undo() {
    // Nothing can be undone before 実行, and no empty change is recorded.
    if (!model_.executed) return false;
    bool done = false;
    // The window's own undo is a change of its own in the document's history.
    auto run = [this, &done] { done = planeUndo(model_); };
    if (hooks_.change)
        hooks_.change("平面作成の取消", run);
    else
        run();
    changed();
    return done;
}

void CPlaneDialog::nextCreate() {
    planeNextCreate(model_);
    changed();
}

bool CPlaneDialog::savePoints() {
    // Empty when the point file's directory cannot be found; the message names TEMP_PATH.
    const std::optional<std::string> path = pointFilePath();
    if (!path) {
        say("一時ディレクトリ (TEMP_PATH) が環境にありません。");
        return false;
    }
    // The file is written atomically and then shown to the user as pnts.dat.
    if (!platform::writeFileAtomic(*path, pointFileText(sectionPoints(model_)))) {
        uiMessageBox(*path, "FILE開かず");
        return false;
    }
    uiShowTextFile(*path, "pnts.dat");
    return true;
}

bool CPlaneDialog::loadPoints() {
    const std::optional<std::string> path = pointFilePath();
    // A missing path and an unreadable file both end in the same message, naming the path or
    // pnts.dat.
    const std::optional<std::string> text = path ? platform::readFile(*path) : std::nullopt;
    if (!text) {
        uiMessageBox(path.value_or("pnts.dat"), "開かず");
        return false;
    }
    // A text that does not parse leaves the model as it was; a parsed one replaces all points and
    // drops the moving point.
    std::optional<std::vector<PlanePoint>> points = parsePointFile(*text);
    if (!points) {
        say(*path + " は点ファイルの形をしていません。");
        return false;
    }
    model_.points = std::move(*points);
    model_.moving.reset();
    changed();
    return true;
}

CPlaneDialog::SelectedFace CPlaneDialog::selectedFace(bool quiet) {
    SelectedFace s = hooks_.selection ? hooks_.selection() : SelectedFace{};
    // Without a face, a catalogue message is shown, with one id when something is selected and
    // another when nothing is.
    if (!quiet && !s.face) z3Message(s.anything ? 5339 : 5338);
    return s;
}

bool CPlaneDialog::deleteFace() {
    const SelectedFace s = selectedFace();
    if (!s.face) return false;
    bool done = false;
    auto run = [&s, &done] { done = planeDeleteFace(s.group, s.face); };
    // Without the change hook the face is left as it was and false is returned, the same as for
    // 面を別グループにする and 面を裏返す.
    if (hooks_.change) hooks_.change("面の削除", run);
    return done;
}

bool CPlaneDialog::faceToOwnGroup() {
    const SelectedFace s = selectedFace();
    if (!s.face) return false;
    D3Group* own = nullptr;
    auto run = [&s, &own] { own = planeFaceToOwnGroup(s.group, s.face); };
    if (hooks_.change) hooks_.change("面を別グループにする", run);
    return own != nullptr;
}

bool CPlaneDialog::reverseFace() {
    const SelectedFace s = selectedFace();
    if (!s.face) return false;
    bool done = false;
    auto run = [&s, &done] { done = planeReverseFace(s.group, s.face); };
    if (hooks_.change) hooks_.change("面を裏返す", run);
    return done;
}

bool CPlaneDialog::saveSection() {
    // The selected face in the face form; without one, the entered points in the point form.
    const SelectedFace s = hooks_.selection ? hooks_.selection() : SelectedFace{};
    const SectionKind kind = sectionKind();
    std::string text;
    // A selected face takes precedence over the entered points; its text is made from the face
    // alone.
    if (s.face) {
        text = planeFaceSectionText(*s.face);
    } else {
        const std::vector<PlanePoint> points = sectionPoints(model_);
        if (points.empty()) {
            say("点数不足");
            return false;
        }
        // The last argument is true for road and river sections and false for a plain one.
        text = sectionText(points, SectionSource::Points, kind != SectionKind::Plain);
    }
    // Either way, an empty text means too few points for a section, and nothing is asked or
    // written.
    if (text.empty()) {
        say("点数不足");
        return false;
    }
    // With no file hook the save ends quietly.
    if (!hooks_.askFile) return false;
    const std::optional<std::string> dir = roadMasterGeometryDir();
    const std::string file = hooks_.askFile(true, "面をファイル保存する", kGeoFilter, "geo", dir.value_or(""));
    if (file.empty()) return false;
    return planeWriteSection(file, text, kind);
}

void CPlaneDialog::hideEvent(QHideEvent* event) {
    // The shell is told on every hide, so the window's sketch can be taken off or drawn again.
    if (hooks_.sketchChanged) hooks_.sketchChanged();
    // Closing the window deletes its view's draw area (a window minimised keeps it).
    if (!event->spontaneous()) planView_->close();
    QDialog::hideEvent(event);
}
