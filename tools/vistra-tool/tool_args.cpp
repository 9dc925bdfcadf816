// The tool's usage text and the options every command shares.
#include "tool.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The text printed by --help and after every usage error. It describes the options and exit codes
// the command functions must keep: 0 done, 1 reading or work failed, 2 bad usage. Changing a
// command's parsing means changing its entry here. The key count given for env must agree with
// E3_KEY_COUNT, which toolEnv walks when no key is named.
const char* const kUsage =
    "usage: vistra-tool COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  env [--env FILE] [KEY...]   print the resolved environment, KEY=value per line\n"
    "                              (all 62 keys in table order when no KEY is named)\n"
    "  info [--env FILE] [--keep-going] FILE.geo|FILE.scn [--json]\n"
    "                              what a geometry file defines: its groups with their faces, links\n"
    "                              and matrices, materials, textures, reader errors and messages;\n"
    "                              for a scene file also its scenes with cameras, lights and models\n"
    "  render [--env FILE] [--keep-going] FILE [--scene N] [--view persp|plan|south|east|north|west]\n"
    "         [--mode texture|shading|wireframe] [--size WxH] -o OUT.jpg|OUT.sgi\n"
    "                              draw FILE offscreen as the window draws it and save the picture\n"
    "                              (default 800x600, textured): a scene file with scene N's camera,\n"
    "                              lights, images and time (N from 1, default 1; a scene without a\n"
    "                              camera is fitted whole into the view), a geometry file fitted\n"
    "                              whole into the view under the default lights; other views are\n"
    "                              fitted to the whole scene; a scene without a model, or a file\n"
    "                              without groups, is an error;\n"
    "                              --aa N (anti-aliasing) is not available in this version\n"
    "  export [--env FILE] [--keep-going] FILE -o OUT.geo|OUT.scn|OUT.wrl|OUT.dxf\n"
    "                              read FILE as the program opens a document and write it as the\n"
    "                              program saves one: OUT.geo gets the root groups (included files\n"
    "                              stay FILE references), OUT.scn the scenes, OUT.wrl the root\n"
    "                              groups as a VRML 2.0 world (y up, textures embedded), OUT.dxf\n"
    "                              their faces and polylines as 3-D polylines in world coordinates;\n"
    "                              materials are those of the first scene's time (0 for a geometry\n"
    "                              file), as the window shows them\n"
    "  image IN -o OUT.jpg|OUT.sgi  convert a picture: IN may be SGI, JPEG (.jpg), TIFF (.tif,\n"
    "                              .tiff) or BMP (.bmp), chosen by its extension; OUT is written\n"
    "                              as JPEG (quality 75) or run-length SGI (a name with \"_s.\" or\n"
    "                              \"small.\" gets a 64x64 thumbnail)\n"
    "  movie [--env FILE] [--keep-going] SCENE --path FILE -o OUT.avi|OUT.mp4 [--size WxH]\n"
    "        [--scene N] [--ratio N] [--divisions N] [--curve|--polyline]\n"
    "        [--gaze travel|centre|direction] [--elevation DEG]\n"
    "                              record the walkthrough along a path file offscreen, one movie\n"
    "                              frame per path frame (default 640x480): the curve with N\n"
    "                              divisions per segment (default 10) when the file says #SPLINE\n"
    "                              or --curve is given and there are 5 points or more, else the\n"
    "                              points; the camera starts as scene N's camera and looks along\n"
    "                              the path (travel), at its target (centre) or towards it\n"
    "                              (direction), tilted by DEG; the movie plays at 30/ratio frames\n"
    "                              per second (ratio from 1, default 1). OUT.avi: Microsoft Video 1,\n"
    "                              every frame a key frame, at most 2 GiB; OUT.mp4: H.264. A progress\n"
    "                              line is shown when standard error is a terminal; a recording that\n"
    "                              stops early keeps the frames so far in a playable file (exit 1)\n"
    "  sun --date MONTH-DAY --time HOUR:MINUTE [--lat DEG] [--lon DEG] [--accurate YEAR [--zone H]]\n"
    "      [-o UNIT.s [--name NAME] [--colour R,G,B]]\n"
    "                              the sun of a place (default 35 N, 135 E) and clock time (the\n"
    "                              standard time of the meridian 135 E): its direction (east, north,\n"
    "                              up) and the light position 3,000,000 m away, as the light dialog\n"
    "                              computes them; --accurate computes the sun of that day of YEAR\n"
    "                              (equation of time, declination; the clock at H hours from UTC,\n"
    "                              default 9) and also prints azimuth and elevation. -o writes the\n"
    "                              place, the time and a parallel light NAME (default SUN) into the\n"
    "                              light unit UNIT.s, keeping its other lights\n"
    "  refs [--env FILE] FILE      the files a document includes (\"*\" before FILE_SUMMIT), then\n"
    "                              the generator programs it runs and the files given to them\n"
    "  solid [--env FILE] DOC --kind KIND --at X,Y,Z [--size W,D,H] [--top X,Y,Z] [--radius R]\n"
    "        [--top-radius R2] [--corners N] [--name NAME] [--scene N] -o OUT\n"
    "                              add a primitive solid as the window's solid dialogs add it (its\n"
    "                              generator program makes it; it goes under the root group of the\n"
    "                              document, or of scene N's model) and write the document to OUT\n"
    "                              (.scn for a scene file, .geo for geometry); prints the group's name.\n"
    "                              KIND: box (--at is the corner, --size width, depth, height; default\n"
    "                              0.3,0.6,0.9), sphere (--at the centre, --radius, default 0.6),\n"
    "                              cylinder, cone, prism, pyramid (--at the bottom centre, --top the\n"
    "                              top centre, default 0.6 above; --radius R, R1, L or L1: to the rim\n"
    "                              or a corner of the bottom; --top-radius R2 or L2 of the top, 0 for\n"
    "                              a point; --corners N of prism and pyramid, default 5). --name\n"
    "                              defaults to a fresh GRP number\n"
    "  road [--env FILE] DOC.scn|DOC.geo --centre PATHFILE --section NAME [--width W] [--height H]\n"
    "       [--scene N] [--cut-slope R] [--fill-slope R] [--step-height H] [--berm B] [--earthwork]\n"
    "       -o OUT\n"
    "                              sweep the section (a file, or a name in the master geometry\n"
    "                              directory as ROAD_SEC.set and RIVER_SEC.set list them) along the\n"
    "                              centre line of a path file, as the road window builds it (scaled\n"
    "                              to W by H when both are given, marked as ground, under the root\n"
    "                              group of the document or of scene N's model), write the document\n"
    "                              to OUT and print \"cut <m3>\" and \"fill <m3>\": the earth a road body\n"
    "                              of the section's width with one slope stage each way (rise per\n"
    "                              run R, default 1; stage height H, default 5 m; berm B, default 0)\n"
    "                              would cut and fill on the document's ground. The body's slopes\n"
    "                              start at the section's outer points. --earthwork builds the body:\n"
    "                              the ground is cut along its footprint and the slopes are added as\n"
    "                              ground (without it the ground is left uncut)\n"
    "  ground-height [--env FILE] DOC [--scene N] --at X,Y [--at X,Y ...]\n"
    "                              the height of the document's ground (its &GROUND groups) at\n"
    "                              each point, one line each, as the road tools measure it (a\n"
    "                              depth image of about 1024x1024 pixels over the scene), or\n"
    "                              \"no ground\" where there is none; exit 1 when the document\n"
    "                              shows no ground at all\n"
    "  commands [--json]           the program's commands by identifier, in menu order: whether\n"
    "                              each runs without the desktop window, and its menu path;\n"
    "                              --json adds its help text, whether the menu marks it now\n"
    "                              (\"checked\", null when it is no mode) and its keys\n"
    "\n"
    "options:\n"
    "  --env FILE   use FILE as the environment file (sets ORVEN_ENV for this run); relative\n"
    "               directories in it, HOME_PATH too, are taken from the file's own directory\n"
    "  --keep-going accept the reader's errors: the work is done with what could be read\n"
    "  --allow-output\n"
    "               let the OUTPUT and OUTPUT_SCENE statements of the files read (info, export,\n"
    "               render) write their files; without it they are refused as reader errors.\n"
    "               Even with it they write only a plain file name beside the file being read,\n"
    "               never through a symbolic link and never over a file they did not create\n"
    "  -h, --help   this text\n"
    "\n"
    "Messages that the desktop program shows in message boxes are printed to standard error as\n"
    "\"[caption] text\"; questions are answered with their first button (OK, Yes, Abort or Retry).\n"
    "\n"
    "exit status:\n"
    "  0  the work was done and the reader reported no errors\n"
    "  1  a file could not be read, the reader reported errors (printed on standard error; without\n"
    "     --keep-going nothing is written), or the work failed; also when the environment file\n"
    "     (every command but image) or the message catalogue (info, render, export) is missing,\n"
    "     unreadable or not what it should be, as the run would go on with built-in defaults\n"
    "  2  bad usage\n";

} // namespace

// Hands out the usage text itself. It is a static string that lives for the whole process, so
// callers may keep the pointer.
const char* toolUsage() { return kUsage; }

// Every usage error returns 2, the bad-usage status, so a command can write `return
// usageError(...)` directly.
int usageError(const std::string& message) {
    // The reason comes first, then a blank line, then the whole usage text, all on stderr so
    // standard output stays free for results.
    std::fprintf(stderr, "vistra-tool: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

// Takes every "--env FILE" pair, wherever it stands. Each pair is applied and removed, and then
// the scan starts again.
bool takeEnvOption(ToolArgs& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Only the exact word "--env" counts; "--env=FILE" is left in place, and the command's own
        // parsing will refuse it as an unknown option.
        if (args[i] != "--env") continue;
        // A trailing "--env" with no file gives false. Any pairs taken before it have already set
        // ORVEN_ENV and been removed.
        if (i + 1 >= args.size()) return false;
        ::setenv("ORVEN_ENV", args[i + 1].c_str(), 1);
        // Removes both the option and its file. The indices are cast for iterator arithmetic.
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        // The erase moved the later elements down, so the scan starts over rather than go on from
        // `i`. Example: {"--env","a","x","--env","b"} sets a, leaves {"x","--env","b"}, then sets
        // b and leaves {"x"}.
        return takeEnvOption(args);
    }
    // No "--env" left, or none at all: success with `args` untouched.
    return true;
}

// Only whole arguments equal to `flag` count; "--jsonx" is not "--json".
bool takeFlag(ToolArgs& args, const std::string& flag) {
    const auto before = args.size();
    // std::erase removes every equal element, so a repeated flag leaves nothing behind; e.g.
    // {"--json","x","--json"} becomes {"x"}.
    std::erase(args, flag);
    // A change in size means at least one copy was present.
    return args.size() != before;
}

namespace {
// One process-wide flag, false until --allow-output is taken. Nothing in this file sets it back to
// false.
bool g_allowOutput = false;
} // namespace

// ToolSession::start reads this when it sets the reader's output rule, so the option only works
// when it is taken before the session starts.
bool toolAllowsOutput() { return g_allowOutput; }

// Unlike takeEnvOption, there is nothing to fail: the flag has no value to go missing.
void takeAllowOutputOption(ToolArgs& args) {
    // When the option is absent the flag keeps its current value rather than being reset.
    if (takeFlag(args, "--allow-output")) g_allowOutput = true;
}

