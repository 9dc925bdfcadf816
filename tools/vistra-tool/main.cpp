/*
 * Entry point of the tool. It fixes the numeric locale, installs a user-interface backend that
 * prints to stderr, and dispatches on the first argument to one tool function. That function's
 * return value becomes the exit status.
 */
#include "tool.h"

#include "platform/process.h"
#include "platform/ui.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C"); // files never get decimal commas
    platform::ignoreFileSizeLimitSignal();
    StderrUi printer;
    // Installed before any command runs; the printer lives until main returns.
    uiSetBackend(&printer);

    if (argc < 2) return usageError("no command");
    const std::string command = argv[1];
    // The arguments after the command, without the program name and the command.
    ToolArgs args(argv + 2, argv + argc);
    // Runs before dispatch, so every command sees args without that option.
    takeAllowOutputOption(args);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(toolUsage(), stdout);
        return 0;
    }
    if (command == "env") return toolEnv(args);
    if (command == "info") return toolInfo(args);
    if (command == "image") return toolImage(args);
    if (command == "export") return toolExport(args);
    if (command == "render") return toolRender(args);
    if (command == "commands") return toolCommands(args);
    if (command == "movie") return toolMovie(args);
    if (command == "sun") return toolSun(args);
    if (command == "refs") return toolRefs(args);
    if (command == "solid") return toolSolid(args);
    if (command == "ground-height") return toolGroundHeight(args);
    if (command == "road") return toolRoad(args);
    return usageError("unknown command '" + command + "'");
}
