/*
 * Builds the dialogs for the six solids, the two sweeps and the polyline, and registers their
 * commands in installSolidWindows. A solid dialog copies its fields to a SolidForm with form() and
 * back with setForm(); unreadable fields become NaN so that the core's checks refuse them. While a
 * solid dialog is visible and accepts picks, a click in a view is converted to a world point,
 * snapped to the grid when the grid is on, and written into the group of fields whose check box is
 * marked. OK and Run first make the main window's draw area current, then hand the form or file
 * names to the core, and close only when something was created. Replacing the document closes the
 * open solid and polyline dialogs and sets the shell mode to idle.
 */
#include "app/qt/solid_dialogs.h"

#include "app/qt/form_widgets.h"
#include "app/core/app_core.h"
#include "app/core/main_state.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/vistra_view.h"
#include "env/store/datastore.h"
#include "platform/paths.h"
#include "render/binding.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A field's number; NaN when it holds none, so that the dialog's checks refuse it.
double numberIn(const QLineEdit* field) {
    // Surrounding spaces are ignored; text that is no number gives NaN, and so does an infinite
    // result.
    bool ok = false;
    const double v = field->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

QString numberText(double v) {
    // A NaN or infinite value shows as an empty field, which form() reads back as NaN again.
    if (!std::isfinite(v)) return QString();
    // As many digits as the value needs, without a trailing tail of zeros.
    return QString::number(v, 'g', 12);
}

// The draw area of the main window, current for the work that follows.
bool assignFrameArea(CMainFrame& frame) {
    // Returns false when the main window has no GLX window or the assignment fails; callers go on
    // either way.
    GlxWindow* glx = frame.view()->drawingFrame()->glxWindow();
    return glx && wg3AssignDrawarea(glx);
}

// The labels of a dialog's rows: the first point, the second, the first and second length, N.
struct Rows {
    const char* first;
    const char* second;
    const char* length1;
    const char* length2;
    bool corners;
};
// A null label means that row is not built; the box has no lengths, and only the prism and pyramid
// get a corner count; an unknown kind builds only an unlabelled first point.
Rows rowsOf(int kind) {
    switch (kind) {
    case SOLID_BOX: return {"原点", "大きさ (幅・奥行・高さ)", nullptr, nullptr, false};
    case SOLID_SPHERE: return {"中心", nullptr, "半径 R", nullptr, false};
    case SOLID_CYLINDER: return {"下面の中心", "上面の中心", "半径 R", nullptr, false};
    case SOLID_CONE: return {"下面の中心", "上面の中心", "下円半径 R1", "上円半径 R2", false};
    case SOLID_PRISM: return {"下面の中心", "上面の中心", "中心から角までの長さ L", nullptr, true};
    case SOLID_PYRAMID: return {"下面の中心", "上面の中心", "下面の中心から角まで L1", "上面の中心から角まで L2", true};
    default: return {"", nullptr, nullptr, nullptr, false};
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The six solids

CSolidDialog::CSolidDialog(int kind, AppCore& core, CMainFrame& frame)
    : QDialog(&frame), kind_(kind), core_(core), frame_(frame) {
    // The kind number is part of the object name, so each of the six dialogs has its own name.
    setObjectName(QString("solidDialog%1").arg(kind));
    setWindowTitle(QString::fromUtf8(solidCaption(kind)));
    // The dialog is modeless, so the views stay clickable for picks while it is open.
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Row 0 holds the X, Y and Z headings over columns 2 to 4; column 0 holds the check boxes and
    // column 1 the labels.
    const char* axes[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(axes[c]), this), 0, c + 2, Qt::AlignHCenter);
    const Rows rows = rowsOf(kind);
    int row = 1;
    // A check box beside each group of fields chooses what a click in a view fills; one at a time.
    auto selector = [this, grid](int k, int r) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString("selector%1").arg(k));
        box->setToolTip(QString::fromUtf8("平面図・立面図でクリックした点でこの値を決める"));
        grid->addWidget(box, r, 0);
        selectors_[static_cast<std::size_t>(k)] = box;
        // Checking one box unchecks all the others; unchecking leaves none marked, and form() then
        // reports -1.
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            if (on) {
                for (std::size_t j = 0; j < selectors_.size(); ++j)
                    if (selectors_[j] && static_cast<int>(j) != k) selectors_[j]->setChecked(false);
            }
        });
    };
    // Each of the three fields gets an object name made of the id and the axis, for example
    // "firstX".
    auto pointRow = [&](const char* label, const char* id, std::array<QLineEdit*, 3>& fields, int k) {
        selector(k, row);
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 1);
        for (int c = 0; c < 3; ++c) {
            fields[static_cast<std::size_t>(c)] = addField(QString("%1%2").arg(id, axes[c]).toLatin1().constData());
            grid->addWidget(fields[static_cast<std::size_t>(c)], row, c + 2);
        }
        ++row;
    };
    // A negative `k` builds the row without a check box, as for the corner count and the name.
    auto valueRow = [&](const char* label, const char* id, int k) {
        if (k >= 0) selector(k, row);
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 1);
        QLineEdit* field = addField(id);
        grid->addWidget(field, row, 2);
        ++row;
        return field;
    };
    // The first point is built for every kind; the other rows only when rowsOf names them.
    pointRow(rows.first, "first", first_, SELECT_FIRST_POINT);
    if (rows.second) {
        // For the box the second row is a size, so copying x and y would make no sense there.
        if (kind != SOLID_BOX) {
            // The arrows copy x and y between the two centres (the axis stays upright).
            auto* arrows = new QHBoxLayout;
            connect(formButton(this, arrows, "↓", "downButton"), &QPushButton::clicked, this, [this] { copyDown(); });
            connect(formButton(this, arrows, "↑", "upButton"), &QPushButton::clicked, this, [this] { copyUp(); });
            arrows->addStretch();
            // The arrows take a row of their own spanning the three value columns, so the second
            // point falls on the next row.
            grid->addLayout(arrows, row++, 2, 1, 3);
        }
        pointRow(rows.second, "second", second_, SELECT_SECOND_POINT);
    }
    if (rows.length1) length1_ = valueRow(rows.length1, "length1", SELECT_FIRST_LENGTH);
    if (rows.length2) length2_ = valueRow(rows.length2, "length2", SELECT_SECOND_LENGTH);
    if (rows.corners) corners_ = valueRow("角の数 N", "corners", -1);
    name_ = valueRow("グループ名", "nameField", -1);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    QPushButton* okButton = formButton(this, buttons, "OK", "okButton");
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(formButton(this, buttons, "キャンセル", "cancelButton"), &QPushButton::clicked, this, [this] { reject(); });
    connect(formButton(this, buttons, "ヘルプ", "helpButton"), &QPushButton::clicked, this, [this] { showHelp(); });
    top->addLayout(buttons);
    // The fields start from the kind's defaults, and open later keeps whatever values have been
    // typed since.
    setForm(solidDefaults(kind));
}

// Fields are owned by the dialog and placed by the caller; the minimum width keeps twelve-digit
// values readable.
QLineEdit* CSolidDialog::addField(const char* id) {
    auto* field = new QLineEdit(this);
    field->setObjectName(id);
    field->setMinimumWidth(80);
    return field;
}

// The typed values are kept; only the name is replaced by what openSolidWindow returns, and picks
// go to the first point again.
void CSolidDialog::open() {
    SolidForm f = form();
    f.name = openSolidWindow(core_, kind_);
    f.selector = SELECT_FIRST_POINT;
    setForm(f);
    // The menus are refreshed after openSolidWindow, in case it changed what they allow.
    frame_.updateMenus();
    show();
    raise();
    activateWindow();
}

// Rows that were not built leave the SolidForm defaults untouched, for example the second point of
// a sphere.
SolidForm CSolidDialog::form() const {
    SolidForm f;
    f.kind = kind_;
    f.first = {numberIn(first_[0]), numberIn(first_[1]), numberIn(first_[2])};
    if (second_[0]) f.second = {numberIn(second_[0]), numberIn(second_[1]), numberIn(second_[2])};
    if (length1_) f.length1 = numberIn(length1_);
    if (length2_) f.length2 = numberIn(length2_);
    if (corners_) f.corners = numberIn(corners_);
    f.name = name_->text().toStdString();
    // -1 stays when no box is checked; otherwise the index of the checked box is taken.
    f.selector = -1;
    for (std::size_t k = 0; k < selectors_.size(); ++k)
        if (selectors_[k] && selectors_[k]->isChecked()) f.selector = static_cast<int>(k);
    return f;
}

// Coordinates are written axis by axis; `second_[0]` being null is the sign that the kind has no
// second point.
void CSolidDialog::setForm(const SolidForm& f) {
    for (int c = 0; c < 3; ++c) {
        const double a[] = {f.first.x, f.first.y, f.first.z};
        const double b[] = {f.second.x, f.second.y, f.second.z};
        first_[static_cast<std::size_t>(c)]->setText(numberText(a[c]));
        if (second_[0]) second_[static_cast<std::size_t>(c)]->setText(numberText(b[c]));
    }
    if (length1_) length1_->setText(numberText(f.length1));
    if (length2_) length2_->setText(numberText(f.length2));
    if (corners_) corners_->setText(numberText(f.corners));
    name_->setText(qs(f.name));
    // Marking the boxes one after another leaves exactly `f.selector` checked, or none when it is
    // -1.
    for (std::size_t k = 0; k < selectors_.size(); ++k)
        if (selectors_[k]) selectors_[k]->setChecked(static_cast<int>(k) == f.selector);
}

bool CSolidDialog::pick(int viewCode, const D3Vector& point) {
    // Fields without a number keep their text: only the picked group of fields is written.
    SolidForm f = form();
    // solidPick decides from the view and the selector whether the click applies; when it does
    // not, no field changes.
    if (!solidPick(f, viewCode, point)) return false;
    const std::string name = name_->text().toStdString();
    const auto keep = [](QLineEdit* field, double v) {
        if (field && std::isfinite(v)) field->setText(numberText(v));
    };
    // Only the selected group is written, and a null field or a non-finite value is skipped; any
    // selector other than the first three goes to the second length.
    if (f.selector == SELECT_FIRST_POINT)
        for (int c = 0; c < 3; ++c) keep(first_[static_cast<std::size_t>(c)], c == 0 ? f.first.x : c == 1 ? f.first.y : f.first.z);
    else if (f.selector == SELECT_SECOND_POINT)
        for (int c = 0; c < 3; ++c) keep(second_[static_cast<std::size_t>(c)], c == 0 ? f.second.x : c == 1 ? f.second.y : f.second.z);
    else if (f.selector == SELECT_FIRST_LENGTH)
        keep(length1_, f.length1);
    else
        keep(length2_, f.length2);
    return true;
}

void CSolidDialog::ok() {
    // The main window's draw area is made current before creating, even when this dialog has
    // focus.
    assignFrameArea(frame_);
    const CreateResult result = createSolidFromForm(core_, form());
    // The menus are refreshed whatever the result, as the attempt may have changed the state.
    frame_.updateMenus();
    if (result != CreateResult::Created) {
        // A trimmed name shows as it was taken.
        if (result != CreateResult::Refused) name_->setText(qs(generatorRequest().name));
        return;
    }
    // Only a created solid redraws and closes the window; otherwise it stays open with the user's
    // values.
    frame_.redraw();
    hide();
}

// Only x and y are copied, so each centre keeps its own height.
void CSolidDialog::copyDown() {
    // The texts are copied as typed, so that a field without a number stays so.
    second_[0]->setText(first_[0]->text());
    second_[1]->setText(first_[1]->text());
}

void CSolidDialog::copyUp() {
    first_[0]->setText(second_[0]->text());
    first_[1]->setText(second_[1]->text());
}

void CSolidDialog::showHelp() { showWindowHelp(solidHelpFile(kind_), solidCaption(kind_)); }

// Escape, the close button and Cancel all come here, so the core is told the window closed before
// Qt hides it.
void CSolidDialog::reject() {
    closeSolidWindow(core_, kind_);
    frame_.updateMenus();
    QDialog::reject();
}


// ---------------------------------------------------------------------------------------------------
// The sweeps

CSweepDialog::CSweepDialog(int kind, AppCore& core, CMainFrame& frame)
    : QDialog(&frame), kind_(kind), core_(core), frame_(frame) {
    setObjectName(kind == SWEEP_TWO_FACES ? "sweepTwoFacesDialog" : "sweepAlongPathDialog");
    setWindowTitle(QString::fromUtf8(kind == SWEEP_TWO_FACES ? "掃引体（二面）作成" : "掃引体１面作成"));
    // The sweep dialogs are modal, unlike the solid and polyline dialogs.
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The first row of labels is for a sweep along a path, the second for two faces; `kind ==
    // SWEEP_TWO_FACES` picks the row.
    const char* labels[2][2] = {{"断面ファイル", "経路ファイル"}, {"第一断面ファイル", "第二断面ファイル"}};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[kind == SWEEP_TWO_FACES][i]), this), i, 0);
        auto* field = new QLineEdit(this);
        field->setObjectName(i == 0 ? "firstFile" : "secondFile");
        field->setMinimumWidth(200);
        grid->addWidget(field, i, 1);
        files_[static_cast<std::size_t>(i)] = field;
        auto* chooseButton = new QPushButton(QString::fromUtf8("選択"), this);
        chooseButton->setObjectName(i == 0 ? "firstChoose" : "secondChoose");
        chooseButton->setAutoDefault(false);
        grid->addWidget(chooseButton, i, 2);
        // `i` is captured by value, so each button fills its own field.
        connect(chooseButton, &QPushButton::clicked, this, [this, i] { choose(i); });
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    connect(formButton(this, buttons, "実行", "runButton"), &QPushButton::clicked, this, [this] { run(); });
    connect(formButton(this, buttons, "キャンセル", "cancelButton"), &QPushButton::clicked, this, [this] { reject(); });
    connect(formButton(this, buttons, "ヘルプ", "helpButton"), &QPushButton::clicked, this, [this] {
        // The help text is chosen by kind and titled with the current window title.
        showWindowHelp(kind_ == SWEEP_TWO_FACES ? "Primswp2.txt" : "Primswp1.txt", windowTitle().toStdString());
    });
    top->addLayout(buttons);
}

void CSweepDialog::open() {
    show();
    raise();
    activateWindow();
}

void CSweepDialog::setNames(const QString& first, const QString& second) {
    files_[0]->setText(first);
    files_[1]->setText(second);
}

void CSweepDialog::choose(int field) {
    FileRequest request;
    request.kind = FileRequest::Kind::Open;
    request.title = windowTitle().toStdString();
    // The file dialog starts in the sweep directory, or with "" when none is set.
    request.start = sweepDirectory().value_or("");
    request.filter = "形状ファイル (*.geo)";
    request.suffix = "geo";
    const std::string path = core_.askFileName(request);
    // Only the file name without its directory goes into the field; a cancelled dialog leaves the
    // field as it was.
    if (!path.empty()) files_[static_cast<std::size_t>(field)]->setText(qs(platform::fileNamePart(path)));
}

void CSweepDialog::run() {
    assignFrameArea(frame_);
    // The names are trimmed before runSweepCommand sees them, so stray spaces around a typed name
    // do not count.
    const SweepResult result = runSweepCommand(core_, kind_, files_[0]->text().trimmed().toStdString(),
                                               files_[1]->text().trimmed().toStdString());
    frame_.updateMenus();
    // On any result other than Created the dialog stays open with its names.
    if (result != SweepResult::Created) return;
    frame_.redraw();
    accept();
}

// ---------------------------------------------------------------------------------------------------
// The polyline

CPolylineDialog::CPolylineDialog(AppCore& core, CMainFrame& frame) : QDialog(&frame), core_(core), frame_(frame) {
    setObjectName("polylineDialog");
    setWindowTitle(QString::fromUtf8("原始図形生成（線）"));
    setModal(false);
    // The shared line table is cleared once when the dialog is built; open then prepares it with
    // lineTableOpen.
    lineTableClear(lineTable());
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [&](const char* text) { grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0); };
    label("頂点番号");
    number_ = new QLabel(this);
    number_->setObjectName("vertexNumber");
    grid->addWidget(number_, row++, 1);
    label("頂点数");
    count_ = new QLineEdit(this);
    count_->setObjectName("countField");
    grid->addWidget(count_, row++, 1);
    // Leaving the count field, by Enter or by focus moving away, lets the table take the new
    // vertex count.
    connect(count_, &QLineEdit::editingFinished, this, [this] { countLeft(); });
    label("線分数");
    segments_ = new QLabel(this);
    segments_->setObjectName("segmentCount");
    grid->addWidget(segments_, row++, 1);
    const char* axes[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        label(axes[c]);
        auto* field = new QLineEdit(this);
        field->setObjectName(QString("vertex%1").arg(axes[c]));
        grid->addWidget(field, row++, 1);
        xyz_[static_cast<std::size_t>(c)] = field;
    }
    label("線の名前");
    name_ = new QLineEdit(this);
    name_->setObjectName("nameField");
    grid->addWidget(name_, row++, 1);
    top->addLayout(grid);
    auto* steps = new QHBoxLayout;
    connect(formButton(this, steps, "↑", "upButton"), &QPushButton::clicked, this, [this] { up(); });
    connect(formButton(this, steps, "↓", "downButton"), &QPushButton::clicked, this, [this] { down(); });
    connect(formButton(this, steps, "次入力", "nextButton"), &QPushButton::clicked, this, [this] { next(); });
    connect(formButton(this, steps, "点削除", "deleteButton"), &QPushButton::clicked, this, [this] { deletePoint(); });
    top->addLayout(steps);
    auto* buttons = new QHBoxLayout;
    connect(formButton(this, buttons, "OK", "okButton"), &QPushButton::clicked, this, [this] { ok(); });
    connect(formButton(this, buttons, "キャンセル", "cancelButton"), &QPushButton::clicked, this, [this] { reject(); });
    connect(formButton(this, buttons, "ヘルプ", "helpButton"), &QPushButton::clicked, this,
            [] { showWindowHelp("Primline.txt", "原始図形生成（線）"); });
    top->addLayout(buttons);
}

// The table is prepared first, then lineShow fills the fields that display puts on screen.
void CPolylineDialog::open() {
    lineTableOpen(lineTable());
    LineFields f;
    lineShow(lineTable(), f);
    display(f);
    QDialog::show();
    raise();
    activateWindow();
}

// The name is not part of LineFields; ok writes it into the table itself.
LineFields CPolylineDialog::fields() const {
    return LineFields{count_->text().toStdString(), xyz_[0]->text().toStdString(), xyz_[1]->text().toStdString(),
                      xyz_[2]->text().toStdString()};
}

// The vertex number, the segment count and the name come from the table; the other fields come
// from `f`.
void CPolylineDialog::display(const LineFields& f) {
    const LineTable& table = lineTable();
    number_->setText(QString::number(table.current));
    count_->setText(qs(f.count));
    segments_->setText(QString::number(lineSegmentCount(table)));
    xyz_[0]->setText(qs(f.x));
    xyz_[1]->setText(qs(f.y));
    xyz_[2]->setText(qs(f.z));
    name_->setText(qs(table.name));
}

// Each step button reads the fields as typed, lets the table act on them and shows what the table
// hands back, so typed values go in before the current vertex moves.
void CPolylineDialog::up() {
    LineFields f = fields();
    lineUp(lineTable(), f);
    display(f);
}

void CPolylineDialog::down() {
    LineFields f = fields();
    lineDown(lineTable(), f);
    display(f);
}

void CPolylineDialog::next() {
    LineFields f = fields();
    lineNext(lineTable(), f);
    display(f);
}

void CPolylineDialog::deletePoint() {
    LineFields f = fields();
    lineDelete(lineTable(), f);
    display(f);
}

// Only the count and the segment count are refreshed; the coordinate fields keep what was typed.
void CPolylineDialog::countLeft() {
    LineFields f = fields();
    lineCountLeft(lineTable(), f);
    count_->setText(qs(f.count));
    segments_->setText(QString::number(lineSegmentCount(lineTable())));
}

void CPolylineDialog::ok() {
    // The name goes into the table first because fields() does not carry it.
    lineTable().name = name_->text().toStdString();
    assignFrameArea(frame_);
    const LineOkResult result = createLineCommand(core_, lineTable(), fields());
    frame_.updateMenus();
    // A line not created leaves the dialog open.
    if (result != LineOkResult::Created) return;
    frame_.redraw();
    accept();
}

// ---------------------------------------------------------------------------------------------------

void installSolidWindows(CMainFrame& frame) {
    AppCore& core = frame.core();
    // The same rule enables every command made here: no edit running and a document open.
    auto available = [&core] { return !core.editing() && core.document().isOpen(); };
    std::vector<CSolidDialog*> solids;
    // SOLID_FIRST to SOLID_LAST inclusive, one dialog and one command per kind.
    for (int kind = SOLID_FIRST; kind <= SOLID_LAST; ++kind) {
        auto* window = new CSolidDialog(kind, core, frame);
        window->setProperty("helpCommand", solidCommand(kind));
        solids.push_back(window);
        core.commands().add(solidCommand(kind), [window] { window->open(); }, available);
    }
    for (int kind : {SWEEP_ALONG_PATH, SWEEP_TWO_FACES}) {
        auto* window = new CSweepDialog(kind, core, frame);
        // The property holds the same command number that opens the window.
        const int id = kind == SWEEP_TWO_FACES ? cmd::SweepTwoFaces : cmd::SweepAlongPath;
        window->setProperty("helpCommand", id);
        core.commands().add(id, [window] { window->open(); }, available);
    }
    auto* line = new CPolylineDialog(core, frame);
    line->setProperty("helpCommand", cmd::Polyline);
    core.commands().add(cmd::Polyline, [line] { line->open(); }, available);

    // While a solid's dialog is open, a click in a plan or elevation view fills its selected fields.
    frame.addClickHandler([&core, solids](QPoint position) {
        for (CSolidDialog* window : solids) {
            if (!window->isVisible() || !solidWindowTakesPicks(core, window->kind())) continue;
            D3Vector point;
            if (g3WindowToWorld(position.x(), position.y(), point)) {
                // Snapping rounds each coordinate to the nearest grid step: with spacing 0.5, x =
                // 1.3 gives round(2.6) = 3, so 1.5.
                if (g3GetFlag(G3_FLAG_GRID) && g3GetGridSpace() > 0) {
                    const double s = g3GetGridSpace();
                    point = {std::round(point.x / s) * s, std::round(point.y / s) * s, std::round(point.z / s) * s};
                }
                // The view mode is passed as the view code, so solidPick knows whether the click
                // came from a plan or an elevation.
                window->pick(g3GetViewMode(), point);
            }
            return true;
        }
        // No visible solid dialog took picks, so the click is left to the other handlers.
        return false;
    });
    // Another document closes the dialogs: their names and mode belong to the one that went.
    core.document().addReplacedListener([&core, solids, line] {
        for (CSolidDialog* window : solids)
            if (window->isVisible()) window->cancel();
        if (line->isVisible()) line->hide();
        // The shell mode goes back to idle even when no dialog was open.
        core.document().state().shellMode = SHELL_MODE_IDLE;
    });
}
