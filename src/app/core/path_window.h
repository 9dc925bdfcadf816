#pragma once
// The path window ("移動経路設定") without its widgets: the control points picked in the plan view or
// typed, the curve with its divisions, the gaze and camera settings, playback on the walk timer, the
// camera remote, path files and the request of a recording. The window shows what this holds and
// calls these functions; the shell gives it the camera of the view through hooks.

#include "animation/movie/recorder.h"
#include "animation/walk/path.h"
#include "animation/walk/player.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The gaze texts of the combo, in its order.
const std::vector<std::string>& pathGazeTexts();
// The focal lengths the combo offers (mm), and the text of one ("f:28").
const std::vector<int>& pathFocalLengths();
std::string pathFocalText(int focalLength);

struct PathWindowHooks {
    // The perspective camera of the view (empty when it cannot be read).
    std::function<std::optional<WalkCamera>()> camera;
    // Sets the placed camera into the view, shows it in the plan and redraws.
    std::function<void(const WalkCamera&)> show;
    // The points or the curve changed: the plan redraws the path.
    std::function<void()> pathChanged;
    // The height of what lies under (x, y) (0 where nothing does); null: no ground.
    WalkGroundHeight ground;
};

class PathWindowModel {
public:
    explicit PathWindowModel(PathWindowHooks hooks);

    const WalkPath& path() const { return path_; }
    // The frames the camera visits and how many, as the window shows them ("17").
    std::vector<D3Vector> frames() const { return path_.frames(); }
    int frameCount() const { return static_cast<int>(path_.frames().size()); }

    // "追加": while on, picks in the plan view append points.
    bool adding() const { return adding_; }
    void setAdding(bool on) { adding_ = on; }
    // A pick at (x, y) of the plan: the point stands at the eye height above what lies there.
    D3Vector pickedPoint(double x, double y) const;
    // Editing the list. Index out of range: false, nothing changes.
    void addPoint(const D3Vector& p);
    bool setPoint(int index, const D3Vector& p);
    bool removePoint(int index);
    // "削除": the last point goes; fewer than 2 left clears the path.
    void removeLast();
    void clear();
    // One line of the list ("  3: 35012.500, 12040.000, 26.500").
    static std::string pointText(int index, const D3Vector& p);

    // "曲線表示": the played frames change, so playback starts again from frame 0.
    void setShowCurve(bool on);
    // "移動間隔分割数" as typed: a whole number from 1. Other text shows a message saying so and keeps
    // the curve as it was (false).
    bool setDivisionsText(const std::string& text);

    // Camera settings.
    WalkGaze gaze() const { return gaze_; }
    void setGazeText(const std::string& text) { gaze_ = walkGazeFromText(text); }
    int elevation() const { return elevation_; }
    void setElevation(int degrees) { elevation_ = degrees; }
    double eyeHeight() const { return eyeHeight_; }
    // Metres from 0 to 1000; other values are refused (false).
    bool setEyeHeight(double metres);

    // Playback on the walk timer (every 30 ms).
    void play() { player_->play(); }
    void stop() { player_->stop(); }
    void pause() { player_->pause(); }
    void forward() { player_->forward(); }
    void back() { player_->back(); }
    WalkState state() const { return player_->state(); }
    int frameIndex() const { return player_->frameIndex(); }
    WalkPlayer& player() { return *player_; }

    // The camera remote: moves the view's camera and drags the last point with it.
    void remote(WalkArrow arrow);

    // Path files. Loading replaces the points and goes back to frame 0; the file becomes the one
    // "上書保存" writes. Messages of the walk library on failure (false).
    bool load(const std::string& file);
    bool saveAs(const std::string& file);
    // "上書保存": false without a current file (the window then asks for one).
    bool save();
    const std::string& currentFile() const { return file_; }

    // A recording of the played path from the view's camera; the ratio as typed ("駒落比"). Empty,
    // after a message, for a ratio that is not a whole number from 1, no frames or no camera.
    std::optional<MovieRecordRequest> recordRequest(const std::string& file, const std::string& ratioText,
                                                    int width, int height) const;

private:
    void changed();
    PathWindowHooks hooks_;
    WalkPath path_;
    bool adding_ = false;
    WalkGaze gaze_ = WalkGaze::Travel;
    int elevation_ = 0;
    double eyeHeight_ = 1.5;
    std::string file_;
    std::unique_ptr<WalkPlayer> player_;
};

// A whole number typed into a field (blanks around it allowed); empty for anything else.
std::optional<long> pathWindowInteger(const std::string& text);
