/*
 * Runs the move, rotate and scale window over a MoveEdit held in edit_. start opens the edit and
 * remembers the serials of the path's links and groups. Every button but help re-checks those
 * serials first and abandons the edit if a group has gone. Each button calls one moveEdit*
 * function and then refreshes the fields, the texts, the highlight and the redraw through the
 * hooks. The twelve spin boxes hold the values only until apply reads them. The three check boxes
 * choose which row a click in the drawing frame fills.
 */
#include "app/qt/move_dialog.h"

#include "app/core/selection_info.h"
#include "app/core/main_state.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "render/view.h"
#include "geometry/model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Row r's spin boxes sit at fields_ indices r*3 .. r*3+2 in X, Y, Z order; the centre's Y, for
// example, is 3*3+1 = 10.
enum Row { ROW_TRANSLATE = 0, ROW_ROTATE = 1, ROW_SCALE = 2, ROW_CENTRE = 3 };

// The core texts end their lines with CRLF; the panes get plain LF so that no stray carriage
// returns show.
QString fromCrLf(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    return s;
}

} // namespace

// Builds the window top to bottom: the two read-only texts, the 4×3 grid of values with its click
// boxes, then two rows of buttons. No edit is open until start is called.
CMoveDialog::CMoveDialog(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("moveDialog");
    setWindowTitle(QString::fromUtf8("移動、回転、スケール"));
    setModal(false);
    auto* top = new QVBoxLayout(this);

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QString::fromUtf8("選択名称"), this), 0, 0);
    selection_ = new QPlainTextEdit(this);
    selection_->setObjectName("selectionText");
    selection_->setReadOnly(true);
    // Sized for two text lines plus a margin; the effect pane below gets four.
    selection_->setFixedHeight(selection_->fontMetrics().lineSpacing() * 2 + 16);
    selection_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texts->addWidget(selection_, 0, 1);
    texts->addWidget(new QLabel(QString::fromUtf8("操作の影響"), this), 1, 0);
    effect_ = new QPlainTextEdit(this);
    effect_->setObjectName("effectText");
    effect_->setReadOnly(true);
    effect_->setFixedHeight(effect_->fontMetrics().lineSpacing() * 4 + 16);
    effect_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texts->addWidget(effect_, 1, 1);
    top->addLayout(texts);

    auto* grid = new QGridLayout;
    const char* rowNames[] = {"移動", "回転 (度)", "スケール", "中心"};
    const char* rowIds[] = {"translate", "rotate", "scale", "centre"};
    const char* axes[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(axes[c]), this), 0, c + 1, Qt::AlignHCenter);
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rowNames[r]), this), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* field = new QDoubleSpinBox(this);
            field->setObjectName(QString("%1%2").arg(rowIds[r]).arg(axes[c]));
            // The range is wide enough that typed values are not clipped, and four decimals are
            // kept. The arrow step is 5 for degrees, 0.1 for scale and 1 for the rest.
            field->setRange(-1e9, 1e9);
            field->setDecimals(4);
            field->setSingleStep(r == ROW_ROTATE ? 5.0 : r == ROW_SCALE ? 0.1 : 1.0);
            // With keyboard tracking off, a value changes only on Enter or when the focus leaves;
            // nothing is applied until apply reads values().
            field->setKeyboardTracking(false);
            grid->addWidget(field, r + 1, c + 1);
            fields_[static_cast<std::size_t>(r * 3 + c)] = field;
        }
    }
    // The check boxes choose the row a click in the drawing frame writes into; one at a time.
    const std::pair<int, int> targetRows[] = {{ROW_TRANSLATE, 0}, {ROW_ROTATE, 1}, {ROW_CENTRE, 2}};
    // k indexes targets_, while row places the box; the scale row gets no box.
    for (const auto& [row, k] : targetRows) {
        auto* box = new QCheckBox(QString::fromUtf8("クリック"), this);
        box->setObjectName(QString("%1Target").arg(rowIds[row]));
        box->setToolTip(QString::fromUtf8("平面図・南立面・東立面でクリックした点の座標をこの行に入れる"));
        grid->addWidget(box, row + 1, 4);
        targets_[static_cast<std::size_t>(k)] = box;
        // k = k copies the structured binding, which a C++17 lambda cannot capture directly.
        connect(box, &QCheckBox::toggled, this, [this, k = k](bool on) {
            // Unchecking leaves the others alone, so all three may be off, and clickTarget then
            // gives TARGET_NONE.
            if (!on) return;
            for (std::size_t j = 0; j < targets_.size(); ++j)
                if (static_cast<int>(j) != k) targets_[j]->setChecked(false);
        });
    }
    top->addLayout(grid);

    // Auto-default is turned off so that Enter in a spin box does not press one of these buttons.
    // The slot is called through a member pointer, so reject still reaches the override.
    auto addButton = [this](QBoxLayout* layout, const char* label, const char* id, void (CMoveDialog::*slot)()) {
        auto* button = new QPushButton(QString::fromUtf8(label), this);
        button->setObjectName(id);
        button->setAutoDefault(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        return button;
    };
    auto* row1 = new QHBoxLayout;
    addButton(row1, "適用", "applyButton", &CMoveDialog::apply);
    addButton(row1, "戻す", "revertButton", &CMoveDialog::revert);
    addButton(row1, "裏返す", "flipButton", &CMoveDialog::flip);
    addButton(row1, "親グループに移動", "parentButton", &CMoveDialog::toParent);
    addButton(row1, "子グループに移動", "childButton", &CMoveDialog::toChild);
    top->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    addButton(row2, "竣工", "finishButton", &CMoveDialog::finish);
    addButton(row2, "中止", "cancelButton", &CMoveDialog::reject);
    addButton(row2, "情報を見る", "infoButton", &CMoveDialog::showInfo);
    addButton(row2, "ヘルプ", "helpButton", &CMoveDialog::showHelp);
    top->addLayout(row2);
}

// Any result other than Opened is handed back with the window left as it was.
MoveOpenResult CMoveDialog::start(const D3Path& path, int level, int selectMode) {
    const MoveOpenResult result = moveEditOpen(edit_, path, level, selectMode);
    if (result != MoveOpenResult::Opened) return result;
    // The serials must be taken from the path as opened, since moveEditOpen may have changed it,
    // or the later liveness checks would compare against the wrong path.
    rememberPath();
    // The path may have gained the intermediate group, or moved up from a file's root.
    if (hooks_.highlight) hooks_.highlight(edit_.path, edit_.level);
    fill();
    setWindowTitle(QString::fromUtf8("移動／回転／スケール"));
    show();
    raise();
    return result;
}

// Reads the fields in row order; the index layout is the one setValues writes.
MoveValues CMoveDialog::values() const {
    auto v = [this](int i) { return fields_[static_cast<std::size_t>(i)]->value(); };
    MoveValues values;
    values.translate = {v(0), v(1), v(2)};
    values.rotate = {v(3), v(4), v(5)};
    values.scale = {v(6), v(7), v(8)};
    values.centre = {v(9), v(10), v(11)};
    return values;
}

void CMoveDialog::setValues(const MoveValues& values) {
    const D3Vector rows[] = {values.translate, values.rotate, values.scale, values.centre};
    for (int r = 0; r < 4; ++r) {
        fields_[static_cast<std::size_t>(r * 3)]->setValue(rows[r].x);
        fields_[static_cast<std::size_t>(r * 3 + 1)]->setValue(rows[r].y);
        fields_[static_cast<std::size_t>(r * 3 + 2)]->setValue(rows[r].z);
    }
}

// The checks run in box order and the first checked box wins; the toggled handler keeps at most
// one checked.
int CMoveDialog::clickTarget() const {
    if (targets_[0]->isChecked()) return TARGET_TRANSLATE;
    if (targets_[1]->isChecked()) return TARGET_ROTATE;
    if (targets_[2]->isChecked()) return TARGET_CENTRE;
    return TARGET_NONE;
}

// TARGET_NONE, or any value not listed, unchecks all three.
void CMoveDialog::setClickTarget(int target) {
    targets_[0]->setChecked(target == TARGET_TRANSLATE);
    targets_[1]->setChecked(target == TARGET_ROTATE);
    targets_[2]->setChecked(target == TARGET_CENTRE);
}

// Example: centre chosen, south view, point (2, 5, 7): centre X becomes 2 and centre Z becomes 7,
// and centre Y keeps its value. Nothing is applied; the values wait for apply.
bool CMoveDialog::takeClickPoint(int viewMode, const D3Vector& point) {
    int row = -1;
    switch (clickTarget()) {
    case TARGET_TRANSLATE: row = ROW_TRANSLATE; break;
    case TARGET_ROTATE: row = ROW_ROTATE; break;
    case TARGET_CENTRE: row = ROW_CENTRE; break;
    default: return false;
    }
    auto set = [this, row](int axis, double value) { fields_[static_cast<std::size_t>(row * 3 + axis)]->setValue(value); };
    switch (viewMode) {
    case G3_VIEW_PLAN:
        set(0, point.x);
        set(1, point.y);
        return true;
    case G3_VIEW_SOUTH:
        set(0, point.x);
        set(2, point.z);
        return true;
    case G3_VIEW_EAST:
        set(1, point.y);
        set(2, point.z);
        return true;
    default: return false;
    }
}

QString CMoveDialog::selectionText() const { return selection_->toPlainText(); }
QString CMoveDialog::effectText() const { return effect_->toPlainText(); }

void CMoveDialog::fill() {
    setValues(edit_.values);
    refreshTexts();
}

// The effect text depends only on the path and the level, not on the values in the fields.
void CMoveDialog::refreshTexts() {
    selection_->setPlainText(fromCrLf(moveSelectionText(edit_)));
    effect_->setPlainText(fromCrLf(moveEffectText(edit_.path, edit_.level)));
}

void CMoveDialog::rememberPath() {
    serials_ = d3PathSerials(edit_.path);
}

// edit_ is reset before the hooks run, so editing() is already false inside ended. The model
// itself is not touched.
bool CMoveDialog::ensurePathAlive() {
    if (d3IsPathAlive(edit_.path, serials_)) return true;
    edit_ = MoveEdit{};
    hide();
    uiMessageBox("編集中のグループは削除されました。移動／回転／スケールを終了します。", "移動／回転／スケール",
                 MbButtons::Ok, MbIcon::Exclamation);
    if (hooks_.ended) hooks_.ended(false);
    if (hooks_.redraw) hooks_.redraw();
    return false;
}

// The level and the path length are saved so that a change to the path made by moveEditApply can
// be detected.
void CMoveDialog::apply() {
    if (!edit_.active || !ensurePathAlive()) return;
    const int level = edit_.level;
    const std::size_t length = edit_.path.size();
    const int ok = moveEditApply(edit_, values());
    // The intermediate group may have been put in on the way.
    if (edit_.level != level || edit_.path.size() != length) {
        // New serials are taken for the changed path, or the next liveness check would find it
        // dead.
        rememberPath();
        refreshTexts();
        if (hooks_.highlight) hooks_.highlight(edit_.path, edit_.level);
    }
    // A failed apply that also closed the edit ends the window as if it had been cancelled; a
    // failure that leaves the edit open falls through to the redraw.
    if (!ok && !edit_.active) {
        hide();
        if (hooks_.ended) hooks_.ended(false);
        if (hooks_.redraw) hooks_.redraw();
        return;
    }
    // The geometry moved, so the scene's bounding box is recomputed before the redraw.
    g3ComputeSceneBox();
    if (hooks_.redraw) hooks_.redraw();
}

void CMoveDialog::revert() {
    // Without an active edit there is no path to check, and the core call decides what to do.
    if (edit_.active && !ensurePathAlive()) return;
    // Redraws only when the revert reports that something changed back.
    if (moveEditRevert(edit_) && hooks_.redraw) hooks_.redraw();
}

void CMoveDialog::finish() {
    if (edit_.active && !ensurePathAlive()) return;
    // If the finish is refused, the window stays open with the edit still running.
    if (!moveEditFinish(edit_)) return;
    g3ComputeSceneBox();
    hide();
    if (hooks_.ended) hooks_.ended(true);
    if (hooks_.redraw) hooks_.redraw();
}

// The window hides even when no edit was running. The scene box and the hooks are touched only
// when the cancel undid a running edit.
void CMoveDialog::cancelEdit(bool fromShell) {
    if (edit_.active && !ensurePathAlive()) return;
    const bool wasEditing = moveEditCancel(edit_) != 0;
    hide();
    if (!wasEditing) return;
    g3ComputeSceneBox();
    // From the shell, ended is not called, so the selection stays as it is.
    if (!fromShell && hooks_.ended) hooks_.ended(false);
    if (hooks_.redraw) hooks_.redraw();
}

// Both Escape and the cancel button arrive here.
void CMoveDialog::reject() { cancelEdit(false); }

void CMoveDialog::flip() {
    if (edit_.active && !ensurePathAlive()) return;
    std::vector<FlippedGroup> turned;
    // A negative result means nothing was turned; the beep is the only feedback.
    if (moveEditFlip(edit_, &turned) < 0) {
        QApplication::beep();
        return;
    }
    // The turned groups go to the shell, which records them for undo.
    if (hooks_.flipped) hooks_.flipped(std::move(turned));
    if (hooks_.redraw) hooks_.redraw();
}

// Used for the parent and child moves. A refused step beeps and leaves the window unchanged.
void CMoveDialog::step(bool (*move)(MoveEdit&)) {
    if (edit_.active && !ensurePathAlive()) return;
    if (!move(edit_)) {
        QApplication::beep();
        return;
    }
    // The level changed, so the values and texts are reloaded from edit_.
    fill();
    if (hooks_.highlight) hooks_.highlight(edit_.path, edit_.level);
    if (hooks_.redraw) hooks_.redraw();
}

void CMoveDialog::toParent() { step(moveEditToParent); }

void CMoveDialog::toChild() { step(moveEditToChild); }

void CMoveDialog::showInfo() {
    if (edit_.active && !ensurePathAlive()) return;
    // Describes the edited level as if it had been selected in group mode.
    G3SelectionEntry entry;
    entry.path = edit_.path;
    entry.level = edit_.level;
    entry.mode = G3_SELECT_GROUP;
    uiMessageBox(selectionInfoText(entry), "情報", MbButtons::Ok, MbIcon::Information);
}

void CMoveDialog::showHelp() { showWindowHelp("Editmove.txt", "移動／回転／スケール"); }
