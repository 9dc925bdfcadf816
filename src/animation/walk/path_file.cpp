/*
 * Writes and reads the plain-text path format. walkPathText turns the control points and the curve
 * flag into text. walkParsePath splits text into lines, then checks the header, the type word and
 * each point statement in that order. It collects the points in a local vector and assigns them to
 * the path only after every line passes. walkSavePath and walkLoadPath wrap these in platform file
 * calls and turn each failure into a catalogue message.
 */
#include "animation/walk/path_file.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Tries six decimals first and keeps them only if strtod reads back the exact same double;
// otherwise to_chars gives the shortest fixed form that round-trips. For example, 0.5 gives
// "0.500000", but 0.1234567 would print as "0.123457", so it becomes "0.1234567". 400 characters
// hold the fixed form of any finite double.
std::string coordText(double v) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", v);
    if (std::strtod(buf, nullptr) == v) return buf;
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Strips a trailing '\r' so CRLF files parse like LF files. A final newline adds no empty last
// line, because the loop ends once pos reaches the size. Empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        pos = nl + 1;
    }
    return out;
}

// True for an empty line or one of only spaces and tabs.
bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

std::string walkPathText(const WalkPath& path) {
    std::string out = "#JALAN(" + std::to_string(path.controls.size()) + ")\n";
    out += path.showCurve ? "#SPLINE\n" : "#BIASA\n";
    char label[48];
    for (std::size_t i = 0; i < path.controls.size(); ++i) {
        const D3Vector& p = path.controls[i];
        // The index is zero-padded to three digits: 0 becomes JALAN000, and 1000 becomes
        // JALAN1000.
        std::snprintf(label, sizeof label, "\tJALAN%03zu=COORD(", i);
        out += label + coordText(p.x) + "," + coordText(p.y) + "," + coordText(p.z) + ");\n";
    }
    return out;
}

WalkPathRead walkParsePath(const std::string& text, WalkPath& out) {
    const std::vector<std::string> all = lines(text);
    std::size_t i = 0;
    while (i < all.size() && blank(all[i])) ++i;
    int count = 0;
    // Only the match of the number matters; the count read here is not used afterwards.
    if (i >= all.size() || std::sscanf(all[i].c_str(), "#JALAN(%d)", &count) != 1) return WalkPathRead::NoHeader;
    ++i;
    while (i < all.size() && blank(all[i])) ++i;
    if (i >= all.size()) return WalkPathRead::NoPoints;
    char word[32] = {};
    // Only the first whitespace-separated token is compared, so text after the type word on that
    // line is ignored.
    if (std::sscanf(all[i].c_str(), "%31s", word) != 1) return WalkPathRead::BadLine;
    const std::string type = word;
    if (type != "#SPLINE" && type != "#BIASA") return WalkPathRead::BadLine;
    ++i;
    std::vector<D3Vector> points;
    for (; i < all.size(); ++i) {
        if (blank(all[i])) continue;
        int number = 0, end = -1;
        D3Vector p;
        const int fields =
            std::sscanf(all[i].c_str(), " JALAN%d=COORD(%lf,%lf,%lf);%n", &number, &p.x, &p.y, &p.z, &end);
        // %lf accepts "inf" and "nan", so the isfinite checks are what keep non-finite points out.
        if (fields != 4 || end < 0 || !blank(all[i].substr(end)) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
            !std::isfinite(p.z))
            return WalkPathRead::BadLine;
        points.push_back(p);
    }
    // Also reached when the header and type word are followed only by blank lines.
    if (points.empty()) return WalkPathRead::NoPoints;
    out.controls = std::move(points);
    out.showCurve = type == "#SPLINE";
    return WalkPathRead::Read;
}

bool walkSavePath(const std::string& file, const WalkPath& path) {
    if (!platform::writeFileAtomic(file, walkPathText(path))) {
        z3Message(1364);
        return false;
    }
    return true;
}

// An unreadable file gives 1364; each parse result is then mapped to its own message, and nothing
// is assigned on failure.
bool walkLoadPath(const std::string& file, WalkPath& path) {
    const std::optional<std::string> text = platform::readFile(file);
    if (!text) {
        z3Message(1364);
        return false;
    }
    switch (walkParsePath(*text, path)) {
    case WalkPathRead::Read: return true;
    case WalkPathRead::CannotOpen: z3Message(1364); break;
    case WalkPathRead::NoHeader: z3Message(1365); break;
    case WalkPathRead::NoPoints: z3Message(1366); break;
    case WalkPathRead::BadLine: z3Message(1367); break;
    }
    return false;
}
