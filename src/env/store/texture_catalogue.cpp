/*
 * Reads the texture catalogue line by line. Each line is converted to UTF-8, scanned as a level
 * number followed by up to four fields, and applied by dbParseTextureCatalogueLine: level 1 opens
 * a group, and level 2 adds an entry to the newest group. A line with the wrong number of fields
 * is shown in a box but still taken. dbLoadTextureCatalogue finds the master collection's file and
 * adds its own message when reading fails.
 */
#include "env/store/texture_catalogue.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One line read as "%d %s %s %lf %lf": the fields up to the first one that does not read; fields
// after it keep their initial values.
struct CatalogueLine {
    // How many leading fields were read, from 0 to 5; the fields after them keep their defaults.
    int fields = 0;
    long level = 0;
    std::string first;
    std::string second;
    double u = 0;
    double v = 0;
};

void skipSpaces(const char*& p) {
    while (*p && isSpace(*p))
        ++p;
}

bool readWord(const char*& p, std::string& out) {
    skipSpaces(p);
    const char* start = p;
    while (*p && !isSpace(*p))
        ++p;
    out.assign(start, p);
    return p != start;
}

bool readDouble(const char*& p, double& out) {
    skipSpaces(p);
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    out = v;
    p = end;
    return true;
}

CatalogueLine scanLine(const std::string& text) {
    CatalogueLine line;
    const char* p = text.c_str();
    skipSpaces(p);
    char* end = nullptr;
    // errno is cleared so that a later ERANGE can only come from this strtol.
    errno = 0;
    const long level = std::strtol(p, &end, 10);
    if (end == p) return line;
    // A level outside the range of long is stored as 0, so the line is later refused as a wrong
    // level.
    line.level = errno == ERANGE ? 0 : level;
    p = end;
    line.fields = 1;
    if (!readWord(p, line.first)) return line;
    line.fields = 2;
    if (!readWord(p, line.second)) return line;
    line.fields = 3;
    if (!readDouble(p, line.u)) return line;
    line.fields = 4;
    if (!readDouble(p, line.v)) return line;
    line.fields = 5;
    return line;
}

bool isBlankLine(const std::string& line) {
    for (char c : line)
        if (!isSpace(c)) return false;
    return true;
}

} // namespace

void dbParseTextureCatalogueLine(TextureCatalogue& catalogue, const std::string& rawLine) {
    const std::string line = platform::textToUtf8(rawLine);
    // Blank lines separate groups for the reader of the file; they are no level line.
    if (isBlankLine(line)) return;
    const CatalogueLine scanned = scanLine(line);
    // A level-1 line holding only the level still opens a group, with an empty name.
    if (scanned.fields >= 1 && scanned.level == 1) {
        if (scanned.fields != 2) uiMessageBox(line, "apaini utk tingkat utama");
        catalogue.groups.push_back(TextureCatalogueGroup{scanned.first, {}});
        return;
    }
    if (scanned.fields >= 1 && scanned.level == 2) {
        // An entry needs a group to belong to; one that comes before the first level-1 line is
        // shown and dropped.
        if (catalogue.groups.empty()) {
            uiMessageBox(line + "\nグループ(レベル 1 の行)より前の項目は使えません。", "autoteks");
            return;
        }
        if (scanned.fields != 5) uiMessageBox(line, "apaini utk tingkat dua");
        catalogue.groups.back().entries.push_back(
            TextureCatalogueEntry{scanned.first, scanned.second, scanned.u, scanned.v, 0});
        return;
    }
    // Level 0 (which includes an unreadable or out-of-range level) and levels of 3 and above are
    // refused, and the catalogue is left unchanged.
    uiMessageBox("tingkatnya salah", "autoteks");
}

std::unique_ptr<TextureCatalogue> ReadTextureCatalogue(const std::string& path) {
    platform::LineReader reader;
    std::optional<std::string> found = platform::findFileIgnoreCase(path);
    // A missing file and a file that will not open give the same message, which names the path as
    // it was asked for.
    if (!found || !reader.open(*found)) {
        z3Message(3335, path);
        return nullptr;
    }
    auto catalogue = std::make_unique<TextureCatalogue>();
    std::string line;
    while (reader.next(line))
        dbParseTextureCatalogueLine(*catalogue, line);
    return catalogue;
}

std::optional<std::string> dbTextureCataloguePath() {
    std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_TEXTURE);
    if (!dir) {
        z3Message(1358);
        return std::nullopt;
    }
    // Built as the master texture directory, then "sgi", then "AUTOTEX.set".
    return platform::joinPath(platform::joinPath(*dir, "sgi"), "AUTOTEX.set");
}

std::unique_ptr<TextureCatalogue> dbLoadTextureCatalogue() {
    std::optional<std::string> path = dbTextureCataloguePath();
    if (!path) return nullptr;
    std::unique_ptr<TextureCatalogue> catalogue = ReadTextureCatalogue(*path);
    // A read failure therefore gives two messages: 3335 from ReadTextureCatalogue and 1357 here.
    if (!catalogue) z3Message(1357, *path);
    return catalogue;
}
