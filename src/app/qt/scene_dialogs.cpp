/*
 * Holds three modeless dialogs that `open` fills and shows and that close themselves when done.
 * The time dialog reads the current time and the scene on opening; OK checks the typed years and
 * applies them through the `record` hook, and Cancel puts back the opened time only while the same
 * scene is still current and alive. The grid dialog applies ON and OFF as soon as they are clicked
 * and the spacing on OK, each through the optional `within_` wrapper. The scene choice lists every
 * scene by index and passes the marked row to `choose_`.
 */
#include "app/qt/scene_dialogs.h"

#include "app/core/time_window.h"
#include "app/core/view_sizes.h"
#include "app/core/main_state.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "scene/scene.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Buttons are never auto-default, so Enter goes only to the button made default with setDefault,
// not to whichever button has focus.
QPushButton* button(QBoxLayout* layout, QWidget* owner, const char* label, const char* id) {
    auto* b = new QPushButton(QString::fromUtf8(label), owner);
    b->setObjectName(id);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Time window

CTimeDialog::CTimeDialog(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("timeDialog");
    setWindowTitle(QString::fromUtf8("経年変化"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("時間 (年)"), this));
    field_ = new QLineEdit(this);
    field_->setObjectName("timeField");
    row->addWidget(field_);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    QPushButton* okButton = button(buttons, this, "OK", "okButton");
    okButton->setDefault(true); // Enter in the field is OK
    // The lambda drops ok()'s result; a refused value leaves the window open on its own.
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(button(buttons, this, "キャンセル", "cancelButton"), &QPushButton::clicked, this, [this] { cancel(); });
    connect(button(buttons, this, "ヘルプ", "helpButton"), &QPushButton::clicked, this,
            [] { showWindowHelp("Time.txt", "経年変化"); });
    top->addLayout(buttons);
}

void CTimeDialog::open() {
    // `opened_` is both what the field shows and what Cancel puts back.
    opened_ = timeWindowInitialValue();
    // The scene pointer and its serial are kept together so that Cancel can tell whether this
    // scene still exists; without a scene the serial is 0.
    scene_ = hooks_.scene ? hooks_.scene() : nullptr;
    sceneSerial_ = scene_ ? scene_->serial : 0;
    field_->setText(QString::number(opened_));
    // Calling open on a visible window reads the values again and brings it to the front.
    show();
    raise();
}

bool CTimeDialog::ok() {
    bool number = false;
    // Reading as qlonglong lets a huge number reach the range check whole instead of wrapping
    // first; trimming accepts " 12 ".
    const qlonglong value = field_->text().trimmed().toLongLong(&number);
    // Text that is no whole number, or one beyond the window's range, is refused as a wrong time is.
    if (!number || value < 0 || value >= TIME_WINDOW_LIMIT) {
        // The largest accepted value is TIME_WINDOW_LIMIT - 1, so typing exactly the limit shows
        // this box.
        uiMessageBox("「時間 (年)」には 0 から " + std::to_string(TIME_WINDOW_LIMIT - 1) +
                         " までの整数 (年数) を入力してください。\n入力された値: " + field_->text().toStdString(),
                     "経年変化", MbButtons::Ok, MbIcon::Exclamation);
        // The text is selected so that the next keystrokes replace the wrong value.
        field_->setFocus();
        field_->selectAll();
        return false;
    }
    TimeApplyResult result;
    // The scene is fetched again when the change runs, not taken from open; the cast is done only
    // after the range check above.
    auto apply = [&] { result = timeWindowApply(hooks_.scene ? hooks_.scene() : nullptr, static_cast<int>(value)); };
    // With a `record` hook the change becomes one undo step labelled as the window; without one it
    // runs directly.
    if (hooks_.record) hooks_.record("経年変化", apply);
    else apply();
    // A beep keeps the window open and skips both notifications.
    if (result.beep) {
        QApplication::beep();
        return false;
    }
    // Each notification is sent only when the result reports that part changed, unsaved work first
    // and the redraw second.
    if (result.sceneChanged && hooks_.changed) hooks_.changed();
    if (result.timeChanged && hooks_.redraw) hooks_.redraw();
    hide();
    return true;
}

void CTimeDialog::cancel() {
    // The window hides first, so it closes even when nothing is put back.
    hide();
    // The time read on opening belongs to that scene: another scene current now keeps its own.
    S3Scene* scene = hooks_.scene ? hooks_.scene() : nullptr;
    // A deleted scene whose address was reused fails the serial check; when both pointers are
    // null, the opened time is still put back with a null scene.
    if (scene != scene_ || (scene && !s3IsObjectAlive(scene, sceneSerial_))) return;
    TimeApplyResult result;
    auto putBack = [&] { result = timeWindowCancel(scene, opened_); };
    if (hooks_.record) hooks_.record("経年変化", putBack);
    else putBack();
    if (result.sceneChanged && hooks_.changed) hooks_.changed();
    if (result.timeChanged && hooks_.redraw) hooks_.redraw();
}

// ---------------------------------------------------------------------------------------------------
// Grid window

CGridDialog::CGridDialog(std::function<void()> redraw, QWidget* parent) : QDialog(parent), redraw_(std::move(redraw)) {
    // ON and OFF are applied on click; only the spacing waits for OK.
    setObjectName("gridDialog");
    setWindowTitle(QString::fromUtf8("グリッド"));
    auto* top = new QVBoxLayout(this);
    auto* show = new QGroupBox(QString::fromUtf8("グリッドの表示"), this);
    auto* radios = new QHBoxLayout(show);
    on_ = new QRadioButton(QString::fromUtf8("ＯＮ"), show);
    on_->setObjectName("gridOn");
    off_ = new QRadioButton(QString::fromUtf8("ＯＦＦ"), show);
    off_->setObjectName("gridOff");
    radios->addWidget(on_);
    radios->addWidget(off_);
    top->addWidget(show);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("グリッドの間隔"), this));
    field_ = new QLineEdit(this);
    field_->setObjectName("gridSpacing");
    row->addWidget(field_);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    QPushButton* okButton = button(buttons, this, "OK", "okButton");
    okButton->setDefault(true); // Enter in the field is OK
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(button(buttons, this, "ヘルプ", "helpButton"), &QPushButton::clicked, this,
            [] { showWindowHelp("Grid.txt", "グリッド"); });
    top->addLayout(buttons);
    // `clicked` fires only on user clicks, not on setChecked, so the reset in open changes no
    // grid.
    connect(on_, &QRadioButton::clicked, this, [this] { turnOn(); });
    connect(off_, &QRadioButton::clicked, this, [this] { turnOff(); });
}

void CGridDialog::open() {
    // The marks shown here are not read from the grid, and nothing is applied until the user
    // clicks.
    off_->setChecked(true);
    field_->setText("1.0");
    show();
    raise();
}

// Unreadable text gives 0.0, left for gridSpacingAccepted or applyGridOn to judge.
double CGridDialog::spacing() const {
    bool number = false;
    const double value = field_->text().trimmed().toDouble(&number);
    return number ? value : 0.0;
}

// Every setting goes through here, so a `within_` set by setTarget decides which draw area
// receives it.
void CGridDialog::onTarget(const std::function<void()>& change) {
    if (within_)
        within_(change);
    else
        change();
}

void CGridDialog::turnOn() {
    // The mark is set here too, because turnOn and turnOff are also called directly and not only
    // from clicks.
    on_->setChecked(true);
    // The spacing is read from the field at this moment, so ON uses whatever is typed even before
    // OK.
    onTarget([this] { applyGridOn(spacing()); });
    if (redraw_) redraw_();
}

void CGridDialog::turnOff() {
    off_->setChecked(true);
    onTarget([] { applyGridOff(); });
    if (redraw_) redraw_();
}

// The window hides whether or not the spacing was accepted; a refused spacing leaves the grid as
// it was, without a message.
void CGridDialog::ok() {
    const double value = spacing();
    if (gridSpacingAccepted(value)) {
        // The value is captured by copy, so the change does not depend on the field after this
        // point.
        onTarget([value] { g3SetGridSpace(value); });
        if (redraw_) redraw_();
    }
    hide();
}

// ---------------------------------------------------------------------------------------------------
// Scene choice

CSceneChoiceDialog::CSceneChoiceDialog(std::function<void(int)> choose, QWidget* parent)
    : QDialog(parent), choose_(std::move(choose)) {
    setObjectName("sceneChoiceDialog");
    setWindowTitle(QString::fromUtf8("シーン選択"));
    auto* top = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("sceneList");
    top->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    QPushButton* okButton = button(buttons, this, "OK", "okButton");
    okButton->setDefault(true); // Enter in the field is OK
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    // Cancel only hides; nothing is chosen.
    connect(button(buttons, this, "キャンセル", "cancelButton"), &QPushButton::clicked, this, &QDialog::hide);
    top->addLayout(buttons);
    // A double click takes the clicked row just as OK does, since that row is current by then.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ok(); });
}

void CSceneChoiceDialog::open(int current) {
    // The list is rebuilt on each opening, so it follows scenes added or removed since the last
    // time.
    list_->clear();
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Scene* scene = s3GetScene(i);
        // A null scene still gets a "-" row, which keeps each row number equal to the scene index
        // passed to `choose_`.
        list_->addItem(QString::fromStdString(scene ? scene->name : std::string("-")));
    }
    // An index out of range marks no row, and OK then beeps until the user picks one.
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
    show();
    raise();
}

bool CSceneChoiceDialog::ok() {
    const int row = list_->currentRow();
    if (row < 0) {
        QApplication::beep();
        return false;
    }
    // The window hides before the callback, so `choose_` runs with the choice closed.
    hide();
    if (choose_) choose_(row);
    return true;
}
