#include "tool.h"

#include "platform/process.h"
#include "platform/ui.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kUsage =
    "usage: vistra-tool COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  env [--env FILE] [KEY...]   print the resolved environment, KEY=value per line\n"
    "                              (all 62 keys in table order when no KEY is named)\n"
    "  info [--env FILE] FILE.geo|FILE.scn [--json]\n"
    "                              what a geometry file defines: its groups with their faces, links\n"
    "                              and matrices, materials, textures, reader errors and messages;\n"
    "                              for a scene file also its scenes with cameras, lights and models\n"
    "  render [--env FILE] FILE [--scene N] [--view persp|plan|south|east|north|west]\n"
    "         [--mode texture|shading|wireframe] [--size WxH] -o OUT.jpg|OUT.sgi\n"
    "                              draw FILE offscreen as the window draws it and save the picture\n"
    "                              (default 800x600, textured): a scene file with scene N's camera,\n"
    "                              lights and images (N from 1, default 1), a geometry file fitted\n"
    "                              whole into the view; other views are fitted to the whole scene;\n"
    "                              --aa N (anti-aliasing) is not available in this version\n"
    "  export [--env FILE] FILE -o OUT.geo|OUT.scn|OUT.wrl|OUT.dxf\n"
    "                              read FILE as the program opens a document and write it as the\n"
    "                              program saves one: OUT.geo gets the root groups (included files\n"
    "                              stay FILE references), OUT.scn the scenes, OUT.wrl the root\n"
    "                              groups as a VRML 2.0 world (y up, textures embedded), OUT.dxf\n"
    "                              their faces and polylines as 3-D polylines in world coordinates\n"
    "  image IN -o OUT.jpg|OUT.sgi  convert a picture: IN may be SGI, JPEG (.jpg), TIFF (.tif,\n"
    "                              .tiff) or BMP (.bmp), chosen by its extension; OUT is written\n"
    "                              as JPEG (quality 75) or run-length SGI (a name with \"_s.\" or\n"
    "                              \"small.\" gets a 64x64 thumbnail)\n"
    "\n"
    "options:\n"
    "  --env FILE   use FILE as the environment file (sets ORVEN_ENV for this run)\n"
    "  -h, --help   this text\n"
    "\n"
    "Messages that the desktop program shows in message boxes are printed to standard error as\n"
    "\"[caption] text\"; questions are answered with their first button (OK, Yes, Abort or Retry).\n"
    "\n"
    "exit status: 0 done, 1 the work could not be done, 2 bad usage\n";

} // namespace

int usageError(const std::string& message) {
    std::fprintf(stderr, "vistra-tool: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

bool takeEnvOption(ToolArgs& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--env") continue;
        if (i + 1 >= args.size()) return false;
        ::setenv("ORVEN_ENV", args[i + 1].c_str(), 1);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return takeEnvOption(args);
    }
    return true;
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C"); // files never get decimal commas
    platform::ignoreFileSizeLimitSignal();
    StderrUi printer;
    uiSetBackend(&printer);

    if (argc < 2) return usageError("no command");
    const std::string command = argv[1];
    ToolArgs args(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "env") return toolEnv(args);
    if (command == "info") return toolInfo(args);
    if (command == "image") return toolImage(args);
    if (command == "export") return toolExport(args);
    if (command == "render") return toolRender(args);
    return usageError("unknown command '" + command + "'");
}
