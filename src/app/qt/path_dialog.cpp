/*
 * Runs the moving-path window over a PathWindowModel that holds the path's points, curve, camera
 * settings and player. The widgets send each change to the model. The model's pathChanged hook is
 * wrapped so that every change also rebuilds the list through refresh. A 100 ms timer, running
 * while the window is open, keeps the play buttons and the frame counter in step with the player.
 * Recording a movie builds an offscreen surface and a MovieRecorder, then writes one frame per
 * event-loop turn under a window-modal progress dialog until the recorder stops or the user
 * cancels.
 */
#include "app/qt/path_dialog.h"

#include "app/qt/form_widgets.h"
#include "app/core/main_state.h"
#include "image/image.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "移動経路設定";
const char* const kPathFilter = "経路ファイル (*.geo *.GEO)";
const char* const kMovieFilter = "動画ファイル (*.avi *.mp4)";

// fromStdString reads the bytes as UTF-8.
QString u8(const std::string& s) { return QString::fromStdString(s); }

} // namespace

CPathDialog::CPathDialog(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName("pathDialog");
    setModal(false);
    // The model takes its hooks by value, so the wrapping has to happen before it is built; the
    // shell's hook runs first and the list is refreshed after it.
    PathWindowHooks modelHooks = hooks_.model;
    auto outer = modelHooks.pathChanged;
    modelHooks.pathChanged = [this, outer] {
        if (outer) outer();
        refresh();
    };
    model_ = std::make_unique<PathWindowModel>(std::move(modelHooks));

    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
    file->addAction(QString::fromUtf8("経路読込..."), this, &CPathDialog::loadFile);
    file->addAction(QString::fromUtf8("経路保存..."), this, &CPathDialog::saveFileAs);
    file->addAction(QString::fromUtf8("上書保存"), this, &CPathDialog::saveFile);
    file->addSeparator();
    file->addAction(QString::fromUtf8("動画保存..."), this, &CPathDialog::recordMovie);
    file->addSeparator();
    file->addAction(QString::fromUtf8("終了"), this, &CPathDialog::reject);
    QMenu* help = menu->addMenu(QString::fromUtf8("ヘルプ(&H)"));
    help->addAction(QString::fromUtf8("移動経路設定のヘルプ"), this, [] { showWindowHelp("Keiro.txt", kCaption); });
    top->setMenuBar(menu);

    // Points.
    auto* points = new QGroupBox(QString::fromUtf8("経路の点"), this);
    auto* pointsLayout = new QVBoxLayout(points);
    list_ = new QListWidget(points);
    list_->setObjectName("pathPoints");
    list_->setMinimumHeight(120);
    pointsLayout->addWidget(list_);
    auto* typedRow = new QHBoxLayout;
    static const char* const axes[3] = {"X", "Y", "Z"};
    static const char* const ids[3] = {"pathX", "pathY", "pathZ"};
    for (int i = 0; i < 3; ++i) {
        typedRow->addWidget(new QLabel(QString::fromUtf8(axes[i]), points));
        typed_[i] = new QLineEdit(points);
        typed_[i]->setObjectName(ids[i]);
        typedRow->addWidget(typed_[i]);
    }
    pointsLayout->addLayout(typedRow);
    auto* pointButtons = new QHBoxLayout;
    // Checkable: while it is down, the model is in adding mode and takePick turns plan clicks into
    // points.
    addButton_ = formButton(points, pointButtons, "追加", "pathAdd");
    addButton_->setCheckable(true);
    addButton_->setToolTip(QString::fromUtf8("押している間、平面図のクリックで点を追加します"));
    connect(formButton(points, pointButtons, "入力", "pathAddTyped"), &QPushButton::clicked, this, &CPathDialog::addTyped);
    connect(formButton(points, pointButtons, "変更", "pathReplace"), &QPushButton::clicked, this,
            &CPathDialog::replaceSelected);
    connect(formButton(points, pointButtons, "点を削除", "pathDeleteSelected"), &QPushButton::clicked, this,
            &CPathDialog::deleteSelected);
    connect(formButton(points, pointButtons, "削除", "pathDeleteLast"), &QPushButton::clicked, this,
            &CPathDialog::deleteLast);
    pointsLayout->addLayout(pointButtons);
    top->addWidget(points);
    connect(addButton_, &QPushButton::toggled, this, [this](bool on) { model_->setAdding(on); });
    // Row −1 (after a clear) and rows past the points are ignored. Otherwise the point fills the
    // typed fields with three decimals, ready for "変更".
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto& c = model_->path().controls;
        if (row < 0 || row >= static_cast<int>(c.size())) return;
        const D3Vector& p = c[static_cast<std::size_t>(row)];
        typed_[0]->setText(QString::number(p.x, 'f', 3));
        typed_[1]->setText(QString::number(p.y, 'f', 3));
        typed_[2]->setText(QString::number(p.z, 'f', 3));
    });

    // Curve.
    auto* curveRow = new QHBoxLayout;
    curve_ = new QCheckBox(QString::fromUtf8("曲線表示"), this);
    curve_->setObjectName("pathCurve");
    curveRow->addWidget(curve_);
    curveRow->addWidget(new QLabel(QString::fromUtf8("移動間隔分割数"), this));
    divisions_ = new QLineEdit(QString::number(model_->path().divisions), this);
    divisions_->setObjectName("pathDivisions");
    curveRow->addWidget(divisions_);
    frames_ = new QLabel(this);
    frames_->setObjectName("pathFrames");
    curveRow->addWidget(frames_);
    top->addLayout(curveRow);
    connect(curve_, &QCheckBox::toggled, this, [this](bool on) { model_->setShowCurve(on); });
    // An unchanged text is skipped, so leaving the field without an edit sends nothing. A text the
    // model rejects is put back to the current count.
    connect(divisions_, &QLineEdit::editingFinished, this, [this] {
        const std::string text = divisions_->text().toStdString();
        if (text == std::to_string(model_->path().divisions)) return;
        if (!model_->setDivisionsText(text)) divisions_->setText(QString::number(model_->path().divisions));
    });

    // Camera settings.
    auto* camera = new QGridLayout;
    camera->addWidget(new QLabel(QString::fromUtf8("注視点方向"), this), 0, 0);
    gaze_ = new QComboBox(this);
    gaze_->setObjectName("pathGaze");
    for (const std::string& g : pathGazeTexts())
        gaze_->addItem(u8(g));
    camera->addWidget(gaze_, 0, 1);
    camera->addWidget(new QLabel(QString::fromUtf8("仰角"), this), 0, 2);
    elevation_ = new QSpinBox(this);
    elevation_->setObjectName("pathElevation");
    elevation_->setRange(-WALK_MAX_ELEVATION, WALK_MAX_ELEVATION);
    elevation_->setSuffix(QString::fromUtf8(" 度"));
    camera->addWidget(elevation_, 0, 3);
    camera->addWidget(new QLabel(QString::fromUtf8("焦点距離"), this), 1, 0);
    focal_ = new QComboBox(this);
    focal_->setObjectName("pathFocal");
    for (int f : pathFocalLengths())
        focal_->addItem(u8(pathFocalText(f)), f);
    // The index is set before currentIndexChanged is connected, so the initial 28 does not call
    // setFocalLength.
    focal_->setCurrentIndex(focal_->findData(28));
    camera->addWidget(focal_, 1, 1);
    camera->addWidget(new QLabel(QString::fromUtf8("視点の高さ"), this), 1, 2);
    eyeHeight_ = new QDoubleSpinBox(this);
    eyeHeight_->setObjectName("pathEyeHeight");
    eyeHeight_->setRange(0, 1000);
    eyeHeight_->setDecimals(2);
    // The field starts from the model's height; its range and the elevation range bound what can
    // be sent.
    eyeHeight_->setValue(model_->eyeHeight());
    eyeHeight_->setSuffix(" m");
    camera->addWidget(eyeHeight_, 1, 3);
    top->addLayout(camera);
    connect(gaze_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { model_->setGazeText(text.toStdString()); });
    connect(elevation_, &QSpinBox::valueChanged, this, [this](int v) { model_->setElevation(v); });
    connect(eyeHeight_, &QDoubleSpinBox::valueChanged, this, [this](double v) { model_->setEyeHeight(v); });
    // The focal length is not kept by the model; it goes to the shell through the hook, using the
    // item's data.
    connect(focal_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (hooks_.setFocalLength) hooks_.setFocalLength(focal_->currentData().toInt());
    });

    // Playback and the remote.
    auto* play = new QHBoxLayout;
    back_ = formButton(this, play, "◀◀ 戻る", "pathBack");
    play_ = formButton(this, play, "▶ 再生", "pathPlay");
    pause_ = formButton(this, play, "❚❚ 一時停止", "pathPause");
    stop_ = formButton(this, play, "■ 停止", "pathStop");
    forward_ = formButton(this, play, "送る ▶▶", "pathForward");
    state_ = new QLabel(this);
    state_->setObjectName("pathState");
    play->addWidget(state_);
    top->addLayout(play);
    // Each play button acts on the model and updates the state line at once, without waiting for
    // the timer.
    connect(play_, &QPushButton::clicked, this, [this] {
        model_->play();
        showState();
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        model_->pause();
        showState();
    });
    connect(stop_, &QPushButton::clicked, this, [this] {
        model_->stop();
        showState();
    });
    connect(forward_, &QPushButton::clicked, this, [this] {
        model_->forward();
        showState();
    });
    connect(back_, &QPushButton::clicked, this, [this] {
        model_->back();
        showState();
    });
    auto* remote = new QGridLayout;
    // Each arrow sends its direction to the model's remote at every click.
    auto arrow = [this, remote](const char* label, const char* id, WalkArrow a, int row, int column) {
        auto* b = new QPushButton(QString::fromUtf8(label), this);
        b->setObjectName(id);
        b->setAutoDefault(false);
        remote->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, [this, a] { model_->remote(a); });
    };
    remote->addWidget(new QLabel(QString::fromUtf8("カメラ"), this), 0, 0);
    arrow("↑", "pathUp", WalkArrow::Up, 0, 2);
    arrow("←", "pathLeft", WalkArrow::Left, 1, 1);
    arrow("→", "pathRight", WalkArrow::Right, 1, 3);
    arrow("↓", "pathDown", WalkArrow::Down, 2, 2);
    top->addLayout(remote);

    // Recording.
    auto* movie = new QHBoxLayout;
    movie->addWidget(new QLabel(QString::fromUtf8("駒落比"), this));
    // The text is checked only when recording starts, by recordRequest.
    ratio_ = new QLineEdit("1", this);
    ratio_->setObjectName("pathRatio");
    ratio_->setToolTip(QString::fromUtf8("動画は 30 / 駒落比 コマ毎秒で再生されます (1 以上の整数)"));
    movie->addWidget(ratio_);
    connect(formButton(this, movie, "動画保存...", "pathRecord"), &QPushButton::clicked, this, &CPathDialog::recordMovie);
    connect(formButton(this, movie, "閉じる", "pathClose"), &QPushButton::clicked, this, &CPathDialog::reject);
    top->addLayout(movie);

    // The player runs on the walk timer; the buttons and the frame shown follow it here.
    stateTimer_ = new QTimer(this);
    // 100 ms keeps the state line close to the player without noticeable work.
    stateTimer_->setInterval(100);
    connect(stateTimer_, &QTimer::timeout, this, &CPathDialog::showState);
    refresh();
}

// A recording still running is cancelled so that the writer is closed before the members go.
CPathDialog::~CPathDialog() {
    if (recorder_) recorder_->cancel();
}

// The state timer runs only while the window is open; reject stops it.
void CPathDialog::open() {
    refresh();
    show();
    raise();
    activateWindow();
    stateTimer_->start();
}

// Returns true when the click was taken as a point, so that the caller can leave it alone; the
// click is ignored when the window is hidden or not adding.
bool CPathDialog::takePick(double x, double y) {
    if (!isVisible() || !model_->adding()) return false;
    model_->addPoint(model_->pickedPoint(x, y));
    return true;
}

// Rebuilds the list from the model and brings the other widgets in line with it.
void CPathDialog::refresh() {
    const auto& c = model_->path().controls;
    const int row = list_->currentRow();
    list_->clear();
    for (std::size_t i = 0; i < c.size(); ++i)
        list_->addItem(u8(PathWindowModel::pointText(static_cast<int>(i), c[i])));
    // The row chosen before the clear is kept while it still exists; after deleting the last
    // point, for example, none is chosen.
    if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
    if (curve_->isChecked() != model_->path().showCurve) {
        // Blocked so that matching the box to the model does not send setShowCurve back to it.
        const QSignalBlocker block(curve_);
        curve_->setChecked(model_->path().showCurve);
    }
    // A field with focus is left alone so that a count being typed is not overwritten.
    if (!divisions_->hasFocus()) divisions_->setText(QString::number(model_->path().divisions));
    frames_->setText(QString::fromUtf8("コマ数 %1").arg(model_->frameCount()));
    showState();
}

void CPathDialog::showState() {
    const WalkState s = model_->state();
    const char* text = s == WalkState::Playing ? "再生中" : s == WalkState::Paused ? "一時停止" : "停止";
    state_->setText(QString::fromUtf8("%1  %2 / %3")
                        .arg(QString::fromUtf8(text))
                        .arg(model_->frameIndex())
                        .arg(model_->frameCount()));
    // Forward and back work only when the player is not running and no movie is being recorded;
    // pause and stop need a player that is not stopped.
    const bool idle = s != WalkState::Playing && !recording();
    play_->setEnabled(s != WalkState::Playing && !recording());
    pause_->setEnabled(s != WalkState::Stopped);
    stop_->setEnabled(s != WalkState::Stopped);
    forward_->setEnabled(idle);
    back_->setEnabled(idle);
}

namespace {

// Reads the three fields in X, Y, Z order. The first field that is not a number is reported and
// given focus, and out is left unchanged.
bool readTyped(QLineEdit* const fields[3], D3Vector& out) {
    double v[3];
    static const char* const axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = fields[i]->text().trimmed().toDouble(&ok);
        if (!ok) {
            uiMessageBox(std::string(axes[i]) + " 座標「" + fields[i]->text().toStdString() + "」は数ではありません。",
                         kCaption, MbButtons::Ok, MbIcon::Exclamation);
            fields[i]->setFocus();
            return false;
        }
    }
    out = {v[0], v[1], v[2]};
    return true;
}

} // namespace

void CPathDialog::addTyped() {
    D3Vector p;
    if (readTyped(typed_, p)) model_->addPoint(p);
}

// A chosen row is needed; the typed point then replaces that row.
void CPathDialog::replaceSelected() {
    D3Vector p;
    const int row = list_->currentRow();
    if (row < 0) {
        uiMessageBox("変更する点を一覧で選んで下さい。", kCaption, MbButtons::Ok, MbIcon::Information);
        return;
    }
    if (readTyped(typed_, p)) model_->setPoint(row, p);
}

void CPathDialog::deleteSelected() {
    const int row = list_->currentRow();
    if (row < 0) {
        uiMessageBox("削除する点を一覧で選んで下さい。", kCaption, MbButtons::Ok, MbIcon::Information);
        return;
    }
    model_->removePoint(row);
}

// The model handles the case of an empty path.
void CPathDialog::deleteLast() { model_->removeLast(); }

// Without an askFile hook the menu item does nothing, and an empty answer means the dialog was
// cancelled.
void CPathDialog::loadFile() {
    if (!hooks_.askFile) return;
    const std::string file = hooks_.askFile(false, "経路読込", kPathFilter, "geo");
    if (!file.empty()) model_->load(file);
}

void CPathDialog::saveFileAs() {
    if (!hooks_.askFile) return;
    const std::string file = hooks_.askFile(true, "経路保存", kPathFilter, "geo");
    if (!file.empty()) model_->saveAs(file);
}

// A path never saved has no current file, so this falls back to choosing one.
void CPathDialog::saveFile() {
    if (model_->currentFile().empty())
        saveFileAs();
    else
        model_->save();
}

// A second recording is refused while one runs.
void CPathDialog::recordMovie() {
    if (recording() || !hooks_.askFile) return;
    const std::string file = hooks_.askFile(true, "動画保存", kMovieFilter, "avi");
    if (!file.empty()) startRecording(file);
}

int CPathDialog::recordedFrames() const { return recorder_ ? recorder_->framesDone() : 0; }

// Checks the file type and the availability of MP4, builds the request, then the surface and then
// the recorder. Each failure undoes the earlier steps and returns false. On success the timer and
// progress dialog drive recordStep.
bool CPathDialog::startRecording(const std::string& file) {
    if (recording()) return false;
    if (!movieFormatOf(file)) {
        uiMessageBox("動画は .avi か .mp4 のファイルに保存します。", kCaption, MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    if (*movieFormatOf(file) == MovieFormat::Mp4 && !movieMp4Unavailable().empty()) {
        uiMessageBox(movieMp4Unavailable(), kCaption, MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    // The frame size is the drawing's at the start, to a multiple of 4 (the video codecs' blocks).
    QSize size = hooks_.drawSize ? hooks_.drawSize() : QSize(640, 480);
    // Rounded down to a multiple of 4 with a floor of 4: for example 643×481 gives 640×480, and a
    // width of 3 gives 4.
    size = QSize(std::max(4, size.width() / 4 * 4), std::max(4, size.height() / 4 * 4));
    std::optional<MovieRecordRequest> request =
        model_->recordRequest(file, ratio_->text().toStdString(), size.width(), size.height());
    // An empty request means the model refused the inputs, such as the ratio text, and nothing has
    // been built yet.
    if (!request) return false;
    // The player is stopped so that it does not move the camera while frames are taken.
    model_->stop();
    surface_ = std::make_unique<PathRecordSurface>();
    if (!surface_->open(size.width(), size.height(), hooks_.backToWindow)) {
        surface_.reset();
        uiMessageBox("動画の画面をオフスクリーンで描けません。", kCaption, MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    recorder_ = std::make_unique<MovieRecorder>();
    // A failed start also closes the surface, so the state is as it was before the call.
    if (!recorder_->start(*request, surface_->renderer())) {
        recorder_.reset();
        surface_->finish();
        surface_.reset();
        return false;
    }
    recordFile_ = file;
    progress_ = new QProgressDialog(QString::fromUtf8("動画を記録しています..."), QString::fromUtf8("キャンセル"), 0,
                                    recorder_->frameTotal(), this);
    progress_->setObjectName("pathRecordProgress");
    progress_->setWindowTitle(QString::fromUtf8("動画保存"));
    // Window-modal blocks input to the windows behind it. It shows at once, and with auto-close
    // and auto-reset off it stays at its maximum until endRecording closes it.
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] { endRecording(true); });
    // One frame per turn of the event loop: the windows stay responsive and Cancel is seen at once.
    recordTimer_ = new QTimer(this);
    recordTimer_->setInterval(0);
    connect(recordTimer_, &QTimer::timeout, this, &CPathDialog::recordStep);
    recordTimer_->start();
    showState();
    return true;
}

// stepping_ keeps a second step from starting while one runs, should the timer fire again inside
// it.
void CPathDialog::recordStep() {
    if (!recorder_ || stepping_) return;
    stepping_ = true;
    const MovieStep step = recorder_->step();
    stepping_ = false;
    // setValue on a modal progress dialog processes events, so a Cancel may run endRecording here;
    // the call after it then returns early because recorder_ is null.
    if (progress_) progress_->setValue(recorder_->framesDone());
    // Any result other than Recorded, the end or a failure, closes the recording as not cancelled.
    if (step != MovieStep::Recorded) endRecording(false);
}

// Stops the timer first so that no step runs on a recorder that is being torn down, and reads the
// counts before the recorder is released.
void CPathDialog::endRecording(bool cancelled) {
    if (!recorder_) return;
    if (recordTimer_) {
        recordTimer_->stop();
        recordTimer_->deleteLater();
        recordTimer_ = nullptr;
    }
    const int done = recorder_->framesDone(), total = recorder_->frameTotal();
    bool closed = true;
    // A recorder still running is cancelled; false from it means the file could not be closed
    // properly.
    if (recorder_->recording()) closed = recorder_->cancel();
    recorder_.reset();
    surface_->finish();
    surface_.reset();
    if (progress_) {
        // Disconnected before closing, so that nothing sent while it closes reaches this window
        // again.
        progress_->disconnect(this);
        progress_->close();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    showState();
    if (!closed) return; // the writer has said why
    // A recording that ended early without a cancel and still closed properly gets no message
    // here.
    if (cancelled)
        uiMessageBox("記録を中止しました。" + std::to_string(done) + " コマまでを " + recordFile_ + " に保存しました。",
                     "動画保存", MbButtons::Ok, MbIcon::Information);
    else if (done == total)
        uiMessageBox("動画を保存しました: " + recordFile_ + " (" + std::to_string(done) + " コマ)", "動画保存",
                     MbButtons::Ok, MbIcon::Information);
}

// Ends a recording as cancelled, stops the player and adding mode and the state timer, and then
// hides. Unchecking the add button also sends setAdding(false) again through its toggled handler.
void CPathDialog::reject() {
    if (recording()) endRecording(true);
    model_->stop();
    model_->setAdding(false);
    addButton_->setChecked(false);
    stateTimer_->stop();
    QDialog::reject();
}

// Closing from the title bar takes the same route, so the cleanup in reject always runs.
void CPathDialog::closeEvent(QCloseEvent* event) {
    reject();
    event->accept();
}
