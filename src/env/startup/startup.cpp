#include "env/startup/startup.h"

#include "env/config/environment.h"
#include "env/config/handover.h"
#include "env/config/message_catalogue.h"
#include "platform/lifecycle.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kMaxStartPath = 255;
int g_startMode = START_MODE_NONE;
std::string g_startPath;

// Exit code for a missing drawing surface: the process cannot go on, so it must not end as a success.
constexpr int kNoDeviceContextExit = 1;


bool sameDirectory(const std::string& a, const std::optional<std::string>& b) {
    return b && platform::canonicalPath(a) == platform::canonicalPath(*b);
}

void selectSlotOrReport(const StartHost& host, int slot) {
    if (!host.selectSlot || !host.selectSlot(slot)) {
        char detail[32];
        std::snprintf(detail, sizeof detail, "dbSetDB( %d )", slot);
        ReportError(-10, detail);
    }
}

bool hasDirectoryPart(const std::string& name) {
    auto pos = name.find_last_of("/\\");
    return pos != std::string::npos && pos != 0;
}

int openStartPath(const StartHost& host) {
    std::string path = g_startPath;
    // A bare name that is a file where the program was started means that file (as a shell user
    // typing "vistra park.scn" expects); otherwise it is looked up in the data store.
    if (!path.empty() && !hasDirectoryPart(path) && path.find_first_of("/\\") == std::string::npos &&
        platform::isReadableFile(path))
        path = platform::joinPath(platform::canonicalPath("."), path);
    const std::string fileName = platform::fileNamePart(path);
    const bool isScene = fileName.find(".scn") != std::string::npos || fileName.find(".SCN") != std::string::npos;

    std::string toOpen = path;
    if (hasDirectoryPart(path)) {
        const std::string dir = platform::directoryPart(path);
        const EnvKey key = isScene ? EnvKey::FILE_PATH_MASTER_SCENE : EnvKey::FILE_PATH_MASTER_GEOMETRY;
        if (!sameDirectory(dir, e3GetEnvText(key))) {
            if (host.setUserGeometryDirectory) host.setUserGeometryDirectory(platform::toSlashes(dir));
            toOpen = fileName;
        }
    }
    if (isScene) {
        if (host.loadScene) host.loadScene(toOpen);
    } else {
        if (host.setSceneTime) host.setSceneTime(0);
        if (host.loadGeometry) host.loadGeometry(toOpen);
    }
    if (host.showName) host.showName(toOpen);
    return 3;
}

int openHandover(const StartHost& host) {
    int collection = 0, kind = 0;
    std::string name;
    SetTempFileName("tmp002.txt");
    ReadFromFile(collection, kind, name);

    if (kind == HANDOVER_KIND_SCENE) {
        if (collection == 1) {
            ReportError(-17, "DB_GEOMETRY and DB_DT_QMFS");
            return collection;
        }
        if (collection == 2) {
            ReportError(-17, "DB_MATERIAL and DB_DT_QMFS");
            return collection;
        }
        std::string scene;
        if (collection == 0) {
            selectSlotOrReport(host, 0);
            if (hasDirectoryPart(name)) {
                const std::string base = e3GetEnvText(EnvKey::FILE_PATH_JIREI_DB).value_or("");
                if (host.setUserGeometryDirectory)
                    host.setUserGeometryDirectory(platform::joinPath(base, platform::directoryPart(name)));
                scene = platform::fileNamePart(name);
            } else {
                scene = platform::joinPath(e3GetEnvText(EnvKey::FILE_PATH_JIREI_SCENE).value_or(""), name);
            }
        } else {
            scene = name;
        }
        if (scene.find(".SCN") == std::string::npos && scene.find(".scn") == std::string::npos) {
            z3Message(1371, scene);
            return -1;
        }
        if (host.loadScene) host.loadScene(scene);
        return collection;
    }
    if (kind == HANDOVER_KIND_GEOMETRY) {
        std::string geometry = name;
        if (collection == 0) {
            selectSlotOrReport(host, 0);
            if (hasDirectoryPart(name)) {
                const std::string base = e3GetEnvText(EnvKey::FILE_PATH_JIREI_DB).value_or("");
                if (host.setUserGeometryDirectory)
                    host.setUserGeometryDirectory(platform::joinPath(base, platform::directoryPart(name)));
                geometry = platform::fileNamePart(name);
            }
        } else if (collection == 1 || collection == 2) {
            selectSlotOrReport(host, collection);
        }
        if (host.setSceneTime) host.setSceneTime(0);
        if (host.loadGeometry) host.loadGeometry(geometry);
        return collection;
    }
    ReportError(-17, "Bad Filetype Is 'DB_DT_IMAGE'");
    return collection;
}

} // namespace

void startupReset() {
    g_startMode = START_MODE_NONE;
    g_startPath.clear();
}

void ParseStartCommandLineText(const std::string& text) {
    g_startPath.clear();
    if (text.empty()) {
        g_startMode = START_MODE_NONE;
        return;
    }
    if (text == "-f db" || text == "-f DB") {
        g_startMode = START_MODE_HANDOVER;
        return;
    }
    g_startMode = START_MODE_PATH;
    if (text.size() > kMaxStartPath) {
        z3Message(1362);
        return;
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        g_startPath = text.substr(1, text.size() - 2);
    else
        g_startPath = text;
}

void ParseStartCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& a : arguments) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    ParseStartCommandLineText(text);
}

int GetStartMode() { return g_startMode; }
const std::string& GetStartPath() { return g_startPath; }

int OpenStartRequest(int width, int height, const StartHost& host) {
    (void)width; // the view sizes itself from the frame; kept for the window's call
    (void)height;
    if (g_startMode == START_MODE_PATH) return openStartPath(host);
    if (g_startMode == START_MODE_HANDOVER) return openHandover(host);
    return 0;
}

std::vector<StartupStep> LibraryStartupSteps() {
    RegisterLibraryModules();
    return lifecycle::startupSteps();
}

std::optional<int> RunLibraryStartup(const std::vector<StartupStep>& steps) {
    for (const StartupStep& step : steps) {
        if (!step.run || step.run()) continue;
        if (step.reportDetail)
            ReportError(-10, step.reportDetail->c_str());
        else
            uiMessageBox(step.failureText, "Error");
        return step.exitCode;
    }
    return std::nullopt;
}

FrameStartResult CreateDrawingFrame(const DrawingFrameHooks& frame, const std::vector<StartupStep>& steps,
                                    const StartHost& host) {
    FrameStartResult result;
    if (frame.createWindow && !frame.createWindow()) {
        result.status = -1;
        return result;
    }
    if ((result.exitCode = RunLibraryStartup(steps))) return result;
    if (frame.acquireDeviceContext && !frame.acquireDeviceContext()) {
        z3Message(1315);
        result.exitCode = kNoDeviceContextExit;
        return result;
    }
    if (frame.createGLContext && !frame.createGLContext()) {
        // The binding has shown its own message.
        result.exitCode = -1;
        return result;
    }
    if (frame.setupRendererState && !frame.setupRendererState()) {
        result.exitCode = -8;
        return result;
    }
    if (frame.createWorkingRecords && !frame.createWorkingRecords()) {
        ReportError(-1, nullptr);
        result.exitCode = -1;
        return result;
    }
    if (frame.setClearColor) {
        EnvSlot* clear = e3GetEnvParam(EnvKey::CLEAR_COLOR);
        if (clear)
            frame.setClearColor(clear->floats[0], clear->floats[1], clear->floats[2], 1.0f);
        else
            frame.setClearColor(0, 0, 0, 1.0f);
    }
    if (g_startMode == START_MODE_PATH || g_startMode == START_MODE_HANDOVER)
        result.startRequest = OpenStartRequest(frame.width, frame.height, host);
    if (frame.releaseDeviceContext) frame.releaseDeviceContext();
    return result;
}

void StartMainWindow() { z3LoadMessage(); }

std::vector<lifecycle::ShutdownStep> ShutdownSteps(const ShutdownHooks& hooks) {
    RegisterLibraryModules();
    std::vector<lifecycle::ShutdownStep> steps = lifecycle::shutdownSteps();
    if (hooks.releaseWorkingRecords)
        steps.push_back({"releaseWorkingRecords", hooks.releaseWorkingRecords, SHUTDOWN_RELEASE_WORKING_RECORDS});
    if (hooks.printExitLine)
        steps.push_back({"printExitLine", [] { std::fputs(" exit .....\n", stdout); }, SHUTDOWN_PRINT_EXIT_LINE});
    if (hooks.closeDocuments)
        steps.push_back({"closeDocuments", hooks.closeDocuments, SHUTDOWN_CLOSE_DOCUMENTS});
    lifecycle::sortByOrder(steps);
    return steps;
}

void RunShutdown(const ShutdownHooks& hooks) {
    for (const lifecycle::ShutdownStep& step : ShutdownSteps(hooks))
        if (step.run) step.run();
}

void startupRegisterModule() {
    lifecycle::registerModule({
        "startup",
        {},
        {{"writeHandOver",
          [] {
              // After a plain start the collection programs are told that no file is meant.
              if (g_startMode == START_MODE_NONE) {
                  SetTempFileName("tmp001.txt");
                  WriteToFile(0, HANDOVER_KIND_NONE, nullptr);
              }
          },
          100}},
        startupReset,
    });
}
