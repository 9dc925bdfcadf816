/*
 * Holds the path window's state and rules apart from its widgets. PathWindowModel keeps the
 * control points, divisions, gaze, elevation, eye height and current file; every edit of the
 * points or curve ends in changed(), which tells the shell through the pathChanged hook. A
 * WalkPlayer built in the constructor reads the path and camera settings back through lambdas, so
 * playback always sees the current values. The camera, the display of a placed camera and the
 * ground height all come from the shell's hooks, and each use checks first whether that hook is
 * set. Typed fields go through pathWindowInteger before they change anything.
 */
#include "app/core/path_window.h"

#include "animation/walk/path_file.h"
#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const std::vector<std::string>& pathGazeTexts() {
    static const std::vector<std::string> texts{"進行方向", "対象物の中心", "対象物方向"};
    return texts;
}

const std::vector<int>& pathFocalLengths() {
    static const std::vector<int> lengths{20, 24, 28, 35, 50, 85, 135};
    return lengths;
}

std::string pathFocalText(int focalLength) { return "f:" + std::to_string(focalLength); }

// Leading and trailing blanks or tabs are skipped: " 12 " gives 12, while "", "12a", "2.5" and
// numbers beyond long all give empty.
std::optional<long> pathWindowInteger(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return std::nullopt;
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this strtol call.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (errno == ERANGE || end == begin) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return std::nullopt;
    return v;
}

PathWindowModel::PathWindowModel(PathWindowHooks hooks) : hooks_(std::move(hooks)) {
    WalkPlayerHooks player;
    // The lambdas capture `this`, so the player reads the model's live members; the model has to
    // stay at one address for as long as the player lives.
    player.path = [this]() -> const WalkPath& { return path_; };
    player.gaze = [this] { return gaze_; };
    player.elevation = [this] { return elevation_; };
    player.camera = [this]() -> std::optional<WalkCamera> {
        if (!hooks_.camera) return std::nullopt;
        return hooks_.camera();
    };
    player.show = [this](const WalkCamera& camera) {
        if (hooks_.show) hooks_.show(camera);
    };
    player_ = std::make_unique<WalkPlayer>(std::move(player));
}

void PathWindowModel::changed() {
    if (hooks_.pathChanged) hooks_.pathChanged();
}

D3Vector PathWindowModel::pickedPoint(double x, double y) const {
    // Without a ground hook, or for a non-finite height, the ground counts as 0; a ground of 26.5
    // with the default eye height of 1.5 gives z = 28.
    double ground = hooks_.ground ? hooks_.ground(x, y) : 0.0;
    if (!std::isfinite(ground)) ground = 0.0;
    return {x, y, ground + eyeHeight_};
}

void PathWindowModel::addPoint(const D3Vector& p) {
    path_.controls.push_back(p);
    changed();
}

bool PathWindowModel::setPoint(int index, const D3Vector& p) {
    if (index < 0 || index >= static_cast<int>(path_.controls.size())) return false;
    path_.controls[static_cast<std::size_t>(index)] = p;
    changed();
    return true;
}

bool PathWindowModel::removePoint(int index) {
    if (index < 0 || index >= static_cast<int>(path_.controls.size())) return false;
    path_.controls.erase(path_.controls.begin() + index);
    changed();
    return true;
}

void PathWindowModel::removeLast() {
    // WalkPath::removeLast decides what remains; the plan is told to redraw in either case.
    path_.removeLast();
    changed();
}

void PathWindowModel::clear() {
    path_.controls.clear();
    // The player is stopped because the frames it was playing are gone.
    player_->stop();
    changed();
}

std::string PathWindowModel::pointText(int index, const D3Vector& p) {
    char line[160];
    // snprintf cuts the text to fit the buffer rather than write past it; %3d pads the index to
    // three columns.
    std::snprintf(line, sizeof line, "%3d: %.3f, %.3f, %.3f", index, p.x, p.y, p.z);
    return line;
}

void PathWindowModel::setShowCurve(bool on) {
    path_.showCurve = on;
    player_->rewind();
    changed();
}

bool PathWindowModel::setDivisionsText(const std::string& text) {
    const std::optional<long> v = pathWindowInteger(text);
    // Beyond this a segment would give more frames than anyone plays (and the list would run out of
    // memory long before).
    constexpr long kMaxDivisions = 10000;
    // "0", "10001", "2.5" and empty text are all refused, and the path keeps its previous
    // divisions.
    if (!v || *v < 1 || *v > kMaxDivisions) {
        uiMessageBox("移動間隔分割数「" + text + "」は 1 から 10000 までの整数で指定して下さい。\n曲線は元のままです。",
                     "移動経路設定", MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    path_.divisions = static_cast<int>(*v);
    // Rewinding is needed because new divisions change the frames, so the player's index would
    // point into a different list.
    player_->rewind();
    changed();
    return true;
}

bool PathWindowModel::setEyeHeight(double metres) {
    if (!std::isfinite(metres) || metres < 0 || metres > 1000) return false;
    eyeHeight_ = metres;
    return true;
}

void PathWindowModel::remote(WalkArrow arrow) {
    // The camera is read again on each press so that the remote starts from where the view is now.
    std::optional<WalkCamera> camera = hooks_.camera ? hooks_.camera() : std::nullopt;
    if (!camera) {
        std::fputs("g3GetSelPath Error!\n", stderr);
        return;
    }
    WalkRemoteSettings settings;
    settings.elevation = elevation_;
    settings.eyeHeight = eyeHeight_;
    settings.ground = hooks_.ground;
    // walkRemote moves the camera and the path in place; the moved camera is then put into the
    // view and the plan redraws the path.
    walkRemote(arrow, settings, *camera, path_);
    if (hooks_.show) hooks_.show(*camera);
    changed();
}

bool PathWindowModel::load(const std::string& file) {
    // The file is loaded into a copy, so a failed load leaves the points, the player and the
    // current file untouched.
    WalkPath loaded = path_;
    if (!walkLoadPath(file, loaded)) return false;
    player_->stop();
    path_ = std::move(loaded);
    file_ = file;
    changed();
    return true;
}

bool PathWindowModel::saveAs(const std::string& file) {
    if (!walkSavePath(file, path_)) return false;
    file_ = file;
    return true;
}

// With no current file nothing is written and false is returned, which makes the window ask for a
// name.
bool PathWindowModel::save() { return !file_.empty() && saveAs(file_); }

std::optional<MovieRecordRequest> PathWindowModel::recordRequest(const std::string& file, const std::string& ratioText,
                                                                 int width, int height) const {
    // The checks run in this order (ratio, frames, gaze, camera), each showing its own catalogue
    // message and stopping at the first failure.
    const std::optional<long> ratio = pathWindowInteger(ratioText);
    if (!ratio || *ratio < 1 || *ratio > 1000) {
        // The catalogue's text names the ratio as a number; text that is none is shown as 0.
        z3Message(1380, ratio && *ratio >= INT_MIN && *ratio <= INT_MAX ? static_cast<int>(*ratio) : 0);
        return std::nullopt;
    }
    // The frames are computed once here and moved into the request.
    std::vector<D3Vector> frames = path_.frames();
    if (frames.empty()) {
        z3Message(1336);
        return std::nullopt;
    }
    if (gaze_ == WalkGaze::Unknown) {
        z3Message(1363);
        return std::nullopt;
    }
    std::optional<WalkCamera> camera = hooks_.camera ? hooks_.camera() : std::nullopt;
    if (!camera) {
        z3Message(1003);
        return std::nullopt;
    }
    MovieRecordRequest request;
    request.file = file;
    request.frames = std::move(frames);
    request.gaze = gaze_;
    request.elevation = elevation_;
    request.camera = *camera;
    request.settings.width = width;
    request.settings.height = height;
    // The cast cannot overflow, since the ratio was checked to lie from 1 to 1000.
    request.settings.ratio = static_cast<int>(*ratio);
    return request;
}
