#pragma once
// How the program starts and stops: the start mode chosen by the command line, the order in which
// the libraries start when the drawing frame is created (a failure ends the process with a fixed
// code), the opening of a file asked for at start, and the shutdown order. The steps themselves are
// the ones the modules register (platform/lifecycle.h); this library runs them in order.
// The window and vistra-tool call these; what the window itself must do comes in through hooks.

#include "platform/lifecycle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum StartMode : int {
    START_MODE_NONE = 0,     // no argument
    START_MODE_HANDOVER = 1, // "-f db" / "-f DB": started by the collection-search program
    START_MODE_PATH = 2,     // a file to open
};

// Chooses the start mode from the command line's arguments (without the program name).
void ParseStartCommandLine(const std::vector<std::string>& arguments);
// The same from the command line as one text.
void ParseStartCommandLineText(const std::string& text);
int GetStartMode();
const std::string& GetStartPath();

// What the program does with a file asked for at start; every hook is optional (unset: not
// available yet, treated as a failure where a result is needed).
struct StartHost {
    std::function<bool(const std::string& path)> loadScene;    // load and show a scene file
    std::function<bool(const std::string& path)> loadGeometry; // load and show a geometry file
    std::function<void(double time)> setSceneTime;
    std::function<bool(int slot)> selectSlot; // data-store slot
    std::function<void(const std::string& dir)> setUserGeometryDirectory;
    std::function<void(const std::string& name)> showName; // the view's status text
};

// Opens what start mode 1 or 2 asks for: 3 after a start path, the collection number of the
// hand-over record, or -1 when the requested scene is not a scene file.
int OpenStartRequest(int width, int height, const StartHost& host);

// One library's start: on failure a box captioned "Error" with `failureText` (or, when
// `reportDetail` is set, error report -10 with that detail and no box), then the process ends.
// Modules register theirs with the lifecycle registry (platform/lifecycle.h), each in its own
// module.cpp. The libraries' keys give today's fixed order:
//   100 i3RegisterLoaders, 110 RegisterExporters (hooks of the higher libraries), 200 s3Initialize,
//   300 g3Initialize, 400 dbSetDB(0), 500 d3Initialize, 600 dbInitialize, 700 dbOpen(0),
//   800 dbSetDB(1), 900 dbOpen(1), 1000 dbSetDB(2), 1100 dbOpen(2), 1200 dbSetDB(3), 1300 dbOpen(3).
using StartupStep = lifecycle::StartupStep;

// Registers every library's module (steps and reset) with the lifecycle registry, bottom-up; again
// is harmless.
void RegisterLibraryModules();

// The registered start-up steps in their order: the libraries' (registered here first), and those
// of any other module registered so far.
std::vector<StartupStep> LibraryStartupSteps();
// Runs the steps until one fails; then shows its box (or error report) and gives its exit code.
std::optional<int> RunLibraryStartup(const std::vector<StartupStep>& steps);

// What the drawing frame's window does during start-up.
struct DrawingFrameHooks {
    std::function<bool()> createWindow;         // the underlying window
    std::function<bool()> acquireDeviceContext; // the frame's drawing surface
    std::function<bool()> createGLContext;      // pixel format, rendering context, make current
    std::function<bool()> setupRendererState;   // the renderer's fixed OpenGL state
    std::function<bool()> createWorkingRecords; // the shell's scene, geometry, camera and selection records
    std::function<void(float r, float g, float b, float a)> setClearColor;
    std::function<void()> releaseDeviceContext;
    int width = 0;
    int height = 0;
};

struct FrameStartResult {
    int status = 0;                // 0, or -1 when the window could not be created
    std::optional<int> exitCode;   // set when the process must end now, with this code
    int startRequest = 0;          // OpenStartRequest's result in start modes 1 and 2
};

// Runs the library steps, then the frame's own steps, then the start request.
FrameStartResult CreateDrawingFrame(const DrawingFrameHooks& frame, const std::vector<StartupStep>& steps,
                                    const StartHost& host);

// Main window creation: loads the message catalogue (and with it the environment).
void StartMainWindow();

struct ShutdownHooks {
    std::function<void()> releaseWorkingRecords;
    std::function<void()> closeDocuments;
    bool printExitLine = true; // " exit .....\n" on standard output
};

// The keys of the window's shutdown hooks among the registered shutdown steps, whose keys give
// today's fixed order:
//   100 the empty hand-over record after a plain start, 200 releaseWorkingRecords, 300 e3ClearEnv,
//   400 RESET(), 500 s3Initialize, 600 no user geometry directory, 700 every slot selected and
//   dbExit, 800 dbReleaseTextures, 900 z3FreeMessage, 1000 printExitLine, 1100 i3ResetReader,
//   1200 g3Terminate, 1300 d3Terminate, 1400 dbReleaseSceneTime, 1500 closeDocuments.
inline constexpr int SHUTDOWN_RELEASE_WORKING_RECORDS = 200;
inline constexpr int SHUTDOWN_PRINT_EXIT_LINE = 1000;
inline constexpr int SHUTDOWN_CLOSE_DOCUMENTS = 1500;

// The shutdown steps in their order: the registered ones (the libraries' registered first) with the
// hooks that are set.
std::vector<lifecycle::ShutdownStep> ShutdownSteps(const ShutdownHooks& hooks);
// Runs them.
void RunShutdown(const ShutdownHooks& hooks);

// Forgets the start mode and path (the start-up library's reset).
void startupReset();
// Registers the start-up library's own module: the hand-over record written at shutdown after a
// plain start, and startupReset.
void startupRegisterModule();
