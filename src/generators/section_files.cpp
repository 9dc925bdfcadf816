/*
 * Writes and reads the files the plane window produces for roads and rivers. sectionPoints and
 * sectionText turn the drawn points into a section of coordinates, vertices, lines and one group.
 * pointFileText and parsePointFile write and read the point file at pointFilePath, and
 * sectionListAdd records a section file's name in a list, using roadParseSectionList to check for
 * duplicates.
 */
#include "generators/section_files.h"

#include "env/config/environment.h"
#include "generators/road_sweep.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "scenefile/numbers.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

std::vector<PlanePoint> sectionPoints(const PlaneDrawing& d) {
    std::vector<PlanePoint> points = d.points;
    // With no entered points, the moving point alone is returned; a moving point equal to the last
    // entered one is left out.
    if (d.moving && (points.empty() || !(points.back() == *d.moving))) points.push_back(*d.moving);
    return points;
}

std::string sectionText(const std::vector<PlanePoint>& points, SectionSource source, bool roadOrRiver) {
    std::string out = source == SectionSource::Face ? "#ROADSECTION, CREATED BY PLANEWND FROM FACE\n"
                                                    : "#ROADSECTION, CREATED BY PLANEWND FROM PNTS\n";
    const std::size_t n = points.size();
    // Only road or river sections built from points are mapped: the plane's y is written as z,
    // with y written as 0.
    const bool mapped = roadOrRiver && source == SectionSource::Points;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint& p = points[i];
        if (mapped)
            out += "C" + std::to_string(i) + "=COORD(" + i3FormatDouble(p.x) + ",0," + i3FormatDouble(p.y) + ");\n";
        else
            out += "C" + std::to_string(i) + "=COORD(" + i3FormatDouble(p.x) + "," + i3FormatDouble(p.y) + "," +
                   i3FormatDouble(p.z) + ");\n";
    }
    for (std::size_t i = 0; i < n; ++i) out += "V" + std::to_string(i) + "=VERTEX(C" + std::to_string(i) + ");\n";
    std::size_t lines = 0;
    for (std::size_t i = 0; i + 1 < n; ++i, ++lines)
        out += "L" + std::to_string(i) + "=LINE(V" + std::to_string(i) + ",V" + std::to_string(i + 1) + ");\n";
    // A face outline gets one more line back to V0. Three points give L0 V0-V1, L1 V1-V2 and L2
    // V2-V0, listed in the group; a single point writes no line and ends with "GROUP_LINE(G);".
    if (source == SectionSource::Face && n > 1) {
        out += "L" + std::to_string(n - 1) + "=LINE(V" + std::to_string(n - 1) + ",V0);\n";
        ++lines;
    }
    out += "G=GROUP();\nGROUP_LINE(G";
    for (std::size_t i = 0; i < lines; ++i) out += ",L" + std::to_string(i);
    return out + ");\n";
}

std::string pointFileText(const std::vector<PlanePoint>& points) {
    std::string out = std::to_string(points.size()) + " 個の点が入力されている\n";
    char line[160];
    for (const PlanePoint& p : points) {
        std::snprintf(line, sizeof line, "%+10.3f\t%+10.3f\t%+10.3f\n", p.x, p.y, p.z);
        out += line;
    }
    return out;
}

std::optional<std::vector<PlanePoint>> parsePointFile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // The first line, the count, is read but never checked against the points that follow.
    if (!std::getline(in, line)) return std::nullopt;
    std::vector<PlanePoint> points;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of only spaces and tabs are skipped, and anything after a line's third number is
        // ignored.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const char* s = line.c_str();
        char* end = nullptr;
        PlanePoint p;
        double* fields[] = {&p.x, &p.y, &p.z};
        for (double* f : fields) {
            *f = std::strtod(s, &end);
            if (end == s) return std::nullopt;
            s = end;
        }
        points.push_back(p);
    }
    return points;
}

std::optional<std::string> pointFilePath() {
    const std::optional<std::string> temp = e3GetEnvText(EnvKey::TEMP_PATH);
    if (!temp) return std::nullopt;
    return platform::joinPath(*temp, "pnts.dat");
}

bool sectionListAdd(const std::string& listPath, const std::string& sectionFile) {
    const std::string name = platform::fileNamePart(platform::toSlashes(sectionFile));
    std::string text;
    if (platform::isReadableFile(listPath)) {
        const std::optional<std::string> old = platform::readFile(listPath);
        if (!old) {
            uiMessageBox(listPath, "開かず");
            return false;
        }
        text = *old;
        // A name already listed leaves the file unwritten and counts as success.
        for (const std::string& entry : roadParseSectionList(text))
            if (entry == name) return true;
    }
    // Written whole and put in place, so that a failed write leaves the old list.
    if (!platform::writeFileAtomic(listPath, text + "\n" + name + "\n")) {
        uiMessageBox(listPath, "開かず");
        return false;
    }
    return true;
}
