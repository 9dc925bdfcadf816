#pragma once
// The main window's command identifiers and its menu layout, as the menus show them. No Qt here:
// the window builds its menus from this table, and tests read it directly.

#include <string>
#include <vector>

namespace cmd {
// File
inline constexpr int NewScene = 32779;
inline constexpr int NewGeometry = 32797;
inline constexpr int ExampleSearch = 32798;
inline constexpr int OpenScene = 32771;
inline constexpr int OpenGeometry = 32799;
inline constexpr int ReadGeometry = 32836;
inline constexpr int SaveJpeg = 32894;
inline constexpr int Save = 32787;
inline constexpr int SaveAs = 32786;
inline constexpr int Settings = 32856;
inline constexpr int Report = 32853;
inline constexpr int TidyFiles = 32882;
inline constexpr int Scanner = 32800;
inline constexpr int ColourPrint = 32803;
inline constexpr int Exit = 57665;
// Edit
inline constexpr int Undo = 33201;
inline constexpr int Redo = 33202;
inline constexpr int NextCandidate = 32820;
inline constexpr int ParentGroup = 32821;
inline constexpr int ChildGroup = 32823;
inline constexpr int SelectionInfo = 32837;
inline constexpr int PathWindow = 32776;
inline constexpr int LightSettings = 32802;
inline constexpr int ClearSelection = 32829;
inline constexpr int SelectGroupMode = 32827;
inline constexpr int SelectFaceMode = 32828;
inline constexpr int SelectSameColourMode = 32801;
inline constexpr int MoveRotateScale = 32811;
inline constexpr int Layout = 32815;
inline constexpr int Delete = 32816;
inline constexpr int MaterialWindow = 32812;
inline constexpr int BackgroundSet = 32824;
inline constexpr int BackgroundDelete = 32825;
inline constexpr int ForegroundSgi = 32826;
inline constexpr int ForegroundBmp = 32847;
inline constexpr int ForegroundJpeg = 32883;
inline constexpr int ForegroundTiff = 32848;
inline constexpr int ForegroundFromBackground = 32845;
inline constexpr int ForegroundAlphaEdit = 32849;
inline constexpr int ForegroundSaveSgi = 32850;
inline constexpr int ForegroundSaveBmp = 32851;
inline constexpr int ForegroundSaveTiff = 32852;
inline constexpr int ForegroundDelete = 32830;
inline constexpr int NewSceneInFile = 32831;
inline constexpr int DeleteScene = 32832;
// Object menu only
inline constexpr int SolidInfo = 32920;
inline constexpr int FaceInfo = 32921;
inline constexpr int AimAtObject = 32926;
inline constexpr int ViewFromObject = 32927;
inline constexpr int LookBackFromObject = 32947;
// The object menu's "このグループを保存": the selected group, not the document.
inline constexpr int SaveGroup = 33001;
// View
inline constexpr int WholeView = 32822;
inline constexpr int InitialView = 32838;
inline constexpr int Perspective = 32807;
inline constexpr int Plan = 32817;
inline constexpr int South = 32814;
inline constexpr int East = 32777;
inline constexpr int North = 32842;
inline constexpr int West = 32843;
inline constexpr int TimeWindow = 32778;
inline constexpr int TextureMode = 32808;
inline constexpr int ShadingMode = 32840;
inline constexpr int WireframeMode = 32809;
inline constexpr int GroundOnly = 32865;
inline constexpr int GroundTexture = 32866;
inline constexpr int GroundOptionsOff = 32864;
inline constexpr int Grid = 32810;
inline constexpr int AntiAlias = 32833;
inline constexpr int SceneChoice = 32839;
// Other
inline constexpr int Shutter = 65535;
// Submenus whose titles are greyed as a whole (MenuNode::id of a Submenu).
inline constexpr int ShapeMenu = -4;
inline constexpr int Help = 57670;
inline constexpr int About = 57664;
} // namespace cmd

enum class MenuNodeKind { Item, Separator, Submenu, End };

struct MenuNode {
    MenuNodeKind kind;
    int id = 0;        // items; for a submenu 0, or an identifier when something greys it as a whole
    std::string label; // items and submenus
};

// The menu bar in order: each top-level menu is a Submenu ... End; an Item at the top level is a
// command of the bar itself.
const std::vector<MenuNode>& mainMenuLayout();
// Every command identifier of the layout, in menu order.
std::vector<int> mainMenuCommands();
// The object menu opened on the selected object in the drawing frame, in the same form.
const std::vector<MenuNode>& objectMenuLayout();
// The label of a command in the layout ("" when it is not there).
std::string commandLabel(int id);
