/*
 * Reads a geometry file whole, refusing one over the size cap, then splits it into statements and
 * keeps only COORD, VERTEX, FACE and LINE. COORD statements store points under their labels.
 * VERTEX statements copy a stored point under a new label. The names given to a FACE or LINE are
 * looked up as vertices in file order, so a vertex must come before the face that uses it. Only
 * the first FACE and the first LINE are kept, and `prefer` picks between them once the whole file
 * is scanned.
 */
#include "geo_input.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace gen {

namespace {

// A section or a path is a handful of points; a file far larger than any such drawing is refused
// rather than read whole.
constexpr std::size_t kMaxFileSize = 64u << 20;

// One `label=KEYWORD(arg,...)` statement: the label as written, the keyword upper-cased, and the
// arguments with their double quotes removed.
struct Statement {
    std::string label, keyword;
    std::vector<std::string> args;
};

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Statements end with ';'; blanks outside double quotes do not count; a line whose first character
// is '#' is a comment.
std::vector<Statement> statements(const std::string& text) {
    std::vector<Statement> out;
    std::string current;
    bool quoted = false, lineStart = true, comment = false;
    // Text with no '(' before a later ')' is dropped silently. The label is what precedes the
    // first '=' ahead of '('. For example, `V1=vertex(C1)` gives label "V1", keyword "VERTEX" and
    // args {"C1"}. Arguments split at every comma, quoted or not, and "()" gives a single empty
    // argument.
    auto finish = [&] {
        const std::size_t open = current.find('(');
        const std::size_t close = current.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            Statement st;
            std::string head = current.substr(0, open);
            if (const std::size_t eq = head.find('='); eq != std::string::npos) {
                st.label = head.substr(0, eq);
                head = head.substr(eq + 1);
            }
            st.keyword = upper(head);
            std::string arg;
            for (char c : current.substr(open + 1, close - open - 1)) {
                if (c == ',') {
                    st.args.push_back(arg);
                    arg.clear();
                } else if (c != '"') {
                    arg += c;
                }
            }
            st.args.push_back(arg);
            out.push_back(std::move(st));
        }
        current.clear();
    };
    for (char c : text) {
        // '#' starts a comment only as the first character of a line; the comment and its closing
        // newline are both skipped.
        if (lineStart && c == '#') comment = true;
        lineStart = c == '\n';
        if (comment) {
            comment = c != '\n';
            continue;
        }
        // Inside quotes, blanks and ';' are kept as text. Text after the last unquoted ';' never
        // reaches finish, so a statement counts only if it ends with ';'.
        if (c == '"') quoted = !quoted;
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) continue;
        if (!quoted && c == ';') {
            finish();
            continue;
        }
        current += c;
    }
    return out;
}

bool number(const std::string& text, double& v) {
    // from_chars does not take a leading '+', so it is stepped over. The whole text must be
    // consumed and the value finite, so "1x", "nan" and "inf" are refused.
    const char* begin = text.data() + (!text.empty() && text[0] == '+');
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(begin, end, v);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

} // namespace

Outline readOutline(const std::string& path, Prefer prefer, std::string& why) {
    Outline none;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return none;
    }
    std::string text;
    char buffer[65536];
    // The last short read fails the stream, but its gcount bytes are still appended. The size is
    // checked after each chunk of at most 64 KiB.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileSize) {
            why = path + " is too large for a section or a path";
            return none;
        }
    }
    std::map<std::string, Vec3> coords;
    std::map<std::string, Vec3> vertices;
    Outline firstFace, firstLine;
    firstFace.face = true;
    for (const Statement& st : statements(text)) {
        // A COORD with a bad number, or a VERTEX naming an unknown COORD, is skipped without
        // error. A repeated label replaces the earlier point.
        if (st.keyword == "COORD" && st.args.size() >= 3) {
            Vec3 p;
            if (number(st.args[0], p[0]) && number(st.args[1], p[1]) && number(st.args[2], p[2]))
                coords[st.label] = p;
        } else if (st.keyword == "VERTEX" && !st.args.empty()) {
            if (auto c = coords.find(st.args[0]); c != coords.end()) vertices[st.label] = c->second;
        } else if (st.keyword == "FACE" || st.keyword == "LINE") {
            Outline& slot = st.keyword == "FACE" ? firstFace : firstLine;
            // Once a FACE (or LINE) has been read, later ones of that kind are ignored, even if
            // they name undefined vertices.
            if (!slot.points.empty()) continue;
            std::vector<Vec3> points;
            for (const std::string& a : st.args) {
                auto v = vertices.find(a);
                if (v == vertices.end()) {
                    why = path + ": " + st.keyword + " " + st.label + " names an undefined vertex \"" + a +
                          "\"";
                    return none;
                }
                points.push_back(v->second);
            }
            slot.points = std::move(points);
        }
    }
    Outline& first = prefer == Prefer::Face ? firstFace : firstLine;
    Outline& second = prefer == Prefer::Face ? firstLine : firstFace;
    if (!first.points.empty()) return first;
    if (!second.points.empty()) return second;
    why = path + " draws no FACE and no LINE";
    return none;
}

} // namespace gen
