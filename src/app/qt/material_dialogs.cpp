/*
 * Builds the material window, its shaded preview, the three-state ground box and the material
 * selection window. The material window keeps its values in window_ (slider positions, colour,
 * specular, preview material, cancel store). takeUpSelection fills it from the target the hooks
 * give, and showSliders copies it to the widgets. scroll, loadColourFile, groundClicked and
 * undoColours change the selection through the core functions, each wrapped in the record hook
 * when one is set, and report through the changed and redraw hooks. The selection window lists
 * material names, assigns the chosen one and then asks the material window to take up the
 * selection again.
 */
#include "app/qt/material_dialogs.h"

#include "app/core/colour_file.h"
#include "app/qt/save_dialog.h"
#include "app/core/main_state.h"
#include "geometry/model.h"
#include "platform/ui.h"
#include "render/selection.h"
#include "scenefile/geometry_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Timer numbers are process-wide here; the material window's redraw timer gets one of its own so
// that it never stops another window's timer of the same number.
constexpr int kRedrawTimerId = 11234;

// Any value other than Checked or Unchecked shows as partially checked.
Qt::CheckState checkStateOf(GroundBox box) {
    switch (box) {
    case GroundBox::Checked: return Qt::Checked;
    case GroundBox::Unchecked: return Qt::Unchecked;
    default: return Qt::PartiallyChecked;
    }
}

QString colourFileFilter() { return QString::fromUtf8("カラーファイル (*.geo)"); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Preview

CMaterialPreview::CMaterialPreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(96, 96);
    setObjectName("materialPreview");
}

// Stores a copy and schedules a repaint; render reads material_ at paint time.
void CMaterialPreview::setMaterial(const D3Material& material) {
    material_ = material;
    update();
}

// Shades a sphere in software over a checker. The sphere is centred, with a radius of 45% of the
// shorter side: at 96×96 the centre is (48, 48) and the radius 43.2. Each channel is ambient +
// diffuse·(N·L) + specular·highlight + emission, clamped to 0..1 and then blended over the checker
// by the diffuse alpha. Sizes below 1 are raised to 1, so the image is never empty.
QImage CMaterialPreview::render(int width, int height) const {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    const double radius = std::min(image.width(), image.height()) * 0.45;
    // One white light from the upper left front; the eye looks along -z.
    const double lx = -0.35, ly = 0.45, lz = 0.82;
    // The length is √(0.1225 + 0.2025 + 0.6724) ≈ 0.9987, so L ≈ (−0.350, 0.451, 0.821).
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double L[3] = {lx / ll, ly / ll, lz / ll};
    const D3Material& m = material_;
    // Clamped so that an out-of-range alpha cannot make either blend weight negative.
    const double alpha = std::clamp<double>(m.diffuse[3], 0.0, 1.0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A checker behind the sphere shows its transparency.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            const double back = light ? 0.75 : 0.55;
            double rgb[3] = {back, back, back};
            // Pixel centres are scaled by the radius, with y flipped so up is positive. d2 ≤ 1
            // lies on the sphere's disc, and the normal's z follows from x² + y² + z² = 1.
            const double dx = (x + 0.5 - cx) / radius, dy = (cy - (y + 0.5)) / radius;
            const double d2 = dx * dx + dy * dy;
            if (d2 <= 1.0) {
                const double n[3] = {dx, dy, std::sqrt(1.0 - d2)};
                const double diffuse = std::max(0.0, n[0] * L[0] + n[1] * L[1] + n[2] * L[2]);
                // Reflection of the light about the normal, against the eye (0, 0, 1).
                const double rz = 2 * diffuse * n[2] - L[2];
                // With shininess 0, pow would give 1 even for rz ≤ 0, so that case is taken apart:
                // a full highlight wherever the reflection points toward the eye at all.
                const double shine = m.shininess > 0 ? std::pow(std::max(0.0, rz), m.shininess) : (rz > 0 ? 1.0 : 0.0);
                for (int c = 0; c < 3; ++c) {
                    const double lit = m.ambient[static_cast<std::size_t>(c)] +
                                       m.diffuse[static_cast<std::size_t>(c)] * diffuse +
                                       m.specular[static_cast<std::size_t>(c)] * shine +
                                       m.emission[static_cast<std::size_t>(c)];
                    // Alpha 0.5 with lit 1.0 over the light checker 0.75 gives 0.5 + 0.375 =
                    // 0.875.
                    rgb[c] = alpha * std::clamp(lit, 0.0, 1.0) + (1 - alpha) * rgb[c];
                }
            }
            // 0.875 × 255 = 223.125, which rounds to 223.
            image.setPixel(x, y, qRgb(static_cast<int>(std::lround(rgb[0] * 255)), static_cast<int>(std::lround(rgb[1] * 255)),
                                      static_cast<int>(std::lround(rgb[2] * 255))));
        }
    }
    return image;
}

void CMaterialPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Shaded afresh on every paint at the current size, so the cost grows with the widget's area.
    painter.drawImage(0, 0, render(width(), height()));
}

// Cycles Unchecked → Checked → PartiallyChecked → Unchecked, so a first click on an empty box
// checks it.
void CGroundBox::nextCheckState() {
    switch (checkState()) {
    case Qt::Unchecked: setCheckState(Qt::Checked); break;
    case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
    default: setCheckState(Qt::Unchecked); break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Material window

CMaterialWindow::CMaterialWindow(MaterialHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), debouncer_([this] {
          // The redraw hook may be empty, so it is tested each time the debouncer fires; the
          // debouncer runs under kRedrawTimerId.
          if (hooks_.redraw) hooks_.redraw();
      }, kRedrawTimerId) {
    setObjectName("materialWindow");
    setWindowTitle(QString::fromUtf8("マテリアル"));
    setModal(false);
    auto* top = new QVBoxLayout(this);

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QString::fromUtf8("ファイル"));
    file->addAction(QString::fromUtf8("閉じる"), this, &QDialog::hide);
    file->addAction(QString::fromUtf8("カラーのファイル保存"), this, &CMaterialWindow::menuSaveColour);
    file->addAction(QString::fromUtf8("カラーの上書保存"), this, &CMaterialWindow::menuOverwriteColour);
    file->addAction(QString::fromUtf8("カラーのファイル読込"), this, &CMaterialWindow::menuLoadColour);
    QMenu* system = bar->addMenu(QString::fromUtf8("表色系"));
    system->addAction(QString::fromUtf8("RGB"))->setEnabled(false);
    QMenu* registered = bar->addMenu(QString::fromUtf8("登録マテリアル"));
    // The selection window is made on first use and refilled each time before it is shown.
    registered->addAction(QString::fromUtf8("マテリアル選択画面"), this, [this] {
        CMaterialSelectWindow* w = selectWindow();
        w->fill();
        w->show();
        w->raise();
    });
    for (const char* label : {"マテリアルファイル選択..", "さっきのマテリアルファイル", "指定マテリアル内容表示"})
        registered->addAction(QString::fromUtf8(label))->setEnabled(false);
    bar->addAction(QString::fromUtf8("ヘルプ"), this, [] { showWindowHelp("Material.txt", "マテリアル"); });
    top->setMenuBar(bar);

    auto* modes = new QHBoxLayout;
    materialRadio_ = new QRadioButton(QString::fromUtf8("マテリアル"), this);
    materialRadio_->setObjectName("materialRadio");
    colourRadio_ = new QRadioButton(QString::fromUtf8("カラー"), this);
    colourRadio_->setObjectName("colourRadio");
    modes->addWidget(materialRadio_);
    modes->addWidget(colourRadio_);
    modes->addStretch(1);
    top->addLayout(modes);
    connect(materialRadio_, &QRadioButton::clicked, this, [this] { setMode(false); });
    connect(colourRadio_, &QRadioButton::clicked, this, [this] { setMode(true); });

    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    const char* names[] = {"赤", "緑", "青", "α"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(names[i]), this);
        // The fourth label is kept so open and setMode can switch it between alpha and the
        // specular level.
        if (i == 3) fourthLabel_ = label;
        grid->addWidget(label, i, 0);
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QString("slider%1").arg(i));
        bar->setRange(SLIDER_MIN, SLIDER_MAX);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setMinimumWidth(160);
        grid->addWidget(bar, i, 1);
        auto* text = new QLineEdit(this);
        text->setReadOnly(true);
        text->setMaximumWidth(64);
        grid->addWidget(text, i, 2);
        sliders_[static_cast<std::size_t>(i)] = bar;
        texts_[static_cast<std::size_t>(i)] = text;
        connect(bar, &QScrollBar::valueChanged, this, [this, i](int value) {
            // Values set by showSliders are ignored through updating_; only user moves reach
            // scroll, as a thumb track at the new value.
            if (!updating_) scroll(i, ScrollCode::ThumbTrack, value);
        });
    }
    body->addLayout(grid, 1);
    preview_ = new CMaterialPreview(this);
    body->addWidget(preview_);
    top->addLayout(body);

    auto* lower = new QHBoxLayout;
    ground_ = new CGroundBox(QString::fromUtf8("地面の属性"), this);
    ground_->setObjectName("groundBox");
    ground_->setTristate(true);
    connect(ground_, &QCheckBox::clicked, this, [this] { groundClicked(); });
    lower->addWidget(ground_);
    lower->addStretch(1);
    auto* undo = new QPushButton(QString::fromUtf8("元に戻す"), this);
    undo->setObjectName("undoButton");
    undo->setToolTip(QString::fromUtf8("選んでから変えた色を元に戻す"));
    connect(undo, &QPushButton::clicked, this, [this] { undoColours(); });
    lower->addWidget(undo);
    auto* texture = new QPushButton(QString::fromUtf8("テクスチャ"), this);
    texture->setEnabled(false); // the texture coordinate window comes with its own tool
    lower->addWidget(texture);
    top->addLayout(lower);

    // Starts in colour mode. The window is not yet visible, so setMode does not take up a
    // selection here.
    setMode(true);
    showSliders();
}

CMaterialWindow::~CMaterialWindow() = default;

CMaterialSelectWindow* CMaterialWindow::selectWindow() {
    // Made on first call with a copy of the hooks; its chosen callback re-takes the selection with
    // newSelection false.
    if (!select_) select_ = new CMaterialSelectWindow(hooks_, [this] { takeUpSelection(false); }, this);
    return select_;
}

QString CMaterialWindow::sliderText(int i) const { return texts_[static_cast<std::size_t>(i)]->text(); }

// Unlike setMode, this always shows the window and takes up the selection as a new one.
void CMaterialWindow::open(bool colourMode) {
    updating_ = true;
    colourRadio_->setChecked(colourMode);
    materialRadio_->setChecked(!colourMode);
    updating_ = false;
    window_.colourMode = colourMode;
    fourthLabel_->setText(QString::fromUtf8(colourMode ? "α" : "鏡面"));
    show();
    raise();
    takeUpSelection(true);
}

void CMaterialWindow::setMode(bool colourMode) {
    window_.colourMode = colourMode;
    colourRadio_->setChecked(colourMode);
    materialRadio_->setChecked(!colourMode);
    fourthLabel_->setText(QString::fromUtf8(colourMode ? "α" : "鏡面"));
    // Only a visible window re-reads the selection, so the fourth slider switches to alpha or the
    // specular level of the target.
    if (isVisible()) takeUpSelection(false);
}

// colourWindowTakeUp fills window_'s colour, specular and preview from the target; without a
// target hook an empty target is used.
void CMaterialWindow::takeUpSelection(bool newSelection) {
    const AssignTarget target = hooks_.target ? hooks_.target() : AssignTarget{};
    colourWindowTakeUp(window_, target, newSelection);
    ground_->setCheckState(checkStateOf(groundBoxFor(target)));
    // The sliders show the colour taken up; the fourth shows alpha or the specular level.
    for (std::size_t i = 0; i < 3; ++i)
        window_.sliders[i] = sliderPositionFor(window_.colour[i]);
    // Colour mode shows alpha (colour[3]); material mode shows the first specular component.
    window_.sliders[3] = sliderPositionFor(window_.colourMode ? window_.colour[3] : window_.specular[0]);
    showSliders();
    preview_->setMaterial(window_.preview);
}

// updating_ is held over setValue so the valueChanged handler does not call scroll and apply the
// same values to the selection again.
void CMaterialWindow::showSliders() {
    updating_ = true;
    for (std::size_t i = 0; i < 4; ++i) {
        sliders_[i]->setValue(window_.sliders[i]);
        texts_[i]->setText(QString::fromStdString(::sliderText(window_.sliders[i])));
    }
    updating_ = false;
}

// Indexes outside 0..3 are ignored, and when sliderScroll gives no new position nothing changes.
// The new position is shown before anything is applied, so the slider moves even with no pick.
void CMaterialWindow::scroll(int slider, ScrollCode code, int trackPosition) {
    if (slider < 0 || slider > 3) return;
    const std::size_t i = static_cast<std::size_t>(slider);
    const std::optional<int> next = sliderScroll(window_.sliders[i], code, trackPosition);
    if (!next) return;
    window_.sliders[i] = *next;
    showSliders();
    // Without any pick there is no selection path, and the sliders only set the values.
    if (g3GetCandidateCount() == 0) return;
    const AssignTarget target = hooks_.target ? hooks_.target() : AssignTarget{};
    bool applied = false;
    auto apply = [&] { applied = colourWindowApply(window_, target, debouncer_); };
    // The record hook, when set, runs the change under a name; otherwise it runs directly. Only an
    // applied change updates the preview and reports through the changed hook.
    if (hooks_.record) hooks_.record("色の変更", "colour", apply);
    else apply();
    if (applied) {
        preview_->setMaterial(window_.preview);
        if (hooks_.changed) hooks_.changed();
    }
}

void CMaterialWindow::groundClicked() {
    const AssignTarget target = hooks_.target ? hooks_.target() : AssignTarget{};
    // By now the box holds the state nextCheckState moved it to. groundBoxClicked decides what to
    // show, which may differ from that state, so the box is set back to it below.
    const GroundBox after = ground_->checkState() == Qt::Checked     ? GroundBox::Checked
                            : ground_->checkState() == Qt::Unchecked ? GroundBox::Unchecked
                                                                     : GroundBox::Indeterminate;
    const bool hadMarker = target.group && hasGroundMarker(target.group);
    GroundBox shown = after;
    auto click = [&] { shown = groundBoxClicked(target, after); };
    if (hooks_.record) hooks_.record("地面の属性", {}, click);
    else click();
    ground_->setCheckState(checkStateOf(shown));
    // The changed and redraw hooks are called only when the group's ground marker actually
    // flipped, so a click with no group reports nothing.
    if (target.group && hasGroundMarker(target.group) != hadMarker) {
        if (hooks_.changed) hooks_.changed();
        if (hooks_.redraw) hooks_.redraw();
    }
}

// restore returns how many entries came back. Zero beeps and returns without calling any hook;
// otherwise the sliders are re-read from the selection.
int CMaterialWindow::undoColours() {
    int restored = 0;
    auto restore = [&] { restored = window_.cancelStore.restore(); };
    if (hooks_.record) hooks_.record("色を元に戻す", {}, restore);
    else restore();
    if (restored == 0) {
        QApplication::beep();
        return 0;
    }
    if (hooks_.changed) hooks_.changed();
    if (hooks_.redraw) hooks_.redraw();
    takeUpSelection(false);
    return restored;
}

bool CMaterialWindow::saveColourFile(const std::string& path) { return colourWindowSave(window_, path); }

bool CMaterialWindow::overwriteColourFile() { return colourWindowOverwrite(window_); }

bool CMaterialWindow::loadColourFile(const std::string& path) {
    // Without any pick there is no selection path: the sliders only take the values, as a move does.
    if (g3GetCandidateCount() == 0) {
        const std::optional<std::array<double, 4>> values = readColourFile(path);
        if (!values) return false;
        for (std::size_t i = 0; i < 4; ++i)
            window_.sliders[i] = sliderPositionFor((*values)[i]);
        showSliders();
        return true;
    }
    // Kept to tell, after the load, whether the sliders moved even if nothing was applied.
    const std::array<int, 4> before = window_.sliders;
    const AssignTarget target = hooks_.target ? hooks_.target() : AssignTarget{};
    const int applied = colourWindowLoad(window_, path, target, debouncer_);
    showSliders();
    if (applied) {
        preview_->setMaterial(window_.preview);
        if (hooks_.changed) hooks_.changed();
    }
    // For example, a file holding the current values with nothing applied returns false.
    return applied != 0 || window_.sliders != before;
}

void CMaterialWindow::menuSaveColour() {
    const QString file =
        askSaveFileName(this, QString::fromUtf8("カラーのファイル保存"), QString(), colourFileFilter(), "geo");
    if (!file.isEmpty()) saveColourFile(file.toStdString());
}

void CMaterialWindow::menuOverwriteColour() {
    // With no colour file saved before, overwrite falls back to save-as.
    if (window_.lastColourFile.empty()) {
        menuSaveColour();
        return;
    }
    overwriteColourFile();
}

void CMaterialWindow::menuLoadColour() {
    const QString file = QFileDialog::getOpenFileName(this, QString::fromUtf8("カラーのファイル読込"), QString(),
                                                      colourFileFilter());
    if (!file.isEmpty()) loadColourFile(file.toStdString());
}

// ---------------------------------------------------------------------------------------------------
// Material selection window

CMaterialSelectWindow::CMaterialSelectWindow(MaterialHooks hooks, std::function<void()> chosen, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), chosen_(std::move(chosen)) {
    setObjectName("materialSelectWindow");
    setWindowTitle(QString::fromUtf8("マテリアルの選択"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName("materialList");
    body->addWidget(list_, 1);
    preview_ = new CMaterialPreview(this);
    body->addWidget(preview_);
    top->addLayout(body);
    auto* buttons = new QHBoxLayout;
    for (const char* label : {"様々な表現形式による色", "テクスチャ設定"}) {
        auto* b = new QPushButton(QString::fromUtf8(label), this);
        b->setEnabled(false); // their windows come with the texture tools
        buttons->addWidget(b);
    }
    auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(close);
    top->addLayout(buttons);
    // Both a click and an activation (a double-click or Enter) assign the named material.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(item->text()); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(item->text()); });
}

void CMaterialSelectWindow::fill(const std::string& file) {
    // Cleared first so that refilling on each open does not repeat the names.
    list_->clear();
    for (const std::string& name : materialNamesOf(file))
        list_->addItem(QString::fromStdString(name));
}

// chooseMaterial gives a material number; zero or less means none, and 0 is returned with nothing
// assigned. The preview shows the material even if assignment fails, and the number is returned
// either way.
int CMaterialSelectWindow::choose(const QString& name) {
    const int material = chooseMaterial(name.toStdString());
    if (material <= 0) return 0;
    if (const D3Material* data = d3GetMaterialData(material)) preview_->setMaterial(*data);
    const AssignTarget target = hooks_.target ? hooks_.target() : AssignTarget{};
    bool assigned = false;
    auto assign = [&] {
        // Assignment needs a target mode other than 0 and a non-negative result; the group is then
        // detached from its file so that it is saved with its contents.
        assigned = target.mode != 0 && assignMaterialToSelection(target, material) >= 0;
        // The file the group came from no longer matches it: it is saved with its contents.
        if (assigned) i3DetachFileGroup(target.group);
    };
    if (hooks_.record) hooks_.record("マテリアルの変更", {}, assign);
    else assign();
    if (assigned) {
        if (hooks_.changed) hooks_.changed();
        if (hooks_.redraw) hooks_.redraw();
        // chosen_ makes the material window take up the selection again so its sliders show the
        // new material.
        if (chosen_) chosen_();
    }
    return material;
}
