// vistra: the desktop program.
#include "app/qt/app_setup.h"
#include "app/qt/main_frame.h"
#include "app/qt/qt_platform.h"
#include "app/core/recovery.h"
#include "geometry/model.h"

#include <QApplication>

int main(int argc, char** argv) {
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    setupApplication(app);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    ParseStartCommandLine(arguments);

    QtUi ui;
    QtTimers timers;
    ScopedUiBackend uiGuard(&ui);
    TimerBackend* previousTimers = uiSetTimerBackend(&timers);
    d3InstallOutOfMemoryHandler();

    int code = 0;
    {
        CMainFrame frame;
        const FrameStartResult start = frame.startDrawing();
        if (start.status != 0) return 1;
        // A library that could not start ends the program at once, without the shutdown.
        if (start.exitCode) return *start.exitCode;
        frame.show();
        frame.redraw();
        // Work left by a run that ran out of memory is offered before anything else.
        frame.offerRecovery();
        // From here on a failed allocation saves the open document before the program ends.
        recoveryInstall(&frame.state(), recoveryDirectory());
        code = app.exec();
        recoveryUninstall();
    }
    RunShutdown({});
    uiSetTimerBackend(previousTimers);
    return code;
}
