/*
 * Reads the generator table once into process-wide state and runs one generator for a FILE
 * statement. i3RunGenerator finds the program's record and checks the argument count against its
 * parameter types. It then locates the executable, locally or through a trusted fetch, and picks a
 * free output name in TEMP_PATH. Each statement argument becomes a command-line argument by its
 * type: entries of the reader become temporary geometry files, FILE names become readable paths
 * and TIME becomes the current scene time. The program runs with TEMP_PATH as working directory
 * under the time limit, and an output file it leaves is registered as generator output and
 * returned. i3ResetGenerators returns the shared state to its defaults.
 */
#include "scenefile/generators.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "scenefile/file_reference.h"
#include "scenefile/symbols.h"
#include "scenefile/url_fetch.h"
#include "scenefile/writer.h"

#include "statements.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Ten minutes; i3SetGeneratorTimeLimit replaces it and i3ResetGenerators brings it back.
constexpr double kDefaultTimeLimit = 600;

// tableRead is kept apart from table so that a table that could not be read is remembered as
// missing: later calls return null at once, without reading again or repeating message 1004.
struct GeneratorState {
    bool tableRead = false;
    std::optional<std::vector<I3GeneratorRecord>> table;
    std::function<std::optional<double>()> currentTime;
    double timeLimit = kDefaultTimeLimit;
};
GeneratorState& state() {
    // A function-local static, built on first use and shared by every caller in the process.
    static GeneratorState s;
    return s;
}

I3ParamType typeOf(const std::string& word) {
    // Matched with exact case, so "int" is not INT.
    static const std::pair<const char*, I3ParamType> words[] = {
        {"INT", I3ParamType::Int},   {"DOUBLE", I3ParamType::Double}, {"STRING", I3ParamType::String},
        {"FILE", I3ParamType::File}, {"FACE", I3ParamType::Face},     {"LINE", I3ParamType::Line},
        {"GROUP", I3ParamType::Group}, {"TIME", I3ParamType::Time}};
    for (const auto& [w, t] : words)
        if (word == w) return t;
    // Any other word, a misspelt one included, becomes DOUBLE, whose argument is passed on as
    // written.
    return I3ParamType::Double;
}

// The statements of the table are only parsed: the first argument is the program, the others are
// parameter type words.
std::vector<I3GeneratorRecord> parseTable(std::FILE* f) {
    std::vector<I3GeneratorRecord> records;
    // A context of its own, used only to split and parse the table's text, so nothing is defined
    // in the reader's symbols.
    I3Context ctx;
    char line[1024];
    // Drains every statement the context can give after the latest line. Statements that do not
    // parse or have an empty first argument are skipped, and duplicate names are all kept
    // (i3FindGenerator takes the first).
    auto take = [&] {
        while (std::optional<std::string> text = i3GetStatement(ctx)) {
            I3Statement st;
            if (i3ParseStatement(ctx, *text, st) != 1 || st.argc() < 1 || st.arg(0).empty()) continue;
            I3GeneratorRecord r;
            r.name = st.arg(0);
            for (int i = 1; i < st.argc(); ++i) r.types.push_back(typeOf(st.arg(i)));
            records.push_back(std::move(r));
        }
    };
    // fgets hands over at most 1023 characters at a time, so a longer line reaches i3PutLine in
    // several pieces.
    while (std::fgets(line, sizeof line, f)) {
        // Line ends are stripped first, the "\r" of CRLF files included, so type words carry no
        // stray character.
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        i3PutLine(ctx, text);
        take();
    }
    return records;
}

// Without TEMP_PATH the bare name is returned, relative to the current directory.
std::string joinTemp(const std::string& name) {
    const std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
    return temp ? platform::joinPath(*temp, name) : name;
}

void number(std::string& out, double v) {
    // Turns -0.0 into 0 so "-0" is never written.
    if (v == 0) v = 0;
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back as the same double: 0.1
    // gives "0.1" and 1e21 gives "1e+21". 32 characters hold any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// A face or polyline of the reader as a geometry file of one group "ROOT" holding it.
bool writeFaceFile(const D3FaceRecord& face, bool line, const std::string& path) {
    // Example for a triangle with a normal at point 0 only:
    // "C0=COORD(..);N0=NORMAL(..);P0=VERTEX(C0,N0);", then "P1=VERTEX(C1);" and "P2=VERTEX(C2);",
    // then "F=FACE(P0,P1,P2);", "ROOT=GROUP();" and "GROUP_FACE(ROOT,F);". Only coordinates,
    // normals and texture coordinates of the points are written.
    std::string text = "# " + std::string(line ? "LINE" : "FACE") + "\n";
    std::string corners;
    for (std::size_t i = 0; i < face.points.size(); ++i) {
        const D3Point& p = face.points[i];
        const std::string n = std::to_string(i);
        text += "C" + n + "=COORD(";
        number(text, p.x), text += ',', number(text, p.y), text += ',', number(text, p.z), text += ");";
        std::string normal, uv;
        if (p.flags & D3_POINT_NORMAL) {
            text += "N" + n + "=NORMAL(";
            number(text, p.nx()), text += ',', number(text, p.ny()), text += ',', number(text, p.nz()), text += ");";
            normal = "N" + n;
        }
        if (p.flags & D3_POINT_TEXTURE) {
            text += "T" + n + "=TCOORD(";
            number(text, p.u()), text += ',', number(text, p.v()), text += ");";
            uv = "T" + n;
        }
        // With a texture coordinate but no normal, the normal slot stays empty, as in
        // "VERTEX(C0,,T0)", which i3_vertex reads as no normal.
        text += "P" + n + "=VERTEX(C" + n + (uv.empty() && normal.empty() ? "" : "," + normal) +
                (uv.empty() ? "" : "," + uv) + ");\n";
        // The corner list is "P0,P1,...", with no comma before the first.
        corners += (i ? ",P" : "P") + n;
    }
    text += std::string(line ? "F=LINE(" : "F=FACE(") + corners + ");\nROOT=GROUP();\n" +
            (line ? "GROUP_LINE(ROOT,F);\n" : "GROUP_FACE(ROOT,F);\n");
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    // A short write and a failed close both count as failure; fclose is reached in either case.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// A FACE, LINE or GROUP parameter naming an entry of the reader: written into TEMP_PATH as
// "<argument>.g<position>", the program given the name without its directory. Null when the
// argument names no such entry (a FACE or LINE argument is then taken as a file name); `failed`
// when the file could not be written or, for GROUP, the name is undefined (reported).
std::optional<std::string> entryFile(I3Context& ctx, I3ParamType type, const std::string& arg, int position,
                                     bool& failed) {
    failed = false;
    // The position is the statement argument's index plus one, so the first parameter of
    // FILE(CUT,F1) gives "F1.g2".
    const std::string name = arg + ".g" + std::to_string(position);
    const std::string path = joinTemp(name);
    // For GROUP the group is written whole with i3WriteGroups. An undefined or deleted name is
    // reported here, while a write failure only sets failed.
    if (type == I3ParamType::Group) {
        const int e = ctx.symbols.find(I3K_GROUP, arg);
        D3Group* g = e >= 0 ? ctx.symbols.group(e) : nullptr;
        if (!g) {
            i3Error(ctx, I3_ERR_UNDEFINED_NAME, arg);
            failed = true;
            return std::nullopt;
        }
        if (!i3WriteGroups(path, {g}, 0, g)) {
            failed = true;
            return std::nullopt;
        }
        // The bare name is enough because the program runs in TEMP_PATH.
        return name;
    }
    const bool line = type == I3ParamType::Line;
    const int e = ctx.symbols.find(line ? I3K_LINE : I3K_FACE, arg);
    // No FACE or LINE entry of that name is not a failure: the caller then treats the argument as
    // a file name.
    if (e < 0) return std::nullopt;
    D3FaceRecord face;
    i3BuildFace(ctx, e, face);
    if (!writeFaceFile(face, line, path)) {
        failed = true;
        return std::nullopt;
    }
    return name;
}

// F_OK only asks whether the name exists, not whether it can be read.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The output file: NAME.g in TEMP_PATH, else the first of NAME.g0 ... NAME.g99 not in use.
std::optional<std::string> outputName(const std::string& program) {
    // Example: CUBE gives TEMP_PATH/CUBE.g, then CUBE.g0 to CUBE.g99. That is 101 names in all,
    // and null (message 1348 at the caller) when every one exists.
    const std::string base = joinTemp(program + ".g");
    if (!exists(base)) return base;
    for (int i = 0; i <= 99; ++i)
        if (std::string name = base + std::to_string(i); !exists(name)) return name;
    return std::nullopt;
}

// A FILE parameter: the readable file it names, looked for as a FILE statement looks for geometry.
std::optional<std::string> parameterFile(const std::string& name) {
    // Search order: a URL is fetched; an absolute path is matched ignoring case. A relative one is
    // tried below the user geometry directory, the current collection's geometry directory, then
    // collections 0 to 3, and the first readable match wins. The current collection is therefore
    // tried twice.
    if (name.empty()) return std::nullopt;
    // A file on a server, named as such or found in a directory that is one, is given as its copy.
    auto fetched = [](std::string url) -> std::optional<std::string> {
        // The lambda owns its copy of the text; when i3FetchGeometryUrl returns 2, the text as
        // that call leaves it is what the program gets.
        if (i3FetchGeometryUrl(url) == 2) return url;
        return std::nullopt;
    };
    if (i3IsUrl(name)) return fetched(name);
    if (platform::isAbsolutePath(platform::toSlashes(name))) {
        auto found = platform::findFileIgnoreCase(platform::toSlashes(name));
        if (found && platform::isReadableFile(*found)) return found;
        return std::nullopt;
    }
    std::vector<std::optional<std::string>> dirs = {dbGetUserGeometryDirectory(),
                                                    i3CollectionGeometryDirectory(i3GetCollection())};
    for (int c = 0; c <= 3; ++c) dirs.push_back(i3CollectionGeometryDirectory(c));
    for (const auto& dir : dirs) {
        if (!dir) continue;
        // A URL directory is asked for the file, and when that fetch fails the search goes on with
        // the next directory.
        if (i3IsUrl(*dir)) {
            if (auto copy = fetched(platform::joinPath(*dir, platform::toSlashes(name)))) return copy;
            continue;
        }
        auto found = platform::findFileIgnoreCase(platform::joinPath(*dir, platform::toSlashes(name)));
        if (found && platform::isReadableFile(*found)) return found;
    }
    return std::nullopt;
}

// The time of the scene shown: the one the view applied to the data store, unless the application
// gave another source.
std::optional<double> currentTime() {
    // A source set by the application wins even when it has no time: its null is returned and the
    // data store is not asked.
    if (state().currentTime) return state().currentTime();
    if (dbHasSceneTime()) return dbGetSceneTime();
    return std::nullopt;
}

std::string formatTime(double t) {
    char text[64];
    // "%f" writes six decimals: 2.5 becomes "2.500000".
    std::snprintf(text, sizeof text, "%f", t);
    return text;
}

// Waits for the program within the time limit; false (the program stopped) when it ran over. Woken
// by the program's end itself (a process descriptor), not by polling.
bool waitWithin(platform::Process& p, double limit) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    // pidfd_open gives a descriptor that polls readable when the child ends. When it fails (fd <
    // 0), the loop sleeps at most 10 ms per pass instead.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, p.pid(), 0));
    for (;;) {
        // Checked before the deadline, so a program that ended right at the limit counts as
        // finished.
        if (p.poll() != platform::Process::State::Running) break;
        // A limit of 0 or less means none: left is held at 1 second, so the loop only waits.
        const double left = limit > 0 ? limit - std::chrono::duration<double>(clock::now() - start).count() : 1.0;
        if (left <= 0) {
            // The stopped program is reaped with wait before the descriptor is closed.
            p.kill();
            p.wait();
            if (fd >= 0) ::close(fd);
            return false;
        }
        // Each wait lasts at most about a second. The +1 keeps a remainder under a millisecond
        // from becoming a zero timeout: 0.0004 s left gives 1 ms.
        const int ms = static_cast<int>(std::min(left, 1.0) * 1000) + 1;
        if (fd >= 0) {
            pollfd one{fd, POLLIN, 0};
            ::poll(&one, 1, ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
        }
    }
    if (fd >= 0) ::close(fd);
    return true;
}

} // namespace

const std::vector<I3GeneratorRecord>* i3ReadExtTable() {
    GeneratorState& s = state();
    // Later calls return the cached result, null included. The returned pointer stays valid until
    // i3ResetGenerators replaces the state.
    if (s.tableRead) return s.table ? &*s.table : nullptr;
    // Set before reading, so a failure below is not retried.
    s.tableRead = true;
    const std::optional<std::string> bin = e3GetEnvText(EnvKey::BIN_PATH);
    const std::string path = bin ? platform::joinPath(*bin, "EXT.TAB") : "EXT.TAB";
    std::string opened;
    // When BIN_PATH is not set, the relative "EXT.TAB" is also looked for below the user geometry
    // directory.
    std::FILE* f = i3OpenReference(path.c_str(), "r", &opened);
    // Without a table of its own, a store whose programs lie on a server takes the server's table,
    // but only one the user has trusted: it says which programs run with which arguments.
    const std::optional<std::string> external = e3GetEnvText(EnvKey::EXTERNAL_PATH);
    // The server is asked only when no local table opened and EXTERNAL_PATH is a URL.
    if (!f && external && i3IsUrl(*external)) {
        std::string copy;
        if (i3FetchTrusted(platform::joinPath(*external, "EXT.TAB"), "EXT.TAB", false, copy) == I3TrustedFetch::Fetched)
            f = std::fopen(copy.c_str(), "r");
    }
    if (!f) {
        // The message names the local path even when the server's table was also tried.
        z3Message(1004, path);
        return nullptr;
    }
    s.table = parseTable(f);
    std::fclose(f);
    return &*s.table;
}

const I3GeneratorRecord* i3FindGenerator(const std::string& name) {
    const std::vector<I3GeneratorRecord>* table = i3ReadExtTable();
    if (!table) return nullptr;
    // An empty table is reported each time a generator is looked for.
    if (table->empty()) {
        z3Message(5371);
        return nullptr;
    }
    // The name must match exactly, case included; among duplicates the first record wins.
    for (const I3GeneratorRecord& r : *table)
        if (r.name == name) return &r;
    return nullptr;
}

int i3RunGenerator(I3Context& ctx, const I3Statement& st, std::string& path) {
    // Cleared first so that a caller sees an empty path after any failure.
    path.clear();
    const std::string name = st.arg(0);
    const I3GeneratorRecord* record = i3FindGenerator(name);
    if (!record) return 0;
    // More arguments than the record has types would be read past it.
    if (static_cast<std::size_t>(st.argc() - 1) > record->types.size()) {
        i3Error(ctx, I3_ERR_BAD_PARAMETER,
                name + ": " + std::to_string(st.argc() - 1) + " arguments, EXT.TAB gives " +
                    std::to_string(record->types.size()));
        return 0;
    }
    const std::optional<std::string> external = e3GetEnvText(EnvKey::EXTERNAL_PATH);
    const std::string wanted = external ? platform::joinPath(*external, name) : name;
    // Found ignoring case locally; for a URL this is replaced below by the fetched copy.
    std::optional<std::string> program = platform::findFileIgnoreCase(wanted);
    if (external && i3IsUrl(wanted)) {
        // A program on a server runs only once the user has trusted its digest.
        std::string copy;
        // NotFetched and Unreadable are reported; Refused returns without a message.
        switch (i3FetchTrusted(wanted, name, true, copy)) {
        case I3TrustedFetch::Fetched: program = copy; break;
        case I3TrustedFetch::NotFetched: z3Message(1398, wanted); return 0;
        case I3TrustedFetch::Unreadable: z3Message(1399, copy.empty() ? wanted : copy); return 0;
        case I3TrustedFetch::Refused: return 0;
        }
    }
    // The file must be executable, not only exist. Message 1397 names the wanted path, not the one
    // found.
    if (!program || ::access(program->c_str(), X_OK) != 0) {
        z3Message(1397, wanted);
        return 0;
    }
    const std::optional<std::string> output = outputName(name);
    if (!output) {
        z3Message(1348);
        return 0;
    }

    // argv[0] is the program path. The parameters follow in the statement's order, then the output
    // path and, for three programs, extra counts.
    std::vector<std::string> argv = {*program};
    for (int i = 1; i < st.argc(); ++i) {
        const std::string& a = st.arg(i);
        switch (record->types[static_cast<std::size_t>(i - 1)]) {
        case I3ParamType::Face:
        case I3ParamType::Line:
        case I3ParamType::Group: {
            bool failed = false;
            // failed means a GROUP name was undefined or a temporary file could not be written;
            // only the undefined name has been reported.
            const std::optional<std::string> file =
                entryFile(ctx, record->types[static_cast<std::size_t>(i - 1)], a, i + 1, failed);
            if (failed) return 0;
            if (file) {
                argv.push_back(*file);
                break;
            }
            [[fallthrough]]; // a face or line argument naming none: a file
        }
        case I3ParamType::File: {
            const std::optional<std::string> file = parameterFile(a);
            if (!file) {
                z3Message(1391, a);
                return 0;
            }
            argv.push_back(*file);
            break;
        }
        case I3ParamType::Time: {
            // Any text other than the word TIME gets warning 3367 but is still replaced by the
            // current time.
            if (a != "TIME") z3Message(3367, a);
            const std::optional<double> now = currentTime();
            if (!now) z3Message(3368);
            // Without a time, message 3368 is shown and "0.000000" is passed.
            argv.push_back(formatTime(now.value_or(0)));
            break;
        }
        // INT, DOUBLE and STRING arguments are passed as written, unchecked.
        default: argv.push_back(a); break;
        }
    }
    // The output is given as a full path, unlike the entry files.
    argv.push_back(*output);
    // Names are compared ignoring case. CYLINDER and CONE get the first SEGS value and SPHERE the
    // first two SPHERE values, each only when that setting exists.
    if (platform::equalsIgnoreCase(name, "CYLINDER") || platform::equalsIgnoreCase(name, "CONE")) {
        if (const EnvSlot* segs = e3GetEnvParam(EnvKey::SEGS)) argv.push_back(std::to_string(segs->ints[0]));
    } else if (platform::equalsIgnoreCase(name, "SPHERE")) {
        if (const EnvSlot* sphere = e3GetEnvParam(EnvKey::SPHERE)) {
            argv.push_back(std::to_string(sphere->ints[0]));
            argv.push_back(std::to_string(sphere->ints[1]));
        }
    }
    // The success test below only asks whether the output can be opened, so nothing may be left at
    // that name before the start.
    std::remove(output->c_str());
    std::fflush(nullptr);

    const std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
    std::string why;
    platform::Process p = platform::startProcess({.argv = argv, .workingDirectory = temp.value_or("")}, &why);
    if (!p.valid()) {
        // errno is read at once, before the message box can change it.
        const int code = errno;
        // No return here: the output check below then reports the missing file as well.
        uiMessageBox("ERROR CODE : " + std::to_string(code) + "\n" + *program + ": " + why, "CreateProcess失敗");
    } else if (!waitWithin(p, state().timeLimit)) {
        // The limit is shown in whole seconds, so 2.5 shows as 2. A partial output is removed and
        // nothing is returned.
        uiMessageBox("起動した外部関数が " + std::to_string(static_cast<long>(state().timeLimit)) +
                         " 秒以内に終わらないため止めました: " + *program,
                     "R3oreduz");
        std::remove(output->c_str());
        return 0;
    } else if (p.poll() == platform::Process::State::Signalled) {
        uiMessageBox("起動した外部関数が異常終了(シグナル " + std::to_string(p.signal()) + ")", "R3oreduz");
    } else if (p.exitCode() != 1) {
        uiMessageBox("起動した外部関数がデータ生成に失敗(ExitCode:" + std::to_string(p.exitCode()) + ")", "R3oreduz");
    }
    // Opening the file only shows that it is readable. Registering it lets the reader delete it
    // after reading.
    if (std::FILE* f = std::fopen(output->c_str(), "r")) {
        std::fclose(f);
        i3RegisterGeneratorOutput(*output);
        path = *output;
        return 1;
    }
    const int e = errno;
    // The errno of the failed fopen picks the text: access refused, file missing, or anything
    // else.
    const char* what = e == EACCES ? "がアクセス不能" : e == ENOENT ? "が存在しない" : "が異常";
    uiMessageBox("<" + std::to_string(e) + "> 結果のファイル<" + *output + ">" + what, "R3oreduz");
    return 0;
}

// The source may return null to say there is no time; see currentTime.
void i3SetCurrentTimeSource(std::function<std::optional<double>()> source) { state().currentTime = std::move(source); }
void i3SetGeneratorTimeLimit(double seconds) { state().timeLimit = seconds; }
double i3GetGeneratorTimeLimit() { return state().timeLimit; }

void i3ResetGenerators() {
    // A fresh state: the table is read again on next use, the time source is dropped and the limit
    // returns to 600 seconds.
    state() = GeneratorState{};
    i3ResetUrlFetch();
}
