#pragma once
// The main window's state and the command logic that needs no window: view and display switches,
// the save question's outcome, the status text. The window calls these and redraws.

#include "platform/ui.h"

#include <optional>
#include <string>
#include <vector>

// What the shell is doing: idle, or a placement being edited in the move window.
inline constexpr int SHELL_MODE_IDLE = 16;
inline constexpr int SHELL_MODE_EDIT = 11;
// Active tool windows the shell's commands consult.
inline constexpr int ACTIVE_TOOL_LAYOUT = 3;

enum FileKind : int { FILE_KIND_NONE = 0, FILE_KIND_SCENE = 1, FILE_KIND_GEOMETRY = 2 };

struct MainState {
    int fileKind = FILE_KIND_NONE;
    bool unsaved = false;     // the model or the scenes changed since the file was opened, created or saved
    bool geometryChanged = false; // groups were edited since the file was opened or saved
    std::string filePath;     // the open file ("" for new data)
    int currentScene = -1;    // index in the scene model, -1 without one
    int shellMode = SHELL_MODE_IDLE;
    int activeTool = -1;      // the tool window whose command was chosen last (ACTIVE_TOOL_*), -1 none
};

// The view code a view command chooses (32 perspective, 1 south, 2 plan, 4 east, 8 north, 16 west),
// or 0 for another command.
int viewModeForCommand(int id);

enum class ViewSwitch { Change, Beep };
// Choosing perspective while already in perspective only beeps; every other choice changes the view.
ViewSwitch viewSwitchFor(int currentMode, int newMode);

// The display flags a display command switches on and off.
struct FlagChange {
    std::vector<int> on;
    std::vector<int> off;
};
std::optional<FlagChange> displayFlagsForCommand(int id);
// Whether the current draw area shows the display mode of that command (its menu check mark); false
// for another command or without a draw area.
bool displayModeShown(int id);

// What happens after the save question: Yes saves first, No goes on without saving; every other
// answer (Cancel, or the box closed) keeps the work and stays where it is.
enum class SaveOutcome { SaveThenProceed, Proceed, Stay };
SaveOutcome saveOutcomeFor(MbAnswer answer);

// The save window's question when unsaved work would be lost: Yes, No or Cancel.
MbAnswer askToSave(const MainState& state);

// The status panel: the open file and the current scene's name.
std::string statusText(const MainState& state);

// Opens the help text `file` of a window from the help directory (environment key FILE_PATH_HELP).
void showWindowHelp(const std::string& file, const std::string& title);

// File dialog filters of the open and save commands.
std::string fileFilterFor(int fileKind);
// The directory the file dialogs of a kind start in: the master collection's scene or geometry
// directory ("" when the environment has none).
std::string masterDirectory(int fileKind);

// Position and size of the main window from the environment key WINDOW (x, y, width and height of
// the drawing area; the frame is 81 pixels higher), or 70, 70, 450, 531 when it cannot answer.
struct WindowPlacement {
    int x, y, width, height;      // the frame
    int drawWidth, drawHeight;    // the drawing area
};
WindowPlacement mainWindowPlacement();

// The words of a command line as the environment gives it (the scanner command): separated by blanks,
// a word in double quotes may hold blanks; no shell ever sees it. Empty for a blank line; null for an
// unclosed quote.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& line);
