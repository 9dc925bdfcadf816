#pragma once
// The plane drawing window without its widgets: points entered one by one in a plan view become a
// face, or a prism of a given height standing on them; the result may be marked as ground, written
// to a geometry file, merged into a group of the same name, or cut as a hole into a selected face.
// The window's own undo takes back the last execute.

#include "geometry/model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The name that turns execute into cutting a hole into the selected face.
inline constexpr const char* PLANE_HOLE_NAME = "lobang";

struct PlanePoint {
    double x = 0, y = 0, z = 0;
    bool operator==(const PlanePoint&) const = default;
};

// What execute works on besides the window: the draw area's root group, and the face selected
// there (hole mode only).
struct PlaneTarget {
    D3Group* root = nullptr;
    D3Group* selectedGroup = nullptr;
    D3Face* selectedFace = nullptr; // null: the selection holds no face (or nothing is selected)
    bool anythingSelected = false;
};

struct PlaneDrawing {
    std::vector<PlanePoint> points;
    std::optional<PlanePoint> moving; // the point under the cursor, once placed by a pick
    bool groundAttribute = false;    // 地面の属性
    bool makeSolid = false;          // 立体生成
    double height = 0;               // 高さ (m) of the solid, or of the hole's walls
    bool writeFile = false;          // ﾌｧｲﾙ生成
    std::string outputFile;
    bool gridInput = false; // ｸﾞﾘｯﾄﾞ入力: picks snap to the grid (the view does it)
    std::string name;       // 名称
    bool executed = false;

    // What the last execute made, for undo; dropped when the model changes otherwise.
    struct Made {
        enum class Kind { None, Group, Merged, Hole } kind = Kind::None;
        D3Group* group = nullptr; // the new group, the group merged into, or the holed face's group
        std::uint64_t groupSerial = 0;
        std::vector<const D3Face*> faces; // faces added to `group` (merged faces, walls, the joined face)
        D3FaceRecord replaced;            // the selected face as it was before the hole
        std::uint64_t revision = 0;       // the model revision right after execute
    } made;
};

bool planeIsHoleMode(const PlaneDrawing& d);

// 次入力: the moving point becomes an entered point; when it repeats the last one, question 7311
// decides. False when nothing was entered.
bool planeNextInput(PlaneDrawing& d);
// 点取消: removes the last entered point.
void planeCancelPoint(PlaneDrawing& d);
// 実行: builds once (until 次作成). True when something was built.
bool planeExecute(PlaneDrawing& d, const PlaneTarget& target);
// 取消: takes back what the last execute built. True when it did.
bool planeUndo(PlaneDrawing& d);
// 次作成: forgets the points and the undo record for the next shape.
void planeNextCreate(PlaneDrawing& d);
// Whether 取消 can still take back the last execute (the model has not changed since).
bool planeCanUndo(const PlaneDrawing& d);

// The signed area of the points' outline in plan (positive counter-clockwise).
double planeSignedArea(const std::vector<D3Point>& points);
