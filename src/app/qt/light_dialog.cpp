/*
 * A non-modal dialog that edits a unit of lights and a sun setting and applies them to the scene.
 * The fields are read and written as whole `LightSunFields` and `LightEditFields` structs; the
 * `lightRead…` functions return nothing on bad input, and each caller then stops without change.
 * The list widget mirrors `unit_.lights` by row index and is rebuilt by `fillList` after every
 * change; selecting a row copies that light back into the edit fields. `Hooks` supply the scene,
 * change recording, file prompts, change notice and redraw, and each hook is tested before it is
 * called.
 */
#include "app/qt/light_dialog.h"

#include "app/qt/form_widgets.h"
#include "app/core/main_state.h"
#include "env/config/message_catalogue.h"
#include "platform/ui.h"
#include "scene/scene_date.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "光源設定";

// The label goes in `column` and the field in `column + 1`, so rows hold two pairs in columns 0–3.
QLineEdit* edit(QWidget* parent, QGridLayout* grid, int row, int column, const char* label, const char* id) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, column);
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    grid->addWidget(e, row, column + 1);
    return e;
}

// `toStdString` yields UTF-8.
std::string text(const QLineEdit* e) { return e->text().toStdString(); }

} // namespace

CLightDialog::CLightDialog(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QString::fromUtf8("光源"));
    setObjectName("lightDialog");
    setModal(false);
    auto* top = new QVBoxLayout(this);

    auto* sun = new QGroupBox(QString::fromUtf8("太陽方位の計算"), this);
    auto* sunGrid = new QGridLayout(sun);
    latitude_ = edit(sun, sunGrid, 0, 0, "緯度", "lightLatitude");
    longitude_ = edit(sun, sunGrid, 0, 2, "経度", "lightLongitude");
    month_ = edit(sun, sunGrid, 1, 0, "月", "lightMonth");
    day_ = edit(sun, sunGrid, 1, 2, "日", "lightDay");
    hour_ = edit(sun, sunGrid, 2, 0, "時", "lightHour");
    minute_ = edit(sun, sunGrid, 2, 2, "分", "lightMinute");
    accurate_ = new QCheckBox(QString::fromUtf8("実際の日の太陽 (年と時差で計算)"), sun);
    accurate_->setObjectName("lightAccurate");
    sunGrid->addWidget(accurate_, 3, 0, 1, 4);
    year_ = edit(sun, sunGrid, 4, 0, "年", "lightYear");
    zone_ = edit(sun, sunGrid, 4, 2, "時差 (UTC+)", "lightZone");
    auto* computeRow = new QHBoxLayout;
    connect(formButton(sun, computeRow, "計算実行", "lightCompute"), &QPushButton::clicked, this, [this] { compute(); });
    sunGrid->addLayout(computeRow, 5, 0, 1, 4);
    // Year and time zone count only for the accurate sun, so they are editable only while it is
    // checked.
    connect(accurate_, &QCheckBox::toggled, this, [this](bool on) {
        year_->setEnabled(on);
        zone_->setEnabled(on);
    });
    top->addWidget(sun);

    auto* light = new QGroupBox(QString::fromUtf8("光源"), this);
    auto* lightGrid = new QGridLayout(light);
    name_ = edit(light, lightGrid, 0, 0, "光源名", "lightName");
    kind_ = new QComboBox(light);
    kind_->setObjectName("lightKind");
    // The item data is the stored kind, 1 parallel and 2 point; `setEditFields` maps kind 2 to
    // index 1 and any other value to index 0.
    kind_->addItem(QString::fromUtf8("平行光源"), 1);
    kind_->addItem(QString::fromUtf8("点光源"), 2);
    lightGrid->addWidget(kind_, 0, 2, 1, 2);
    static const char* const axes[3] = {"X", "Y", "Z"};
    static const char* const axisIds[3] = {"lightX", "lightY", "lightZ"};
    static const char* const colours[3] = {"R", "G", "B"};
    static const char* const colourIds[3] = {"lightR", "lightG", "lightB"};
    for (int i = 0; i < 3; ++i) {
        position_[i] = edit(light, lightGrid, 1 + i, 0, axes[i], axisIds[i]);
        colour_[i] = edit(light, lightGrid, 1 + i, 2, colours[i], colourIds[i]);
        // The colour is typed or set with the bar (0.0 to 1.0 in hundredths).
        auto* bar = new QSlider(Qt::Horizontal, light);
        bar->setRange(0, 100);
        lightGrid->addWidget(bar, 1 + i, 4);
        QLineEdit* field = colour_[i];
        // Skipped while the field has focus, so typing is not overwritten. A bar value of 37
        // writes "0.37".
        connect(bar, &QSlider::valueChanged, this, [field](int v) {
            if (!field->hasFocus()) field->setText(QString::number(v / 100.0, 'g', 3));
        });
        connect(field, &QLineEdit::textChanged, this, [bar](const QString& t) {
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok) {
                // The blocker stops the bar's `valueChanged` from writing back into the field. The
                // value is rounded: 0.456 gives 46; QSlider clamps values outside 0–100.
                const QSignalBlocker block(bar);
                bar->setValue(static_cast<int>(v * 100 + 0.5));
            }
        });
    }
    top->addWidget(light);

    auto* unit = new QGroupBox(QString::fromUtf8("光源ユニット"), this);
    auto* unitLayout = new QVBoxLayout(unit);
    list_ = new QListWidget(unit);
    list_->setObjectName("lightList");
    unitLayout->addWidget(list_);
    auto* listButtons = new QHBoxLayout;
    connect(formButton(unit, listButtons, "追加", "lightAdd"), &QPushButton::clicked, this, [this] { addLight(); });
    connect(formButton(unit, listButtons, "変更", "lightReplace"), &QPushButton::clicked, this, [this] { replaceLight(); });
    connect(formButton(unit, listButtons, "削除", "lightRemove"), &QPushButton::clicked, this, [this] { removeLight(); });
    unitLayout->addLayout(listButtons);
    auto* fileButtons = new QHBoxLayout;
    connect(formButton(unit, fileButtons, "光源読込...", "lightLoad"), &QPushButton::clicked, this, [this] {
        if (!hooks_.askFile) return;
        // An empty path means the user cancelled, and nothing is loaded.
        const std::string f = hooks_.askFile(false, "光源読込");
        if (!f.empty()) loadFile(f);
    });
    connect(formButton(unit, fileButtons, "保存", "lightSave"), &QPushButton::clicked, this, [this] {
        // Uses the file of the last load or save and asks only when there is none.
        std::string f = file_;
        if (f.empty() && hooks_.askFile) f = hooks_.askFile(true, "光源保存");
        if (!f.empty()) saveFile(f);
    });
    connect(formButton(unit, fileButtons, "名前を付けて保存...", "lightSaveAs"), &QPushButton::clicked, this, [this] {
        if (!hooks_.askFile) return;
        const std::string f = hooks_.askFile(true, "光源保存");
        if (!f.empty()) saveFile(f);
    });
    unitLayout->addLayout(fileButtons);
    top->addWidget(unit);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 comes when the list is cleared; the bounds check ignores it.
        if (row >= 0 && row < static_cast<int>(unit_.lights.size()))
            setEditFields(lightEditFieldsOf(unit_.lights[static_cast<std::size_t>(row)]));
    });

    auto* bottom = new QHBoxLayout;
    connect(formButton(this, bottom, "適用", "lightApply"), &QPushButton::clicked, this, [this] { apply(); });
    connect(formButton(this, bottom, "閉じる", "lightClose"), &QPushButton::clicked, this, &QDialog::hide);
    connect(formButton(this, bottom, "ヘルプ", "lightHelp"), &QPushButton::clicked, this,
            [] { showWindowHelp("Gydlg.txt", kCaption); });
    top->addLayout(bottom);

    // Starts with default sun fields and one unsaved light named SUN with default fields.
    setSunFields(LightSunFields{});
    LightEditFields first;
    first.name = "SUN";
    setEditFields(first);
}

void CLightDialog::open() {
    // The scene's date as the last application left it.
    const S3SceneDate d = s3GetSceneDate();
    LightSunFields f = sunFields();
    SunSetting s;
    s.latitude = d.latitude;
    s.longitude = d.longitude;
    s.month = d.month;
    s.day = d.day;
    s.hour = d.hour;
    s.minute = d.minute;
    const LightSunFields fromScene = lightSunFieldsOf(s);
    f.latitude = fromScene.latitude;
    f.longitude = fromScene.longitude;
    f.month = fromScene.month;
    f.day = fromScene.day;
    f.hour = fromScene.hour;
    f.minute = fromScene.minute;
    setSunFields(f);
    show();
    raise();
    activateWindow();
}

LightSunFields CLightDialog::sunFields() const {
    LightSunFields f;
    f.latitude = text(latitude_);
    f.longitude = text(longitude_);
    f.month = text(month_);
    f.day = text(day_);
    f.hour = text(hour_);
    f.minute = text(minute_);
    f.accurate = accurate_->isChecked();
    f.year = text(year_);
    f.zone = text(zone_);
    return f;
}

void CLightDialog::setSunFields(const LightSunFields& f) {
    latitude_->setText(QString::fromStdString(f.latitude));
    longitude_->setText(QString::fromStdString(f.longitude));
    month_->setText(QString::fromStdString(f.month));
    day_->setText(QString::fromStdString(f.day));
    hour_->setText(QString::fromStdString(f.hour));
    minute_->setText(QString::fromStdString(f.minute));
    accurate_->setChecked(f.accurate);
    year_->setText(QString::fromStdString(f.year));
    zone_->setText(QString::fromStdString(f.zone));
    year_->setEnabled(f.accurate);
    zone_->setEnabled(f.accurate);
}

LightEditFields CLightDialog::editFields() const {
    LightEditFields f;
    f.name = text(name_);
    f.kind = kind_->currentData().toInt();
    for (std::size_t i = 0; i < 3; ++i) {
        f.position[i] = text(position_[i]);
        f.colour[i] = text(colour_[i]);
    }
    return f;
}

void CLightDialog::setEditFields(const LightEditFields& f) {
    name_->setText(QString::fromStdString(f.name));
    kind_->setCurrentIndex(f.kind == 2 ? 1 : 0);
    for (std::size_t i = 0; i < 3; ++i) {
        position_[i]->setText(QString::fromStdString(f.position[i]));
        colour_[i]->setText(QString::fromStdString(f.colour[i]));
    }
}

bool CLightDialog::compute() {
    const std::optional<std::array<double, 3>> p = lightComputeSun(sunFields());
    if (!p) return false;
    for (std::size_t i = 0; i < 3; ++i)
        position_[i]->setText(QString::number((*p)[i], 'f', 3));
    // A sun is far away: a parallel light.
    kind_->setCurrentIndex(0);
    return true;
}

// Kind 2 is labelled as a point light; any other kind is labelled as a parallel light.
void CLightDialog::fillList() {
    list_->clear();
    for (const LightUnitLight& l : unit_.lights)
        list_->addItem(QString::fromStdString(l.name + (l.kind == 2 ? "  (点光源)" : "  (平行光源)")));
}

bool CLightDialog::addLight() {
    const std::optional<LightUnitLight> l = lightReadEditFields(editFields());
    if (!l) return false;
    unit_.lights.push_back(*l);
    fillList();
    // Selecting the new last row fires `currentRowChanged`, which refills the edit fields from the
    // stored light.
    list_->setCurrentRow(list_->count() - 1);
    return true;
}

bool CLightDialog::replaceLight() {
    const int row = list_->currentRow();
    // With no selection, nothing is changed and the user is told to pick a light.
    if (row < 0 || row >= static_cast<int>(unit_.lights.size())) {
        uiMessageBox("変更する光源を一覧で選んで下さい。", kCaption, MbButtons::Ok, MbIcon::Information);
        return false;
    }
    const std::optional<LightUnitLight> l = lightReadEditFields(editFields());
    if (!l) return false;
    unit_.lights[static_cast<std::size_t>(row)] = *l;
    fillList();
    list_->setCurrentRow(row);
    return true;
}

void CLightDialog::removeLight() {
    const int row = list_->currentRow();
    // With no selection, nothing happens and no message is shown.
    if (row < 0 || row >= static_cast<int>(unit_.lights.size())) return;
    unit_.lights.erase(unit_.lights.begin() + row);
    fillList();
}

bool CLightDialog::readSunInto(SunSetting& setting) {
    const std::optional<LightSunInput> in = lightReadSunFields(sunFields());
    if (!in) return false;
    // The unit's mode survives; every other part of the setting comes from the fields. On bad
    // input `setting` is left untouched.
    const int mode = setting.mode;
    setting = in->setting;
    setting.mode = mode;
    return true;
}

bool CLightDialog::apply() {
    // An empty unit is refused with a message before anything is read or applied.
    if (unit_.lights.empty()) {
        uiMessageBox("光源ユニットに光源がありません。「追加」で光源を加えて下さい。", kCaption, MbButtons::Ok,
                     MbIcon::Information);
        return false;
    }
    // Bad sun fields stop the apply before the scene is touched.
    if (!readSunInto(unit_.sun)) return false;
    S3Scene* scene = hooks_.scene ? hooks_.scene() : nullptr;
    bool done = false;
    auto change = [&] { done = lightApplyUnit(scene, unit_); };
    // With a scene and a `record` hook, the change runs inside that call under the name "光源設定";
    // `done` stays false if `record` never calls it.
    if (scene && hooks_.record)
        hooks_.record("光源設定", change);
    else
        change();
    // The change notice needs success and a scene, while the redraw runs every time.
    if (done && scene && hooks_.changed) hooks_.changed();
    if (hooks_.redraw) hooks_.redraw();
    return done;
}

bool CLightDialog::loadFile(const std::string& file) {
    LightUnit loaded;
    // A failed load leaves `unit_` and `file_` as they were.
    if (!loadLightUnitFile(file, loaded)) return false;
    unit_ = std::move(loaded);
    file_ = file;
    LightSunFields f = lightSunFieldsOf(unit_.sun);
    // The loaded sun replaces only the fields it fills; the accurate box, year and zone keep the
    // dialog's values.
    f.accurate = accurate_->isChecked();
    f.year = text(year_);
    f.zone = text(zone_);
    setSunFields(f);
    fillList();
    if (!unit_.lights.empty()) list_->setCurrentRow(0);
    // The loaded lights light the scene at once.
    if (!unit_.lights.empty()) apply();
    return true;
}

bool CLightDialog::saveFile(const std::string& file) {
    // The current sun fields go into `unit_` first, so the file holds what the dialog shows.
    // `file_` changes and the message appears only after both steps succeed.
    if (!readSunInto(unit_.sun)) return false;
    if (!saveLightUnitFile(file, unit_)) return false;
    file_ = file;
    z3Message(5016);
    return true;
}
